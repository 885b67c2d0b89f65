// The names the text printer gives values and blocks: `%N` numbers and
// `%name` hints from the ops' naming hooks (sanitised, suffixed `_K` where
// taken), `%argN` block arguments and `^bbN` blocks, with the tables that
// hold them for one print.
#ifndef VEXO_LIB_IR_VALUENAMING_H
#define VEXO_LIB_IR_VALUENAMING_H

#include "vexo/IR/Block.h"
#include "vexo/IR/Operation.h"
#include "vexo/IR/Region.h"
#include "vexo/Interfaces/OpAsmInterface.h"

#include "tarn/ArrayRef.h"
#include "tarn/DenseMap.h"
#include "tarn/LinearProbing.h"
#include "tarn/MathExtras.h"
#include "tarn/SmallVector.h"
#include "tarn/StringRef.h"
#include "tarn/raw_ostream.h"

#include <algorithm>
#include <cstdint>
#include <cstring>
#include <memory>
#include <string>
#include <vector>

namespace vexo {
namespace detail {

// How a value prints: `%name` or `%N`, with `#index` inside a group of
// several results. Eight bytes, so that the table of every value in a large
// function stays small: `id` is the number, or the handle of the name in the
// name arena when `named`.
struct ValueName {
  uint32_t id = 0;
  uint32_t index : 30 = 0;
  uint32_t named : 1 = 0;
  uint32_t inGroup : 1 = 0;

  // The `index` of a slot that holds no name.
  static constexpr uint32_t kNoName = (uint32_t(1) << 30) - 1;
  static ValueName none() {
    ValueName name;
    name.index = kNoName;
    return name;
  }
};

// The slots of the values of the numbered blocks: for each block a run of
// one slot per block argument and one per place in the block's numbering of
// its ops (`Operation::getOrderIndex`), the name of the op's first result.
// The runs sit in chunks that never move and are never copied, so that the
// slots of a large function are written once, in order, and a lookup by an
// op's place hashes nothing.
class NameSlotArena {
public:
  // A run of `count` slots that hold no name, valid as long as the arena.
  ValueName *allocate(size_t count);

private:
  // The chunks grow with what was taken, from a few slots (a print of a
  // small op is frequent) to kMaxChunkSlots; a run of at least a chunk
  // takes an allocation of its own. Their slots are written only when a
  // run takes them.
  static constexpr size_t kMinChunkSlots = 64;
  static constexpr size_t kMaxChunkSlots = 4096;
  struct FreeChunk {
    void operator()(ValueName *chunk) const { ::operator delete(chunk); }
  };
  std::vector<std::unique_ptr<ValueName, FreeChunk>> chunks;
  ValueName *next = nullptr;
  size_t remaining = 0;
  size_t taken = 0;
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
  // handle goes to `handle`.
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
  char *allocateSlowly(size_t size, Handle &handle);
  void addChunk(size_t size);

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

// The slots an open-addressed naming table needs for `entries`: it fills to
// at most seven eighths. A lookup of a name that is there (nearly every
// lookup) then still takes about three probes over adjacent slots, and the
// two tables of a large function, which count at the peak memory of a
// print, can take half the room a fill of three quarters gives them (one
// power of two less).
inline size_t slotsFor(size_t entries) { return entries + entries / 7 + 1; }

// The name of each value, by the value's opaque pointer: open addressing
// over 16-byte slots with linear probing, the hash one multiplication, the
// fill seven eighths (see slotsFor), growing by doubling. It holds only the
// names that have no slot by place (see NameSlotArena): the results of the
// root op, the later result groups of an op, and arguments shadowed in a
// block that was not numbered.
class ValueNameTable {
public:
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
  void rehash(size_t size);

