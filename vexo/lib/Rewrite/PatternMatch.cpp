// Patterns, pattern sets, rewriters and the constant matchers' helpers.
#include "vexo/IR/PatternMatch.h"

#include "tarn/ErrorHandling.h"

#include <algorithm>
#include <unordered_map>

using namespace vexo;
using tarn::LogicalResult;

//===----------------------------------------------------------------------===//
// PatternBenefit and Pattern
//===----------------------------------------------------------------------===//

PatternBenefit::PatternBenefit(unsigned benefit) : representation(static_cast<unsigned short>(benefit)) {
  // The check reads the full unsigned argument, not the field already narrowed to unsigned short,
  // so a large number is judged before narrowing could make it look small. The sentinel itself is
  // refused too.
  if (benefit >= ImpossibleToMatchSentinel)
    tarn::report_fatal_error("pattern benefit too large");
}

// Callers have to rule out a never-matching pattern with isImpossibleToMatch() first, as asking
// for its benefit ends the program.
unsigned short PatternBenefit::getBenefit() const {
  if (isImpossibleToMatch())
    tarn::report_fatal_error("the benefit of a pattern that never matches was asked for");
  return representation;
}

Pattern::Pattern(tarn::StringRef rootName, PatternBenefit benefit, VEXOContext *context,
                 tarn::ArrayRef<tarn::StringRef> generatedNames)
    : rootKind(OperationName(rootName, context)), benefit(benefit), context(context) {
  setGeneratedOps(generatedNames);
}

// Leaves all three root fields unset, which canMatchRoot takes as a match for every op name.
Pattern::Pattern(MatchAnyOpTypeTag, PatternBenefit benefit, VEXOContext *context,
                 tarn::ArrayRef<tarn::StringRef> generatedNames)
    : benefit(benefit), context(context) {
  setGeneratedOps(generatedNames);
}

// Like the trait form, this leaves rootKind empty, so freezing puts the pattern in the generic
// list rather than under a name.
Pattern::Pattern(MatchInterfaceOpTypeTag, TypeID interfaceID, PatternBenefit benefit, VEXOContext *context,
                 tarn::ArrayRef<tarn::StringRef> generatedNames)
    : rootInterface(interfaceID), benefit(benefit), context(context) {
  setGeneratedOps(generatedNames);
}

Pattern::Pattern(MatchTraitOpTypeTag, TypeID traitID, PatternBenefit benefit, VEXOContext *context,
                 tarn::ArrayRef<tarn::StringRef> generatedNames)
    : rootTrait(traitID), benefit(benefit), context(context) {
  setGeneratedOps(generatedNames);
}

// Reads the `context` member, so the constructors call it from their bodies, after the initializer
// list has set that member.
void Pattern::setGeneratedOps(tarn::ArrayRef<tarn::StringRef> generatedNames) {
  for (tarn::StringRef name : generatedNames)
    generatedOps.push_back(OperationName(name, context));
}

// The constructors set at most one root field, so the first one present decides. A name root
// compares text and can match an unregistered op; interface and trait roots refuse unregistered
// names.
bool Pattern::canMatchRoot(OperationName name) const {
  if (rootKind)
    return rootKind->getStringRef() == name.getStringRef();
  if (rootInterface)
    return name.isRegistered() && name.hasInterface(*rootInterface);
  if (rootTrait)
    return name.isRegistered() && name.hasTrait(*rootTrait);
  return true;
}

void Pattern::addDebugLabels(tarn::ArrayRef<tarn::StringRef> labels) {
  for (tarn::StringRef label : labels)
    debugLabels.push_back(label.str());
}

// Spells anonymous namespaces one way whichever compiler made the name. In "a::{anonymous}::B" the
// match is at 3: "a::" and the canonical spelling are appended, 3 + 11 characters are dropped, and
// the rest, "::B", is added after the loop. A name without the GCC spelling comes back unchanged.
std::string detail::normalizePatternTypeName(tarn::StringRef compilerName) {
  static constexpr tarn::StringRef gccSpelling = "{anonymous}";
  static constexpr tarn::StringRef canonicalSpelling = "(anonymous namespace)";
  std::string result;
  while (true) {
    size_t at = compilerName.find(gccSpelling);
    if (at == tarn::StringRef::npos)
      break;
    result.append(compilerName.data(), at);
    result.append(canonicalSpelling.data(), canonicalSpelling.size());
    compilerName = compilerName.drop_front(at + gccSpelling.size());
  }
  result.append(compilerName.data(), compilerName.size());
  return result;
}

