// The verifier: per-op checks in trait order, nested ops, terminators,
// dominance, then the region pass (see Verifier.h for the order).
//
// Dominance: within one block a definition must come before its use
// (except in the single-block regions of NoTerminator ops, which are graph
// regions); across blocks the defining block must dominate the using block,
// computed per region with Lengauer and Tarjan's algorithm and answered in
// constant time from a numbering of the dominator tree; a use in a nested
// region is checked at its ancestor in the defining region. Blocks
// unreachable from the entry are dominated by all.
#include "vexo/IR/Verifier.h"

#include "vexo/IR/Dialect.h"
#include "vexo/IR/OpDefinition.h"
#include "vexo/IR/SymbolTable.h"

#include "tarn/DenseMap.h"
#include "tarn/DenseSet.h"
#include "tarn/SmallVector.h"

#include <algorithm>
#include <memory>
#include <unordered_map>
#include <vector>

using namespace vexo;

namespace {

// Dominators of the blocks of one region. Built once per region when first
// asked: the immediate dominators by Lengauer and Tarjan's algorithm over a
// depth-first numbering of the reachable blocks (O(E log N), where the
// iterative algorithm's walks up the tree grow with the square of its depth
// on loops with many back edges), then the dominator tree laid out in
// pre-order, each block owning the range of numbers of its subtree, so that
// a query compares two ranges instead of walking up the tree.
class RegionDominance {
public:
  explicit RegionDominance(Region &region) {
    if (region.hasOneBlock())
      return;
    // Depth-first pre-order from the entry: `order` numbers the reachable
    // blocks, `blocks` lists them by number, `parent` is the number of the
    // block each was first reached from.
    std::vector<Block *> blocks;
    std::vector<unsigned> parent;
    struct Visit {
      Block *block;
      unsigned number;
      unsigned nextSuccessor;
    };
    std::vector<Visit> stack;
    auto reach = [&](Block *block, unsigned from) {
      unsigned number = unsigned(blocks.size());
      order[block] = number;
      blocks.push_back(block);
      parent.push_back(from);
      stack.push_back({block, number, 0});
    };
    reach(&region.front(), 0);
    while (!stack.empty()) {
      Visit &visit = stack.back();
      SuccessorRange successors = visit.block->getSuccessors();
      if (visit.nextSuccessor == successors.size()) {
        stack.pop_back();
        continue;
      }
      Block *succ = successors[visit.nextSuccessor++];
      if (succ && succ->getParent() == &region && !order.count(succ))
        reach(succ, visit.number);
    }
    numberTree(immediateDominators(blocks, parent));
  }

