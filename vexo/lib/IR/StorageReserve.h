// Room in a context's tables for storage that a reader is about to make.
// Internal to the library: the text parser and the bytecode reader know
// (or can estimate) how many locations and attributes an input makes, and
// growing the tables once costs less than doubling them step by step.
#ifndef VEXO_LIB_IR_STORAGERESERVE_H
#define VEXO_LIB_IR_STORAGERESERVE_H

#include <cstddef>

namespace vexo {
class VEXOContext;
namespace detail {

// Makes room for `locations` more file-line-column locations, `integers`
// more integer attributes and `attributes` more other types and attributes.
void reserveUniquedStorage(VEXOContext *context, size_t locations, size_t integers, size_t attributes);

// Readers that know which location or integer they will ask for next start
// its lookup ahead of time through UniquedLookup.h.

} // namespace detail
} // namespace vexo

#endif