RewritePattern::~RewritePattern() = default;
void RewritePattern::anchor() {}

RewritePatternSet &RewritePatternSet::add(RewritePatternSet &&other) {
  for (std::unique_ptr<RewritePattern> &pattern : other.patterns)
    patterns.push_back(std::move(pattern));
  // The moved-from pointers are null by now; clearing drops them and leaves `other` an empty set.
  other.patterns.clear();
  return *this;
}

//===----------------------------------------------------------------------===//
// FrozenRewritePatternSet
//===----------------------------------------------------------------------===//

struct FrozenRewritePatternSet::Impl {
  // Keeps the patterns alive for the raw pointers in `all`, which has the same length and order.
  std::vector<std::unique_ptr<RewritePattern>> owned;
  // Every pattern in the order added; indices below refer to this list.
  std::vector<const RewritePattern *> all;
  // Patterns rooted at an op name, by the name's text.
  std::unordered_map<std::string, std::vector<unsigned>> byRootName;
  // Patterns rooted at an interface, a trait or any op.
  std::vector<unsigned> generic;
};

// An empty Impl rather than a null one, because the lookups dereference `impl` without a check.
FrozenRewritePatternSet::FrozenRewritePatternSet() : impl(std::make_shared<Impl>()) {}

FrozenRewritePatternSet::FrozenRewritePatternSet(RewritePatternSet &&patterns) {
  auto newImpl = std::make_shared<Impl>();
  for (std::unique_ptr<RewritePattern> &pattern : patterns.getNativePatterns()) {
    // A pattern that can never match gets no index. It stays behind in `patterns` and goes with
    // the clear() below.
    if (pattern->getBenefit().isImpossibleToMatch())
      continue;
    unsigned index = unsigned(newImpl->all.size());
    // Taken before the unique_ptr is moved; the pattern itself stays at its address, so the raw
    // pointer remains good.
    newImpl->all.push_back(pattern.get());
    if (std::optional<OperationName> root = pattern->getRootKind())
      newImpl->byRootName[root->getStringRef().str()].push_back(index);
    else
      newImpl->generic.push_back(index);
    newImpl->owned.push_back(std::move(pattern));
  }
  patterns.clear();
  impl = std::move(newImpl);
}

FrozenRewritePatternSet::~FrozenRewritePatternSet() = default;

tarn::ArrayRef<const RewritePattern *> FrozenRewritePatternSet::getPatterns() const { return impl->all; }

// Joins the patterns filed under the name's text with the generic ones that accept the name. Each
// call builds and sorts a new list, which the greedy driver keeps per op name.
std::vector<const RewritePattern *> FrozenRewritePatternSet::getPatternsFor(OperationName name) const {
  std::vector<unsigned> indices;
  auto it = impl->byRootName.find(name.getStringRef().str());
  if (it != impl->byRootName.end())
    indices = it->second;
  // Patterns found by name skip canMatchRoot, since the map key is the same text it would compare.
  for (unsigned index : impl->generic)
    if (impl->all[index]->canMatchRoot(name))
      indices.push_back(index);
  // Best benefit first; equal benefits keep the order they were added in.
  std::sort(indices.begin(), indices.end(), [&](unsigned lhs, unsigned rhs) {
    PatternBenefit lhsBenefit = impl->all[lhs]->getBenefit(), rhsBenefit = impl->all[rhs]->getBenefit();
    if (lhsBenefit != rhsBenefit)
      return lhsBenefit > rhsBenefit;
    // Indices are distinct, so this makes the order total and the result fixed, although std::sort
    // is not stable. With benefits 1, 5, 1, 5 for indices 0 to 3, the order is 1, 3, 0, 2.
    return lhs < rhs;
  });
  std::vector<const RewritePattern *> result;
  result.reserve(indices.size());
  for (unsigned index : indices)
    result.push_back(impl->all[index]);
  return result;
}

//===----------------------------------------------------------------------===//
// Listeners
//===----------------------------------------------------------------------===//

void RewriterBase::Listener::notifyBlockErased(Block *) {}
void RewriterBase::Listener::notifyOperationModified(Operation *) {}
// Turns the op form into the value form, so a listener that overrides just the latter, as the
// greedy driver does, hears of both replaceOp overloads.
void RewriterBase::Listener::notifyOperationReplaced(Operation *op, Operation *replacement) {
  notifyOperationReplaced(op, ValueRange(replacement->getResults()));
}
void RewriterBase::Listener::notifyOperationReplaced(Operation *, ValueRange) {}
void RewriterBase::Listener::notifyOperationErased(Operation *) {}
void RewriterBase::Listener::notifyMatchFailure(Location, tarn::function_ref<void(Diagnostic &)>) {}

