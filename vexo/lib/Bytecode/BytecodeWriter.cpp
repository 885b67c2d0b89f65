// The bytecode writer. It encodes the operations into the IR section first,
// numbering strings, operation names, types, attributes and locations as
// they are met, and then emits the header and the sections in file order:
// strings, operation names, types and attributes, IR.
//
// Values are numbered in the order the reader defines them: an op's
// results, then, for each of its regions, the arguments of every block of
// the region, then the ops of each block. That is the order in which the
// ops are written, so they are numbered as they are written, in the one
// pass over the IR; only a use ahead of its definition (graph regions,
// blocks out of dominance order) has the whole IR numbered first. The
// numbering keeps, per block, the number of its first argument and, per
// op, the number of its first result, in the order of the block's ops: a
// use finds its number from where the value is defined (the op's place in
// its block, the argument's position) rather than from a table keyed by
// the value.
#include "vexo/Bytecode/BytecodeWriter.h"

#include "../IR/AttributeDetail.h"
#include "BuiltinBytecode.h"
#include "BytecodeEncoding.h"

#include "vexo/Bytecode/BytecodeImplementation.h"
#include "vexo/IR/BuiltinAttributes.h"
#include "vexo/IR/BuiltinDialect.h"
#include "vexo/IR/Dialect.h"
#include "vexo/IR/Operation.h"
#include "vexo/Interfaces/BytecodeOpInterface.h"

#include "tarn/DenseMap.h"
#include "tarn/IndexedSet.h"
#include "tarn/raw_ostream.h"

#include <algorithm>
#include <deque>
#include <initializer_list>
#include <memory>
#include <optional>
#include <string>
#include <unordered_map>

using namespace vexo;
using namespace vexo::bytecode;
using namespace tarn;

namespace {

// Strings by first use; each one is stored once.
class StringTable {
public:
  uint64_t getIndex(StringRef text) {
    auto it = indices.find(std::string_view(text));
    if (it != indices.end())
      return it->second;
    storage.emplace_back(text.str());
    std::string_view key = storage.back();
    uint64_t index = order.size();
    order.push_back(key);
    indices.emplace(key, index);
    return index;
  }

  void emit(EncodingEmitter &out) const {
    out.emitVarInt(order.size());
    for (std::string_view text : order)
      out.emitBlob(StringRef(text));
  }

private:
  std::deque<std::string> storage;
  std::vector<std::string_view> order;
  std::unordered_map<std::string_view, uint64_t> indices;
};

// Buffers for encodings that are measured before they are emitted (an
// entry's payload, an op's properties), one per level of such encodings in
// progress: an entry's payload is built while the entries it refers to are
// built below it. Each buffer is reused from one encoding to the next, so
// a write allocates a few buffers, not one per entry and op.
class ScratchBuffers {
public:
  EncodingEmitter &acquire() {
    if (inUse == buffers.size())
      buffers.push_back(std::make_unique<EncodingEmitter>());
    EncodingEmitter &buffer = *buffers[inUse++];
    buffer.clear();
    return buffer;
  }
  void release() { --inUse; }

private:
  // Each buffer stays where it is while deeper ones are added.
  std::vector<std::unique_ptr<EncodingEmitter>> buffers;
  size_t inUse = 0;
};

// One buffer of `ScratchBuffers`, held for a scope.
class ScratchBuffer {
public:
  explicit ScratchBuffer(ScratchBuffers &buffers) : buffers(buffers), buffer(buffers.acquire()) {}
  ~ScratchBuffer() { buffers.release(); }
  ScratchBuffer(const ScratchBuffer &) = delete;
  ScratchBuffer &operator=(const ScratchBuffer &) = delete;
  EncodingEmitter &operator*() { return buffer; }
  EncodingEmitter *operator->() { return &buffer; }

private:
  ScratchBuffers &buffers;
  EncodingEmitter &buffer;
};

// Numbers kept by a dense index, for indices given in the order their
// objects were made: pages of them are made on first use, so that a write
// pays for the ranges of indices it meets rather than for every index
// given, and objects met in the order they were made are met in the order
// of the memory. A reference to a number stays valid while more pages are
// added.
class PagedNumbers {
public:
  // The number kept for `index`, 0 until one is set.
  uint32_t &operator[](uint32_t index) {
    size_t page = index >> kPageBits;
    if (page >= pages.size())
      pages.resize(page + 1);
    std::unique_ptr<uint32_t[]> &numbers = pages[page];
    if (!numbers)
      numbers = std::make_unique<uint32_t[]>(kPageSize);
    return numbers[index & (kPageSize - 1)];
  }

private:
  static constexpr unsigned kPageBits = 12;
  static constexpr size_t kPageSize = size_t(1) << kPageBits;
  std::vector<std::unique_ptr<uint32_t[]>> pages;
};

class WriterState;

// The writer handed to op property hooks and to dialect encodings, writing
// into one byte buffer. Any failure is recorded and fails the whole write.
class EncodingWriter final : public DialectBytecodeWriter {
public:
  EncodingWriter(WriterState &state, EncodingEmitter &out, Location errorLoc)
      : state(state), out(out), errorLoc(errorLoc) {}

