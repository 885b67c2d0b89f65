// The canonicalization patterns of the dialect's operations and the hooks
// that register them: the extended arithmetic with constant or trivial
// operands, a modulo of a modulo by a multiple, chained access chains,
// negated equality comparisons and a selection whose two arms only store.
//
// Every pattern makes all its tests before it creates anything, so a
// pattern that does not apply leaves the IR as it was. New operations take
// the matched operation's location; the negated-comparison patterns fuse the
// locations of the two operations they match.
#include "spirv/SPIRVOpsBase.h"
#include "spirv/SPIRVArithmeticOps.h.inc"
#include "spirv/SPIRVCastAndCompositeOps.h.inc"
#include "spirv/SPIRVConstantOps.h.inc"
#include "spirv/SPIRVControlFlowOps.h.inc"
#include "spirv/SPIRVLogicalOps.h.inc"
#include "spirv/SPIRVMemoryOps.h.inc"
#include "spirv/SPIRVMiscellaneousOps.h.inc"
#include "spirv/SPIRVStructuredControlFlowOps.h.inc"
#include "spirv/SPIRVTypes.h"

#include "vexo/Dialect/CommonFolders.h"
#include "vexo/Dialect/UB/UBOps.h"
#include "vexo/IR/PatternMatch.h"

#include "tarn/APInt.h"
#include "tarn/SmallVector.h"

#include <type_traits>

using namespace vexo;
using namespace vexo::spirv;
using tarn::APInt;

namespace {

//===----------------------------------------------------------------------===//
// Extended arithmetic
//===----------------------------------------------------------------------===//

// Both members of a constant result, folded from the two operand constants
// with `low` and `high`; false when either does not fold or folds to what a
// struct constant cannot hold (a poison operand gives poison members).
template <typename LowFn, typename HighFn>
bool foldMembers(Attribute lhs, Attribute rhs, LowFn low, HighFn high, Attribute (&members)[2]) {
  members[0] = constFoldBinaryOp<IntegerAttr, APInt, ub::PoisonAttr>({lhs, rhs}, low);
  members[1] = constFoldBinaryOp<IntegerAttr, APInt, ub::PoisonAttr>({lhs, rhs}, high);
  for (Attribute member : members)
    if (!member || !(tarn::isa<IntegerAttr>(member) || tarn::isa<DenseElementsAttr>(member)))
      return false;
  return true;
}

// Replaces `op` by one struct constant of its result type holding `members`.
void replaceByStructConstant(Operation *op, Attribute (&members)[2], PatternRewriter &rewriter) {
  auto constant =
      ConstantOp::create(rewriter, op->getLoc(), op->getResult(0).getType(), rewriter.getArrayAttr(members));
  rewriter.replaceOp(op, constant.getOperation());
}

// The add with carry and the subtract with borrow: a zero second operand
// gives (x, 0); two constants give the struct constant.
template <typename OpT> class ArithmeticExtendedBinaryFold : public OpRewritePattern<OpT> {
public:
  using OpRewritePattern<OpT>::OpRewritePattern;

  tarn::LogicalResult matchAndRewrite(OpT op, PatternRewriter &rewriter) const override {
    Value x = op->getOperand(0), y = op->getOperand(1);
    Type resultType = op->getResult(0).getType();
    if (matchPattern(y, m_Zero())) {
      auto construct = CompositeConstructOp::create(rewriter, op.getLoc(), resultType, ValueRange{x, y});
      rewriter.replaceOp(op, construct.getOperation());
      return tarn::success();
    }
    Attribute cx, cy;
    if (!matchPattern(x, m_Constant(&cx)) || !matchPattern(y, m_Constant(&cy)))
      return tarn::failure();
    constexpr bool isAdd = std::is_same_v<OpT, IAddCarryOp>;
    auto low = [](const APInt &a, const APInt &b) { return isAdd ? a + b : a - b; };
    auto high = [](const APInt &a, const APInt &b) {
      bool carried = isAdd ? (a + b).ult(a) : a.ult(b);
      return APInt(a.getBitWidth(), carried ? 1 : 0);
    };
    Attribute members[2];
    if (!foldMembers(cx, cy, low, high, members))
      return tarn::failure();
    replaceByStructConstant(op.getOperation(), members, rewriter);
    return tarn::success();
  }
};

// The wide multiplications: a zero second operand gives (0, 0); two
// constants give the low and the high half of the product.
template <typename OpT, bool IsSigned> class MulExtendedFold : public OpRewritePattern<OpT> {
public:
  using OpRewritePattern<OpT>::OpRewritePattern;

  tarn::LogicalResult matchAndRewrite(OpT op, PatternRewriter &rewriter) const override {
    Value x = op->getOperand(0), y = op->getOperand(1);
    Type resultType = op->getResult(0).getType();
    if (matchPattern(y, m_Zero())) {
      Value zero = ConstantOp::getZero(x.getType(), op.getLoc(), rewriter);
      auto construct = CompositeConstructOp::create(rewriter, op.getLoc(), resultType, ValueRange{zero, zero});
      rewriter.replaceOp(op, construct.getOperation());
      return tarn::success();
    }
    Attribute cx, cy;
    if (!matchPattern(x, m_Constant(&cx)) || !matchPattern(y, m_Constant(&cy)))
      return tarn::failure();
    auto low = [](const APInt &a, const APInt &b) { return a * b; };
    auto high = [](const APInt &a, const APInt &b) {
      return IsSigned ? tarn::APIntOps::mulhs(a, b) : tarn::APIntOps::mulhu(a, b);
    };
    Attribute members[2];
    if (!foldMembers(cx, cy, low, high, members))
      return tarn::failure();
    replaceByStructConstant(op.getOperation(), members, rewriter);
    return tarn::success();
  }
};

// x times 1, unsigned and wide: (x, 0).
class UMulExtendedOpXOne : public OpRewritePattern<UMulExtendedOp> {
public:
  using OpRewritePattern::OpRewritePattern;

