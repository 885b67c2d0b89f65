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

bool isLocalToTranslationUnit(tarn::StringRef name) {
  return name.contains("anonymous namespace") || name.contains("{anonymous}");
}
} // namespace

TypeID detail::FallbackTypeIDResolver::registerImplicitTypeID(tarn::StringRef name, const void *localId) {
  if (isLocalToTranslationUnit(name))
    return TypeID::getFromOpaquePointer(localId);
  FallbackRegistry &registry = getRegistry();
  std::lock_guard<std::mutex> lock(registry.mutex);
  auto it = registry.ids.try_emplace(name.str(), char(0)).first;
  return TypeID::getFromOpaquePointer(&it->second);
}
