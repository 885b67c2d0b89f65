// The primitives that op property hooks and dialect encodings use, driven
// through the hooks of bctest.hook: what a write callback writes, a read
// callback reads back from a real bytecode file.
#include "BytecodeTestUtils.h"

#include "vexo/IR/BuiltinTypes.h"

#include "tarn/APFloat.h"
#include "tarn/APInt.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>

using namespace vexo;
using namespace vexo::bctest;
using namespace tarn;

namespace {

using WriteFn = std::function<void(DialectBytecodeWriter &)>;
using ReadFn = std::function<LogicalResult(DialectBytecodeReader &, HookOp::Properties &)>;

// Writes one bctest.hook op with `write` as its property writer, then reads
// the file back with `read` as its property reader.
class HookRoundTrip {
public:
  // The two hooks are static members of HookOp, shared by all harnesses. Clearing them at both
  // ends keeps a callback from outliving the locals of the test that it captured by reference.
  HookRoundTrip() { reset(); }
  ~HookRoundTrip() { reset(); }

  // The bytes written, or failure.
  FailureOr<std::string> write(const WriteFn &writeFn, int64_t version = kBytecodeCurrentVersion) {
    // The hook stays installed after this returns, until another write replaces it or the harness
    // is destroyed.
    HookOp::writeHook = writeFn;
    OperationState state(UnknownLoc::get(ctx.get()), HookOp::getOperationName());
    Operation *op = Operation::create(state);
    FailureOr<std::string> bytes = writeToString(op, version);
    // The operation is needed just for the write, so it is destroyed on success and on failure
    // alike; the returned bytes do not depend on it.
    op->destroy();
    return bytes;
  }

  // Reads into the harness's own block, so the operations live until the harness is destroyed.
  // Because a failed read must leave that block empty, do not follow a successful read with one
  // that is meant to fail on the same harness: the operations of the first would trip the check.
  LogicalResult read(const std::string &bytes, const ReadFn &readFn) {
    HookOp::readHook = readFn;
    LogicalResult result = readBytecodeFile(bytes, &block, ParserConfig(ctx.get()));
    if (failed(result)) {
      EXPECT_TRUE(block.empty()) << "a failed read appended operations";
    }
    return result;
  }

  // Writes and reads in the same context. A failed write is recorded as a test failure, not just
  // returned, because many tests expect a failed result from the read and would otherwise pass
  // without having read anything.
  LogicalResult roundTrip(const WriteFn &writeFn, const ReadFn &readFn, int64_t version = kBytecodeCurrentVersion) {
    FailureOr<std::string> bytes = write(writeFn, version);
    if (failed(bytes)) {
      ADD_FAILURE() << "the write failed";
      return failure();
    }
    return read(*bytes, readFn);
  }

  // Holds the diagnostics of writes and reads alike, since both run in ctx. They add up over the
  // life of the harness, so a test that compares the whole list uses a new harness for each case.
  std::vector<std::string> messages() const { return ctx.diagnostics.getMessages(); }
  // Build attributes and types here when they are to be compared by identity with what is read
  // back.
  VEXOContext *context() { return ctx.get(); }

private:
  static void reset() {
    HookOp::writeHook = nullptr;
    HookOp::readHook = nullptr;
  }