  tarn::LogicalResult matchAndRewrite(UMulExtendedOp op, PatternRewriter &rewriter) const override {
    Value x = op->getOperand(0), y = op->getOperand(1);
    if (!matchPattern(y, m_One()))
      return tarn::failure();
    Value zero = ConstantOp::getZero(x.getType(), op.getLoc(), rewriter);
    auto construct =
        CompositeConstructOp::create(rewriter, op.getLoc(), op->getResult(0).getType(), ValueRange{x, zero});
    rewriter.replaceOp(op, construct.getOperation());
    return tarn::success();
  }
};

//===----------------------------------------------------------------------===//
// Nested modulo and chained access chains
//===----------------------------------------------------------------------===//

// umod(umod(x, c0), c1) is umod(x, c1) when c0 is a multiple of c1.
class UModSimplification : public OpRewritePattern<UModOp> {
public:
  using OpRewritePattern::OpRewritePattern;

  tarn::LogicalResult matchAndRewrite(UModOp op, PatternRewriter &rewriter) const override {
    auto inner = tarn::dyn_cast_or_null<UModOp>(op->getOperand(0).getDefiningOp());
    if (!inner)
      return tarn::failure();
    TypedAttr c0, c1;
    if (!matchPattern(inner->getOperand(1), m_Constant(&c0)) || !matchPattern(op->getOperand(1), m_Constant(&c1)))
      return tarn::failure();
    if (!isMultiple(c0, c1))
      return tarn::failure();
    auto modulo =
        UModOp::create(rewriter, op.getLoc(), op.getType(), inner->getOperand(0), op->getOperand(1));
    rewriter.replaceOp(op, modulo.getOperation());
    return tarn::success();
  }

private:
  // Whether every element of `c0` is a multiple of the element of `c1`,
  // none of which is 0; both scalars or both dense, anything else declined.
  static bool isMultiple(TypedAttr c0, TypedAttr c1) {
    if (auto scalar0 = tarn::dyn_cast<IntegerAttr>(c0)) {
      auto scalar1 = tarn::dyn_cast<IntegerAttr>(c1);
      if (!scalar1 || scalar1.getValue().isZero() ||
          scalar0.getValue().getBitWidth() != scalar1.getValue().getBitWidth())
        return false;
      return scalar0.getValue().urem(scalar1.getValue()).isZero();
    }
    auto dense0 = tarn::dyn_cast<DenseElementsAttr>(c0);
    auto dense1 = tarn::dyn_cast<DenseElementsAttr>(c1);
    if (!dense0 || !dense1 || !dense0.isIntOrIndexElements() || !dense1.isIntOrIndexElements() ||
        dense0.getNumElements() != dense1.getNumElements())
      return false;
    for (int64_t i = 0, e = dense1.getNumElements(); i != e; ++i)
      if (dense1.getElement<APInt>(i).isZero())
        return false;
    for (int64_t i = 0, e = dense0.getNumElements(); i != e; ++i) {
      APInt a = dense0.getElement<APInt>(i), b = dense1.getElement<APInt>(i);
      if (a.getBitWidth() != b.getBitWidth() || !a.urem(b).isZero())
        return false;
    }
    return true;
  }
};

// chain(chain(p, i...), j...) is chain(p, i..., j...).
class CombineChainedAccessChain : public OpRewritePattern<AccessChainOp> {
public:
  using OpRewritePattern::OpRewritePattern;

