// Canonicalization: the patterns of every dialect and op class, then the
// greedy driver.
#include "vexo/Transforms/Canonicalize.h"

#include "vexo/IR/Dialect.h"
#include "vexo/IR/VEXOContext.h"

using namespace vexo;

// Gathers the canonicalization patterns of the loaded dialects and registered ops into one set,
// built anew for each run, and applies it greedily to the regions of an op.
void vexo::populateCanonicalizationPatterns(VEXOContext *context, RewritePatternSet &patterns) {
  for (Dialect *dialect : context->getLoadedDialects())
    dialect->getCanonicalizationPatterns(patterns);
  for (RegisteredOperationName name : context->getRegisteredOperations())
    name.getCanonicalizationPatterns(patterns, context);
}

tarn::LogicalResult vexo::canonicalize(Operation *op, GreedyRewriteConfig config, bool *changed) {
  RewritePatternSet patterns(op->getContext());
  populateCanonicalizationPatterns(op->getContext(), patterns);
  // Freezing takes the patterns over. `frozen` must outlive the driver, which keeps a reference to
  // it.
  FrozenRewritePatternSet frozen(std::move(patterns));
  return applyPatternsGreedily(op, frozen, config, changed);
}
