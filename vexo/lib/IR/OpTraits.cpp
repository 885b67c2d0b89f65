// The checks of the framework's op traits.
#include "vexo/IR/OpDefinition.h"

#include "vexo/IR/BuiltinAttributes.h"
#include "vexo/IR/Verifier.h"

#include "tarn/SmallVector.h"

using namespace vexo;

namespace impl = vexo::OpTrait::impl;

// Checks the structural promises that op traits make, such as counts of regions, results,
// successors and operands, matching types or shapes, and isolation of regions. Each verifier reads
// the op and either succeeds or emits an error on the first violation, whose diagnostic converts
// to failure. The segment size checks share one helper. The commutative fold at the end is the
// exception, since it rewrites the op's operand list.
tarn::LogicalResult impl::verifyZeroRegions(Operation *op) {
  if (op->getNumRegions() != 0)
    return op->emitOpError() << "requires zero regions";
  return tarn::success();
}
tarn::LogicalResult impl::verifyOneRegion(Operation *op) {
  if (op->getNumRegions() != 1)
    return op->emitOpError() << "requires one region";
  return tarn::success();
}
tarn::LogicalResult impl::verifyNRegions(Operation *op, unsigned numRegions) {
  if (op->getNumRegions() != numRegions)
    return op->emitOpError() << "expected " << numRegions << " regions";
  return tarn::success();
}
tarn::LogicalResult impl::verifyAtLeastNRegions(Operation *op, unsigned numRegions) {
  if (op->getNumRegions() < numRegions)
    return op->emitOpError() << "expected " << numRegions << " or more regions";
  return tarn::success();
}
tarn::LogicalResult impl::verifyZeroResults(Operation *op) {
  if (op->getNumResults() != 0)
    return op->emitOpError() << "requires zero results";
  return tarn::success();
}
tarn::LogicalResult impl::verifyOneResult(Operation *op) {
  if (op->getNumResults() != 1)
    return op->emitOpError() << "requires one result";
  return tarn::success();
}
tarn::LogicalResult impl::verifyNResults(Operation *op, unsigned numResults) {
  if (op->getNumResults() != numResults)
    return op->emitOpError() << "expected " << numResults << " results";
  return tarn::success();
}
tarn::LogicalResult impl::verifyAtLeastNResults(Operation *op, unsigned numResults) {
  if (op->getNumResults() < numResults)
    return op->emitOpError() << "expected " << numResults << " or more results";
  return tarn::success();
}
tarn::LogicalResult impl::verifyZeroSuccessors(Operation *op) {
  if (op->getNumSuccessors() != 0)
    return op->emitOpError() << "requires zero successors";
  return tarn::success();
}
tarn::LogicalResult impl::verifyOneSuccessor(Operation *op) { return verifyNSuccessors(op, 1); }
tarn::LogicalResult impl::verifyNSuccessors(Operation *op, unsigned numSuccessors) {
  if (op->getNumSuccessors() != numSuccessors)
    return op->emitOpError() << "requires " << numSuccessors << " successors but found " << op->getNumSuccessors();
  return tarn::success();
}
tarn::LogicalResult impl::verifyAtLeastNSuccessors(Operation *op, unsigned numSuccessors) {
  if (op->getNumSuccessors() < numSuccessors)
    return op->emitOpError() << "requires at least " << numSuccessors << " successors but found "
                             << op->getNumSuccessors();
  return tarn::success();
}
tarn::LogicalResult impl::verifyZeroOperands(Operation *op) {
  if (op->getNumOperands() != 0)
    return op->emitOpError() << "requires zero operands";
  return tarn::success();
}
tarn::LogicalResult impl::verifyOneOperand(Operation *op) {
  if (op->getNumOperands() != 1)
    return op->emitOpError() << "requires a single operand";
  return tarn::success();
}
tarn::LogicalResult impl::verifyNOperands(Operation *op, unsigned numOperands) {
  if (op->getNumOperands() != numOperands)
    return op->emitOpError() << "expected " << numOperands << " operands, but found " << op->getNumOperands();
  return tarn::success();
}
tarn::LogicalResult impl::verifyAtLeastNOperands(Operation *op, unsigned numOperands) {
  if (op->getNumOperands() < numOperands)
    return op->emitOpError() << "expected " << numOperands << " or more operands, but found "
                             << op->getNumOperands();
  return tarn::success();
}