  int64_t getBytecodeVersion() const override;
  void writeAttribute(Attribute attr) override;
  void writeOptionalAttribute(Attribute attr) override;
  void writeType(Type type) override;
  void writeVarInt(uint64_t value) override { out.emitVarInt(value); }
  void writeSignedVarInt(int64_t value) override { out.emitSignedVarInt(value); }
  void writeOwnedString(StringRef text) override;
  void writeOwnedBlob(ArrayRef<char> bytes) override {
    out.emitBlob(ArrayRef<uint8_t>(reinterpret_cast<const uint8_t *>(bytes.data()), bytes.size()));
  }

  // The deepest entry written so far.
  unsigned getNestedDepth() const { return nestedDepth; }

private:
  void noteEntry(uint64_t index);

  WriterState &state;
  EncodingEmitter &out;
  Location errorLoc;
  unsigned nestedDepth = 0;
};

// What one write shares: the tables and the encoded sections.
class WriterState {
public:
  WriterState(int64_t version, VEXOContext *context) : version(version), context(context) {}

  int64_t version;
  VEXOContext *context;
  bool failed = false;

  StringTable strings;
  // Dialect namespaces, as string indices, by first use.
  std::vector<uint64_t> dialects;
  tarn::DenseMap<uint64_t, uint64_t> dialectIndices; // by namespace string index
  // Operation names: (dialect index, string index).
  std::vector<std::pair<uint64_t, uint64_t>> opNames;
  // What the writer needs of each operation name, looked up once per name.
  struct OpNameInfo {
    // The property hooks of the name's ops, or null.
    BytecodeOpInterface::Concept *bytecodeHooks;
    std::optional<uint64_t> index;
  };
  tarn::DenseMap<const void *, OpNameInfo> opNameInfos;
  // What is known of each file name of the file locations met, by its
  // attribute: its string index, and the last of its locations in (line,
  // column) order. A location after that one is met for the first time,
  // as in IR read from a file, whose ops come in the order of the text.
  struct FileLocations {
    uint64_t nameIndex;
    unsigned lastLine = 0, lastColumn = 0;
    bool any = false;
  };
  tarn::DenseMap<const void *, FileLocations> fileLocations;
  // The file name of the file location met last, and its record in
  // `fileLocations` (valid until the next file is entered there): the
  // locations of most writes are of one file, found without a lookup.
  const void *lastFileName = nullptr;
  FileLocations *lastFile = nullptr;
  // Whether the file locations are in `entryKeys`' table. Until a location
  // comes that is not after every one of its file, none is looked up, and
  // none is entered there.
  bool fileLocationsIndexed = false;
  // Types, attributes and locations; each entry refers only to earlier ones.
  EncodingEmitter entries;
  // The storage of each entry's type or attribute, by entry number.
  tarn::IndexedSet<const void *> entryKeys;
  // The entry numbers of the one-word integers written, plus one, by the
  // integers' slot indices: the integers of a constant-heavy function are
  // met about in the order they were made, so a read here follows the
  // memory where a probe of `entryKeys` would land anywhere in its table.
  // They are numbered in `entryKeys` without being entered in its table.
  PagedNumbers integerEntries;
  // How deep each entry nests through other entries, less one, at most
  // kMaxEntryDepth - 1 (a byte): the reader refuses more than
  // kMaxEntryDepth, so the writer does too, and the first entry deeper than
  // that fails the write (what is noted of it after does not matter).
  std::vector<uint8_t> entryDepths;
  ScratchBuffers scratch;
  // The type `getTypeIndex` answered last, and its entry number.
  Type lastType;
  uint64_t lastTypeIndex = 0;

  uint64_t getDialectIndex(Dialect &dialect) { return getDialectIndex(dialect.getNamespace()); }
  uint64_t getDialectIndex(StringRef ns) {
    uint64_t stringIndex = strings.getIndex(ns);
    auto [it, inserted] = dialectIndices.try_emplace(stringIndex, dialects.size());
    if (inserted)
      dialects.push_back(stringIndex);
    return it->second;
  }

  // What the writer knows of the name of `op`; its property hooks (those
  // of its op class, or those its dialect gives it) are the same for every
  // op of the name. The reference holds until the next call.
  OpNameInfo &getOpNameInfo(Operation *op) {
    auto [it, inserted] = opNameInfos.try_emplace(op->getName().getAsOpaquePointer());
    if (inserted)
      it->second.bytecodeHooks = BytecodeOpInterface::getInterfaceFor(op);
    return it->second;
  }

  // The index of the name of `info`, numbered on first use (after what
  // the op's properties added to the tables, so that these keep the order
  // of first use).
  uint64_t getOpNameIndex(OpNameInfo &info, OperationName name) {
    if (!info.index) {
      info.index = opNames.size();
      opNames.emplace_back(getDialectIndex(name.getDialectNamespace()), strings.getIndex(name.getStringRef()));
    }
    return *info.index;
  }

  uint64_t getAttrIndex(Attribute attr, Location errorLoc);
  uint64_t getTypeIndex(Type type, Location errorLoc);
  uint64_t getLocationIndex(Location loc);

  InFlightDiagnostic emitError(Location loc) {
    failed = true;
    return vexo::emitError(loc);
  }

private:
  uint64_t addFileLineColEntry(FileLineColLoc loc);
  uint64_t addIntegerEntry(IntegerAttr attr, uint32_t slotIndex, Location errorLoc);
  template <typename HandleT> uint64_t addEntry(HandleT handle, EntryKind kind, Location errorLoc);
  template <typename HandleT> void writeEntry(HandleT handle, EntryKind kind, Location errorLoc);
  void noteEntryDepth(unsigned depth, Location errorLoc);
  bool encodeBinary(Attribute attr, EncodingEmitter &payload, Location errorLoc, unsigned &depth);
  bool encodeBinary(Type type, EncodingEmitter &payload, Location errorLoc, unsigned &depth);
};

} // namespace

