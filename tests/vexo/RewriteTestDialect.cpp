#include "RewriteTestDialect.h"

#include "vexo/Dialect/CommonFolders.h"
#include "vexo/Dialect/UB/UBOps.h"
#include "vexo/IR/PatternMatch.h"
#include "vexo/IR/BuiltinOps.h"
#include "vexo/IR/SymbolTable.h"

using namespace vexo;
using namespace vexo::rwtest;

RewriteTestDialect::RewriteTestDialect(VEXOContext *context)
    : Dialect(getDialectNamespace(), context, TypeID::get<RewriteTestDialect>()) {
  context->getOrLoadDialect<ub::UBDialect>();
  addOperations<ConstantOp, AddOp, SumOp, NegOp, CastOp, DoubleOp, PrintOp, FuncOp, CallOp, ReturnOp, BranchOp,
                CondBranchOp, RegionOp, ForbiddenOp>();
  addInterfaces<TestInlinerInterface>();
}

RewriteTestDialect::~RewriteTestDialect() = default;

namespace {
struct SumOfOne : public OpRewritePattern<SumOp> {
  using OpRewritePattern::OpRewritePattern;
  tarn::LogicalResult matchAndRewrite(SumOp op, PatternRewriter &rewriter) const override {
    if (op->getNumOperands() != 1)
      return tarn::failure();
    rewriter.replaceOp(op, op->getOperand(0));
    return tarn::success();
  }
};

struct DoubleToAdd : public OpRewritePattern<DoubleOp> {
  using OpRewritePattern::OpRewritePattern;
  tarn::LogicalResult matchAndRewrite(DoubleOp op, PatternRewriter &rewriter) const override {
    Value input = op->getOperand(0);
    rewriter.replaceOpWithNewOp<AddOp>(op, input, input);
    return tarn::success();
  }
};
} // namespace

void RewriteTestDialect::getCanonicalizationPatterns(RewritePatternSet &patterns) const {
  patterns.add<SumOfOne>(getContext());
}

void DoubleOp::getCanonicalizationPatterns(RewritePatternSet &patterns, VEXOContext *context) {
  patterns.add<DoubleToAdd>(context);
}

Operation *RewriteTestDialect::materializeConstant(OpBuilder &builder, Attribute value, Type type, Location loc) {
  if (auto poison = tarn::dyn_cast<ub::PoisonAttr>(value))
    return ub::PoisonOp::create(builder, loc, type, poison);
  if (type.isIndex())
    return nullptr;
  auto typed = tarn::dyn_cast<TypedAttr>(value);
  if (!typed || typed.getType() != type)
    return nullptr;
  return ConstantOp::create(builder, loc, type, value);
}

//===----------------------------------------------------------------------===//
// Ops
//===----------------------------------------------------------------------===//

void ConstantOp::build(OpBuilder &builder, OperationState &state, Type type, Attribute value) {
  state.addType(type);
  state.addAttribute(builder.getStringAttr("value"), value);
}

ConstantOp ConstantOp::create(OpBuilder &builder, Location loc, Type type, Attribute value) {
  return builder.create<ConstantOp>(loc, type, value);
}

ConstantOp ConstantOp::create(OpBuilder &builder, Location loc, TypedAttr value) {
  return create(builder, loc, value.getType(), value);
}

OpFoldResult ConstantOp::fold(FoldAdaptor) { return getValue(); }

void AddOp::build(OpBuilder &, OperationState &state, Value lhs, Value rhs) {
  state.addOperands({lhs, rhs});
  state.addType(lhs.getType());
}

AddOp AddOp::create(OpBuilder &builder, Location loc, Value lhs, Value rhs) {
  return builder.create<AddOp>(loc, lhs, rhs);
}

OpFoldResult AddOp::fold(FoldAdaptor adaptor) {
  if (matchPattern(getOperation()->getOperand(1), m_Zero()))
    return getOperation()->getOperand(0);
  return constFoldBinaryOp<IntegerAttr>(adaptor.getOperands(),
                                        [](const tarn::APInt &lhs, const tarn::APInt &rhs) { return lhs + rhs; });
}

