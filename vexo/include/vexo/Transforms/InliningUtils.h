// Inlining: the interface through which each dialect says whether and how
// its ops and regions may be inlined, and the utility that inlines a call
// by cloning (or moving) the callee's body into the caller.
//
// Every legality hook of DialectInlinerInterface answers "no" by default, so
// a dialect opts in. `inlineCall` asks, in order, the call's dialect about
// the call, the destination region's owner about the region, and each op of
// the body about itself (descending into an op's regions while its dialect
// says to analyze them). Any "no" leaves the IR untouched.
#ifndef VEXO_TRANSFORMS_INLININGUTILS_H
#define VEXO_TRANSFORMS_INLININGUTILS_H

#include "vexo/IR/Builders.h"
#include "vexo/IR/DialectInterface.h"
#include "vexo/IR/IRMapping.h"
#include "vexo/Interfaces/CallInterfaces.h"

#include "tarn/LogicalResult.h"
#include "tarn/STLExtras.h"

#include <cstdint>
#include <unordered_map>

namespace vexo {

class DialectInlinerInterface : public detail::DialectInterfaceBase<DialectInlinerInterface> {
public:
  explicit DialectInlinerInterface(Dialect *initDialect) : Base(initDialect) {}
  ~DialectInlinerInterface() override;

  // Whether `call` may be inlined with the body of `callable`.
  virtual bool isLegalToInline(Operation *call, Operation *callable, bool wouldBeCloned) const;
  // Whether the body `src` may be inlined into the region `dest`.
  virtual bool isLegalToInline(Region *dest, Region *src, bool wouldBeCloned, IRMapping &valueMapping) const;
  // Whether the body op `op` may be inlined into the region `dest`.
  virtual bool isLegalToInline(Operation *op, Region *dest, bool wouldBeCloned, IRMapping &valueMapping) const;
  // Whether the legality of the ops nested in `op` is to be asked too.
  virtual bool shouldAnalyzeRecursively(Operation *op) const;

  // Rewrites a terminator of a body of several blocks, which now continues
  // in `newDest` (whose arguments replace the call's results).
  virtual void handleTerminator(Operation *op, Block *newDest) const;
  // Handles the terminator of a single-block body: replaces the uses of
  // `valuesToReplace` (the call's results) with what it returns.
  virtual void handleTerminator(Operation *op, ValueRange valuesToReplace) const;

  // An op converting `input` to `resultType` where a call argument and the
  // callee's argument types differ; null means "cannot".
  virtual Operation *materializeCallConversion(OpBuilder &builder, Value input, Type resultType,
                                               Location conversionLoc) const;
  // The value to use for a callee argument (or in place of a call result);
  // the value itself by default.
  virtual Value handleArgument(OpBuilder &builder, Operation *call, Operation *callable, Value argument,
                               DictionaryAttr argumentAttrs) const;
  virtual Value handleResult(OpBuilder &builder, Operation *call, Operation *callable, Value result,
                             DictionaryAttr resultAttrs) const;

  // Called with the blocks just inlined for `call`.
  virtual void processInlinedCallBlocks(Operation *call,
                                        tarn::iterator_range<Region::iterator> inlinedBlocks) const;
  // Whether a single-block body may be inlined straight into the call's
  // block rather than through a continuation block.
  virtual bool allowSingleBlockOptimization(tarn::iterator_range<Region::iterator> inlinedBlocks) const;
};

// The inliner interfaces of all dialects, each question put to the dialect
// of the op it is about. An op of a dialect without the interface cannot be
// inlined.
class InlinerInterface {
public:
  explicit InlinerInterface(VEXOContext *context);
  virtual ~InlinerInterface();

  VEXOContext *getContext() const { return context; }
  // The interface of `dialect` (of `op`'s dialect), or null.
  const DialectInlinerInterface *getInterfaceFor(Dialect *dialect) const;
  const DialectInlinerInterface *getInterfaceFor(Operation *op) const {
    return getInterfaceFor(op->getDialect());
  }

