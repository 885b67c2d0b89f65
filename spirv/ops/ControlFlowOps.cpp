// The hand-written members of the unstructured control-flow operations (the
// branches, the function terminators, the switch and the function call) and
// of the select.
#include "spirv/SPIRVOpsBase.h"
#include "spirv/SPIRVControlFlowOps.h.inc"
#include "spirv/SPIRVMiscellaneousOps.h.inc"
#include "spirv/SPIRVStructureOps.h.inc"
#include "spirv/SPIRVParsingUtils.h"

#include "vexo/IR/Builders.h"
#include "vexo/IR/OpAsmPrinter.h"

#include "tarn/SmallVector.h"

#include <algorithm>

using namespace vexo;
using namespace vexo::spirv;

//===----------------------------------------------------------------------===//
// spirv.Branch
//===----------------------------------------------------------------------===//

void BranchOp::build(OpBuilder &, OperationState &state, Block *dest, ValueRange destOperands) {
  // The operation carries nothing but the forwarded values, so its whole operand list belongs to
  // the one successor and no segment sizes are needed.
  state.addSuccessors(dest);
  state.addOperands(destOperands);
}

// The index is ignored because build adds a single successor, which receives all the target
// operands.
SuccessorOperands BranchOp::getSuccessorOperands(unsigned) { return SuccessorOperands(0, getTargetOperandsMutable()); }

//===----------------------------------------------------------------------===//
// spirv.BranchConditional
//===----------------------------------------------------------------------===//

void BranchConditionalOp::build(OpBuilder &builder, OperationState &state, Value condition, Block *trueBlock,
                                ValueRange trueArguments, Block *falseBlock, ValueRange falseArguments,
                                std::optional<std::pair<uint32_t, uint32_t>> weights) {
  // Stays null when no weights are given, which leaves the operation without the attribute. Given
  // weights are stored as signed 32-bit integers with the same bits, so 4294967295 is kept as -1
  // and print, which sign-extends, writes it as -1.
  ArrayAttr weightsAttr;
  if (weights)
    weightsAttr = builder.getI32ArrayAttr({static_cast<int32_t>(weights->first), static_cast<int32_t>(weights->second)});
  // The overload called here takes both operand lists before the attribute and the blocks, so the
  // arguments are reordered and not just passed on.
  build(builder, state, condition, trueArguments, falseArguments, weightsAttr, trueBlock, falseBlock);
}

// Index 0 is the true target and any other index gives the false target's operands. This matches
// the successor order that parse sets up, true block first.
SuccessorOperands BranchConditionalOp::getSuccessorOperands(unsigned index) {
  return SuccessorOperands(0, index == 0 ? getTrueTargetOperandsMutable() : getFalseTargetOperandsMutable());
}

// Weights are optional, but when present there must be two, with at least one integer that is not
// zero. For example, [0, 5] passes on its second entry, while [0, 0] runs through the loop and
// reaches the final error.
tarn::LogicalResult BranchConditionalOp::verify() {
  std::optional<ArrayAttr> weights = getBranchWeights();
  if (!weights)
    return tarn::success();
  if (weights->size() != 2)
    return emitOpError("must have exactly two branch weights");
  for (Attribute weight : weights->getValue()) {
    // An entry that is not an integer is passed over, so it does not count as a non-zero weight.
    auto value = tarn::dyn_cast<IntegerAttr>(weight);
    if (value && !value.getValue().isZero())
      return tarn::success();
  }
  return emitOpError("branch weights cannot both be zero");
}

