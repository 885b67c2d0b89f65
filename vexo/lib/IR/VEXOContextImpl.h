// The context's private state: uniquer, dialects, abstract types and
// attributes, op names, and the builtin types and attributes made once so
// that asking for them needs no lookup.
#ifndef VEXO_LIB_IR_VEXOCONTEXTIMPL_H
#define VEXO_LIB_IR_VEXOCONTEXTIMPL_H

#include "vexo/IR/BuiltinAttributes.h"
#include "vexo/IR/BuiltinTypes.h"
#include "vexo/IR/Diagnostics.h"
#include "vexo/IR/Dialect.h"
#include "vexo/IR/DialectRegistry.h"
#include "vexo/IR/Location.h"
#include "vexo/IR/OperationSupport.h"
#include "vexo/IR/StorageUniquer.h"

#include "OperationAllocator.h"

#include "tarn/DenseMap.h"
#include "tarn/LinearProbing.h"

#include <atomic>
#include <bit>
#include <map>
#include <memory>
#include <mutex>
#include <string>
#include <string_view>
#include <unordered_map>
#include <unordered_set>
#include <vector>

namespace vexo::detail {
struct FileLineColLocStorage;
struct IntegerAttrStorage;

// Attribute storage of a kind made in great numbers (a location per
// operation, a constant per operation), uniqued apart from the other
// attributes: the caller hashes the key in a few instructions and inlines
// the probe and the construction (`find` is a template), and a table slot is
// 8 bytes (a tag from the hash and an index into chunks of storage) instead
// of a general entry. Storage is carved from chunks taken from the context's
// operation allocator, beside the ops that the storage mostly serves, so
// that a large input leaves one partly filled chunk of the allocator rather
// than one there and one in the arena. It is never destroyed (it owns no
// heap memory); the chunks go back to the allocator with the context.
// `AttrT` is the attribute class of the storage. Callers go through
// `findUniqued` below.
//
// A block of `size` bytes from the context's operation allocator (locked
// while the context is multithreaded).
void *allocateSlotChunk(VEXOContext *context, size_t size);

template <typename Storage, typename AttrT> class SlotUniquer {
public:
  // Whether one more storage can be made without growing the table or
  // taking a chunk.
  bool hasRoom() const { return count < growAt && next != chunkEnd; }
  // Makes sure that `hasRoom()`.
  void makeRoom(VEXOContext *context) {
    if (count >= growAt)
      grow();
    // A chunk is taken before it is known to be needed: at most one stays
    // unused, and only until the next storage is made.
    if (next == chunkEnd)
      addChunk(context);
  }

  // The storage that `matches` accepts among those of `hash`, else a new one
  // that `make(memory)` constructs. Needs `hasRoom()` and the uniquer's lock.
  // Always inlined: each lookup (see UniquedLookup.h) is a probe fitted to
  // its key, with no call.
  template <typename MatchFn, typename MakeFn>
  [[gnu::always_inline]] Storage *find(uint64_t hash, const MatchFn &matches, const MakeFn &make) {
    // The slot comes from the tag too, so growing needs no storage reads.
    uint32_t tag = uint32_t(hash >> 32);
    Slot *table = slots.data();
    size_t position = tag & mask;
    for (; table[position].index; position = (position + 1) & mask) {
      if (table[position].tag != tag)
        continue;
      Storage *candidate = storageAt(table[position].index - 1);
      if (matches(*candidate))
        return candidate;
    }
    Storage *result = make(static_cast<void *>(next++));
    result->initialize(*abstractAttribute);
    if constexpr (requires { result->setSlotIndex(count); })
      result->setSlotIndex(count);
    table[position] = {tag, ++count};
    return result;
  }

  // Starts loading the slot where a probe for `hash` begins. A reader that
  // knows its next keys ahead of time hides the cache miss of each lookup
  // behind the work between them. Only without the lock: the table may not
  // be read while another thread could grow it.
  void prefetch(uint64_t hash) const {
    if (!slots.empty())
      __builtin_prefetch(&slots[uint32_t(hash >> 32) & mask]);
  }

  // Makes room for `additional` more storages at once.
  void reserve(size_t additional) {
    size_t size = slots.empty() ? kMinSlots : slots.size();
    while (count + additional >= size / 5 * 4)
      size *= 2;
    if (size != slots.size())
      growTo(size);
    chunks.reserve((count + additional) / chunkSize() + 1);
  }

  // Gives the chunks back to `allocator`, which made them.
  void releaseChunks(OperationAllocator &allocator) {
    for (Storage *chunk : chunks)
      allocator.releaseLongLived(chunk, chunkBytes());
    chunks.clear();
    next = chunkEnd = nullptr;
  }

private:
  // The storages of a chunk: a power of two (an index splits by a shift)
  // that fits 8 KiB, a few hundred storages. Smaller chunks would scatter
  // more gaps among the ops that fill the allocator's chunks around them,
  // and take a longer table of chunks. Functions, as the storage class is
  // complete only where they are used.
  static constexpr size_t kChunkBytesAtMost = 8 << 10;
  static constexpr uint32_t chunkSize() { return uint32_t(std::bit_floor(kChunkBytesAtMost / sizeof(Storage))); }
  static constexpr size_t chunkBytes() { return sizeof(Storage) * chunkSize(); }
  static constexpr size_t kMinSlots = 64;
  struct Slot {
    uint32_t tag = 0;
    uint32_t index = 0; // 1 + the storage's index; 0 for an empty slot
  };
  Storage *storageAt(uint32_t index) const { return chunks[index / chunkSize()] + index % chunkSize(); }
  // The first chunk finds the attribute class too.
  void addChunk(VEXOContext *context) {
    if (!abstractAttribute)
      abstractAttribute = &AbstractAttribute::lookup(AttrT::getTypeID(), context);
    static_assert(chunkBytes() % OperationAllocator::kGranule == 0 && alignof(Storage) <= OperationAllocator::kGranule &&
                      chunkBytes() <= OperationAllocator::kChunkSize,
                  "a chunk is a block of the operation allocator");
    next = static_cast<Storage *>(allocateSlotChunk(context, chunkBytes()));
    chunkEnd = next + chunkSize();
    chunks.push_back(next);
  }
  // Grows at four fifths full: a probe reads the tag, not the storage.
  void grow() { growTo(slots.empty() ? kMinSlots : slots.size() * 2); }
  void growTo(size_t size) {
    tarn::rehashSlots(
        slots, size, [](const Slot &slot) { return slot.index != 0; },
        [](const Slot &slot) { return size_t(slot.tag); });
    mask = size - 1;
    growAt = size / 5 * 4;
  }

  const AbstractAttribute *abstractAttribute = nullptr;
  std::vector<Slot> slots;
  size_t mask = 0;
  // The count at which the table grows (0 until it has slots).
  uint32_t growAt = 0;
  uint32_t count = 0;
  std::vector<Storage *> chunks;
  // The free storages of the last chunk.
  Storage *next = nullptr;
  Storage *chunkEnd = nullptr;
};

// `Find(context, args...)`, a lookup in `table` (one of the tables above),
// under the uniquer's lock and with room made in the table first. The common
// case, threading disabled and room in the table, calls `Find` directly,
// which then makes no call and saves no registers; everything else goes
// through one function of its own that runs the same `Find`. The arguments
// are passed by value so that they stay in registers.
template <auto Find, typename Table, typename... Args>
[[gnu::noinline]] auto findUniquedSlowly(StorageUniquer &uniquer, Table &table, VEXOContext *context, Args... args) {
  StorageUniquer::ScopedLock lock(uniquer);
  table.makeRoom(context);
  return Find(context, args...);
}
template <auto Find, typename Table, typename... Args>
[[gnu::always_inline]] inline auto findUniqued(StorageUniquer &uniquer, Table &table, VEXOContext *context, Args... args) {
  // The table is read only after the lock test: with threading on, only
  // under the lock.
  if (uniquer.isLocking() || !table.hasRoom()) [[unlikely]]
    return findUniquedSlowly<Find>(uniquer, table, context, args...);
  return Find(context, args...);
}

class VEXOContextImpl {
public:
  // First, so that it outlives whatever else might still hold ops.
  OperationAllocator operationAllocator;
  StorageUniquer uniquer;
  DiagnosticEngine diagEngine;
  DialectRegistry registry;
  bool allowUnregistered = false;
  bool printDebugInfo = false;
  bool threadingDisabled = false;
  // The bytes of the storage chunks that the locations and integers took
  // from the operation allocator (changed under its lock).
  std::atomic<size_t> slotChunkBytes{0};
  // Distinguishes this context from an earlier one at the same address (for
  // per-thread caches).
  uint64_t generation;

