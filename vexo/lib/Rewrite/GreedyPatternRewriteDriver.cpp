// The greedy rewrite driver: a worklist of ops, folded and rewritten until
// a round changes nothing.
#include "vexo/Transforms/GreedyPatternRewriteDriver.h"

#include "vexo/IR/FixedRegionContents.h"
#include "vexo/Transforms/FoldUtils.h"

#include "tarn/IndexedSet.h"

#include <algorithm>
#include <unordered_map>
#include <vector>

using namespace vexo;
using tarn::LogicalResult;

namespace {

// A stack of ops without duplicates. Every op pushed since the stack
// started over has a number (its place in `ops`), and the stack holds
// numbers: a bit per number tells whether the op is in it. Removing an op
// only clears its bit: its place in the stack is skipped when it comes off.
// An op pushed later at the same address (a new op where an erased one was)
// has the same number and lies above that place, so it comes off first, and
// the place is still skipped. Every operation is O(1); an op takes its key
// and a slot in `ops`, a number in the stack and a bit, where a set of
// pointers beside a stack of pointers would take two to four pointers.
class Worklist {
public:
  void push(Operation *op) {
    uint32_t number = ops.insert(op).first;
    if (number == members.size())
      members.push_back(false);
    if (!members[number]) {
      members[number] = true;
      stack.push_back(number);
    }
  }
  Operation *pop() {
    while (!stack.empty()) {
      uint32_t number = stack.back();
      stack.pop_back();
      if (members[number]) {
        members[number] = false;
        return ops.getKeys()[number];
      }
    }
    return nullptr;
  }
  void remove(Operation *op) {
    if (std::optional<uint32_t> number = ops.find(op))
      members[*number] = false;
  }
  // Starts over with `ops`, distinct, which come off from the last.
  void assign(std::vector<Operation *> &&initial) {
    size_t count = initial.size();
    ops.assign(std::move(initial));
    members.assign(count, true);
    stack.resize(count);
    for (size_t number = 0; number < count; ++number)
      stack[number] = uint32_t(number);
  }

private:
  tarn::IndexedSet<Operation *> ops;
  std::vector<bool> members;
  std::vector<uint32_t> stack;
};

class GreedyPatternRewriteDriver : public PatternRewriter, public RewriterBase::Listener {
public:
  GreedyPatternRewriteDriver(VEXOContext *context, const FrozenRewritePatternSet &patterns,
                             const GreedyRewriteConfig &config, Operation *scopeOp, Region *scopeRegion)
      : PatternRewriter(context), patterns(patterns), config(config), folder(context, this), scopeOp(scopeOp),
        scopeRegion(scopeRegion) {
    setListener(static_cast<RewriterBase::Listener *>(this));
    Operation *scopeParent = scopeOp ? scopeOp : scopeRegion->getParentOp();
    folder.setScope(scopeParent);
    scopeIsFixed = scopeParent && (scopeParent->hasTrait<OpTrait::FixedRegionContents>() ||
                                   isInFixedRegionContents(scopeParent));
  }

  LogicalResult run(bool *changed);

private:
  bool processRound();
  void processOp(Operation *op);
  void countRewrite();
  const std::vector<const RewritePattern *> &getPatternsFor(OperationName name);

  bool isInScope(Operation *op) const;
  void addToWorklist(Operation *op) {
    if (isInScope(op))
      worklist.push(op);
  }
  void addUsersToWorklist(Operation *op);
  void addOperandDefsToWorklist(Operation *op);

  // The driver's own listener hooks, passed on to the configured listener.
  void notifyOperationInserted(Operation *op, Block *previousBlock, Block::iterator previousIt) override;
  void notifyBlockInserted(Block *block, Region *previousRegion, Region::iterator previousIt) override;
  void notifyBlockErased(Block *block) override;
  void notifyOperationModified(Operation *op) override;
  void notifyOperationReplaced(Operation *op, ValueRange replacement) override;
  void notifyOperationErased(Operation *op) override;
  void notifyMatchFailure(Location loc, tarn::function_ref<void(Diagnostic &)> reasonCallback) override;

  const FrozenRewritePatternSet &patterns;
  GreedyRewriteConfig config;
  OperationFolder folder;
  Operation *scopeOp;
  Region *scopeRegion;
  // Whether the scope lies in (or is) an op with fixed region contents:
  // then nothing in it is touched.
  bool scopeIsFixed = false;
  Worklist worklist;
  std::unordered_map<const void *, std::vector<const RewritePattern *>> patternCache;
  bool changedThisRound = false;
  int64_t numRewrites = 0;
  bool rewriteLimitReached = false;
};

} // namespace

LogicalResult GreedyPatternRewriteDriver::run(bool *changed) {
  bool changedAtAll = false;
  bool converged = false;
  for (int64_t round = 0; config.maxIterations == GreedyRewriteConfig::kNoLimit || round < config.maxIterations;
       ++round) {
    bool roundChanged = processRound();
    changedAtAll |= roundChanged;
    if (rewriteLimitReached)
      break;
    if (!roundChanged) {
      converged = true;
      break;
    }
  }
  if (changed)
    *changed = changedAtAll;
  return tarn::success(converged);
}

