// VEXOContext: dialect loading, op-name interning and the builtin caches.
#include "vexo/IR/VEXOContext.h"

#include "AttributeDetail.h"
#include "StorageReserve.h"
#include "VEXOContextImpl.h"

#include "vexo/IR/BuiltinDialect.h"
#include "vexo/IR/BuiltinTypes.h"

#include "tarn/ErrorHandling.h"
#include "tarn/Twine.h"

#include <algorithm>
#include <atomic>
#include <mutex>
#include <new>

using namespace vexo;

// Sets up and tears down a context, which owns its loaded dialects, interned op names and uniqued
// types and attributes. Construction merges the given registry, loads the builtin dialect and then
// fills the cached builtin types and attributes, which need that dialect. Other dialects load by
// name through the registry or by TypeID through a callback, and loading one also attaches it to
// op names interned earlier. Lookups and loading take the uniquer's lock. A namespace claimed by
// two classes, or a type whose dialect is not loaded, ends the process.
detail::VEXOContextImpl::VEXOContextImpl() {
  static std::atomic<uint64_t> nextGeneration{1};
  // The counter is shared by all contexts of the process and starts at 1, so the first context
  // gets 1 and the next 2, even when the first is already gone.
  generation = nextGeneration++;
  // Room for the op names that a run typically uses. Generated dialects
  // register their ops on first use, so these tables hold what is used
  // rather than every op of the loaded dialects; a table reserved for
  // hundreds would write pages that most runs never need.
  constexpr size_t kExpectedOperations = 64;
  opNameStorage.reserve(kExpectedOperations);
  opNames.reserve(kExpectedOperations);
  registeredOpsByTypeID.reserve(kExpectedOperations);
  // The builtin and one large dialect's classes without rehashing.
  abstractTypes.reserve(64);
  abstractAttributes.reserve(64);
}

OperationName::Impl *detail::VEXOContextImpl::makeOpName() {
  // The number of names made so far gives the position: name number `kOpNameBlock`, counted from
  // 0, gets index 0 and opens a new block. Full blocks are left alone, so pointers to names stay
  // valid.
  size_t index = opNameStorage.size() % kOpNameBlock;
  // The block is raw bytes from plain `new`, which guarantees no more than this alignment.
  static_assert(alignof(OperationName::Impl) <= __STDCPP_DEFAULT_NEW_ALIGNMENT__);
  if (index == 0)
    opNameBlocks.emplace_back(new unsigned char[sizeof(OperationName::Impl) * kOpNameBlock]);
  auto *impl = ::new (opNameBlocks.back().get() + sizeof(OperationName::Impl) * index) OperationName::Impl();
  opNameStorage.push_back(impl);
  return impl;
}

detail::VEXOContextImpl::~VEXOContextImpl() {
  // Dialects and op descriptions go before the arena that their interned
  // names and types live in.
  opNames.clear();
  registeredOpsByTypeID.clear();
  // The names were built with placement new, so their destructors are run by hand, and before the
  // blocks that hold them are freed.
  for (OperationName::Impl *impl : opNameStorage)
    impl->~Impl();
  opNameStorage.clear();
  opNameBlocks.clear();
  // This map holds plain pointers to the dialects, so it is emptied before they die.
  dialectsByName.clear();
  // Popping from the back destroys the dialects in reverse order of their entry in the list.
  while (!dialects.empty())
    dialects.pop_back();
  // Only the destructors run here; the entries are not deleted one by one.
  for (auto &entry : abstractTypes)
    entry.second->~AbstractType();
  for (auto &entry : abstractAttributes)
    entry.second->~AbstractAttribute();
  abstractTypes.clear();
  abstractAttributes.clear();
  // Nothing of the context is used from here on: the chunks of the uniqued
  // locations and integers go back to the allocator that made them.
  fileLineColLocs.releaseChunks(operationAllocator);
  integerAttrs.releaseChunks(operationAllocator);
}

