// Pattern rewriting: rewrite patterns with their benefit and root, the sets
// that own them, the rewriter that patterns change the IR through (with a
// listener told of every change), and the constant matchers that folders
// and patterns test operands with.
//
// A pattern's debug name defaults to its qualified class name, spelled
// "(anonymous namespace)::Name" for classes in an anonymous namespace
// whatever the compiler. `notifyMatchFailure` hands its reason callback to
// the rewriter's listener only when that listener is a
// RewriterBase::Listener; otherwise the callback never runs.
#ifndef VEXO_IR_PATTERNMATCH_H
#define VEXO_IR_PATTERNMATCH_H

#include "vexo/IR/Builders.h"
#include "vexo/IR/BuiltinAttributes.h"
#include "vexo/IR/BuiltinTypes.h"
#include "vexo/IR/Diagnostics.h"
#include "vexo/IR/OpDefinition.h"
#include "vexo/IR/Operation.h"

#include "tarn/APInt.h"
#include "tarn/ArrayRef.h"
#include "tarn/LogicalResult.h"
#include "tarn/STLExtras.h"
#include "tarn/SmallVector.h"
#include "tarn/StringRef.h"
#include "tarn/Twine.h"
#include "tarn/TypeName.h"

#include <memory>
#include <optional>
#include <string>
#include <utility>
#include <vector>

namespace vexo {
class PatternRewriter;

//===----------------------------------------------------------------------===//
// Folding an operation
//===----------------------------------------------------------------------===//

// Folds `op` with one constant attribute per operand (null where unknown):
// the op's fold hook first; then, for an IsCommutative op whose hook gave
// nothing or only its own results, the commutative fold that moves constant
// operands last. Success with no results, or with the op's own results, means
// the op was changed in place.
tarn::LogicalResult foldOperation(Operation *op, tarn::ArrayRef<Attribute> operands,
                                  tarn::SmallVectorImpl<OpFoldResult> &results);

// The value that the ConstantLike op `op` folds to, or null (also for an op
// that is not ConstantLike).
Attribute getConstantValue(Operation *op);
// Fills `constants` with one attribute per operand of `op`: the value of
// the ConstantLike op that defines it, or null (also for a null operand).
// The argument that `foldOperation` and `Operation::fold` take.
void getOperandConstants(Operation *op, tarn::SmallVectorImpl<Attribute> &constants);

//===----------------------------------------------------------------------===//
// Patterns
//===----------------------------------------------------------------------===//

// How much a pattern is worth when several match; higher goes first.
class PatternBenefit {
  enum { ImpossibleToMatchSentinel = 65535 };

public:
  PatternBenefit() = default;
  PatternBenefit(unsigned benefit);
  static PatternBenefit impossibleToMatch() { return PatternBenefit(); }
  bool isImpossibleToMatch() const { return representation == ImpossibleToMatchSentinel; }
  unsigned short getBenefit() const;

  bool operator==(const PatternBenefit &rhs) const { return representation == rhs.representation; }
  bool operator!=(const PatternBenefit &rhs) const { return !(*this == rhs); }
  bool operator<(const PatternBenefit &rhs) const { return representation < rhs.representation; }
  bool operator>(const PatternBenefit &rhs) const { return rhs < *this; }
  bool operator<=(const PatternBenefit &rhs) const { return !(*this > rhs); }
  bool operator>=(const PatternBenefit &rhs) const { return !(*this < rhs); }

private:
  unsigned short representation = ImpossibleToMatchSentinel;
};

// What every pattern has: its root (an op name, an interface, a trait or any
// op), benefit, context, the ops it may create, and names for debugging.
class Pattern {
public:
  // Tags selecting the root kinds other than an op name.
  struct MatchAnyOpTypeTag {};
  struct MatchInterfaceOpTypeTag {};
  struct MatchTraitOpTypeTag {};