// `%cond [5, 10], ^bb1(%a : i32), ^bb2 {attrs}`. The trailing dictionary
// keeps the discardable attributes through a print and re-parse.
tarn::ParseResult BranchConditionalOp::parse(OpAsmParser &parser, OperationState &result) {
  Builder &builder = parser.getBuilder();
  OpAsmParser::UnresolvedOperand condition;
  // The condition is resolved straight away so that it becomes operand 0. The segment sizes set
  // further down rely on the order condition, true operands, false operands.
  if (parser.parseOperand(condition) || parser.resolveOperand(condition, builder.getI1Type(), result.operands))
    return tarn::failure();

  // The bracket is optional, but once it is open both weights and the closing bracket are
  // required. The i32 type is supplied here, which is why the text holds bare numbers.
  if (tarn::succeeded(parser.parseOptionalLSquare())) {
    IntegerAttr trueWeight, falseWeight;
    if (parser.parseAttribute(trueWeight, builder.getI32Type()) || parser.parseComma() ||
        parser.parseAttribute(falseWeight, builder.getI32Type()) || parser.parseRSquare())
      return tarn::failure();
    result.addAttribute(getBranchWeightsAttrName(result.name), builder.getArrayAttr({trueWeight, falseWeight}));
  }

  Block *trueBlock = nullptr;
  tarn::SmallVector<Value, 4> trueOperands;
  if (parser.parseComma() || parser.parseSuccessorAndUseList(trueBlock, trueOperands))
    return tarn::failure();
  // The true block has to be added before the false one, since successors are told apart only by
  // their position.
  result.addSuccessors(trueBlock);
  result.addOperands(trueOperands);

  Block *falseBlock = nullptr;
  tarn::SmallVector<Value, 4> falseOperands;
  if (parser.parseComma() || parser.parseSuccessorAndUseList(falseBlock, falseOperands))
    return tarn::failure();
  result.addSuccessors(falseBlock);
  result.addOperands(falseOperands);

  // The operands lie in one flat list, and these sizes are what splits it again. A conditional
  // branch that passes two values to the true block and none to the false block gets {1, 2, 0};
  // the leading 1 is the condition.
  result.getOrAddProperties<Properties>().operandSegmentSizes = {1, static_cast<int32_t>(trueOperands.size()),
                                                                 static_cast<int32_t>(falseOperands.size())};

  return parseCheckedAttrDict(parser, result);
}

// Writes the pieces in the order in which parse reads them, so a change to the syntax has to be
// made in both.
void BranchConditionalOp::print(OpAsmPrinter &printer) {
  printer << " ";
  printer.printOperand(getCondition());
  if (std::optional<ArrayAttr> weights = getBranchWeights()) {
    printer << " [";
    bool first = true;
    for (Attribute weight : weights->getValue()) {
      if (!first)
        printer << ", ";
      first = false;
      // Integer weights are written without a type because parse supplies i32 itself. Any other
      // attribute is written whole, so that an operation that has not passed verification can
      // still be shown.
      if (auto value = tarn::dyn_cast<IntegerAttr>(weight))
        printer << value.getValue().getSExtValue();
      else
        printer.printAttribute(weight);
    }
    printer << "]";
  }
  printer << ", ";
  printer.printSuccessorAndUseList(getTrueTarget(), getTrueTargetOperands());
  printer << ", ";
  printer.printSuccessorAndUseList(getFalseTarget(), getFalseTargetOperands());
  // The weights are already in the brackets and the segment sizes follow from the two operand
  // lists, so only the discardable attributes are left to write.
  printer.printOptionalAttrDict((*this)->getDiscardableAttrs());
}

//===----------------------------------------------------------------------===//
// spirv.Return, spirv.ReturnValue, spirv.Unreachable
//===----------------------------------------------------------------------===//

// The enclosing function checks its returns against its signature (FuncOp's
// body check), so a return checks nothing of its own.
tarn::LogicalResult ReturnOp::verify() { return tarn::success(); }

tarn::LogicalResult ReturnValueOp::verify() { return tarn::success(); }

// Control cannot fail to reach the entry block; whether another block has
// predecessors is not examined.
tarn::LogicalResult UnreachableOp::verify() {
  // An operation that is not inside a block yet has no block to examine and passes.
  Block *block = (*this)->getBlock();
  if (block && block->isEntryBlock())
    return emitOpError("cannot be used in reachable block");
  return tarn::success();
}

//===----------------------------------------------------------------------===//
// spirv.Switch
//===----------------------------------------------------------------------===//

