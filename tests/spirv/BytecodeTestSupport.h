// Shared by the tests of bytecode: a reader that hands out given attributes,
// to see how a property reader treats what it finds, a writer that records
// what a property writer writes and a reader that hands it back, and the
// write and read of an operation at one bytecode version.
#ifndef TESTS_SPIRV_BYTECODETESTSUPPORT_H
#define TESTS_SPIRV_BYTECODETESTSUPPORT_H

#include "vexo/Bytecode/BytecodeImplementation.h"
#include "vexo/Bytecode/BytecodeReader.h"
#include "vexo/Bytecode/BytecodeWriter.h"
#include "vexo/IR/Block.h"
#include "vexo/IR/Diagnostics.h"
#include "vexo/IR/Location.h"

#include "tarn/raw_ostream.h"

#include <gtest/gtest.h>

#include <cstddef>
#include <cstdint>
#include <string>
#include <utility>
#include <vector>

namespace vexo::spirv::test {

// Hands out `attrs` in order, then fails; reads nothing else. Its errors go
// to an unknown location.
class AttributeListReader : public DialectBytecodeReader {
public:
  AttributeListReader(VEXOContext *context, std::vector<Attribute> attrs)
      : context(context), attrs(std::move(attrs)) {}
  using DialectBytecodeReader::readAttribute;
  InFlightDiagnostic emitError(const tarn::Twine &message) const override {
    return vexo::emitError(UnknownLoc::get(context), message);
  }
  int64_t getBytecodeVersion() const override { return 6; }
  VEXOContext *getContext() const override { return context; }
  tarn::LogicalResult readAttribute(Attribute &result) override {
    if (next == attrs.size())
      return tarn::failure();
    result = attrs[next];
    ++reads;
    if (!repeatsLast || next + 1 != attrs.size())
      ++next;
    return tarn::success();
  }
  tarn::LogicalResult readOptionalAttribute(Attribute &result) override { return readAttribute(result); }
  // How many attribute reads succeeded.
  size_t read() const { return reads; }
  tarn::LogicalResult readType(Type &) override { return tarn::failure(); }
  tarn::LogicalResult readVarInt(uint64_t &) override { return tarn::failure(); }
  tarn::LogicalResult readSignedVarInt(int64_t &) override { return tarn::failure(); }
  tarn::LogicalResult readString(tarn::StringRef &) override { return tarn::failure(); }
  tarn::LogicalResult readBlob(tarn::ArrayRef<char> &) override { return tarn::failure(); }

protected:
  uint64_t remainingBytes() const override { return 0; }
  // Set by readers that hand out their last attribute for every further read.
  bool repeatsLast = false;

private:
  VEXOContext *context;
  std::vector<Attribute> attrs;
  size_t next = 0;
  size_t reads = 0;
};

// Hands out `attr` for every attribute read, however many there are.
class OneAttributeReader : public AttributeListReader {
public:
  explicit OneAttributeReader(Attribute attr) : AttributeListReader(attr.getContext(), {attr}) {
    repeatsLast = true;
  }
};

// One write of a property writer: an attribute, required or optional (null
// when absent), or an integer.
struct TapeEntry {
  enum Kind { Required, Optional, Integer } kind;
  Attribute attr;
  uint64_t number = 0;
};

// Records what a property writer writes, in order, at `version`.
class RecordingWriter : public DialectBytecodeWriter {
public:
  explicit RecordingWriter(int64_t version = 6) : version(version) {}
  int64_t getBytecodeVersion() const override { return version; }
  void writeAttribute(Attribute attr) override { tape.push_back({TapeEntry::Required, attr}); }
  void writeOptionalAttribute(Attribute attr) override { tape.push_back({TapeEntry::Optional, attr}); }
  void writeType(Type) override { ADD_FAILURE() << "no types in properties"; }
  void writeVarInt(uint64_t value) override { tape.push_back({TapeEntry::Integer, {}, value}); }
  void writeSignedVarInt(int64_t value) override { tape.push_back({TapeEntry::Integer, {}, uint64_t(value)}); }
  void writeOwnedString(tarn::StringRef) override { ADD_FAILURE() << "no strings in properties"; }
  void writeOwnedBlob(tarn::ArrayRef<char>) override { ADD_FAILURE() << "no blobs in properties"; }

  int64_t version;
  std::vector<TapeEntry> tape;
};

// Hands a recorded tape back to a property reader at the version it was
// written at; a read of another kind than the next entry fails.
class TapeReader : public DialectBytecodeReader {
public:
  TapeReader(VEXOContext *context, int64_t version, std::vector<TapeEntry> tape)
      : context(context), version(version), tape(std::move(tape)) {}
  InFlightDiagnostic emitError(const tarn::Twine &message) const override {
    return vexo::emitError(UnknownLoc::get(context), message);
  }
  int64_t getBytecodeVersion() const override { return version; }
  VEXOContext *getContext() const override { return context; }
  tarn::LogicalResult readAttribute(Attribute &result) override { return next(TapeEntry::Required, result); }
  tarn::LogicalResult readOptionalAttribute(Attribute &result) override { return next(TapeEntry::Optional, result); }
  tarn::LogicalResult readVarInt(uint64_t &result) override {
    Attribute unused;
    if (tarn::failed(next(TapeEntry::Integer, unused)))
      return tarn::failure();
    result = tape[position - 1].number;
    return tarn::success();
  }
  tarn::LogicalResult readSignedVarInt(int64_t &result) override {
    uint64_t raw;
    if (tarn::failed(readVarInt(raw)))
      return tarn::failure();
    result = int64_t(raw);
    return tarn::success();
  }
  tarn::LogicalResult readType(Type &) override { return tarn::failure(); }
  tarn::LogicalResult readString(tarn::StringRef &) override { return tarn::failure(); }
  tarn::LogicalResult readBlob(tarn::ArrayRef<char> &) override { return tarn::failure(); }
  // Whether every entry was read.
  bool atEnd() const { return position == tape.size(); }

protected:
  uint64_t remainingBytes() const override { return tape.size() - position; }

private:
  tarn::LogicalResult next(TapeEntry::Kind kind, Attribute &result) {
    if (position == tape.size() || tape[position].kind != kind)
      return tarn::failure();
    result = tape[position++].attr;
    return tarn::success();
  }
  VEXOContext *context;
  int64_t version;
  std::vector<TapeEntry> tape;
  size_t position = 0;
};

// Writes `op` at `version` and reads the file back into `into`.
inline tarn::LogicalResult writeAndRead(Operation *op, int64_t version, Block &into) {
  std::string bytes;
  tarn::raw_string_ostream os(bytes);
  BytecodeWriterConfig config;
  config.setDesiredBytecodeVersion(version);
  if (tarn::failed(writeBytecodeToFile(op, os, config)))
    return tarn::failure();
  os.flush();
  return readBytecodeFile(bytes, &into, ParserConfig(op->getContext()));
}

} // namespace vexo::spirv::test

#endif // TESTS_SPIRV_BYTECODETESTSUPPORT_H
