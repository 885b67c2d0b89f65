// The template bodies of the type uniquer: how `FooType::get(ctx, ...)`
// reaches the context's StorageUniquer.
#ifndef VEXO_IR_TYPESUPPORT_H
#define VEXO_IR_TYPESUPPORT_H

#include "vexo/IR/StorageUniquer.h"
#include "vexo/IR/Types.h"
#include "vexo/IR/VEXOContext.h"

#include <type_traits>

namespace vexo::detail {

// Routes type creation, mutation and registration to the context's uniquer, keyed by the type's
// ID. A type whose `ImplType` is plain TypeStorage is a singleton: `registerType` supplies the
// initializer that attaches its AbstractType, and `get` then asks by ID alone, so registration
// must come first. Other types pass their parameters to `get` together with such an initializer.
template <typename T, typename... Args> T TypeUniquer::get(VEXOContext *context, Args &&...args) {
  StorageUniquer &uniquer = context->getTypeUniquer();
  if constexpr (std::is_same_v<typename T::ImplType, TypeStorage>) {
    static_assert(sizeof...(Args) == 0, "a singleton type takes no parameters");
    return T(uniquer.get<TypeStorage>(T::getTypeID()));
  } else {
    auto init = [context](TypeStorage *storage) {
      storage->initialize(AbstractType::lookup(T::getTypeID(), context));
    };
    return T(uniquer.get<typename T::ImplType>(init, T::getTypeID(), std::forward<Args>(args)...));
  }
}

template <typename T, typename... Args>
tarn::LogicalResult TypeUniquer::mutate(VEXOContext *context, typename T::ImplType *impl, Args &&...args) {
  return context->getTypeUniquer().mutate(T::getTypeID(), impl, std::forward<Args>(args)...);
}

// Does nothing for a type with its own storage class, whose initializer is passed by `get`
// instead.
template <typename T> void TypeUniquer::registerType(VEXOContext *context) {
  if constexpr (std::is_same_v<typename T::ImplType, TypeStorage>) {
    context->getTypeUniquer().registerSingletonStorageType<TypeStorage>(
        T::getTypeID(),
        [context](TypeStorage *storage) { storage->initialize(AbstractType::lookup(T::getTypeID(), context)); });
  }
}

} // namespace vexo::detail

#endif