namespace {

// The literals of `values` as a vector of the selector's type; none for no values.
DenseIntElementsAttr makeLiterals(Type selectorType, tarn::ArrayRef<tarn::APInt> values) {
  // A switch with only a default target is represented by a null attribute and not by a vector of
  // length zero. SwitchOp::verify and the printer both test for that null. Three values with an
  // i32 selector give a vector of three i32 elements.
  if (values.empty())
    return {};
  auto type = VectorType::get({static_cast<int64_t>(values.size())}, selectorType);
  return tarn::cast<DenseIntElementsAttr>(DenseElementsAttr::get(type, values));
}

DenseIntElementsAttr makeLiterals(Type selectorType, tarn::ArrayRef<int32_t> values) {
  if (values.empty())
    return {};
  auto type = VectorType::get({static_cast<int64_t>(values.size())}, selectorType);
  return tarn::cast<DenseIntElementsAttr>(DenseElementsAttr::get(type, values));
}

// `(%a, %b : i32, f32)` after a case target, or nothing.
tarn::ParseResult parseOptionalTargetOperands(OpAsmParser &parser,
                                              tarn::SmallVectorImpl<OpAsmParser::UnresolvedOperand> &operands,
                                              tarn::SmallVectorImpl<Type> &types, bool allowResultNumber) {
  // A missing parenthesis is a success that leaves both lists untouched, so the target simply
  // forwards nothing.
  if (tarn::failed(parser.parseOptionalLParen()))
    return tarn::success();
  // The opening parenthesis has been consumed above and the closing one is read after the types,
  // so the operand list itself is parsed without a delimiter.
  if (parser.parseOperandList(operands, OpAsmParser::Delimiter::None, allowResultNumber) ||
      parser.parseColonTypeList(types) || parser.parseRParen())
    return tarn::failure();
  return tarn::success();
}

// A case value as the framework reads integers, also taking the unsigned
// 64-bit values that the printer writes for 64-bit selectors, cut to (or
// sign-extended to) the selector's width.
tarn::ParseResult parseCaseValue(OpAsmParser &parser, unsigned width, tarn::APInt &value) {
  // Taken before the number is read, so that both errors below point at its start and not behind
  // it.
  tarn::SMLoc loc = parser.getCurrentLocation();
  tarn::APInt parsed;
  // There are three outcomes: no integer at all, which gets its message here; an integer that
  // failed to parse, which is passed on as a failure; and a value to be range-checked.
  tarn::OptionalParseResult result = parser.parseOptionalInteger(parsed);
  if (!result.has_value())
    return parser.emitError(loc, "expected integer value");
  if (tarn::failed(*result))
    return tarn::failure();
  // Accepts the signed 64-bit range and also the non-negative values up to 2^64 - 1. So -1 passes
  // the first test, 18446744073709551615 passes the second, and 18446744073709551616 needs 65 bits
  // and is refused.
  bool fits = parsed.isSignedIntN(64) || (!parsed.isNegative() && parsed.isIntN(64));
  if (!fits)
    return parser.emitError(loc, "integer value too large");
  // The value is brought to 64 bits first, whatever width the parser chose, and then to the
  // selector's width. With an 8-bit selector, -1 becomes 0xFF and 300 (0x12C) becomes 0x2C, which
  // is 44.
  tarn::APInt bits = parsed.sextOrTrunc(64);
  value = width <= 64 ? bits.trunc(width) : bits.sext(width);
  return tarn::success();
}

} // namespace

// Only the argument order differs from the overload it calls: here each block stands next to its
// operands, there the operands come first and the blocks last.
void SwitchOp::build(OpBuilder &builder, OperationState &state, Value selector, Block *defaultTarget,
                     ValueRange defaultOperands, DenseIntElementsAttr literals, BlockRange targets,
                     tarn::ArrayRef<ValueRange> targetOperands) {
  build(builder, state, selector, defaultOperands, targetOperands, literals, defaultTarget, targets);
}

// The literal type is taken from the selector, so the type comparison in verify holds by
// construction.
void SwitchOp::build(OpBuilder &builder, OperationState &state, Value selector, Block *defaultTarget,
                     ValueRange defaultOperands, tarn::ArrayRef<tarn::APInt> literals, BlockRange targets,
                     tarn::ArrayRef<ValueRange> targetOperands) {
  build(builder, state, selector, defaultOperands, targetOperands, makeLiterals(selector.getType(), literals),
        defaultTarget, targets);
}