  // Whether `a` dominates `b`: b's number lies in a's subtree. A block
  // dominates itself; an unreachable block is dominated by every block and
  // dominates none of the reachable ones.
  bool dominates(Block *a, Block *b) const {
    if (a == b)
      return true;
    auto itB = order.find(b);
    if (itB == order.end())
      return true; // unreachable uses are not checked
    auto itA = order.find(a);
    if (itA == order.end())
      return false;
    const TreeRange &rangeA = tree[itA->second];
    unsigned numberB = tree[itB->second].first;
    return rangeA.first <= numberB && numberB < rangeA.end;
  }

private:
  // The immediate dominator of each block by number (the entry's is itself):
  // Lengauer and Tarjan's algorithm with path compression. Going down the
  // numbers, a block's semidominator is the smallest semidominator on the
  // paths from its predecessors through the forest of blocks done so far;
  // the immediate dominator follows from the semidominators along the tree.
  std::vector<unsigned> immediateDominators(const std::vector<Block *> &blocks,
                                            const std::vector<unsigned> &parent) const {
    size_t count = blocks.size();
    constexpr unsigned none = ~0u;
    std::vector<unsigned> semi(count), label(count), ancestor(count, none), idom(count, 0);
    // For each block, the blocks it is the semidominator of, not yet given
    // their immediate dominator: lists threaded through `bucketNext`.
    std::vector<unsigned> bucketHead(count, none), bucketNext(count, none);
    for (unsigned i = 0; i < count; ++i)
      semi[i] = label[i] = i;
    std::vector<unsigned> path;
    // The block of smallest semidominator on the forest path from `v` up to
    // (not including) its root; the path is compressed for later queries.
    auto eval = [&](unsigned v) {
      if (ancestor[v] == none)
        return v;
      for (unsigned x = v; ancestor[ancestor[x]] != none; x = ancestor[x])
        path.push_back(x);
      while (!path.empty()) {
        unsigned x = path.back();
        path.pop_back();
        unsigned up = ancestor[x];
        if (semi[label[up]] < semi[label[x]])
          label[x] = label[up];
        ancestor[x] = ancestor[up];
      }
      return label[v];
    };
    for (unsigned w = unsigned(count); w-- > 1;) {
      for (Block *pred : blocks[w]->getPredecessors()) {
        auto it = order.find(pred);
        if (it == order.end())
          continue; // unreachable
        semi[w] = std::min(semi[w], semi[eval(it->second)]);
      }
      bucketNext[w] = bucketHead[semi[w]];
      bucketHead[semi[w]] = w;
      unsigned up = parent[w];
      ancestor[w] = up;
      for (unsigned v = bucketHead[up]; v != none; v = bucketNext[v]) {
        unsigned u = eval(v);
        idom[v] = semi[u] < semi[v] ? u : up;
      }
      bucketHead[up] = none;
    }
    for (unsigned w = 1; w < count; ++w)
      if (idom[w] != semi[w])
        idom[w] = idom[idom[w]];
    return idom;
  }

  // Lays the dominator tree out in pre-order. A block's immediate dominator
  // is an ancestor in the depth-first tree and so has a smaller number: one
  // pass from the last number to the first sums the subtree sizes, and one
  // from the first to the last gives each block the next free number in its
  // dominator's range.
  void numberTree(const std::vector<unsigned> &idom) {
    size_t count = idom.size();
    std::vector<unsigned> subtreeSize(count, 1);
    for (size_t i = count; i-- > 1;)
      subtreeSize[idom[i]] += subtreeSize[i];
    std::vector<unsigned> nextFree(count);
    tree.resize(count);
    tree[0] = {0, subtreeSize[0]};
    nextFree[0] = 1;
    for (size_t i = 1; i < count; ++i) {
      unsigned first = nextFree[idom[i]];
      nextFree[idom[i]] += subtreeSize[i];
      tree[i] = {first, first + subtreeSize[i]};
      nextFree[i] = first + 1;
    }
  }

  // The numbers of a block's dominator subtree: [first, end), the block's
  // own number first.
  struct TreeRange {
    unsigned first;
    unsigned end;
  };

  // Depth-first number of each reachable block.
  tarn::SmallDenseMap<Block *, unsigned, 16> order;
  // By depth-first number.
  std::vector<TreeRange> tree;
};

// Verifies an op and, when recursive, the ops nested in it in one walk. The
// checks of the region pass that look at the whole body (isolation, symbol
// uses, the dialect of a region's ops) are asked again from the traits and
// ops; the walk answers them (see VerifierWalkFacts) from what it met. A
// check an op makes of its body before the walk (its returns, say) is handed
// to the walk and made at its end; until then the verifier is its thread's
// diagnostic gate, so that the check still reports before anything the walk
// finds (see deferNestedCheck).
class OperationVerifier final : public detail::VerifierWalkFacts, public detail::DiagnosticGate {
public:
  explicit OperationVerifier(bool recursive) : recursive(recursive) {}

