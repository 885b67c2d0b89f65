// The operation printer: SSA and block naming, the generic form, custom
// forms through each op's print hook, regions, blocks and attribute
// dictionaries, and the OpAsmPrinter services those hooks use.
#include "vexo/IR/OpAsmPrinter.h"

#include "vexo/IR/Block.h"
#include "vexo/IR/Dialect.h"
#include "vexo/IR/OpDefinition.h"
#include "vexo/IR/Operation.h"
#include "vexo/IR/Region.h"
#include "vexo/IR/Verifier.h"
#include "vexo/Interfaces/OpAsmInterface.h"

#include "tarn/DenseMap.h"
#include "tarn/ErrorHandling.h"
#include "tarn/LinearProbing.h"
#include "tarn/MathExtras.h"
#include "tarn/SmallVector.h"
#include "tarn/raw_ostream.h"

#include <algorithm>
#include <array>
#include <cstdint>
#include <cstring>
#include <memory>
#include <optional>
#include <string>
#include <vector>

using namespace vexo;
using tarn::StringRef;

namespace vexo {
namespace detail {

// How a value prints: `%name` or `%N`, with `#index` inside a group of
// several results. Eight bytes, so that the table of every value in a large
// function stays small: `id` is the number, or the index of the name in the
// printer's name table when `named`.
struct ValueName {
  uint32_t id = 0;
  uint32_t index : 30 = 0;
  uint32_t named : 1 = 0;
  uint32_t inGroup : 1 = 0;
};

// The text of the names the printer makes (sanitised hints, `argN`,
// suffixed names). Each is written once, after its length, into chunks that
// never move, and is known by a 32-bit handle (its chunk and its place in
// it): the tables hold handles, so no value owns a string, and a large
// function's names need no table of StringRefs beside their text.
class NameArena {
public:
  using Handle = uint32_t;

  // Room for a name of `size` characters, valid as long as the arena; its
  // handle goes to `handle`. Inline for a short name with room in the
  // chunk, as nearly every one is.
  [[gnu::always_inline]] char *allocate(size_t size, Handle &handle) {
    if (size < kLongName && size < remaining) [[likely]] {
      handle = chunkHandle | Handle(next - chunkStart);
      *next = char(size);
      char *text = next + 1;
      next = text + size;
      remaining -= size + 1;
      return text;
    }
    return allocateSlowly(size, handle);
  }
  Handle save(tarn::StringRef text) {
    Handle handle;
    char *to = allocate(text.size(), handle);
    if (!text.empty())
      std::memcpy(to, text.data(), text.size());
    return handle;
  }
  tarn::StringRef text(Handle handle) const {
    const char *at = chunks[handle >> kOffsetBits].get() + (handle & kOffsetMask);
    size_t size = (unsigned char)*at;
    if (size != kLongName)
      return tarn::StringRef(at + 1, size);
    uint32_t length;
    std::memcpy(&length, at + 1, sizeof(length));
    return tarn::StringRef(at + 5, length);
  }

private:
  [[gnu::noinline]] char *allocateSlowly(size_t size, Handle &handle) {
    size_t header = size < kLongName ? 1 : 5;
    if (header + size > remaining)
      addChunk(header + size);
    handle = chunkHandle | Handle(next - chunkStart);
    if (header == 1) {
      *next = char(size);
    } else {
      *next = char(kLongName);
      uint32_t length = uint32_t(size);
      std::memcpy(next + 1, &length, sizeof(length));
    }
    char *text = next + header;
    next = text + size;
    remaining -= header + size;
    return text;
  }
  void addChunk(size_t size) {
    // One chunk fewer than the handles could tell apart, so that a handle
    // plus one never wraps (the set of taken names keeps that).
    if (chunks.size() + 1 >= (size_t(1) << (32 - kOffsetBits)))
      tarn::report_fatal_error("too many value names to print");
    size_t chunkSize = std::max(size, kChunkSize);
    chunkHandle = Handle(chunks.size() << kOffsetBits);
    chunks.emplace_back(new char[chunkSize]);
    chunkStart = next = chunks.back().get();
    remaining = chunkSize;
  }

  // A chunk's offsets fit in the low bits of a handle; a longer name takes
  // a chunk of its own, at offset 0.
  static constexpr unsigned kOffsetBits = 16;
  static constexpr size_t kChunkSize = size_t(1) << kOffsetBits;
  static constexpr Handle kOffsetMask = Handle(kChunkSize - 1);
  // A length byte of this value is followed by the length in four bytes.
  static constexpr size_t kLongName = 255;
  std::vector<std::unique_ptr<char[]>> chunks;
  // The current chunk, its handle bits and what is left of it.
  char *chunkStart = nullptr;
  Handle chunkHandle = 0;
  char *next = nullptr;
  size_t remaining = 0;
};

// The op a fixed number of ops ahead of a block loop. The loops over a
// block start loading the table slots of an op's names that many ops
// before they reach it: a slot of a large function's table is a miss to
// memory, which one op's work is too short to hide.
class OpLookahead {
public:
  static constexpr unsigned kDistance = 4;
  explicit OpLookahead(Block &block) {
    ahead = block.empty() ? nullptr : &block.front();
    for (unsigned i = 0; i < kDistance && ahead; ++i)
      ahead = ahead->getNextNode();
  }
  // The op `kDistance` ahead of the loop's current op (null past the end),
  // and one step on.
  [[gnu::always_inline]] const Operation *next() {
    const Operation *op = ahead;
    if (ahead)
      ahead = ahead->getNextNode();
    return op;
  }

private:
  const Operation *ahead;
};

// The slots an open-addressed table of the printer needs for `entries`: it
// fills to at most seven eighths. A lookup of a name that is there (nearly
// every lookup) then still takes about three probes over adjacent slots,
// and the two tables of a large function, which count at the peak memory of
// a print, can take half the room a fill of three quarters gives them (one
// power of two less).
inline size_t slotsFor(size_t entries) { return entries + entries / 7 + 1; }

// The name of each value, by the value's opaque pointer: open addressing
// over 16-byte slots with linear probing, the hash one multiplication. Every
// operand and result printed is a lookup here, which a general hash map
// made the printer's largest cost. Sized once by `reserve` for all the
// values of a print, it only grows (doubling) past that.
class ValueNameTable {
public:
  size_t size() const { return count; }
  // Room for `total` names without growing.
  void reserve(size_t total) {
    size_t needed = slotsFor(total);
    if (needed > slots.size())
      rehash(std::max<size_t>(16, tarn::PowerOf2Ceil(needed)));
  }
  const ValueName *find(const void *key) const {
    if (slots.empty())
      return nullptr;
    for (size_t i = indexOf(key);; i = (i + 1) & mask()) {
      const Slot &slot = slots[i];
      if (slot.key == key)
        return &slot.name;
      if (!slot.key)
        return nullptr;
    }
  }
  // Starts loading the slot where a lookup of `key` begins. The table of a
  // large function is far larger than the caches and its slots are hashed,
  // so nearly every lookup would miss; the block loops load the slot of the
  // next op's result while they handle the current one. Always inline: a
  // call whose only effect is a prefetch may be dropped.
  [[gnu::always_inline]] void prefetch(const void *key) const {
    if (!slots.empty())
      __builtin_prefetch(&slots[indexOf(key)]);
  }
  void set(const void *key, ValueName name) {
    if (slotsFor(count + 1) > slots.size())
      rehash(std::max<size_t>(16, slots.size() * 2));
    for (size_t i = indexOf(key);; i = (i + 1) & mask()) {
      Slot &slot = slots[i];
      if (slot.key == key) {
        slot.name = name;
        return;
      }
      if (!slot.key) {
        slot = {key, name};
        ++count;
        return;
      }
    }
  }

private:
  struct Slot {
    const void *key = nullptr;
    ValueName name;
  };
  size_t mask() const { return slots.size() - 1; }
  size_t indexOf(const void *key) const {
    return size_t((uint64_t(uintptr_t(key)) * 0x9E3779B97F4A7C15ull) >> shift);
  }
  void rehash(size_t size) {
    std::vector<Slot> old = std::move(slots);
    slots.assign(size, Slot());
    shift = 64 - unsigned(tarn::Log2_64(size));
    count = 0;
    for (const Slot &slot : old)
      if (slot.key)
        set(slot.key, slot.name);
  }