void SwitchOp::build(OpBuilder &builder, OperationState &state, Value selector, Block *defaultTarget,
                     ValueRange defaultOperands, tarn::ArrayRef<int32_t> literals, BlockRange targets,
                     tarn::ArrayRef<ValueRange> targetOperands) {
  build(builder, state, selector, defaultOperands, targetOperands, makeLiterals(selector.getType(), literals),
        defaultTarget, targets);
}

// The other switch builders in this group end up here. It turns one operand range per case into a
// flat list plus a list of lengths: the cases (a, b), () and (c) become the operands a, b, c with
// the segments 2, 0, 1.
void SwitchOp::build(OpBuilder &builder, OperationState &state, Value selector, ValueRange defaultOperands,
                     tarn::ArrayRef<ValueRange> targetOperands, DenseIntElementsAttr literals, Block *defaultTarget,
                     BlockRange caseTargets) {
  tarn::SmallVector<int32_t, 4> segments;
  tarn::SmallVector<Value, 8> flatTargetOperands;
  for (ValueRange operands : targetOperands) {
    // A case without operands still records a 0, because verify expects as many segments as there
    // are case targets.
    segments.push_back(static_cast<int32_t>(operands.size()));
    flatTargetOperands.append(operands.begin(), operands.end());
  }
  build(builder, state, selector, defaultOperands, ValueRange(flatTargetOperands), literals,
        builder.getDenseI32ArrayAttr(segments), defaultTarget, caseTargets);
}

void SwitchOp::build(OpBuilder &builder, OperationState &state, TypeRange resultTypes, Value selector,
                     ValueRange defaultOperands, tarn::ArrayRef<ValueRange> targetOperands,
                     DenseIntElementsAttr literals, Block *defaultTarget, BlockRange caseTargets) {
  build(builder, state, selector, defaultOperands, targetOperands, literals, defaultTarget, caseTargets);
  // The result types are appended after the shared builder has filled in the rest of the state.
  state.addTypes(resultTypes);
}

// Replaces the stored lengths only and moves no operands. Whoever changes the case targets or
// their operands has to keep the two in step, with one segment per target.
void SwitchOp::setCaseOperandSegments(tarn::ArrayRef<int32_t> segments) {
  getProperties().case_operand_segments = DenseI32ArrayAttr::get(getContext(), segments);
}

// Successor 0 is the default target and successor i + 1 is case i, so index 3 yields the operands
// of cases[2]. An index beyond the segments gets an empty range instead of an access out of
// bounds.
SuccessorOperands SwitchOp::getSuccessorOperands(unsigned index) {
  if (index == 0)
    return SuccessorOperands(0, getDefaultOperandsMutable());
  MutableOperandRangeRange cases = getTargetOperandsMutable();
  if (index - 1 < cases.size())
    return SuccessorOperands(0, cases[index - 1]);
  return SuccessorOperands(0, getOperandsAfterTheCases());
}

tarn::SmallVector<SuccessorOperands, 2> SwitchOp::getAllSuccessorOperands() {
  tarn::SmallVector<SuccessorOperands, 2> all;
  all.push_back(SuccessorOperands(0, getDefaultOperandsMutable()));
  for (MutableOperandRange &range : getTargetOperandsMutable().getRanges())
    all.push_back(SuccessorOperands(0, std::move(range)));
  // Segments and case targets that do not pair up (refused by the verifier)
  // are taken as getSuccessorOperands takes them, one successor each.
  unsigned numSuccessors = (*this)->getNumSuccessors();
  // The list now holds the default plus one entry per segment. With three successors, four
  // segments give five entries that are cut to three, and one segment gives two entries that are
  // padded with one empty range.
  while (all.size() > numSuccessors)
    all.pop_back();
  while (all.size() < numSuccessors)
    all.push_back(SuccessorOperands(0, getOperandsAfterTheCases()));
  return all;
}

// The empty range after the cases' operands: what a case target without an
// operand segment (refused by the verifier) forwards.
MutableOperandRange SwitchOp::getOperandsAfterTheCases() {
  // The pair is a start position and a length, so their sum is the position just after that
  // operand group. A group starting at 3 with length 4 gives an empty range at 7.
  auto targets = getQYTOperandIndexAndLength(2);
  return MutableOperandRange(getOperation(), targets.first + targets.second, 0);
}