  // The root op name, when the pattern is rooted at one.
  std::optional<OperationName> getRootKind() const { return rootKind; }
  // The root interface or trait, when the pattern is rooted at one.
  std::optional<TypeID> getRootInterfaceID() const { return rootInterface; }
  std::optional<TypeID> getRootTraitID() const { return rootTrait; }
  bool matchesAnyOp() const { return !rootKind && !rootInterface && !rootTrait; }
  // Whether an op of `name` can be this pattern's root.
  bool canMatchRoot(OperationName name) const;

  PatternBenefit getBenefit() const { return benefit; }
  VEXOContext *getContext() const { return context; }
  tarn::ArrayRef<OperationName> getGeneratedOps() const { return generatedOps; }

  tarn::StringRef getDebugName() const { return debugName; }
  void setDebugName(tarn::StringRef name) { debugName = name.str(); }
  tarn::ArrayRef<std::string> getDebugLabels() const { return debugLabels; }
  void addDebugLabels(tarn::ArrayRef<tarn::StringRef> labels);
  void addDebugLabels(tarn::StringRef label) { debugLabels.push_back(label.str()); }

protected:
  Pattern(tarn::StringRef rootName, PatternBenefit benefit, VEXOContext *context,
          tarn::ArrayRef<tarn::StringRef> generatedNames = {});
  Pattern(MatchAnyOpTypeTag, PatternBenefit benefit, VEXOContext *context,
          tarn::ArrayRef<tarn::StringRef> generatedNames = {});
  Pattern(MatchInterfaceOpTypeTag, TypeID interfaceID, PatternBenefit benefit, VEXOContext *context,
          tarn::ArrayRef<tarn::StringRef> generatedNames = {});
  Pattern(MatchTraitOpTypeTag, TypeID traitID, PatternBenefit benefit, VEXOContext *context,
          tarn::ArrayRef<tarn::StringRef> generatedNames = {});

private:
  void setGeneratedOps(tarn::ArrayRef<tarn::StringRef> generatedNames);

  std::optional<OperationName> rootKind;
  std::optional<TypeID> rootInterface;
  std::optional<TypeID> rootTrait;
  PatternBenefit benefit;
  VEXOContext *context;
  tarn::SmallVector<OperationName, 2> generatedOps;
  std::string debugName;
  tarn::SmallVector<std::string, 0> debugLabels;
};

namespace detail {
// The qualified name of T as patterns show it: anonymous namespaces are
// spelled "(anonymous namespace)" whatever the compiler.
std::string normalizePatternTypeName(tarn::StringRef compilerName);
template <typename T> tarn::StringRef getDefaultPatternName() {
  static const std::string name = normalizePatternTypeName(tarn::getTypeName<T>());
  return name;
}
} // namespace detail

// A pattern that matches a root op and rewrites it through a PatternRewriter.
// `matchAndRewrite` fails without touching the IR when the pattern does not
// apply.
class RewritePattern : public Pattern {
public:
  virtual ~RewritePattern();
  virtual tarn::LogicalResult matchAndRewrite(Operation *op, PatternRewriter &rewriter) const = 0;