//===----------------------------------------------------------------------===//
// Entries
//===----------------------------------------------------------------------===//

bool WriterState::encodeBinary(Attribute attr, EncodingEmitter &payload, Location errorLoc, unsigned &depth) {
  EncodingWriter writer(*this, payload, errorLoc);
  Dialect &dialect = attr.getDialect();
  bool written = false;
  if (dialect.getNamespace() == BuiltinDialect::getDialectNamespace()) {
    payload.emitByte(makeEntryTag(EntryKind::Attribute, EntryEncoding::Builtin));
    written = writeBuiltinAttribute(attr, writer);
  } else if (auto *iface = dialect.getRegisteredInterface<BytecodeDialectInterface>()) {
    payload.emitByte(makeEntryTag(EntryKind::Attribute, EntryEncoding::Dialect));
    payload.emitVarInt(getDialectIndex(dialect));
    written = succeeded(iface->writeAttribute(attr, writer));
  }
  depth = writer.getNestedDepth() + 1;
  return written;
}

bool WriterState::encodeBinary(Type type, EncodingEmitter &payload, Location errorLoc, unsigned &depth) {
  EncodingWriter writer(*this, payload, errorLoc);
  Dialect &dialect = type.getDialect();
  bool written = false;
  if (dialect.getNamespace() == BuiltinDialect::getDialectNamespace()) {
    payload.emitByte(makeEntryTag(EntryKind::Type, EntryEncoding::Builtin));
    written = writeBuiltinType(type, writer);
  } else if (auto *iface = dialect.getRegisteredInterface<BytecodeDialectInterface>()) {
    payload.emitByte(makeEntryTag(EntryKind::Type, EntryEncoding::Dialect));
    payload.emitVarInt(getDialectIndex(dialect));
    written = succeeded(iface->writeType(type, writer));
  }
  depth = writer.getNestedDepth() + 1;
  return written;
}

template <typename HandleT> uint64_t WriterState::addEntry(HandleT handle, EntryKind kind, Location errorLoc) {
  if (std::optional<uint32_t> index = entryKeys.find(handle.getAsOpaquePointer()))
    return *index;
  writeEntry(handle, kind, errorLoc);
  // The entries it refers to were numbered while it was encoded: it comes
  // after them.
  return entryKeys.insert(handle.getAsOpaquePointer()).first;
}

namespace {
// The writer of a one-word integer's fields, its type numbered already.
class IntegerEntryWriter {
public:
  IntegerEntryWriter(EncodingEmitter &out, Type type, uint64_t typeIndex)
      : out(out), type(type), typeIndex(typeIndex) {}

  void writeVarInt(uint64_t value) { out.emitVarInt(value); }
  void writeSignedVarInt(int64_t value) { out.emitSignedVarInt(value); }
  void writeType(Type written) {
    assert(written == type && "an integer's fields hold its own type");
    (void)written;
    out.emitVarInt(typeIndex);
  }
  void writeAPIntWithKnownWidth(const APInt &value) { bytecode::writeAPIntWithKnownWidth(*this, value); }

private:
  EncodingEmitter &out;
  Type type;
  uint64_t typeIndex;
};
} // namespace

// A one-word integer is found by its slot index, and written straight into
// the table with the builtin encoding: its type is numbered first (a new
// type's entry comes before it), and it refers to no other entry. The
// entry is a tag, a code and two varints, under 128 bytes, so its length
// takes one byte, filled in once the entry is written. No integer's
// encoding refers to an integer; the reference to its number stays valid
// all the same.
uint64_t WriterState::addIntegerEntry(IntegerAttr attr, uint32_t slotIndex, Location errorLoc) {
  uint32_t &number = integerEntries[slotIndex];
  if (number)
    return number - 1;
  assert(attr.getValue().getBitWidth() <= 64 && "only one-word integers have a slot index");
  Type type = attr.getType();
  uint64_t typeIndex = getTypeIndex(type, errorLoc);
  size_t lengthOffset = entries.size();
  entries.emitByte(0);
  entries.emitByte(makeEntryTag(EntryKind::Attribute, EntryEncoding::Builtin));
  IntegerEntryWriter writer(entries, type, typeIndex);
  writeIntegerAttribute(writer, attr);
  size_t length = entries.size() - lengthOffset - 1;
  assert(length < 0x80 && "a one-word integer's length takes one byte");
  entries.setByte(lengthOffset, uint8_t(length));
  noteEntryDepth(entryDepths[typeIndex] + 2u, errorLoc);
  uint32_t index = entryKeys.pushUnindexed(attr.getAsOpaquePointer());
  number = index + 1;
  return index;
}

// Notes the depth of the entry just written: one more than the deepest
// entry it refers to, 1 when it refers to none.
void WriterState::noteEntryDepth(unsigned depth, Location errorLoc) {
  if (depth > kMaxEntryDepth && !failed) {
    emitError(errorLoc) << "types and attributes nested deeper than " << kMaxEntryDepth
                        << " cannot be written to bytecode";
  }
  entryDepths.push_back(uint8_t(std::min(depth, kMaxEntryDepth) - 1));
}

