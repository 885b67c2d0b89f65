// The shape tests that the generated checks of the TOSA data-movement,
// reduction and selection operations call (spirv/defs/ops/SPIRVTosaDataOps.py).
// Included by their generated source only. Each test runs after the
// operation's type checkers have passed, so every value it reads has a
// ranked `TensorArmType`.
#ifndef SPIRV_OPS_TOSADATASHAPERULES_H
#define SPIRV_OPS_TOSADATASHAPERULES_H

#include "vexo/IR/Value.h"
#include "vexo/IR/TypeRange.h"

#include <cstdint>

namespace vexo::spirv::tosa_data {

// The number of dimensions of `value`'s tensor type.
int64_t rankOf(Value value);

// Both shapes are static and their products, counted exactly (never as
// wrapped 64-bit products), are equal.
bool haveSameElementCount(Value lhs, Value rhs);

// The product of the sizes of a shape parameter; its type checker has made
// it one static size.
int64_t elementCountOf(Value parameter);

// Every input has the output's element type (all inputs are compared first)
// and the output's rank.
bool inputsMatchOutputElementTypeAndRank(ValueRange inputs, Value output);

// The output of a reduction along `axis` has the input's sizes, with 1 at
// the axis; a dynamic size on either side passes its position.
bool reductionShapeMatches(Value input, Value output, uint32_t axis);

// The row table [N,K,C], the indices [N,W] and the rows [N,W,C] agree on N,
// W and C; a pair with a dynamic size passes.
bool rowShapesMatch(Value table, Value indices, Value rows);

} // namespace vexo::spirv::tosa_data

#endif // SPIRV_OPS_TOSADATASHAPERULES_H