  // Makes a pattern of class T, named after its class unless it names itself.
  template <typename T, typename... Args> static std::unique_ptr<T> create(Args &&...args) {
    std::unique_ptr<T> pattern = std::make_unique<T>(std::forward<Args>(args)...);
    if (pattern->getDebugName().empty())
      pattern->setDebugName(detail::getDefaultPatternName<T>());
    return pattern;
  }

protected:
  RewritePattern(tarn::StringRef rootName, PatternBenefit initBenefit, VEXOContext *initContext,
                 tarn::ArrayRef<tarn::StringRef> generatedNames = {})
      : Pattern(rootName, initBenefit, initContext, generatedNames) {}
  using Pattern::Pattern;

private:
  // Keeps the vtable in one object file.
  virtual void anchor();
};

namespace detail {
// The base of patterns rooted at an op class or an op interface: casts the
// matched op and calls the typed `matchAndRewrite`.
template <typename SourceOp> class OpOrInterfaceRewritePatternBase : public RewritePattern {
public:
  using RewritePattern::RewritePattern;

  tarn::LogicalResult matchAndRewrite(Operation *op, PatternRewriter &rewriter) const final {
    return matchAndRewrite(tarn::cast<SourceOp>(op), rewriter);
  }
  virtual tarn::LogicalResult matchAndRewrite(SourceOp op, PatternRewriter &rewriter) const = 0;
};
} // namespace detail

// A pattern rooted at the op class SourceOp.
template <typename SourceOp> class OpRewritePattern : public detail::OpOrInterfaceRewritePatternBase<SourceOp> {
public:
  using Base = OpRewritePattern<SourceOp>;
  OpRewritePattern(VEXOContext *context, PatternBenefit benefit = 1,
                   tarn::ArrayRef<tarn::StringRef> generatedNames = {})
      : detail::OpOrInterfaceRewritePatternBase<SourceOp>(SourceOp::getOperationName(), benefit, context,
                                                           generatedNames) {}
};

// A pattern rooted at every op implementing the interface SourceOp.
template <typename SourceOp>
class OpInterfaceRewritePattern : public detail::OpOrInterfaceRewritePatternBase<SourceOp> {
public:
  using Base = OpInterfaceRewritePattern<SourceOp>;
  OpInterfaceRewritePattern(VEXOContext *context, PatternBenefit benefit = 1)
      : detail::OpOrInterfaceRewritePatternBase<SourceOp>(Pattern::MatchInterfaceOpTypeTag(),
                                                           SourceOp::getInterfaceID(), benefit, context) {}
};

//===----------------------------------------------------------------------===//
// Pattern sets
//===----------------------------------------------------------------------===//

// An owning list of patterns, kept in the order they were added.
class RewritePatternSet {
public:
  using PatternList = std::vector<std::unique_ptr<RewritePattern>>;

  explicit RewritePatternSet(VEXOContext *initContext) : context(initContext) {}
  RewritePatternSet(VEXOContext *initContext, std::unique_ptr<RewritePattern> pattern) : context(initContext) {
    add(std::move(pattern));
  }
  RewritePatternSet(RewritePatternSet &&) = default;
  RewritePatternSet &operator=(RewritePatternSet &&) = default;

  VEXOContext *getContext() const { return context; }
  PatternList &getNativePatterns() { return patterns; }
  const PatternList &getNativePatterns() const { return patterns; }
  size_t size() const { return patterns.size(); }
  bool empty() const { return patterns.empty(); }
  void clear() { patterns.clear(); }

  // Constructs each of Ts from the same arguments and appends them in order.
  template <typename... Ts, typename Arg, typename... Args>
    requires(sizeof...(Ts) > 0)
  RewritePatternSet &add(Arg &&arg, Args &&...args) {
    (patterns.push_back(RewritePattern::create<Ts>(arg, args...)), ...);
    return *this;
  }
  // The same, for patterns constructed from nothing.
  template <typename... Ts>
    requires(sizeof...(Ts) > 0)
  RewritePatternSet &add() {
    (patterns.push_back(RewritePattern::create<Ts>()), ...);
    return *this;
  }
  // The same, each pattern also given `debugLabels`.
  template <typename... Ts, typename Arg, typename... Args>
  RewritePatternSet &addWithLabel(tarn::ArrayRef<tarn::StringRef> debugLabels, Arg &&arg, Args &&...args) {
    (addLabelled(RewritePattern::create<Ts>(arg, args...), debugLabels), ...);
    return *this;
  }
  RewritePatternSet &add(std::unique_ptr<RewritePattern> pattern) {
    patterns.push_back(std::move(pattern));
    return *this;
  }
  // Moves every pattern of `other` to the end of this set.
  RewritePatternSet &add(RewritePatternSet &&other);

  template <typename... Ts, typename... Args> RewritePatternSet &insert(Args &&...args) {
    return add<Ts...>(std::forward<Args>(args)...);
  }

private:
  void addLabelled(std::unique_ptr<RewritePattern> pattern, tarn::ArrayRef<tarn::StringRef> debugLabels) {
    pattern->addDebugLabels(debugLabels);
    patterns.push_back(std::move(pattern));
  }