// Picks the target when the selector's value is known as a constant. Null means that no target can
// be determined, which callers must keep apart from the default target returned when no literal
// matches.
Block *SwitchOp::getSuccessorForOperands(tarn::ArrayRef<Attribute> operands) {
  std::optional<DenseIntElementsAttr> literals = getLiterals();
  // Tested before the selector, because without cases control goes to the default target even if
  // the selector's value is unknown.
  if (!literals)
    return getDefaultTarget();
  // The operand list may be empty and its first entry may be null or no integer. All of these
  // count as an unknown selector.
  auto selector = tarn::dyn_cast_or_null<IntegerAttr>(operands.empty() ? Attribute() : operands.front());
  if (!selector)
    return nullptr;
  tarn::APInt value = selector.getValue();
  for (int64_t i = 0, e = literals->getNumElements(); i != e; ++i) {
    tarn::APInt literal = literals->getElementAPInt(i);
    // The widths are compared first so that the equality only sees values of one width. The first
    // matching literal wins if there are duplicates. The index is shifted by one because successor
    // 0 is the default, and a literal without a successor gives null.
    if (literal.getBitWidth() == value.getBitWidth() && literal == value)
      return static_cast<unsigned>(i + 1) < (*this)->getNumSuccessors() ? (*this)->getSuccessor(i + 1) : nullptr;
  }
  return getDefaultTarget();
}

// The case values are compared with the case targets, and the operand
// segments too: a target without its segment has no operands to print, and
// without literals the syntax could not write the targets at all.
tarn::LogicalResult SwitchOp::verify() {
  unsigned numTargets = getCaseTargets().size();
  std::optional<DenseIntElementsAttr> literals = getLiterals();
  // A missing attribute stands for zero literals. This branch does not return on success, so the
  // segment count is still checked below and has to be zero as well.
  if (!literals) {
    if (numTargets != 0)
      return emitOpError("number of literals (0) should match number of targets (") << numTargets << ")";
  } else {
    Type selectorType = getSelector().getType();
    Type literalType = literals->getType().getElementType();
    // Comparing the types also fixes the width of the literals, which getSuccessorForOperands
    // needs in order to find a match.
    if (selectorType != literalType)
      return emitOpError("'selector' type (") << selectorType << ") should match literals type (" << literalType
                                              << ")";
    int64_t numLiterals = literals->getNumElements();
    if (numLiterals != static_cast<int64_t>(numTargets))
      return emitOpError("number of literals (") << numLiterals << ") should match number of targets (" << numTargets
                                                 << ")";
  }
  size_t numSegments = getCaseOperandSegmentsAttr().size();
  if (numSegments != numTargets)
    return emitOpError("number of case operand segments (") << numSegments << ") should match number of targets ("
                                                            << numTargets << ")";
  return tarn::success();
}

// Reads text such as `default: ^bb1(%a : i32), 5: ^bb2, 7: ^bb3(%b : f32)`. The operands of all
// the cases go into one shared list, here just %b, and the segments 0 and 1 tell which case owns
// how many.
tarn::ParseResult SwitchOp::parseSwitchOpCases(
    OpAsmParser &parser, Type selectorType, Block *&defaultTarget,
    tarn::SmallVectorImpl<OpAsmParser::UnresolvedOperand> &defaultOperands,
    tarn::SmallVectorImpl<Type> &defaultOperandTypes, DenseIntElementsAttr &literals,
    tarn::SmallVectorImpl<Block *> &caseTargets, tarn::SmallVectorImpl<OpAsmParser::UnresolvedOperand> &targetOperands,
    tarn::SmallVectorImpl<Type> &targetOperandTypes, DenseI32ArrayAttr &caseOperandSegments) {
  if (parser.parseKeyword("default") || parser.parseColon() || parser.parseSuccessor(defaultTarget) ||
      parseOptionalTargetOperands(parser, defaultOperands, defaultOperandTypes, /*allowResultNumber=*/false))
    return tarn::failure();

  // The selector's type has to be known before the cases are read, since its width decides how
  // each literal is stored.
  unsigned width = tarn::cast<IntegerType>(selectorType).getWidth();
  tarn::SmallVector<tarn::APInt, 4> values;
  tarn::SmallVector<int32_t, 4> segments;
  while (tarn::succeeded(parser.parseOptionalComma())) {
    tarn::APInt value;
    Block *target = nullptr;
    // The shared list keeps growing from case to case, so a case's segment is the difference in
    // size: 2 operands before and 5 after give a segment of 3.
    size_t operandsBefore = targetOperands.size();
    if (parseCaseValue(parser, width, value) || parser.parseColon() || parser.parseSuccessor(target) ||
        parseOptionalTargetOperands(parser, targetOperands, targetOperandTypes, /*allowResultNumber=*/true))
      return tarn::failure();
    // The three lists grow together, and only once the whole case has been read, so they have
    // equal lengths when the loop ends.
    values.push_back(value);
    caseTargets.push_back(target);
    segments.push_back(static_cast<int32_t>(targetOperands.size() - operandsBefore));
  }
  // Without cases the literals become null while the segments become an empty array. Verify
  // accepts that combination for a switch that has only a default target.
  literals = makeLiterals(selectorType, values);
  caseOperandSegments = parser.getBuilder().getDenseI32ArrayAttr(segments);
  return tarn::success();
}