  std::vector<Slot> slots;
  size_t count = 0;
  unsigned shift = 64;
};

// The names taken in a scope: open addressing over 8-byte slots (the name's
// hash and its handle in the name arena, plus one) with linear probing.
// Every hint and `argN` is looked up here at least once. A probe reads a
// name only when its hash matches, and a large function's set takes half
// the room that slots holding the name itself would.
class NameSet {
public:
  // `names` holds the text of every name of the set.
  explicit NameSet(const NameArena &names) : names(&names) {}

  size_t size() const { return count; }
  // Room for `total` names without growing.
  void reserve(size_t total) {
    size_t needed = slotsFor(total);
    if (needed > slots.size())
      rehash(std::max<size_t>(16, tarn::PowerOf2Ceil(needed)));
  }
  bool contains(tarn::StringRef name) const {
    return !slots.empty() && slots[findSlot(name, hashOf(name))].entry;
  }
  // Adds `name`, whose text is the arena's name `handle` and whose hash is
  // `hash` (hashOf); false when it was there already.
  bool insert(tarn::StringRef name, uint32_t hash, NameArena::Handle handle);

  // Starts loading the slot where a lookup of the name of hash `hash`
  // begins: the set of a large function is far larger than the caches, and
  // nearly every hint is new to it. Always inline, as above.
  [[gnu::always_inline]] void prefetch(uint32_t hash) const {
    if (!slots.empty())
      __builtin_prefetch(&slots[home(hash)]);
  }

  static uint32_t hashOf(tarn::StringRef name);

private:
  struct Slot {
    uint32_t hash = 0;
    // The name's handle in `names` plus one; zero when free.
    uint32_t entry = 0;
  };
  size_t home(uint32_t hash) const { return size_t((uint64_t(hash) * 0x9E3779B97F4A7C15ull) >> shift); }
  // The slot of `name`, or the empty slot where it would go.
  size_t findSlot(tarn::StringRef name, uint32_t hash) const {
    size_t mask = slots.size() - 1;
    for (size_t i = home(hash);; i = (i + 1) & mask) {
      const Slot &slot = slots[i];
      if (!slot.entry)
        return i;
      if (slot.hash == hash && names->text(slot.entry - 1) == name)
        return i;
    }
  }
  void rehash(size_t size);

  const NameArena *names;
  std::vector<Slot> slots;
  size_t count = 0;
  unsigned shift = 64;
};

// The names of one print: every value and block below the root gets its
// name once, before printing, in the order the printer meets them. A
// block's values are named in slots by their place (its arguments by
// number, its ops by their place in the block's numbering of its ops), so
// nothing has to count the values of the IR before numbering to size a
// table for them: each block's run is sized from its last op's place.
class ValueNaming {
public:
  // Names the values and blocks of `op` in a fresh scope.
  void numberTopLevel(Operation *op);
  // The same for the ops of `block`.
  void numberTopLevel(Block &block);
  // A block printed outside its op: the blocks of its region named by their
  // place, so that successors resolve, then its values.
  void numberStandaloneBlock(Block &block);

  // The name of `value` into `name`; false when it has none.
  [[gnu::always_inline]] bool findName(Value value, ValueName &name) {
    if (auto result = tarn::dyn_cast<OpResult>(value))
      return findResultName(result.getOwner(), result.getResultNumber(), name);
    auto argument = tarn::cast<BlockArgument>(value);
    const BlockSlots &slots = slotsOf(argument.getOwner());
    unsigned number = argument.getArgNumber();
    if (number < slots.numArguments) {
      name = slots.arguments[number];
      return name.index != ValueName::kNoName;
    }
    return findInTable(value, name);
  }