  bool isKnownIsolated(Operation *op) const override { return isolatedOps.count(op) != 0; }
  const std::vector<Operation *> *getSymbolUsers(Operation *op) const override {
    auto it = symbolUsers.find(op);
    return it == symbolUsers.end() ? nullptr : &it->second;
  }
  Dialect *getSharedDialect(Region *region) const override {
    auto it = sharedDialects.find(region);
    return it == sharedDialects.end() ? nullptr : it->second;
  }
  bool deferNestedCheck(Operation *op, bool (*gathers)(Operation &op), NestedCheck check) override {
    // Only an op whose own checks run now, with the body the walk goes over
    // next.
    if (!recursive || op != checkingOp || deferred.op || !op->getNumRegions())
      return false;
    deferred.op = op;
    deferred.gathers = gathers;
    deferred.check = check;
    deferred.state = DeferredCheck::Pending;
    deferred.found.clear();
    deferred.outerGate = detail::setThreadDiagnosticGate(this);
    return true;
  }
  // A diagnostic reported while a handed-over check waits: the check, which
  // was asked first, reports first; once it failed, nothing else in its op
  // is reported.
  bool drop(Diagnostic &) override {
    if (deferred.state == DeferredCheck::Pending)
      runDeferredCheck(/*walked=*/false);
    return deferred.state == DeferredCheck::Failed;
  }

  tarn::LogicalResult verifyOperation(Operation &op) {
    if (tarn::failed(verifyDiscardableAttributes(op)) || tarn::failed(verifyValuesAndTypes(op)))
      return tarn::failure();
    std::optional<RegisteredOperationName> info = op.getRegisteredInfo();
    if (!info && tarn::failed(verifyUnregistered(op)))
      return tarn::failure();
    if (info && tarn::failed(verifyInvariants(op, *info)))
      return tarn::failure();
    if (recursive && op.getNumRegions() && tarn::failed(verifyNestedOps(op, info.has_value())))
      return tarn::failure();
    if (info && tarn::failed(info->getImpl()->hooks->verifyRegionInvariants(&op)))
      return tarn::failure();
    op.setKnownVerified(true);
    return tarn::success();
  }

private:
  // The op's trait checks and `verify`, which may hand a check of its body to
  // the walk (deferNestedCheck); when they fail, that check is made here.
  tarn::LogicalResult verifyInvariants(Operation &op, RegisteredOperationName info) {
    checkingOp = &op;
    tarn::LogicalResult result = info.getImpl()->hooks->verifyInvariants(&op);
    checkingOp = nullptr;
    if (tarn::failed(result) && deferred.op == &op)
      (void)settleDeferredCheck(/*walked=*/false);
    return result;
  }

  // Makes the handed-over check: on the ops the walk gathered when it went
  // over the whole body, else on those the check finds. Its own report goes
  // past this gate.
  void runDeferredCheck(bool walked) {
    detail::DiagnosticGate *gate = detail::setThreadDiagnosticGate(deferred.outerGate);
    tarn::LogicalResult result = deferred.check(deferred.op, walked ? &deferred.found : nullptr);
    detail::setThreadDiagnosticGate(gate);
    deferred.state = tarn::failed(result) ? DeferredCheck::Failed : DeferredCheck::Passed;
  }

  // The end of the handed-over check's op: the check is made if nothing
  // made it yet, and the gate is lifted.
  tarn::LogicalResult settleDeferredCheck(bool walked) {
    if (deferred.state == DeferredCheck::Pending)
      runDeferredCheck(walked);
    detail::setThreadDiagnosticGate(deferred.outerGate);
    deferred.op = nullptr;
    deferred.found.clear();
    return tarn::failure(deferred.state == DeferredCheck::Failed);
  }