// Appends the entry of `handle` to the table; it is numbered by the caller.
template <typename HandleT> void WriterState::writeEntry(HandleT handle, EntryKind kind, Location errorLoc) {
  // The binary form first; it may add the entries it refers to. When it
  // does not apply, the printed form.
  ScratchBuffer payload(scratch);
  unsigned depth = 1;
  if (!encodeBinary(handle, *payload, errorLoc, depth)) {
    depth = 1;
    payload->clear();
    payload->emitByte(makeEntryTag(kind, EntryEncoding::Text));
    std::string text;
    raw_string_ostream os(text);
    handle.print(os);
    payload->emitBytes(StringRef(text));
    // The text parser resolves the dialect by its prefix; record it so the
    // reader loads it first.
    getDialectIndex(handle.getDialect());
  }
  entries.emitBlob(payload->data());
  noteEntryDepth(depth, errorLoc);
}

uint64_t WriterState::getAttrIndex(Attribute attr, Location errorLoc) {
  if (auto fileLoc = dyn_cast<FileLineColLoc>(attr))
    return addFileLineColEntry(fileLoc);
  if (auto integer = dyn_cast<IntegerAttr>(attr)) {
    uint32_t slotIndex = integer.getImpl()->slotIndex;
    if (slotIndex != vexo::detail::IntegerAttrStorage::kNoSlotIndex)
      return addIntegerEntry(integer, slotIndex, errorLoc);
  }
  return addEntry(attr, EntryKind::Attribute, errorLoc);
}

uint64_t WriterState::getLocationIndex(Location loc) { return getAttrIndex(Attribute(loc), loc); }

// A file location, the entry most writes hold (one per op), refers to no
// other entry: it is numbered at once and written straight into the table,
// its file name found by its attribute rather than by hashing its text. One
// that comes after every location of its file met so far is new: it is
// numbered without a lookup, and entered in the table of entries only once
// some location has to be looked up.
uint64_t WriterState::addFileLineColEntry(FileLineColLoc loc) {
  StringAttr fileName = loc.getFilename();
  if (fileName.getAsOpaquePointer() != lastFileName) {
    auto [file, newFile] = fileLocations.try_emplace(fileName.getAsOpaquePointer());
    if (newFile)
      file->second.nameIndex = strings.getIndex(fileName.getValue());
    lastFileName = fileName.getAsOpaquePointer();
    lastFile = &file->second;
  }
  FileLocations &known = *lastFile;
  unsigned line = loc.getLine(), column = loc.getColumn();
  uint64_t index;
  if (!known.any || std::pair(line, column) > std::pair(known.lastLine, known.lastColumn)) {
    index = fileLocationsIndexed ? entryKeys.insertNew(loc.getAsOpaquePointer())
                                 : entryKeys.pushUnindexed(loc.getAsOpaquePointer());
    known.lastLine = line;
    known.lastColumn = column;
    known.any = true;
  } else {
    if (!fileLocationsIndexed) {
      entryKeys.indexAll();
      fileLocationsIndexed = true;
    }
    auto [found, inserted] = entryKeys.insert(loc.getAsOpaquePointer());
    if (!inserted)
      return found;
    index = found;
  }
  uint8_t tag = makeEntryTag(EntryKind::Attribute, EntryEncoding::Builtin);
  auto code = uint64_t(BuiltinAttrCode::FileLineColLoc);
  entries.emitVarInt(1 + getVarIntSize(code) + getVarIntSize(known.nameIndex) + getVarIntSize(line) +
                     getVarIntSize(column));
  entries.emitByte(tag);
  entries.emitVarInt(code);
  entries.emitVarInt(known.nameIndex);
  entries.emitVarInt(line);
  entries.emitVarInt(column);
  entryDepths.push_back(0);
  return index;
}

// Most types looked up are the one looked up last (the result type of the
// ops of a function, and a constant's integer has its result's type): that
// one is answered without a probe of the table.
uint64_t WriterState::getTypeIndex(Type type, Location errorLoc) {
  // A null type has no entry (IR built through the API may hold one as a
  // result's or an argument's type until it is verified).
  if (!type) {
    emitError(errorLoc) << "cannot write a null type to bytecode";
    return 0;
  }
  if (type != lastType) {
    uint64_t index = addEntry(type, EntryKind::Type, errorLoc);
    lastType = type;
    lastTypeIndex = index;
  }
  return lastTypeIndex;
}

//===----------------------------------------------------------------------===//
// EncodingWriter
//===----------------------------------------------------------------------===//

int64_t EncodingWriter::getBytecodeVersion() const { return state.version; }

static_assert(kMaxEntryDepth <= 256, "entry depths are kept in a byte");

void EncodingWriter::noteEntry(uint64_t index) {
  nestedDepth = std::max<unsigned>(nestedDepth, state.entryDepths[index] + 1u);
}

void EncodingWriter::writeAttribute(Attribute attr) {
  if (!attr) {
    state.emitError(errorLoc) << "cannot write a null attribute to bytecode";
    return;
  }
  uint64_t index = state.getAttrIndex(attr, errorLoc);
  noteEntry(index);
  out.emitVarInt(index);
}

// 0 for absent, the entry index plus one otherwise.
void EncodingWriter::writeOptionalAttribute(Attribute attr) {
  if (!attr) {
    out.emitVarInt(0);
    return;
  }
  uint64_t index = state.getAttrIndex(attr, errorLoc);
  noteEntry(index);
  out.emitVarInt(index + 1);
}

