// The fold glue: an op's fold hook, then the commutative fold; the operand
// constants it takes.
#include "vexo/IR/PatternMatch.h"

using namespace vexo;
using tarn::LogicalResult;

// Whether `results` are exactly the op's own results: a fold in place.
static bool isInPlaceFold(Operation *op, tarn::ArrayRef<OpFoldResult> results) {
  // Success without results is how a hook says that it changed the op itself.
  if (results.empty())
    return true;
  if (results.size() != op->getNumResults())
    return false;
  // The order counts: for an op with results r0 and r1, the list r1, r0 is not in place. An
  // attribute entry yields a null Value here and so differs too.
  for (unsigned i = 0, e = op->getNumResults(); i != e; ++i)
    if (results[i].dyn_cast<Value>() != op->getResult(i))
      return false;
  return true;
}

LogicalResult vexo::foldOperation(Operation *op, tarn::ArrayRef<Attribute> operands,
                                  tarn::SmallVectorImpl<OpFoldResult> &results) {
  if (!op->isRegistered())
    return tarn::failure();
  OperationName::FoldHookFn hook = op->getName().getImpl()->hooks->foldHook;
  bool folded = hook && tarn::succeeded(hook(op, operands, results));
  // Replacement values or attributes end the fold here. After a fold in place the op is still
  // there, so it goes on to the commutative fold in the same call.
  if (folded && !isInPlaceFold(op, results))
    return tarn::success();
  if (!op->hasTrait<OpTrait::IsCommutative>())
    return tarn::success(folded);
  bool moved = tarn::succeeded(OpTrait::impl::foldCommutative(op, operands, results));
  // A hook that folded in place counts as success even if the commutative fold then does nothing.
  return tarn::success(folded || moved);
}

void vexo::getOperandConstants(Operation *op, tarn::SmallVectorImpl<Attribute> &constants) {
  constants.clear();
  constants.reserve(op->getNumOperands());
  for (Value operand : op->getOperands()) {
    Operation *def = operand ? operand.getDefiningOp() : nullptr;
    // Entries match the operands index for index, so a null operand, a block argument or a
    // non-constant definition still takes a slot, as a null attribute.
    constants.push_back(def ? getConstantValue(def) : Attribute());
  }
}

LogicalResult Operation::fold(tarn::ArrayRef<Attribute> operands, tarn::SmallVectorImpl<OpFoldResult> &results) {
  return foldOperation(this, operands, results);
}

LogicalResult Operation::fold(tarn::SmallVectorImpl<OpFoldResult> &results) {
  tarn::SmallVector<Attribute, 4> operands;
  getOperandConstants(this, operands);
  return foldOperation(this, operands, results);
}