void *detail::allocateSlotChunk(VEXOContext *context, size_t size) {
  void *chunk = LockedOperationAllocator(context)->allocateLongLived(size);
  if (!chunk)
    tarn::report_fatal_error("out of memory making uniqued storage");
  // Relaxed order is enough, as the counter is a statistic and no other data is published through
  // it.
  context->getImpl().slotChunkBytes.fetch_add(size, std::memory_order_relaxed);
  return chunk;
}

// An empty registry still gives a usable context, because the builtin dialect is loaded without
// one.
VEXOContext::VEXOContext() : VEXOContext(DialectRegistry()) {}

VEXOContext::VEXOContext(const DialectRegistry &registry) : impl(std::make_unique<detail::VEXOContextImpl>()) {
  registry.appendTo(impl->registry);
  // This must precede the `get` calls below: looking up a class whose dialect is not loaded is a
  // fatal error.
  getOrLoadDialect<BuiltinDialect>();

  detail::VEXOContextImpl &state = *impl;
  state.int1Ty = IntegerType::get(this, 1);
  state.int8Ty = IntegerType::get(this, 8);
  state.int16Ty = IntegerType::get(this, 16);
  state.int32Ty = IntegerType::get(this, 32);
  state.int64Ty = IntegerType::get(this, 64);
  state.indexTy = IndexType::get(this);
  state.f16Ty = Float16Type::get(this);
  state.bf16Ty = BFloat16Type::get(this);
  state.f32Ty = Float32Type::get(this);
  state.f64Ty = Float64Type::get(this);
  state.noneTy = NoneType::get(this);
  state.unitAttr = UnitAttr::get(this);
  state.unknownLoc = UnknownLoc::get(this);
  state.emptyDictionary = DictionaryAttr::getWithSorted(this, {});
  state.emptyString = StringAttr::get(this, tarn::StringRef());
  // True and false are the i1 integer attributes seen through another handle, so a BoolAttr and
  // the matching IntegerAttr share one storage. `int1Ty` must be set by now.
  state.trueAttr = BoolAttr(static_cast<const AttributeStorage *>(IntegerAttr::get(state.int1Ty, 1).getAsOpaquePointer()));
  state.falseAttr = BoolAttr(static_cast<const AttributeStorage *>(IntegerAttr::get(state.int1Ty, 0).getAsOpaquePointer()));
}

VEXOContext::~VEXOContext() {
#ifndef NDEBUG
  // The ops are freed with the context: a handle that still owns one would
  // erase freed memory when it dies.
  if (size_t owned = impl->numOwnedOps.load())
    tarn::report_fatal_error("VEXOContext destroyed while OwningOpRef handles own " + tarn::Twine(owned) +
                             " of its operations: operations must die before their context");
#endif
}

Dialect *VEXOContext::getLoadedDialect(tarn::StringRef name) {
  Dialect *result = nullptr;
  impl->uniquer.runLocked([&] {
    auto it = impl->dialectsByName.find(std::string_view(name));
    if (it != impl->dialectsByName.end())
      result = it->second;
  });
  return result;
}

// A loaded dialect is returned without asking the registry; null means that the name is neither
// loaded nor registered.
Dialect *VEXOContext::getOrLoadDialect(tarn::StringRef name) {
  if (Dialect *dialect = getLoadedDialect(name))
    return dialect;
  const DialectRegistry::DialectAllocatorFunction *allocator = impl->registry.getDialectAllocator(name);
  return allocator ? (*allocator)(this) : nullptr;
}

