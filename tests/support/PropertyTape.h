// Shared by the tests of generated property bytecode, of the SPIR-V dialect
// and of the generator's test dialect: a writer that records what a property
// writer writes, in order, and a reader that hands the record back, so that
// a test sees each write and each read without a bytecode file.
#ifndef TESTS_SUPPORT_PROPERTYTAPE_H
#define TESTS_SUPPORT_PROPERTYTAPE_H

#include "vexo/Bytecode/BytecodeImplementation.h"
#include "vexo/IR/Diagnostics.h"
#include "vexo/IR/Location.h"

#include <gtest/gtest.h>

#include <cstddef>
#include <cstdint>
#include <utility>
#include <vector>

namespace vexo::test {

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
// written at; a read of another kind than the next entry, or past the end,
// fails with an error at an unknown location.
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
  tarn::LogicalResult readType(Type &) override { return emitError("no types in properties"); }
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
  tarn::LogicalResult readString(tarn::StringRef &) override { return emitError("no strings in properties"); }
  tarn::LogicalResult readBlob(tarn::ArrayRef<char> &) override { return emitError("no blobs in properties"); }
  // Whether every entry was read.
  bool atEnd() const { return position == tape.size(); }

protected:
  uint64_t remainingBytes() const override { return tape.size() - position; }

private:
  tarn::LogicalResult next(TapeEntry::Kind kind, Attribute &result) {
    if (position == tape.size() || tape[position].kind != kind)
      return emitError("unexpected entry");
    result = tape[position++].attr;
    return tarn::success();
  }

  VEXOContext *context;
  int64_t version;
  std::vector<TapeEntry> tape;
  size_t position = 0;
};

} // namespace vexo::test

#endif // TESTS_SUPPORT_PROPERTYTAPE_H
