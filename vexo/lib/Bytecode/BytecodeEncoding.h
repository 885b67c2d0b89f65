// The byte-level layer of the bytecode format: variable-length integers,
// length-prefixed blobs, and a bounds-checked cursor that refuses to read past
// its end. Everything above (sections, tables, operations) is built on these.
#ifndef VEXO_LIB_BYTECODE_BYTECODEENCODING_H
#define VEXO_LIB_BYTECODE_BYTECODEENCODING_H

#include "vexo/IR/NestingLimits.h"

#include "tarn/APInt.h"
#include "tarn/ArrayRef.h"
#include "tarn/StringRef.h"

#include <algorithm>
#include <cassert>
#include <cstdint>
#include <cstring>
#include <memory>
#include <string>
#include <vector>

namespace vexo::bytecode {

// The file starts with these four bytes, then the version as a varint.
inline constexpr char kMagic[4] = {'V', 'X', 'B', 'C'};
inline constexpr uint64_t kMinSupportedVersion = 5;
inline constexpr uint64_t kCurrentVersion = 6;
// From this version on, operand segment sizes are written as sparse arrays.
inline constexpr uint64_t kSparseSegmentSizesVersion = 6;

// Sections follow the header in this order, each as (id byte, length varint,
// payload). The reader requires every one of them exactly once, in order.
enum class SectionID : uint8_t {
  Strings = 0,    // count, then (length, bytes) per string
  OpNames = 1,    // dialect namespaces, then (dialect, name string) per op name
  Entries = 2,    // types, attributes and locations, each referring only back
  IR = 3,         // the operations
};
inline constexpr unsigned kNumSections = 4;

inline const char *getSectionName(SectionID id) {
  switch (id) {
  case SectionID::Strings: return "strings";
  case SectionID::OpNames: return "operation names";
  case SectionID::Entries: return "types and attributes";
  case SectionID::IR: return "IR";
  }
  return "unknown";
}

// An entry of the type and attribute table starts with a tag byte:
// (encoding << 1) | kind. Entries refer only to entries before them, so the
// reader resolves them in one pass without recursion or cycles.
enum class EntryKind : uint8_t { Attribute = 0, Type = 1 };
enum class EntryEncoding : uint8_t {
  Text = 0,    // the printed form, parsed back
  Builtin = 1, // a builtin code, then its fields
  Dialect = 2, // the dialect's index, then what its bytecode interface wrote
};
inline uint8_t makeEntryTag(EntryKind kind, EntryEncoding encoding) {
  return uint8_t((uint8_t(encoding) << 1) | uint8_t(kind));
}

// What an operation record holds besides its name, mask and location.
enum OpMask : uint8_t {
  kOpHasAttrs = 1 << 0,
  kOpHasResults = 1 << 1,
  kOpHasOperands = 1 << 2,
  kOpHasSuccessors = 1 << 3,
  kOpHasRegions = 1 << 4,
  kOpHasNativeProperties = 1 << 5, // written by the op's writeProperties
  kOpHasDictProperties = 1 << 6,   // the properties as an attribute
  kOpKnownMaskBits = (1 << 7) - 1,
};

// Regions nest at most this deep (the limit the text parser and the
// inliner share); deeper files are refused rather than risking the stack of
// the reader or of whatever walks the IR later.
inline constexpr unsigned kMaxRegionDepth = kMaxRegionNestingDepth;
// Types and attributes nest through entries at most this deep.
inline constexpr unsigned kMaxEntryDepth = 256;

// The writer numbers values, and the ops of the IR it writes, with 32 bits:
// that keeps its tables small, and more than fits (some 100 GiB of values
// or 400 GiB of ops) is written by no real use. Adds `count` to `total`, a
// count of such numbers; false, leaving `total` as it was, when the sum no
// longer fits, so that the write is refused rather than numbering with a
// wrapped count (which would write uses of the wrong values).
inline constexpr uint32_t kMaxNumbered = UINT32_MAX;
inline bool addToNumbered(uint32_t &total, uint64_t count) {
  if (count > kMaxNumbered - total)
    return false;
  total += uint32_t(count);
  return true;
}

// Zig-zag maps small negative numbers to small unsigned ones.
inline uint64_t encodeZigZag(int64_t value) {
  return (uint64_t(value) << 1) ^ uint64_t(value >> 63);
}
inline int64_t decodeZigZag(uint64_t value) {
  return int64_t(value >> 1) ^ -int64_t(value & 1);
}

// The bytes a varint of `value` takes (see EncodingEmitter::emitVarInt).
inline size_t getVarIntSize(uint64_t value) {
  size_t size = 1;
  for (; value >= 0x80; value >>= 7)
    ++size;
  return size;
}

// An integer of a width the reader knows, through any `Writer` with
// `writeVarInt` and `writeSignedVarInt`. Up to 64 bits: the sign-extended
// value as a signed varint, which keeps small negative numbers short.
// Wider: every 64-bit word, lowest first.
template <typename Writer> void writeAPIntWithKnownWidth(Writer &writer, const tarn::APInt &value) {
  unsigned width = value.getBitWidth();
  if (width <= 64) {
    writer.writeSignedVarInt(width == 0 ? 0 : value.getSExtValue());
    return;
  }
  const uint64_t *words = value.getRawData();
  for (unsigned i = 0, e = value.getNumWords(); i < e; ++i)
    writer.writeVarInt(words[i]);
}

// Appends encoded data to a growable byte buffer. Each emit checks the room
// once and then writes its bytes in place (a varint is the most written
// thing, and byte-by-byte appends would check the room for every byte).
class EncodingEmitter {
public:
  EncodingEmitter() = default;
  EncodingEmitter(const EncodingEmitter &) = delete;
  EncodingEmitter &operator=(const EncodingEmitter &) = delete;

