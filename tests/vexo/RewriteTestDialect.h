// A small dialect for the folding, rewriting and inlining tests: a constant,
// integer ops with fold hooks (commutative and not, one folding in place),
// an op without effects that only patterns rewrite, a side-effecting sink,
// and functions, calls, returns and branches with an inliner interface that
// logs every question it is asked.
#ifndef VEXO_TESTS_VEXO_REWRITETESTDIALECT_H
#define VEXO_TESTS_VEXO_REWRITETESTDIALECT_H

#include "vexo/IR/Builders.h"
#include "vexo/IR/BuiltinAttributes.h"
#include "vexo/IR/Dialect.h"
#include "vexo/IR/OpDefinition.h"
#include "vexo/Interfaces/CallInterfaces.h"
#include "vexo/Interfaces/SideEffectInterfaces.h"
#include "vexo/Transforms/InliningUtils.h"

#include <string>
#include <vector>

namespace vexo::rwtest {

class RewriteTestDialect : public Dialect {
public:
  explicit RewriteTestDialect(VEXOContext *context);
  ~RewriteTestDialect() override;
  static constexpr tarn::StringLiteral getDialectNamespace() { return "rwtest"; }
  // Poison becomes "ub.poison"; typed values of their own type become
  // "rwtest.constant"; index values cannot be made (null).
  Operation *materializeConstant(OpBuilder &builder, Attribute value, Type type, Location loc) override;
  // Rewrites "rwtest.sum" of one operand to that operand.
  void getCanonicalizationPatterns(RewritePatternSet &patterns) const override;
};

// The operand constants of a fold, with named getters for two operands.
struct FoldAdaptor {
  FoldAdaptor(tarn::ArrayRef<Attribute> operands, Operation *) : operands(operands) {}
  tarn::ArrayRef<Attribute> getOperands() const { return operands; }
  Attribute getLhs() const { return operands[0]; }
  Attribute getRhs() const { return operands[1]; }
  Attribute getInput() const { return operands[0]; }
  tarn::ArrayRef<Attribute> operands;
};

// Ops without memory effects.
template <typename ConcreteOp> class NoEffects {
public:
  void getEffects(tarn::SmallVectorImpl<SideEffects::EffectInstance<MemoryEffects::Effect>> &) {}
};

// "rwtest.constant": the "value" attribute, of the result's type.
class ConstantOp : public Op<ConstantOp, OpTrait::ZeroRegions, OpTrait::OneResult, OpTrait::ZeroSuccessors,
                             OpTrait::ZeroOperands, OpTrait::ConstantLike, MemoryEffectOpInterface::Trait>,
                   public NoEffects<ConstantOp> {
public:
  using Op::Op;
  using FoldAdaptor = rwtest::FoldAdaptor;
  static constexpr tarn::StringLiteral getOperationName() { return "rwtest.constant"; }
  static void build(OpBuilder &builder, OperationState &state, Type type, Attribute value);
  static ConstantOp create(OpBuilder &builder, Location loc, Type type, Attribute value);
  static ConstantOp create(OpBuilder &builder, Location loc, TypedAttr value);
  Attribute getValue() { return getOperation()->getAttr("value"); }
  OpFoldResult fold(FoldAdaptor adaptor);
};

// "rwtest.add": commutative integer addition. Folds x + 0 to x and two
// constants (poison passed on) to their sum.
class AddOp : public Op<AddOp, OpTrait::ZeroRegions, OpTrait::OneResult, OpTrait::ZeroSuccessors,
                        OpTrait::NOperands<2>::Impl, OpTrait::IsCommutative, MemoryEffectOpInterface::Trait>,
              public NoEffects<AddOp> {
public:
  using Op::Op;
  using FoldAdaptor = rwtest::FoldAdaptor;
  static constexpr tarn::StringLiteral getOperationName() { return "rwtest.add"; }
  static void build(OpBuilder &builder, OperationState &state, Value lhs, Value rhs);
  static AddOp create(OpBuilder &builder, Location loc, Value lhs, Value rhs);
  OpFoldResult fold(FoldAdaptor adaptor);
};

// "rwtest.sum": commutative, any number of operands, no fold hook of its own.
class SumOp : public Op<SumOp, OpTrait::ZeroRegions, OpTrait::OneResult, OpTrait::ZeroSuccessors,
                        OpTrait::VariadicOperands, OpTrait::IsCommutative, MemoryEffectOpInterface::Trait>,
              public NoEffects<SumOp> {
public:
  using Op::Op;
  static constexpr tarn::StringLiteral getOperationName() { return "rwtest.sum"; }
  static SumOp create(OpBuilder &builder, Location loc, ValueRange operands);
};

// "rwtest.neg": folds neg(neg(x)) to x and constants to their negation.
class NegOp : public Op<NegOp, OpTrait::ZeroRegions, OpTrait::OneResult, OpTrait::ZeroSuccessors,
                        OpTrait::OneOperand, MemoryEffectOpInterface::Trait>,
              public NoEffects<NegOp> {
public:
  using Op::Op;
  using FoldAdaptor = rwtest::FoldAdaptor;
  static constexpr tarn::StringLiteral getOperationName() { return "rwtest.neg"; }
  static void build(OpBuilder &builder, OperationState &state, Value input);
  static NegOp create(OpBuilder &builder, Location loc, Value input);
  OpFoldResult fold(FoldAdaptor adaptor);
};

// "rwtest.cast": to the same type folds to its operand; a cast of a cast
// back to the inner operand's type folds to that operand; a cast of a cast
// to another type is rewired to cast the inner operand (a fold in place).
class CastOp : public Op<CastOp, OpTrait::ZeroRegions, OpTrait::OneResult, OpTrait::ZeroSuccessors,
                         OpTrait::OneOperand, MemoryEffectOpInterface::Trait>,
               public NoEffects<CastOp> {
public:
  using Op::Op;
  using FoldAdaptor = rwtest::FoldAdaptor;
  static constexpr tarn::StringLiteral getOperationName() { return "rwtest.cast"; }
  static CastOp create(OpBuilder &builder, Location loc, Type type, Value input);
  OpFoldResult fold(FoldAdaptor adaptor);
};

// "rwtest.double": no fold; the tests' patterns rewrite it.
class DoubleOp : public Op<DoubleOp, OpTrait::ZeroRegions, OpTrait::OneResult, OpTrait::ZeroSuccessors,
                           OpTrait::OneOperand, MemoryEffectOpInterface::Trait>,
                 public NoEffects<DoubleOp> {
public:
  using Op::Op;
  static constexpr tarn::StringLiteral getOperationName() { return "rwtest.double"; }
  static DoubleOp create(OpBuilder &builder, Location loc, Value input);
  // Rewrites double(x) to add(x, x).
  static void getCanonicalizationPatterns(RewritePatternSet &patterns, VEXOContext *context);
};

// "rwtest.print": unknown effects, so it is never dead.
class PrintOp : public Op<PrintOp, OpTrait::ZeroRegions, OpTrait::ZeroResults, OpTrait::ZeroSuccessors,
                          OpTrait::VariadicOperands> {
public:
  using Op::Op;
  static constexpr tarn::StringLiteral getOperationName() { return "rwtest.print"; }
  static PrintOp create(OpBuilder &builder, Location loc, ValueRange operands);
};

// "rwtest.func": a callable symbol ("sym_name", "function_type") whose body
// is isolated from above.
class FuncOp : public Op<FuncOp, OpTrait::OneRegion, OpTrait::ZeroResults, OpTrait::ZeroSuccessors,
                         OpTrait::ZeroOperands, OpTrait::IsIsolatedFromAbove, CallableOpInterface::Trait> {
public:
  using Op::Op;
  static constexpr tarn::StringLiteral getOperationName() { return "rwtest.func"; }
  // A function with an entry block whose arguments match `type`.
  static FuncOp create(OpBuilder &builder, Location loc, tarn::StringRef name, FunctionType type);
  FunctionType getFunctionType();
  Block &getBody() { return getOperation()->getRegion(0).front(); }
  Region *getCallableRegion();
  tarn::ArrayRef<Type> getArgumentTypes() { return getFunctionType().getInputs(); }
  tarn::ArrayRef<Type> getResultTypes() { return getFunctionType().getResults(); }
};

// "rwtest.call": calls the function named by "callee" with its operands.
class CallOp : public Op<CallOp, OpTrait::ZeroRegions, OpTrait::VariadicResults, OpTrait::ZeroSuccessors,
                         OpTrait::VariadicOperands, CallOpInterface::Trait> {
public:
  using Op::Op;
  static constexpr tarn::StringLiteral getOperationName() { return "rwtest.call"; }
  static CallOp create(OpBuilder &builder, Location loc, tarn::StringRef callee, TypeRange results,
                       ValueRange operands);
  CallInterfaceCallable getCallableForCallee();
  void setCalleeFromCallable(CallInterfaceCallable callee);
  OperandRange getArgOperands() { return getOperation()->getOperands(); }
  MutableOperandRange getArgOperandsMutable() { return MutableOperandRange(getOperation()); }
};

// "rwtest.return": returns its operands from a function.
class ReturnOp : public Op<ReturnOp, OpTrait::ZeroRegions, OpTrait::ZeroResults, OpTrait::ZeroSuccessors,
                           OpTrait::VariadicOperands, OpTrait::ReturnLike, OpTrait::IsTerminator> {
public:
  using Op::Op;
  static constexpr tarn::StringLiteral getOperationName() { return "rwtest.return"; }
  static ReturnOp create(OpBuilder &builder, Location loc, ValueRange operands);
};

// "rwtest.br": branches to its successor, passing its operands.
class BranchOp : public Op<BranchOp, OpTrait::ZeroRegions, OpTrait::ZeroResults, OpTrait::OneSuccessor,
                           OpTrait::VariadicOperands, OpTrait::IsTerminator> {
public:
  using Op::Op;
  static constexpr tarn::StringLiteral getOperationName() { return "rwtest.br"; }
  static BranchOp create(OpBuilder &builder, Location loc, Block *dest, ValueRange operands = {});
};

// "rwtest.cond_br": branches on its condition to one of two successors.
class CondBranchOp : public Op<CondBranchOp, OpTrait::ZeroRegions, OpTrait::ZeroResults,
                               OpTrait::NSuccessors<2>::Impl, OpTrait::OneOperand, OpTrait::IsTerminator> {
public:
  using Op::Op;
  static constexpr tarn::StringLiteral getOperationName() { return "rwtest.cond_br"; }
  static CondBranchOp create(OpBuilder &builder, Location loc, Value condition, Block *trueDest, Block *falseDest);
};

// "rwtest.region": a region that is not isolated from above, ended by
// "rwtest.return"; the inliner accepts bodies inside it.
class RegionOp : public Op<RegionOp, OpTrait::OneRegion, OpTrait::ZeroResults, OpTrait::ZeroSuccessors,
                           OpTrait::ZeroOperands> {
public:
  using Op::Op;
  static constexpr tarn::StringLiteral getOperationName() { return "rwtest.region"; }
  // With one empty block.
  static RegionOp create(OpBuilder &builder, Location loc);
  Block &getBody() { return getOperation()->getRegion(0).front(); }
};

// "rwtest.forbidden": an op the inliner refuses to inline.
class ForbiddenOp : public Op<ForbiddenOp, OpTrait::ZeroRegions, OpTrait::ZeroResults, OpTrait::ZeroSuccessors,
                              OpTrait::ZeroOperands> {
public:
  using Op::Op;
  static constexpr tarn::StringLiteral getOperationName() { return "rwtest.forbidden"; }
  static ForbiddenOp create(OpBuilder &builder, Location loc);
};

// The dialect's inliner interface. Calls to a callable carrying
// "rwtest.noinline" are refused; bodies go only into functions and
// "rwtest.region"; "rwtest.forbidden" is refused; ops carrying
// "rwtest.opaque" are not looked into. Returns become branches to the
// continuation (several blocks) or replace the call's results (one block).
// Call arguments are converted with "rwtest.cast", except to index. Every
// question is appended to `log`.
class TestInlinerInterface : public DialectInlinerInterface {
public:
  using DialectInlinerInterface::DialectInlinerInterface;
  bool isLegalToInline(Operation *call, Operation *callable, bool wouldBeCloned) const override;
  bool isLegalToInline(Region *dest, Region *src, bool wouldBeCloned, IRMapping &valueMapping) const override;
  bool isLegalToInline(Operation *op, Region *dest, bool wouldBeCloned, IRMapping &valueMapping) const override;
  bool shouldAnalyzeRecursively(Operation *op) const override;
  void handleTerminator(Operation *op, Block *newDest) const override;
  void handleTerminator(Operation *op, ValueRange valuesToReplace) const override;
  Operation *materializeCallConversion(OpBuilder &builder, Value input, Type resultType,
                                       Location conversionLoc) const override;

  mutable std::vector<std::string> log;
};

// A context with the dialect loaded and a module to build functions in.
class RewriteTestIR {
public:
  RewriteTestIR();
  ~RewriteTestIR();

  // A function in the module; the builder then inserts at its entry block.
  FuncOp makeFunc(tarn::StringRef name, TypeRange inputs, TypeRange results = {});
  Value constant(int64_t value, Type type);
  IntegerType i32() { return builder.getI32Type(); }
  // A location naming `line`, to tell ops apart by location.
  Location loc(unsigned line) { return FileLineColLoc::get(&context, "test", line, 1); }
  // The op names of `block` in order.
  static std::vector<std::string> opNames(Block &block);

  VEXOContext context;
  OpBuilder builder;
  Location unknownLoc;
  Operation *module;
};

} // namespace vexo::rwtest

#endif
