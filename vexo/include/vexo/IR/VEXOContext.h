// VEXOContext: owns, for its whole life, the type and attribute uniquers,
// the interned strings, the registered operation names, the loaded dialects
// and the diagnostic engine. One mutex guards the uniquers and dialect
// loading; everything read on hot paths (op names, abstract types) is
// reached by pointer without a lock.
//
// The operations made in a context live in its memory: they must die
// before it. Destroying a context releases that memory, so an OwningOpRef
// (or any pointer) that outlives its context holds freed memory; debug
// builds end the process with a message when a context is destroyed while
// OwningOpRef handles still own ops of it.
#ifndef VEXO_IR_VEXOCONTEXT_H
#define VEXO_IR_VEXOCONTEXT_H

#include "vexo/IR/DialectRegistry.h"
#include "vexo/IR/TypeID.h"

#include "tarn/STLExtras.h"
#include "tarn/StringRef.h"

#include <functional>
#include <memory>
#include <vector>

namespace vexo {
class Dialect;
class DiagnosticEngine;
class StorageUniquer;
class RegisteredOperationName;
class Location;

namespace detail {
class VEXOContextImpl;
}

class VEXOContext {
public:
  VEXOContext();
  explicit VEXOContext(const DialectRegistry &registry);
  ~VEXOContext();
  VEXOContext(const VEXOContext &) = delete;
  VEXOContext &operator=(const VEXOContext &) = delete;

  // Dialects. Loading is idempotent; a loaded dialect lives as long as the
  // context.
  Dialect *getLoadedDialect(tarn::StringRef name);
  template <typename T> T *getLoadedDialect() {
    return static_cast<T *>(getLoadedDialect(T::getDialectNamespace()));
  }
  // Loads `name` from the registry if needed; null when it is not registered.
  Dialect *getOrLoadDialect(tarn::StringRef name);
  template <typename T> T *getOrLoadDialect() {
    return static_cast<T *>(getOrLoadDialect(TypeID::get<T>(), T::getDialectNamespace(),
                                             [this]() { return std::unique_ptr<Dialect>(new T(this)); }));
  }
  template <typename... Ts> void loadDialect() { (getOrLoadDialect<Ts>(), ...); }
  std::vector<Dialect *> getLoadedDialects();
  void appendDialectRegistry(const DialectRegistry &registry);
  const DialectRegistry &getDialectRegistry();

  // Unregistered operations and dialects ("test.foo") are accepted when set.
  void allowUnregisteredDialects(bool allow = true);
  bool allowsUnregisteredDialects();

  // The registered operations, sorted by name.
  std::vector<RegisteredOperationName> getRegisteredOperations();
  bool isOperationRegistered(tarn::StringRef name);

  DiagnosticEngine &getDiagEngine();

  // The uniquer of types and attributes (one, under the context's mutex).
  StorageUniquer &getTypeUniquer();
  StorageUniquer &getAttributeUniquer();
  // The bytes that the context's uniqued types, attributes and locations
  // take from the heap (the uniquer's arena and the storage chunks of the
  // uniqued locations and integers): what keeping the context longer keeps.
  size_t getUniquedStorageSize();

  // Turns the context's locking off when only one thread uses it.
  void disableMultithreading(bool disable = true);
  bool isMultithreadingEnabled();

  // Whether printers show locations (` loc(...)`).
  void setPrintDebugInfo(bool enable);
  bool shouldPrintDebugInfo();

  detail::VEXOContextImpl &getImpl() { return *impl; }

  Dialect *getOrLoadDialect(TypeID typeID, tarn::StringRef name,
                            tarn::function_ref<std::unique_ptr<Dialect>()> constructor);

private:
  std::unique_ptr<detail::VEXOContextImpl> impl;
};

template <typename DialectT> Dialect *DialectRegistry::loadDialectInto(VEXOContext *context) {
  return context->getOrLoadDialect<DialectT>();
}

} // namespace vexo

#endif