  VEXOContext *context;
  PatternList patterns;
};

// A pattern set that no longer changes, shared cheaply by copies. It files
// the patterns by root so that a driver finds the candidates of an op
// quickly; candidates come by benefit, highest first, and in the order they
// were added among equal benefits. Patterns of impossible benefit are
// dropped.
class FrozenRewritePatternSet {
public:
  FrozenRewritePatternSet();
  FrozenRewritePatternSet(RewritePatternSet &&patterns);
  FrozenRewritePatternSet(const FrozenRewritePatternSet &) = default;
  FrozenRewritePatternSet &operator=(const FrozenRewritePatternSet &) = default;
  FrozenRewritePatternSet(FrozenRewritePatternSet &&) = default;
  FrozenRewritePatternSet &operator=(FrozenRewritePatternSet &&) = default;
  ~FrozenRewritePatternSet();

  // Every pattern, in the order added.
  tarn::ArrayRef<const RewritePattern *> getPatterns() const;
  // The patterns that may match an op of `name`, best first.
  std::vector<const RewritePattern *> getPatternsFor(OperationName name) const;

private:
  struct Impl;
  std::shared_ptr<const Impl> impl;
};

//===----------------------------------------------------------------------===//
// Rewriters
//===----------------------------------------------------------------------===//

// An OpBuilder through which patterns change the IR. Every change goes
// through it so that its listener hears of it: inserted ops and blocks,
// ops modified in place, replaced and erased, blocks erased, and the reasons
// patterns give for not matching.
class RewriterBase : public OpBuilder {
public:
  struct Listener : public OpBuilder::Listener {
    bool isRewriterListener() const override { return true; }
    // `block` is about to be erased (its ops were erased first).
    virtual void notifyBlockErased(Block *block);
    // `op` was changed in place.
    virtual void notifyOperationModified(Operation *op);
    // The results of `op` are about to be replaced by `replacement`.
    virtual void notifyOperationReplaced(Operation *op, Operation *replacement);
    virtual void notifyOperationReplaced(Operation *op, ValueRange replacement);
    // `op` is about to be erased (nested ops are reported first).
    virtual void notifyOperationErased(Operation *op);
    // A pattern did not apply; `reasonCallback` writes why into a
    // diagnostic, if the listener wants to know.
    virtual void notifyMatchFailure(Location loc, tarn::function_ref<void(Diagnostic &)> reasonCallback);
  };

  // A listener that passes every notification on to another one (which may
  // be a plain OpBuilder listener or none).
  struct ForwardingListener : public Listener {
    explicit ForwardingListener(OpBuilder::Listener *initListener) : listener(initListener) {}
    void notifyOperationInserted(Operation *op, Block *previousBlock, Block::iterator previousIt) override;
    void notifyBlockInserted(Block *block, Region *previousRegion, Region::iterator previousIt) override;
    void notifyBlockErased(Block *block) override;
    void notifyOperationModified(Operation *op) override;
    void notifyOperationReplaced(Operation *op, Operation *replacement) override;
    void notifyOperationReplaced(Operation *op, ValueRange replacement) override;
    void notifyOperationErased(Operation *op) override;
    void notifyMatchFailure(Location loc, tarn::function_ref<void(Diagnostic &)> reasonCallback) override;

  protected:
    Listener *getRewriteListener() const {
      return listener && listener->isRewriterListener() ? static_cast<Listener *>(listener) : nullptr;
    }
    OpBuilder::Listener *listener;
  };

  // Replaces the results of `op` with `newValues` (one per result) and
  // erases `op`.
  void replaceOp(Operation *op, ValueRange newValues);
  void replaceOp(Operation *op, Operation *newOp);
  // Builds an OpTy at the insertion point and replaces `op` with it.
  template <typename OpTy, typename... Args> OpTy replaceOpWithNewOp(Operation *op, Args &&...args) {
    OpTy newOp = create<OpTy>(op->getLoc(), std::forward<Args>(args)...);
    replaceOp(op, newOp.getOperation());
    return newOp;
  }
  // Erases `op` with its regions; its results must have no uses left.
  void eraseOp(Operation *op);
  // Erases `block` with its ops; its arguments must have no uses left.
  void eraseBlock(Block *block);

