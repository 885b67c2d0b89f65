// The verifier. For each op, in this order:
//  1. each discardable attribute whose prefix names a loaded dialect, in
//     sorted order, goes to that dialect's `verifyOperationAttribute`;
//  2. a registered op runs its traits' checks in declaration order, then
//     its `verify()`; the first failure ends the op;
//  3. its nested ops, then: every block of a registered op without
//     NoTerminator must end in an IsTerminator op ("block with no
//     terminator"), and every operand must be defined by a value that
//     dominates it (same block: earlier; other blocks: a dominating block;
//     enclosing regions: an ancestor);
//  4. the region pass: the traits' region checks in order, then
//     `verifyRegions()`.
// A check of step 2 that looks at ops in the body (a function's returns)
// may be handed to the walk of step 3 (VerifierWalkFacts::deferNestedCheck),
// which makes it on the ops it meets; it still reports before anything of
// steps 2 and 3 that follows it, as if made where it was asked.
// A failed op's nested ops and region pass are skipped; its siblings go on,
// and verification fails overall. An unregistered op gets step 1 and its
// nested ops; it is refused unless the context allows unregistered dialects
// or its loaded dialect allows unknown operations.
//
// Threads may verify, print and write as bytecode one op that nothing
// changes meanwhile, all at once: the verified marks and block numbering
// that verification leaves are the same whichever thread sets them.
// Changing IR while any thread reads it is not safe.
#ifndef VEXO_IR_VERIFIER_H
#define VEXO_IR_VERIFIER_H

#include "tarn/LogicalResult.h"

#include <vector>

namespace vexo {
class Dialect;
class Operation;
class Region;

// Verifies `op` and everything nested in it. With `verifyRecursively`
// false, only `op` itself.
tarn::LogicalResult verify(Operation *op, bool verifyRecursively = true);

namespace detail {
// What the running verifier's walk over the nested ops established, for the
// region pass's checks (which run once that walk passed), so that they need
// not walk the body again, and the checks an op hands over to that walk.
// Each answer is for this verification only: the IR does not change while
// it runs. Null outside a recursive verification.
class VerifierWalkFacts {
public:
  virtual ~VerifierWalkFacts() = default;
  // Whether the walk met every op nested in the isolated `op` (down to the
  // isolated ops inside it) and found none of their operands defined
  // outside `op`.
  virtual bool isKnownIsolated(Operation *op) const = 0;
  // The ops nested in the symbol table `op` (not inside the symbol tables
  // nested in it) that have a symbol-user model, in the order of a walk that
  // visits each op before the ops nested in it; null when the walk did not
  // gather them.
  virtual const std::vector<Operation *> *getSymbolUsers(Operation *op) const = 0;
  // The dialect of every op directly in the blocks of `region`, when they
  // share one that the walk saw; null otherwise.
  virtual Dialect *getSharedDialect(Region *region) const = 0;

  // A check of some ops nested in `op` that `op`'s own checks make, before
  // the walk over its body: `check(op, found)` checks the ops of `found`,
  // or finds them itself when `found` is null.
  using NestedCheck = tarn::LogicalResult (*)(Operation *op, const std::vector<Operation *> *found);
  // Asked from `op`'s own checks while they run, hands `check` to the walk
  // over `op`'s body that follows them, so that the body is walked once.
  // The walk gathers the ops that end the blocks below `op`, at any depth,
  // for which `gathers` holds (each after the ops nested in it) and checks
  // them once everything else of `op` and its body passed. An op for which
  // `gathers` holds must verify only as the last op of its block (as an
  // IsTerminator op does), so that none is missed. Should anything be
  // reported before then, the check runs first (on the ops it finds), and
  // when it fails, the rest of `op`'s verification reports nothing more:
  // what is reported is what the check would have reported where it was
  // asked. False when no walk of `op`'s body follows (or another check is
  // handed over already): the caller makes the check itself.
  virtual bool deferNestedCheck(Operation *op, bool (*gathers)(Operation &op), NestedCheck check) = 0;
};
VerifierWalkFacts *getActiveVerifierWalkFacts();
} // namespace detail

} // namespace vexo

#endif
