// The names the text printer gives values and blocks (see ValueNaming.h).
#include "ValueNaming.h"

#include "vexo/IR/OpDefinition.h"

#include "tarn/ErrorHandling.h"

#include <array>
#include <memory>

using namespace vexo;
using namespace vexo::detail;
using tarn::StringRef;

//===----------------------------------------------------------------------===//
// Tables
//===----------------------------------------------------------------------===//

char *NameArena::allocateSlowly(size_t size, Handle &handle) {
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

void NameArena::addChunk(size_t size) {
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

ValueName *NameSlotArena::allocate(size_t count) {
  size_t chunkSlots = std::clamp(taken, kMinChunkSlots, kMaxChunkSlots);
  taken += count;
  auto newChunk = [&](size_t slots) {
    chunks.emplace_back(static_cast<ValueName *>(::operator new(slots * sizeof(ValueName))));
    return chunks.back().get();
  };
  ValueName *run;
  if (count >= chunkSlots) {
    run = newChunk(count);
  } else {
    if (count > remaining) {
      next = newChunk(chunkSlots);
      remaining = chunkSlots;
    }
    run = next;
    next += count;
    remaining -= count;
  }
  std::uninitialized_fill_n(run, count, ValueName::none());
  return run;
}

void ValueNameTable::rehash(size_t size) {
  std::vector<Slot> old = std::move(slots);
  slots.assign(size, Slot());
  shift = 64 - unsigned(tarn::Log2_64(size));
  count = 0;
  for (const Slot &slot : old)
    if (slot.key)
      set(slot.key, slot.name);
}

bool NameSet::insert(StringRef name, uint32_t hash, NameArena::Handle handle) {
  if (slotsFor(count + 1) > slots.size())
    rehash(std::max<size_t>(16, slots.size() * 2));
  Slot &slot = slots[findSlot(name, hash)];
  if (slot.entry)
    return false;
  slot = {hash, handle + 1};
  ++count;
  return true;
}

// A name of a few words hashes in a few multiplications, where the general
// string hash costs several times that.
uint32_t NameSet::hashOf(StringRef name) {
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

// The names are distinct: each goes to the first free slot from its home.
void NameSet::rehash(size_t size) {
  // `home` reads the new shift.
  shift = 64 - unsigned(tarn::Log2_64(size));
  tarn::rehashSlots(
      slots, size, [](const Slot &slot) { return slot.entry != 0; },
      [this](const Slot &slot) { return home(slot.hash); });
}

//===----------------------------------------------------------------------===//
// Entry points and lookups
//===----------------------------------------------------------------------===//

void ValueNaming::numberTopLevel(Operation *op) {
  scopes.emplace_back(nameText);
  numberOperation(op);
  scopes.pop_back();
}

void ValueNaming::numberTopLevel(Block &block) {
  scopes.emplace_back(nameText);
  numberBlock(block);
  scopes.pop_back();
}

void ValueNaming::numberStandaloneBlock(Block &block) {
  unsigned blockID = 0;
  if (Region *region = block.getParent())
    for (Block &sibling : *region)
      blocks[&sibling].id = blockID++;
  else
    blocks[&block].id = 0;
  numberTopLevel(block);
}

void ValueNaming::cacheSlotsOf(const Block *block) {
  cachedBlock = block;
  cachedSlots = BlockSlots();
  if (!block)
    return;
  auto it = blocks.find(block);
  if (it != blocks.end())
    cachedSlots = it->second.slots;
}

void ValueNaming::setResultName(Operation *op, unsigned number, ValueName name, bool ownGroups) {
  const BlockSlots &slots = slotsOf(op->getBlock());
  unsigned place = op->getOrderIndex();
  if (place < slots.numOps) {
    if (number == 0) {
      slots.ops[place] = name;
      return;
    }
    // A later result of one group reads the first result's slot.
    if (!ownGroups)
      return;
  }
  valueNames.set(op->getResult(number).getAsOpaquePointer(), name);
}

void ValueNaming::shadowRegionArgs(Region &region, ValueRange names) {
  if (region.empty())
    return;
  Block &entry = region.front();
  for (unsigned i = 0; i < entry.getNumArguments() && i < names.size(); ++i) {
    ValueName name;
    if (!findName(names[i], name))
      continue;
    const BlockSlots &slots = slotsOf(&entry);
    if (i < slots.numArguments)
      slots.arguments[i] = name;
    else
      valueNames.set(entry.getArgument(i).getAsOpaquePointer(), name);
  }
}

// What it returns must stay what `OpAsmOpInterface::getInterfaceFor` returns.
const ValueNaming::AsmConcept *ValueNaming::asmInterfaceMiss(Operation *op) {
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

//===----------------------------------------------------------------------===//
// Names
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
ValueNaming::Hint ValueNaming::sanitizedName(unsigned result, StringRef hint) {
  bool prefix = hint.empty() || (hint[0] >= '0' && hint[0] <= '9');
  NameArena::Handle handle;
  char *name = nameText.allocate(hint.size() + prefix, handle);
  char *to = name;
  if (prefix)
    *to++ = '_';
  for (char c : hint)
    *to++ = kNameChars[(unsigned char)c];
  StringRef sanitized(name, hint.size() + prefix);
  return {result, sanitized, handle, NameSet::hashOf(sanitized)};
}

NameArena::Handle ValueNaming::uniqueName(const Hint &hint) {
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
    ++suffix;
    return takeScratchName();
  }
}

NameArena::Handle ValueNaming::argumentName() {
  Scope &scope = scopes.back();
  for (;;) {
    scratch.assign("arg");
    scratch += std::to_string(scope.nextArgument++);
    if (!scope.usedNames.contains(StringRef(scratch)))
      return takeScratchName();
  }
}

NameArena::Handle ValueNaming::takeScratchName() {
  NameArena::Handle name = nameText.save(scratch);
  scopes.back().usedNames.insert(nameText.text(name), NameSet::hashOf(scratch), name);
  return name;
}

//===----------------------------------------------------------------------===//
// Numbering
//===----------------------------------------------------------------------===//

// Results in groups: a group starts at result 0 and at every result with a
// hint, and all of a group's results print as `%name#K`.
void ValueNaming::numberResultGroups(Operation *op, unsigned numResults, tarn::ArrayRef<Hint> hints) {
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
      setResultName(op, i, name, starts.size() > 1);
    }
  }
  if (starts.size() > 1)
    resultGroups[op] = starts;
}

void ValueNaming::numberOperation(Operation *op) {
  if (op->getNumResults()) {
    collectHints(op, asmInterfaceOf(op), hints);
    nameResults(op, hints);
  }
  if (op->getNumRegions() == 0)
    return;
  bool isolated = op->hasTrait<OpTrait::IsIsolatedFromAbove>();
  if (isolated)
    scopes.emplace_back(nameText);
  for (Region &region : op->getRegions())
    numberRegion(region);
  if (isolated)
    scopes.pop_back();
}

void ValueNaming::collectHints(Operation *op, const AsmConcept *asmInterface, Hints &into) {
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

void ValueNaming::nameResults(Operation *op, tarn::ArrayRef<Hint> hints) {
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
    setResultName(op, 0, name, false);
  } else {
    numberResultGroups(op, numResults, hints);
  }
}

void ValueNaming::numberRegion(Region &region) {
  unsigned blockID = 0;
  for (Block &block : region) {
    blocks[&block].id = blockID++;
    numberBlock(block);
  }
}

ValueNaming::BlockSlots &ValueNaming::allocateSlots(Block &block) {
  // The ops' places must rise along the block; a block changed since it was
  // last numbered is numbered again, as a query of its order would.
  if (!block.isOpOrderValid())
    block.recomputeOpOrder();
  BlockSlots &slots = blocks[&block].slots;
  slots.numArguments = block.getNumArguments();
  slots.numOps = block.empty() ? 0 : block.back().getOrderIndex() + 1;
  slots.arguments = slotArena.allocate(size_t(slots.numArguments) + slots.numOps);
  slots.ops = slots.arguments + slots.numArguments;
  cachedBlock = &block;
  cachedSlots = slots;
  return slots;
}

void ValueNaming::numberBlock(Block &block) {
  // Copied: numbering the regions below adds blocks to the map.
  BlockSlots slots = allocateSlots(block);
  for (unsigned i = 0; i < slots.numArguments; ++i) {
    ValueName argName;
    argName.id = argumentName();
    argName.named = 1;
    slots.arguments[i] = argName;
  }
  bool namesReserved = false;
  // The op whose hints are collected but whose results are not named yet:
  // it is named once the next op's hints are collected, so that the slot of
  // its hint in the set of taken names loads meanwhile, and before an op
  // that is named at once. Names are still given in the order of the ops;
  // the hooks only run one op ahead. The set outgrows the caches in large
  // functions: printing 800,000 distinct constants takes about 7% longer
  // when each op is named as soon as its hints are collected.
  Operation *pending = nullptr;
  Hints *pendingHints = &hints, *nextHints = &hintsAhead;
  auto namePending = [&] {
    if (pending)
      nameResults(pending, *pendingHints);
    pending = nullptr;
  };
  for (Operation &op : block) {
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
          slots.ops[op.getOrderIndex()] = name;
        } else {
          collectHints(&op, asmInterface, *nextHints);
          if (!namesReserved && !nextHints->empty()) {
            reserveNames(slots.numOps - op.getOrderIndex());
            namesReserved = true;
          }
          namePending();
          std::swap(pendingHints, nextHints);
          pending = &op;
          if (pendingHints->size() == 1)
            scopes.back().usedNames.prefetch(pendingHints->front().hash);
        }
      }
      continue;
    }
    namePending();
    numberOperation(&op);
  }
  namePending();
}