  // One walk over the ops nested in `op` verifies each of them and checks
  // that its operands dominate it. A dominance fault is only reported once
  // every nested op verified, so only the first one is remembered. A
  // function of its own, so that verifying an op without regions (most of
  // them) keeps a small frame.
  //
  // The walk also gathers what the region pass would walk the body for: the
  // symbol users of each symbol table, in the order met; the dialect that
  // every op directly in a region shares; and, for each isolated op, whether
  // a use below it reaches a value defined outside it (found as dominance
  // climbs from a use to the defining region).
  [[gnu::noinline]] tarn::LogicalResult verifyNestedOps(Operation &op, bool registered) {
    bool nestedFailed = false;
    DominanceFault firstFault;
    std::vector<Operation *> *outerUsers = currentSymbolUsers;
    if (op.hasTrait<OpTrait::SymbolTable>())
      currentSymbolUsers = &symbolUsers[&op];
    for (Region &region : op.getRegions()) {
      Dialect *shared = nullptr;
      bool mixed = false;
      for (Block &block : region) {
        for (Operation &nested : block) {
          Dialect *dialect = nested.getName().getDialect();
          mixed = mixed || (shared && dialect != shared) || !dialect;
          shared = dialect;
          if (currentSymbolUsers && symbolUserModels.lookup(nested))
            currentSymbolUsers->push_back(&nested);
          if (tarn::failed(verifyOperation(nested)))
            nestedFailed = true;
          else if (!nestedFailed && !firstFault.user)
            firstFault = findDominanceFault(nested);
        }
        if (deferred.op && !block.empty() && deferred.gathers(block.back()))
          deferred.found.push_back(&block.back());
        if (registered && tarn::failed(verifyTerminator(op, block)))
          nestedFailed = true;
      }
      if (shared && !mixed)
        sharedDialects[&region] = shared;
    }
    currentSymbolUsers = outerUsers;
    tarn::LogicalResult result = tarn::success();
    if (nestedFailed)
      result = tarn::failure();
    else if (firstFault.user)
      result = reportDominanceFault(firstFault);
    // The check handed over by `op` itself: on what the walk gathered when
    // the whole body verified.
    if (deferred.op == &op && tarn::failed(settleDeferredCheck(tarn::succeeded(result))))
      return tarn::failure();
    if (tarn::failed(result))
      return tarn::failure();
    if (op.hasTrait<OpTrait::IsIsolatedFromAbove>() && !usedFromOutside.count(&op))
      isolatedOps.insert(&op);
    return tarn::success();
  }

  // What every later check takes for granted: no operand is null (as erasing
  // an operation whose results were still used leaves them), no operand or
  // result type is null (as a builder given a null type makes them) and
  // every operand and result type belongs to the operation's context (a type of
  // another context prints the same and would make a check's message
  // contradict itself).
  tarn::LogicalResult verifyValuesAndTypes(Operation &op) {
    // The test alone first; the report below finds and names the fault.
    VEXOContext *context = op.getContext();
    for (Value operand : op.getOperands())
      if (!operand || !isTypeOf(operand.getType(), context))
        return reportValuesAndTypes(op);
    for (Value result : op.getResults())
      if (!isTypeOf(result.getType(), context))
        return reportValuesAndTypes(op);
    return tarn::success();
  }

  [[gnu::noinline, gnu::cold]] tarn::LogicalResult reportValuesAndTypes(Operation &op) {
    VEXOContext *context = op.getContext();
    for (unsigned i = 0, e = op.getNumOperands(); i < e; ++i) {
      Value operand = op.getOperand(i);
      if (!operand)
        return op.emitOpError() << "operand #" << i << " is null";
      if (!operand.getType())
        return op.emitOpError() << "operand #" << i << " has a null type";
      if (!isTypeOf(operand.getType(), context))
        return op.emitOpError() << "operand #" << i << " has a type of another context";
    }
    for (unsigned i = 0, e = op.getNumResults(); i < e; ++i) {
      Type type = op.getResult(i).getType();
      if (!type)
        return op.emitOpError() << "result #" << i << " has a null type";
      if (!isTypeOf(type, context))
        return op.emitOpError() << "result #" << i << " has a type of another context";
    }
    return tarn::success();
  }

  // Whether `type` belongs to `context`. The values of a body mostly share
  // a few types, so the last type found to belong (with its context) is
  // remembered: the same type again needs no look at its dialect. A null
  // type is never remembered, so it is told apart only here.
  bool isTypeOf(Type type, VEXOContext *context) {
    if (type == lastCheckedType && context == lastCheckedContext)
      return true;
    if (!type || type.getContext() != context)
      return false;
    lastCheckedType = type;
    lastCheckedContext = context;
    return true;
  }

