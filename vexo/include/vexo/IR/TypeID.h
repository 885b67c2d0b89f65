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
  explicit TypeID(const void *storage) : storage(storage) {}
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
// The qualified name of T as the compiler spells it, without a leading "::".
template <typename T> tarn::StringRef getQualifiedTypeName() {
#if defined(__clang__) || defined(__GNUC__)
  tarn::StringRef name = __PRETTY_FUNCTION__;
  size_t start = name.find("T = ");
  name = name.drop_front(start + 4);
  return name.take_front(name.find_first_of(";]"));
#else
#error "unsupported compiler"
#endif
}
template <template <typename> class Trait> tarn::StringRef getQualifiedTemplateName() {
  tarn::StringRef name = __PRETTY_FUNCTION__;
  size_t start = name.find("Trait = ");
  name = name.drop_front(start + 8);
  return name.take_front(name.find_first_of(";]"));
}

// The process-wide registry of fallback ids. `localId` is used when the name
// is local to one translation unit (an anonymous namespace).
struct FallbackTypeIDResolver {
  static TypeID registerImplicitTypeID(tarn::StringRef name, const void *localId);
};

template <typename T, typename = void> class TypeIDResolver {
public:
  static TypeID resolveTypeID() {
    static char localId;
    static const TypeID id = FallbackTypeIDResolver::registerImplicitTypeID(getQualifiedTypeName<T>(), &localId);
    return id;
  }
};

template <template <typename> class Trait> class TemplateTypeIDResolver {
public:
  static TypeID resolveTypeID() {
    static char localId;
    static const TypeID id =
        FallbackTypeIDResolver::registerImplicitTypeID(getQualifiedTemplateName<Trait>(), &localId);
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
