// Shared by the tests of bytecode: a reader that hands out given attributes,
// to see how a property reader treats what it finds, the writer that records
// what a property writer writes and the reader that hands it back (shared
// with the generator's tests), and the write and read of an operation at one
// bytecode version.
#ifndef TESTS_SPIRV_BYTECODETESTSUPPORT_H
#define TESTS_SPIRV_BYTECODETESTSUPPORT_H

#include "support/PropertyTape.h"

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

// The recording writer and the replaying reader of property bytecode.
using vexo::test::RecordingWriter;
using vexo::test::TapeEntry;
using vexo::test::TapeReader;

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