void EncodingWriter::writeType(Type type) {
  uint64_t index = state.getTypeIndex(type, errorLoc);
  // A null type failed the write there; nothing is written for it.
  if (!type)
    return;
  noteEntry(index);
  out.emitVarInt(index);
}

void EncodingWriter::writeOwnedString(StringRef text) { out.emitVarInt(state.strings.getIndex(text)); }

//===----------------------------------------------------------------------===//
// Operations
//===----------------------------------------------------------------------===//

namespace {

// The numbers of the values of the IR written, in the reader's order of
// definition, and where to find them. The writer numbers the values as it
// writes them: that order is the order in which it writes the ops and the
// blocks. A value used before it is numbered (a use ahead of its
// definition, as in a graph region or a block out of dominance order) is
// found by a second numbering, of the whole IR at once, made on the first
// such use.
class ValueNumbering {
public:
  // Where the numbers of a block's values are.
  struct BlockNumbers {
    // The number of its first argument.
    uint32_t firstArgument;
    // The slot in `firstResults` of its first op, when `byOrder`.
    uint32_t firstSlot = 0;
    // The number of its ops, and of those numbered so far.
    uint32_t numOps = 0;
    uint32_t numNumbered = 0;
    // The ops that have properties (about an entry more each).
    uint32_t numWithProperties = 0;
    // Whether its ops' slots go by their place in the block (else by
    // `unorderedFirstResults`).
    bool byOrder = false;
  };

  uint32_t getNumValues() const { return numValues; }

  // Each `add...` below is false, numbering nothing more, when the values
  // or the ops' slots would no longer fit their 32-bit numbers
  // (`addToNumbered`).

  // Numbers the results of a root: roots are not the ops of a block that
  // is numbered (a single root's block holds ops that are not written).
  [[nodiscard]] bool addRoot(Operation &root) {
    rootFirstResults.try_emplace(&root, numValues);
    return addToNumbered(numValues, root.getNumResults());
  }

  // Numbers the arguments of every block of `region`, which come before
  // the ops of its blocks.
  [[nodiscard]] bool addRegion(Region &region) {
    for (Block &block : region) {
      records.push_back({numValues});
      blockNumbers.try_emplace(&block, &records.back());
      if (!addToNumbered(numValues, block.getNumArguments()))
        return false;
    }
    return true;
  }

  // Counts the ops of `block` (of a region added) and gives them their
  // slots, in the order of the ops, when the block's numbering of its ops
  // is valid and counts them from zero; otherwise they are found by the op.
  // The numbers stay where they are while more blocks are added.
  // Null when the slots would not fit.
  BlockNumbers *addBlock(Block &block) {
    BlockNumbers &numbers = *blockNumbers.find(&block)->second;
    bool byOrder = block.isOpOrderValid();
    uint64_t position = 0;
    uint32_t withProperties = 0;
    for (Operation &op : block) {
      byOrder = byOrder && op.getOrderIndex() == position;
      withProperties += op.getPropertiesStorageSize() ? 1 : 0;
      ++position;
    }
    // Every slot so far was counted here, so their number fits.
    uint32_t numSlots = uint32_t(firstResults.size());
    if (!addToNumbered(numSlots, position))
      return nullptr;
    numbers.numOps = uint32_t(position);
    numbers.numWithProperties = withProperties;
    numbers.byOrder = byOrder;
    if (byOrder) {
      numbers.firstSlot = uint32_t(firstResults.size());
      firstResults.resize(numSlots);
    }
    return &numbers;
  }

  // Numbers the results of `op`, the next op of the block of `numbers`.
  [[nodiscard]] bool addOp(BlockNumbers &numbers, Operation &op) {
    if (numbers.byOrder)
      firstResults[numbers.firstSlot + numbers.numNumbered] = numValues;
    else
      unorderedFirstResults.try_emplace(&op, numValues);
    ++numbers.numNumbered;
    return addToNumbered(numValues, op.getNumResults());
  }

  // The number of `value`, if it is numbered. `current` is the block whose
  // ops are being written, with its numbers, or null: most values used are
  // results of ops before in that block, found by their place.
  std::optional<uint32_t> find(Value value, const Block *current, const BlockNumbers *currentNumbers) const {
    if (!value)
      return std::nullopt;
    if (auto result = dyn_cast<OpResult>(value)) {
      Operation *op = result.getOwner();
      if (current && op->getBlock() == current && currentNumbers->byOrder &&
          op->getOrderIndex() < currentNumbers->numNumbered)
        return firstResults[currentNumbers->firstSlot + op->getOrderIndex()] + result.getResultNumber();
    }
    return findElsewhere(value, current, currentNumbers);
  }

  // The numbers of `block`, if its region was added.
  const BlockNumbers *findBlock(const Block *block) const {
    auto it = blockNumbers.find(block);
    return it == blockNumbers.end() ? nullptr : it->second;
  }

private:
  std::optional<uint32_t> findElsewhere(Value value, const Block *current, const BlockNumbers *currentNumbers) const {
    if (auto result = dyn_cast<OpResult>(value)) {
      Operation *op = result.getOwner();
      Block *block = op->getBlock();
      const BlockNumbers *numbers = block == current ? currentNumbers : block ? findBlock(block) : nullptr;
      if (numbers && numbers->byOrder) {
        unsigned place = op->getOrderIndex();
        if (place >= numbers->numNumbered)
          return std::nullopt;
        return firstResults[numbers->firstSlot + place] + result.getResultNumber();
      }
      const tarn::DenseMap<Operation *, uint32_t> &others = numbers ? unorderedFirstResults : rootFirstResults;
      auto other = others.find(op);
      if (other == others.end())
        return std::nullopt;
      return other->second + result.getResultNumber();
    }
    auto argument = cast<BlockArgument>(value);
    Block *block = argument.getOwner();
    const BlockNumbers *numbers = block == current ? currentNumbers : findBlock(block);
    if (!numbers)
      return std::nullopt;
    return numbers->firstArgument + argument.getArgNumber();
  }