  void emitByte(uint8_t byte) {
    makeRoom(1);
    buffer[length++] = byte;
  }
  void emitBytes(tarn::ArrayRef<uint8_t> data) { append(data.data(), data.size()); }
  void emitBytes(tarn::StringRef data) { append(reinterpret_cast<const uint8_t *>(data.data()), data.size()); }

  // Little-endian base-128: seven bits per byte, the top bit set on every
  // byte but the last.
  void emitVarInt(uint64_t value) {
    makeRoom(kMaxVarIntSize);
    uint8_t *out = buffer.get() + length;
    while (value >= 0x80) {
      *out++ = uint8_t(value) | 0x80;
      value >>= 7;
    }
    *out++ = uint8_t(value);
    length = size_t(out - buffer.get());
  }
  void emitSignedVarInt(int64_t value) { emitVarInt(encodeZigZag(value)); }

  // A length, then the bytes.
  void emitBlob(tarn::StringRef data) {
    emitVarInt(data.size());
    emitBytes(data);
  }
  void emitBlob(tarn::ArrayRef<uint8_t> data) {
    emitVarInt(data.size());
    emitBytes(data);
  }

  // Overwrites the byte at `offset`, one emitted before.
  void setByte(size_t offset, uint8_t byte) {
    assert(offset < length && "the byte was not emitted yet");
    buffer[offset] = byte;
  }

  size_t size() const { return length; }
  bool empty() const { return length == 0; }
  // Empties the buffer and keeps its memory for what is emitted next.
  void clear() { length = 0; }
  void reserve(size_t size) {
    if (size > capacity)
      grow(size);
  }
  tarn::ArrayRef<uint8_t> data() const { return tarn::ArrayRef<uint8_t>(buffer.get(), length); }

private:
  static constexpr size_t kMaxVarIntSize = 10;

  void makeRoom(size_t count) {
    if (capacity - length < count)
      grow(length + count);
  }
  void append(const uint8_t *data, size_t count) {
    if (count == 0)
      return;
    makeRoom(count);
    std::memcpy(buffer.get() + length, data, count);
    length += count;
  }
  // At least `needed` bytes of room, doubling so that appending stays
  // linear.
  void grow(size_t needed) {
    size_t newCapacity = std::max(needed, 2 * capacity);
    std::unique_ptr<uint8_t[]> fresh = std::make_unique_for_overwrite<uint8_t[]>(newCapacity);
    if (length)
      std::memcpy(fresh.get(), buffer.get(), length);
    buffer = std::move(fresh);
    capacity = newCapacity;
  }

