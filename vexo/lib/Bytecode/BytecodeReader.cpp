// The bytecode reader. It checks the header, splits the sections, reads the
// string and name tables, and builds the operations into a scratch block
// that is spliced into the caller's block only when everything has been
// read. Type, attribute and location entries are resolved once each, in
// file order, before the operations (an entry refers only to earlier ones,
// so this never recurses); operations then refer to them by index.
//
// Nothing in the file is trusted. Counts are checked against the bytes that
// remain (each item takes at least one byte) before anything is allocated;
// indices are checked against their tables; regions nest at most
// kMaxRegionDepth deep. Uses of values defined further down are bound to
// placeholders that the definition replaces; one left unresolved at the end
// is an error. On any failure the partly built IR is torn down.
#include "vexo/Bytecode/BytecodeReader.h"

#include "BuiltinBytecode.h"
#include "BytecodeEncoding.h"
#include "../IR/StorageReserve.h"
#include "../IR/UniquedLookup.h"

#include "vexo/AsmParser/AsmParser.h"
#include "vexo/Bytecode/BytecodeImplementation.h"
#include "vexo/Bytecode/BytecodeWriter.h"
#include "vexo/IR/BuiltinAttributes.h"
#include "vexo/IR/BuiltinTypes.h"
#include "vexo/IR/Dialect.h"
#include "vexo/IR/Operation.h"
#include "vexo/IR/VEXOContext.h"
#include "vexo/Interfaces/BytecodeOpInterface.h"

#include "tarn/DenseMap.h"
#include "tarn/SmallVector.h"

#include <algorithm>
#include <cassert>
#include <cstring>
#include <new>
#include <optional>
#include <vector>

using namespace vexo;
using namespace vexo::bytecode;
using namespace tarn;

bool vexo::isBytecode(StringRef buffer) {
  return buffer.size() >= sizeof(kMagic) && std::memcmp(buffer.data(), kMagic, sizeof(kMagic)) == 0;
}

namespace {

// Tables grow as they are read; a count only bounds them, and reserves no
// more than this up front.
constexpr uint64_t kMaxReserve = 1 << 16;

// An operation state made only when it is needed: making one for every op
// (most of which have no properties to read into it) costs.
class LazyOperationState {
public:
  LazyOperationState() = default;
  LazyOperationState(const LazyOperationState &) = delete;
  LazyOperationState &operator=(const LazyOperationState &) = delete;
  ~LazyOperationState() {
    if (state)
      state->~OperationState();
  }
  OperationState &emplace(Location loc, OperationName name) {
    state = new (storage) OperationState(loc, name);
    return *state;
  }
  explicit operator bool() const { return state != nullptr; }
  OperationState *operator->() const { return state; }

private:
  alignas(OperationState) unsigned char storage[sizeof(OperationState)];
  OperationState *state = nullptr;
};

// Properties of one op, read before the op exists: made by the op's hooks
// in storage the reader keeps for every op instead of on the heap for each.
// They are copied into the op when it is created, and destroyed right after,
// before any nested op reuses the storage.
class ScratchProperties {
public:
  explicit ScratchProperties(std::vector<uint64_t> &storage) : storage(storage) {}
  ScratchProperties(const ScratchProperties &) = delete;
  ScratchProperties &operator=(const ScratchProperties &) = delete;
  ~ScratchProperties() { reset(); }

  // Default properties of `name` (registered, with properties of its own).
  PropertyRef make(OperationName name) {
    reset();
    size_t words = name.getPropertiesStorageSize() / 8 + 1;
    if (storage.size() < words)
      storage.resize(words);
    name.initOpProperties(storage.data(), nullptr);
    owner = name;
    return PropertyRef(storage.data(), name.getPropertiesTypeID());
  }
  void reset() {
    if (owner) {
      owner->destroyOpProperties(storage.data());
      owner.reset();
    }
  }

private:
  std::vector<uint64_t> &storage;
  std::optional<OperationName> owner;
};

// A resolved entry of the type and attribute table, one word per entry of
// a file (nearly one per op): the storage of its type or attribute, with
// what ops ask of most entries (its kind; is it a location, a dictionary?)
// in the low bits that the storage's alignment leaves free. It is answered
// once at resolution, so reading an op does not touch the storage of its
// location and attributes. How deep an entry nests is kept apart
// (`ReaderState::entryDepths`): only entries that refer to others read it.
class Entry {
public:
  Entry() = default;
  Entry(EntryKind kind, const void *handle, bool isLocation, bool isDictionary)
      : bits(reinterpret_cast<uintptr_t>(handle) | (kind == EntryKind::Type ? kType : 0) |
             (isLocation ? kLocation : 0) | (isDictionary ? kDictionary : 0)) {
    assert(!(reinterpret_cast<uintptr_t>(handle) & kFlags) && "storage aligned to fewer than 8 bytes");
  }
  const void *handle() const { return reinterpret_cast<const void *>(bits & ~kFlags); }
  EntryKind kind() const { return bits & kType ? EntryKind::Type : EntryKind::Attribute; }
  bool isLocation() const { return bits & kLocation; }
  bool isDictionary() const { return bits & kDictionary; }

private:
  static constexpr uintptr_t kType = 1, kLocation = 2, kDictionary = 4, kFlags = 7;
  static_assert(alignof(TypeStorage) > kFlags && alignof(AttributeStorage) > kFlags,
                "the flags need three free bits of every storage's address");
  uintptr_t bits = 0;
};

// An op name of the file, with what reading its ops asks of it, looked up
// once per name rather than once per op.
struct OpNameEntry {
  OperationName name;
  // The op's bytecode hooks; null where it has none.
  const vexo::detail::BytecodeOpInterfaceTraits::Concept *hooks = nullptr;
  // Whether the op has properties storage of its own (registered, with a
  // size), and whether its hooks read into that storage directly.
  bool hasPropertiesStorage = false;
  bool readsInPlace = false;
};

// A location or an integer entry, decoded but not yet looked up in the
// context: the entries section decodes each entry once, a few entries
// before it resolves it, so that the lookup can be started early.
struct CommonEntry {
  enum class Kind : uint8_t { None, Location, Integer };
  Kind kind = Kind::None;
  // A location's fields.
  StringAttr filename;
  unsigned line = 0, column = 0;
  // An integer's type (of `width` bits, at most 64), the entry's depth and
  // the value: its low `width` bits, as an APInt of the type keeps them.
  IntegerType type;
  unsigned width = 0, depth = 1;
  uint64_t word = 0;
  // The hash of the key, from the start of its lookup.
  uint64_t hash = 0;
  // Where the entry ends in the section.
  const uint8_t *next = nullptr;
};

// What one read shares: the file's tables and where errors are reported.
class ReaderState {
public:
  ReaderState(VEXOContext *context, Location fileLoc) : context(context), fileLoc(fileLoc) {}

  VEXOContext *context;
  Location fileLoc;
  int64_t version = 0;
  std::vector<StringRef> strings;
  std::vector<StringAttr> stringAttrs;
  std::vector<StringRef> dialectNames;
  std::vector<OpNameEntry> opNames;
  // The entries, resolved in file order as the section is read: an entry
  // refers only to earlier ones, so resolving never recurses.
  std::vector<Entry> entries;
  // How deep each entry nests through other entries, less one (at most
  // kMaxEntryDepth, so a byte holds it).
  std::vector<uint8_t> entryDepths;
  static_assert(kMaxEntryDepth <= 256, "entry depths are kept in a byte");
  unsigned depthOf(uint64_t index) const { return unsigned(entryDepths[size_t(index)]) + 1; }
  void addEntry(Entry entry, unsigned depth) {
    entries.push_back(entry);
    entryDepths.push_back(uint8_t(depth - 1));
  }
  // The sizes of the tables, kept where the ops read them for every index
  // they check; set once the table is read.
  uint64_t numOpNames = 0;
  uint64_t numEntries = 0;

