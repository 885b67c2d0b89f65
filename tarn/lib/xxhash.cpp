// XXH3, 64-bit variant, seed 0 and the default secret: the public algorithm,
// transcribed as a portable scalar implementation. Results are identical to
// the reference implementation for every input length.
#include "tarn/Hashing.h"

#include <bit>
#include <cstring>

namespace tarn {

namespace {

// The 32-bit primes are held in 64 bits as well, so that products with them are not cut to 32
// bits. Changing any of these constants changes hash values.
constexpr uint64_t prime32_1 = 0x9E3779B1U;
constexpr uint64_t prime32_2 = 0x85EBCA77U;
constexpr uint64_t prime32_3 = 0xC2B2AE3DU;
constexpr uint64_t prime64_1 = 0x9E3779B185EBCA87ULL;
constexpr uint64_t prime64_2 = 0xC2B2AE3D27D4EB4FULL;
constexpr uint64_t prime64_3 = 0x165667B19E3779F9ULL;
constexpr uint64_t prime64_4 = 0x85EBCA77C2B2AE63ULL;
constexpr uint64_t prime64_5 = 0x27D4EB2F165667C5ULL;
constexpr uint64_t primeMx1 = 0x165667919E3779F9ULL;
constexpr uint64_t primeMx2 = 0x9FB21C651E98DF25ULL;

constexpr size_t stripeLen = 64;
// Each 64-byte stripe of input moves only 8 bytes along the secret, so the keys of neighbouring
// stripes overlap.
constexpr size_t secretConsumeRate = 8;
constexpr size_t accumulatorCount = 8;
constexpr size_t midSizeMax = 240;
constexpr size_t midSizeStartOffset = 3;
constexpr size_t midSizeLastOffset = 17;
constexpr size_t secretSizeMin = 136;
constexpr size_t secretLastAccStart = 7;
constexpr size_t secretMergeAccsStart = 11;

// The default secret of the algorithm.
constexpr uint8_t defaultSecret[192] = {
    0xb8, 0xfe, 0x6c, 0x39, 0x23, 0xa4, 0x4b, 0xbe, 0x7c, 0x01, 0x81, 0x2c, 0xf7, 0x21, 0xad, 0x1c,
    0xde, 0xd4, 0x6d, 0xe9, 0x83, 0x90, 0x97, 0xdb, 0x72, 0x40, 0xa4, 0xa4, 0xb7, 0xb3, 0x67, 0x1f,
    0xcb, 0x79, 0xe6, 0x4e, 0xcc, 0xc0, 0xe5, 0x78, 0x82, 0x5a, 0xd0, 0x7d, 0xcc, 0xff, 0x72, 0x21,
    0xb8, 0x08, 0x46, 0x74, 0xf7, 0x43, 0x24, 0x8e, 0xe0, 0x35, 0x90, 0xe6, 0x81, 0x3a, 0x26, 0x4c,
    0x3c, 0x28, 0x52, 0xbb, 0x91, 0xc3, 0x00, 0xcb, 0x88, 0xd0, 0x65, 0x8b, 0x1b, 0x53, 0x2e, 0xa3,
    0x71, 0x64, 0x48, 0x97, 0xa2, 0x0d, 0xf9, 0x4e, 0x38, 0x19, 0xef, 0x46, 0xa9, 0xde, 0xac, 0xd8,
    0xa8, 0xfa, 0x76, 0x3f, 0xe3, 0x9c, 0x34, 0x3f, 0xf9, 0xdc, 0xbb, 0xc7, 0xc7, 0x0b, 0x4f, 0x1d,
    0x8a, 0x51, 0xe0, 0x4b, 0xcd, 0xb4, 0x59, 0x31, 0xc8, 0x9f, 0x7e, 0xc9, 0xd9, 0x78, 0x73, 0x64,
    0xea, 0xc5, 0xac, 0x83, 0x34, 0xd3, 0xeb, 0xc3, 0xc5, 0x81, 0xa0, 0xff, 0xfa, 0x13, 0x63, 0xeb,
    0x17, 0x0d, 0xdd, 0x51, 0xb7, 0xf0, 0xda, 0x49, 0xd3, 0x16, 0x55, 0x26, 0x29, 0xd4, 0x68, 0x9e,
    0x2b, 0x16, 0xbe, 0x58, 0x7d, 0x47, 0xa1, 0xfc, 0x8f, 0xf8, 0xb8, 0xd1, 0x7a, 0xd0, 0x31, 0xce,
    0x45, 0xcb, 0x3a, 0x8f, 0x95, 0x16, 0x04, 0x28, 0xaf, 0xd7, 0xfb, 0xca, 0xbb, 0x4b, 0x40, 0x7e,
};
constexpr size_t secretSize = sizeof(defaultSecret);

// Little-endian loads, on a host of either byte order. Written as one load
// rather than as bytes shifted together: the compiler merges the bytes into
// one load only after it has decided what to inline, and left calls to
// one-instruction functions in every mixing step.
uint32_t readLE32(const uint8_t *p) {
  uint32_t value;
  // A copy, because `p` may have any alignment: callers read at offsets such as `len - 4`.
  std::memcpy(&value, p, sizeof(value));
  if constexpr (std::endian::native == std::endian::big)
    value = __builtin_bswap32(value);
  return value;
}
uint64_t readLE64(const uint8_t *p) {
  uint64_t value;
  std::memcpy(&value, p, sizeof(value));
  if constexpr (std::endian::native == std::endian::big)
    value = __builtin_bswap64(value);
  return value;
}

// `r` must lie in 1..63, since a shift by 64 is undefined.
uint64_t rotl64(uint64_t x, unsigned r) { return (x << r) | (x >> (64 - r)); }
uint64_t swap64(uint64_t x) { return __builtin_bswap64(x); }

// The 128-bit product of two 64-bit values, folded to 64 bits by XOR.
uint64_t mul128Fold64(uint64_t lhs, uint64_t rhs) {
  // The high half depends on the upper bits of both factors, which a plain 64-bit product would
  // lose.
  unsigned __int128 product = (unsigned __int128)lhs * rhs;
  return uint64_t(product) ^ uint64_t(product >> 64);
}

// Multiplication carries changes only towards higher bits; the shifts bring them back down. Every
// step is reversible, so different inputs keep different results.
uint64_t xxh64Avalanche(uint64_t h) {
  h ^= h >> 33;
  h *= prime64_2;
  h ^= h >> 29;
  h *= prime64_3;
  h ^= h >> 32;
  return h;
}

uint64_t xxh3Avalanche(uint64_t h) {
  h ^= h >> 37;
  h *= primeMx1;
  h ^= h >> 32;
  return h;
}

// A stronger avalanche for the 4..8 byte inputs.
uint64_t rrmxmx(uint64_t h, uint64_t len) {
  h ^= rotl64(h, 49) ^ rotl64(h, 24);
  h *= primeMx2;
  // The length goes in here because overlapping reads can hide it: four and eight equal bytes load
  // the same two words.
  h ^= (h >> 35) + len;
  h *= primeMx2;
  h ^= h >> 28;
  return h;
}

uint64_t mix16B(const uint8_t *input, const uint8_t *secret) {
  uint64_t inputLo = readLE64(input);
  uint64_t inputHi = readLE64(input + 8);
  return mul128Fold64(inputLo ^ readLE64(secret), inputHi ^ readLE64(secret + 8));
}

uint64_t hashLen1To3(const uint8_t *input, size_t len, const uint8_t *secret) {
  uint32_t c1 = input[0];
  // Covers all three lengths without a branch: for length 1 the three reads are the same byte, and
  // for length 2 the last two are.
  uint32_t c2 = input[len >> 1];
  uint32_t c3 = input[len - 1];
  // The length takes the byte that the characters leave free. "abc" gives 0x62610363, with 03 as
  // the length.
  uint32_t combined = (c1 << 16) | (c2 << 24) | c3 | (uint32_t(len) << 8);
  uint64_t bitflip = uint64_t(readLE32(secret) ^ readLE32(secret + 4));
  return xxh64Avalanche(uint64_t(combined) ^ bitflip);
}

uint64_t hashLen4To8(const uint8_t *input, size_t len, const uint8_t *secret) {
  uint32_t input1 = readLE32(input);
  // The two loads overlap below eight bytes: for length 5 they take bytes 0..3 and 1..4. Together
  // they cover every byte.
  uint32_t input2 = readLE32(input + len - 4);
  uint64_t bitflip = readLE64(secret + 8) ^ readLE64(secret + 16);
  uint64_t input64 = input2 + (uint64_t(input1) << 32);
  return rrmxmx(input64 ^ bitflip, len);
}

uint64_t hashLen9To16(const uint8_t *input, size_t len, const uint8_t *secret) {
  uint64_t bitflip1 = readLE64(secret + 24) ^ readLE64(secret + 32);
  uint64_t bitflip2 = readLE64(secret + 40) ^ readLE64(secret + 48);
  uint64_t inputLo = readLE64(input) ^ bitflip1;
  uint64_t inputHi = readLE64(input + len - 8) ^ bitflip2;
  // Both halves are also added outside the product. If one becomes zero after its XOR, the product
  // is zero too, yet the other half still reaches the result.
  uint64_t acc = len + swap64(inputLo) + inputHi + mul128Fold64(inputLo, inputHi);
  return xxh3Avalanche(acc);
}

uint64_t hashLen0To16(const uint8_t *input, size_t len, const uint8_t *secret) {
  if (len > 8)
    return hashLen9To16(input, len, secret);
  if (len >= 4)
    return hashLen4To8(input, len, secret);
  if (len > 0)
    return hashLen1To3(input, len, secret);
  // The hash of empty input comes from the secret alone; `input` is not read.
  return xxh64Avalanche(readLE64(secret + 56) ^ readLE64(secret + 64));
}

uint64_t hashLen17To128(const uint8_t *input, size_t len, const uint8_t *secret) {
  uint64_t acc = len * prime64_1;
  // Takes 16-byte pieces in pairs from both ends, each with its own part of the secret. For length
  // 40 they start at 16, 8, 0 and 24, overlapping in the middle but leaving no gap.
  if (len > 32) {
    if (len > 64) {
      if (len > 96) {
        acc += mix16B(input + 48, secret + 96);
        acc += mix16B(input + len - 64, secret + 112);
      }
      acc += mix16B(input + 32, secret + 64);
      acc += mix16B(input + len - 48, secret + 80);
    }
    acc += mix16B(input + 16, secret + 32);
    acc += mix16B(input + len - 32, secret + 48);
  }
  acc += mix16B(input, secret);
  acc += mix16B(input + len - 16, secret + 16);
  return xxh3Avalanche(acc);
}

uint64_t hashLen129To240(const uint8_t *input, size_t len, const uint8_t *secret) {
  uint64_t acc = len * prime64_1;
  // Whole 16-byte pieces, 8 to 15 of them. For length 200 there are 12, covering bytes 0..191, and
  // the final mix takes bytes 184..199.
  size_t rounds = len / 16;
  for (size_t i = 0; i < 8; ++i)
    acc += mix16B(input + 16 * i, secret + 16 * i);
  acc = xxh3Avalanche(acc);
  // The secret is used again from its start, shifted by 3 bytes, so these pieces get other keys
  // than the first eight.
  for (size_t i = 8; i < rounds; ++i)
    acc += mix16B(input + 16 * i, secret + 16 * (i - 8) + midSizeStartOffset);
  // The key starts at 136 - 17 = 119, counted from the minimum secret size and not from the actual
  // 192 bytes.
  acc += mix16B(input + len - 16, secret + secretSizeMin - midSizeLastOffset);
  return xxh3Avalanche(acc);
}

void accumulateStripe(uint64_t *acc, const uint8_t *input, const uint8_t *secret) {
  for (size_t i = 0; i < accumulatorCount; ++i) {
    uint64_t dataVal = readLE64(input + 8 * i);
    uint64_t dataKey = dataVal ^ readLE64(secret + 8 * i);
    // The raw input goes to the neighbouring lane (0 with 1, 2 with 3, and so on), so it still
    // counts when half of `dataKey` is zero and the product vanishes.
    acc[i ^ 1] += dataVal;
    acc[i] += (dataKey & 0xFFFFFFFFULL) * (dataKey >> 32);
  }
}

void accumulateStripes(uint64_t *acc, const uint8_t *input, const uint8_t *secret, size_t stripes) {
  for (size_t n = 0; n < stripes; ++n)
    accumulateStripe(acc, input + n * stripeLen, secret + n * secretConsumeRate);
}

// Runs after each full block, because the next one starts the secret over. Without it the
// accumulators would be plain sums, and swapping two full blocks would leave the hash unchanged.
void scrambleAccumulators(uint64_t *acc, const uint8_t *secret) {
  for (size_t i = 0; i < accumulatorCount; ++i) {
    uint64_t value = acc[i];
    value ^= value >> 47;
    value ^= readLE64(secret + 8 * i);
    value *= prime32_1;
    acc[i] = value;
  }
}

uint64_t mergeAccumulators(const uint64_t *acc, const uint8_t *secret, uint64_t start) {
  uint64_t result = start;
  for (size_t i = 0; i < 4; ++i)
    result += mul128Fold64(acc[2 * i] ^ readLE64(secret + 16 * i), acc[2 * i + 1] ^ readLE64(secret + 16 * i + 8));
  return xxh3Avalanche(result);
}

uint64_t hashLong(const uint8_t *input, size_t len, const uint8_t *secret) {
  uint64_t acc[accumulatorCount] = {prime32_3, prime64_1, prime64_2, prime64_3,
                                    prime64_4, prime32_2, prime64_5, prime32_1};
  // (192 - 64) / 8 = 16 stripes, which makes a block of 1024 bytes.
  const size_t stripesPerBlock = (secretSize - stripeLen) / secretConsumeRate;
  const size_t blockLen = stripeLen * stripesPerBlock;
  // Subtracting 1 leaves a final block that is exactly full to the code after the loop: 1024 bytes
  // give 0 blocks here and 2048 give 1.
  const size_t blocks = (len - 1) / blockLen;
  for (size_t n = 0; n < blocks; ++n) {
    accumulateStripes(acc, input + n * blockLen, secret, stripesPerBlock);
    scrambleAccumulators(acc, secret + secretSize - stripeLen);
  }
  // The last partial block, then the last stripe, which may overlap it.
  const size_t lastStripes = ((len - 1) - blockLen * blocks) / stripeLen;
  accumulateStripes(acc, input + blocks * blockLen, secret, lastStripes);
  // Reads the last 64 bytes whatever the length. For 300 bytes, four stripes cover 0..255 and this
  // one covers 236..299. Its key starts at 121, off the multiples of 8 used by the other stripes.
  // At least 64 bytes of input are needed, which the caller's size tests ensure.
  accumulateStripe(acc, input + len - stripeLen, secret + secretSize - stripeLen - secretLastAccStart);
  return mergeAccumulators(acc, secret + secretMergeAccsStart, len * prime64_1);
}

} // namespace

// Chooses the method by length alone. The tests must stay in ascending order, since each helper
// relies on its range for reads from the end of the input to stay inside it.
uint64_t xxh3_64bits(const uint8_t *data, size_t size) {
  static_assert(secretSize >= secretSizeMin);
  if (size <= 16)
    return hashLen0To16(data, size, defaultSecret);
  if (size <= 128)
    return hashLen17To128(data, size, defaultSecret);
  if (size <= midSizeMax)
    return hashLen129To240(data, size, defaultSecret);
  return hashLong(data, size, defaultSecret);
}

} // namespace tarn