  virtual bool isLegalToInline(Operation *call, Operation *callable, bool wouldBeCloned) const;
  virtual bool isLegalToInline(Region *dest, Region *src, bool wouldBeCloned, IRMapping &valueMapping) const;
  virtual bool isLegalToInline(Operation *op, Region *dest, bool wouldBeCloned, IRMapping &valueMapping) const;
  virtual bool shouldAnalyzeRecursively(Operation *op) const;
  virtual void handleTerminator(Operation *op, Block *newDest) const;
  virtual void handleTerminator(Operation *op, ValueRange valuesToReplace) const;
  // The conversion comes from the call's dialect, the argument and result
  // handling from the callable's.
  virtual Operation *materializeCallConversion(Operation *call, OpBuilder &builder, Value input, Type resultType,
                                               Location conversionLoc) const;
  virtual Value handleArgument(OpBuilder &builder, Operation *call, Operation *callable, Value argument,
                               DictionaryAttr argumentAttrs) const;
  virtual Value handleResult(OpBuilder &builder, Operation *call, Operation *callable, Value result,
                             DictionaryAttr resultAttrs) const;
  virtual void processInlinedCallBlocks(Operation *call,
                                        tarn::iterator_range<Region::iterator> inlinedBlocks) const;
  virtual bool allowSingleBlockOptimization(Operation *call,
                                            tarn::iterator_range<Region::iterator> inlinedBlocks) const;

private:
  VEXOContext *context;
  mutable std::unordered_map<Dialect *, const DialectInlinerInterface *> interfaces;
};

// Inlines `call` with the body `src` of `callable`, cloning the body (or
// moving it out of the callable when `shouldCloneInlinedRegion` is false):
//   1. legality: the call, the destination region, each op of the body;
//   2. the body goes through an IRMapping, each callee argument mapped to
//      `handleArgument` of the call's operand (converted through
//      `materializeCallConversion` where the types differ);
//   3. a single block: its ops go before the call, then
//      `handleTerminator(terminator, call results)`, and the terminator is
//      erased;
//   4. several blocks: the call's block is split after the call into a
//      continuation block with one argument per call result; the body's
//      entry block joins the call's block, `handleTerminator(terminator,
//      continuation)` runs on every inlined terminator, and the call's
//      results are replaced with the continuation's arguments;
//   5. the call is erased.
// Fails, with the IR untouched, when a hook says no, when the call has
// another number of operands or results than the callee has arguments and
// results, when a result type differs (results are never converted) or an
// argument cannot be converted, or when the body is empty, has a block
// without ops or one that ends in an op of no registered class, contains
// the call, or has an entry block that is a branch target.
// Step 3 applies only to a block that ends in a ReturnLike op; any other
// single block goes as in step 4.
tarn::LogicalResult inlineCall(InlinerInterface &interface, CallOpInterface call, CallableOpInterface callable,
                               Region *src, bool shouldCloneInlinedRegion = true);

struct InlinerConfig {
  // The operations that inlining may copy into callers in all (each
  // inlined body counts with every op nested in it). Far more than any real
  // module asks for: it bounds inputs whose calls multiply, such as a chain
  // of functions each calling the next twice.
  static constexpr uint64_t kDefaultGrowthBudget = 1000000;
  uint64_t growthBudget = kDefaultGrowthBudget;
};

// Inlines, in the ops nested in `root`, every call whose callee resolves
// through the symbol tables to a callable with a body, to a fixed point:
// the calls that a body brings in are inlined too, whatever the order of
// the callables. Answers how many calls were inlined. Calls that cannot be
// inlined are left as they are. These are kept with a warning at the call:
// - a call of a callable on a cycle of calls (one that calls itself,
//   directly or through others), so that the work ends: "call not inlined:
//   @name is recursive";
// - a call of a callable a block of whose body ends in an op of no
//   registered class, which the inliner cannot rewrite;
// - a call whose inlined body would nest regions deeper than
//   kMaxRegionNestingDepth (vexo/IR/NestingLimits.h), which neither the
//   text nor the bytecode reader would take back;
// - once the next body would take the operations copied past
//   `config.growthBudget`, that call and every call left (one warning).
// The first two are said once for each such call found under `root` at the
// start, the third once per call location; the copies that inlining makes
// say nothing new.
unsigned inlineCalls(Operation *root, InlinerInterface &interface, const InlinerConfig &config = InlinerConfig());

} // namespace vexo

#endif