  // Resolves the entry `index`, held in `bytes` at `offset` of the file
  // (where its tag stands, after its length): a fault in a field is
  // reported at the field's byte, one of the whole entry at its tag.
  LogicalResult resolveEntry(uint64_t index, ArrayRef<uint8_t> bytes, size_t offset, Entry &resolved,
                             unsigned &depth);
  LogicalResult checkReadable(uint64_t index, size_t offset, bool isType, const void *handle);
  // The entries that nearly every file is made of, locations and integers,
  // are decoded straight from their bytes: true when `bytes` is one of
  // them, well formed, with an integer's type among the first `typeLimit`
  // entries. Anything else is left to `resolveEntry`, which reports what is
  // wrong. Inline: it runs for nearly every entry.
  [[gnu::always_inline]] inline bool decodeCommonEntry(ArrayRef<uint8_t> bytes, uint64_t typeLimit,
                                                       CommonEntry &decoded);
  // What `ShortEntryFields` decoded last, checked once for the entries
  // that share it (the locations of a file mostly name one file, its
  // integers mostly have one type): the string index of the last location's
  // file, and the entry index, type, depth and width of the last integer's
  // type.
  uint64_t lastFilenameIndex = ~uint64_t(0);
  StringAttr lastFilename;
  uint64_t lastIntegerTypeIndex = ~uint64_t(0);
  IntegerType lastIntegerType;
  unsigned lastIntegerTypeDepth = 0, lastIntegerTypeWidth = 0;
  // Hashes the key of `decoded`, to be resolved soon, and starts its
  // lookup: the slot where the probe begins is loaded meanwhile.
  [[gnu::always_inline]] void startLookup(CommonEntry &decoded) {
    if (decoded.kind == CommonEntry::Kind::Location)
      decoded.hash = vexo::detail::startFileLineColLoc(context, decoded.filename, decoded.line, decoded.column);
    else
      decoded.hash = vexo::detail::startWordInteger(context, decoded.type, decoded.word, decoded.width);
  }
  // The entry that `decoded` describes, its lookup started, looked up in the
  // context: the same storage as `FileLineColLoc::get` and
  // `IntegerAttr::get` give.
  [[gnu::always_inline]] Entry resolveCommonEntry(const CommonEntry &decoded, unsigned &depth) {
    if (decoded.kind == CommonEntry::Kind::Location) {
      depth = 1;
      return Entry(EntryKind::Attribute,
                   vexo::detail::lookUpFileLineCol(context, decoded.filename, decoded.line, decoded.column,
                                                   decoded.hash)
                       .getAsOpaquePointer(),
                   /*isLocation=*/true, /*isDictionary=*/false);
    }
    depth = decoded.depth;
    return Entry(EntryKind::Attribute,
                 vexo::detail::lookUpWordInteger(context, decoded.type, decoded.word, decoded.width, decoded.hash)
                     .getAsOpaquePointer(),
                 /*isLocation=*/false, /*isDictionary=*/false);
  }

  // Errors reported through this reader, so that a hook that fails without
  // saying why still gets a diagnostic.
  unsigned numErrors = 0;

  InFlightDiagnostic emitError(size_t offset) {
    ++numErrors;
    return vexo::emitError(fileLoc) << "malformed bytecode at offset " << offset << ": ";
  }
  // The failure of a primitive read of `reader`. Errors are rare: their
  // reporting stays out of the reading paths.
  // By value: a reader whose address is never taken can stay in
  // registers in the reading loops.
  [[gnu::noinline, gnu::cold]] LogicalResult emitReadError(EncodingReader reader) {
    return emitError(reader.offset()) << describeReadError(reader.lastError());
  }
  [[gnu::noinline, gnu::cold]] LogicalResult emitIndexError(size_t offset, const char *what, uint64_t index,
                                                            uint64_t limit) {
    return emitError(offset) << what << " index " << index << " out of range (" << limit << " available)";
  }

  LogicalResult readVarInt(EncodingReader &reader, uint64_t &value) {
    if (!reader.readVarInt(value))
      return emitReadError(reader);
    return success();
  }
  LogicalResult readCount(EncodingReader &reader, uint64_t &count, size_t minBytesPerItem) {
    if (!reader.readCount(count, minBytesPerItem))
      return emitReadError(reader);
    return success();
  }
  LogicalResult readIndex(EncodingReader &reader, uint64_t &index, uint64_t limit, const char *what) {
    // The offset is worked out only for an error.
    const uint8_t *start = reader.position();
    if (!reader.readIndexVarInt(index))
      return emitReadError(reader);
    if (index >= limit)
      return emitIndexError(reader.offsetOf(start), what, index, limit);
    return success();
  }

  LogicalResult readString(EncodingReader &reader, StringRef &result) {
    uint64_t index;
    if (failed(readIndex(reader, index, strings.size(), "string")))
      return failure();
    result = strings[index];
    return success();
  }
  // The same as a string attribute, made once per string.
  LogicalResult readStringAttr(EncodingReader &reader, StringAttr &result) {
    uint64_t index;
    if (failed(readIndex(reader, index, strings.size(), "string")))
      return failure();
    result = getStringAttr(index);
    return success();
  }
  StringAttr getStringAttr(uint64_t index) {
    if (!stringAttrs[size_t(index)])
      stringAttrs[size_t(index)] = StringAttr::get(context, strings[size_t(index)]);
    return stringAttrs[size_t(index)];
  }

  // An entry index below `limit` that holds a `kind`.
  // `depth`, when given, is raised to the depth of the entry read.
  LogicalResult readEntry(EncodingReader &reader, EntryKind kind, uint64_t limit, const void *&handle,
                          unsigned *depth = nullptr) {
    const uint8_t *start = reader.position();
    uint64_t index;
    if (failed(readIndex(reader, index, limit, kind == EntryKind::Type ? "type" : "attribute")))
      return failure();
    Entry entry = entries[size_t(index)];
    if (entry.kind() != kind)
      return emitKindError(reader.offsetOf(start), index, kind);
    handle = entry.handle();
    if (depth)
      *depth = std::max(*depth, depthOf(index));
    return success();
  }
  [[gnu::noinline, gnu::cold]] LogicalResult emitKindError(size_t offset, uint64_t index, EntryKind kind) {
    return emitError(offset) << "entry " << index << " is not " << (kind == EntryKind::Type ? "a type" : "an attribute");
  }
  LogicalResult readAttribute(EncodingReader &reader, uint64_t limit, Attribute &attr, unsigned *depth = nullptr) {
    const void *handle;
    if (failed(readEntry(reader, EntryKind::Attribute, limit, handle, depth)))
      return failure();
    attr = Attribute::getFromOpaquePointer(handle);
    return success();
  }
  LogicalResult readType(EncodingReader &reader, uint64_t limit, Type &type, unsigned *depth = nullptr) {
    const void *handle;
    if (failed(readEntry(reader, EntryKind::Type, limit, handle, depth)))
      return failure();
    type = Type::getFromOpaquePointer(handle);
    return success();
  }
  // An attribute entry whose `flag` is set, as T.
  template <bool (Entry::*flag)() const, typename T>
  LogicalResult readFlaggedAttribute(EncodingReader &reader, T &result, const char *what) {
    const uint8_t *start = reader.position();
    uint64_t index;
    if (failed(readIndex(reader, index, numEntries, "attribute")))
      return failure();
    Entry entry = entries[size_t(index)];
    if (!(entry.*flag)())
      return emitUnexpectedEntry(reader.offsetOf(start), what, entry);
    result = T(static_cast<const AttributeStorage *>(entry.handle()));
    return success();
  }
  [[gnu::noinline, gnu::cold]] LogicalResult emitUnexpectedEntry(size_t offset, const char *what, Entry entry) {
    InFlightDiagnostic diag = emitError(offset);
    diag << "expected " << what << ", but got: ";
    if (entry.kind() == EntryKind::Type)
      diag << Type::getFromOpaquePointer(entry.handle());
    else
      diag << Attribute::getFromOpaquePointer(entry.handle());
    return diag;
  }
  LogicalResult readLocation(EncodingReader &reader, LocationAttr &result) {
    return readFlaggedAttribute<&Entry::isLocation>(reader, result, "a location");
  }
  LogicalResult readDictionary(EncodingReader &reader, DictionaryAttr &result) {
    return readFlaggedAttribute<&Entry::isDictionary>(reader, result, "a dictionary");
  }
};

// The reader handed to op property hooks and to entry decoders. References
// to entries must lie below `entryLimit`, which keeps the entry table free
// of cycles. An entry decoder's reader keeps the depth of the entries read
// (`getNestedDepth`); an op's properties need none.
class EncodingReaderImpl final : public DialectBytecodeReader {
public:
  enum class Depth : bool { Untracked, Tracked };
  EncodingReaderImpl(ReaderState &state, EncodingReader &reader, uint64_t entryLimit, Depth depth = Depth::Tracked)
      : state(state), reader(reader), entryLimit(entryLimit), tracksDepth(depth == Depth::Tracked) {}

