// StorageUserBase: the CRTP base of every concrete type and attribute class.
// It gives `get`, `getChecked`, `mutate`, `getImpl`, `classof` (by TypeID),
// `getTypeID`, and the class's traits and interfaces, with no virtual call.
// StorageClassInfo: what the abstract type and attribute of a class hold.
#ifndef VEXO_IR_STORAGEUNIQUERSUPPORT_H
#define VEXO_IR_STORAGEUNIQUERSUPPORT_H

#include "vexo/IR/InterfaceSupport.h"
#include "vexo/IR/TypeID.h"

#include "tarn/LogicalResult.h"
#include "tarn/STLExtras.h"
#include "tarn/StringRef.h"

#include <utility>
#include <vector>

namespace vexo {
class Dialect;
class VEXOContext;
class InFlightDiagnostic;

namespace detail {

// What every type or attribute of one class shares, the common part of
// AbstractType and AbstractAttribute: the class's dialect, TypeID, name,
// interfaces and traits.
class StorageClassInfo {
public:
  StorageClassInfo(Dialect &initDialect, TypeID initTypeID, InterfaceMap initInterfaceMap,
                   std::vector<TypeID> initTraitIDs, tarn::StringRef initName)
      : dialect(&initDialect), typeID(initTypeID), interfaceMap(std::move(initInterfaceMap)),
        traitIDs(std::move(initTraitIDs)), name(initName) {}

  Dialect &getDialect() const { return *dialect; }
  TypeID getTypeID() const { return typeID; }
  // The class name, such as "builtin.integer".
  tarn::StringRef getName() const { return name; }
  const InterfaceMap &getInterfaceMap() const { return interfaceMap; }
  template <typename Interface> typename Interface::Concept *getInterface() const {
    return interfaceMap.lookup<Interface>();
  }
  bool hasInterface(TypeID id) const { return interfaceMap.contains(id); }
  bool hasTrait(TypeID id) const;
  template <template <typename> class Trait> bool hasTrait() const { return hasTrait(TypeID::get<Trait>()); }

private:
  Dialect *dialect;
  TypeID typeID;
  InterfaceMap interfaceMap;
  std::vector<TypeID> traitIDs;
  tarn::StringRef name;
};

// The base of type and attribute traits: `Trait<ConcreteT>` is CRTP.
template <typename ConcreteType, template <typename> class TraitType> class StorageUserTraitBase {
protected:
  ConcreteType getInstance() const { return *static_cast<const ConcreteType *>(this); }
};

template <typename ConcreteT, typename BaseT, typename StorageT, typename UniquerT,
          template <typename> class... Traits>
class StorageUserBase : public BaseT, public Traits<ConcreteT>... {
public:
  using BaseT::BaseT;
  using Base = StorageUserBase;
  using ImplType = StorageT;

  static TypeID getTypeID() { return TypeID::get<ConcreteT>(); }

  // True for a handle of exactly this class.
  template <typename T> static bool classof(T value) { return value && value.getTypeID() == getTypeID(); }

  template <typename T> static ConcreteT castFrom(T value) {
    return ConcreteT(static_cast<const typename BaseT::ImplType *>(value.getAsOpaquePointer()));
  }

  static InterfaceMap getInterfaceMap() { return InterfaceMap::template get<Traits<ConcreteT>...>(); }
  static std::vector<TypeID> getTraitIDs() { return {TypeID::get<Traits>()...}; }

  template <typename... Args> static ConcreteT get(VEXOContext *context, Args &&...args) {
    return UniquerT::template get<ConcreteT>(context, std::forward<Args>(args)...);
  }

  // Checks the parameters first; a failure reports through `emitError` and
  // gives the null handle.
  template <typename... Args>
  static ConcreteT getChecked(tarn::function_ref<InFlightDiagnostic()> emitError, VEXOContext *context,
                              Args... args) {
    if (tarn::failed(ConcreteT::verifyInvariants(emitError, args...)))
      return ConcreteT();
    return UniquerT::template get<ConcreteT>(context, args...);
  }

  // The default parameter check accepts everything.
  template <typename... Args> static tarn::LogicalResult verifyInvariants(Args...) { return tarn::success(); }

protected:
  template <typename... Args> tarn::LogicalResult mutate(Args &&...args) {
    return UniquerT::template mutate<ConcreteT>(this->getContext(), getImpl(), std::forward<Args>(args)...);
  }

public:
  ImplType *getImpl() const { return static_cast<ImplType *>(const_cast<typename BaseT::ImplType *>(BaseT::getImpl())); }
};

} // namespace detail
} // namespace vexo

#endif
