// Canonicalization: folding and every canonicalization pattern that the
// registered op classes and the loaded dialects offer, applied by the greedy
// driver to a fixed point.
#ifndef VEXO_TRANSFORMS_CANONICALIZE_H
#define VEXO_TRANSFORMS_CANONICALIZE_H

#include "vexo/Transforms/GreedyPatternRewriteDriver.h"

namespace vexo {

// Appends the canonicalization patterns of every loaded dialect, then of
// every registered op class in name order.
void populateCanonicalizationPatterns(VEXOContext *context, RewritePatternSet &patterns);

// Canonicalizes the ops nested in `op`'s regions. Succeeds when a fixed
// point was reached within the driver's limits.
tarn::LogicalResult canonicalize(Operation *op, GreedyRewriteConfig config = GreedyRewriteConfig(),
                                 bool *changed = nullptr);

} // namespace vexo

#endif