  std::vector<std::unique_ptr<Dialect>> dialects;
  std::unordered_map<std::string_view, Dialect *> dialectsByName;

  // The registered type and attribute classes, by TypeID's pointer. A
  // dialect registers dozens when it loads: open-addressed tables and
  // descriptions in the uniquer's arena take no allocation per class. The
  // descriptions are destroyed with the context, before the arena.
  tarn::DenseMap<const void *, AbstractType *> abstractTypes;
  tarn::DenseMap<const void *, AbstractAttribute *> abstractAttributes;

  // Every op name's description, in the order made. They are carved from
  // blocks of kOpNameBlock, so that loading a dialect of hundreds of ops
  // allocates a few blocks rather than one description per op. A
  // description is constructed in its block when it is handed out, so the
  // unused tail of the last block is never written (nor its pages touched).
  std::vector<OperationName::Impl *> opNameStorage;
  static constexpr size_t kOpNameBlock = 128;
  std::vector<std::unique_ptr<unsigned char[]>> opNameBlocks;
  // A new, empty description that lives as long as the context.
  OperationName::Impl *makeOpName();
  // Open-addressed: a dialect registers hundreds of names into a new
  // context, and a node per name would be an allocation per name.
  tarn::DenseMap<tarn::StringRef, OperationName::Impl *> opNames;
  tarn::DenseMap<const void *, OperationName::Impl *> registeredOpsByTypeID; // by TypeID's pointer

