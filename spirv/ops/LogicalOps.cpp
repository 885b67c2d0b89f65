// The hand-written part of the logical and comparison operations: the bool
// form that their generated builders, parsers and verifiers derive the
// result type with.
#include "spirv/SPIRVOpUtils.h"

#include "vexo/IR/BuiltinTypes.h"

using namespace vexo;

// Every vector qualifies, whatever its rank or scalability: the result holds
// one bool per element.
Type vexo::spirv::getMatchingBoolType(Type type) {
  Type bit = IntegerType::get(type.getContext(), 1);
  if (auto vector = tarn::dyn_cast<VectorType>(type))
    return VectorType::get({vector.getNumElements()}, bit);
  return bit;
}