  InFlightDiagnostic emitError(const Twine &message) const override {
    ++state.numErrors;
    return vexo::emitError(state.fileLoc, message);
  }
  int64_t getBytecodeVersion() const override { return state.version; }
  VEXOContext *getContext() const override { return state.context; }

  // Nearly every attribute read (the attributes of an op's properties)
  // names an attribute entry by an index of at most three bytes: it is taken
  // here, straight from the bytes. Anything else goes to `readAnyAttribute`,
  // which reads the same index the general way and reports what is wrong.
  LogicalResult readAttribute(Attribute &result) override {
    const uint8_t *p = reader.position(), *end = p + reader.remaining();
    uint64_t index;
    if (readShortVarInt(p, end, index) && index < entryLimit) {
      Entry entry = state.entries[size_t(index)];
      if (entry.kind() == EntryKind::Attribute) {
        reader.moveTo(p);
        if (tracksDepth)
          nestedDepth = std::max(nestedDepth, state.depthOf(index));
        result = Attribute::getFromOpaquePointer(entry.handle());
        return success();
      }
    }
    return readAnyAttribute(result);
  }
  LogicalResult readOptionalAttribute(Attribute &result) override {
    size_t offset = reader.offset();
    uint64_t encoded;
    if (failed(state.readVarInt(reader, encoded)))
      return failure();
    if (encoded == 0) {
      result = Attribute();
      return success();
    }
    uint64_t index = encoded - 1;
    if (index >= entryLimit)
      return state.emitError(offset) << "invalid attribute index " << index;
    if (state.entries[index].kind() != EntryKind::Attribute)
      return state.emitError(offset) << "entry " << index << " is not an attribute";
    result = Attribute::getFromOpaquePointer(state.entries[index].handle());
    if (tracksDepth)
      nestedDepth = std::max(nestedDepth, state.depthOf(index));
    return success();
  }
  LogicalResult readType(Type &result) override { return state.readType(reader, entryLimit, result, depthSink()); }
  LogicalResult readVarInt(uint64_t &result) override { return state.readVarInt(reader, result); }
  LogicalResult readSignedVarInt(int64_t &result) override {
    if (!reader.readSignedVarInt(result))
      return state.emitReadError(reader);
    return success();
  }
  LogicalResult readString(StringRef &result) override { return state.readString(reader, result); }
  LogicalResult readStringAttr(StringAttr &result) override { return state.readStringAttr(reader, result); }
  LogicalResult readBlob(ArrayRef<char> &result) override {
    ArrayRef<uint8_t> bytes;
    if (!reader.readBlob(bytes))
      return state.emitReadError(reader);
    result = ArrayRef<char>(reinterpret_cast<const char *>(bytes.data()), bytes.size());
    return success();
  }

  using DialectBytecodeReader::readAttribute;
  using DialectBytecodeReader::readOptionalAttribute;
  using DialectBytecodeReader::readType;

  // The deepest entry read so far.
  unsigned getNestedDepth() const { return nestedDepth; }

protected:
  uint64_t remainingBytes() const override { return reader.remaining(); }

private:
  [[gnu::noinline]] LogicalResult readAnyAttribute(Attribute &result) {
    return state.readAttribute(reader, entryLimit, result, depthSink());
  }
  unsigned *depthSink() { return tracksDepth ? &nestedDepth : nullptr; }

  ReaderState &state;
  EncodingReader &reader;
  uint64_t entryLimit;
  bool tracksDepth;
  unsigned nestedDepth = 0;
};

//===----------------------------------------------------------------------===//
// Header and tables
//===----------------------------------------------------------------------===//

// An op record, in file order: the op's name, its mask, its location, then
// what the mask says it holds: its discardable attributes, its properties
// (written by its hooks, or as a dictionary), its results' types, its
// operands, its successors and the count of its regions, whose blocks
// follow its results' definitions. The types, operands and successors go
// into the reader's scratch arrays.
struct OpRecord {
  const OpNameEntry *opName = nullptr;
  uint8_t mask = 0;
  LocationAttr loc;
  DictionaryAttr attrs;
  DictionaryAttr dictProperties;
  uint64_t numResults = 0, numOperands = 0, numSuccessors = 0, numRegions = 0;
};

class BytecodeReader {
public:
  BytecodeReader(StringRef buffer, const ParserConfig &config, Location fileLoc)
      : buffer(buffer), config(config), state(config.getContext(), fileLoc) {}

  LogicalResult read(Block *block);

private:
  LogicalResult readHeader(EncodingReader &file);
  LogicalResult readSection(EncodingReader &file, SectionID id, EncodingReader &section);
  LogicalResult readStrings(EncodingReader &section);
  LogicalResult readOpNames(EncodingReader &section);
  LogicalResult readEntries(EncodingReader &section);
  // Checked at the end of every op's properties: the test is inline, the
  // report out of the way.
  LogicalResult expectEnd(const EncodingReader &reader, const char *what) {
    if (!reader.atEnd())
      return emitTrailingBytes(reader, what);
    return success();
  }
  [[gnu::noinline, gnu::cold]] LogicalResult emitTrailingBytes(EncodingReader reader, const char *what) {
    return state.emitError(reader.offset()) << "unexpected bytes at the end of " << what;
  }

  // IR.
  LogicalResult readIR(EncodingReader &section, Block *scratch);
  // An op: by the fast path when it can, else the general way. The fast
  // path has a small frame of its own, so that the ops it reads do not pay
  // for the general reader's.
  LogicalResult readOp(EncodingReader &reader, Block *block, ArrayRef<Block *> regionBlocks, unsigned depth) {
    LogicalResult simple = success();
    if (readSimpleOp(reader, block, simple))
      return simple;
    return readGeneralOp(reader, block, regionBlocks, depth);
  }
  [[gnu::noinline]] bool readSimpleOp(EncodingReader &reader, Block *block, LogicalResult &result);
  [[gnu::noinline]] LogicalResult readGeneralOp(EncodingReader &reader, Block *block, ArrayRef<Block *> regionBlocks,
                                                unsigned depth);
  // The layout of an op record, read through `Fields`, one of the two
  // field readers below: each reads the fields of the parts it names in
  // `Fields::kParts`, and its `readMask` refuses a record with others.
  template <typename Fields> LogicalResult readOpRecord(Fields &fields, OpRecord &record);
  class CheckedOpFields;
  class ShortOpFields;
  LogicalResult readRegion(EncodingReader &reader, Region &region, unsigned depth);
  LogicalResult readValue(EncodingReader &reader, Value &value) {
    uint64_t id;
    if (failed(state.readIndex(reader, id, numValues, "value")))
      return failure();
    if (id < values.size()) {
      value = values[size_t(id)];
      return success();
    }
    return readForwardValue(id, value);
  }
  LogicalResult readForwardValue(uint64_t id, Value &value);
  // Values are defined in order; only a use read ahead of its definition
  // (a placeholder waits for it) takes the slow path.
  [[gnu::always_inline]] LogicalResult defineValue(EncodingReader &reader, Value value) {
    if (values.size() < numValues && forwardRefs.empty()) {
      values.push_back(value);
      return success();
    }
    return defineValueSlow(reader, value);
  }
  LogicalResult defineValueSlow(EncodingReader &reader, Value value);
  LogicalResult readProperties(EncodingReader &reader, const OpNameEntry &opName, Location loc,
                               LazyOperationState &opState, ScratchProperties &scratch, PropertyRef &properties);
  LogicalResult readPropertiesInPlace(const OpNameEntry &opName, ArrayRef<uint8_t> bytes, size_t offset,
                                      size_t bytesOffset, void *properties);
  [[gnu::noinline, gnu::cold]] LogicalResult emitPropertiesFailure(OperationName name, size_t offset,
                                                                   unsigned errorsBefore);
  void applyDiscardableAttrs(Operation *op, DictionaryAttr attrs);
  void discard(Block *scratch);

  StringRef buffer;
  const ParserConfig &config;
  ReaderState state;

