// The lookups of the two kinds of attribute storage that inputs make in
// great numbers, a location per operation and an integer per constant, in
// the context's slot tables (`SlotUniquer`). Internal to the library, and
// inline: `FileLineColLoc::get` and `IntegerAttr::get` are made of them, and
// the bytecode reader, which decodes its locations and integers a few
// lookups before it needs them, calls them directly. It hashes each key once,
// when it starts the lookup (`start...`: the hash, and a prefetch of the
// slot where the probe begins), and then only probes (`lookUp...` with that
// hash). Each key has one hash function and one probe, here.
#ifndef VEXO_LIB_IR_UNIQUEDLOOKUP_H
#define VEXO_LIB_IR_UNIQUEDLOOKUP_H

#include "AttributeDetail.h"
#include "VEXOContextImpl.h"

#include "vexo/IR/BuiltinAttributes.h"
#include "vexo/IR/Location.h"

#include <cstdint>
#include <new>

namespace vexo::detail {

inline uint64_t hashFileLineCol(StringAttr filename, unsigned line, unsigned column) {
  uint64_t h = uint64_t(reinterpret_cast<uintptr_t>(filename.getAsOpaquePointer())) * 0x9E3779B97F4A7C15ull;
  h ^= ((uint64_t(line) << 32) | column) * 0xC2B2AE3D27D4EB4Full;
  return h ^ (h >> 29);
}

// The hash of a one-word value `word` of `width` bits and `type`.
inline uint64_t hashWordInteger(Type type, uint64_t word, unsigned width) {
  uint64_t hash = uint64_t(reinterpret_cast<uintptr_t>(type.getAsOpaquePointer())) * 0x9E3779B97F4A7C15ull;
  hash ^= (word + width) * 0xC2B2AE3D27D4EB4Full;
  hash ^= hash >> 29;
  return hash * 0x165667B19E3779F9ull;
}

// The location in the context's table of locations (through `findUniqued`),
// `hash` being `hashFileLineCol` of its key.
[[gnu::always_inline]] inline FileLineColLocStorage *findFileLineCol(VEXOContext *context, StringAttr filename,
                                                                     unsigned line, unsigned column, uint64_t hash) {
  return context->getImpl().fileLineColLocs.find(
      hash,
      [&](const FileLineColLocStorage &candidate) {
        return candidate.filename == filename && candidate.line == line && candidate.column == column;
      },
      [&](void *memory) { return new (memory) FileLineColLocStorage(filename, line, column); });
}
[[gnu::always_inline]] inline FileLineColLoc lookUpFileLineCol(VEXOContext *context, StringAttr filename,
                                                               unsigned line, unsigned column, uint64_t hash) {
  VEXOContextImpl &impl = context->getImpl();
  return FileLineColLoc(
      findUniqued<findFileLineCol>(impl.uniquer, impl.fileLineColLocs, context, filename, line, column, hash));
}

// The one-word value `word` (below 2^width) of `width` bits and `type` in the
// context's table of integers (through `findUniqued`), `hash` being
// `hashWordInteger` of its key. `value` is the same value as an APInt where
// the caller has one (copied into a new storage rather than made again),
// else null. Every integer type's one-word values are there, those of one
// bit too: the context's true and false were made through it.
[[gnu::always_inline]] inline IntegerAttrStorage *findWordInteger(VEXOContext *context, Type type, uint64_t word,
                                                                  unsigned width, uint64_t hash,
                                                                  const tarn::APInt *value) {
  return context->getImpl().integerAttrs.find(
      hash,
      [&](const IntegerAttrStorage &candidate) {
        return candidate.type == type && candidate.value.getBitWidth() == width &&
               candidate.value.getZExtValue() == word;
      },
      [&](void *memory) {
        return new (memory) IntegerAttrStorage(type, value ? *value : tarn::APInt(width, word));
      });
}
[[gnu::always_inline]] inline IntegerAttr lookUpWordInteger(VEXOContext *context, Type type, uint64_t word,
                                                            unsigned width, uint64_t hash,
                                                            const tarn::APInt *value = nullptr) {
  VEXOContextImpl &impl = context->getImpl();
  return IntegerAttr(
      findUniqued<findWordInteger>(impl.uniquer, impl.integerAttrs, context, type, word, width, hash, value));
}

// The hash of a key whose lookup follows soon, with the slot where its probe
// begins loaded into the cache meanwhile. The load is only a hint: it is
// left out while the context is shared between threads, since the table may
// not be read then without the lock.
[[gnu::always_inline]] inline uint64_t startFileLineColLoc(VEXOContext *context, StringAttr filename, unsigned line,
                                                           unsigned column) {
  uint64_t hash = hashFileLineCol(filename, line, column);
  VEXOContextImpl &impl = context->getImpl();
  if (!impl.uniquer.isLocking())
    impl.fileLineColLocs.prefetch(hash);
  return hash;
}
[[gnu::always_inline]] inline uint64_t startWordInteger(VEXOContext *context, Type type, uint64_t word,
                                                        unsigned width) {
  uint64_t hash = hashWordInteger(type, word, width);
  VEXOContextImpl &impl = context->getImpl();
  if (!impl.uniquer.isLocking())
    impl.integerAttrs.prefetch(hash);
  return hash;
}

} // namespace vexo::detail

#endif
