// Attribute: a pointer-sized handle to uniqued, immutable attribute storage
// in the context. Equality is identity. AbstractAttribute holds what every
// attribute of one class shares: its dialect, TypeID, name, traits and
// interfaces.
#ifndef VEXO_IR_ATTRIBUTES_H
#define VEXO_IR_ATTRIBUTES_H

#include "vexo/IR/StorageUniquer.h"
#include "vexo/IR/StorageUniquerSupport.h"
#include "vexo/IR/TypeID.h"

#include "tarn/Casting.h"
#include "tarn/Hashing.h"
#include "tarn/StringRef.h"

#include <vector>

namespace tarn {
class raw_ostream;
}

namespace vexo {
class Dialect;
class VEXOContext;
class Attribute;

class AbstractAttribute : public detail::StorageClassInfo {
public:
  using StorageClassInfo::StorageClassInfo;
  template <typename T> static AbstractAttribute get(Dialect &dialect) { return get<T>(dialect, T::name); }
  // The same with an explicit name (for classes without a static `name`).
  template <typename T> static AbstractAttribute get(Dialect &dialect, tarn::StringRef name) {
    return AbstractAttribute(dialect, T::getTypeID(), T::getInterfaceMap(), T::getTraitIDs(), name);
  }
  // The registered abstract attribute of `typeID`; a fatal error when absent.
  static const AbstractAttribute &lookup(TypeID typeID, VEXOContext *context);
};

// The base of every attribute storage: the abstract attribute of its class.
class AttributeStorage : public StorageUniquer::BaseStorage {
public:
  AttributeStorage() = default;
  const AbstractAttribute &getAbstractAttribute() const { return *abstractAttribute; }
  void initialize(const AbstractAttribute &attr) { abstractAttribute = &attr; }

private:
  const AbstractAttribute *abstractAttribute = nullptr;
};

namespace detail {
// Creates and finds attribute storage in the context.
struct AttributeUniquer {
  template <typename T, typename... Args> static T get(VEXOContext *context, Args &&...args);
  template <typename T, typename... Args>
  static tarn::LogicalResult mutate(VEXOContext *context, typename T::ImplType *impl, Args &&...args);
  template <typename T> static void registerAttribute(VEXOContext *context);
};
} // namespace detail

class Attribute {
public:
  using ImplType = AttributeStorage;
  using AbstractTy = AbstractAttribute;

  // The base of concrete attribute classes: `class FooAttr : public
  // Attribute::AttrBase<FooAttr, Attribute, detail::FooAttrStorage, Traits...>`.
  template <typename ConcreteT, typename BaseT, typename StorageT, template <typename> class... Traits>
  using AttrBase = detail::StorageUserBase<ConcreteT, BaseT, StorageT, detail::AttributeUniquer, Traits...>;

  constexpr Attribute() = default;
  Attribute(const ImplType *initImpl) : impl(const_cast<ImplType *>(initImpl)) {}

  bool operator==(Attribute other) const { return impl == other.impl; }
  bool operator!=(Attribute other) const { return impl != other.impl; }
  explicit operator bool() const { return impl != nullptr; }
  bool operator!() const { return impl == nullptr; }

  TypeID getTypeID() const { return impl->getAbstractAttribute().getTypeID(); }
  VEXOContext *getContext() const;
  Dialect &getDialect() const { return impl->getAbstractAttribute().getDialect(); }
  const AbstractAttribute &getAbstractAttribute() const { return impl->getAbstractAttribute(); }
  template <template <typename> class Trait> bool hasTrait() const {
    return getAbstractAttribute().hasTrait<Trait>();
  }

  // The full form (`1 : i32`).
  void print(tarn::raw_ostream &os) const;
  // The form without a trailing type (`1`).
  void printStripped(tarn::raw_ostream &os) const;
  void dump() const;

  const void *getAsOpaquePointer() const { return impl; }
  static Attribute getFromOpaquePointer(const void *pointer) {
    return Attribute(static_cast<const ImplType *>(pointer));
  }

  ImplType *getImpl() const { return impl; }
  friend tarn::hash_code hash_value(Attribute attr) { return tarn::hash_value(attr.impl); }

protected:
  ImplType *impl = nullptr;
};

tarn::raw_ostream &operator<<(tarn::raw_ostream &os, Attribute attr);

namespace AttributeTrait {
template <typename ConcreteType, template <typename> class TraitType>
class TraitBase : public detail::StorageUserTraitBase<ConcreteType, TraitType> {};
} // namespace AttributeTrait

// The base of attribute interfaces.
template <typename ConcreteType, typename Traits>
class AttributeInterface
    : public detail::Interface<ConcreteType, Attribute, Traits, Attribute, AttributeTrait::TraitBase> {
public:
  using Base = AttributeInterface<ConcreteType, Traits>;
  using InterfaceBase = detail::Interface<ConcreteType, Attribute, Traits, Attribute, AttributeTrait::TraitBase>;
  using InterfaceBase::InterfaceBase;

  static typename InterfaceBase::Concept *getInterfaceFor(Attribute attr) {
    return attr.getAbstractAttribute().template getInterface<ConcreteType>();
  }
};
template <typename ConcreteType, typename Traits> using AttrInterface = AttributeInterface<ConcreteType, Traits>;

} // namespace vexo

#endif