  // Values by number, as they are defined; at most `numValues` of them.
  std::vector<Value> values;
  uint64_t numValues = 0;
  tarn::DenseMap<uint64_t, Operation *> forwardRefs;
  OperationName forwardRefName;
  // What an op without discardable attributes holds, made once per read.
  DictionaryAttr emptyDictionary;
  SmallVector<Type, 4> types;
  SmallVector<Value, 4> operands;
  SmallVector<Block *, 2> successors;
  // The storage of `ScratchProperties`.
  std::vector<uint64_t> propertiesStorage;
  // The reader that in-place hooks read an op's properties through, made
  // once the entries are known: each op only points `propertiesBytes` at
  // its own bytes (hooks read nothing but their own properties, so one
  // reader serves every op).
  EncodingReader propertiesBytes;
  std::optional<EncodingReaderImpl> propertiesReader;
};

LogicalResult BytecodeReader::readHeader(EncodingReader &file) {
  ArrayRef<uint8_t> magic;
  if (!file.readBytes(sizeof(kMagic), magic) || std::memcmp(magic.data(), kMagic, sizeof(kMagic)) != 0)
    return vexo::emitError(state.fileLoc) << "input is not a bytecode file (no magic number)";
  uint64_t version;
  if (failed(state.readVarInt(file, version)))
    return failure();
  if (version < uint64_t(kBytecodeMinimumVersion) || version > uint64_t(kBytecodeCurrentVersion))
    return vexo::emitError(state.fileLoc)
           << "bytecode version " << version << " is not supported: the current version is "
           << kBytecodeCurrentVersion << " (versions " << kBytecodeMinimumVersion << " to "
           << kBytecodeCurrentVersion << " can be read)";
  state.version = int64_t(version);
  return success();
}

LogicalResult BytecodeReader::readSection(EncodingReader &file, SectionID id, EncodingReader &section) {
  size_t offset = file.offset();
  uint8_t actual;
  if (!file.readByte(actual))
    return state.emitError(offset) << "missing the " << getSectionName(id) << " section";
  if (actual != uint8_t(id))
    return state.emitError(offset) << "expected the " << getSectionName(id) << " section (id " << unsigned(id)
                                   << "), but found id " << unsigned(actual);
  uint64_t length;
  if (failed(state.readVarInt(file, length)))
    return failure();
  if (length > file.remaining())
    return state.emitError(offset) << "the " << getSectionName(id) << " section is " << length
                                   << " bytes long, but only " << file.remaining() << " remain";
  file.readSubReader(size_t(length), section);
  return success();
}

LogicalResult BytecodeReader::readStrings(EncodingReader &section) {
  uint64_t count;
  if (failed(state.readCount(section, count, /*minBytesPerItem=*/1)))
    return failure();
  state.strings.reserve(size_t(std::min<uint64_t>(count, kMaxReserve)));
  for (uint64_t i = 0; i < count; ++i) {
    ArrayRef<uint8_t> bytes;
    if (!section.readBlob(bytes))
      return state.emitReadError(section);
    state.strings.push_back(toStringRef(bytes));
  }
  state.stringAttrs.assign(state.strings.size(), StringAttr());
  return expectEnd(section, "the strings section");
}

LogicalResult BytecodeReader::readOpNames(EncodingReader &section) {
  VEXOContext *context = state.context;
  uint64_t numDialects;
  if (failed(state.readCount(section, numDialects, /*minBytesPerItem=*/1)))
    return failure();
  for (uint64_t i = 0; i < numDialects; ++i) {
    StringRef name;
    if (failed(state.readString(section, name)))
      return failure();
    state.dialectNames.push_back(name);
    // Loading may fail for an unknown dialect; whatever needs it reports.
    context->getOrLoadDialect(name);
  }

  uint64_t numNames;
  if (failed(state.readCount(section, numNames, /*minBytesPerItem=*/2)))
    return failure();
  state.opNames.reserve(size_t(std::min<uint64_t>(numNames, kMaxReserve)));
  for (uint64_t i = 0; i < numNames; ++i) {
    size_t offset = section.offset();
    uint64_t dialect;
    StringRef name;
    if (failed(state.readIndex(section, dialect, state.dialectNames.size(), "dialect")) ||
        failed(state.readString(section, name)))
      return failure();
    // A registered dialect that the context has not loaded yet is loaded
    // here, as the text parser does.
    if (size_t dot = name.find('.'); dot != StringRef::npos && !context->getLoadedDialect(name.take_front(dot)))
      (void)context->getOrLoadDialect(name.take_front(dot));
    OperationName opName(name, context);
    if (!opName.isRegistered()) {
      Dialect *owner = opName.getDialect();
      if (!context->allowsUnregisteredDialects() && !(owner && owner->allowsUnknownOperations()))
        return state.emitError(offset) << "operation '" << name << "' is not registered in this context";
    }
    OpNameEntry entry;
    entry.name = opName;
    entry.hooks = opName.getInterface<BytecodeOpInterface>();
    entry.hasPropertiesStorage = opName.isRegistered() && opName.getPropertiesStorageSize();
    entry.readsInPlace = entry.hasPropertiesStorage && entry.hooks && entry.hooks->readsPropertiesInPlace();
    state.opNames.push_back(entry);
  }
  state.numOpNames = state.opNames.size();
  return expectEnd(section, "the operation names section");
}

// Reads and resolves the entries, in order.
LogicalResult BytecodeReader::readEntries(EncodingReader &section) {
  uint64_t count;
  // An entry takes at least its length and its tag.
  if (failed(state.readCount(section, count, /*minBytesPerItem=*/2)))
    return failure();
  // Nearly every entry becomes a new location or attribute of the context:
  // count them first (only the entries that are there, so a forged count
  // reserves nothing) and let the context's tables, and the entry table,
  // grow once. Only a hint: the count stops at an entry longer than 2 MiB
  // (a length of more than three bytes), or at a malformed one.
  {
    const uint8_t *p = section.position(), *end = p + section.remaining();
    size_t locations = 0, integers = 0, others = 0;
    uint64_t size;
    for (uint64_t i = 0; i < count && readShortVarInt(p, end, size) && size <= uint64_t(end - p); ++i, p += size) {
      // A location takes at least five bytes (tag, code, file, line and
      // column), an integer four (tag, code, type and value).
      uint8_t code = size >= 4 && p[0] == makeEntryTag(EntryKind::Attribute, EntryEncoding::Builtin) ? p[1] : 0xFF;
      if (code == uint8_t(BuiltinAttrCode::FileLineColLoc) && size >= 5)
        ++locations;
      else if (code == uint8_t(BuiltinAttrCode::Integer))
        ++integers;
      else
        ++others;
    }
    vexo::detail::reserveUniquedStorage(state.context, locations, integers, others);
    state.entries.reserve(locations + integers + others);
    state.entryDepths.reserve(locations + integers + others);
  }
  // Each location and integer is decoded `kLookAhead` entries before it is
  // resolved, through a second cursor, and its lookup started, so that the
  // cache misses of a large table overlap; what was decoded is kept for its
  // resolution. The second cursor walks the bytes itself, as the count
  // above does; once it fails (the section is malformed, or an entry is
  // longer than 2 MiB) it stops, and the entries after are decoded as they
  // are resolved.
  constexpr uint64_t kLookAhead = 8;
  CommonEntry decodedAhead[kLookAhead];
  const uint8_t *ahead = section.position(), *const sectionEnd = ahead + section.remaining();
  auto lookAhead = [&](uint64_t index) __attribute__((always_inline)) {
    CommonEntry &decoded = decodedAhead[index % kLookAhead];
    decoded.kind = CommonEntry::Kind::None;
    uint64_t size;
    if (!ahead || !readShortVarInt(ahead, sectionEnd, size) || size > uint64_t(sectionEnd - ahead)) {
      ahead = nullptr;
      return;
    }
    ArrayRef<uint8_t> bytes(ahead, size_t(size));
    ahead += size;
    if (state.decodeCommonEntry(bytes, state.entries.size(), decoded)) {
      decoded.next = ahead;
      state.startLookup(decoded);
    }
  };
  for (uint64_t i = 0; i < kLookAhead && i < count; ++i)
    lookAhead(i);
  for (uint64_t i = 0; i < count; ++i) {
    CommonEntry &decoded = decodedAhead[i % kLookAhead];
    Entry entry;
    unsigned depth = 1;
    if (decoded.kind != CommonEntry::Kind::None) {
      // The look-ahead read this entry, from where the cursor stands.
      section.moveTo(decoded.next);
      entry = state.resolveCommonEntry(decoded, depth);
    } else {
      const uint8_t *start = section.position();
      ArrayRef<uint8_t> bytes;
      if (!section.readBlob(bytes))
        return state.emitError(section.offsetOf(start)) << "entry " << i << " is longer than the data that remains";
      // Not decoded ahead: an integer whose type came less than
      // `kLookAhead` entries before it, or another kind.
      if (state.decodeCommonEntry(bytes, i, decoded)) {
        state.startLookup(decoded);
        entry = state.resolveCommonEntry(decoded, depth);
      } else if (failed(state.resolveEntry(i, bytes, section.offsetOf(bytes.data()), entry, depth)))
        return failure();
    }
    state.addEntry(entry, depth);
    if (i + kLookAhead < count)
      lookAhead(i + kLookAhead);
  }
  state.numEntries = state.entries.size();
  return expectEnd(section, "the types and attributes section");
}

LogicalResult ReaderState::resolveEntry(uint64_t index, ArrayRef<uint8_t> bytes, size_t offset, Entry &resolved,
                                       unsigned &depth) {
  EncodingReader entry(bytes, offset);
  uint8_t tag;
  if (!entry.readByte(tag))
    return emitError(offset) << "entry " << index << " is empty";
  auto kind = EntryKind(tag & 1);
  auto encoding = EntryEncoding(tag >> 1);
  bool isType = kind == EntryKind::Type;
  const void *handle = nullptr;

  switch (encoding) {
  case EntryEncoding::Text: {
    ArrayRef<uint8_t> text;
    entry.readBytes(entry.remaining(), text);
    // The whole text must be the type or attribute.
    if (isType)
      handle = parseType(toStringRef(text), context).getAsOpaquePointer();
    else
      handle = parseAttribute(toStringRef(text), context).getAsOpaquePointer();
    if (!handle)
      return emitError(offset) << "cannot parse the text of entry " << index << ": '" << toStringRef(text) << "'";
    break;
  }
  case EntryEncoding::Builtin:
  case EntryEncoding::Dialect: {
    EncodingReaderImpl reader(*this, entry, /*entryLimit=*/index);
    unsigned errorsBefore = numErrors;
    if (encoding == EntryEncoding::Builtin) {
      handle = isType ? readBuiltinType(reader).getAsOpaquePointer() : readBuiltinAttribute(reader).getAsOpaquePointer();
    } else {
      uint64_t dialectIndex;
      if (failed(readIndex(entry, dialectIndex, dialectNames.size(), "dialect")))
        return failure();
      StringRef ns = dialectNames[dialectIndex];
      Dialect *dialect = context->getLoadedDialect(ns);
      auto *iface = dialect ? dialect->getRegisteredInterface<BytecodeDialectInterface>() : nullptr;
      if (!iface)
        return emitError(offset) << "entry " << index << " needs the bytecode encoding of dialect '" << ns
                                 << "', which is not available";
      handle = isType ? iface->readType(reader).getAsOpaquePointer() : iface->readAttribute(reader).getAsOpaquePointer();
    }
    if (!handle) {
      if (numErrors == errorsBefore)
        return emitError(offset) << "cannot read entry " << index;
      return failure();
    }
    if (!entry.atEnd())
      return emitError(entry.offset()) << "unexpected bytes at the end of entry " << index;
    // Whatever walks these later (printers, verifiers) recurses: refuse
    // nesting beyond what the text parser accepts.
    depth = reader.getNestedDepth() + 1;
    if (depth > kMaxEntryDepth)
      return emitError(offset) << "types and attributes nested deeper than " << kMaxEntryDepth;
    break;
  }
  default:
    return emitError(offset) << "entry " << index << " has an unknown encoding " << unsigned(tag >> 1);
  }
  if (failed(checkReadable(index, offset, isType, handle)))
    return failure();
  if (isType) {
    resolved = Entry(kind, handle, /*isLocation=*/false, /*isDictionary=*/false);
  } else {
    Attribute attr = Attribute::getFromOpaquePointer(handle);
    resolved = Entry(kind, handle, LocationAttr::classof(attr), tarn::isa<DictionaryAttr>(attr));
  }
  return success();
}

// The decoders build whatever the file describes; what the text parser
// refuses is refused here too, so that the IR read prints as text that
// reads back.
LogicalResult ReaderState::checkReadable(uint64_t index, size_t offset, bool isType, const void *handle) {
  if (isType) {
    auto intType = tarn::dyn_cast<IntegerType>(Type::getFromOpaquePointer(handle));
    if (intType && intType.getWidth() == 0)
      return emitError(offset) << "entry " << index << " is an integer type of width 0";
    return success();
  }
  if (auto dict = tarn::dyn_cast<DictionaryAttr>(Attribute::getFromOpaquePointer(handle)))
    for (const NamedAttribute &attr : dict.getValue())
      if (attr.getName().getValue().empty())
        return emitError(offset) << "entry " << index << " is a dictionary with an empty attribute name";
  return success();
}

// A diagnostic that goes nowhere, for a reader that fails quietly.
struct DroppedDiagnostic {
  template <typename T> DroppedDiagnostic &operator<<(const T &) { return *this; }
  operator LogicalResult() const { return failure(); }
};

// The reader that the builtin decoders of locations and integers run on
// to decode an entry ahead, straight from its bytes: it takes fields that
// are short varints, a string index below the table's size, and an integer
// type of at most 64 bits among the first `typeLimit` entries, nested no
// deeper than an entry may be. Anything else fails without a word, and the
// entry is decoded again, in its turn, through the reader that reports.
class ShortEntryFields {
public:
  ShortEntryFields(ReaderState &state, ArrayRef<uint8_t> fields, uint64_t typeLimit)
      : state(state), p(fields.data()), end(fields.data() + fields.size()), typeLimit(typeLimit) {}

