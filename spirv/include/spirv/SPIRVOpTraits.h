// The SPIR-V dialect's own operation traits: markers without checks that
// clients and verifiers ask for through the framework's trait query.
#ifndef SPIRV_SPIRVOPTRAITS_H
#define SPIRV_SPIRVOPTRAITS_H

#include "vexo/IR/OpDefinition.h"

namespace vexo::OpTrait::spirv {

// The operation may be the one that "spirv.SpecConstantOperation" wraps.
template <typename ConcreteType>
class UsableInSpecConstantOp : public TraitBase<ConcreteType, UsableInSpecConstantOp> {};

// The operation reads its integer operands as signed values.
template <typename ConcreteType> class SignedOp : public TraitBase<ConcreteType, SignedOp> {};

// The operation reads its integer operands as unsigned values.
template <typename ConcreteType> class UnsignedOp : public TraitBase<ConcreteType, UnsignedOp> {};

} // namespace vexo::OpTrait::spirv

#endif // SPIRV_SPIRVOPTRAITS_H
