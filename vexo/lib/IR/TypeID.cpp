// The process-wide registry of fallback TypeIDs, keyed by qualified class
// name, so that every shared object resolves a class to the same id.
#include "vexo/IR/TypeID.h"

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
} // namespace

std::string detail::extractQualifiedName(tarn::StringRef prettyFunction, tarn::StringRef marker) {
  size_t start = prettyFunction.find(marker);
  if (start == tarn::StringRef::npos)
    return prettyFunction.str();
  tarn::StringRef name = prettyFunction.drop_front(start + marker.size());
  name = name.take_front(name.find_first_of(";]"));
  // g++ writes "{anonymous}" where clang writes "(anonymous namespace)".
  std::string result;
  result.reserve(name.size());
  constexpr tarn::StringLiteral gnuAnonymous = "{anonymous}";
  while (!name.empty()) {
    size_t at = name.find(gnuAnonymous);
    result += name.take_front(at).str();
    if (at == tarn::StringRef::npos)
      break;
    result += kAnonymousNamespace.str();
    name = name.drop_front(at + gnuAnonymous.size());
  }
  return result;
}

TypeID detail::FallbackTypeIDResolver::registerImplicitTypeID(tarn::StringRef name, const void *localId) {
  if (isLocalToTranslationUnit(name))
    return TypeID::getFromOpaquePointer(localId);
  FallbackRegistry &registry = getRegistry();
  std::lock_guard<std::mutex> lock(registry.mutex);
  auto it = registry.ids.try_emplace(name.str(), char(0)).first;
  return TypeID::getFromOpaquePointer(&it->second);
}