  // Moves the ops of `source` before `before` in `dest`, replacing the
  // arguments of `source` with `argValues`, and erases `source`.
  void inlineBlockBefore(Block *source, Block *dest, Block::iterator before, ValueRange argValues = {});
  void inlineBlockBefore(Block *source, Operation *op, ValueRange argValues = {});
  // Appends the ops of `source` to `dest` and erases `source`.
  void mergeBlocks(Block *source, Block *dest, ValueRange argValues = {});
  // Moves the ops from `before` on into a new block after `block`.
  Block *splitBlock(Block *block, Block::iterator before);
  void moveOpBefore(Operation *op, Operation *existingOp);
  void moveOpAfter(Operation *op, Operation *existingOp);

  // In-place changes: start, then finalize (notifies) or cancel.
  void startOpModification(Operation *) {}
  void finalizeOpModification(Operation *op);
  void cancelOpModification(Operation *) {}
  template <typename CallableT> void modifyOpInPlace(Operation *root, CallableT &&callable) {
    startOpModification(root);
    callable();
    finalizeOpModification(root);
  }

  // Use replacement; each changed user is reported as modified.
  void replaceAllUsesWith(Value from, Value to);
  void replaceAllUsesWith(ValueRange from, ValueRange to);
  void replaceAllOpUsesWith(Operation *from, ValueRange to);
  void replaceAllUsesExcept(Value from, Value to, Operation *exceptedUser);
  void replaceUsesWithIf(Value from, Value to, tarn::function_ref<bool(OpOperand &)> shouldReplace);

  // Reports why a pattern did not apply and fails. The callback runs only
  // when the listener is a RewriterBase::Listener that asks for it.
  tarn::LogicalResult notifyMatchFailure(Location loc, tarn::function_ref<void(Diagnostic &)> reasonCallback);
  tarn::LogicalResult notifyMatchFailure(Operation *op, tarn::function_ref<void(Diagnostic &)> reasonCallback) {
    return notifyMatchFailure(op->getLoc(), reasonCallback);
  }
  tarn::LogicalResult notifyMatchFailure(Location loc, const tarn::Twine &message) {
    return notifyMatchFailure(loc, [&](Diagnostic &diag) { diag << message; });
  }
  tarn::LogicalResult notifyMatchFailure(Operation *op, const tarn::Twine &message) {
    return notifyMatchFailure(op->getLoc(), message);
  }
  tarn::LogicalResult notifyMatchFailure(Location loc, const char *message) {
    return notifyMatchFailure(loc, tarn::Twine(message));
  }
  tarn::LogicalResult notifyMatchFailure(Operation *op, const char *message) {
    return notifyMatchFailure(op->getLoc(), tarn::Twine(message));
  }

