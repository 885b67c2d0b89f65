/*
 * Hashes a range of bytes to 64 bits with XXH3.
 */
#include "tarn/Hashing.h"

namespace tarn {

uint64_t hashing::hashBytes(const void *data, size_t size) {
  return xxh3_64bits(static_cast<const uint8_t *>(data), size);
}

} // namespace tarn
