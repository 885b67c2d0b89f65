// The hand-written members of the structured control-flow constructs: the
// syntax, builders, block accessors and region checks of the loop and the
// selection, the if-then build, and the merge's build without operands.
#include "spirv/SPIRVOpUtils.h"
#include "spirv/SPIRVOpsBase.h"
#include "spirv/SPIRVControlFlowOps.h.inc"
#include "spirv/SPIRVStructuredControlFlowOps.h.inc"
#include "spirv/SPIRVParsingUtils.h"

#include "vexo/IR/Builders.h"
#include "vexo/IR/OpAsmPrinter.h"

#include <optional>
#include <string>

using namespace vexo;
using namespace vexo::spirv;

//===----------------------------------------------------------------------===//
// What the loop and the selection share
//===----------------------------------------------------------------------===//

namespace {

// The first "spirv.vexo.merge" among the operations directly in the region's
// blocks (not those nested in their regions), in region order; null if none.
MergeOp findFirstMerge(Region &region) {
  for (Block &block : region)
    for (Operation &op : block)
      if (auto merge = tarn::dyn_cast<MergeOp>(&op))
        return merge;
  return MergeOp();
}

bool holdsOneOp(Block &block) { return !block.empty() && &block.front() == &block.back(); }

// Whether the block holds exactly one operation and it is a merge.
bool isMergeBlock(Block &block) { return holdsOneOp(block) && tarn::isa<MergeOp>(block.front()); }

// The control between the parentheses: one keyword, or several joined by
// `|` as the printer writes a set of more than one bit, stored as the
// control attribute under `controlName`.
template <typename ControlAttr, typename Control>
tarn::ParseResult parseControlKeywords(OpAsmParser &parser, OperationState &state, tarn::StringRef controlName) {
  tarn::SMLoc loc = parser.getCurrentLocation();
  std::string text;
  do {
    tarn::StringRef keyword;
    if (parser.parseKeyword(&keyword))
      return tarn::failure();
    text += text.empty() ? "" : "|";
    text += keyword.str();
  } while (tarn::succeeded(parser.parseOptionalVerticalBar()));
  std::optional<Control> control = symbolizeEnum<Control>(text);
  if (!control)
    return spirv::detail::emitInvalidSpecification(parser, loc, attributeName<Control>(), text);
  return spirv::detail::appendUniqueAttribute(parser, loc, state.attributes, controlName,
                                              ControlAttr::get(parser.getContext(), *control));
}

// The start of both constructs' syntax: `control(KEYWORD)` or nothing for
// the empty set, `-> T1, T2` for the results, `attributes {...}` for the
// discardable attributes (never an inherent one: the control is already
// stored, so the dictionary may not repeat it), and the region.
template <typename ControlAttr, typename Control>
tarn::ParseResult parseConstruct(OpAsmParser &parser, OperationState &state, tarn::StringRef controlName) {
  if (tarn::succeeded(parser.parseOptionalKeyword("control"))) {
    if (parser.parseLParen() || parseControlKeywords<ControlAttr, Control>(parser, state, controlName) ||
        parser.parseRParen())
      return tarn::failure();
  } else {
    state.addAttribute(controlName, ControlAttr::get(parser.getContext(), Control{}));
  }
  if (tarn::succeeded(parser.parseOptionalArrow()) && parser.parseTypeList(state.types))
    return tarn::failure();
  if (parser.parseOptionalAttrDictWithKeyword(state))
    return tarn::failure();
  return parser.parseRegion(*state.addRegion(), {}, /*enableNameShadowing=*/false);
}

// Both constructs' syntax: `control(KEYWORD)` unless the control is the
// empty set, then the results, the discardable attributes and the region.
// The entry block takes no arguments in a valid construct; one that was
// given some anyway prints them, so that the text still reads back.
template <typename ControlAttr> void printConstruct(OpAsmPrinter &printer, Operation *op, ControlAttr control) {
  using Control = decltype(control.getValue());
  if (control && control.getValue() != Control::None)
    printer << " control(" << stringifyEnum(control.getValue()) << ")";
  Region &body = op->getRegion(0);
  if (op->getNumResults() != 0)
    printer << " -> " << op->getResultTypes();
  printer.printOptionalAttrDictWithKeyword(op->getDiscardableAttrs());
  printer << " ";
  bool entryHasArguments = !body.empty() && body.front().getNumArguments() != 0;
  printer.printRegion(body, /*printEntryBlockArgs=*/entryHasArguments, /*printBlockTerminators=*/true,
                      /*printEmptyBlock=*/false);
}

// The checks that both constructs begin with: the last block is the merge
// block, and no other block holds a merge.
tarn::LogicalResult verifyMergeBlock(Operation *op, Region &body) {
  if (!isMergeBlock(body.back()))
    return op->emitOpError("last block must be the merge block with only one 'spirv.vexo.merge' op");
  if (hasOtherMerge(body))
    return op->emitOpError("should not have 'spirv.vexo.merge' op outside the merge block");
  return tarn::success();
}

bool hasSuccessor(Block &block, Block *target) {
  for (Block *successor : block.getSuccessors())
    if (successor == target)
      return true;
  return false;
}

} // namespace

bool vexo::spirv::hasOtherMerge(Region &region) {
  if (region.empty())
    return false;
  for (Block *block = &region.front(); block != &region.back(); block = block->getNextNode())
    for (Operation &op : *block)
      if (tarn::isa<MergeOp>(op))
        return true;
  return false;
}