// Checks an attribute that splits a flat list of values into groups, one size per group. With
// sizes [1, 0, 2] the total is 3, so exactly three values are expected; a group may be empty. A
// missing attribute and one of another kind give the same error.
tarn::LogicalResult impl::verifyValueSizeAttr(Operation *op, tarn::StringRef attrName, tarn::StringRef valueGroupName,
                                              size_t expectedCount) {
  auto sizes = tarn::dyn_cast_or_null<DenseI32ArrayAttr>(op->getAttr(attrName));
  if (!sizes)
    return op->emitOpError() << "requires dense i32 array attribute '" << attrName << "'";
  // Summed in 64 bits, so that large 32-bit sizes do not overflow the total.
  int64_t total = 0;
  for (int32_t size : sizes.asArrayRef()) {
    // Tested per element, because the sum alone could hide it: [-1, 4] also adds up to 3. It also
    // keeps the total non-negative for the cast to size_t below.
    if (size < 0)
      return op->emitOpError() << "'" << attrName << "' attribute cannot have negative elements";
    total += size;
  }
  if (size_t(total) != expectedCount)
    return op->emitOpError() << valueGroupName << " count (" << uint64_t(expectedCount)
                             << ") does not match with the total size (" << total << ") specified in attribute '"
                             << attrName << "'";
  return tarn::success();
}
tarn::LogicalResult impl::verifyOperandSizeAttr(Operation *op, tarn::StringRef sizeAttrName) {
  return verifyValueSizeAttr(op, sizeAttrName, "operand", op->getNumOperands());
}
tarn::LogicalResult impl::verifyResultSizeAttr(Operation *op, tarn::StringRef sizeAttrName) {
  return verifyValueSizeAttr(op, sizeAttrName, "result", op->getNumResults());
}

// Fewer than two operands agree trivially, and the early return also keeps getOperand(0) from
// being called on an op without operands.
tarn::LogicalResult impl::verifySameTypeOperands(Operation *op) {
  if (op->getNumOperands() < 2)
    return tarn::success();
  Type type = op->getOperand(0).getType();
  for (Value operand : op->getOperands())
    if (operand.getType() != type)
      return op->emitOpError() << "requires all operands to have the same type";
  return tarn::success();
}

namespace {
// The shape of a value's type: a shaped type's dimensions, or none.
std::optional<tarn::SmallVector<int64_t, 4>> getShapeOf(Type type) {
  // Three outcomes: a ranked type gives its dimensions, an unranked one gives nullopt, and a type
  // that is not shaped gives an empty list. A scalar therefore compares equal to a shaped type of
  // rank 0.
  if (auto shaped = tarn::dyn_cast<ShapedType>(type)) {
    if (!shaped.hasRank())
      return std::nullopt;
    return tarn::SmallVector<int64_t, 4>(shaped.getShape().begin(), shaped.getShape().end());
  }
  return tarn::SmallVector<int64_t, 4>();
}
} // namespace

tarn::LogicalResult impl::verifySameOperandsAndResultShape(Operation *op) {
  tarn::SmallVector<Type, 8> types(op->getOperandTypes().begin(), op->getOperandTypes().end());
  for (Type type : op->getResultTypes())
    types.push_back(type);
  // Needed before types.front(), which requires at least one entry.
  if (types.empty())
    return tarn::success();
  auto first = getShapeOf(types.front());
  for (Type type : types) {
    auto shape = getShapeOf(type);
    // Shapes are compared only when both are known, so an unranked type raises no error here. Rank
    // and dimensions must match exactly: [2, 3] differs from [3, 2] and from [2, 3, 1].
    if (first && shape && *first != tarn::ArrayRef<int64_t>(*shape))
      return op->emitOpError() << "requires the same shape for all operands and results";
  }
  return tarn::success();
}

// The reference is the first operand, or the first result if there are no operands. With neither,
// it is a null type that is not compared with anything, as both loops are empty.
tarn::LogicalResult impl::verifySameOperandsAndResultType(Operation *op) {
  // Every operand and result type against the first of them.
  Type first = op->getNumOperands() ? op->getOperand(0).getType()
               : op->getNumResults() ? op->getResult(0).getType()
                                     : Type();
  for (Type type : op->getOperandTypes())
    if (type != first)
      return op->emitOpError() << "requires the same type for all operands and results";
  for (Type type : op->getResultTypes())
    if (type != first)
      return op->emitOpError() << "requires the same type for all operands and results";
  return tarn::success();
}

tarn::LogicalResult impl::verifyIsTerminator(Operation *op) {
  Block *block = op->getBlock();
  // A detached op has no block and fails at the first test, before back() is reached. Otherwise
  // the block holds at least this op, so back() is valid.
  if (!block || &block->back() != op)
    return op->emitOpError() << "must be the last operation in the parent block";
  return tarn::success();
}