  std::vector<Slot> slots;
  size_t count = 0;
  unsigned shift = 64;
};

// The names taken in a scope: open addressing over 8-byte slots (the name's
// hash and its handle in the printer's name arena, plus one) with linear
// probing. Every hint and `argN` is looked up here at least once; a name of
// a few words hashes in a few multiplications where the general string hash
// costs several times that. A probe reads a name only when its hash
// matches, and a large function's set takes half the room that slots
// holding the name itself would.
class NameSet {
public:
  // `names` holds the text of every name of the set.
  explicit NameSet(const NameArena &names) : names(&names) {}

  void reserve(size_t total) {
    size_t needed = slotsFor(total);
    if (needed > slots.size())
      rehash(std::max<size_t>(16, tarn::PowerOf2Ceil(needed)));
  }
  bool contains(StringRef name) const { return !slots.empty() && slots[findSlot(name, hashOf(name))].entry; }
  // Adds `name`, whose text is the arena's name `handle` and whose hash is
  // `hash` (hashOf); false when it was there already.
  bool insert(StringRef name, uint32_t hash, NameArena::Handle handle) {
    if (slotsFor(count + 1) > slots.size())
      rehash(std::max<size_t>(16, slots.size() * 2));
    Slot &slot = slots[findSlot(name, hash)];
    if (slot.entry)
      return false;
    slot = {hash, handle + 1};
    ++count;
    return true;
  }

  // Starts loading the slot where a lookup of the name of hash `hash`
  // begins: the set of a large function is far larger than the caches, and
  // nearly every hint is new to it. Always inline: a call whose only effect
  // is a prefetch may be dropped.
  [[gnu::always_inline]] void prefetch(uint32_t hash) const {
    if (!slots.empty())
      __builtin_prefetch(&slots[home(hash)]);
  }

  static uint32_t hashOf(StringRef name) {
    uint64_t hash = 0x9E3779B97F4A7C15ull ^ name.size();
    const char *at = name.data();
    size_t left = name.size();
    for (; left >= 8; at += 8, left -= 8) {
      uint64_t word;
      std::memcpy(&word, at, 8);
      hash = (hash ^ word) * 0xFF51AFD7ED558CCDull;
      hash ^= hash >> 32;
    }
    uint64_t tail = 0;
    if (left && name.size() >= 8) {
      // The last eight bytes, overlapping the words already taken.
      std::memcpy(&tail, name.data() + name.size() - 8, 8);
    } else {
      for (size_t i = 0; i < left; ++i)
        tail |= uint64_t((unsigned char)at[i]) << (8 * i);
    }
    hash = (hash ^ tail) * 0xFF51AFD7ED558CCDull;
    return uint32_t(hash ^ (hash >> 32));
  }

private:
  struct Slot {
    uint32_t hash = 0;
    // The name's handle in `names` plus one; zero when free.
    uint32_t entry = 0;
  };
  size_t home(uint32_t hash) const { return size_t((uint64_t(hash) * 0x9E3779B97F4A7C15ull) >> shift); }
  // The slot of `name`, or the empty slot where it would go.
  size_t findSlot(StringRef name, uint32_t hash) const {
    size_t mask = slots.size() - 1;
    for (size_t i = home(hash);; i = (i + 1) & mask) {
      const Slot &slot = slots[i];
      if (!slot.entry)
        return i;
      if (slot.hash == hash && names->text(slot.entry - 1) == name)
        return i;
    }
  }
  // The names are distinct: each goes to the first free slot from its home.
  void rehash(size_t size) {
    // `home` reads the new shift.
    shift = 64 - unsigned(tarn::Log2_64(size));
    tarn::rehashSlots(
        slots, size, [](const Slot &slot) { return slot.entry != 0; },
        [this](const Slot &slot) { return home(slot.hash); });
  }

  const NameArena *names;
  std::vector<Slot> slots;
  size_t count = 0;
  unsigned shift = 64;
};

class OperationPrinterImpl {
public:
  OperationPrinterImpl(tarn::raw_ostream &os, const OpPrintingFlags &flags)
      : state(os), flags(flags), printer(state, *this) {}

  tarn::raw_ostream &os() { return state.os; }

  //===--------------------------------------------------------------------===//
  // Naming
  //===--------------------------------------------------------------------===//

  // Names the values and blocks of `op` in a fresh scope.
  // The table of value names is sized once for every value below the root:
  // growing it by doubling would hold the old and the new table at once, a
  // third more memory at the peak of a large print.
  void numberTopLevel(Operation *op) {
    size_t names = 0;
    size_t values = op->getNumRegions() ? countRegions(op, names) : 0;
    if (isUnusedSingleResult(*op))
      ++unusedResultCount;
    else
      values += op->getNumResults();
    reserveValueNames(values);
    scopes.emplace_back(nameText);
    reserveNames(names);
    numberOperation(op);
    scopes.pop_back();
  }
  void numberTopLevel(Block &block) {
    size_t names = 0;
    reserveValueNames(countBlock(block, names));
    scopes.emplace_back(nameText);
    reserveNames(names);
    numberBlock(block);
    scopes.pop_back();
  }

