// The clamp patterns: two selects over two comparisons of one kind that
// compute a clamp become one GLSL clamp of the value, the lower bound and
// the upper bound. They belong to no operation's canonicalization hook; a
// client adds them through populateSPIRVGLCanonicalizationPatterns.
//
// Shape 1: select(K(m, max), m, max) with m = select(K(min, input), input, min).
// Shape 2: select(K(max, input), max, m) with m = select(K(input, min), min, input).
//
// Each failed step reports its reason to a rewrite listener; the clamp
// takes the fused location of the four matched operations.
#include "spirv/SPIRVOpsBase.h"
#include "spirv/SPIRVGLCanonicalization.h"
#include "spirv/SPIRVGLOps.h.inc"
#include "spirv/SPIRVLogicalOps.h.inc"
#include "spirv/SPIRVMiscellaneousOps.h.inc"

#include "vexo/IR/PatternMatch.h"

#include <string>

using namespace vexo;
using namespace vexo::spirv;

namespace {

// The reason "castedOpN is not ::vexo::spirv::Kind type".
tarn::LogicalResult notOfKind(PatternRewriter &rewriter, Operation *op, const char *castedOp, const char *kind) {
  return rewriter.notifyMatchFailure(op->getLoc(), [&](Diagnostic &diag) {
    diag << std::string(castedOp) + " is not ::vexo::spirv::" + kind + " type";
  });
}

tarn::LogicalResult fail(PatternRewriter &rewriter, Location loc, const char *reason) {
  return rewriter.notifyMatchFailure(loc, [&](Diagnostic &diag) { diag << reason; });
}

// The operation that defines operand `index` of `user` when it is an `OpT`;
// otherwise null, with the reason reported. `userName` and `defName` are
// what the reasons call the two operations.
template <typename OpT>
Operation *definingOpOfKind(PatternRewriter &rewriter, Operation *user, unsigned index, const char *userName,
                            const char *defName, const char *kind) {
  Operation *def = user->getOperand(index).getDefiningOp();
  if (!def) {
    (void)rewriter.notifyMatchFailure(user->getLoc(), [&](Diagnostic &diag) {
      diag << "There's no operation that defines operand " << index << " of " << userName;
    });
    return nullptr;
  }
  if (!tarn::isa<OpT>(def)) {
    (void)notOfKind(rewriter, def, defName, kind);
    return nullptr;
  }
  return def;
}

// The clamp that replaces `root`, built from the bindings.
template <typename ClampOp>
void replaceByClamp(PatternRewriter &rewriter, Operation *root, tarn::ArrayRef<Location> matched, Value input,
                    Value min, Value max) {
  Location loc = rewriter.getFusedLoc(matched);
  auto clamp = ClampOp::create(rewriter, loc, TypeRange{root->getResult(0).getType()}, ValueRange{input, min, max},
                               EmptyProperties{}, {});
  rewriter.replaceOp(root, ValueRange{clamp->getResult(0)});
}

// What both shapes are: a pattern rooted at a select, of benefit 4, that
// may create the clamp.
template <typename ClampOp> class ClampPattern : public RewritePattern {
public:
  explicit ClampPattern(VEXOContext *context)
      : RewritePattern("spirv.Select", 4, context, {ClampOp::getOperationName()}) {}
};

// Shape 1; `Derived` names the comparison class in `kKind`.
template <typename Derived, typename CompareOp, typename ClampOp> class ClampShape1 : public ClampPattern<ClampOp> {
public:
  using ClampPattern<ClampOp>::ClampPattern;

  tarn::LogicalResult matchAndRewrite(Operation *root, PatternRewriter &rewriter) const override {
    Operation *outerCompare =
        definingOpOfKind<CompareOp>(rewriter, root, 0, "castedOp0", "castedOp1", Derived::kKind);
    if (!outerCompare)
      return tarn::failure();
    Operation *innerSelect =
        definingOpOfKind<SelectOp>(rewriter, outerCompare, 0, "castedOp1", "castedOp2", "SelectOp");
    if (!innerSelect)
      return tarn::failure();
    Operation *innerCompare =
        definingOpOfKind<CompareOp>(rewriter, innerSelect, 0, "castedOp2", "castedOp3", Derived::kKind);
    if (!innerCompare)
      return tarn::failure();

    Value min = innerCompare->getOperand(0), input = innerCompare->getOperand(1);
    Value input0 = innerSelect->getOperand(1), min0 = innerSelect->getOperand(2);
    Value max = outerCompare->getOperand(1), max0 = root->getOperand(2);
    Value middle0 = innerSelect->getResult(0), middle1 = root->getOperand(1);
    if (max != max0)
      return fail(rewriter, root->getLoc(), "Operands 'max' and 'max0' must be equal");
    if (input != input0)
      return fail(rewriter, root->getLoc(), "Operands 'input' and 'input0' must be equal");
    if (min != min0)
      return fail(rewriter, root->getLoc(), "Operands 'min' and 'min0' must be equal");
    if (middle0 != middle1)
      return fail(rewriter, root->getLoc(), "entities 'middle0, middle1' failed to satisfy constraint: ''");

    replaceByClamp<ClampOp>(rewriter, root,
                            {root->getLoc(), innerCompare->getLoc(), innerSelect->getLoc(), outerCompare->getLoc()},
                            input, min, max);
    return tarn::success();
  }
};

// Shape 2; `Derived` names the comparison class in `kKind`.
template <typename Derived, typename CompareOp, typename ClampOp> class ClampShape2 : public ClampPattern<ClampOp> {
public:
  using ClampPattern<ClampOp>::ClampPattern;

  tarn::LogicalResult matchAndRewrite(Operation *root, PatternRewriter &rewriter) const override {
    Operation *outerCompare =
        definingOpOfKind<CompareOp>(rewriter, root, 0, "castedOp0", "castedOp1", Derived::kKind);
    if (!outerCompare)
      return tarn::failure();
    Value max = outerCompare->getOperand(0), input = outerCompare->getOperand(1);
    Operation *innerSelect =
        definingOpOfKind<SelectOp>(rewriter, root, 2, "castedOp0", "castedOp1", "SelectOp");
    if (!innerSelect)
      return tarn::failure();
    Operation *innerCompare =
        definingOpOfKind<CompareOp>(rewriter, innerSelect, 0, "castedOp1", "castedOp2", Derived::kKind);
    if (!innerCompare)
      return tarn::failure();

    Value input1 = innerCompare->getOperand(0), min = innerCompare->getOperand(1);
    Value min0 = innerSelect->getOperand(1), input0 = innerSelect->getOperand(2);
    Value max0 = root->getOperand(1);
    if (min != min0)
      return fail(rewriter, root->getLoc(), "Operands 'min' and 'min0' must be equal");
    if (input != input0)
      return fail(rewriter, root->getLoc(), "Operands 'input' and 'input0' must be equal");
    if (input != input1)
      return fail(rewriter, root->getLoc(), "Operands 'input' and 'input1' must be equal");
    if (max != max0)
      return fail(rewriter, root->getLoc(), "Operands 'max' and 'max0' must be equal");

    replaceByClamp<ClampOp>(rewriter, root,
                            {root->getLoc(), outerCompare->getLoc(), innerCompare->getLoc(), innerSelect->getLoc()},
                            input, min, max);
    return tarn::success();
  }
};

// The six (comparison, clamp) rows; each gives one named pattern class per
// shape, named after the shape and the comparison.
#define VEXO_SPIRV_CLAMP_ROWS(ROW)                                                                                   \
  ROW(FOrdLessThanOp, GLFClampOp)                                                                                      \
  ROW(FOrdLessThanEqualOp, GLFClampOp)                                                                                 \
  ROW(SLessThanOp, GLSClampOp)                                                                                         \
  ROW(SLessThanEqualOp, GLSClampOp)                                                                                    \
  ROW(ULessThanOp, GLUClampOp)                                                                                         \
  ROW(ULessThanEqualOp, GLUClampOp)

#define VEXO_SPIRV_CLAMP_CLASS(SHAPE, COMPARE, CLAMP)                                                                \
  class ConvertComparisonIntoClamp##SHAPE##_SPIRV_##COMPARE                                                           \
      : public ClampShape##SHAPE<ConvertComparisonIntoClamp##SHAPE##_SPIRV_##COMPARE, COMPARE, CLAMP> {               \
  public:                                                                                                              \
    using ClampShape##SHAPE::ClampShape##SHAPE;                                                                        \
    static constexpr const char *kKind = #COMPARE;                                                                     \
  };
