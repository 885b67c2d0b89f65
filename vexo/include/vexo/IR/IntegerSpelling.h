// Integer types and one-word integer values written straight into a
// character buffer, as the printer spells them. The printer writes a type
// and a number for nearly every op, and op hooks compose names from them
// (`cst7_i32`): these spare them a stream, a type printer and an APInt
// conversion. `AsmPrinter::printType` spells integer types through it too,
// so the two cannot drift apart.
#pragma once

#include "vexo/IR/BuiltinTypes.h"

#include "tarn/APInt.h"
#include "tarn/StringExtras.h"

#include <cstddef>

namespace vexo {

// The most characters writeIntegerTypeSpelling writes: `si`, `ui` and the
// eight digits of the widest width.
constexpr size_t kMaxIntegerTypeSpelling = 10;

// `i32`, `si8`, `ui16` at `to`; returns how many characters it wrote.
inline size_t writeIntegerTypeSpelling(char *to, IntegerType type) {
  char *at = to;
  IntegerType::SignednessSemantics signedness = type.getSignedness();
  if (signedness == IntegerType::Signed)
    *at++ = 's';
  else if (signedness == IntegerType::Unsigned)
    *at++ = 'u';
  *at++ = 'i';
  at += tarn::writeDecimal(at, type.getWidth());
  return size_t(at - to);
}

// A value of at most 64 bits in decimal at `to`, read as signed or
// unsigned: the text `APInt::toString(out, 10, isSigned)` gives. Returns how
// many characters it wrote (at most tarn::kMaxDecimalSize).
inline size_t writeOneWordDecimal(char *to, const tarn::APInt &value, bool isSigned) {
  if (isSigned && value.getSExtValue() < 0)
    return tarn::writeDecimal(to, 0 - uint64_t(value.getSExtValue()), /*isNegative=*/true);
  return tarn::writeDecimal(to, value.getZExtValue());
}

} // namespace vexo