  // Discardable attributes with a loaded dialect's prefix, in sorted order.
  tarn::LogicalResult verifyDiscardableAttributes(Operation &op) {
    for (const NamedAttribute &attr : op.getDiscardableAttrs()) {
      tarn::StringRef prefix = attr.getNameDialect();
      if (prefix.empty())
        continue;
      Dialect *dialect = op.getContext()->getLoadedDialect(prefix);
      if (dialect && tarn::failed(dialect->verifyOperationAttribute(&op, attr)))
        return tarn::failure();
    }
    return tarn::success();
  }

  // An unregistered op is accepted when the context allows unregistered
  // dialects or its loaded dialect allows unknown operations.
  tarn::LogicalResult verifyUnregistered(Operation &op) {
    if (op.getContext()->allowsUnregisteredDialects())
      return tarn::success();
    Dialect *dialect = op.getDialect();
    if (!dialect)
      return op.emitError() << "unregistered operation '" << op.getName()
                            << "' found in an unregistered dialect";
    if (dialect->allowsUnknownOperations())
      return tarn::success();
    return op.emitError() << "unregistered operation '" << op.getName() << "' found in dialect ('"
                          << dialect->getNamespace() << "') that does not allow unknown operations";
  }

  tarn::LogicalResult verifyTerminator(Operation &op, Block &block) {
    if (op.hasTrait<OpTrait::NoTerminator>())
      return tarn::success();
    if (!block.empty() && block.back().mightHaveTrait<OpTrait::IsTerminator>())
      return tarn::success();
    Operation *at = block.empty() ? &op : &block.back();
    return at->emitOpError() << "block with no terminator";
  }

  RegionDominance &getDominance(Region &region) {
    auto &slot = dominance[&region];
    if (!slot)
      slot = std::make_unique<RegionDominance>(region);
    return *slot;
  }

  static bool isGraphRegion(Region &region) {
    Operation *parent = region.getParentOp();
    return parent && region.hasOneBlock() &&
           (parent->hasTrait<OpTrait::NoTerminator>() || parent->hasTrait<OpTrait::HasOnlyGraphRegion>());
  }

  // Whether `value` dominates its use by `user`.
  bool dominatesUse(Value value, Operation *user) {
    Block *defBlock = value.getParentBlock();
    if (!defBlock)
      return false;
    Region *defRegion = defBlock->getParent();
    // Most uses are in the defining block itself, where the user is its own
    // ancestor in the defining region.
    Operation *ancestor = user->getBlock() == defBlock ? user : findAncestorInDefiningRegion(defRegion, user);
    if (!ancestor)
      return false;
    Block *useBlock = ancestor->getBlock();
    if (useBlock == defBlock) {
      Operation *def = value.getDefiningOp();
      if (!def)
        return true;
      if (def == ancestor)
        return false;
      // The order is the cheaper test; a graph region (a look through the
      // parent's traits) accepts a use before the definition too.
      return def->isBeforeInBlock(ancestor) || isGraphRegion(*defRegion);
    }
    return getDominance(*defRegion).dominates(defBlock, useBlock);
  }

  // The op in `defRegion` that holds `user`, or null. On the way up, the
  // innermost op that may be isolated from above is the one whose isolation
  // check would meet this use of a value defined outside it: such a use is
  // remembered for an op that is isolated (an unregistered op checks nothing).
  //
  // Past the user itself the climb depends only on the user's block: the
  // last climb is remembered, so that the ops of a block nested deep below
  // the values they use climb once between them, not once each.
  Operation *findAncestorInDefiningRegion(Region *defRegion, Operation *user) {
    if (!defRegion)
      return nullptr;
    if (user->getParentRegion() == defRegion)
      return user;
    Block *useBlock = user->getBlock();
    if (lastClimb.useBlock == useBlock && lastClimb.defRegion == defRegion)
      return lastClimb.ancestor;
    Operation *boundary = nullptr;
    Operation *current = user;
    while (current && current->getParentRegion() != defRegion) {
      current = current->getParentOp();
      if (current && !boundary && current->mightHaveTrait<OpTrait::IsIsolatedFromAbove>())
        boundary = current;
    }
    if (current && boundary && boundary->hasTrait<OpTrait::IsIsolatedFromAbove>())
      usedFromOutside.insert(boundary);
    lastClimb = {useBlock, defRegion, current};
    return current;
  }