  uint32_t numValues = 0;
  // The numbers of every block added, which never move.
  std::deque<BlockNumbers> records;
  tarn::DenseMap<const Block *, BlockNumbers *> blockNumbers;
  // The number of each op's first result, the ops of each block together
  // and in order.
  std::vector<uint32_t> firstResults;
  // The number of the first result of each op of a block whose ops' order
  // does not give their slots.
  tarn::DenseMap<Operation *, uint32_t> unorderedFirstResults;
  // The number of each root's first result.
  tarn::DenseMap<Operation *, uint32_t> rootFirstResults;
};

class IRWriter {
  // A little more than an op's record and an entry take in the common
  // case (a dozen bytes or so for an op with a few operands, eight for a
  // file location): large blocks come as whole huge pages, so room
  // reserved far beyond what is written would be resident all the same.
  static constexpr size_t kReservedBytesPerOp = 16;
  static constexpr size_t kReservedBytesPerEntry = 8;
  static constexpr size_t kFirstLookedUpEntries = 256;

public:
  explicit IRWriter(WriterState &state) : state(state) {}

  // Writes the ops of `roots` into `out`, after which `getNumValues` is the
  // number of values they define.
  LogicalResult write(ArrayRef<Operation *> roots, EncodingEmitter &out) {
    this->roots = roots;
    // The hash table of entries grows with what is looked up in it
    // (locations met in order and one-word integers are numbered without
    // it), from room for the few types and attributes most writes have.
    state.entryKeys.reserve(kFirstLookedUpEntries);
    for (Operation *root : roots) {
      if (!numbering.addRoot(*root))
        return stopForTooMany(root->getLoc(), "values");
      writeOp(out, root, /*depth=*/0);
      if (stopped)
        return failure();
    }
    return success(!state.failed);
  }

  uint32_t getNumValues() const { return numbering.getNumValues(); }

private:
  // Room for what the ops of a block about to be written take, so that in
  // the common case (one large block) the buffers and tables grow once,
  // before they hold anything much, rather than by copying (a copy would
  // hold the old and the new buffer at once): about an entry per op (its
  // location) and per op with properties (one of their attributes), with
  // room for the types and the few entries more. Room grows at least
  // twofold, so that many small blocks cost no more than one large one.
  void reserveFor(const ValueNumbering::BlockNumbers &numbers, EncodingEmitter &out) {
    size_t expected = numbers.numOps + numbers.numWithProperties;
    size_t moreEntries = expected + expected / 32 + 64;
    size_t entries = state.entryKeys.size() + moreEntries;
    if (entries > reservedEntries) {
      reservedEntries = std::max(entries, 2 * reservedEntries);
      state.entryKeys.reserveUnindexed(reservedEntries);
      state.entryDepths.reserve(reservedEntries);
    }
    state.entries.reserve(state.entries.size() + moreEntries * kReservedBytesPerEntry);
    out.reserve(out.size() + numbers.numOps * kReservedBytesPerOp);
  }

  void writeLocation(EncodingEmitter &out, Location loc) { out.emitVarInt(state.getLocationIndex(loc)); }

  // Writes `op`, whose results are numbered already.
  void writeOp(EncodingEmitter &out, Operation *op, unsigned depth) {
    Location loc = op->getLoc();
    DictionaryAttr attrs = op->getDiscardableAttrDictionary();
    bool hasAttrs = attrs && !attrs.empty();

    // Properties: through the op's own hooks, else as their dictionary.
    std::optional<ScratchBuffer> nativeProperties;
    bool hasNativeProperties = false;
    Attribute dictProperties;
    WriterState::OpNameInfo &nameInfo = state.getOpNameInfo(op);
    if (nameInfo.bytecodeHooks) {
      nativeProperties.emplace(state.scratch);
      EncodingWriter propertiesWriter(state, **nativeProperties, loc);
      nameInfo.bytecodeHooks->writeProperties(op, propertiesWriter);
      hasNativeProperties = true;
    } else if (op->getPropertiesStorageSize() || !op->isRegistered()) {
      dictProperties = op->getPropertiesAsAttribute();
    }

    uint8_t mask = 0;
    mask |= hasAttrs ? kOpHasAttrs : 0;
    mask |= op->getNumResults() ? kOpHasResults : 0;
    mask |= op->getNumOperands() ? kOpHasOperands : 0;
    mask |= op->getNumSuccessors() ? kOpHasSuccessors : 0;
    mask |= op->getNumRegions() ? kOpHasRegions : 0;
    mask |= hasNativeProperties ? kOpHasNativeProperties : 0;
    mask |= dictProperties ? kOpHasDictProperties : 0;

    out.emitVarInt(state.getOpNameIndex(nameInfo, op->getName()));
    out.emitByte(mask);
    writeLocation(out, loc);
    if (hasAttrs)
      out.emitVarInt(state.getAttrIndex(attrs, loc));
    if (hasNativeProperties)
      out.emitBlob((*nativeProperties)->data());
    if (dictProperties)
      out.emitVarInt(state.getAttrIndex(dictProperties, loc));
    if (op->getNumResults()) {
      out.emitVarInt(op->getNumResults());
      for (Type type : op->getResultTypes())
        out.emitVarInt(state.getTypeIndex(type, loc));
    }
    if (op->getNumOperands()) {
      out.emitVarInt(op->getNumOperands());
      for (Value operand : op->getOperands())
        writeValue(out, operand, loc);
    }
    if (op->getNumSuccessors()) {
      out.emitVarInt(op->getNumSuccessors());
      for (Block *successor : op->getSuccessors())
        writeSuccessor(out, successor, loc);
    }
    if (op->getNumRegions() && !stopped) {
      if (depth >= kMaxRegionDepth) {
        emitNestingError(op);
        return;
      }
      out.emitVarInt(op->getNumRegions());
      for (Region &region : op->getRegions()) {
        writeRegion(out, region, depth);
        if (stopped)
          return;
      }
    }
  }