  tarn::LogicalResult matchAndRewrite(AccessChainOp op, PatternRewriter &rewriter) const override {
    auto inner = tarn::dyn_cast_or_null<AccessChainOp>(op.getBasePtr().getDefiningOp());
    if (!inner)
      return tarn::failure();
    tarn::SmallVector<Value, 4> indices(inner.getIndices().begin(), inner.getIndices().end());
    indices.append(op.getIndices().begin(), op.getIndices().end());
    auto chain = AccessChainOp::create(rewriter, op.getLoc(), inner.getBasePtr(), indices);
    rewriter.replaceOp(op, chain.getOperation());
    return tarn::success();
  }
};

//===----------------------------------------------------------------------===//
// Negated equality comparisons
//===----------------------------------------------------------------------===//

// not(Compare(lhs, rhs)) is Opposite(lhs, rhs); the reasons of a failed
// match go to a rewrite listener. `Derived` names the comparison it expects
// in `kNotCompareReason`.
template <typename Derived, typename CompareOp, typename OppositeOp> class ConvertLogicalNotOf : public RewritePattern {
public:
  explicit ConvertLogicalNotOf(VEXOContext *context)
      : RewritePattern(LogicalNotOp::getOperationName(), 2, context, {OppositeOp::getOperationName()}) {}

  tarn::LogicalResult matchAndRewrite(Operation *castedOp0, PatternRewriter &rewriter) const override {
    Operation *defining = castedOp0->getOperand(0).getDefiningOp();
    if (!defining)
      return rewriter.notifyMatchFailure(castedOp0->getLoc(), [](Diagnostic &diag) {
        diag << "There's no operation that defines operand 0 of castedOp0";
      });
    auto castedOp1 = tarn::dyn_cast<CompareOp>(defining);
    if (!castedOp1)
      return rewriter.notifyMatchFailure(defining->getLoc(),
                                         [](Diagnostic &diag) { diag << Derived::kNotCompareReason; });
    Location loc = rewriter.getFusedLoc({castedOp0->getLoc(), castedOp1->getLoc()});
    auto opposite = OppositeOp::create(rewriter, loc, TypeRange{castedOp0->getResult(0).getType()},
                                       ValueRange{castedOp1->getOperand(0), castedOp1->getOperand(1)},
                                       EmptyProperties{}, {});
    rewriter.replaceOp(castedOp0, ValueRange{opposite->getResult(0)});
    return tarn::success();
  }
};

class ConvertLogicalNotOfIEqual : public ConvertLogicalNotOf<ConvertLogicalNotOfIEqual, IEqualOp, INotEqualOp> {
public:
  using ConvertLogicalNotOf::ConvertLogicalNotOf;
  static constexpr const char *kNotCompareReason = "castedOp1 is not ::vexo::spirv::IEqualOp type";
};
class ConvertLogicalNotOfINotEqual : public ConvertLogicalNotOf<ConvertLogicalNotOfINotEqual, INotEqualOp, IEqualOp> {
public:
  using ConvertLogicalNotOf::ConvertLogicalNotOf;
  static constexpr const char *kNotCompareReason = "castedOp1 is not ::vexo::spirv::INotEqualOp type";
};
class ConvertLogicalNotOfLogicalEqual : public ConvertLogicalNotOf<ConvertLogicalNotOfLogicalEqual, LogicalEqualOp, LogicalNotEqualOp> {
public:
  using ConvertLogicalNotOf::ConvertLogicalNotOf;
  static constexpr const char *kNotCompareReason = "castedOp1 is not ::vexo::spirv::LogicalEqualOp type";
};
class ConvertLogicalNotOfLogicalNotEqual : public ConvertLogicalNotOf<ConvertLogicalNotOfLogicalNotEqual, LogicalNotEqualOp, LogicalEqualOp> {
public:
  using ConvertLogicalNotOf::ConvertLogicalNotOf;
  static constexpr const char *kNotCompareReason = "castedOp1 is not ::vexo::spirv::LogicalNotEqualOp type";
};

//===----------------------------------------------------------------------===//
// Selection to select
//===----------------------------------------------------------------------===//

// Whether two stores carry the same discardable attributes and the same
// memory access and alignment.
bool isSameAttrList(StoreOp lhs, StoreOp rhs) {
  return lhs->getDiscardableAttrDictionary() == rhs->getDiscardableAttrDictionary() &&
         lhs.getMemoryAccessAttr() == rhs.getMemoryAccessAttr() && lhs.getAlignmentAttr() == rhs.getAlignmentAttr();
}

// Whether `value` is an argument of a block of `region`: such a value dies
// with the region.
bool isArgumentOfBlockIn(Value value, Region &region) {
  auto argument = tarn::dyn_cast<BlockArgument>(value);
  return argument && argument.getOwner()->getParent() == &region;
}

// A selection whose two arms only store through one pointer and branch to
// the merge block is a select of the two values and one store.
class ConvertSelectionOpToSelect : public OpRewritePattern<SelectionOp> {
public:
  using OpRewritePattern::OpRewritePattern;