void SwitchOp::printSwitchOpCases(OpAsmPrinter &printer, Operation *, Type, Block *defaultTarget,
                                  OperandRange defaultOperands, TypeRange, DenseIntElementsAttr literals,
                                  SuccessorRange caseTargets, OperandRange targetOperands, TypeRange,
                                  DenseI32ArrayAttr caseOperandSegments) {
  printer.printNewline();
  printer << "  default: ";
  printer.printSuccessorAndUseList(defaultTarget, defaultOperands);
  // With no cases the text ends right after the default target, without the closing line break
  // that follows a list of cases.
  if (!literals)
    return;
  // A verified switch has a target and an operand segment per case; the
  // bounds keep an unverified one printable.
  tarn::ArrayRef<int32_t> segments;
  if (caseOperandSegments)
    segments = caseOperandSegments.asArrayRef();
  // Start is the position of the current case's first operand in the flat list, and it advances by
  // the length of each printed case.
  unsigned start = 0, numOperands = static_cast<unsigned>(targetOperands.size());
  int64_t numCases = std::min<int64_t>(literals.getNumElements(), static_cast<int64_t>(caseTargets.size()));
  for (int64_t i = 0; i != numCases; ++i) {
    unsigned length = static_cast<size_t>(i) < segments.size() ? static_cast<unsigned>(segments[i]) : 0u;
    // Clamping keeps the slice within the operands: segments 2 and 3 over four operands print as 2
    // and 2. As start grows only by clamped lengths, it cannot pass numOperands and the
    // subtraction cannot wrap around.
    length = std::min(length, numOperands - start);
    printer << ",";
    printer.printNewline();
    // Literals are written as unsigned numbers, so an i32 case of -1 appears as 4294967295. The
    // parser accepts that and cuts it to 32 bits, which gives the same bits back.
    printer << "  " << literals.getElementAPInt(i).getLimitedValue() << ": ";
    printer.printSuccessorAndUseList(caseTargets[i], targetOperands.slice(start, length));
    start += length;
  }
  printer.printNewline();
}

//===----------------------------------------------------------------------===//
// spirv.FunctionCall
//===----------------------------------------------------------------------===//

void FunctionCallOp::build(OpBuilder &builder, OperationState &state, Type returnType, FlatSymbolRefAttr callee,
                           ValueRange arguments) {
  // The two trailing array attributes are optional and are left null here.
  build(builder, state, returnType, callee, arguments, ArrayAttr(), ArrayAttr());
}

// Looks at the property first and falls back to a discardable attribute of the same name. The
// result is null if neither is set or if the attribute found is not a symbol reference.
CallInterfaceCallable FunctionCallOp::getCallableForCallee() {
  Attribute callee = getProperties().callee;
  if (!callee)
    callee = (*this)->getDiscardableAttr("callee");
  return tarn::dyn_cast_or_null<SymbolRefAttr>(callee);
}

void FunctionCallOp::setCalleeFromCallable(CallInterfaceCallable callee) {
  (*this)->setAttr("callee", callee.get<SymbolRefAttr>());
}