  // A use whose operand does not dominate it: `user` is null when none.
  struct DominanceFault {
    Operation *user = nullptr;
    OpOperand *operand = nullptr;
  };

  DominanceFault findDominanceFault(Operation &user) {
    for (OpOperand &operand : user.getOpOperands()) {
      Value value = operand.get();
      if (value && !dominatesUse(value, &user))
        return {&user, &operand};
    }
    return {};
  }

  tarn::LogicalResult reportDominanceFault(const DominanceFault &fault) {
    Value value = fault.operand->get();
    InFlightDiagnostic diag = fault.user->emitOpError()
                              << "operand #" << fault.operand->getOperandNumber() << " does not dominate this use";
    if (Operation *def = value.getDefiningOp())
      diag.attachNote(def->getLoc()) << "operand defined here";
    return tarn::failure();
  }

  bool recursive;
  Type lastCheckedType;
  VEXOContext *lastCheckedContext = nullptr;
  tarn::SmallDenseMap<Region *, std::unique_ptr<RegionDominance>, 4> dominance;
  // What the walk gathered for the region pass (see verifyNestedOps).
  tarn::SmallDenseSet<Operation *, 4> usedFromOutside;
  // The last climb of findAncestorInDefiningRegion: from a block to the op
  // holding it in a region (null when no op does).
  struct Climb {
    Block *useBlock = nullptr;
    Region *defRegion = nullptr;
    Operation *ancestor = nullptr;
  };
  Climb lastClimb;
  tarn::SmallDenseSet<Operation *, 8> isolatedOps;
  // Node-based: the walk keeps a pointer to a table's list while it adds
  // the lists of the tables nested in it.
  std::unordered_map<Operation *, std::vector<Operation *>> symbolUsers;
  std::vector<Operation *> *currentSymbolUsers = nullptr;
  detail::SymbolUserModels symbolUserModels;
  tarn::SmallDenseMap<Region *, Dialect *, 16> sharedDialects;
  // The op whose own checks run now, and the check it handed to the walk.
  Operation *checkingOp = nullptr;
  struct DeferredCheck {
    enum State { Pending, Passed, Failed };
    Operation *op = nullptr;
    bool (*gathers)(Operation &op) = nullptr;
    NestedCheck check = nullptr;
    std::vector<Operation *> found;
    State state = Pending;
    detail::DiagnosticGate *outerGate = nullptr;
  };
  DeferredCheck deferred;
};

// The facts of the innermost recursive verification running on this thread.
thread_local detail::VerifierWalkFacts *activeWalkFacts = nullptr;

} // namespace

detail::VerifierWalkFacts *detail::getActiveVerifierWalkFacts() { return activeWalkFacts; }

tarn::LogicalResult vexo::verify(Operation *op, bool verifyRecursively) {
  SymbolTableCollection symbols;
  detail::ActiveSymbolTableCollectionScope scope(symbols);
  OperationVerifier verifier(verifyRecursively);
  // A verification that does not walk the nested ops knows nothing of them.
  detail::VerifierWalkFacts *outer = activeWalkFacts;
  activeWalkFacts = verifyRecursively ? &verifier : nullptr;
  // A verification started from inside another (by an op's check) reports
  // past the other's gate: its diagnostics are its caller's to handle.
  detail::DiagnosticGate *outerGate = detail::setThreadDiagnosticGate(nullptr);
  tarn::LogicalResult result = verifier.verifyOperation(*op);
  detail::setThreadDiagnosticGate(outerGate);
  activeWalkFacts = outer;
  return result;
}