  // Inline (as it was before names had handles): every operand prints here.
  // A null operand (what erasing a definition that was still used leaves)
  // has no name to look for.
  [[gnu::always_inline]] void printValueName(Value value, tarn::raw_ostream &out) {
    if (!value) {
      out << "<<NULL VALUE>>";
      return;
    }
    const ValueName *name = findName(value);
    if (!name) {
      out << "<<UNKNOWN SSA VALUE>>";
      return;
    }
    printName(*name, out);
    if (name->inGroup)
      out << '#' << unsigned(name->index);
  }

  // Whether the name of `op`'s results goes to the list of unused results.
  static bool isUnusedSingleResult(const Operation &op) {
    return op.getNumResults() == 1 && op.getResult(0).use_empty();
  }
  // The name of `value`, or null when it has none.
  [[gnu::always_inline]] const ValueName *findName(Value value) {
    if (const ValueName *name = valueNames.find(value.getAsOpaquePointer()))
      return name;
    return findUnusedResultName(value);
  }
  // A value not in the table: an unused result (all of them go to the table
  // then, once), or a value without a name.
  [[gnu::noinline]] const ValueName *findUnusedResultName(Value value) {
    if (unusedResultsInTable || unusedResultNames.empty())
      return nullptr;
    unusedResultsInTable = true;
    valueNames.reserve(valueNames.size() + unusedResultNames.size());
    for (const UnusedResultName &entry : unusedResultNames)
      valueNames.set(entry.op->getResult(0).getAsOpaquePointer(), entry.name);
    return valueNames.find(value.getAsOpaquePointer());
  }
  // Gives the first result of `op` its name.
  [[gnu::always_inline]] void setFirstResultName(Operation &op, ValueName name) {
    if (isUnusedSingleResult(op) && !unusedResultsInTable) {
      unusedResultNames.push_back({&op, name});
      return;
    }
    valueNames.set(op.getResult(0).getAsOpaquePointer(), name);
  }
  // Starts loading the value-name slot of the first result of `op` (see
  // OpLookahead). An unused result's name is not in the table: loading its
  // slot is only a load for nothing, cheaper than telling it apart.
  [[gnu::always_inline]] void prefetchName(const Operation *op) {
    if (op && op->getNumResults())
      valueNames.prefetch(op->getResult(0).getAsOpaquePointer());
  }

  // `%name` or `%N`, without the index in the group.
  void printName(const ValueName &name, tarn::raw_ostream &out) {
    out << '%';
    if (name.named)
      out << nameText.text(name.id);
    else
      out << name.id;
  }

  void printBlockName(Block *block, tarn::raw_ostream &out) {
    auto it = blockIDs.find(block);
    if (it == blockIDs.end()) {
      out << "^<<UNKNOWN BLOCK>>";
      return;
    }
    out << "^bb" << it->second;
  }

  //===--------------------------------------------------------------------===//
  // Printing
  //===--------------------------------------------------------------------===//

  void printOperation(Operation *op);
  void printResultGroups(Operation *op, unsigned numResults, tarn::ArrayRef<unsigned> starts);
  // The name of a result in the result list, without the index in its group.
  [[gnu::always_inline]] void printResultName(Value result) {
    if (const ValueName *name = findName(result))
      printName(*name, os());
    else
      os() << "<<UNKNOWN SSA VALUE>>";
  }
  // The same for the first result of `op`: an unused one is the next of
  // the unused results' names when the printer meets the ops in the order
  // they were named, as it does unless an op's printer reorders or skips
  // ops.
  [[gnu::always_inline]] void printFirstResultName(Operation *op) {
    if (nextUnusedResult < unusedResultNames.size() && unusedResultNames[nextUnusedResult].op == op) {
      printName(unusedResultNames[nextUnusedResult++].name, os());
      return;
    }
    printResultName(op->getResult(0));
  }
  void printGenericOp(Operation *op, bool printOpName);
  void printGenericProperties(Operation *op);
  void printRegion(Region &region, bool printEntryBlockArgs, bool printBlockTerminators, bool printEmptyBlock);
  // `^bbN(%arg0: T, ...):`, at the current position.
  void printBlockLabel(Block &block);
  // A block outside its op: its label when it has arguments, then its ops.
  void printStandaloneBlock(Block &block);
  [[gnu::noinline]] void printAttrDict(tarn::ArrayRef<NamedAttribute> attrs, tarn::ArrayRef<StringRef> elided,
                                       bool withKeyword);
  void printFunctionalType(TypeRange inputs, TypeRange results);
  // `-> T` or `-> (T, ...)`.
  void printResultTypes(TypeRange results);
  void printTypeList(TypeRange types) {
    bool first = true;
    for (Type type : types) {
      if (!first)
        os() << ", ";
      first = false;
      printer.printType(type);
    }
  }
  void printLocationSuffix(Location loc) {
    if (!flags.shouldPrintDebugInfo())
      return;
    os() << ' ';
    printer.printLocation(loc);
  }
  bool usesCustomForm(Operation *op) const {
    return !flags.shouldPrintGenericOpForm() && op->isRegistered() && op->getName().getPrintAssemblyFn() &&
           (flags.shouldAssumeVerified() || op->isKnownVerified());
  }
  void shadowRegionArgs(Region &region, ValueRange names) {
    if (region.empty())
      return;
    Block &entry = region.front();
    for (unsigned i = 0; i < entry.getNumArguments() && i < names.size(); ++i) {
      const ValueName *found = findName(names[i]);
      if (!found)
        continue;
      // Copied first: inserting may move the entries.
      ValueName name = *found;
      valueNames.set(entry.getArgument(i).getAsOpaquePointer(), name);
    }
  }

  AsmPrinterState state;
  OpPrintingFlags flags;
  OpAsmPrinter printer;
  unsigned indent = 0;

private:
  struct Scope {
    explicit Scope(const NameArena &names) : usedNames(names) {}

    unsigned nextValue = 0;
    unsigned nextArgument = 0;
    NameSet usedNames;
    // For each name taken once already, the first suffix not yet tried: every
    // `name_K` below it is in use, and names are never released, so the
    // search for a free suffix resumes there instead of at 0.
    tarn::DenseMap<StringRef, unsigned> nextSuffix;
  };