  // The write stops at the first op whose regions are nested too deep, the
  // depth the reader accepts (and that bounds the writer's own recursion).
  void emitNestingError(Operation *op) {
    stopped = true;
    state.emitError(op->getLoc()) << "regions nested deeper than " << kMaxRegionDepth
                                  << " cannot be written to bytecode";
  }
  // It stops too where more values or ops than their numbers hold would
  // be numbered, at the op (or the region's op) that numbers them.
  [[gnu::noinline, gnu::cold]] LogicalResult stopForTooMany(Location loc, const char *what) {
    stopped = true;
    state.emitError(loc) << "more than " << kMaxNumbered << " " << what << " cannot be written to bytecode";
    return failure();
  }

  // The number of `value`: from the numbering made while writing, else from
  // the numbering of the whole IR, made on the first use ahead of its
  // definition.
  std::optional<uint32_t> getValueNumber(Value value) {
    if (!ahead) {
      if (std::optional<uint32_t> number = numbering.find(value, writing.block, writing.numbers))
        return number;
      numberAhead();
    }
    if (!ahead)
      return std::nullopt;
    return ahead->find(value, writing.aheadNumbers ? writing.block : nullptr, writing.aheadNumbers);
  }

  // Numbers all the IR written, in the order it is written; nothing is
  // numbered when its regions nest too deep or it holds more than can be
  // numbered (the write stops at that op).
  void numberAhead() {
    ahead = std::make_unique<ValueNumbering>();
    for (Operation *root : roots) {
      if (!ahead->addRoot(*root))
        (void)stopForTooMany(root->getLoc(), "values");
      if (stopped || failed(numberRegions(*ahead, *root, 0))) {
        ahead.reset();
        return;
      }
    }
    if (writing.block)
      writing.aheadNumbers = ahead->findBlock(writing.block);
  }
  // Numbers what the regions of `op` hold; a failure, the write stopped,
  // at the first op whose regions nest too deep or that numbers too much.
  LogicalResult numberRegions(ValueNumbering &numbers, Operation &op, unsigned depth) {
    if (op.getNumRegions() && depth >= kMaxRegionDepth) {
      emitNestingError(&op);
      return failure();
    }
    for (Region &region : op.getRegions()) {
      if (!numbers.addRegion(region))
        return stopForTooMany(op.getLoc(), "values");
      for (Block &block : region) {
        ValueNumbering::BlockNumbers *blockNumbers = numbers.addBlock(block);
        if (!blockNumbers)
          return stopForTooMany(op.getLoc(), "operations");
        for (Operation &nested : block) {
          if (!numbers.addOp(*blockNumbers, nested))
            return stopForTooMany(nested.getLoc(), "values");
          if (failed(numberRegions(numbers, nested, depth + 1)))
            return failure();
        }
      }
    }
    return success();
  }

  void writeValue(EncodingEmitter &out, Value value, Location loc) {
    std::optional<uint32_t> id = getValueNumber(value);
    if (!id) {
      // (Unless the numbering found IR too deep to write.)
      if (!stopped)
        state.emitError(loc) << "operand is not defined in the IR being written";
      out.emitVarInt(0);
      return;
    }
    out.emitVarInt(*id);
  }

  void writeSuccessor(EncodingEmitter &out, Block *successor, Location loc) {
    auto it = blockIDs.find(successor);
    if (it == blockIDs.end()) {
      state.emitError(loc) << "successor is not a block of the operation's region";
      out.emitVarInt(0);
      return;
    }
    out.emitVarInt(it->second);
  }

  // The blocks with their arguments first, so that successors and values
  // defined further down can be referred to, then the ops of each block.
  // `depth` is that of the region's op.
  void writeRegion(EncodingEmitter &out, Region &region, unsigned depth) {
    if (!numbering.addRegion(region)) {
      (void)stopForTooMany(region.getParentOp()->getLoc(), "values");
      return;
    }
    uint64_t numBlocks = region.getBlocks().size();
    out.emitVarInt(numBlocks);
    uint64_t blockIndex = 0;
    for (Block &block : region) {
      blockIDs.try_emplace(&block, blockIndex++);
      out.emitVarInt(block.getNumArguments());
      for (BlockArgument arg : block.getArguments()) {
        out.emitVarInt(state.getTypeIndex(arg.getType(), arg.getLoc()));
        writeLocation(out, arg.getLoc());
      }
    }
    for (Block &block : region) {
      ValueNumbering::BlockNumbers *numbers = numbering.addBlock(block);
      if (!numbers) {
        (void)stopForTooMany(region.getParentOp()->getLoc(), "operations");
        return;
      }
      reserveFor(*numbers, out);
      out.emitVarInt(numbers->numOps);
      WritingBlock outer = writing;
      writing = {&block, numbers, ahead ? ahead->findBlock(&block) : nullptr};
      for (Operation &op : block) {
        if (!numbering.addOp(*numbers, op)) {
          (void)stopForTooMany(op.getLoc(), "values");
          break;
        }
        writeOp(out, &op, depth + 1);
        if (stopped)
          break;
      }
      writing = outer;
      if (stopped)
        return;
    }
  }

