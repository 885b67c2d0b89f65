// What the generated TOSA operations call beyond the shared checkers: the
// integer-list directive of their syntax and the dimension tests of their
// shape predicates. The predicates run after the operand and result
// checkers have passed, so the ranks they index are there; a type without
// the dimension asked for passes, as a dynamic dimension does.
#ifndef SPIRV_OPS_TOSAOPUTILS_H
#define SPIRV_OPS_TOSAOPUTILS_H

#include "vexo/IR/BuiltinAttributes.h"
#include "vexo/IR/OpAsmPrinter.h"
#include "vexo/IR/OpImplementation.h"
#include "vexo/IR/Types.h"

#include "tarn/LogicalResult.h"

#include <cstdint>

namespace vexo::spirv {

// `[v, ...]`: 32-bit signed values, kept as signless i32 elements of a
// one-dimensional tensorArm with one element per value (`[]` gives shape
// [0]). Fails, leaving `result` unset, when the list does not parse.
tarn::ParseResult parseSPIRV_I32_1DArmTensor(OpAsmParser &parser, DenseIntElementsAttr &result);
// Writes `[v, ...]`, each element as a signed decimal.
void printSPIRV_I32_1DArmTensor(OpAsmPrinter &printer, Operation *op, DenseIntElementsAttr values);

namespace tosa {

// Dimension i of `a` equals dimension j of `b`, unless either is dynamic.
bool dimsMatch(Type a, unsigned i, Type b, unsigned j);
// Dimension i of `a` equals dimension j of `b` or is 1, unless either is dynamic.
bool dimMatchesOrIsOne(Type a, unsigned i, Type b, unsigned j);
// a[i] * b[j] equals c[k], unless any of them is dynamic; a product beyond
// the signed 64-bit range equals nothing.
bool productMatches(Type a, unsigned i, Type b, unsigned j, Type c, unsigned k);
// Pad values [top, bottom, left, right] each below the kernel size of their
// axis [y, x], compared as signed numbers.
bool padsBelowKernel(DenseIntElementsAttr pad, DenseIntElementsAttr kernel);
// For an unranked input, true; else `output`'s rank is max(1, rank(input) - 1).
bool hasReducedRank(Type input, Type output);
// For an unranked input, true; else `axis` is below its rank.
bool isBelowRank(uint32_t axis, Type input);
// The same shape, a dynamic dimension equal only to a dynamic one.
bool haveSameShape(Type a, Type b);
// Dimensions 1 and 2 are each dynamic or a power of two.
bool hasPowerOfTwoHeightAndWidth(Type input);
// Both members of the struct `outputs` match `input` at every position at
// which none of the three is dynamic.
bool fftOutputsMatch(Type input, Type outputs);
// As `fftOutputsMatch` for positions 0 and 1; at position 2 each member
// alone, unless it or the input is dynamic, is input width / 2 + 1.
bool rfftOutputsMatch(Type input, Type outputs);
// The one dimension of `values` is dynamic; or, per channel, equals the
// last dimension of `input` unless that is dynamic; or else is 1.
bool hasChannelLength(Type values, Type input, bool perChannel);

} // namespace tosa
} // namespace vexo::spirv

#endif // SPIRV_OPS_TOSAOPUTILS_H
