// OperationFolder: folds operations and keeps the constants that folding
// makes or meets unique.
//
// Operand constants come from ConstantLike defining ops. A fold that answers
// values replaces the op's results with them and erases the op; a fold that
// answers attributes has each turned into a constant op by the folded op's
// dialect (`materializeConstant`). When the dialect cannot make one (it
// answers null), the whole fold is dropped and the IR is left as it was.
//
// Constants are unique per (dialect, attribute, type) within the nearest
// region whose parent op is isolated from above or is the scope (or the
// outermost region), and live at the start of that region's entry block, in
// the order they were first met, so that they dominate every use in the
// region. The entry block of an op with FixedEntryBlock (a loop's, which
// holds only its branch) takes none: when the region found so is such an
// op's, the constants go to the outermost region below it, around the use,
// whose entry block may take them. When there is none (a use right in the
// loop's blocks with the loop as the scope), no constant is made: a fold
// that needs one is dropped and a constant already there is left in place,
// unfiled. Constants never leave the scope.
//
// An op inside an op with FixedRegionContents is not folded (nor, when a
// constant, filed or moved), and no constant is made for use there.
#ifndef VEXO_TRANSFORMS_FOLDUTILS_H
#define VEXO_TRANSFORMS_FOLDUTILS_H

#include "vexo/IR/PatternMatch.h"

#include "tarn/LogicalResult.h"

#include <memory>

namespace vexo {

class OperationFolder {
public:
  // `listener` hears of every op the folder creates, moves, modifies,
  // replaces or erases.
  explicit OperationFolder(VEXOContext *context, OpBuilder::Listener *listener = nullptr);
  ~OperationFolder();
  OperationFolder(const OperationFolder &) = delete;
  OperationFolder &operator=(const OperationFolder &) = delete;

  // Folds `op`. On success the op was either changed in place
  // (`*inPlaceUpdate` set) or replaced and erased. A ConstantLike op is not
  // folded but filed as a known constant: it succeeds only when the op was a
  // duplicate and has been replaced by the constant already known. An op
  // with a null operand is not folded.
  tarn::LogicalResult tryToFold(Operation *op, bool *inPlaceUpdate = nullptr);

  // Files the ConstantLike `op` (of value `value`, or its folded value) and
  // moves it to the start of its insertion block. When an equal constant is
  // known already, `op` is replaced by it and erased; answers true then.
  bool insertKnownConstant(Operation *op, Attribute value = Attribute());

  // Keeps constants inside the regions of `scopeOp`: they are hoisted no
  // further than its regions' entry blocks.
  void setScope(Operation *scopeOp);

  // Forgets `op`, which is about to be erased.
  void notifyRemoval(Operation *op);
  // Forgets every known constant.
  void clear();

  // A constant of `value` and `type` made by `dialect` for use in `block`:
  // the known one, or a new one; null when the dialect cannot make it, or
  // when `block` lies inside an op with FixedRegionContents.
  Value getOrCreateConstant(Block *block, Dialect *dialect, Attribute value, Type type, Location loc);

  // Whether `op` is a constant the folder knows.
  bool isKnownConstant(Operation *op) const;

private:
  struct Impl;
  std::unique_ptr<Impl> impl;
};

} // namespace vexo

#endif