  // The block whose ops are being written, its numbers, and its numbers in
  // `ahead` when that was made before the block was entered or while it
  // was written.
  struct WritingBlock {
    const Block *block = nullptr;
    const ValueNumbering::BlockNumbers *numbers = nullptr;
    const ValueNumbering::BlockNumbers *aheadNumbers = nullptr;
  };

  WriterState &state;
  ArrayRef<Operation *> roots;
  // The values written so far, numbered 0 on in the reader's order of
  // definition.
  ValueNumbering numbering;
  // Every value of the IR written, once a use ahead of its definition asked
  // for it.
  std::unique_ptr<ValueNumbering> ahead;
  // The entries the tables have room for.
  size_t reservedEntries = 0;
  // Set when an op nests too deep: nothing more is written.
  bool stopped = false;
  tarn::DenseMap<Block *, uint64_t> blockIDs;
  // Set while a block's ops are written.
  WritingBlock writing;
};

void writeBytes(raw_ostream &os, const EncodingEmitter &bytes) {
  os.write(reinterpret_cast<const char *>(bytes.data().data()), bytes.size());
}

// A section straight to the stream: its id, its length, then its parts in
// order (the big sections are not copied into a file image first).
void writeSection(raw_ostream &os, SectionID id, std::initializer_list<const EncodingEmitter *> parts) {
  size_t length = 0;
  for (const EncodingEmitter *part : parts)
    length += part->size();
  EncodingEmitter head;
  head.emitByte(uint8_t(id));
  head.emitVarInt(length);
  writeBytes(os, head);
  for (const EncodingEmitter *part : parts)
    writeBytes(os, *part);
}

} // namespace

namespace {
LogicalResult writeFile(ArrayRef<Operation *> roots, VEXOContext *context, Location errorLoc, raw_ostream &os,
                        const BytecodeWriterConfig &config) {
  int64_t version = config.getDesiredBytecodeVersion();
  if (version < kBytecodeMinimumVersion || version > kBytecodeCurrentVersion)
    return emitError(errorLoc) << "cannot write bytecode version " << version << ": this writer writes versions "
                                   << kBytecodeMinimumVersion << " to " << kBytecodeCurrentVersion;

  WriterState state(version, context);
  EncodingEmitter ir;
  IRWriter irWriter(state);
  if (failed(irWriter.write(roots, ir)))
    return failure();
  // The IR section begins with the number of values, known once its ops
  // are written.
  EncodingEmitter irHead;
  irHead.emitVarInt(irWriter.getNumValues());
  irHead.emitVarInt(roots.size());

  EncodingEmitter opNames;
  opNames.emitVarInt(state.dialects.size());
  for (uint64_t dialect : state.dialects)
    opNames.emitVarInt(dialect);
  opNames.emitVarInt(state.opNames.size());
  for (auto [dialect, name] : state.opNames) {
    opNames.emitVarInt(dialect);
    opNames.emitVarInt(name);
  }

  EncodingEmitter strings;
  state.strings.emit(strings);

  EncodingEmitter numEntries;
  numEntries.emitVarInt(state.entryKeys.size());

  EncodingEmitter header;
  header.emitBytes(StringRef(kMagic, sizeof(kMagic)));
  header.emitVarInt(uint64_t(version));
  writeBytes(os, header);
  writeSection(os, SectionID::Strings, {&strings});
  writeSection(os, SectionID::OpNames, {&opNames});
  writeSection(os, SectionID::Entries, {&numEntries, &state.entries});
  writeSection(os, SectionID::IR, {&irHead, &ir});
  return success();
}
} // namespace

LogicalResult vexo::writeBytecodeToFile(Operation *op, raw_ostream &os, const BytecodeWriterConfig &config) {
  return writeFile(ArrayRef<Operation *>(op), op->getContext(), op->getLoc(), os, config);
}

LogicalResult vexo::writeBytecodeToFile(Block *block, raw_ostream &os, const BytecodeWriterConfig &config) {
  SmallVector<Operation *, 8> roots;
  for (Operation &op : *block)
    roots.push_back(&op);
  // Errors are reported at the block's op, else at its first op. A detached
  // empty block has neither: only a bad version can fail it, silently.
  Operation *anchor = block->getParentOp() ? block->getParentOp() : (roots.empty() ? nullptr : roots.front());
  if (!anchor) {
    int64_t version = config.getDesiredBytecodeVersion();
    if (version < kBytecodeMinimumVersion || version > kBytecodeCurrentVersion)
      return failure();
  }
  return writeFile(roots, anchor ? anchor->getContext() : nullptr, anchor ? anchor->getLoc() : Location(), os, config);
}
