// The greedy rewrite driver: applies folding and a set of patterns to every
// operation nested in an op's regions until nothing changes.
//
// A round puts every nested op on a worklist (in pre-order, so definitions
// come before their uses) and takes them off one by one:
//   1. an op that is trivially dead (no uses, no memory effects, not a
//      terminator; see isOpTriviallyDead) is erased;
//   2. otherwise it is folded (constants are materialised through the
//      dialect and kept unique at the start of the nearest isolated region,
//      within the scope; see OperationFolder for the regions that take
//      none);
//   3. otherwise its patterns are tried, highest benefit first and in the
//      order they were added among equal benefits, with the rewriter's
//      insertion point just before the op; the first that succeeds wins.
//      An op with a null operand (left by erasing a definition that was
//      still used) is neither folded nor rewritten.
// Whatever changes puts the new and modified ops, their users and the ops
// defining their operands back on the worklist; erasing an op puts the ops
// defining its operands back (they may have become dead). A round that
// changed something is followed by another, up to `maxIterations` rounds
// (10 by default). A round that changes nothing costs time linear in the
// size of the IR. The ops inside an op with FixedRegionContents never go on
// the worklist: that op is rewritten only as a whole.
#ifndef VEXO_TRANSFORMS_GREEDYPATTERNREWRITEDRIVER_H
#define VEXO_TRANSFORMS_GREEDYPATTERNREWRITEDRIVER_H

#include "vexo/IR/PatternMatch.h"
#include "vexo/Interfaces/SideEffectInterfaces.h"

#include "tarn/LogicalResult.h"

#include <cstdint>

namespace vexo {

struct GreedyRewriteConfig {
  static constexpr int64_t kNoLimit = -1;

  // Rounds over the whole IR before giving up; kNoLimit for no cap.
  int64_t maxIterations = 10;
  // Changes (folds, rewrites, erasures) allowed in all; kNoLimit for no cap.
  int64_t maxNumRewrites = kNoLimit;
  // Whether ops are folded before patterns are tried.
  bool enableFolding = true;
  // Told of every change the driver makes, besides the driver itself.
  RewriterBase::Listener *listener = nullptr;
};

// Rewrites the ops nested in the regions of `op` (not `op` itself) to a fixed
// point. Succeeds when a round changed nothing within the limits; `changed`
// tells whether the IR changed at all.
tarn::LogicalResult applyPatternsGreedily(Operation *op, const FrozenRewritePatternSet &patterns,
                                          GreedyRewriteConfig config = GreedyRewriteConfig(),
                                          bool *changed = nullptr);
// The same for the ops of one region.
tarn::LogicalResult applyPatternsGreedily(Region &region, const FrozenRewritePatternSet &patterns,
                                          GreedyRewriteConfig config = GreedyRewriteConfig(),
                                          bool *changed = nullptr);

} // namespace vexo

#endif