  // One walk before numbering counts what the tables need: it returns the
  // values (results and block arguments) of `block` and of everything nested
  // in it that go to the value-name table (the unused single results go to
  // `unusedResultCount`), adds to `names` an upper bound of the names that the scope of
  // `block` takes (its block arguments and the results of the ops that may
  // give hints, down to the next isolated op), and records in `scopeNames`
  // that bound for each isolated op below, which opens a scope of its own.
  size_t countBlock(Block &block, size_t &names) {
    size_t values = block.getNumArguments();
    names += block.getNumArguments();
    for (Operation &op : block) {
      if (unsigned numResults = op.getNumResults()) {
        if (isUnusedSingleResult(op))
          ++unusedResultCount;
        else
          values += numResults;
        if (asmInterfaceOf(&op))
          names += numResults;
      }
      if (op.getNumRegions())
        values += countRegions(&op, names);
    }
    return values;
  }
  // The same for the regions of `op`.
  size_t countRegions(Operation *op, size_t &names) {
    size_t values = 0;
    if (!op->hasTrait<OpTrait::IsIsolatedFromAbove>()) {
      for (Region &region : op->getRegions())
        for (Block &block : region)
          values += countBlock(block, names);
      return values;
    }
    size_t slot = scopeNames.size();
    scopeNames.push_back({op, 0});
    size_t ownNames = 0;
    for (Region &region : op->getRegions())
      for (Block &block : region)
        values += countBlock(block, ownNames);
    scopeNames[slot].names = ownNames;
    return values;
  }
  // Room for `values` more names in the value-name table, and for the
  // unused results counted.
  void reserveValueNames(size_t values) {
    valueNames.reserve(valueNames.size() + values);
    unusedResultNames.reserve(unusedResultNames.size() + unusedResultCount);
    unusedResultCount = 0;
  }
  // Room for `names` more names in the current scope: sized once, its set
  // never holds an old and a new table at the same time.
  void reserveNames(size_t names) { scopes.back().usedNames.reserve(names); }

  void numberOperation(Operation *op);
  // The results of `op`, named by its naming hook `asmInterface` if any.
  void numberResults(Operation *op, const detail::OpAsmOpInterfaceTraits::Concept *asmInterface) {
    collectHints(op, asmInterface, hints);
    nameResults(op, hints);
  }
  // A result's hint, sanitised into the name arena, with its hash in the
  // sets of taken names.
  struct Hint {
    unsigned result;
    StringRef name;
    NameArena::Handle handle;
    uint32_t hash;
  };
  using Hints = tarn::SmallVector<Hint, 2>;
  // The hints that the naming hook `asmInterface` (if any) gives the
  // results of `op`, sanitised, in the order of the results.
  void collectHints(Operation *op, const detail::OpAsmOpInterfaceTraits::Concept *asmInterface, Hints &into);
  // Names the results of `op` after its `hints`.
  void nameResults(Operation *op, tarn::ArrayRef<Hint> hints);
  void numberResultGroups(Operation *op, unsigned numResults, tarn::ArrayRef<Hint> hints);
  void numberRegion(Region &region);
  void numberBlock(Block &block);
  // The handle of a name of the current scope for the sanitised `hint`:
  // the hint itself when free, else `hint_K` with the first free K.
  NameArena::Handle uniqueName(const Hint &hint);
  // The handle of the next `argN` name that is free in the current scope.
  NameArena::Handle argumentName();
  // `hint` sanitised into the arena, for the result `result`.
  Hint sanitizedName(unsigned result, StringRef hint);

  using AsmConcept = detail::OpAsmOpInterfaceTraits::Concept;
  // The op's OpAsmOpInterface model, or null. Looked up once per op name and
  // kept in a small open-addressed cache: the lookup through the name's
  // interface map and its dialect's fallback costs more than the rest of
  // naming a simple op, and a function holds few distinct op names. The
  // slot comes from a multiplicative hash of the name's address, since the
  // registered names sit at a fixed stride that the low bits alone would
  // map to one slot; a full cache starts afresh. What it returns must stay
  // what `OpAsmOpInterface::getInterfaceFor` returns.
  const AsmConcept *asmInterfaceOf(Operation *op) {
    const void *name = op->getName().getAsOpaquePointer();
    const AsmInterfaceEntry &entry = asmInterfaces[asmInterfaceSlot(name)];
    if (entry.name == name)
      return entry.model;
    return asmInterfaceMiss(op);
  }
  static size_t asmInterfaceSlot(const void *name) {
    return size_t((uint64_t(uintptr_t(name)) * 0x9E3779B97F4A7C15ull) >> 58);
  }
  // Out of line: the probe past the first slot, and the lookup itself.
  [[gnu::noinline]] const AsmConcept *asmInterfaceMiss(Operation *op) {
    const void *name = op->getName().getAsOpaquePointer();
    size_t mask = kAsmInterfaceCacheSize - 1;
    size_t i = asmInterfaceSlot(name);
    for (;; i = (i + 1) & mask) {
      if (asmInterfaces[i].name == name)
        return asmInterfaces[i].model;
      if (!asmInterfaces[i].name)
        break;
    }
    if (++asmInterfaceCount > kAsmInterfaceCacheSize * 3 / 4) {
      std::fill(std::begin(asmInterfaces), std::end(asmInterfaces), AsmInterfaceEntry());
      asmInterfaceCount = 1;
      i = asmInterfaceSlot(name);
    }
    asmInterfaces[i] = {name, OpAsmOpInterface::getInterfaceFor(op)};
    return asmInterfaces[i].model;
  }

  struct AsmInterfaceEntry {
    const void *name = nullptr;
    const AsmConcept *model = nullptr;
  };
  // A power of two: the slot is the top six bits of the hash.
  static constexpr size_t kAsmInterfaceCacheSize = 64;
  AsmInterfaceEntry asmInterfaces[kAsmInterfaceCacheSize];
  size_t asmInterfaceCount = 0;
  // The hints of the op being numbered; kept across ops so that naming one
  // allocates nothing.
  Hints hints;
  // The ops of a block's loop whose hints are collected but whose results
  // are not named yet, oldest first (see numberBlock): a ring of
  // `kPendingOps`, with the hints kept across ops like `hints`.
  static constexpr unsigned kPendingOps = 4;
  struct PendingOp {
    Operation *op = nullptr;
    Hints hints;
  };
  PendingOp pendingOps[kPendingOps];