  // The listener, when it is a rewrite listener.
  Listener *getRewriteListener() const {
    return listener && listener->isRewriterListener() ? static_cast<Listener *>(listener) : nullptr;
  }

protected:
  explicit RewriterBase(VEXOContext *initContext, OpBuilder::Listener *initListener = nullptr)
      : OpBuilder(initContext, initListener) {}
  explicit RewriterBase(const OpBuilder &builder) : OpBuilder(builder) {}
  virtual ~RewriterBase();

private:
  void notifyErasedRecursively(Operation *op, Listener *rewriteListener);
};

// The rewriter handed to patterns. New ops go to its insertion point, which
// a driver places just before the matched op.
class PatternRewriter : public RewriterBase {
public:
  explicit PatternRewriter(VEXOContext *initContext, OpBuilder::Listener *initListener = nullptr)
      : RewriterBase(initContext, initListener) {}
  using RewriterBase::RewriterBase;
  ~PatternRewriter() override;
};

// A PatternRewriter for code outside drivers (tests, utilities).
class IRRewriter : public PatternRewriter {
public:
  explicit IRRewriter(VEXOContext *initContext, OpBuilder::Listener *initListener = nullptr)
      : PatternRewriter(initContext, initListener) {}
  explicit IRRewriter(const OpBuilder &builder) : PatternRewriter(builder) {}
};

//===----------------------------------------------------------------------===//
// Constant matchers
//===----------------------------------------------------------------------===//

namespace detail {
using vexo::getConstantValue;
// The integer of an IntegerAttr, or of a splat of integers.
std::optional<tarn::APInt> getConstantIntValue(Attribute attr);
// Whether `type` can hold an integer constant: an integer, index, vector or
// ranked tensor type.
bool isIntConstantHolderType(Type type);

// Any ConstantLike op.
struct constant_op_matcher {
  bool match(Operation *op) const { return op->hasTrait<OpTrait::ConstantLike>(); }
};

// A ConstantLike op that folds to a non-null attribute of class AttrT, which
// is bound when a place is given.
template <typename AttrT> struct constant_op_binder {
  AttrT *bind_value;
  explicit constant_op_binder(AttrT *bindValue = nullptr) : bind_value(bindValue) {}
  bool match(Operation *op) const {
    Attribute value = getConstantValue(op);
    auto typed = tarn::dyn_cast_or_null<AttrT>(value);
    if (!typed)
      return false;
    if (bind_value)
      *bind_value = typed;
    return true;
  }
};

// An integer constant: an IntegerAttr or a splat of integers, held by a
// ConstantLike op whose result is an integer, index, vector or ranked
// tensor.
struct constant_int_value_binder {
  tarn::APInt *bind_value;
  explicit constant_int_value_binder(tarn::APInt *bindValue) : bind_value(bindValue) {}
  bool match(Attribute attr) const {
    std::optional<tarn::APInt> value = getConstantIntValue(attr);
    if (!value)
      return false;
    *bind_value = *value;
    return true;
  }
  bool match(Operation *op) const {
    if (op->getNumResults() != 1 || !isIntConstantHolderType(op->getResult(0).getType()))
      return false;
    Attribute attr;
    return constant_op_binder<Attribute>(&attr).match(op) && match(attr);
  }
};

// An integer constant whose value satisfies a predicate.
struct constant_int_predicate_matcher {
  bool (*predicate)(const tarn::APInt &);
  bool match(Attribute attr) const {
    tarn::APInt value;
    return constant_int_value_binder(&value).match(attr) && predicate(value);
  }
  bool match(Operation *op) const {
    tarn::APInt value;
    return constant_int_value_binder(&value).match(op) && predicate(value);
  }
};
} // namespace detail

// Whether `op`, `attr`, or the op defining `value` matches `pattern`. A
// block argument matches no constant pattern.
template <typename Pattern> bool matchPattern(Operation *op, const Pattern &pattern) {
  return op && pattern.match(op);
}
template <typename Pattern> bool matchPattern(Value value, const Pattern &pattern) {
  if (!value)
    return false;
  Operation *op = value.getDefiningOp();
  return op && pattern.match(op);
}
template <typename Pattern> bool matchPattern(Attribute attr, const Pattern &pattern) {
  return attr && pattern.match(attr);
}

inline detail::constant_op_matcher m_Constant() { return {}; }
template <typename AttrT> detail::constant_op_binder<AttrT> m_Constant(AttrT *bindValue) {
  return detail::constant_op_binder<AttrT>(bindValue);
}
inline detail::constant_int_value_binder m_ConstantInt(tarn::APInt *bindValue) {
  return detail::constant_int_value_binder(bindValue);
}
// Integer constants of value 0, 1, or every bit set, compared at their full
// width (a value of more than 64 significant bits is neither 0 nor 1).
inline detail::constant_int_predicate_matcher m_Zero() {
  return {[](const tarn::APInt &value) { return value.isZero(); }};
}
inline detail::constant_int_predicate_matcher m_One() {
  return {[](const tarn::APInt &value) { return value.isOne(); }};
}
inline detail::constant_int_predicate_matcher m_AllOnes() {
  return {[](const tarn::APInt &value) { return value.isAllOnes(); }};
}

} // namespace vexo

#endif