SumOp SumOp::create(OpBuilder &builder, Location loc, ValueRange operands) {
  OperationState state(loc, getOperationName());
  state.addOperands(operands);
  state.addType(operands.front().getType());
  return tarn::cast<SumOp>(builder.create(state));
}

void NegOp::build(OpBuilder &, OperationState &state, Value input) {
  state.addOperands(input);
  state.addType(input.getType());
}

NegOp NegOp::create(OpBuilder &builder, Location loc, Value input) { return builder.create<NegOp>(loc, input); }

OpFoldResult NegOp::fold(FoldAdaptor adaptor) {
  if (auto inner = getOperation()->getOperand(0).getDefiningOp<NegOp>())
    return inner->getOperand(0);
  return constFoldUnaryOp<IntegerAttr>(adaptor.getOperands(), [](const tarn::APInt &value) { return -value; });
}

CastOp CastOp::create(OpBuilder &builder, Location loc, Type type, Value input) {
  OperationState state(loc, getOperationName());
  state.addOperands(input);
  state.addType(type);
  return tarn::cast<CastOp>(builder.create(state));
}

OpFoldResult CastOp::fold(FoldAdaptor) {
  Operation *op = getOperation();
  Value input = op->getOperand(0);
  Type resultType = op->getResult(0).getType();
  if (input.getType() == resultType)
    return input;
  auto inner = input.getDefiningOp<CastOp>();
  if (!inner)
    return {};
  Value innerInput = inner->getOperand(0);
  if (innerInput.getType() == resultType)
    return innerInput;
  op->setOperand(0, innerInput);
  return op->getResult(0);
}

DoubleOp DoubleOp::create(OpBuilder &builder, Location loc, Value input) {
  OperationState state(loc, getOperationName());
  state.addOperands(input);
  state.addType(input.getType());
  return tarn::cast<DoubleOp>(builder.create(state));
}

PrintOp PrintOp::create(OpBuilder &builder, Location loc, ValueRange operands) {
  OperationState state(loc, getOperationName());
  state.addOperands(operands);
  return tarn::cast<PrintOp>(builder.create(state));
}

FuncOp FuncOp::create(OpBuilder &builder, Location loc, tarn::StringRef name, FunctionType type) {
  OperationState state(loc, getOperationName());
  state.addAttribute(builder.getStringAttr("sym_name"), builder.getStringAttr(name));
  state.addAttribute(builder.getStringAttr("function_type"), TypeAttr::get(type));
  Region *body = state.addRegion();
  Block *entry = new Block();
  for (Type input : type.getInputs())
    entry->addArgument(input, loc);
  body->push_back(entry);
  return tarn::cast<FuncOp>(builder.create(state));
}

FunctionType FuncOp::getFunctionType() {
  return tarn::cast<FunctionType>(tarn::cast<TypeAttr>(getOperation()->getAttr("function_type")).getValue());
}

Region *FuncOp::getCallableRegion() {
  Region &body = getOperation()->getRegion(0);
  return body.empty() ? nullptr : &body;
}

CallOp CallOp::create(OpBuilder &builder, Location loc, tarn::StringRef callee, TypeRange results,
                      ValueRange operands) {
  OperationState state(loc, getOperationName());
  state.addOperands(operands);
  state.addTypes(results);
  state.addAttribute(builder.getStringAttr("callee"), builder.getSymbolRefAttr(callee));
  return tarn::cast<CallOp>(builder.create(state));
}

CallInterfaceCallable CallOp::getCallableForCallee() {
  return CallInterfaceCallable(getOperation()->getAttrOfType<SymbolRefAttr>("callee"));
}

void CallOp::setCalleeFromCallable(CallInterfaceCallable callee) {
  getOperation()->setAttr("callee", callee.getSymbol());
}

ReturnOp ReturnOp::create(OpBuilder &builder, Location loc, ValueRange operands) {
  OperationState state(loc, getOperationName());
  state.addOperands(operands);
  return tarn::cast<ReturnOp>(builder.create(state));
}

BranchOp BranchOp::create(OpBuilder &builder, Location loc, Block *dest, ValueRange operands) {
  OperationState state(loc, getOperationName());
  state.addOperands(operands);
  state.addSuccessors(dest);
  return tarn::cast<BranchOp>(builder.create(state));
}