bool GreedyPatternRewriteDriver::processRound() {
  // Pre-order, stacked in reverse so that ops come off in pre-order:
  // definitions before their uses, parents before their nested ops. The
  // ops inside an op with fixed region contents are left out: only the op
  // as a whole is rewritten.
  std::vector<Operation *> ops;
  auto collect = [&](Region &region) {
    for (Block &block : region)
      for (Operation &op : block)
        op.walk<WalkOrder::PreOrder>([&](Operation *nested) {
          ops.push_back(nested);
          return nested->getNumRegions() != 0 && nested->hasTrait<OpTrait::FixedRegionContents>()
                     ? WalkResult::skip()
                     : WalkResult::advance();
        });
  };
  if (scopeIsFixed) {
    // Nothing in the scope may change.
  } else if (scopeOp) {
    for (Region &region : scopeOp->getRegions())
      collect(region);
  } else {
    collect(*scopeRegion);
  }
  std::reverse(ops.begin(), ops.end());
  worklist.assign(std::move(ops));

  changedThisRound = false;
  while (Operation *op = worklist.pop()) {
    processOp(op);
    if (rewriteLimitReached)
      break;
  }
  return changedThisRound;
}

// A successful fold, rewrite or erasure is a change even when the pattern
// told nobody.
void GreedyPatternRewriteDriver::countRewrite() {
  changedThisRound = true;
  ++numRewrites;
  if (config.maxNumRewrites != GreedyRewriteConfig::kNoLimit && numRewrites >= config.maxNumRewrites)
    rewriteLimitReached = true;
}

void GreedyPatternRewriteDriver::processOp(Operation *op) {
  if (isOpTriviallyDead(op)) {
    eraseOp(op);
    countRewrite();
    return;
  }
  // A null operand (left by erasing a definition that was still used) makes
  // IR that does not verify, which no fold or pattern is written for.
  for (Value operand : op->getOperands())
    if (!operand)
      return;
  if (config.enableFolding && tarn::succeeded(folder.tryToFold(op))) {
    countRewrite();
    return;
  }
  for (const RewritePattern *pattern : getPatternsFor(op->getName())) {
    setInsertionPoint(op);
    if (tarn::succeeded(pattern->matchAndRewrite(op, *this))) {
      countRewrite();
      return;
    }
  }
}

const std::vector<const RewritePattern *> &GreedyPatternRewriteDriver::getPatternsFor(OperationName name) {
  auto it = patternCache.find(name.getAsOpaquePointer());
  if (it != patternCache.end())
    return it->second;
  return patternCache.emplace(name.getAsOpaquePointer(), patterns.getPatternsFor(name)).first->second;
}

// Within the scope, and inside no op with fixed region contents.
bool GreedyPatternRewriteDriver::isInScope(Operation *op) const {
  if (scopeIsFixed)
    return false;
  for (Region *region = op->getParentRegion(); region;) {
    if (region == scopeRegion)
      return true;
    Operation *parent = region->getParentOp();
    if (!parent)
      return false;
    if (parent == scopeOp)
      return true;
    if (parent->hasTrait<OpTrait::FixedRegionContents>())
      return false;
    region = parent->getParentRegion();
  }
  return false;
}

void GreedyPatternRewriteDriver::addUsersToWorklist(Operation *op) {
  for (OpResult result : op->getResults())
    for (Operation *user : result.getUsers())
      addToWorklist(user);
}

void GreedyPatternRewriteDriver::addOperandDefsToWorklist(Operation *op) {
  for (Value operand : op->getOperands())
    if (Operation *def = operand ? operand.getDefiningOp() : nullptr)
      addToWorklist(def);
}

void GreedyPatternRewriteDriver::notifyOperationInserted(Operation *op, Block *previousBlock,
                                                         Block::iterator previousIt) {
  changedThisRound = true;
  op->walk<WalkOrder::PreOrder>([&](Operation *nested) { addToWorklist(nested); });
  addUsersToWorklist(op);
  addOperandDefsToWorklist(op);
  if (config.listener)
    config.listener->notifyOperationInserted(op, previousBlock, previousIt);
}

void GreedyPatternRewriteDriver::notifyBlockInserted(Block *block, Region *previousRegion,
                                                     Region::iterator previousIt) {
  changedThisRound = true;
  if (config.listener)
    config.listener->notifyBlockInserted(block, previousRegion, previousIt);
}

void GreedyPatternRewriteDriver::notifyBlockErased(Block *block) {
  changedThisRound = true;
  if (config.listener)
    config.listener->notifyBlockErased(block);
}

void GreedyPatternRewriteDriver::notifyOperationModified(Operation *op) {
  changedThisRound = true;
  addToWorklist(op);
  addUsersToWorklist(op);
  addOperandDefsToWorklist(op);
  if (config.listener)
    config.listener->notifyOperationModified(op);
}

void GreedyPatternRewriteDriver::notifyOperationReplaced(Operation *op, ValueRange replacement) {
  changedThisRound = true;
  addUsersToWorklist(op);
  if (config.listener)
    config.listener->notifyOperationReplaced(op, replacement);
}

void GreedyPatternRewriteDriver::notifyOperationErased(Operation *op) {
  changedThisRound = true;
  worklist.remove(op);
  folder.notifyRemoval(op);
  addOperandDefsToWorklist(op);
  if (config.listener)
    config.listener->notifyOperationErased(op);
}

void GreedyPatternRewriteDriver::notifyMatchFailure(Location loc,
                                                    tarn::function_ref<void(Diagnostic &)> reasonCallback) {
  if (config.listener)
    config.listener->notifyMatchFailure(loc, reasonCallback);
}

LogicalResult vexo::applyPatternsGreedily(Operation *op, const FrozenRewritePatternSet &patterns,
                                          GreedyRewriteConfig config, bool *changed) {
  GreedyPatternRewriteDriver driver(op->getContext(), patterns, config, op, nullptr);
  return driver.run(changed);
}

LogicalResult vexo::applyPatternsGreedily(Region &region, const FrozenRewritePatternSet &patterns,
                                          GreedyRewriteConfig config, bool *changed) {
  GreedyPatternRewriteDriver driver(region.getContext(), patterns, config, nullptr, &region);
  return driver.run(changed);
}
