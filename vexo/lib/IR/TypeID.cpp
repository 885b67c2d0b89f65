// The process-wide registry of fallback TypeIDs, keyed by qualified class
// name, so that every shared object resolves a class to the same id.
#include "vexo/IR/TypeID.h"

#include <algorithm>
#include <mutex>
#include <string>
#include <unordered_map>

using namespace vexo;

namespace {
struct FallbackRegistry {
  std::mutex mutex;
  // Node-based: the mapped byte's address is the id and never moves.
  std::unordered_map<std::string, char> ids;
};

FallbackRegistry &getRegistry() {
  // Never destroyed: ids must outlive every static that holds one.
  static FallbackRegistry *registry = new FallbackRegistry();
  return *registry;
}

constexpr tarn::StringLiteral kAnonymousNamespace = "(anonymous namespace)";

bool isLocalToTranslationUnit(tarn::StringRef name) { return name.contains(kAnonymousNamespace); }

// The class name in `prettyFunction` after `marker`, as the compiler wrote
// it (up to the first ';' or ']'); all of it without a marker.
tarn::StringRef probedName(tarn::StringRef prettyFunction, tarn::StringRef marker) {
  size_t start = prettyFunction.find(marker);
  if (start == tarn::StringRef::npos)
    return prettyFunction;
  tarn::StringRef name = prettyFunction.drop_front(start + marker.size());
  return name.take_front(std::min(name.find(';'), name.find(']')));
}

constexpr tarn::StringLiteral kGnuAnonymousNamespace = "{anonymous}";
} // namespace

std::string detail::extractQualifiedName(tarn::StringRef prettyFunction, tarn::StringRef marker) {
  tarn::StringRef name = probedName(prettyFunction, marker);
  // g++ writes "{anonymous}" where clang writes "(anonymous namespace)".
  std::string result;
  result.reserve(name.size());
  while (!name.empty()) {
    size_t at = name.find(kGnuAnonymousNamespace);
    result += name.take_front(at).str();
    if (at == tarn::StringRef::npos)
      break;
    result += kAnonymousNamespace.str();
    name = name.drop_front(at + kGnuAnonymousNamespace.size());
  }
  return result;
}

// A name in an anonymous namespace, in either compiler's spelling, is local;
// any other name is the same text in both spellings, so it is registered as
// written, without building the normalised copy.
TypeID detail::FallbackTypeIDResolver::registerImplicitTypeIDOfProbe(tarn::StringRef prettyFunction,
                                                                     tarn::StringRef marker, const void *localId) {
  tarn::StringRef name = probedName(prettyFunction, marker);
  if (name.contains(kGnuAnonymousNamespace) || isLocalToTranslationUnit(name))
    return TypeID::getFromOpaquePointer(localId);
  return registerImplicitTypeID(name, localId);
}

TypeID detail::FallbackTypeIDResolver::registerImplicitTypeID(tarn::StringRef name, const void *localId) {
  if (isLocalToTranslationUnit(name))
    return TypeID::getFromOpaquePointer(localId);
  FallbackRegistry &registry = getRegistry();
  std::lock_guard<std::mutex> lock(registry.mutex);
  auto it = registry.ids.try_emplace(name.str(), char(0)).first;
  return TypeID::getFromOpaquePointer(&it->second);
}