// The two insertion hooks go to `listener` itself; the hooks after them go through
// getRewriteListener() and are dropped when it gives null.
void RewriterBase::ForwardingListener::notifyOperationInserted(Operation *op, Block *previousBlock,
                                                               Block::iterator previousIt) {
  if (listener)
    listener->notifyOperationInserted(op, previousBlock, previousIt);
}
void RewriterBase::ForwardingListener::notifyBlockInserted(Block *block, Region *previousRegion,
                                                           Region::iterator previousIt) {
  if (listener)
    listener->notifyBlockInserted(block, previousRegion, previousIt);
}
void RewriterBase::ForwardingListener::notifyBlockErased(Block *block) {
  if (Listener *rewriteListener = getRewriteListener())
    rewriteListener->notifyBlockErased(block);
}
void RewriterBase::ForwardingListener::notifyOperationModified(Operation *op) {
  if (Listener *rewriteListener = getRewriteListener())
    rewriteListener->notifyOperationModified(op);
}
// Keeps the op form instead of turning it into values, so the next listener still learns which op
// took over.
void RewriterBase::ForwardingListener::notifyOperationReplaced(Operation *op, Operation *replacement) {
  if (Listener *rewriteListener = getRewriteListener())
    rewriteListener->notifyOperationReplaced(op, replacement);
}
void RewriterBase::ForwardingListener::notifyOperationReplaced(Operation *op, ValueRange replacement) {
  if (Listener *rewriteListener = getRewriteListener())
    rewriteListener->notifyOperationReplaced(op, replacement);
}
void RewriterBase::ForwardingListener::notifyOperationErased(Operation *op) {
  if (Listener *rewriteListener = getRewriteListener())
    rewriteListener->notifyOperationErased(op);
}
void RewriterBase::ForwardingListener::notifyMatchFailure(Location loc,
                                                          tarn::function_ref<void(Diagnostic &)> reasonCallback) {
  if (Listener *rewriteListener = getRewriteListener())
    rewriteListener->notifyMatchFailure(loc, reasonCallback);
}

//===----------------------------------------------------------------------===//
// RewriterBase
//===----------------------------------------------------------------------===//

RewriterBase::~RewriterBase() = default;
PatternRewriter::~PatternRewriter() = default;

void RewriterBase::replaceOp(Operation *op, ValueRange newValues) {
  if (newValues.size() != op->getNumResults())
    tarn::report_fatal_error("replaceOp: the replacement values do not match the op's results in number");
  // Reported while the old uses are still in place, so a listener can find the users through `op`;
  // the greedy driver queues them this way.
  if (Listener *rewriteListener = getRewriteListener())
    rewriteListener->notifyOperationReplaced(op, newValues);
  for (unsigned i = 0, e = op->getNumResults(); i != e; ++i)
    replaceAllUsesWith(op->getResult(i), newValues[i]);
  // The loop has moved the uses away, as eraseOp demands. A result given as its own replacement
  // keeps its uses, and if it has any, eraseOp stops with a fatal error.
  eraseOp(op);
}

void RewriterBase::replaceOp(Operation *op, Operation *newOp) {
  if (newOp->getNumResults() != op->getNumResults())
    tarn::report_fatal_error("replaceOp: the replacement op's results do not match the op's in number");
  if (Listener *rewriteListener = getRewriteListener())
    rewriteListener->notifyOperationReplaced(op, newOp);
  for (unsigned i = 0, e = op->getNumResults(); i != e; ++i)
    replaceAllUsesWith(op->getResult(i), newOp->getResult(i));
  eraseOp(op);
}

// Reports the erasure of the ops and blocks nested in `op`, innermost and
// last first, then of `op` itself.
void RewriterBase::notifyErasedRecursively(Operation *op, Listener *rewriteListener) {
  // The walk itself destroys nothing, so a listener can still read the operands and parents of
  // what is reported.
  for (Region &region : op->getRegions()) {
    for (auto blockIt = region.rbegin(); blockIt != region.rend(); ++blockIt) {
      Block &block = *blockIt;
      for (auto opIt = block.rbegin(); opIt != block.rend(); ++opIt)
        notifyErasedRecursively(&*opIt, rewriteListener);
      rewriteListener->notifyBlockErased(&block);
    }
  }
  rewriteListener->notifyOperationErased(op);
}

