// Type: a pointer-sized handle to uniqued, immutable type storage in the
// context. Equality is identity. AbstractType holds what every type of one
// class shares: its dialect, TypeID, name, traits and interfaces.
#ifndef VEXO_IR_TYPES_H
#define VEXO_IR_TYPES_H

#include "vexo/IR/StorageUniquer.h"
#include "vexo/IR/StorageUniquerSupport.h"
#include "vexo/IR/TypeID.h"

#include "tarn/Casting.h"
#include "tarn/Hashing.h"
#include "tarn/StringRef.h"

#include <string>
#include <vector>

namespace tarn {
class raw_ostream;
}

namespace vexo {
class Dialect;
class VEXOContext;
class Type;
class AsmPrinter;

class AbstractType : public detail::StorageClassInfo {
public:
  using StorageClassInfo::StorageClassInfo;
  template <typename T> static AbstractType get(Dialect &dialect) { return get<T>(dialect, T::name); }
  // The same with an explicit name (for classes without a static `name`).
  template <typename T> static AbstractType get(Dialect &dialect, tarn::StringRef name) {
    return AbstractType(dialect, T::getTypeID(), T::getInterfaceMap(), T::getTraitIDs(), name);
  }
  // The registered abstract type of `typeID`; a fatal error when absent.
  static const AbstractType &lookup(TypeID typeID, VEXOContext *context);
};

// The base of every type storage: the abstract type of its class.
class TypeStorage : public StorageUniquer::BaseStorage {
public:
  TypeStorage() = default;
  const AbstractType &getAbstractType() const { return *abstractType; }
  void initialize(const AbstractType &type) { abstractType = &type; }

private:
  const AbstractType *abstractType = nullptr;
};

namespace detail {
// Creates and finds type storage in the context.
struct TypeUniquer {
  template <typename T, typename... Args> static T get(VEXOContext *context, Args &&...args);
  template <typename T, typename... Args>
  static tarn::LogicalResult mutate(VEXOContext *context, typename T::ImplType *impl, Args &&...args);
  // Registers the storage of a type class at dialect initialisation.
  template <typename T> static void registerType(VEXOContext *context);
};
} // namespace detail

class Type {
public:
  using ImplType = TypeStorage;
  using AbstractTy = AbstractType;

  // The base of concrete type classes: `class FooType : public
  // Type::TypeBase<FooType, Type, detail::FooTypeStorage, Traits...>`.
  template <typename ConcreteT, typename BaseT, typename StorageT, template <typename> class... Traits>
  using TypeBase = detail::StorageUserBase<ConcreteT, BaseT, StorageT, detail::TypeUniquer, Traits...>;

  constexpr Type() = default;
  Type(const ImplType *initImpl) : impl(const_cast<ImplType *>(initImpl)) {}

  bool operator==(Type other) const { return impl == other.impl; }
  bool operator!=(Type other) const { return impl != other.impl; }
  explicit operator bool() const { return impl != nullptr; }
  bool operator!() const { return impl == nullptr; }

  TypeID getTypeID() const { return impl->getAbstractType().getTypeID(); }
  VEXOContext *getContext() const;
  Dialect &getDialect() const { return impl->getAbstractType().getDialect(); }
  const AbstractType &getAbstractType() const { return impl->getAbstractType(); }
  template <template <typename> class Trait> bool hasTrait() const { return getAbstractType().hasTrait<Trait>(); }

  // Queries of the builtin scalar kinds.
  bool isIndex() const;
  bool isBF16() const;
  bool isF16() const;
  bool isTF32() const;
  bool isF32() const;
  bool isF64() const;
  bool isF80() const;
  bool isF128() const;
  bool isFloat8E4M3FN() const;
  bool isFloat8E5M2() const;
  bool isFloat8E4M3() const;
  // Integers of any signedness.
  bool isInteger() const;
  bool isInteger(unsigned width) const;
  bool isSignlessInteger() const;
  bool isSignlessInteger(unsigned width) const;
  bool isSignedInteger() const;
  bool isSignedInteger(unsigned width) const;
  bool isUnsignedInteger() const;
  bool isUnsignedInteger(unsigned width) const;
  bool isSignlessIntOrIndex() const;
  bool isIntOrIndex() const;
  bool isIntOrFloat() const;
  bool isIntOrIndexOrFloat() const;
  // The width of an integer or float type; a fatal error for other types.
  unsigned getIntOrFloatBitWidth() const;

  void print(tarn::raw_ostream &os) const;
  void dump() const;

  const void *getAsOpaquePointer() const { return impl; }
  static Type getFromOpaquePointer(const void *pointer) { return Type(static_cast<const ImplType *>(pointer)); }

  ImplType *getImpl() const { return impl; }
  friend tarn::hash_code hash_value(Type type) { return tarn::hash_value(type.impl); }

protected:
  ImplType *impl = nullptr;
};

tarn::raw_ostream &operator<<(tarn::raw_ostream &os, Type type);

// Type traits: CRTP templates listed on a type class.
namespace TypeTrait {
template <typename ConcreteType, template <typename> class TraitType>
class TraitBase : public detail::StorageUserTraitBase<ConcreteType, TraitType> {};
// A type whose storage may change after creation (an identified struct).
template <typename ConcreteType> class IsMutable : public TraitBase<ConcreteType, IsMutable> {};
} // namespace TypeTrait

// The base of type interfaces.
template <typename ConcreteType, typename Traits>
class TypeInterface : public detail::Interface<ConcreteType, Type, Traits, Type, TypeTrait::TraitBase> {
public:
  using Base = TypeInterface<ConcreteType, Traits>;
  using InterfaceBase = detail::Interface<ConcreteType, Type, Traits, Type, TypeTrait::TraitBase>;
  using InterfaceBase::InterfaceBase;

  static typename InterfaceBase::Concept *getInterfaceFor(Type type) {
    return type.getAbstractType().template getInterface<ConcreteType>();
  }
};

} // namespace vexo

#endif