// Checks only what the operation shows by itself. Whether the number and type of the results fit
// the callee is left to verifySymbolUses, which has the symbol table to look it up.
tarn::LogicalResult FunctionCallOp::verify() {
  unsigned numResults = (*this)->getNumResults();
  if (numResults > 1)
    return emitOpError("expected callee function to have 0 or 1 result, but provided ") << numResults;
  return tarn::success();
}

// Compares the call with the callee's signature in a fixed order: the reference must exist and
// resolve to a function, and then operands and results are compared, each by number before type.
tarn::LogicalResult FunctionCallOp::verifySymbolUses(SymbolTableCollection &symbolTable) {
  FlatSymbolRefAttr calleeRef = getCalleeAttr();
  if (!calleeRef)
    return emitOpError("requires attribute 'callee'");
  auto callee = symbolTable.lookupNearestSymbolFrom<FuncOp>(getOperation(), calleeRef);
  if (!callee)
    return emitOpError("callee function '") << calleeRef.getValue() << "' not found in nearest symbol table";

  FunctionType type = callee.getFunctionType();
  uint64_t numOperands = (*this)->getNumOperands();
  if (type.getNumInputs() != numOperands)
    return emitOpError("has incorrect number of operands for callee: expected ")
           << uint64_t(type.getNumInputs()) << ", but provided " << numOperands;
  // The counts are known to be equal at this point, so the index is valid for both the signature's
  // inputs and the call's operands.
  for (unsigned i = 0, e = type.getNumInputs(); i != e; ++i)
    if ((*this)->getOperand(i).getType() != type.getInput(i))
      return emitOpError("operand type mismatch: expected operand type ")
             << type.getInput(i) << ", but provided " << (*this)->getOperand(i).getType() << " for operand number "
             << i;

  uint64_t numResults = (*this)->getNumResults();
  if (type.getNumResults() != numResults)
    return emitOpError("has incorrect number of results has for callee: expected ")
           << uint64_t(type.getNumResults()) << ", but provided " << numResults;
  // Looking at result 0 is enough because verify allows at most one result, and the equal counts
  // ensure that the signature has one too.
  if (numResults != 0 && (*this)->getResult(0).getType() != type.getResult(0))
    return emitOpError("result type mismatch: expected ")
           << type.getResult(0) << ", but provided " << (*this)->getResult(0).getType();
  return tarn::success();
}

//===----------------------------------------------------------------------===//
// spirv.Select
//===----------------------------------------------------------------------===//

// The invariants have made the two values and the result one type; a vector
// condition chooses per component, so it needs a vector result of its length.
tarn::LogicalResult SelectOp::verify() {
  // A scalar condition picks one of the two values as a whole, so it puts no demand on the shape
  // of the result.
  auto conditionType = tarn::dyn_cast<VectorType>(getCondition().getType());
  if (!conditionType)
    return tarn::success();
  auto resultType = tarn::dyn_cast<VectorType>(getResult().getType());
  if (!resultType)
    return emitOpError("result expected to be of vector type when condition is of vector type");
  // A condition of four components goes with a result of four components, whatever their element
  // type; a result of three is refused.
  if (resultType.getNumElements() != conditionType.getNumElements())
    return emitOpError("result should have the same number of elements as the condition when condition is of "
                       "vector type");
  return tarn::success();
}

// Choosing whole composites by one scalar condition came with version 1.4;
// before it the condition had to be a vector of the result's length.
std::optional<Version> SelectOp::getMinVersion() {
  // A scalar condition with a composite result needs 1.4. A scalar condition with a scalar result,
  // or a vector condition, is available from 1.0.
  if (ScalarType::classof(getCondition().getType()) && CompositeType::classof(getResult().getType()))
    return Version::V_1_4;
  return Version::V_1_0;
}

std::optional<Version> SelectOp::getMaxVersion() { return Version::V_1_6; }

// The empty lists here and in getCapabilities mean that the operation itself asks for no extension
// and no capability.
tarn::SmallVector<tarn::ArrayRef<Extension>, 1> SelectOp::getExtensions() { return {}; }

tarn::SmallVector<tarn::ArrayRef<Capability>, 1> SelectOp::getCapabilities() { return {}; }