bool vexo::spirv::returnTypesMatch(Region &region, Operation *construct) {
  MergeOp merge = findFirstMerge(region);
  if (!merge)
    return false;
  return merge.getOperation()->getOperandTypes() == construct->getResultTypes();
}

//===----------------------------------------------------------------------===//
// spirv.vexo.loop
//===----------------------------------------------------------------------===//

void LoopOp::build(OpBuilder &builder, OperationState &state) {
  state.addAttribute("loop_control", LoopControlAttr::get(builder.getContext(), LoopControl::None));
  state.addRegion();
}

void LoopOp::build(OpBuilder &builder, OperationState &state, LoopControl loop_control) {
  build(builder, state, TypeRange(), loop_control);
}

tarn::ParseResult LoopOp::parse(OpAsmParser &parser, OperationState &result) {
  return parseConstruct<LoopControlAttr, LoopControl>(parser, result, "loop_control");
}

void LoopOp::print(OpAsmPrinter &printer) { printConstruct(printer, getOperation(), getLoopControlAttr()); }

Block *LoopOp::getEntryBlock() { return &getBody().front(); }

Block *LoopOp::getHeaderBlock() { return getBody().front().getNextNode(); }

Block *LoopOp::getContinueBlock() { return getBody().back().getPrevNode(); }

Block *LoopOp::getMergeBlock() { return &getBody().back(); }

void LoopOp::addEntryAndMergeBlock(OpBuilder &builder) {
  OpBuilder::InsertionGuard guard(builder);
  builder.createBlock(&getBody());
  builder.createBlock(&getBody());
  MergeOp::create(builder, getLoc());
}

tarn::LogicalResult LoopOp::verifyRegions() {
  Region &body = getBody();
  if (body.empty())
    return tarn::success();
  if (tarn::failed(verifyMergeBlock(getOperation(), body)))
    return tarn::failure();
  Block &entry = body.front();
  Block *header = entry.getNextNode();
  if (!header)
    return emitOpError("must have an entry block branching to the loop header block");
  if (header == &body.back())
    return emitOpError("must have a loop header block branched from the entry block");
  if (!holdsOneOp(entry) || !tarn::isa<BranchOp>(entry.front()) || entry.getSuccessor(0) != header)
    return emitOpError("entry block must only have one 'spirv.Branch' op to the second block");
  Block *continueBlock = body.back().getPrevNode();
  if (continueBlock == header)
    return emitOpError("requires a loop continue block branching to the loop header block");
  if (!hasSuccessor(*continueBlock, header))
    return emitOpError("second to last block must be the loop continue block that branches to the loop header "
                       "block");
  for (Block *block = header->getNextNode(); block != continueBlock; block = block->getNextNode())
    if (hasSuccessor(*block, header))
      return emitOpError("can only have the entry and loop continue block branching to the loop header block");
  if (!returnTypesMatch(body, getOperation()))
    return emitOpError("result types do not match types yielded with `spirv.vexo.merge`");
  return tarn::success();
}

//===----------------------------------------------------------------------===//
// spirv.vexo.selection
//===----------------------------------------------------------------------===//

void SelectionOp::build(OpBuilder &builder, OperationState &state, SelectionControl selection_control) {
  build(builder, state, TypeRange(), selection_control);
}

tarn::ParseResult SelectionOp::parse(OpAsmParser &parser, OperationState &result) {
  return parseConstruct<SelectionControlAttr, SelectionControl>(parser, result, "selection_control");
}

void SelectionOp::print(OpAsmPrinter &printer) {
  printConstruct(printer, getOperation(), getSelectionControlAttr());
}

Block *SelectionOp::getHeaderBlock() { return &getBody().front(); }

Block *SelectionOp::getMergeBlock() { return &getBody().back(); }

void SelectionOp::addMergeBlock(OpBuilder &builder) {
  OpBuilder::InsertionGuard guard(builder);
  builder.createBlock(&getBody());
  MergeOp::create(builder, getLoc());
}

SelectionOp SelectionOp::createIfThen(Location loc, Value condition, tarn::function_ref<void(OpBuilder &)> thenBody,
                                      OpBuilder &builder) {
  SelectionOp selection = SelectionOp::create(builder, loc, SelectionControl::None);
  OpBuilder::InsertionGuard guard(builder);
  selection.addMergeBlock(builder);
  Block *mergeBlock = selection.getMergeBlock();
  Block *thenBlock = builder.createBlock(mergeBlock);
  thenBody(builder);
  BranchOp::create(builder, loc, mergeBlock);
  builder.createBlock(thenBlock);
  BranchConditionalOp::create(builder, loc, condition, thenBlock, ValueRange(), mergeBlock, ValueRange());
  return selection;
}

tarn::LogicalResult SelectionOp::verifyRegions() {
  Region &body = getBody();
  if (body.empty())
    return tarn::success();
  if (tarn::failed(verifyMergeBlock(getOperation(), body)))
    return tarn::failure();
  if (body.hasOneBlock())
    return emitOpError("must have a selection header block");
  if (!returnTypesMatch(body, getOperation()))
    return emitOpError("result types do not match types yielded with `spirv.vexo.merge`");
  return tarn::success();
}

//===----------------------------------------------------------------------===//
// spirv.vexo.merge
//===----------------------------------------------------------------------===//

void MergeOp::build(OpBuilder &, OperationState &) {}