  // `%name`, `%N#K`, or the text for a null or unnamed value. Inline: every
  // operand prints here.
  [[gnu::always_inline]] void printValueName(Value value, tarn::raw_ostream &out) {
    if (!value) {
      // What erasing a definition that was still used leaves.
      out << "<<NULL VALUE>>";
      return;
    }
    ValueName name;
    if (!findName(value, name)) {
      out << "<<UNKNOWN SSA VALUE>>";
      return;
    }
    printName(name, out);
    if (name.inGroup)
      out << '#' << unsigned(name.index);
  }
  // The name of a result in the result list, without the index in its group.
  [[gnu::always_inline]] void printResultName(OpResult result, tarn::raw_ostream &out) {
    ValueName name;
    if (findResultName(result.getOwner(), result.getResultNumber(), name))
      printName(name, out);
    else
      out << "<<UNKNOWN SSA VALUE>>";
  }
  // The same for the first result of `op`.
  [[gnu::always_inline]] void printFirstResultName(Operation *op, tarn::raw_ostream &out) {
    printResultName(op->getResult(0), out);
  }
  void printBlockName(Block *block, tarn::raw_ostream &out) {
    auto it = blocks.find(block);
    if (it == blocks.end() || it->second.id == kNoBlockID) {
      out << "^<<UNKNOWN BLOCK>>";
      return;
    }
    out << "^bb" << it->second.id;
  }
  // The first result of each result group of `op`; empty when its results
  // form one group.
  tarn::ArrayRef<unsigned> getResultGroups(Operation *op) const {
    if (resultGroups.empty())
      return {};
    auto it = resultGroups.find(op);
    return it == resultGroups.end() ? tarn::ArrayRef<unsigned>() : tarn::ArrayRef<unsigned>(it->second);
  }
  // The entry arguments of `region` print with the names of `names`.
  void shadowRegionArgs(Region &region, ValueRange names);

private:
  using AsmConcept = OpAsmOpInterfaceTraits::Concept;

  // The slots of a numbered block's values (see NameSlotArena); none for a
  // block that is not numbered, whose values are looked up in the table.
  struct BlockSlots {
    ValueName *arguments = nullptr;
    ValueName *ops = nullptr;
    unsigned numArguments = 0;
    unsigned numOps = 0;
  };
  // A block known to the print: its slots and its number in its region.
  static constexpr unsigned kNoBlockID = ~0u;
  struct BlockNames {
    BlockSlots slots;
    unsigned id = kNoBlockID;
  };

  // The slots of `block`. A lookup nearly always asks for the block of the
  // lookup before (the printer and numbering go along a block, and most
  // operands are defined in the block of their user), so the last block's
  // slots are kept beside the map.
  [[gnu::always_inline]] const BlockSlots &slotsOf(const Block *block) {
    if (block != cachedBlock)
      cacheSlotsOf(block);
    return cachedSlots;
  }
  void cacheSlotsOf(const Block *block);
  // The name of result `number` of `op`: the first result's slot by the
  // op's place; a later result has it too unless its group is not the
  // first (then it is in the table), with its index in the group.
  [[gnu::always_inline]] bool findResultName(Operation *op, unsigned number, ValueName &name) {
    const BlockSlots &slots = slotsOf(op->getBlock());
    unsigned place = op->getOrderIndex();
    if (place < slots.numOps) {
      if (number && !resultGroups.empty() && findInTable(op->getResult(number), name))
        return true;
      name = slots.ops[place];
      if (name.index == ValueName::kNoName)
        return false;
      name.index = number;
      return true;
    }
    return findInTable(op->getResult(number), name);
  }
  bool findInTable(Value value, ValueName &name) const {
    const ValueName *found = valueNames.find(value.getAsOpaquePointer());
    if (found)
      name = *found;
    return found;
  }
  // Gives result `number` of `op` its name; `ownGroups` when the op's
  // results form several groups.
  void setResultName(Operation *op, unsigned number, ValueName name, bool ownGroups);

  // `%name` or `%N`, without the index in the group.
  void printName(const ValueName &name, tarn::raw_ostream &out) {
    out << '%';
    if (name.named)
      out << nameText.text(name.id);
    else
      out << name.id;
  }

  struct Scope {
    explicit Scope(const NameArena &names) : usedNames(names) {}

    unsigned nextValue = 0;
    unsigned nextArgument = 0;
    NameSet usedNames;
    // For each name taken once already, the first suffix not yet tried: every
    // `name_K` below it is in use, and names are never released, so the
    // search for a free suffix resumes there instead of at 0.
    tarn::DenseMap<tarn::StringRef, unsigned> nextSuffix;
  };

