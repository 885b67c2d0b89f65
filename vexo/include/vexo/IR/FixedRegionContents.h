// The trait of an op whose regions hold a fixed shape of ops that is part of
// what the op means (one wrapped op and its terminator, say), checked by the
// op's own verifier.
//
// Transforms leave the ops inside such an op as they are: the greedy rewrite
// driver neither erases, folds nor rewrites them, and OperationFolder refuses
// to fold them or to put constants into their regions. The op itself may
// still be folded, rewritten, replaced or erased as a whole. Without the
// trait, folding the wrapped op away would leave a region its op refuses.
#ifndef VEXO_IR_FIXEDREGIONCONTENTS_H
#define VEXO_IR_FIXEDREGIONCONTENTS_H

#include "vexo/IR/OpDefinition.h"
#include "vexo/IR/Operation.h"

namespace vexo {
namespace OpTrait {

template <typename ConcreteType> class FixedRegionContents : public TraitBase<ConcreteType, FixedRegionContents> {};

// The trait of an op whose regions' entry blocks hold a fixed shape (a
// loop's entry block holds only its branch into the loop), checked by the
// op's own verifier. The rest of each region is free. OperationFolder puts
// no constants at the start of such an entry block.
template <typename ConcreteType> class FixedEntryBlock : public TraitBase<ConcreteType, FixedEntryBlock> {};

} // namespace OpTrait

// Whether `op` lies inside an op with FixedRegionContents, at any depth.
inline bool isInFixedRegionContents(Operation *op) {
  for (Operation *parent = op->getParentOp(); parent; parent = parent->getParentOp())
    if (parent->hasTrait<OpTrait::FixedRegionContents>())
      return true;
  return false;
}

} // namespace vexo

#endif