// The search, the construction and the recording form one locked section, so threads asking for
// the same dialect get one object. The callback is not run for a dialect already loaded.
Dialect *VEXOContext::getOrLoadDialect(TypeID typeID, tarn::StringRef name,
                                       tarn::function_ref<std::unique_ptr<Dialect>()> constructor) {
  Dialect *result = nullptr;
  impl->uniquer.runLocked([&] {
    auto it = impl->dialectsByName.find(std::string_view(name));
    if (it != impl->dialectsByName.end()) {
      if (it->second->getTypeID() != typeID)
        tarn::report_fatal_error("two dialect classes share the namespace '" + name + "'");
      result = it->second;
      return;
    }
    std::unique_ptr<Dialect> dialect = constructor();
    result = dialect.get();
    tarn::StringRef ns = result->getNamespace();
    // The entry uses the dialect's own namespace rather than `name`; the two must agree, or the
    // next search for `name` would miss it.
    impl->dialectsByName[std::string_view(ns.data(), ns.size())] = result;
    impl->dialects.push_back(std::move(dialect));
    // Unregistered op names made before the dialect answer it from now on.
    for (OperationName::Impl *opName : impl->opNameStorage) {
      tarn::StringRef text = opName->name.getValue();
      // The dot keeps longer namespaces apart: for `foo`, the name `foo.bar` has '.' at index 3
      // and matches, while `foobar.x` has 'b' there. The size test comes first so that the index
      // is in range.
      if (!opName->isRegistered && text.size() > ns.size() && text.starts_with(ns) && text[ns.size()] == '.')
        opName->dialect = result;
    }
  });
  return result;
}

std::vector<Dialect *> VEXOContext::getLoadedDialects() {
  std::vector<Dialect *> result;
  impl->uniquer.runLocked([&] {
    for (auto &dialect : impl->dialects)
      result.push_back(dialect.get());
  });
  // Sorting by namespace makes the result independent of load order. It works on the local copy,
  // so the lock is no longer needed.
  std::sort(result.begin(), result.end(),
            [](Dialect *a, Dialect *b) { return a->getNamespace() < b->getNamespace(); });
  return result;
}

void VEXOContext::appendDialectRegistry(const DialectRegistry &registry) {
  impl->uniquer.runLocked([&] { registry.appendTo(impl->registry); });
}
const DialectRegistry &VEXOContext::getDialectRegistry() { return impl->registry; }

void VEXOContext::allowUnregisteredDialects(bool allow) { impl->allowUnregistered = allow; }
bool VEXOContext::allowsUnregisteredDialects() { return impl->allowUnregistered; }

std::vector<RegisteredOperationName> VEXOContext::getRegisteredOperations() {
  std::vector<RegisteredOperationName> result;
  // Ops that register on first use would be missing from the list unless they are registered now.
  // This happens before the lock for the scan is taken.
  detail::registerAllLazyOperations(*impl);
  impl->uniquer.runLocked([&] {
    // The storage also holds names that were interned without being registered, hence the filter.
    for (OperationName::Impl *name : impl->opNameStorage)
      if (name->isRegistered)
        result.push_back(RegisteredOperationName(name));
  });
  std::sort(result.begin(), result.end(), [](const RegisteredOperationName &a, const RegisteredOperationName &b) {
    return a.getStringRef() < b.getStringRef();
  });
  return result;
}

bool VEXOContext::isOperationRegistered(tarn::StringRef name) {
  return RegisteredOperationName::lookup(name, this).has_value();
}

DiagnosticEngine &VEXOContext::getDiagEngine() { return impl->diagEngine; }
StorageUniquer &VEXOContext::getTypeUniquer() { return impl->uniquer; }
StorageUniquer &VEXOContext::getAttributeUniquer() { return impl->uniquer; }
size_t VEXOContext::getUniquedStorageSize() {
  // Slot chunks come from the operation allocator and not from the arena, so the two sizes are
  // added.
  return impl->uniquer.getArenaSize() + impl->slotChunkBytes.load(std::memory_order_relaxed);
}

void VEXOContext::disableMultithreading(bool disable) {
  // The context's own flag answers `isMultithreadingEnabled`, and the uniquer is told separately;
  // the two must change together.
  impl->threadingDisabled = disable;
  impl->uniquer.disableMultithreading(disable);
}
bool VEXOContext::isMultithreadingEnabled() { return !impl->threadingDisabled; }