void RewriterBase::eraseOp(Operation *op) {
  if (!op->use_empty())
    tarn::report_fatal_error("eraseOp: the op's results are still used");
  // Must come before erase(): the greedy driver takes the pointer off its worklist here and still
  // reads the operands to queue their definitions.
  if (Listener *rewriteListener = getRewriteListener())
    notifyErasedRecursively(op, rewriteListener);
  op->erase();
}

void RewriterBase::eraseBlock(Block *block) {
  for (BlockArgument argument : block->getArguments())
    if (!argument.use_empty())
      tarn::report_fatal_error("eraseBlock: the block's arguments are still used");
  // Last op first, so that uses inside the block go before their definitions.
  while (!block->empty())
    eraseOp(&block->back());
  // Just the block is left to report, since eraseOp has already reported its ops.
  if (Listener *rewriteListener = getRewriteListener())
    rewriteListener->notifyBlockErased(block);
  block->erase();
}

void RewriterBase::inlineBlockBefore(Block *source, Block *dest, Block::iterator before, ValueRange argValues) {
  if (argValues.size() != source->getNumArguments())
    tarn::report_fatal_error("inlineBlockBefore: one value per block argument is needed");
  // Within one block the loop below would move the front op round without end, as the block would
  // never become empty.
  if (source == dest)
    tarn::report_fatal_error("inlineBlockBefore: a block cannot be inlined into itself");
  // Besides giving the ops their new inputs, this takes the uses off the arguments, which
  // eraseBlock requires of `source` at the end.
  for (unsigned i = 0, e = source->getNumArguments(); i != e; ++i)
    replaceAllUsesWith(source->getArgument(i), argValues[i]);
  // With nobody to tell, the whole list is spliced in one step; otherwise the ops move one by one,
  // with a report for each.
  if (!listener) {
    dest->getOperations().splice(before, source->getOperations());
  } else {
    while (!source->empty()) {
      Operation *op = &source->front();
      // Taken before the move, this marks the op's old place: the op that becomes the next front,
      // or the end of `source`.
      Block::iterator previousIt = std::next(Block::iterator(op, &source->getOperations()));
      // `before` stays put, so the order is kept: inlining A, B before X gives A X, then A B X.
      op->moveBefore(dest, before);
      listener->notifyOperationInserted(op, source, previousIt);
    }
  }
  eraseBlock(source);
}

void RewriterBase::inlineBlockBefore(Block *source, Operation *op, ValueRange argValues) {
  inlineBlockBefore(source, op->getBlock(), Block::iterator(op, &op->getBlock()->getOperations()), argValues);
}

// The ops go after whatever `dest` ends with, so a terminator already there would end up in the
// middle of the block.
void RewriterBase::mergeBlocks(Block *source, Block *dest, ValueRange argValues) {
  inlineBlockBefore(source, dest, dest->end(), argValues);
}

Block *RewriterBase::splitBlock(Block *block, Block::iterator before) {
  Block *newBlock = block->splitBlock(before);
  // The null region and empty iterator mark the block as new rather than moved. The ops that went
  // over to it are not reported one by one.
  if (listener)
    listener->notifyBlockInserted(newBlock, nullptr, Region::iterator());
  return newBlock;
}

void RewriterBase::moveOpBefore(Operation *op, Operation *existingOp) {
  // The old position is read before the move, since afterwards the op's neighbours are those of
  // its new place. In A, B, C, moving A before C reports B as the old successor. An op that was in
  // no block reports a null block and an empty iterator.
  Block *previousBlock = op->getBlock();
  Block::iterator previousIt =
      previousBlock ? std::next(Block::iterator(op, &previousBlock->getOperations())) : Block::iterator();
  op->moveBefore(existingOp);
  if (listener)
    listener->notifyOperationInserted(op, previousBlock, previousIt);
}

void RewriterBase::moveOpAfter(Operation *op, Operation *existingOp) {
  Block *previousBlock = op->getBlock();
  Block::iterator previousIt =
      previousBlock ? std::next(Block::iterator(op, &previousBlock->getOperations())) : Block::iterator();
  op->moveAfter(existingOp);
  if (listener)
    listener->notifyOperationInserted(op, previousBlock, previousIt);
}

// Tells the listener of a change already made in place. The greedy driver then queues the op, its
// users and its operands' definitions, and notes that the round changed something.
void RewriterBase::finalizeOpModification(Operation *op) {
  if (Listener *rewriteListener = getRewriteListener())
    rewriteListener->notifyOperationModified(op);
}