  std::unique_ptr<uint8_t[]> buffer;
  size_t length = 0;
  size_t capacity = 0;
};

// Why a read failed; the caller turns it into a diagnostic with the offset.
enum class ReadError { None, EndOfData, VarIntTooLong, CountTooLarge };

// A cursor over a byte range that never reads outside it. Every read returns
// false on failure and records why, so callers can stop at once and report.
class EncodingReader {
public:
  EncodingReader() = default;
  EncodingReader(tarn::ArrayRef<uint8_t> data, size_t baseOffset = 0)
      : begin(data.data()), cur(data.data()), end(data.data() + data.size()), baseOffset(baseOffset) {}

  size_t remaining() const { return size_t(end - cur); }
  bool atEnd() const { return cur == end; }
  // Offset of the cursor from the start of the whole file.
  size_t offset() const { return baseOffset + size_t(cur - begin); }
  ReadError lastError() const { return error; }
  // Where the cursor is in memory.
  const uint8_t *position() const { return cur; }
  // The offset in the file of `pos`, a position of this reader: callers
  // keep a position where the offset is needed only for an error.
  size_t offsetOf(const uint8_t *pos) const { return baseOffset + size_t(pos - begin); }

  bool readByte(uint8_t &byte) {
    if (cur == end)
      return fail(ReadError::EndOfData);
    byte = *cur++;
    return true;
  }

  bool readBytes(size_t size, tarn::ArrayRef<uint8_t> &out) {
    if (size > remaining())
      return fail(ReadError::EndOfData);
    out = tarn::ArrayRef<uint8_t>(cur, size);
    cur += size;
    return true;
  }

  // Inline everywhere: most varints (indices, counts, small numbers) fit in
  // one byte; longer ones take a call.
  [[gnu::always_inline]] bool readVarInt(uint64_t &value) {
    if (cur != end && *cur < 0x80) {
      value = *cur++;
      return true;
    }
    return readMultiByteVarInt(value);
  }

  // The same, with the two- and three-byte forms (the indices of values
  // and entries in a large file, line numbers, integers) decoded inline
  // too: for the few hot call sites that read such numbers.
  [[gnu::always_inline]] bool readIndexVarInt(uint64_t &value) {
    if (end - cur >= 3) {
      uint64_t first = cur[0];
      if (first < 0x80) {
        value = first;
        cur += 1;
        return true;
      }
      uint64_t second = cur[1];
      if (second < 0x80) {
        value = (first & 0x7f) | (second << 7);
        cur += 2;
        return true;
      }
      uint64_t third = cur[2];
      if (third < 0x80) {
        value = (first & 0x7f) | ((second & 0x7f) << 7) | (third << 14);
        cur += 3;
        return true;
      }
    }
    return readVarInt(value);
  }

  bool readSignedVarInt(int64_t &value) {
    uint64_t raw;
    if (!readVarInt(raw))
      return false;
    value = decodeZigZag(raw);
    return true;
  }

  // A count of items, each of which takes at least `minBytesPerItem` bytes of
  // what remains: a forged count is refused before anything is allocated.
  bool readCount(uint64_t &count, size_t minBytesPerItem = 1) {
    if (!readVarInt(count))
      return false;
    if (minBytesPerItem && count > remaining() / minBytesPerItem)
      return fail(ReadError::CountTooLarge);
    return true;
  }

  bool readBlob(tarn::ArrayRef<uint8_t> &out) {
    uint64_t size;
    if (!readVarInt(size))
      return false;
    if (size > remaining())
      return fail(ReadError::CountTooLarge);
    return readBytes(size_t(size), out);
  }

  // Moves the cursor to `pos`, a position of this reader that a decoder
  // working on the bytes themselves (see `readShortVarInt`) has reached.
  void moveTo(const uint8_t *pos) {
    assert(pos >= begin && pos <= end && "moved outside the reader");
    cur = pos;
  }

