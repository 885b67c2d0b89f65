// TypeID: the identity of a C++ class, compared by pointer. Types,
// attributes, operations, traits, interfaces and dialects are told apart by
// their TypeID, never by name text.
//
// Two ways to get an id:
//  - explicit: `VEXO_DECLARE_EXPLICIT_TYPE_ID(ns::Class)` in a header and
//    `VEXO_DEFINE_EXPLICIT_TYPE_ID(ns::Class)` in one source file (both at
//    global scope). The id is one object in one library.
//  - fallback: any other class gets an id resolved on first use from its
//    qualified class name, under a thread-safe one-time guard, through one
//    process-wide registry. So the same class name gives the same id in every
//    shared object. Classes in an anonymous namespace are not shared across
//    objects and get an id of their own instantiation instead of a name.
#ifndef VEXO_IR_TYPEID_H
#define VEXO_IR_TYPEID_H

#include "tarn/Hashing.h"
#include "tarn/StringRef.h"

#include <cstdint>
#include <string>

namespace vexo {

class TypeID {
public:
  TypeID() : storage(nullptr) {}

  template <typename T> static TypeID get();
  template <template <typename> class Trait> static TypeID get();

  const void *getAsOpaquePointer() const { return storage; }
  static TypeID getFromOpaquePointer(const void *pointer) { return TypeID(pointer); }

  explicit operator bool() const { return storage != nullptr; }
  friend bool operator==(TypeID a, TypeID b) { return a.storage == b.storage; }
  friend bool operator!=(TypeID a, TypeID b) { return a.storage != b.storage; }
  friend bool operator<(TypeID a, TypeID b) { return a.storage < b.storage; }
  friend tarn::hash_code hash_value(TypeID id) { return tarn::hash_value(id.storage); }

private:
  explicit TypeID(const void *initStorage) : storage(initStorage) {}
  const void *storage;
  friend class SelfOwningTypeID;
};

// A TypeID that owns its storage: a static object whose address is the id.
class SelfOwningTypeID {
public:
  SelfOwningTypeID() = default;
  SelfOwningTypeID(const SelfOwningTypeID &) = delete;
  SelfOwningTypeID &operator=(const SelfOwningTypeID &) = delete;
  operator TypeID() const { return getTypeID(); }
  TypeID getTypeID() const { return TypeID(this); }

private:
  [[maybe_unused]] char dummy = 0;
};

namespace detail {
// The class name in a `__PRETTY_FUNCTION__` text after `marker` ("T = "),
// as the fallback registry keys it: fully qualified, an anonymous
// namespace spelled "(anonymous namespace)" under every compiler.
std::string extractQualifiedName(tarn::StringRef prettyFunction, tarn::StringRef marker);
} // namespace detail
} // namespace vexo

// At global scope on purpose: g++ leaves the namespace of the enclosing
// function out of the names it prints, so inside vexo::detail a class
// vexo::detail::X would read as plain X (and clash with a global X).
template <typename T> const char *vexoTypeIDNameProbe() { return __PRETTY_FUNCTION__; }
template <template <typename> class T> const char *vexoTypeIDTemplateNameProbe() { return __PRETTY_FUNCTION__; }

namespace vexo {
namespace detail {
#if !defined(__clang__) && !defined(__GNUC__)
#error "unsupported compiler"
#endif
// The qualified name of T, without a leading "::".
template <typename T> std::string getQualifiedTypeName() {
  return extractQualifiedName(vexoTypeIDNameProbe<T>(), "T = ");
}
template <template <typename> class Trait> std::string getQualifiedTemplateName() {
  return extractQualifiedName(vexoTypeIDTemplateNameProbe<Trait>(), "T = ");
}

// The process-wide registry of fallback ids. `localId` is used when the name
// is local to one translation unit (an anonymous namespace).
struct FallbackTypeIDResolver {
  static TypeID registerImplicitTypeID(tarn::StringRef name, const void *localId);
  // The same for the class that a name probe's text `prettyFunction` names
  // after `marker`, without copying the name unless it is registered.
  static TypeID registerImplicitTypeIDOfProbe(tarn::StringRef prettyFunction, tarn::StringRef marker,
                                              const void *localId);
};

template <typename T, typename = void> class TypeIDResolver {
public:
  static TypeID resolveTypeID() {
    static char localId;
    static const TypeID id =
        FallbackTypeIDResolver::registerImplicitTypeIDOfProbe(vexoTypeIDNameProbe<T>(), "T = ", &localId);
    return id;
  }
};

template <template <typename> class Trait> class TemplateTypeIDResolver {
public:
  static TypeID resolveTypeID() {
    static char localId;
    static const TypeID id =
        FallbackTypeIDResolver::registerImplicitTypeIDOfProbe(vexoTypeIDTemplateNameProbe<Trait>(), "T = ", &localId);
    return id;
  }
};
} // namespace detail

template <typename T> TypeID TypeID::get() { return detail::TypeIDResolver<T>::resolveTypeID(); }
template <template <typename> class Trait> TypeID TypeID::get() {
  return detail::TemplateTypeIDResolver<Trait>::resolveTypeID();
}

} // namespace vexo

#define VEXO_DECLARE_EXPLICIT_TYPE_ID(CLASS_NAME)                                                          \
  namespace vexo::detail {                                                                                 \
  template <> class TypeIDResolver<CLASS_NAME> {                                                          \
  public:                                                                                                  \
    static TypeID resolveTypeID() { return id; }                                                           \
                                                                                                           \
  private:                                                                                                 \
    static SelfOwningTypeID id;                                                                            \
  };                                                                                                       \
  }

#define VEXO_DEFINE_EXPLICIT_TYPE_ID(CLASS_NAME)                                                           \
  namespace vexo::detail {                                                                                 \
  SelfOwningTypeID TypeIDResolver<CLASS_NAME>::id = {};                                                    \
  }

#endif