  [[gnu::always_inline]] LogicalResult readVarInt(uint64_t &value) { return success(readShortVarInt(p, end, value)); }
  // The locations of a file mostly name one file: the last one is checked
  // once for all.
  [[gnu::always_inline]] LogicalResult readStringAttr(StringAttr &result) {
    uint64_t index;
    if (!readShortVarInt(p, end, index))
      return failure();
    if (index != state.lastFilenameIndex) {
      if (index >= state.strings.size())
        return failure();
      state.lastFilenameIndex = index;
      state.lastFilename = state.getStringAttr(index);
    }
    result = state.lastFilename;
    return success();
  }
  // The integers of a file mostly have one type: the last one is checked
  // once for all, and its width kept. `typeLimit` only grows from entry to
  // entry: the last integer's type is below it still.
  [[gnu::always_inline]] LogicalResult readType(Type &result) {
    uint64_t index;
    if (!readShortVarInt(p, end, index))
      return failure();
    if (index != state.lastIntegerTypeIndex) {
      if (index >= typeLimit)
        return failure();
      Entry typeEntry = state.entries[size_t(index)];
      unsigned typeDepth = state.depthOf(index);
      if (typeEntry.kind() != EntryKind::Type || typeDepth + 1 > kMaxEntryDepth)
        return failure();
      auto type = tarn::dyn_cast<IntegerType>(Type::getFromOpaquePointer(typeEntry.handle()));
      if (!type)
        return failure();
      state.lastIntegerTypeIndex = index;
      state.lastIntegerType = type;
      state.lastIntegerTypeDepth = typeDepth;
      state.lastIntegerTypeWidth = *getIntegerStorageWidth(type);
    }
    result = state.lastIntegerType;
    depth = state.lastIntegerTypeDepth + 1;
    return success();
  }
  // Integers of more than 64 bits are left to the general decoder.
  [[gnu::always_inline]] FailureOr<APInt> readAPIntWithKnownWidth(unsigned width) {
    uint64_t raw;
    if (width > 64 || !readShortVarInt(p, end, raw))
      return failure();
    return APInt(width, uint64_t(decodeZigZag(raw)), /*isSigned=*/true);
  }
  DroppedDiagnostic emitError() const { return {}; }