  // A result's hint, sanitised into the name arena, with its hash in the
  // sets of taken names.
  struct Hint {
    unsigned result;
    tarn::StringRef name;
    NameArena::Handle handle;
    uint32_t hash;
  };
  using Hints = tarn::SmallVector<Hint, 2>;

  void numberOperation(Operation *op);
  void numberRegion(Region &region);
  void numberBlock(Block &block);
  // The slots of `block`'s values, made when it is numbered.
  BlockSlots &allocateSlots(Block &block);
  // Room for `names` more names in the current scope. A block reserves, at
  // its first hint, room for a name for each op from there to its end: a
  // bound known without a walk, so that a block of named values fills its
  // scope's set without growing it (growing holds an old and a new table at
  // once), and a block of numbered values reserves nothing.
  void reserveNames(size_t names) {
    NameSet &used = scopes.back().usedNames;
    used.reserve(used.size() + names);
  }
  // The hints that the naming hook `asmInterface` (if any) gives the
  // results of `op`, sanitised, in the order of the results.
  void collectHints(Operation *op, const AsmConcept *asmInterface, Hints &into);
  // Names the results of `op` after its `hints`.
  void nameResults(Operation *op, tarn::ArrayRef<Hint> hints);
  void numberResultGroups(Operation *op, unsigned numResults, tarn::ArrayRef<Hint> hints);
  // The handle of a name of the current scope for the sanitised `hint`:
  // the hint itself when free, else `hint_K` with the first free K.
  NameArena::Handle uniqueName(const Hint &hint);
  // The handle of the next `argN` name that is free in the current scope.
  NameArena::Handle argumentName();
  // `scratch` as a new name of the current scope.
  NameArena::Handle takeScratchName();
  // `hint` sanitised into the arena, for the result `result`.
  Hint sanitizedName(unsigned result, tarn::StringRef hint);

  // The op's OpAsmOpInterface model, or null. Looked up once per op name and
  // kept in a small open-addressed cache: the lookup through the name's
  // interface map and its dialect's fallback costs more than the rest of
  // naming a simple op, a function holds few distinct op names, and
  // numbering asks for every op (a general map costs a tenth of the print
  // of simple ops here). The slot comes from a multiplicative hash of the
  // name's address, since the registered names sit at a fixed stride that
  // the low bits alone would map to one slot; a full cache starts afresh.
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
  // The probe past the first slot, and the lookup itself.
  const AsmConcept *asmInterfaceMiss(Operation *op);

  struct AsmInterfaceEntry {
    const void *name = nullptr;
    const AsmConcept *model = nullptr;
  };
  // A power of two: the slot is the top six bits of the hash.
  static constexpr size_t kAsmInterfaceCacheSize = 64;
  AsmInterfaceEntry asmInterfaces[kAsmInterfaceCacheSize];
  size_t asmInterfaceCount = 0;
  // The hints of the op being numbered, and of the op whose results a
  // block's loop names next (see numberBlock); kept across ops so that
  // naming one allocates nothing.
  Hints hints;
  Hints hintsAhead;

  std::vector<Scope> scopes;
  // The blocks named in this print, and the last one a lookup asked for.
  tarn::DenseMap<const Block *, BlockNames> blocks;
  const Block *cachedBlock = nullptr;
  BlockSlots cachedSlots;
  NameSlotArena slotArena;
  ValueNameTable valueNames;
  // The first result of each result group, for ops with named groups.
  tarn::DenseMap<Operation *, tarn::SmallVector<unsigned, 2>> resultGroups;
  // Every name given out; ValueName::id of a named value is its handle.
  NameArena nameText;
  // Where a candidate name is composed before it is known to be free.
  std::string scratch;
};

} // namespace detail
} // namespace vexo

#endif // VEXO_LIB_IR_VALUENAMING_H
