// The byte buffer the bytecode writer encodes into: what it appends reads
// back byte for byte, through every growth, after a reserve that turns out
// too small, and after clearing for reuse.
#include "../../vexo/lib/Bytecode/BytecodeEncoding.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <vector>

using namespace vexo::bytecode;

namespace {

// Varints of every length (one to ten bytes, the smallest of each), a signed one, a byte and a
// blob per step, appended `steps` times, then read back in order.
void appendAndReadBack(EncodingEmitter &emitter, unsigned steps) {
  std::vector<uint64_t> values = {0};
  for (unsigned bits = 7; bits < 64; bits += 7)
    values.push_back(uint64_t(1) << bits);
  values.push_back(UINT64_MAX);
  for (unsigned step = 0; step < steps; ++step) {
    for (uint64_t value : values)
      emitter.emitVarInt(value);
    emitter.emitSignedVarInt(-int64_t(step));
    emitter.emitByte(uint8_t(step));
    emitter.emitBlob(tarn::StringRef(std::string(step % 40, char('a' + step % 26))));
    emitter.emitBytes(tarn::StringRef(""));
  }

  EncodingReader reader(emitter.data());
  for (unsigned step = 0; step < steps; ++step) {
    for (uint64_t expected : values) {
      uint64_t value = 0;
      ASSERT_TRUE(reader.readVarInt(value)) << step;
      ASSERT_EQ(value, expected) << step;
    }
    int64_t signedValue = 1;
    ASSERT_TRUE(reader.readSignedVarInt(signedValue));
    ASSERT_EQ(signedValue, -int64_t(step));
    uint8_t byte = 0;
    ASSERT_TRUE(reader.readByte(byte));
    ASSERT_EQ(byte, uint8_t(step));
    tarn::ArrayRef<uint8_t> blob;
    ASSERT_TRUE(reader.readBlob(blob));
    ASSERT_EQ(std::string(blob.begin(), blob.end()), std::string(step % 40, char('a' + step % 26)));
  }
  EXPECT_TRUE(reader.atEnd());
}

TEST(BytecodeEmitterTest, VarIntSizesMatchWhatIsEmitted) {
  for (uint64_t value : {uint64_t(0), uint64_t(0x7f), uint64_t(0x80), uint64_t(0x3fff), uint64_t(0x4000),
                         uint64_t(1) << 56, UINT64_MAX}) {
    EncodingEmitter emitter;
    emitter.emitVarInt(value);
    EXPECT_EQ(emitter.size(), getVarIntSize(value)) << value;
  }
  EXPECT_EQ(getVarIntSize(UINT64_MAX), 10u);
}

TEST(BytecodeEmitterTest, BytesReadBackThroughEveryGrowth) {
  EncodingEmitter emitter;
  EXPECT_TRUE(emitter.empty());
  appendAndReadBack(emitter, 2000);
}

TEST(BytecodeEmitterTest, BytesReadBackPastATooSmallReserve) {
  EncodingEmitter emitter;
  emitter.reserve(5);
  appendAndReadBack(emitter, 300);
}

TEST(BytecodeEmitterTest, AClearedBufferIsReusedFromItsStart) {
  EncodingEmitter emitter;
  appendAndReadBack(emitter, 50);
  emitter.clear();
  EXPECT_TRUE(emitter.empty());
  EXPECT_EQ(emitter.size(), 0u);
  appendAndReadBack(emitter, 80);
}

} // namespace