  std::vector<Scope> scopes;
  // The bound on the names of each isolated op's scope, in the order of the
  // counting walk (see countBlock), and the next one numbering takes.
  struct ScopeNames {
    const Operation *op;
    size_t names;
  };
  std::vector<ScopeNames> scopeNames;
  size_t nextScopeNames = 0;
  ValueNameTable valueNames;
  // The names of the ops with one result that nothing uses (every constant
  // of a large function of constants), in the order they were named: only
  // their own op's result list prints them, and the printer meets the ops
  // in that order, so they are read in turn (`nextUnusedResult`) instead of
  // being hashed into the value-name table and looked up at random. Any
  // other lookup of one (an op printer that prints its own result, or ops
  // printed out of order) puts them all in the table first.
  struct UnusedResultName {
    const Operation *op;
    ValueName name;
  };
  std::vector<UnusedResultName> unusedResultNames;
  size_t nextUnusedResult = 0;
  size_t unusedResultCount = 0;
  bool unusedResultsInTable = false;
  tarn::DenseMap<Block *, unsigned> blockIDs;
  // The first result of each result group, for ops with named groups.
  tarn::DenseMap<Operation *, tarn::SmallVector<unsigned, 2>> resultGroups;
  // Every name given out; ValueName::id of a named value is its handle.
  NameArena nameText;
  // Where a candidate name is composed before it is known to be free.
  std::string scratch;
};

} // namespace detail
} // namespace vexo

using namespace vexo::detail;

//===----------------------------------------------------------------------===//
// Naming
//===----------------------------------------------------------------------===//