  // The tables of ops that dialects register on first use (see
  // RegisteredOperationName::insertLazily), with a flag per row once its
  // class has been registered.
  struct LazyOperations {
    Dialect *dialect;
    tarn::ArrayRef<RegisteredOperationName::LazyEntry> entries;
    std::unique_ptr<bool[]> registered;
    size_t remaining;
  };
  std::vector<LazyOperations> lazyOperations;

  // Builtin instances made when the context is.
  IntegerType int1Ty, int8Ty, int16Ty, int32Ty, int64Ty;
  IndexType indexTy;
  Float16Type f16Ty;
  BFloat16Type bf16Ty;
  Float32Type f32Ty;
  Float64Type f64Ty;
  NoneType noneTy;
  UnitAttr unitAttr;
  BoolAttr trueAttr, falseAttr;
  UnknownLoc unknownLoc;
  SlotUniquer<FileLineColLocStorage, FileLineColLoc> fileLineColLocs;
  // Integer attributes whose value fits one word; wider ones go to the
  // general table.
  SlotUniquer<IntegerAttrStorage, IntegerAttr> integerAttrs;
  DictionaryAttr emptyDictionary;
  StringAttr emptyString;

#ifndef NDEBUG
  // Debug builds: the ops that OwningOpRef handles own (see OwningOpRef.h).
  // The count is read without the lock, so that destroying an op looks it
  // up only while some handle owns an op of this context.
  std::mutex ownedOpsMutex;
  std::unordered_set<const Operation *> ownedOps;
  std::atomic<size_t> numOwnedOps{0};
#endif

  VEXOContextImpl();
  ~VEXOContextImpl();
};

// Registers every op that a lazy table holds and that is not registered yet.
void registerAllLazyOperations(VEXOContextImpl &state);

// The context's operation allocator, locked while the context is
// multithreaded.
class LockedOperationAllocator {
public:
  explicit LockedOperationAllocator(VEXOContext *context)
      : impl(context->getImpl()), locked(!impl.threadingDisabled) {
    if (locked)
      impl.operationAllocator.mutex.lock();
  }
  ~LockedOperationAllocator() {
    if (locked)
      impl.operationAllocator.mutex.unlock();
  }
  OperationAllocator *operator->() { return &impl.operationAllocator; }

private:
  VEXOContextImpl &impl;
  bool locked;
};

} // namespace vexo::detail

#endif