void detail::reserveUniquedStorage(VEXOContext *context, size_t locations, size_t integers, size_t attributes) {
  VEXOContextImpl &impl = context->getImpl();
  // One lock covers all three reservations, since each may reorganise a table that other threads
  // read.
  StorageUniquer::ScopedLock lock(impl.uniquer);
  impl.fileLineColLocs.reserve(locations);
  impl.integerAttrs.reserve(integers);
  impl.uniquer.reserve(attributes);
}

void VEXOContext::setPrintDebugInfo(bool enable) { impl->printDebugInfo = enable; }
bool VEXOContext::shouldPrintDebugInfo() { return impl->printDebugInfo; }

//===----------------------------------------------------------------------===//
// DialectRegistry
//===----------------------------------------------------------------------===//

void DialectRegistry::insert(TypeID typeID, tarn::StringRef name, DialectAllocatorFunction allocator) {
  // An existing entry is left as it is: registering the same class again keeps the first
  // allocator, and only a different class under the name is fatal.
  auto [it, inserted] = registry.try_emplace(name.str(), typeID, std::move(allocator));
  if (!inserted && it->second.first != typeID)
    tarn::report_fatal_error("two dialect classes registered under the namespace '" + name + "'");
}

// The result points into the registry's own entry, so it must not be used after the registry is
// gone.
const DialectRegistry::DialectAllocatorFunction *DialectRegistry::getDialectAllocator(tarn::StringRef name) const {
  auto it = registry.find(std::string_view(name));
  return it == registry.end() ? nullptr : &it->second.second;
}

std::vector<tarn::StringRef> DialectRegistry::getDialectNames() const {
  std::vector<tarn::StringRef> names;
  // The names are views of the registry's keys and not copies, so they too must not outlive it.
  for (const auto &entry : registry)
    names.push_back(entry.first);
  return names;
}

void DialectRegistry::appendTo(DialectRegistry &destination) const {
  // Going through `insert` applies the clash check to each entry, and entries the destination
  // already has keep their allocator.
  for (const auto &entry : registry)
    destination.insert(entry.second.first, entry.first, entry.second.second);
}

//===----------------------------------------------------------------------===//
// Abstract types and attributes
//===----------------------------------------------------------------------===//

namespace {
// The abstract class registered for `typeID` in `classes`; `what` ("a
// type", "an attribute") names it in the fatal error when it is absent.
template <typename AbstractT, typename MapT>
const AbstractT &lookupAbstractClass(detail::VEXOContextImpl &impl, const MapT &classes, TypeID typeID,
                                     const char *what) {
  // The pointer is fetched under the lock and tested after it, so the fatal error is raised with
  // the lock released.
  const AbstractT *result = nullptr;
  impl.uniquer.runLocked([&] {
    auto it = classes.find(typeID.getAsOpaquePointer());
    if (it != classes.end())
      result = it->second;
  });
  if (!result)
    tarn::report_fatal_error(tarn::Twine(what) + " was used whose dialect has not been loaded into the context");
  return *result;
}
} // namespace

const AbstractType &AbstractType::lookup(TypeID typeID, VEXOContext *context) {
  detail::VEXOContextImpl &impl = context->getImpl();
  return lookupAbstractClass<AbstractType>(impl, impl.abstractTypes, typeID, "a type");
}

const AbstractAttribute &AbstractAttribute::lookup(TypeID typeID, VEXOContext *context) {
  detail::VEXOContextImpl &impl = context->getImpl();
  return lookupAbstractClass<AbstractAttribute>(impl, impl.abstractAttributes, typeID, "an attribute");
}

bool detail::StorageClassInfo::hasTrait(TypeID id) const {
  // A linear search, so the cost grows with the number of traits of the class.
  return std::find(traitIDs.begin(), traitIDs.end(), id) != traitIDs.end();
}
