// The process-wide registry of fallback TypeIDs, keyed by qualified class
// name, so that every shared object resolves a class to the same id.
#include "vexo/IR/TypeID.h"

#include "tarn/DenseMap.h"
#include "tarn/ErrorHandling.h"

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <mutex>
#include <string>

using namespace vexo;

namespace {
// A loaded dialect resolves a few hundred classes here (traits, interfaces),
// so a name costs one hash lookup and, the first time, a copy into a block
// of text: no allocation of its own.
struct FallbackRegistry {
  std::mutex mutex;
  // Name -> id. The keys are the copies in the text blocks, and the address
  // of a copy is the name's id: it never moves, since blocks are never freed.
  tarn::DenseMap<tarn::StringRef, const void *> ids;
  char *current = nullptr;
  char *end = nullptr;

  FallbackRegistry() { ids.reserve(256); }

  // A copy of `name` with a terminating zero, so that even an empty name
  // owns a byte.
  tarn::StringRef copy(tarn::StringRef name) {
    size_t size = name.size() + 1;
    if (size_t(end - current) < size) {
      size_t blockSize = std::max<size_t>(size, 16384);
      current = static_cast<char *>(std::malloc(blockSize));
      if (!current)
        tarn::report_fatal_error("out of memory in the type id registry");
      end = current + blockSize;
    }
    char *text = current;
    current += size;
    if (!name.empty())
      std::memcpy(text, name.data(), name.size());
    text[name.size()] = '\0';
    return tarn::StringRef(text, name.size());
  }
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

namespace {
// The id of `name`, which is not local to a translation unit. A name is
// mostly resolved once per process, when it is new: it is copied first and
// entered with one hash and probe; when it was there already, the copy,
// the last text handed out, is taken back.
TypeID registerGlobalName(tarn::StringRef name) {
  FallbackRegistry &registry = getRegistry();
  std::lock_guard<std::mutex> lock(registry.mutex);
  tarn::StringRef key = registry.copy(name);
  auto [it, inserted] = registry.ids.try_emplace(key, key.data());
  if (!inserted)
    registry.current -= key.size() + 1;
  return TypeID::getFromOpaquePointer(it->second);
}
} // namespace

// A name in an anonymous namespace, in either compiler's spelling, is local;
// any other name is the same text in both spellings, so it is registered as
// written, without building the normalised copy. Both spellings begin with
// a bracket, so a name without one, as most are, is searched once.
TypeID detail::FallbackTypeIDResolver::registerImplicitTypeIDOfProbe(tarn::StringRef prettyFunction,
                                                                     tarn::StringRef marker, const void *localId) {
  tarn::StringRef name = probedName(prettyFunction, marker);
  if ((name.contains('{') || name.contains('(')) &&
      (name.contains(kGnuAnonymousNamespace) || isLocalToTranslationUnit(name)))
    return TypeID::getFromOpaquePointer(localId);
  return registerGlobalName(name);
}

TypeID detail::FallbackTypeIDResolver::registerImplicitTypeID(tarn::StringRef name, const void *localId) {
  if (isLocalToTranslationUnit(name))
    return TypeID::getFromOpaquePointer(localId);
  return registerGlobalName(name);
}