  bool atEnd() const { return p == end; }
  unsigned lastIntegerTypeWidth() const { return state.lastIntegerTypeWidth; }
  // The depth of the entry, from the entries it refers to.
  unsigned depth = 1;

private:
  ReaderState &state;
  const uint8_t *p, *end;
  uint64_t typeLimit;
};

// The width of the integer type that `reader` read last, kept with it.
std::optional<unsigned> getIntegerStorageWidth(ShortEntryFields &reader, Type) { return reader.lastIntegerTypeWidth(); }

// Nearly every entry of a file is the location of an op or a block
// argument, and constants make an integer entry each: they are decoded
// here by the builtin decoders of their fields, through `ShortEntryFields`,
// which decodes the same fields, value, type and depth as the general
// decoder, or fails. Anything else (another kind, a bad or longer field)
// answers false and is left to the general decoder, which reports what is
// wrong.
inline bool ReaderState::decodeCommonEntry(ArrayRef<uint8_t> bytes, uint64_t typeLimit, CommonEntry &decoded) {
  if (bytes.size() < 2 || bytes[0] != makeEntryTag(EntryKind::Attribute, EntryEncoding::Builtin))
    return false;
  // The tag and the code, one byte each, are tested here: the fields follow
  // them.
  static_assert(uint8_t(BuiltinAttrCode::FileLineColLoc) < 0x80 && uint8_t(BuiltinAttrCode::Integer) < 0x80,
                "the codes tested here are one-byte varints");
  ShortEntryFields fields(*this, bytes.drop_front(2), typeLimit);
  if (bytes[1] == uint8_t(BuiltinAttrCode::FileLineColLoc)) {
    FileLineColFields location;
    if (failed(readFileLineColFields(fields, location)) || !fields.atEnd())
      return false;
    decoded.kind = CommonEntry::Kind::Location;
    decoded.filename = location.filename;
    decoded.line = location.line;
    decoded.column = location.column;
    return true;
  }
  if (bytes[1] != uint8_t(BuiltinAttrCode::Integer))
    return false;
  IntegerFields integer;
  if (failed(readIntegerFields(fields, integer)) || !fields.atEnd())
    return false;
  decoded.kind = CommonEntry::Kind::Integer;
  decoded.type = tarn::cast<IntegerType>(integer.type);
  decoded.width = integer.value.getBitWidth();
  decoded.depth = fields.depth;
  decoded.word = integer.value.getZExtValue();
  return true;
}

//===----------------------------------------------------------------------===//
// IR
//===----------------------------------------------------------------------===//

// A use ahead of the definition: a placeholder result stands in.
LogicalResult BytecodeReader::readForwardValue(uint64_t id, Value &value) {
  auto [it, inserted] = forwardRefs.try_emplace(id, nullptr);
  if (inserted) {
    Type placeholderType = NoneType::get(state.context);
    it->second = Operation::create(state.fileLoc, forwardRefName, TypeRange(placeholderType), ValueRange(),
                                   NamedAttrList(), PropertyRef(), BlockRange(), 0);
  }
  value = it->second->getResult(0);
  return success();
}

LogicalResult BytecodeReader::defineValueSlow(EncodingReader &reader, Value value) {
  if (values.size() >= numValues)
    return state.emitError(reader.offset()) << "more values are defined than the " << numValues << " declared";
  uint64_t id = values.size();
  values.push_back(value);
  if (forwardRefs.empty())
    return success();
  auto it = forwardRefs.find(id);
  if (it != forwardRefs.end()) {
    Operation *placeholder = it->second;
    placeholder->getResult(0).replaceAllUsesWith(value);
    placeholder->destroy();
    forwardRefs.erase(id);
  }
  return success();
}

// Reads the properties of an op that is about to be made into `properties`:
// the scratch storage when the op has storage of its own (through the hook
// that reads into it when the op has one, else through an operation state
// that borrows it), else what the hook put into the state. A fault of the
// whole properties is reported at their length, one inside them at the
// byte at fault.
LogicalResult BytecodeReader::readProperties(EncodingReader &reader, const OpNameEntry &opName, Location loc,
                                             LazyOperationState &opState, ScratchProperties &scratch,
                                             PropertyRef &properties) {
  OperationName name = opName.name;
  const auto *hooks = opName.hooks;
  size_t offset = reader.offset();
  ArrayRef<uint8_t> bytes;
  if (!reader.readBlob(bytes))
    return state.emitReadError(reader);
  if (!hooks)
    return state.emitError(offset) << "operation '" << name.getStringRef()
                                   << "' has properties in the file but cannot read them";
  size_t bytesOffset = reader.offsetOf(bytes.data());
  if (opName.readsInPlace) {
    properties = scratch.make(name);
    return readPropertiesInPlace(opName, bytes, offset, bytesOffset, properties.getData());
  }
  EncodingReader propertiesReader(bytes, bytesOffset);
  EncodingReaderImpl dialectReader(state, propertiesReader, state.numEntries, EncodingReaderImpl::Depth::Untracked);
  unsigned errorsBefore = state.numErrors;
  OperationState &propertiesState = opState.emplace(loc, name);
  if (opName.hasPropertiesStorage)
    propertiesState.borrowProperties(scratch.make(name));
  LogicalResult result = hooks->readProperties(dialectReader, propertiesState);
  properties = propertiesState.getRawProperties();
  if (failed(result))
    return emitPropertiesFailure(name, offset, errorsBefore);
  return expectEnd(propertiesReader, "the properties of an operation");
}

// The properties `bytes` of an op whose hooks read in place, read into
// `properties`, default properties of the op's class. `offset` is where
// their length stands in the file, `bytesOffset` where their first byte
// does: a fault of the whole properties (a hook that fails without saying
// why) is reported at their length, one in the bytes at its byte.
LogicalResult BytecodeReader::readPropertiesInPlace(const OpNameEntry &opName, ArrayRef<uint8_t> bytes, size_t offset,
                                                    size_t bytesOffset, void *properties) {
  propertiesBytes = EncodingReader(bytes, bytesOffset);
  unsigned errorsBefore = state.numErrors;
  if (failed(opName.hooks->readPropertiesInPlace(*propertiesReader, properties)))
    return emitPropertiesFailure(opName.name, offset, errorsBefore);
  return expectEnd(propertiesBytes, "the properties of an operation");
}

// A hook that failed without saying why still gets a diagnostic.
LogicalResult BytecodeReader::emitPropertiesFailure(OperationName name, size_t offset, unsigned errorsBefore) {
  if (state.numErrors == errorsBefore)
    return state.emitError(offset) << "cannot read the properties of '" << name.getStringRef() << "'";
  return failure();
}

// The writer stores an op's discardable attributes as they are, so the
// dictionary usually becomes the op's own without being rebuilt. A name that
// the op holds as an inherent attribute (a hand-made file) goes the general
// way, into the op's properties.
void BytecodeReader::applyDiscardableAttrs(Operation *op, DictionaryAttr attrs) {
  auto isInherent = [&](const NamedAttribute &attr) {
    return op->getInherentAttr(attr.getName().getValue()).has_value();
  };
  ArrayRef<NamedAttribute> entries = attrs.getValue();
  if (std::none_of(entries.begin(), entries.end(), isInherent)) {
    op->setDiscardableAttrs(attrs);
    return;
  }
  SmallVector<NamedAttribute, 8> discardables;
  for (const NamedAttribute &attr : entries) {
    if (isInherent(attr))
      op->setInherentAttr(attr.getName(), attr.getValue());
    else
      discardables.push_back(attr);
  }
  op->setDiscardableAttrs(DictionaryAttr::getWithSorted(state.context, discardables));
}

// The op record's layout, the one place that knows it. Each part is read
// only when the mask holds it and `Fields` reads it at all; a failure as
// soon as a field fails, with what `Fields` does on failure done.
template <typename Fields> LogicalResult BytecodeReader::readOpRecord(Fields &fields, OpRecord &record) {
  uint64_t nameIndex;
  if (failed(fields.readIndex(nameIndex, state.numOpNames, "operation name")))
    return failure();
  record.opName = &state.opNames[size_t(nameIndex)];
  if (failed(fields.readMask(record.mask, *record.opName)) || failed(fields.readLocation(record.loc)))
    return failure();
  uint8_t mask = record.mask & Fields::kParts;
  if constexpr ((Fields::kParts & kOpHasAttrs) != 0)
    if ((mask & kOpHasAttrs) && failed(fields.readDictionary(record.attrs)))
      return failure();
  if ((mask & kOpHasNativeProperties) && failed(fields.readProperties(record)))
    return failure();
  if constexpr ((Fields::kParts & kOpHasDictProperties) != 0)
    if ((mask & kOpHasDictProperties) && failed(fields.readDictProperties(record.dictProperties)))
      return failure();
  // Counts are bounded by the bytes that remain (every item takes one) and
  // by what an op can hold.
  if (mask & kOpHasResults) {
    if (failed(fields.readPartCount(record.numResults, Operation::Part::Results, *record.opName)))
      return failure();
    if (types.size() < record.numResults)
      types.resize(size_t(record.numResults));
    for (uint64_t i = 0; i < record.numResults; ++i)
      if (failed(fields.readType(types[size_t(i)])))
        return failure();
  }
  if (mask & kOpHasOperands) {
    if (failed(fields.readPartCount(record.numOperands, Operation::Part::Operands, *record.opName)))
      return failure();
    if (operands.size() < record.numOperands)
      operands.resize(size_t(record.numOperands));
    for (uint64_t i = 0; i < record.numOperands; ++i)
      if (failed(fields.readValue(operands[size_t(i)])))
        return failure();
  }
  if constexpr ((Fields::kParts & kOpHasSuccessors) != 0)
    if (mask & kOpHasSuccessors) {
      if (failed(fields.readCount(record.numSuccessors)))
        return failure();
      if (successors.size() < record.numSuccessors)
        successors.resize(size_t(record.numSuccessors));
      for (uint64_t i = 0; i < record.numSuccessors; ++i)
        if (failed(fields.readSuccessor(successors[size_t(i)])))
          return failure();
    }
  if constexpr ((Fields::kParts & kOpHasRegions) != 0)
    if ((mask & kOpHasRegions) &&
        failed(fields.readPartCount(record.numRegions, Operation::Part::Regions, *record.opName)))
      return failure();
  return success();
}

// Reads every part of a record, through the reader's checked reads: a
// field that fails is reported. The properties are read by the op's hooks
// where they stand, into storage that `readGeneralOp` keeps for the op.
class BytecodeReader::CheckedOpFields {
public:
  static constexpr uint8_t kParts = kOpKnownMaskBits;