tarn::LogicalResult impl::verifyNoRegionArguments(Operation *op) {
  for (Region &region : op->getRegions()) {
    // An empty region has no entry block, so front() must not be called on it.
    if (region.empty())
      continue;
    // The arguments of a region are those of its entry block. Arguments of later blocks are
    // ordinary block arguments and are allowed.
    if (region.front().getNumArguments() != 0) {
      if (op->getNumRegions() > 1)
        return op->emitOpError() << "region #" << region.getRegionNumber() << " should have no arguments";
      return op->emitOpError() << "region should have no arguments";
    }
  }
  return tarn::success();
}

// An empty region passes, so code relying on this check must still test for a missing block before
// using it.
tarn::LogicalResult impl::verifyOneBlock(Operation *op) {
  for (unsigned i = 0, e = op->getNumRegions(); i != e; ++i) {
    Region &region = op->getRegion(i);
    if (!region.empty() && !region.hasOneBlock())
      return op->emitOpError() << "expects region #" << i << " to have 0 or 1 blocks";
  }
  return tarn::success();
}

// Walks the nested regions with an explicit worklist instead of recursion and stops at the first
// operand defined outside. The operands of isolatedOp itself are not examined, since they belong
// to the region around it.
tarn::LogicalResult impl::verifyIsIsolatedFromAbove(Operation *isolatedOp) {
  // Every operand of a nested op (outside nested isolated ops, which check
  // themselves) must be defined inside the isolated op. The verifier's walk
  // tests that as it checks dominance; what it passed needs no new walk.
  if (const detail::VerifierWalkFacts *facts = detail::getActiveVerifierWalkFacts())
    if (facts->isKnownIsolated(isolatedOp))
      return tarn::success();
  tarn::SmallVector<Region *, 8> pending;
  for (Region &region : isolatedOp->getRegions())
    pending.push_back(&region);
  while (!pending.empty()) {
    Region *region = pending.back();
    pending.pop_back();
    for (Block &block : *region)
      for (Operation &op : block) {
        // This also covers the operands of a nested isolated op, which sit in this region; only
        // that op's own regions are left out below.
        for (Value operand : op.getOperands()) {
          if (!operand)
            continue;
          // A value of the op's own block is inside, as the block is.
          if (operand.getParentBlock() == &block)
            continue;
          // The value may come from any of the op's regions, at any depth. A null region counts as
          // outside.
          Region *definingRegion = operand.getParentRegion();
          bool inside = false;
          for (Region &own : isolatedOp->getRegions())
            if (definingRegion && own.isAncestor(definingRegion))
              inside = true;
          if (!inside) {
            // Held in a variable so that the note can be attached before the diagnostic is
            // reported.
            InFlightDiagnostic diag = op.emitOpError() << "using value defined outside the region";
            diag.attachNote(isolatedOp->getLoc()) << "required by region isolation constraints";
            return tarn::failure();
          }
        }
        // Ops without regions add nothing to the worklist, so the trait is queried only where it
        // matters.
        if (op.getNumRegions() && !op.mightHaveTrait<OpTrait::IsIsolatedFromAbove>())
          for (Region &nested : op.getRegions())
            pending.push_back(&nested);
      }
  }
  return tarn::success();
}

// Expects one entry per operand, null where the value is not a known constant. Success means that
// the op was changed in place; the results parameter is left untouched.
tarn::LogicalResult impl::foldCommutative(Operation *op, tarn::ArrayRef<Attribute> operands,
                                          tarn::SmallVectorImpl<OpFoldResult> &) {
  // Constants (operands with a known attribute) go last, keeping order.
  if (operands.size() != op->getNumOperands())
    return tarn::failure();
  // Two lists filled in operand order make the partition stable: with c1 and c2 constant, (c1, x,
  // c2, y) becomes (x, y, c1, c2).
  tarn::SmallVector<Value, 4> nonConstants, constants;
  for (unsigned i = 0, e = op->getNumOperands(); i != e; ++i)
    (operands[i] ? constants : nonConstants).push_back(op->getOperand(i));
  tarn::SmallVector<Value, 4> reordered(nonConstants.begin(), nonConstants.end());
  reordered.append(constants.begin(), constants.end());
  // Operands already in order must give failure, not success. Otherwise a caller that folds again
  // after each success would never finish.
  bool changed = false;
  for (unsigned i = 0, e = op->getNumOperands(); i != e; ++i)
    if (op->getOperand(i) != reordered[i])
      changed = true;
  if (!changed)
    return tarn::failure();
  // The new order is built in a separate list, so the op's operands are still intact while they
  // are read and compared above.
  op->setOperands(reordered);
  return tarn::success();
}