void RewriterBase::replaceAllUsesWith(Value from, Value to) {
  // Needed for the loop to end: setting a use to the value it already has would never empty the
  // use list.
  if (from == to)
    return;
  // Starts over at the first use each time, because set() takes the use out of this list. A user
  // that holds the value twice is modified twice.
  while (!from.use_empty()) {
    OpOperand &use = *from.use_begin();
    modifyOpInPlace(use.getOwner(), [&] { use.set(to); });
  }
}

void RewriterBase::replaceAllUsesWith(ValueRange from, ValueRange to) {
  if (from.size() != to.size())
    tarn::report_fatal_error("replaceAllUsesWith: the value lists differ in length");
  // A later pair also catches uses made by an earlier one: going from a, b to b, c, the uses of a
  // become b and then c.
  for (size_t i = 0, e = from.size(); i != e; ++i)
    replaceAllUsesWith(from[i], to[i]);
}

// Like replaceOp, reports first, while the users can still be found through `from`, but does not
// erase the op.
void RewriterBase::replaceAllOpUsesWith(Operation *from, ValueRange to) {
  if (Listener *rewriteListener = getRewriteListener())
    rewriteListener->notifyOperationReplaced(from, to);
  replaceAllUsesWith(ValueRange(from->getResults()), to);
}

// Every operand of the excepted op keeps its value. This suits a `to` computed from `from`:
// replacing x by neg(x) everywhere would make the neg use its own result.
void RewriterBase::replaceAllUsesExcept(Value from, Value to, Operation *exceptedUser) {
  replaceUsesWithIf(from, to, [&](OpOperand &use) { return use.getOwner() != exceptedUser; });
}

void RewriterBase::replaceUsesWithIf(Value from, Value to, tarn::function_ref<bool(OpOperand &)> shouldReplace) {
  if (from == to)
    return;
  // Collected first, as set() changes the use list being walked. The predicate thus judges each
  // use before any is replaced.
  tarn::SmallVector<OpOperand *, 8> uses;
  for (OpOperand &use : from.getUses())
    if (shouldReplace(use))
      uses.push_back(&use);
  for (OpOperand *use : uses)
    modifyOpInPlace(use->getOwner(), [&] { use->set(to); });
}

// The result is failure in every case, so a pattern can return this call directly. The callback is
// handed on, not run here, so without a listener no message is built.
LogicalResult RewriterBase::notifyMatchFailure(Location loc, tarn::function_ref<void(Diagnostic &)> reasonCallback) {
  if (Listener *rewriteListener = getRewriteListener())
    rewriteListener->notifyMatchFailure(loc, reasonCallback);
  return tarn::failure();
}

//===----------------------------------------------------------------------===//
// Constant matchers
//===----------------------------------------------------------------------===//

Attribute vexo::getConstantValue(Operation *op) {
  if (!op->hasTrait<OpTrait::ConstantLike>() || op->getNumResults() != 1)
    return Attribute();
  OperationName::FoldHookFn hook = op->getName().getImpl()->hooks->foldHook;
  if (!hook)
    return Attribute();
  // One null attribute per operand tells the hook that no operand value is known.
  tarn::SmallVector<Attribute, 2> operands(op->getNumOperands());
  tarn::SmallVector<OpFoldResult, 1> results;
  // A fold in place, which succeeds without results, gives no constant.
  if (tarn::failed(hook(op, operands, results)) || results.size() != 1)
    return Attribute();
  // Null as well if the hook answered with a Value instead of an attribute.
  return results.front().dyn_cast<Attribute>();
}

std::optional<tarn::APInt> detail::getConstantIntValue(Attribute attr) {
  if (auto intAttr = tarn::dyn_cast<IntegerAttr>(attr))
    return intAttr.getValue();
  // A dense attribute counts when all its elements are equal: four 7s give 7, while 7, 8 gives
  // nothing.
  if (auto dense = tarn::dyn_cast<DenseElementsAttr>(attr))
    if (dense.isSplat() && dense.isIntOrIndexElements())
      return dense.getSplatValue<tarn::APInt>();
  return std::nullopt;
}

bool detail::isIntConstantHolderType(Type type) {
  // Looks at the outer type alone, so a vector of floats passes; getConstantIntValue checks the
  // elements.
  return tarn::isa<IntegerType, IndexType, VectorType, RankedTensorType>(type);
}