  CheckedOpFields(BytecodeReader &self, EncodingReader &reader, ArrayRef<Block *> regionBlocks,
                  LazyOperationState &propertiesState, ScratchProperties &scratchProperties, PropertyRef &properties)
      : self(self), state(self.state), reader(reader), regionBlocks(regionBlocks),
        propertiesState(propertiesState), scratchProperties(scratchProperties), properties(properties) {}

  LogicalResult readIndex(uint64_t &index, uint64_t limit, const char *what) {
    return state.readIndex(reader, index, limit, what);
  }
  LogicalResult readMask(uint8_t &mask, const OpNameEntry &) {
    const uint8_t *maskStart = reader.position();
    if (!reader.readByte(mask))
      return state.emitReadError(reader);
    if ((mask & ~kOpKnownMaskBits) || ((mask & kOpHasNativeProperties) && (mask & kOpHasDictProperties)))
      return state.emitError(reader.offsetOf(maskStart)) << "invalid operation flags " << unsigned(mask);
    return success();
  }
  LogicalResult readLocation(LocationAttr &loc) { return state.readLocation(reader, loc); }
  LogicalResult readDictionary(DictionaryAttr &attrs) { return state.readDictionary(reader, attrs); }
  LogicalResult readProperties(const OpRecord &record) {
    return self.readProperties(reader, *record.opName, record.loc, propertiesState, scratchProperties, properties);
  }
  // Properties in their attribute form are a dictionary, as the text
  // syntax writes them.
  LogicalResult readDictProperties(DictionaryAttr &dict) {
    return state.readFlaggedAttribute<&Entry::isDictionary>(reader, dict, "a dictionary of properties");
  }
  LogicalResult readCount(uint64_t &count) { return state.readCount(reader, count, 1); }
  // A count of the op's results, operands or regions, of which it can hold
  // at most the limit of that part.
  LogicalResult readPartCount(uint64_t &count, Operation::Part part, const OpNameEntry &opName) {
    const uint8_t *start = reader.position();
    if (failed(readCount(count)))
      return failure();
    if (count > Operation::getMaxParts(part))
      return state.emitError(reader.offsetOf(start))
             << Operation::getTooManyPartsMessage(opName.name.getStringRef(), part);
    return success();
  }
  LogicalResult readType(Type &type) { return state.readType(reader, state.numEntries, type); }
  LogicalResult readValue(Value &value) { return self.readValue(reader, value); }
  LogicalResult readSuccessor(Block *&successor) {
    uint64_t index;
    if (failed(readIndex(index, regionBlocks.size(), "successor block")))
      return failure();
    successor = regionBlocks[size_t(index)];
    return success();
  }

private:
  BytecodeReader &self;
  ReaderState &state;
  EncodingReader &reader;
  ArrayRef<Block *> regionBlocks;
  LazyOperationState &propertiesState;
  ScratchProperties &scratchProperties;
  PropertyRef &properties;
};

// Reads the records that nearly every op of a file has: nothing but
// results, operands defined before it and properties that its hooks read in
// place, every field a short varint, decoded straight from the bytes.
// Anything else fails with nothing consumed, made or reported. The
// properties' bytes are only found: `readSimpleOp` reads them once the op
// is made.
class BytecodeReader::ShortOpFields {
public:
  static constexpr uint8_t kParts = kOpHasResults | kOpHasOperands | kOpHasNativeProperties;

  ShortOpFields(BytecodeReader &self, const EncodingReader &reader)
      : state(self.state), p(reader.position()), end(p + reader.remaining()), defined(self.values.data()),
        numDefined(self.values.size()) {}

  LogicalResult readIndex(uint64_t &index, uint64_t limit, const char *) {
    return success(readShortVarInt(p, end, index) && index < limit);
  }
  LogicalResult readMask(uint8_t &mask, const OpNameEntry &opName) {
    if (p == end)
      return failure();
    mask = *p++;
    return success(!(mask & ~kParts) && (!(mask & kOpHasNativeProperties) || opName.readsInPlace));
  }
  LogicalResult readLocation(LocationAttr &loc) {
    Entry entry;
    if (failed(readEntry(entry)) || !entry.isLocation())
      return failure();
    loc = LocationAttr(static_cast<const AttributeStorage *>(entry.handle()));
    return success();
  }
  // The properties' length stands at `propertiesStart`, their bytes follow.
  LogicalResult readProperties(const OpRecord &) {
    propertiesStart = p;
    uint64_t size;
    if (!readShortVarInt(p, end, size) || size > uint64_t(end - p))
      return failure();
    properties = ArrayRef<uint8_t>(p, size_t(size));
    p += size;
    return success();
  }
  LogicalResult readPartCount(uint64_t &count, Operation::Part part, const OpNameEntry &) {
    return success(readShortVarInt(p, end, count) && count <= uint64_t(end - p) &&
                   count <= Operation::getMaxParts(part));
  }
  LogicalResult readType(Type &type) {
    Entry entry;
    if (failed(readEntry(entry)) || entry.kind() != EntryKind::Type)
      return failure();
    type = Type::getFromOpaquePointer(entry.handle());
    return success();
  }
  // Only values defined already: a use ahead of its definition goes the
  // general way.
  LogicalResult readValue(Value &value) {
    uint64_t id;
    if (failed(readIndex(id, numDefined, "value")))
      return failure();
    value = defined[size_t(id)];
    return success();
  }

  const uint8_t *position() const { return p; }
  ArrayRef<uint8_t> properties;
  const uint8_t *propertiesStart = nullptr;

private:
  LogicalResult readEntry(Entry &entry) {
    uint64_t index;
    if (failed(readIndex(index, state.numEntries, "entry")))
      return failure();
    entry = state.entries[size_t(index)];
    return success();
  }

