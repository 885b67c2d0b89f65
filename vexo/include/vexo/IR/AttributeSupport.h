// The template bodies of the attribute uniquer: how `FooAttr::get(ctx, ...)`
// reaches the context's StorageUniquer.
#ifndef VEXO_IR_ATTRIBUTESUPPORT_H
#define VEXO_IR_ATTRIBUTESUPPORT_H

#include "vexo/IR/Attributes.h"
#include "vexo/IR/StorageUniquer.h"
#include "vexo/IR/VEXOContext.h"

#include <type_traits>

namespace vexo::detail {

// Singleton or parametric is decided at compile time from ImplType: plain AttributeStorage means
// the TypeID alone identifies the attribute.
template <typename T, typename... Args> T AttributeUniquer::get(VEXOContext *context, Args &&...args) {
  StorageUniquer &uniquer = context->getAttributeUniquer();
  if constexpr (std::is_same_v<typename T::ImplType, AttributeStorage>) {
    static_assert(sizeof...(Args) == 0, "a singleton attribute takes no parameters");
    return T(uniquer.get<AttributeStorage>(T::getTypeID()));
  } else {
    // Links the storage to its class's AbstractAttribute, which getTypeID() and getDialect()
    // dereference without a null check. The lookup is fatal if the class is not registered in this
    // context.
    auto init = [context](AttributeStorage *storage) {
      storage->initialize(AbstractAttribute::lookup(T::getTypeID(), context));
    };
    return T(uniquer.get<typename T::ImplType>(init, T::getTypeID(), std::forward<Args>(args)...));
  }
}

template <typename T, typename... Args>
tarn::LogicalResult AttributeUniquer::mutate(VEXOContext *context, typename T::ImplType *impl, Args &&...args) {
  return context->getAttributeUniquer().mutate(T::getTypeID(), impl, std::forward<Args>(args)...);
}

// Singleton storage is set up here because get() passes no initializer for it, so this must run
// before the first get(). For parametric classes the body is empty.
template <typename T> void AttributeUniquer::registerAttribute(VEXOContext *context) {
  if constexpr (std::is_same_v<typename T::ImplType, AttributeStorage>) {
    context->getAttributeUniquer().registerSingletonStorageType<AttributeStorage>(
        T::getTypeID(), [context](AttributeStorage *storage) {
          // The abstract attribute must already be registered when this callback runs.
          storage->initialize(AbstractAttribute::lookup(T::getTypeID(), context));
        });
  }
}

} // namespace vexo::detail

#endif