// Each byte as a value name holds it: itself when a name may hold it
// ([A-Za-z0-9_$.-]), else `_`. A table, since every hint passes through it.
static constexpr std::array<char, 256> kNameChars = [] {
  std::array<char, 256> table{};
  for (int c = 0; c < 256; ++c) {
    bool ok = (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == '_' || c == '$' ||
              c == '.' || c == '-';
    table[size_t(c)] = ok ? char(c) : '_';
  }
  return table;
}();

// Keeps the characters a value name may hold, turns the others into `_`, and
// prefixes a leading digit with `_` so that no hint reads as a number.
OperationPrinterImpl::Hint OperationPrinterImpl::sanitizedName(unsigned result, StringRef hint) {
  bool prefix = hint.empty() || (hint[0] >= '0' && hint[0] <= '9');
  NameArena::Handle handle;
  char *name = nameText.allocate(hint.size() + prefix, handle);
  char *to = name;
  if (prefix)
    *to++ = '_';
  // Four bytes a round: the loop's own test and steps cost as much as a
  // byte's lookup, and every constant's hint (`cst12_i32`) passes here.
  const unsigned char *from = reinterpret_cast<const unsigned char *>(hint.data());
  size_t size = hint.size(), i = 0;
  for (; i + 4 <= size; i += 4) {
    to[i] = kNameChars[from[i]];
    to[i + 1] = kNameChars[from[i + 1]];
    to[i + 2] = kNameChars[from[i + 2]];
    to[i + 3] = kNameChars[from[i + 3]];
  }
  for (; i < size; ++i)
    to[i] = kNameChars[from[i]];
  StringRef sanitized(name, hint.size() + prefix);
  return {result, sanitized, handle, NameSet::hashOf(sanitized)};
}

NameArena::Handle OperationPrinterImpl::uniqueName(const Hint &hint) {
  Scope &scope = scopes.back();
  StringRef base = hint.name;
  if (scope.usedNames.insert(base, hint.hash, hint.handle))
    return hint.handle;
  unsigned &suffix = scope.nextSuffix[base];
  for (;; ++suffix) {
    scratch.assign(base.data(), base.size());
    scratch += '_';
    scratch += std::to_string(suffix);
    if (scope.usedNames.contains(StringRef(scratch)))
      continue;
    NameArena::Handle name = nameText.save(scratch);
    scope.usedNames.insert(nameText.text(name), NameSet::hashOf(scratch), name);
    ++suffix;
    return name;
  }
}

NameArena::Handle OperationPrinterImpl::argumentName() {
  Scope &scope = scopes.back();
  for (;;) {
    scratch.assign("arg");
    scratch += std::to_string(scope.nextArgument++);
    if (scope.usedNames.contains(StringRef(scratch)))
      continue;
    NameArena::Handle name = nameText.save(scratch);
    scope.usedNames.insert(nameText.text(name), NameSet::hashOf(scratch), name);
    return name;
  }
}

// Results in groups: a group starts at result 0 and at every result with a
// hint, and all of a group's results print as `%name#K`.
void OperationPrinterImpl::numberResultGroups(Operation *op, unsigned numResults,
                                              tarn::ArrayRef<Hint> hints) {
  tarn::SmallVector<unsigned, 2> starts{0};
  for (const Hint &hint : hints)
    if (hint.result != starts.back() && hint.result != 0)
      starts.push_back(hint.result);
  for (size_t g = 0; g < starts.size(); ++g) {
    unsigned begin = starts[g];
    unsigned end = g + 1 < starts.size() ? starts[g + 1] : numResults;
    ValueName name;
    auto hint = std::find_if(hints.begin(), hints.end(), [&](const Hint &h) { return h.result == begin; });
    if (hint != hints.end()) {
      name.id = uniqueName(*hint);
      name.named = 1;
    } else {
      name.id = scopes.back().nextValue++;
    }
    name.inGroup = end - begin > 1;
    for (unsigned i = begin; i < end; ++i) {
      name.index = i - begin;
      valueNames.set(op->getResult(i).getAsOpaquePointer(), name);
    }
  }
  if (starts.size() > 1)
    resultGroups[op] = starts;
}

void OperationPrinterImpl::numberOperation(Operation *op) {
  if (op->getNumResults())
    numberResults(op, asmInterfaceOf(op));
  if (op->getNumRegions() == 0)
    return;
  bool isolated = op->hasTrait<OpTrait::IsIsolatedFromAbove>();
  if (isolated) {
    scopes.emplace_back(nameText);
    // The counting walk met the isolated ops in the order numbering does; an
    // op it did not count (none, as the printer numbers) is only not
    // reserved for.
    if (nextScopeNames < scopeNames.size() && scopeNames[nextScopeNames].op == op)
      reserveNames(scopeNames[nextScopeNames++].names);
  }
  for (Region &region : op->getRegions())
    numberRegion(region);
  if (isolated)
    scopes.pop_back();
}

void OperationPrinterImpl::collectHints(Operation *op, const AsmConcept *asmInterface, Hints &into) {
  into.clear();
  if (!asmInterface)
    return;
  // The hint may live only for the call: it is sanitised into the arena at
  // once.
  asmInterface->getAsmResultNames(op, [&](Value value, StringRef hint) {
    auto result = tarn::dyn_cast<OpResult>(value);
    if (result && result.getOwner() == op && !hint.empty())
      into.push_back(sanitizedName(result.getResultNumber(), hint));
  });
  if (into.size() > 1)
    std::stable_sort(into.begin(), into.end(), [](const Hint &a, const Hint &b) { return a.result < b.result; });
}

void OperationPrinterImpl::nameResults(Operation *op, tarn::ArrayRef<Hint> hints) {
  unsigned numResults = op->getNumResults();
  // One result with at most one hint, the common case: one group, named by
  // the hint or numbered. The general path below gives the same name.
  if (numResults == 1 && hints.size() <= 1) {
    ValueName name;
    if (!hints.empty()) {
      name.id = uniqueName(hints.front());
      name.named = 1;
    } else {
      name.id = scopes.back().nextValue++;
    }
    setFirstResultName(*op, name);
  } else {
    numberResultGroups(op, numResults, hints);
  }
}

void OperationPrinterImpl::numberRegion(Region &region) {
  unsigned blockID = 0;
  for (Block &block : region) {
    blockIDs[&block] = blockID++;
    numberBlock(block);
  }
}

void OperationPrinterImpl::numberBlock(Block &block) {
  for (BlockArgument arg : block.getArguments()) {
    ValueName argName;
    argName.id = argumentName();
    argName.named = 1;
    valueNames.set(arg.getAsOpaquePointer(), argName);
  }
  // Ops whose hints are collected but whose results are not named yet
  // (`pendingOps` from `begin`, `count` of them): the oldest is named once
  // `kPendingOps` later ops' hints are collected, so that the slot of its
  // hint in the set of taken names loads meanwhile; all are named before an
  // op that is named at once. Names are still given in the order of the ops;
  // the hooks only run a few ops ahead. The ring is empty whenever this loop
  // calls out to number nested regions.
  unsigned begin = 0, count = 0;
  auto nameOldest = [&] {
    PendingOp &oldest = pendingOps[begin];
    nameResults(oldest.op, oldest.hints);
    begin = (begin + 1) % kPendingOps;
    --count;
  };
  auto namePending = [&] {
    while (count)
      nameOldest();
  };
  OpLookahead ahead(block);
  for (Operation &op : block) {
    prefetchName(ahead.next());
    // An op without regions, the usual op of a large function: its results
    // numbered here, one result without a naming hook without a call. It
    // must stay what numberOperation gives such an op.
    if (op.getNumRegions() == 0) {
      if (unsigned numResults = op.getNumResults()) {
        const AsmConcept *asmInterface = asmInterfaceOf(&op);
        if (numResults == 1 && !asmInterface) {
          namePending();
          ValueName name;
          name.id = scopes.back().nextValue++;
          setFirstResultName(op, name);
        } else {
          if (count == kPendingOps)
            nameOldest();
          PendingOp &next = pendingOps[(begin + count) % kPendingOps];
          next.op = &op;
          collectHints(&op, asmInterface, next.hints);
          if (next.hints.size() == 1)
            scopes.back().usedNames.prefetch(next.hints.front().hash);
          ++count;
        }
      }
      continue;
    }
    namePending();
    numberOperation(&op);
  }
  namePending();
}

//===----------------------------------------------------------------------===//
// Operations
//===----------------------------------------------------------------------===//

// The printed name: builtin ops drop their `builtin.` prefix.
static StringRef getPrintedOpName(Operation *op) {
  StringRef name = op->getName().getStringRef();
  if (name.starts_with("builtin."))
    return name.drop_front(8);
  return name;
}

void OperationPrinterImpl::printOperation(Operation *op) {
  if (unsigned numResults = op->getNumResults()) {
    auto groups = resultGroups.empty() ? resultGroups.end() : resultGroups.find(op);
    if (groups == resultGroups.end()) {
      // One group of every result, the common case: `%name` or `%name:N`.
      printFirstResultName(op);
      if (numResults > 1)
        os() << ':' << numResults;
      os() << " = ";
    } else {
      printResultGroups(op, numResults, groups->second);
    }
  }
  if (usesCustomForm(op)) {
    os() << getPrintedOpName(op);
    op->getName().getPrintAssemblyFn()(op, printer);
  } else {
    printGenericOp(op, /*printOpName=*/true);
  }
  printLocationSuffix(op->getLoc());
}

// `%a:2, %b = `: each group by the name of its first result, with its size
// when it holds several.
void OperationPrinterImpl::printResultGroups(Operation *op, unsigned numResults,
                                             tarn::ArrayRef<unsigned> starts) {
  for (size_t g = 0; g < starts.size(); ++g) {
    if (g)
      os() << ", ";
    unsigned end = g + 1 < starts.size() ? starts[g + 1] : numResults;
    printResultName(op->getResult(starts[g]));
    if (end - starts[g] > 1)
      os() << ':' << (end - starts[g]);
  }
  os() << " = ";
}

void OperationPrinterImpl::printGenericOp(Operation *op, bool printOpName) {
  if (printOpName)
    printer.printString(op->getName().getStringRef());
  os() << '(';
  printer.printOperands(op->getOperands());
  os() << ')';
  if (unsigned numSuccessors = op->getNumSuccessors()) {
    os() << '[';
    for (unsigned i = 0; i < numSuccessors; ++i) {
      if (i)
        os() << ", ";
      printBlockName(op->getSuccessor(i), os());
    }
    os() << ']';
  }
  printGenericProperties(op);
  if (unsigned numRegions = op->getNumRegions()) {
    os() << " (";
    for (unsigned i = 0; i < numRegions; ++i) {
      if (i)
        os() << ", ";
      printRegion(op->getRegion(i), /*printEntryBlockArgs=*/true, /*printBlockTerminators=*/true,
                  /*printEmptyBlock=*/true);
    }
    os() << ')';
  }
  if (DictionaryAttr attrs = op->getDiscardableAttrDictionary())
    printAttrDict(attrs.getValue(), {}, /*withKeyword=*/false);
  // The operand types from the operands themselves: a null operand prints
  // as a null type.
  os() << " : (";
  bool first = true;
  for (Value operand : op->getOperands()) {
    if (!first)
      os() << ", ";
    first = false;
    printer.printType(operand ? operand.getType() : Type());
  }
  os() << ") ";
  printResultTypes(op->getResultTypes());
}

// ` <{...}>`: the properties as the dictionary they convert to, printed
// from the op's inherent attributes in name order without making that
// dictionary, which the context would keep for its whole life. An
// unregistered op keeps its properties as an attribute already.
void OperationPrinterImpl::printGenericProperties(Operation *op) {
  if (!op->isRegistered()) {
    if (Attribute properties = op->getPropertiesAsAttribute()) {
      os() << " <";
      printer.printAttribute(properties);
      os() << '>';
    }
    return;
  }
  OperationName name = op->getName();
  if (!name.hasProperties())
    return;
  // The registered names are interned already: reading each inherent
  // attribute by its name interns nothing per op.
  tarn::SmallVector<NamedAttribute, 8> entries;
  for (StringAttr attrName : name.getAttributeNames()) {
    std::optional<Attribute> value = name.getImpl()->hooks->getInherentAttr(op, attrName.getValue());
    if (value && *value)
      entries.push_back(NamedAttribute(attrName, *value));
  }
  if (entries.empty())
    return;
  DictionaryAttr::sort(entries);
  os() << " <{";
  for (size_t i = 0; i < entries.size(); ++i) {
    if (i)
      os() << ", ";
    printer.printKeywordOrString(entries[i].getName().getValue());
    if (tarn::isa<UnitAttr>(entries[i].getValue()))
      continue;
    os() << " = ";
    printer.printAttribute(entries[i].getValue());
  }
  os() << "}>";
}

void OperationPrinterImpl::printFunctionalType(TypeRange inputs, TypeRange results) {
  os() << '(';
  printTypeList(inputs);
  os() << ") ";
  printResultTypes(results);
}

void OperationPrinterImpl::printResultTypes(TypeRange results) {
  os() << "-> ";
  if (results.size() == 1 && !tarn::isa_and_nonnull<FunctionType>(results[0])) {
    printer.printType(results[0]);
    return;
  }
  os() << '(';
  printTypeList(results);
  os() << ')';
}

void OperationPrinterImpl::printAttrDict(tarn::ArrayRef<NamedAttribute> attrs, tarn::ArrayRef<StringRef> elided,
                                         bool withKeyword) {
  if (attrs.empty())
    return;
  tarn::SmallVector<NamedAttribute, 8> kept;
  for (const NamedAttribute &attr : attrs)
    if (std::find(elided.begin(), elided.end(), attr.getName().getValue()) == elided.end())
      kept.push_back(attr);
  if (kept.empty())
    return;
  std::stable_sort(kept.begin(), kept.end());
  os() << (withKeyword ? " attributes {" : " {");
  for (size_t i = 0; i < kept.size(); ++i) {
    if (i)
      os() << ", ";
    StringRef name = kept[i].getName().getValue();
    if (isBareIdentifier(name))
      os() << name;
    else
      printer.printString(name);
    Attribute value = kept[i].getValue();
    if (value && tarn::isa<UnitAttr>(value))
      continue;
    os() << " = ";
    printer.printAttribute(value);
  }
  os() << '}';
}

void OperationPrinterImpl::printRegion(Region &region, bool printEntryBlockArgs, bool printBlockTerminators,
                                       bool printEmptyBlock) {
  os() << '{';
  if (flags.shouldSkipRegions()) {
    os() << "...}";
    return;
  }
  unsigned savedIndent = indent;
  bool isEntry = true;
  for (Block &block : region) {
    bool printLabel = !isEntry || (printEntryBlockArgs && !block.args_empty()) || (printEmptyBlock && block.empty());
    if (printLabel) {
      os() << '\n';
      os().indent(savedIndent);
      printBlockLabel(block);
    }
    isEntry = false;
    Operation *last = block.empty() ? nullptr : &block.back();
    OpLookahead ahead(block);
    for (Operation &op : block) {
      if (!printBlockTerminators && &op == last && block.mightHaveTerminator())
        break;
      prefetchName(ahead.next());
      os() << '\n';
      indent = savedIndent + 2;
      os().indent(indent);
      printOperation(&op);
      indent = savedIndent;
    }
  }
  os() << '\n';
  os().indent(savedIndent);
  os() << '}';
}

void OperationPrinterImpl::printBlockLabel(Block &block) {
  printBlockName(&block, os());
  if (!block.args_empty()) {
    os() << '(';
    bool first = true;
    for (BlockArgument arg : block.getArguments()) {
      if (!first)
        os() << ", ";
      first = false;
      printValueName(arg, os());
      os() << ": ";
      printer.printType(arg.getType());
      printLocationSuffix(arg.getLoc());
    }
    os() << ')';
  }
  os() << ':';
}

void OperationPrinterImpl::printStandaloneBlock(Block &block) {
  // Blocks are named by their place in the region, so successors resolve.
  unsigned blockID = 0;
  if (Region *region = block.getParent())
    for (Block &sibling : *region)
      blockIDs[&sibling] = blockID++;
  else
    blockIDs[&block] = 0;
  numberTopLevel(block);
  unsigned opIndent = 0;
  if (!block.args_empty()) {
    printBlockLabel(block);
    os() << '\n';
    opIndent = 2;
  }
  for (Operation &op : block) {
    indent = opIndent;
    os().indent(indent);
    printOperation(&op);
    os() << '\n';
  }
}

//===----------------------------------------------------------------------===//
// OpAsmPrinter
//===----------------------------------------------------------------------===//

OpAsmPrinter::~OpAsmPrinter() = default;

void OpAsmPrinter::printOperand(Value value) { impl.printValueName(value, getStream()); }
void OpAsmPrinter::printOperand(Value value, tarn::raw_ostream &os) { impl.printValueName(value, os); }

void OpAsmPrinter::printOptionalAttrDict(tarn::ArrayRef<NamedAttribute> attrs, tarn::ArrayRef<StringRef> elidedAttrs) {
  // Most ops have no attributes left to print: tested before the call, whose
  // frame (a vector of the kept attributes) costs more than the test.
  if (attrs.empty())
    return;
  impl.printAttrDict(attrs, elidedAttrs, /*withKeyword=*/false);
}

void OpAsmPrinter::printOptionalAttrDictWithKeyword(tarn::ArrayRef<NamedAttribute> attrs,
                                                    tarn::ArrayRef<StringRef> elidedAttrs) {
  impl.printAttrDict(attrs, elidedAttrs, /*withKeyword=*/true);
}

void OpAsmPrinter::printRegion(Region &region, bool printEntryBlockArgs, bool printBlockTerminators,
                               bool printEmptyBlock) {
  impl.printRegion(region, printEntryBlockArgs, printBlockTerminators, printEmptyBlock);
}

void OpAsmPrinter::printRegionArgument(BlockArgument arg, tarn::ArrayRef<NamedAttribute> argAttrs, bool omitType) {
  printOperand(arg);
  if (!omitType) {
    getStream() << ": ";
    printType(arg.getType());
  }
  printOptionalAttrDict(argAttrs);
  impl.printLocationSuffix(arg.getLoc());
}

void OpAsmPrinter::shadowRegionArgs(Region &region, ValueRange namesToUse) { impl.shadowRegionArgs(region, namesToUse); }

void OpAsmPrinter::printSuccessor(Block *successor) { impl.printBlockName(successor, getStream()); }

void OpAsmPrinter::printSuccessorAndUseList(Block *successor, ValueRange operands) {
  printSuccessor(successor);
  if (operands.empty())
    return;
  getStream() << '(';
  printOperands(operands);
  getStream() << " : ";
  impl.printTypeList(TypeRange(operands));
  getStream() << ')';
}

void OpAsmPrinter::printGenericOp(Operation *op, bool printOpName) { impl.printGenericOp(op, printOpName); }

void OpAsmPrinter::printCustomOrGenericOp(Operation *op) { impl.printOperation(op); }

void OpAsmPrinter::printFunctionalType(TypeRange inputs, TypeRange results) {
  impl.printFunctionalType(inputs, results);
}

void OpAsmPrinter::printFunctionalType(Operation *op) {
  impl.printFunctionalType(op->getOperandTypes(), op->getResultTypes());
}

void OpAsmPrinter::printArrowTypeList(TypeRange types) { impl.printResultTypes(types); }

void OpAsmPrinter::printOptionalArrowTypeList(TypeRange types) {
  if (!types.empty())
    printArrowTypeList(types);
}

void OpAsmPrinter::printOptionalLocationSpecifier(Location loc) { impl.printLocationSuffix(loc); }

void OpAsmPrinter::printNewline() {
  getStream() << '\n';
  getStream().indent(impl.indent);
}

void OpAsmPrinter::increaseIndent() { impl.indent += 2; }
void OpAsmPrinter::decreaseIndent() { impl.indent = impl.indent >= 2 ? impl.indent - 2 : 0; }

//===----------------------------------------------------------------------===//
// Streaming and entry points
//===----------------------------------------------------------------------===//

AsmPrinter &vexo::operator<<(AsmPrinter &printer, Value value) {
  if (auto *opPrinter = dynamic_cast<OpAsmPrinter *>(&printer))
    opPrinter->printOperand(value);
  else
    printer.getStream() << "<<UNKNOWN SSA VALUE>>";
  return printer;
}

AsmPrinter &vexo::operator<<(AsmPrinter &printer, ValueRange values) {
  bool first = true;
  for (Value value : values) {
    if (!first)
      printer.getStream() << ", ";
    first = false;
    printer << value;
  }
  return printer;
}

AsmPrinter &vexo::operator<<(AsmPrinter &printer, OperandRange values) { return printer << ValueRange(values); }
AsmPrinter &vexo::operator<<(AsmPrinter &printer, ResultRange values) { return printer << ValueRange(values); }

AsmPrinter &vexo::operator<<(AsmPrinter &printer, TypeRange types) {
  bool first = true;
  for (Type type : types) {
    if (!first)
      printer.getStream() << ", ";
    first = false;
    printer.printType(type);
  }
  return printer;
}

AsmPrinter &vexo::operator<<(AsmPrinter &printer, Block *successor) {
  if (auto *opPrinter = dynamic_cast<OpAsmPrinter *>(&printer))
    opPrinter->printSuccessor(successor);
  else
    printer.getStream() << "^<<UNKNOWN BLOCK>>";
  return printer;
}

namespace {
// Set while the printer verifies, so that a print made from inside that
// verification does not start another.
thread_local bool verifyingForPrint = false;
} // namespace

// An op prints in its custom form only once it is known to verify. Unless
// the flags assume that (or ask for the generic form), `op` is verified
// here when it or an op inside it has not been, once per print: the
// verifier marks every op that passes, and one that fails prints
// generically. What that verification reports is not the printer's to
// say, so its diagnostics are dropped.
static void verifyForPrinting(Operation *op, const OpPrintingFlags &flags) {
  if (flags.shouldPrintGenericOpForm() || flags.shouldAssumeVerified() || verifyingForPrint)
    return;
  bool allKnown = true;
  op->walk([&](Operation *nested) {
    if (nested->isKnownVerified())
      return WalkResult::advance();
    allKnown = false;
    return WalkResult::interrupt();
  });
  if (allKnown)
    return;
  // Its own thread's only: what other threads leave unhandled is not this
  // verification's to drop.
  ScopedDiagnosticHandler silence(
      op->getContext(), [](Diagnostic &) { return tarn::success(); },
      ScopedDiagnosticHandler::HandlerThreads::OwnOnly);
  verifyingForPrint = true;
  (void)verify(op);
  verifyingForPrint = false;
}

void vexo::printTopLevelOperations(Block &block, tarn::raw_ostream &os, const OpPrintingFlags &flags) {
  for (Operation &op : block)
    verifyForPrinting(&op, flags);
  OperationPrinterImpl impl(os, flags);
  impl.numberTopLevel(block);
  for (Operation &op : block) {
    impl.printOperation(&op);
    os << '\n';
  }
}

void Operation::print(tarn::raw_ostream &os, const OpPrintingFlags &flags) {
  verifyForPrinting(this, flags);
  OperationPrinterImpl impl(os, flags);
  impl.numberTopLevel(this);
  impl.printOperation(this);
  os << '\n';
}

void Block::print(tarn::raw_ostream &os) {
  for (Operation &op : *this)
    verifyForPrinting(&op, OpPrintingFlags());
  OperationPrinterImpl impl(os, OpPrintingFlags());
  impl.printStandaloneBlock(*this);
}

void Block::dump() {
  print(tarn::errs());
  tarn::errs().flush();
}

void Operation::dump() {
  print(tarn::errs());
  tarn::errs().flush();
}

void Value::print(tarn::raw_ostream &os) const {
  if (Operation *op = getDefiningOp()) {
    op->print(os);
    return;
  }
  auto arg = tarn::cast<BlockArgument>(*this);
  os << "<block argument> of type '";
  getType().print(os);
  os << "' at index: " << arg.getArgNumber() << '\n';
}

void Value::dump() const {
  print(tarn::errs());
  tarn::errs().flush();
}