  ReaderState &state;
  const uint8_t *p, *end;
  // The values defined before the op.
  const Value *defined;
  uint64_t numDefined;
};

// Nearly every op of a file is read here, through `ShortOpFields`; false
// for anything else, and `readGeneralOp` reads the op from its start. The
// properties are read once the whole record is known to be sound, so that
// their errors are the first of the record, as in `readGeneralOp`, and into
// the op itself, made first (and destroyed if they fail). True when the op
// was read, or reading its properties or defining its results failed
// (`result` tells).
bool BytecodeReader::readSimpleOp(EncodingReader &reader, Block *block, LogicalResult &result) {
  ShortOpFields fields(*this, reader);
  OpRecord record;
  if (failed(readOpRecord(fields, record)))
    return false;
  const OpNameEntry &opName = *record.opName;
  Operation *op = Operation::createFromArrays(record.loc, opName.name,
                                              ArrayRef<Type>(types.data(), size_t(record.numResults)),
                                              ArrayRef<Value>(operands.data(), size_t(record.numOperands)),
                                              emptyDictionary);
  if ((record.mask & kOpHasNativeProperties) &&
      failed(readPropertiesInPlace(opName, fields.properties, reader.offsetOf(fields.propertiesStart),
                                   reader.offsetOf(fields.properties.data()), op->getPropertiesData()))) {
    op->destroy();
    result = failure();
    return true;
  }
  reader.moveTo(fields.position());
  block->push_back(op);
  result = success();
  for (unsigned i = 0, e = op->getNumResults(); i < e; ++i)
    if (failed(defineValue(reader, op->getResult(i)))) {
      result = failure();
      break;
    }
  return true;
}

LogicalResult BytecodeReader::readGeneralOp(EncodingReader &reader, Block *block, ArrayRef<Block *> regionBlocks,
                                            unsigned depth) {
  // Offsets are worked out only for errors.
  const uint8_t *opStart = reader.position();
  // Only properties read by the op's hooks need storage to read them into.
  // The scratch properties, declared first, outlive the state that may
  // borrow them.
  ScratchProperties scratchProperties(propertiesStorage);
  LazyOperationState propertiesState;
  PropertyRef properties;
  CheckedOpFields fields(*this, reader, regionBlocks, propertiesState, scratchProperties, properties);
  OpRecord record;
  if (failed(readOpRecord(fields, record)))
    return failure();
  OperationName name = record.opName->name;
  if (record.numRegions && depth >= kMaxRegionDepth)
    return state.emitError(reader.offsetOf(opStart)) << "regions nested deeper than " << kMaxRegionDepth;

  ArrayRef<Type> resultTypes(types.data(), size_t(record.numResults));
  ArrayRef<Value> operandValues(operands.data(), size_t(record.numOperands));
  ArrayRef<Block *> successorBlocks(successors.data(), size_t(record.numSuccessors));
  Operation *op = nullptr;
  if (record.dictProperties && !name.isRegistered()) {
    // An unregistered op keeps its properties as an attribute, which only
    // the state form of creation carries.
    OperationState opState(record.loc, name, operandValues, resultTypes,
                           record.attrs ? record.attrs.getValue() : ArrayRef<NamedAttribute>(), successorBlocks);
    opState.propertiesAttr = record.dictProperties;
    for (uint64_t i = 0; i < record.numRegions; ++i)
      opState.addRegion();
    op = Operation::create(opState);
  } else {
    op = Operation::createFromArrays(record.loc, name, resultTypes, operandValues, emptyDictionary, properties,
                                     successorBlocks, unsigned(record.numRegions));
    // The op holds a copy: nested ops may reuse the storage.
    scratchProperties.reset();
    if (record.attrs)
      applyDiscardableAttrs(op, record.attrs);
  }
  block->push_back(op);
  if (record.dictProperties && name.isRegistered()) {
    auto emitError = [this, &reader, opStart, name] {
      return state.emitError(reader.offsetOf(opStart)) << "invalid properties of '" << name.getStringRef() << "': ";
    };
    if (failed(op->setPropertiesFromAttribute(record.dictProperties, emitError)))
      return failure();
  }

  for (unsigned i = 0, e = op->getNumResults(); i < e; ++i)
    if (failed(defineValue(reader, op->getResult(i))))
      return failure();
  for (Region &region : op->getRegions())
    if (failed(readRegion(reader, region, depth + 1)))
      return failure();
  return success();
}

LogicalResult BytecodeReader::readRegion(EncodingReader &reader, Region &region, unsigned depth) {
  uint64_t numBlocks;
  if (failed(state.readCount(reader, numBlocks, /*minBytesPerItem=*/2)))
    return failure();
  if (numBlocks == 0)
    return success();

  SmallVector<Block *, 4> blocks;
  blocks.reserve(size_t(std::min<uint64_t>(numBlocks, kMaxReserve)));
  for (uint64_t i = 0; i < numBlocks; ++i) {
    auto *block = new Block();
    region.push_back(block);
    blocks.push_back(block);
    uint64_t numArgs;
    if (failed(state.readCount(reader, numArgs, /*minBytesPerItem=*/2)))
      return failure();
    for (uint64_t j = 0; j < numArgs; ++j) {
      Type type;
      LocationAttr loc;
      if (failed(state.readType(reader, state.numEntries, type)) ||
          failed(state.readLocation(reader, loc)))
        return failure();
      if (failed(defineValue(reader, block->addArgument(type, loc))))
        return failure();
    }
  }
  for (Block *block : blocks) {
    uint64_t numOps;
    if (failed(state.readCount(reader, numOps, /*minBytesPerItem=*/3)))
      return failure();
    for (uint64_t i = 0; i < numOps; ++i) {
      config.releaseInputBefore(reinterpret_cast<const char *>(reader.position()));
      if (failed(readOp(reader, block, blocks, depth)))
        return failure();
    }
  }
  return success();
}

LogicalResult BytecodeReader::readIR(EncodingReader &section, Block *scratch) {
  uint64_t numOps;
  if (failed(state.readCount(section, numValues, /*minBytesPerItem=*/1)))
    return failure();
  // Every value defined takes at least a byte of the section (the type of a
  // result or block argument), so the table is sized once at no more than
  // eight bytes per byte of input, forged count or not.
  values.reserve(size_t(numValues));
  if (failed(state.readCount(section, numOps, /*minBytesPerItem=*/3)))
    return failure();
  for (uint64_t i = 0; i < numOps; ++i)
    if (failed(readOp(section, scratch, /*regionBlocks=*/{}, /*depth=*/0)))
      return failure();
  if (failed(expectEnd(section, "the IR section")))
    return failure();
  if (!forwardRefs.empty()) {
    uint64_t first = UINT64_MAX;
    for (auto &entry : forwardRefs)
      first = std::min(first, entry.first);
    return state.emitError(section.offset()) << "value " << first << " is used but never defined";
  }
  if (values.size() != numValues)
    return state.emitError(section.offset())
           << numValues << " values are declared but " << values.size() << " are defined";
  return success();
}

// Tears down what was built: first every use, so that nothing is destroyed
// while still used, then the ops and the placeholders.
void BytecodeReader::discard(Block *scratch) {
  for (Operation &op : *scratch)
    op.dropAllReferences();
  for (auto &entry : forwardRefs)
    entry.second->getResult(0).dropAllUses();
  while (!scratch->empty())
    scratch->back().erase();
  for (auto &entry : forwardRefs)
    entry.second->destroy();
  forwardRefs.clear();
}

LogicalResult BytecodeReader::read(Block *block) {
  EncodingReader file(ArrayRef<uint8_t>(reinterpret_cast<const uint8_t *>(buffer.data()), buffer.size()));
  if (failed(readHeader(file)))
    return failure();
  EncodingReader sections[kNumSections];
  for (unsigned i = 0; i < kNumSections; ++i)
    if (failed(readSection(file, SectionID(i), sections[i])))
      return failure();
  if (failed(expectEnd(file, "the file")))
    return failure();

  if (failed(readStrings(sections[unsigned(SectionID::Strings)])) ||
      failed(readOpNames(sections[unsigned(SectionID::OpNames)])) ||
      failed(readEntries(sections[unsigned(SectionID::Entries)])))
    return failure();
  propertiesReader.emplace(state, propertiesBytes, state.numEntries, EncodingReaderImpl::Depth::Untracked);

  forwardRefName = OperationName("builtin.unresolved_bytecode_value", state.context);
  emptyDictionary = DictionaryAttr::getWithSorted(state.context, {});
  Block scratch;
  if (failed(readIR(sections[unsigned(SectionID::IR)], &scratch))) {
    discard(&scratch);
    return failure();
  }
  block->getOperations().splice(block->end(), scratch.getOperations());
  return success();
}

} // namespace

LogicalResult vexo::readBytecodeFile(StringRef buffer, Block *block, const ParserConfig &config,
                                     StringRef sourceName) {
  VEXOContext *context = config.getContext();
  Location fileLoc = FileLineColLoc::get(context, sourceName.empty() ? StringRef("<bytecode>") : sourceName, 0, 0);
  return BytecodeReader(buffer, config, fileLoc).read(block);
}