#define VEXO_SPIRV_CLAMP_CLASSES(COMPARE, CLAMP)                                                                     \
  VEXO_SPIRV_CLAMP_CLASS(1, COMPARE, CLAMP)                                                                            \
  VEXO_SPIRV_CLAMP_CLASS(2, COMPARE, CLAMP)

VEXO_SPIRV_CLAMP_ROWS(VEXO_SPIRV_CLAMP_CLASSES)

} // namespace

void vexo::spirv::populateSPIRVGLCanonicalizationPatterns(RewritePatternSet &patterns) {
  VEXOContext *context = patterns.getContext();
#define VEXO_SPIRV_ADD_SHAPE1(COMPARE, CLAMP) patterns.add<ConvertComparisonIntoClamp1_SPIRV_##COMPARE>(context);
#define VEXO_SPIRV_ADD_SHAPE2(COMPARE, CLAMP) patterns.add<ConvertComparisonIntoClamp2_SPIRV_##COMPARE>(context);
  VEXO_SPIRV_CLAMP_ROWS(VEXO_SPIRV_ADD_SHAPE1)
  VEXO_SPIRV_CLAMP_ROWS(VEXO_SPIRV_ADD_SHAPE2)
#undef VEXO_SPIRV_ADD_SHAPE1
#undef VEXO_SPIRV_ADD_SHAPE2
}