  tarn::LogicalResult matchAndRewrite(SelectionOp op, PatternRewriter &rewriter) const override {
    Region &body = op->getRegion(0);
    if (body.empty() || body.getBlocks().size() != 4)
      return tarn::failure();
    Block *header = op.getHeaderBlock();
    if (header->getOperations().size() != 1)
      return tarn::failure();
    auto branch = tarn::dyn_cast<BranchConditionalOp>(&header->front());
    if (!branch)
      return tarn::failure();
    Block *trueBlock = branch->getSuccessor(0), *falseBlock = branch->getSuccessor(1);
    Block *merge = op.getMergeBlock();
    if (trueBlock->getOperations().size() != 2 || falseBlock->getOperations().size() != 2)
      return tarn::failure();
    auto trueStore = tarn::dyn_cast<StoreOp>(&trueBlock->front());
    auto trueBranch = tarn::dyn_cast<BranchOp>(&trueBlock->back());
    if (!trueStore || !trueBranch)
      return tarn::failure();
    auto falseStore = tarn::dyn_cast<StoreOp>(&falseBlock->front());
    auto falseBranch = tarn::dyn_cast<BranchOp>(&falseBlock->back());
    if (!falseStore || !falseBranch)
      return tarn::failure();
    auto valueType = tarn::dyn_cast<SPIRVType>(trueStore.getValue().getType());
    if (!valueType || !valueType.isScalarOrVector() ||
        trueStore.getPtr() != falseStore.getPtr() || !isSameAttrList(trueStore, falseStore))
      return tarn::failure();
    if (trueBranch->getSuccessor(0) != merge || falseBranch->getSuccessor(0) != merge)
      return tarn::failure();
    // Erasing the selection must leave nothing using what dies with it: its
    // results, or values that the branches pass to the arms.
    for (Value result : op->getResults())
      if (!result.use_empty())
        return tarn::failure();
    Value condition = branch->getOperand(0);
    for (Value value : {condition, trueStore.getPtr(), trueStore.getValue(), falseStore.getValue()})
      if (isArgumentOfBlockIn(value, body))
        return tarn::failure();

    tarn::SmallVector<NamedAttribute, 4> attributes(trueStore->getAttrDictionary().getValue().begin(),
                                                    trueStore->getAttrDictionary().getValue().end());
    auto select = SelectOp::create(rewriter, op.getLoc(), trueStore.getValue().getType(), condition,
                                   trueStore.getValue(), falseStore.getValue());
    StoreOp::create(rewriter, select.getLoc(), trueStore.getPtr(), select->getResult(0), attributes);
    rewriter.eraseOp(op);
    return tarn::success();
  }
};

} // namespace

//===----------------------------------------------------------------------===//
// The hooks
//===----------------------------------------------------------------------===//

void IAddCarryOp::getCanonicalizationPatterns(RewritePatternSet &patterns, VEXOContext *context) {
  patterns.add<ArithmeticExtendedBinaryFold<IAddCarryOp>>(context);
}

void ISubBorrowOp::getCanonicalizationPatterns(RewritePatternSet &patterns, VEXOContext *context) {
  patterns.add<ArithmeticExtendedBinaryFold<ISubBorrowOp>>(context);
}

void SMulExtendedOp::getCanonicalizationPatterns(RewritePatternSet &patterns, VEXOContext *context) {
  patterns.add<MulExtendedFold<SMulExtendedOp, true>>(context);
}

void UMulExtendedOp::getCanonicalizationPatterns(RewritePatternSet &patterns, VEXOContext *context) {
  patterns.add<MulExtendedFold<UMulExtendedOp, false>, UMulExtendedOpXOne>(context);
}

void UModOp::getCanonicalizationPatterns(RewritePatternSet &patterns, VEXOContext *context) {
  patterns.add<UModSimplification>(context);
}

void AccessChainOp::getCanonicalizationPatterns(RewritePatternSet &patterns, VEXOContext *context) {
  patterns.add<CombineChainedAccessChain>(context);
}

void LogicalNotOp::getCanonicalizationPatterns(RewritePatternSet &patterns, VEXOContext *context) {
  patterns.add<ConvertLogicalNotOfIEqual, ConvertLogicalNotOfINotEqual, ConvertLogicalNotOfLogicalEqual,
               ConvertLogicalNotOfLogicalNotEqual>(context);
}

void SelectionOp::getCanonicalizationPatterns(RewritePatternSet &patterns, VEXOContext *context) {
  patterns.add<ConvertSelectionOpToSelect>(context);
}