CondBranchOp CondBranchOp::create(OpBuilder &builder, Location loc, Value condition, Block *trueDest,
                                  Block *falseDest) {
  OperationState state(loc, getOperationName());
  state.addOperands(condition);
  state.addSuccessors({trueDest, falseDest});
  return tarn::cast<CondBranchOp>(builder.create(state));
}

RegionOp RegionOp::create(OpBuilder &builder, Location loc) {
  OperationState state(loc, getOperationName());
  state.addRegion()->push_back(new Block());
  return tarn::cast<RegionOp>(builder.create(state));
}

ForbiddenOp ForbiddenOp::create(OpBuilder &builder, Location loc) {
  OperationState state(loc, getOperationName());
  return tarn::cast<ForbiddenOp>(builder.create(state));
}

//===----------------------------------------------------------------------===//
// Inliner interface
//===----------------------------------------------------------------------===//

bool TestInlinerInterface::isLegalToInline(Operation *call, Operation *callable, bool) const {
  log.push_back("call " + call->getName().getStringRef().str());
  return !callable->getAttr("rwtest.noinline");
}

bool TestInlinerInterface::isLegalToInline(Region *dest, Region *, bool, IRMapping &) const {
  Operation *owner = dest->getParentOp();
  log.push_back("region " + owner->getName().getStringRef().str());
  return tarn::isa<FuncOp, RegionOp>(owner);
}

bool TestInlinerInterface::isLegalToInline(Operation *op, Region *, bool, IRMapping &) const {
  log.push_back("op " + op->getName().getStringRef().str());
  return !tarn::isa<ForbiddenOp>(op);
}

bool TestInlinerInterface::shouldAnalyzeRecursively(Operation *op) const {
  log.push_back("recurse " + op->getName().getStringRef().str());
  return !op->getAttr("rwtest.opaque");
}

void TestInlinerInterface::handleTerminator(Operation *op, Block *newDest) const {
  log.push_back("terminator-block " + op->getName().getStringRef().str());
  if (!tarn::isa<ReturnOp>(op))
    return;
  OpBuilder builder(op);
  BranchOp::create(builder, op->getLoc(), newDest, op->getOperands());
  op->erase();
}

Operation *TestInlinerInterface::materializeCallConversion(OpBuilder &builder, Value input, Type resultType,
                                                           Location conversionLoc) const {
  log.push_back("convert");
  if (resultType.isIndex())
    return nullptr;
  return CastOp::create(builder, conversionLoc, resultType, input);
}

void TestInlinerInterface::handleTerminator(Operation *op, ValueRange valuesToReplace) const {
  log.push_back("terminator-values " + op->getName().getStringRef().str());
  if (!tarn::isa<ReturnOp>(op))
    return;
  for (unsigned i = 0, e = op->getNumOperands(); i != e; ++i)
    valuesToReplace[i].replaceAllUsesWith(op->getOperand(i));
}

//===----------------------------------------------------------------------===//
// Test IR
//===----------------------------------------------------------------------===//

RewriteTestIR::RewriteTestIR() : builder(&context), unknownLoc(UnknownLoc::get(&context)) {
  context.getOrLoadDialect<RewriteTestDialect>();
  module = ModuleOp::create(unknownLoc).getOperation();
}

RewriteTestIR::~RewriteTestIR() { module->destroy(); }

FuncOp RewriteTestIR::makeFunc(tarn::StringRef name, TypeRange inputs, TypeRange results) {
  builder.setInsertionPointToEnd(&module->getRegion(0).front());
  FuncOp func = FuncOp::create(builder, unknownLoc, name, builder.getFunctionType(inputs, results));
  builder.setInsertionPointToEnd(&func.getBody());
  return func;
}

Value RewriteTestIR::constant(int64_t value, Type type) {
  return ConstantOp::create(builder, unknownLoc, type, IntegerAttr::get(type, value))->getResult(0);
}

std::vector<std::string> RewriteTestIR::opNames(Block &block) {
  std::vector<std::string> names;
  for (Operation &op : block)
    names.push_back(op.getName().getStringRef().str());
  return names;
}
