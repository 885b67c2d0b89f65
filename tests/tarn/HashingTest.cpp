/*
 * Checks the byte hash against fixed values and the combining functions against properties. The
 * fixed values cover prefixes of one generated buffer, from 0 to 5000 bytes, and a few short
 * texts. The combination tests compare hashes only with each other, so they settle that order,
 * length and presence matter without tying the code to particular numbers.
 */
#include "tarn/Hashing.h"
#include "tarn/StringRef.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

using namespace tarn;

namespace {

// A deterministic byte pattern: the top byte of a 64-bit linear
// congruential sequence.
std::vector<uint8_t> patternBytes(size_t count) {
  std::vector<uint8_t> bytes(count);
  uint64_t state = 2654435761u;
  for (uint8_t &byte : bytes) {
    // Unsigned arithmetic wraps modulo 2^64, which the sequence relies on. Changing the start
    // value, the multiplier or the increment changes the bytes and so invalidates the expected
    // hashes in the table below.
    state = state * 6364136223846793005ULL + 1442695040888963407ULL;
    byte = uint8_t(state >> 56);
  }
  return bytes;
}

// Expected values computed by the reference XXH3 implementation (version
// 0.8.1, XXH3_64bits, seed 0), one or more per length class of the
// algorithm.
TEST(HashingTest, Xxh3MatchesTheReferenceForEveryLengthClass) {
  struct Case {
    size_t length;
    uint64_t hash;
  };
  // Many lengths come in pairs around a point where XXH3 changes method, such as 16 and 17, 128
  // and 129, or 240 and 241, so that a wrong comparison at a boundary shows up.
  const Case cases[] = {
      {0, 0x2d06800538d394c2ULL},    {1, 0x77ead0d66864b856ULL},    {2, 0xaaf37c49fbb00872ULL},
      {3, 0xb8f67bd3f3f82bedULL},    {4, 0xfa5c7b94115cce8fULL},    {7, 0x6f5fb2002156325fULL},
      {8, 0x305f5579a9843b2eULL},    {9, 0xd720d0c6509b9bdcULL},    {15, 0x50782051b08b08a9ULL},
      {16, 0x1c96388a45b29258ULL},   {17, 0xe9fbf667ae7c2962ULL},   {32, 0x54d29d6a37dfc9b0ULL},
      {33, 0xe9caac9d671fcc26ULL},   {64, 0x74f205b672056a5fULL},   {65, 0x8408cc8eb8611d54ULL},
      {96, 0xe9e669a2f743e322ULL},   {97, 0x7662271b208ffbd7ULL},   {128, 0x68860b4fe115e020ULL},
      {129, 0x8c746ec48ad239d2ULL},  {200, 0x3a33eddde551a703ULL},  {240, 0xc878dfc585f17c5aULL},
      {241, 0xc86d146e69770099ULL},  {255, 0x8b6351618f849594ULL},  {256, 0xc857de61b0190c27ULL},
      {1023, 0x332fae00c8e17bf2ULL}, {1024, 0xa4adb9ece093d3ceULL}, {1025, 0xeb64e2b2389021b3ULL},
      {2047, 0x3bb7eb388235bbf8ULL}, {2048, 0x8ca0bf9afbd35d1eULL}, {2049, 0xd3696469169a23daULL},
      {4096, 0x7ab5bee496819a63ULL}, {5000, 0x329a24326e0bab48ULL},
  };
  // Each case hashes a prefix of this one buffer, so its size must be at least the largest length
  // in the table, or the hash would read past the end.
  std::vector<uint8_t> bytes = patternBytes(5000);
  for (const Case &c : cases)
    EXPECT_EQ(xxh3_64bits(bytes.data(), c.length), c.hash) << "length " << c.length;
}

// The empty brace list must give the same value as length 0 in the table above.
TEST(HashingTest, Xxh3OfText) {
  EXPECT_EQ(xxh3_64bits(StringRef("a")), 0xe6c632b61e964e1fULL);
  EXPECT_EQ(xxh3_64bits(StringRef("abc")), 0x78af5f94892f3950ULL);
  EXPECT_EQ(xxh3_64bits(std::string("hello world")), 0xd447b1ea40e6988bULL);
  EXPECT_EQ(xxh3_64bits(StringRef("The quick brown fox jumps over the lazy dog")), 0xce7d19a5418fb365ULL);
  // Callable with an empty brace list, as for the constant hash of empty
  // properties.
  EXPECT_EQ(xxh3_64bits({}), 0x2d06800538d394c2ULL);
}

} // namespace

namespace userspace {
struct Point {
  int x, y;
};
// Found by argument-dependent lookup from hash_combine.
tarn::hash_code hash_value(const Point &p) { return tarn::hash_combine(p.x, p.y); }
} // namespace userspace

namespace {

TEST(HashingTest, CombinationProtocol) {
  // Both string types must hash alike for equal text, or a key hashed as one could not be found
  // through the other.
  EXPECT_EQ(hash_value(StringRef("abc")), hash_value(std::string("abc")));
  // Hashes can collide, so the inequality checks hold for these chosen inputs and are no promise
  // for all values.
  EXPECT_NE(hash_value(StringRef("abc")), hash_value(StringRef("abd")));
  EXPECT_EQ(hash_combine(1, 2), hash_combine(1, 2));
  EXPECT_NE(hash_combine(1, 2), hash_combine(2, 1)) << "order matters";

  // The same two numbers in swapped fields: hash_value combines x before y, so p and q must
  // differ.
  userspace::Point p{1, 2}, q{2, 1};
  EXPECT_EQ(hash_combine(p, 7), hash_combine(userspace::Point{1, 2}, 7));
  EXPECT_NE(hash_combine(p, 7), hash_combine(q, 7));

  // With nothing but zeros, a and b differ in length alone, so a hash that merely mixed in the
  // elements could miss the difference.
  std::vector<int> a = {0}, b = {0, 0}, c = {0};
  EXPECT_EQ(hash_combine_range(a), hash_combine_range(c));
  EXPECT_NE(hash_combine_range(a), hash_combine_range(b)) << "the length takes part";

  std::optional<int> none, zero = 0;
  // An optional that holds 0 must not hash like an empty one, so presence has to count as well as
  // the value.
  EXPECT_NE(hash_value(none), hash_value(zero));
  EXPECT_EQ(hash_value(std::make_pair(1, StringRef("x"))), hash_value(std::make_pair(1, StringRef("x"))));
  int x = 0, y = 0;
  // Both ints are 0, so the difference must come from the addresses and not from what they point
  // to.
  EXPECT_NE(hash_value(&x), hash_value(&y));
}

} // namespace