  // Splits off the next `size` bytes as a reader of their own.
  bool readSubReader(size_t size, EncodingReader &sub) {
    size_t subOffset = offset();
    tarn::ArrayRef<uint8_t> bytes;
    if (!readBytes(size, bytes))
      return false;
    sub = EncodingReader(bytes, subOffset);
    return true;
  }

private:
  // Called when the first byte has its continuation bit set, or at the end.
  [[gnu::noinline]] bool readMultiByteVarInt(uint64_t &value) {
    // Two and three bytes (below 2^21: the indices of values and entries,
    // line numbers, most integers of a file) are decoded without a loop.
    // With three bytes left (nearly always) the bytes are loaded once and
    // tested without further bounds checks.
    size_t left = remaining();
    if (left >= 3) {
      uint64_t low = cur[0] & 0x7f, second = cur[1];
      if (second < 0x80) {
        value = low | (second << 7);
        cur += 2;
        return true;
      }
      uint64_t third = cur[2];
      if (third < 0x80) {
        value = low | ((second & 0x7f) << 7) | (third << 14);
        cur += 3;
        return true;
      }
    } else if (left == 2 && cur[1] < 0x80) {
      value = uint64_t(cur[0] & 0x7f) | (uint64_t(cur[1]) << 7);
      cur += 2;
      return true;
    }
    // With ten bytes left the longest encoding fits: no bounds checks.
    if (left >= 10) {
      const uint8_t *p = cur;
      uint64_t result = 0;
      for (unsigned shift = 0; shift < 63; shift += 7) {
        uint8_t byte = *p++;
        result |= uint64_t(byte & 0x7f) << shift;
        if (!(byte & 0x80)) {
          cur = p;
          value = result;
          return true;
        }
      }
      // The tenth byte holds only the top bit of a 64-bit value.
      uint8_t last = *p++;
      cur = p;
      if (last > 1)
        return fail(ReadError::VarIntTooLong);
      value = result | (uint64_t(last) << 63);
      return true;
    }
    // Near the end (the short readers of entries and properties are always
    // there): byte by byte up to the end. On failure the cursor stands where
    // the byte-wise read stopped: after the byte that was refused, or at
    // the end.
    const uint8_t *p = cur;
    uint64_t result = 0;
    for (unsigned shift = 0; shift < 64; shift += 7) {
      if (p == end) {
        cur = p;
        return fail(ReadError::EndOfData);
      }
      uint8_t byte = *p++;
      // The tenth byte holds only the top bit of a 64-bit value.
      if (shift == 63 && byte > 1) {
        cur = p;
        return fail(ReadError::VarIntTooLong);
      }
      result |= uint64_t(byte & 0x7f) << shift;
      if (!(byte & 0x80)) {
        cur = p;
        value = result;
        return true;
      }
    }
    cur = p;
    return fail(ReadError::VarIntTooLong);
  }

  bool fail(ReadError why) {
    error = why;
    return false;
  }

  const uint8_t *begin = nullptr;
  const uint8_t *cur = nullptr;
  const uint8_t *end = nullptr;
  size_t baseOffset = 0;
  ReadError error = ReadError::None;
};

// A varint of one to three bytes at `p`, before `end`, for decoders of
// short records that know their end: below 2^21, as are the fields of
// nearly every location and integer entry (indices, line and column
// numbers, most values). False for a longer one, or at the end; `p` then
// stays where it was.
[[gnu::always_inline]] inline bool readShortVarInt(const uint8_t *&p, const uint8_t *end, uint64_t &value) {
  size_t left = size_t(end - p);
  if (left >= 1 && p[0] < 0x80) {
    value = p[0];
    p += 1;
    return true;
  }
  if (left >= 2 && p[1] < 0x80) {
    value = uint64_t(p[0] & 0x7f) | (uint64_t(p[1]) << 7);
    p += 2;
    return true;
  }
  if (left >= 3 && p[2] < 0x80) {
    value = uint64_t(p[0] & 0x7f) | (uint64_t(p[1] & 0x7f) << 7) | (uint64_t(p[2]) << 14);
    p += 3;
    return true;
  }
  return false;
}

inline const char *describeReadError(ReadError error) {
  switch (error) {
  case ReadError::None: return "malformed data";
  case ReadError::EndOfData: return "unexpected end of data";
  case ReadError::VarIntTooLong: return "integer encoding longer than 64 bits";
  case ReadError::CountTooLarge: return "count or length larger than the data that remains";
  }
  return "malformed data";
}

inline tarn::StringRef toStringRef(tarn::ArrayRef<uint8_t> bytes) {
  return tarn::StringRef(reinterpret_cast<const char *>(bytes.data()), bytes.size());
}

} // namespace vexo::bytecode

#endif
