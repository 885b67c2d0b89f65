// Room in a context's tables for storage that a reader is about to make.
// Internal to the library: the text parser and the bytecode reader know
// (or can estimate) how many locations and attributes an input makes, and
// growing the tables once costs less than doubling them step by step.
#ifndef VEXO_LIB_IR_STORAGERESERVE_H
#define VEXO_LIB_IR_STORAGERESERVE_H

#include <cstddef>
#include <cstdint>

namespace vexo {
class VEXOContext;
class IntegerType;
class StringAttr;
namespace detail {

// Makes room for `locations` more file-line-column locations, `integers`
// more integer attributes and `attributes` more other types and attributes.
void reserveUniquedStorage(VEXOContext *context, size_t locations, size_t integers, size_t attributes);

// Hints that the location, or the integer attribute of the integer `type`
// (of `width` bits, at most 64) whose value is the low `width` bits of
// `bits`, will be asked for soon: the start of its lookup is loaded into the
// cache. They change nothing, and do nothing while the context is shared
// between threads. (The lookups themselves, started ahead, are in
// UniquedLookup.h.)
void prefetchFileLineColLoc(StringAttr filename, unsigned line, unsigned column);
void prefetchIntegerAttr(IntegerType type, uint64_t bits, unsigned width);

} // namespace detail
} // namespace vexo

#endif