  // Declared before block and so destroyed after it: the operations in the block go before the
  // context they were read into.
  BytecodeTestContext ctx;
  Block block;
};

TEST(BytecodePrimitivesTest, VarIntsRoundTripAtTheirLimits) {
  // A varint byte carries seven bits, so 127 is the last value of one byte and 128 the first of
  // two; 16383 and 16384 are the same edge between two and three. UINT64_MAX takes ten bytes.
  const std::vector<uint64_t> unsignedValues = {0, 1, 127, 128, 16383, 16384, UINT32_MAX, uint64_t(1) << 62,
                                                UINT64_MAX - 1, UINT64_MAX};
  // Seven bits can hold -64 to 63, so -65 and 64 are the first values beyond that range on either
  // side.
  const std::vector<int64_t> signedValues = {0, -1, 1, -64, 63, -65, 64, INT32_MIN, INT64_MIN, INT64_MAX};
  HookRoundTrip harness;
  std::vector<uint64_t> readUnsigned;
  std::vector<int64_t> readSigned;
  LogicalResult result = harness.roundTrip(
      [&](DialectBytecodeWriter &writer) {
        for (uint64_t value : unsignedValues)
          writer.writeVarInt(value);
        for (int64_t value : signedValues)
          writer.writeSignedVarInt(value);
      },
      [&](DialectBytecodeReader &reader, HookOp::Properties &) -> LogicalResult {
        // The bytes do not say how many values follow or of which kind. The reader has to make the
        // same calls as the writer, in the same order and number.
        for (size_t i = 0; i < unsignedValues.size(); ++i) {
          uint64_t value;
          if (failed(reader.readVarInt(value)))
            return failure();
          readUnsigned.push_back(value);
        }
        for (size_t i = 0; i < signedValues.size(); ++i) {
          int64_t value;
          if (failed(reader.readSignedVarInt(value)))
            return failure();
          readSigned.push_back(value);
        }
        return success();
      });
  ASSERT_TRUE(succeeded(result)) << testing::PrintToString(harness.messages());
  EXPECT_EQ(readUnsigned, unsignedValues);
  EXPECT_EQ(readSigned, signedValues);
}

// The version right after the magic number is the first varint of a file:
// a malformed one is reported at the offset where reading it stopped, a
// well-formed one of any length reads on. Cases near the end of the data
// and with ten bytes or more left take different paths of the decoder.
TEST(BytecodePrimitivesTest, VarIntsAreReadOrRefusedWhereTheyStop) {
  // Nine bytes with the continuation bit set and all seven payload bits set give 63 one-bits. A
  // tenth byte has room for one bit more, so 0x01 is accepted there and 0x02 is too large.
  const std::string nine(9, '\xff');
  // In 0x86 the top bit says that more follows and the low seven bits are 6. Further bytes with an
  // empty payload leave the value at 6, so the longer spellings decode to a known version and the
  // reader goes on to look for sections.
  const struct {
    const char *name;
    std::string bytes;
    // The text after "malformed bytecode at ". Offsets count from the start of the file, so the
    // four magic bytes are included: one version byte stops at 5, ten stop at 14.
    const char *message;
  } cases[] = {
      {"one byte, continued at the end", std::string("\x86"), "offset 5: unexpected end of data"},
      {"two bytes, continued at the end", std::string("\x86\x80"), "offset 6: unexpected end of data"},
      {"ten bytes, continued at the end", nine + "\x80", "offset 14: integer encoding longer than 64 bits"},
      {"a tenth byte above one", nine + "\x02", "offset 14: integer encoding longer than 64 bits"},
      {"a tenth byte above one, more after", nine + std::string("\x02\x00", 2),
       "offset 14: integer encoding longer than 64 bits"},
      // Version 6 in two and three bytes, then no sections.
      {"two bytes", std::string("\x86\x00", 2), "offset 6: missing the strings section"},
      {"three bytes", std::string("\x86\x80\x00", 3), "offset 7: missing the strings section"},
  };
  for (const auto &c : cases) {
    SCOPED_TRACE(c.name);
    // A new context for each case, so that the message list holds this read's diagnostics alone.
    BytecodeTestContext ctx;
    Block block;
    EXPECT_TRUE(failed(readBytecodeFile("VXBC" + c.bytes, &block, ParserConfig(ctx.get()))));
    EXPECT_EQ(ctx.diagnostics.getMessages(), std::vector<std::string>{std::string("malformed bytecode at ") + c.message});
  }
  // Ten bytes whose last is one: the largest value, an unknown version.
  BytecodeTestContext ctx;
  Block block;
  // The tenth byte supplies bit 63 on top of the 63 ones, which makes 2^64 - 1. The varint itself
  // is valid, so the refusal has to come from the version check, and the number it prints shows
  // that no bit was lost.
  EXPECT_TRUE(failed(readBytecodeFile("VXBC" + nine + "\x01", &block, ParserConfig(ctx.get()))));
  ASSERT_EQ(ctx.diagnostics.getMessages().size(), 1u);
  EXPECT_NE(ctx.diagnostics.getMessages()[0].find("bytecode version 18446744073709551615 is not supported"),
            std::string::npos);
}

TEST(BytecodePrimitivesTest, StringsAreStoredOnceAndKeepEveryByte) {
  // Four letters, the zero and three letters make 8 bytes; without the length the string would end
  // after "with".
  const std::string withNul("with\0nul", 8);
  const std::string marker = "a-string-that-occurs-twice";
  HookRoundTrip harness;
  FailureOr<std::string> bytes = harness.write([&](DialectBytecodeWriter &writer) {
    writer.writeOwnedString(marker);
    writer.writeOwnedString("");
    writer.writeOwnedString(withNul);
    writer.writeOwnedString(marker);
    writer.writeOwnedBlob(ArrayRef<char>(withNul.data(), withNul.size()));
  });
  ASSERT_TRUE(succeeded(bytes));
  // Searches the raw file, where the text of a string appears as it is. The marker is long and
  // unusual, so a second hit means a second copy.
  size_t first = bytes->find(marker);
  ASSERT_NE(first, std::string::npos);
  EXPECT_EQ(bytes->find(marker, first + 1), std::string::npos) << "the repeated string was stored twice";

  std::vector<std::string> strings;
  std::string blob;
  LogicalResult result = harness.read(*bytes, [&](DialectBytecodeReader &reader, HookOp::Properties &) {
    // Both uses of the marker have to read back, although the file holds its text once.
    for (int i = 0; i < 4; ++i) {
      StringRef text;
      if (failed(reader.readString(text)))
        return failure();
      // StringRef and ArrayRef only point at their bytes, so both are copied out while the reader
      // is still at hand.
      strings.push_back(text.str());
    }
    ArrayRef<char> raw;
    if (failed(reader.readBlob(raw)))
      return failure();
    blob.assign(raw.data(), raw.size());
    return success();
  });
  ASSERT_TRUE(succeeded(result)) << testing::PrintToString(harness.messages());
  EXPECT_EQ(strings, (std::vector<std::string>{marker, "", withNul, marker}));
  EXPECT_EQ(blob, withNul);
}

TEST(BytecodePrimitivesTest, IntegersOfKnownWidthRoundTrip) {
  std::vector<APInt> values;
  // The widths sit on both sides of the byte and 64-bit word edges; 65, 128 and 200 bits need more
  // than one word.
  for (unsigned width : {1u, 7u, 8u, 32u, 63u, 64u, 65u, 128u, 200u}) {
    values.push_back(APInt::getAllOnes(width));
    values.push_back(APInt::getSignedMinValue(width));
    values.push_back(APInt(width, 0x5a5a5a5a5a5a5a5aULL));
    values.push_back(APInt::getZero(width));
  }
  HookRoundTrip harness;
  std::vector<APInt> readValues;
  LogicalResult result = harness.roundTrip(
      [&](DialectBytecodeWriter &writer) {
        for (const APInt &value : values)
          writer.writeAPIntWithKnownWidth(value);
      },
      [&](DialectBytecodeReader &reader, HookOp::Properties &) -> LogicalResult {
        for (const APInt &value : values) {
          // The caller supplies the width, here taken from the value that was written. A reader
          // with another width would not match what the writer put down.
          FailureOr<APInt> read = reader.readAPIntWithKnownWidth(value.getBitWidth());
          if (failed(read))
            return failure();
          readValues.push_back(*read);
        }
        return success();
      });
  ASSERT_TRUE(succeeded(result)) << testing::PrintToString(harness.messages());
  ASSERT_EQ(readValues.size(), values.size());
  for (size_t i = 0; i < values.size(); ++i) {
    EXPECT_EQ(readValues[i].getBitWidth(), values[i].getBitWidth());
    EXPECT_TRUE(readValues[i] == values[i]) << "value " << i;
  }
}

TEST(BytecodePrimitivesTest, FloatsRoundTripBitForBit) {
  // Most values are built from raw bits, which fixes the payload of a NaN and the sign of a zero
  // exactly. The formats run from 16 to 128 bits, including the 80-bit x87 one.
  std::vector<APFloat> values = {
      APFloat(APFloat::IEEEhalf(), APInt(16, 0x7e01)),      // a NaN with a payload
      APFloat(APFloat::BFloat(), APInt(16, 0x8000)),        // -0.0
      APFloat(APFloat::IEEEsingle(), APInt(32, 0x7f800000)), // +inf
      APFloat(APFloat::IEEEsingle(), APInt(32, 0x3fc00000)), // 1.5
      APFloat(APFloat::IEEEdouble(), APInt(64, 0x7ff8000000000001ULL)),
      APFloat::getLargest(APFloat::x87DoubleExtended(), /*negative=*/true),
      APFloat::getSmallest(APFloat::IEEEquad(), /*negative=*/false),
  };
  HookRoundTrip harness;
  std::vector<APInt> readBits;
  LogicalResult result = harness.roundTrip(
      [&](DialectBytecodeWriter &writer) {
        for (const APFloat &value : values)
          writer.writeAPFloatWithKnownSemantics(value);
      },
      [&](DialectBytecodeReader &reader, HookOp::Properties &) -> LogicalResult {
        for (const APFloat &value : values) {
          // As with integers, the caller names the format; it has to be the one the value was
          // written with.
          FailureOr<APFloat> read = reader.readAPFloatWithKnownSemantics(value.getSemantics());
          if (failed(read))
            return failure();
          // Kept as bits for the comparison: a NaN is not equal even to itself, and -0.0 equals
          // 0.0, so comparing as floats would reject a correct NaN and miss a lost sign.
          readBits.push_back(read->bitcastToAPInt());
        }
        return success();
      });
  ASSERT_TRUE(succeeded(result)) << testing::PrintToString(harness.messages());
  ASSERT_EQ(readBits.size(), values.size());
  for (size_t i = 0; i < values.size(); ++i)
    EXPECT_TRUE(readBits[i] == values[i].bitcastToAPInt()) << "value " << i;
}

//===----------------------------------------------------------------------===//
// Sparse arrays
//===----------------------------------------------------------------------===//

TEST(BytecodePrimitivesTest, SparseArraysRoundTrip) {
  std::vector<int32_t> mostlyZero(100, 0);
  mostlyZero[3] = 7;
  // A non-zero value in the very last place checks that the final index is still accepted.
  mostlyZero[99] = -2;
  const std::vector<std::vector<int32_t>> cases = {
      {}, {0}, {5}, {0, 0, 0}, {1, 0, 0, 0, 0, 2}, {1, 2, 3}, {-1, 0, INT32_MIN, INT32_MAX}, {0, 0, 9}, mostlyZero,
  };
  for (const std::vector<int32_t> &values : cases) {
    HookRoundTrip harness;
    // No case contains 42, so a zero in the result must have been stored by the reader. A reader
    // that skipped the zeros would leave 42 behind.
    std::vector<int32_t> read(values.size(), 42);
    LogicalResult result = harness.roundTrip(
        [&](DialectBytecodeWriter &writer) { writer.writeSparseArray(ArrayRef<int32_t>(values)); },
        [&](DialectBytecodeReader &reader, HookOp::Properties &) {
          return reader.readSparseArray(MutableArrayRef<int32_t>(read));
        });
    ASSERT_TRUE(succeeded(result)) << testing::PrintToString(harness.messages());
    EXPECT_EQ(read, values);
  }
}

// An array that is mostly zeros takes about two bytes per non-zero entry,
// not one byte per entry.
TEST(BytecodePrimitivesTest, MostlyZeroArraysUseTheSparseForm) {
  std::vector<int32_t> values(200, 0);
  values[150] = 1;
  HookRoundTrip harness;
  // The size of a file whose hook writes nothing is the baseline; what the second file has on top
  // of it is the cost of the array.
  FailureOr<std::string> empty = harness.write([](DialectBytecodeWriter &) {});
  FailureOr<std::string> sparse =
      harness.write([&](DialectBytecodeWriter &writer) { writer.writeSparseArray(ArrayRef<int32_t>(values)); });
  ASSERT_TRUE(succeeded(empty) && succeeded(sparse));
  // At one byte per entry the 200 elements would add at least 200 bytes. The sparse form needs the
  // size, the entry count, one index and one value, which stays under 10.
  EXPECT_LT(sparse->size() - empty->size(), 10u);
}

struct SparseRefusal {
  const char *name;
  WriteFn write;
  // How many int32_t elements the reader asks for, which need not be the size that was written.
  size_t readSize;
  // The complete text of the one diagnostic expected.
  std::string message;
};

TEST(BytecodePrimitivesTest, MalformedSparseArraysAreRefused) {
  // The first two cases are well-formed arrays read with the wrong expectation: 3 elements where 2
  // are wanted, and 2^40 = 1099511627776, written as int64_t, where int32_t is read. The others
  // spell out the sparse form by hand to get contents that do not fit together.
  const SparseRefusal cases[] = {
      {"size differs", [](DialectBytecodeWriter &w) { w.writeSparseArray(ArrayRef<int32_t>({1, 2, 3})); }, 2,
       "sparse array of 3 elements where 2 were expected"},
      {"value out of range", [](DialectBytecodeWriter &w) { w.writeSparseArray(ArrayRef<int64_t>({1, int64_t(1) << 40})); },
       2, "sparse array value 1099511627776 out of range"},
      {"more entries than elements",
       [](DialectBytecodeWriter &w) {
         // The flag selects the sparse form: 3 is the number of elements, and the next varint is
         // the number of entries. No entries follow the 4, so the count has to be refused before
         // the first entry is read.
         w.writeVarIntWithFlag(3, /*flag=*/true);
         w.writeVarInt(4);
       },
       3, "sparse array names 4 entries but holds only 3"},
      {"index past the end",
       [](DialectBytecodeWriter &w) {
         // One entry, made of index 5 and value 1; with three elements the valid indices are 0 to
         // 2.
         w.writeVarIntWithFlag(3, true);
         w.writeVarInt(1);
         w.writeVarInt(5);
         w.writeSignedVarInt(1);
       },
       3, "sparse array index out of range"},
      {"second index past the end",
       [](DialectBytecodeWriter &w) {
         // Later indices are stored as the gap after the previous entry. The first entry is at 1;
         // a gap of 1 puts the second at 1 + 1 + 1 = 3, one past the last valid index. Read as a
         // plain index, that 1 would be in range.
         w.writeVarIntWithFlag(3, true);
         w.writeVarInt(2);
         w.writeVarInt(1);
         w.writeSignedVarInt(1);
         w.writeVarInt(1);
         w.writeSignedVarInt(1);
       },
       3, "sparse array index out of range"},
  };
  for (const SparseRefusal &c : cases) {
    HookRoundTrip harness;
    std::vector<int32_t> read(c.readSize, 0);
    LogicalResult result = harness.roundTrip(c.write, [&](DialectBytecodeReader &reader, HookOp::Properties &) {
      return reader.readSparseArray(MutableArrayRef<int32_t>(read));
    });
    EXPECT_TRUE(failed(result)) << c.name;
    // Compares the whole list: these messages carry no file offset, and no second diagnostic is
    // added once the hook has failed.
    EXPECT_EQ(harness.messages(), std::vector<std::string>{c.message}) << c.name;
  }
}

//===----------------------------------------------------------------------===//
// Typed reads
//===----------------------------------------------------------------------===//

// Reads one attribute as T into a non-null field and reports the outcome.
template <typename T> std::pair<bool, std::vector<std::string>> readAs(Attribute written, bool optional) {
  HookRoundTrip harness;
  // The field lives inside the reader callback, so its final state is carried out here. It starts
  // as false, which makes the check at the end fail if the callback never runs.
  bool fieldIsNull = false;
  LogicalResult result = harness.roundTrip(
      [&](DialectBytecodeWriter &writer) {
        if (optional)
          writer.writeOptionalAttribute(written);
        else
          writer.writeAttribute(written);
      },
      [&](DialectBytecodeReader &reader, HookOp::Properties &) {
        T field = tarn::dyn_cast<T>(Attribute(UnitAttr::get(reader.getContext())));
        LogicalResult read = optional ? reader.readOptionalAttribute(field) : reader.readAttribute(field);
        fieldIsNull = !field;
        return read;
      });
  EXPECT_TRUE(fieldIsNull) << "the field was not cleared";
  return {succeeded(result), harness.messages()};
}

TEST(BytecodePrimitivesTest, TypedReadsNameTheExpectedClass) {
  // These attributes belong to a different context from the one inside readAs. That does no harm
  // here, since the checks look at the printed text in the message and not at the attribute's
  // identity.
  BytecodeTestContext ctx;
  Builder b(ctx.get());
  // Comparing the whole list also requires that a mismatch is reported exactly once.
  auto expectMessage = [](std::pair<bool, std::vector<std::string>> outcome, const std::string &message) {
    EXPECT_FALSE(outcome.first);
    EXPECT_EQ(outcome.second, std::vector<std::string>{message});
  };
  expectMessage(readAs<BoolAttr>(b.getI32IntegerAttr(1), false), "expected vexo::BoolAttr, but got: 1 : i32");
  expectMessage(readAs<ArrayAttr>(b.getStringAttr("x"), false), "expected vexo::ArrayAttr, but got: \"x\"");
  // An optional read accepts an absent attribute, not one of the wrong class. The class is named
  // by the template behind DenseI32ArrayAttr, not by that shorter name.
  expectMessage(readAs<DenseI32ArrayAttr>(b.getArrayAttr({}), true),
                "expected vexo::detail::DenseArrayAttrImpl<int32_t>, but got: []");
  expectMessage(readAs<FlatSymbolRefAttr>(b.getUnitAttr(), true), "expected vexo::FlatSymbolRefAttr, but got: unit");
}

TEST(BytecodePrimitivesTest, TypedReadsAcceptTheRightClass) {
  BytecodeTestContext ctx;
  Builder b(ctx.get());
  HookRoundTrip harness;
  IntegerAttr written = b.getI32IntegerAttr(7);
  IntegerAttr read;
  // Starts out non-null, so that the optional read has to clear it when the file says that there
  // is no attribute.
  BoolAttr absent = b.getBoolAttr(true);
  LogicalResult result = harness.roundTrip(
      [&](DialectBytecodeWriter &writer) {
        writer.writeAttribute(written);
        // Null is a legal value for the optional form; the plain writeAttribute fails the write on
        // it.
        writer.writeOptionalAttribute(Attribute());
      },
      [&](DialectBytecodeReader &reader, HookOp::Properties &) -> LogicalResult {
        if (failed(reader.readAttribute(read)))
          return failure();
        return reader.readOptionalAttribute(absent);
      });
  ASSERT_TRUE(succeeded(result)) << testing::PrintToString(harness.messages());
  // Attributes are uniqued per context: compare what they print.
  std::string text;
  raw_string_ostream os(text);
  read.print(os);
  os.flush();
  EXPECT_EQ(text, "7 : i32");
  // Tests the handle and not the stored bool: a BoolAttr holding false would be non-null and fail
  // here.
  EXPECT_FALSE(absent);
}

TEST(BytecodePrimitivesTest, TypedTypeReadNamesTheExpectedClass) {
  HookRoundTrip harness;
  FloatType field;
  LogicalResult result = harness.roundTrip(
      [&](DialectBytecodeWriter &writer) { writer.writeType(IntegerType::get(harness.context(), 32)); },
      [&](DialectBytecodeReader &reader, HookOp::Properties &) { return reader.readType(field); });
  // The type itself reads without trouble; it is refused because an i32 is no FloatType, and the
  // field stays null.
  EXPECT_TRUE(failed(result));
  EXPECT_FALSE(field);
  EXPECT_EQ(harness.messages(), std::vector<std::string>{"expected vexo::FloatType, but got: 'i32'"});
}

//===----------------------------------------------------------------------===//
// Failures
//===----------------------------------------------------------------------===//

TEST(BytecodePrimitivesTest, NullRequiredAttributeOrTypeFailsTheWrite) {
  for (bool isType : {false, true}) {
    HookRoundTrip harness;
    // The callback returns nothing, so it cannot report the null itself. The error shows in the
    // result of the whole write and in the diagnostic.
    FailureOr<std::string> bytes = harness.write([&](DialectBytecodeWriter &writer) {
      if (isType)
        writer.writeType(Type());
      else
        writer.writeAttribute(Attribute());
    });
    EXPECT_TRUE(failed(bytes));
    EXPECT_EQ(harness.messages(), std::vector<std::string>{isType ? "cannot write a null type to bytecode"
                                                                  : "cannot write a null attribute to bytecode"});
  }
}

TEST(BytecodePrimitivesTest, NothingIsWrittenWhenTheWriteFails) {
  HookRoundTrip harness;
  // Sets the hook directly, because harness.write hands out bytes only on success and this test
  // has to see the stream after a failure. The harness still clears the hook when it is destroyed.
  HookOp::writeHook = [](DialectBytecodeWriter &writer) { writer.writeAttribute(Attribute()); };
  OperationState state(UnknownLoc::get(harness.context()), HookOp::getOperationName());
  Operation *op = Operation::create(state);
  std::string bytes;
  raw_string_ostream os(bytes);
  EXPECT_TRUE(failed(writeBytecodeToFile(op, os)));
  // Flushed first, so that output still buffered in the stream could not go unnoticed.
  os.flush();
  EXPECT_TRUE(bytes.empty());
  op->destroy();
}

TEST(BytecodePrimitivesTest, ReadingPastThePropertiesFails) {
  HookRoundTrip harness;
  LogicalResult result = harness.roundTrip([](DialectBytecodeWriter &writer) { writer.writeVarInt(1); },
                                           [](DialectBytecodeReader &reader, HookOp::Properties &) -> LogicalResult {
                                             uint64_t value;
                                             if (failed(reader.readVarInt(value)))
                                               return failure();
                                             // One varint was written, so this second read meets
                                             // the end of the properties. It must not run on into
                                             // whatever the file holds after them.
                                             return reader.readVarInt(value);
                                           });
  EXPECT_TRUE(failed(result));
  std::vector<std::string> messages = harness.messages();
  ASSERT_EQ(messages.size(), 1u);
  // rfind with position 0 tries a match at the very start and nowhere else, so this asks whether
  // the message begins with the text. The offset that follows is left open.
  EXPECT_EQ(messages[0].rfind("malformed bytecode at offset ", 0), 0u) << messages[0];
  EXPECT_NE(messages[0].find(": unexpected end of data"), std::string::npos) << messages[0];
}

TEST(BytecodePrimitivesTest, UnreadPropertyBytesAreRefused) {
  HookRoundTrip harness;
  LogicalResult result = harness.roundTrip(
      [](DialectBytecodeWriter &writer) {
        writer.writeVarInt(1);
        writer.writeVarInt(2);
      },
      [](DialectBytecodeReader &reader, HookOp::Properties &) {
        uint64_t value;
        // Takes one of the two values and succeeds. The refusal comes afterwards, when the bytes
        // the hook left over are noticed, so a reader hook has to consume everything its writer
        // put down.
        return reader.readVarInt(value);
      });
  EXPECT_TRUE(failed(result));
  std::vector<std::string> messages = harness.messages();
  ASSERT_EQ(messages.size(), 1u);
  EXPECT_NE(messages[0].find("unexpected bytes at the end of the properties of an operation"), std::string::npos)
      << messages[0];
}

// Attribute indices of one, two and three bytes read back as the
// attributes written, in order: more than 2^14 entries need all three.
TEST(BytecodePrimitivesTest, AttributeIndicesOfEveryLengthReadBack) {
  HookRoundTrip harness;
  // Using the harness's context means that reading back yields the same uniqued attributes, which
  // is what lets the vectors be compared with ==.
  Builder b(harness.context());
  std::vector<Attribute> written;
  // The values are all different because equal attributes are one object and would share an index.
  // 17000 is above 2^14 = 16384, so the last indices need a third byte.
  for (int i = 0; i < 17000; ++i)
    written.push_back(b.getI32IntegerAttr(i));
  std::vector<Attribute> read;
  LogicalResult result = harness.roundTrip(
      [&](DialectBytecodeWriter &writer) {
        for (Attribute attr : written)
          writer.writeAttribute(attr);
      },
      [&](DialectBytecodeReader &reader, HookOp::Properties &) -> LogicalResult {
        for (size_t i = 0; i < written.size(); ++i) {
          Attribute attr;
          if (failed(reader.readAttribute(attr)))
            return failure();
          read.push_back(attr);
        }
        return success();
      });
  EXPECT_TRUE(succeeded(result)) << (harness.messages().empty() ? "" : harness.messages()[0]);
  EXPECT_EQ(read, written);
}

// What a property reader's attribute read refuses, and how it says so: an
// index past the entries (of two, three or five bytes), an entry that is a
// type, and an index missing at the end of the properties.
TEST(BytecodePrimitivesTest, BadAttributeIndicesInPropertiesAreReported) {
  using ContextWriteFn = std::function<void(DialectBytecodeWriter &, VEXOContext *)>;
  struct Case {
    const char *name;
    // Takes the context as an argument because the table is built before any harness exists, while
    // the type entry has to be made in the context that writes it.
    ContextWriteFn write;
    // A part of the message to look for; the offset before it and the number of entries after it
    // are not fixed.
    const char *message;
  };
  // With seven bits a byte, 1000 is below 2^14 and takes two bytes, 20000 is below 2^21 and takes
  // three, and 2^30 = 1073741824 is above 2^28 and takes five.
  const Case cases[] = {
      {"a two-byte index past the entries", [](DialectBytecodeWriter &writer, VEXOContext *) { writer.writeVarInt(1000); },
       ": attribute index 1000 out of range ("},
      {"a three-byte index past the entries",
       [](DialectBytecodeWriter &writer, VEXOContext *) { writer.writeVarInt(20000); },
       ": attribute index 20000 out of range ("},
      {"an index longer than three bytes",
       [](DialectBytecodeWriter &writer, VEXOContext *) { writer.writeVarInt(uint64_t(1) << 30); },
       ": attribute index 1073741824 out of range ("},
      {"a type entry",
       [](DialectBytecodeWriter &writer, VEXOContext *context) { writer.writeType(IntegerType::get(context, 7)); },
       " is not an attribute"},
      {"no index at all", [](DialectBytecodeWriter &, VEXOContext *) {}, ": unexpected end of data"},
  };
  for (const Case &c : cases) {
    SCOPED_TRACE(c.name);
    HookRoundTrip harness;
    VEXOContext *context = harness.context();
    // An attribute reference is stored as a varint index, so writing a bare number where the
    // reader expects an attribute produces an index of any size wanted.
    LogicalResult result = harness.roundTrip(
        [&](DialectBytecodeWriter &writer) { c.write(writer, context); },
        [](DialectBytecodeReader &reader, HookOp::Properties &props) { return reader.readAttribute(props.payload); });
    EXPECT_TRUE(failed(result));
    std::vector<std::string> messages = harness.messages();
    ASSERT_EQ(messages.size(), 1u);
    EXPECT_EQ(messages[0].rfind("malformed bytecode at offset ", 0), 0u) << messages[0];
    EXPECT_NE(messages[0].find(c.message), std::string::npos) << messages[0];
  }
}

// What the generated readers do with a version-5 segment array that is too
// long: the message goes out unchanged and the read fails.
TEST(BytecodePrimitivesTest, ReaderErrorsCarryTheirTextUnchanged) {
  HookRoundTrip harness;
  DenseI32ArrayAttr sizes = DenseI32ArrayAttr::get(harness.context(), {1, 2, 3, 4});
  LogicalResult result = harness.roundTrip(
      [&](DialectBytecodeWriter &writer) { writer.writeAttribute(sizes); },
      [](DialectBytecodeReader &reader, HookOp::Properties &) -> LogicalResult {
        // The attribute is valid and reads without error; the refusal comes from the size check
        // below, with 4 elements against a limit of 3.
        DenseI32ArrayAttr read;
        if (failed(reader.readAttribute(read)))
          return failure();
        if (read.size() > 3)
          return reader.emitError("size mismatch for operand/result_segment_size");
        return success();
      },
      5);
  EXPECT_TRUE(failed(result));
  // An exact match: no offset is put in front of the text and no general message follows it.
  EXPECT_EQ(harness.messages(), std::vector<std::string>{"size mismatch for operand/result_segment_size"});
}

// A property reader that fails without saying why still fails the read
// with a diagnostic.
TEST(BytecodePrimitivesTest, SilentHookFailuresGetADiagnostic) {
  HookRoundTrip harness;
  LogicalResult result = harness.roundTrip([](DialectBytecodeWriter &writer) { writer.writeVarInt(3); },
                                           [](DialectBytecodeReader &, HookOp::Properties &) { return failure(); });
  EXPECT_TRUE(failed(result));
  std::vector<std::string> messages = harness.messages();
  ASSERT_EQ(messages.size(), 1u);
  // The added message names the operation, the one thing known about a failure that the hook did
  // not explain. Compare the test above, where the hook's own message is the only one.
  EXPECT_NE(messages[0].find("cannot read the properties of 'bctest.hook'"), std::string::npos) << messages[0];
}

TEST(BytecodePrimitivesTest, TheVersionIsSeenOnBothSides) {
  for (int64_t version : {int64_t(5), int64_t(6)}) {
    HookRoundTrip harness;
    // Zero is neither of the versions tried, so a callback that is not called shows up as a
    // mismatch.
    int64_t written = 0, read = 0;
    LogicalResult result = harness.roundTrip(
        [&](DialectBytecodeWriter &writer) { written = writer.getBytecodeVersion(); },
        [&](DialectBytecodeReader &reader, HookOp::Properties &) {
          read = reader.getBytecodeVersion();
          return success();
        },
        version);
    ASSERT_TRUE(succeeded(result));
    EXPECT_EQ(written, version);
    EXPECT_EQ(read, version);
  }
}

//===----------------------------------------------------------------------===//
// 32-bit integer arrays in properties
//===----------------------------------------------------------------------===//

TEST(BytecodePrimitivesTest, ConvertFromAttributeTakesExactlyNElements) {
  BytecodeTestContext ctx;
  Builder b(ctx.get());
  // Starts a new diagnostic on each call, so the three failures below give three separate
  // messages.
  auto emitter = [&] { return emitError(b.getUnknownLoc()); };

  std::array<int32_t, 3> storage = {0, 0, 0};
  EXPECT_TRUE(succeeded(convertFromAttribute(storage, b.getDenseI32ArrayAttr({4, 5, 6}), emitter)));
  EXPECT_EQ(storage, (std::array<int32_t, 3>{4, 5, 6}));
  // The way back gives an equal attribute; both sides are made in the same context, so == compares
  // uniqued objects.
  EXPECT_EQ(convertToAttribute(ctx.get(), storage), b.getDenseI32ArrayAttr({4, 5, 6}));

  // Three kinds of refusal, in the order of the messages expected below: the right class with the
  // wrong length, the wrong class, and no attribute at all.
  EXPECT_TRUE(failed(convertFromAttribute(storage, b.getDenseI32ArrayAttr({1, 2}), emitter)));
  EXPECT_TRUE(failed(convertFromAttribute(storage, b.getArrayAttr({b.getI32IntegerAttr(1)}), emitter)));
  EXPECT_TRUE(failed(convertFromAttribute(storage, Attribute(), emitter)));
  EXPECT_EQ(ctx.diagnostics.getMessages(),
            (std::vector<std::string>{"expected a dense i32 array of 3 elements, but got 2",
                                      "expected a dense i32 array attribute, but got: [1 : i32]",
                                      "expected a dense i32 array attribute, but got: <<NULL ATTRIBUTE>>"}));
  EXPECT_EQ(storage, (std::array<int32_t, 3>{4, 5, 6})) << "a failed conversion changed the storage";

  // The three messages above are still held and would hide whether the next call adds one.
  ctx.diagnostics.clear();
  // With an empty error function the conversion still reports failure through its result, but
  // emits nothing. The callable therefore has to be tested before it is called.
  EXPECT_TRUE(failed(convertFromAttribute(storage, b.getDenseI32ArrayAttr({1}), EmitErrorFn())));
  EXPECT_TRUE(ctx.diagnostics.getMessages().empty());
}

} // namespace
