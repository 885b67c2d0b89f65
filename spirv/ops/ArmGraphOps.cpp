// The hand-written members of the graph operations: the graph's syntax,
// builder and signature and body checks, the outputs terminator's check
// against its graph, and the entry point's syntax and builder.
#include "spirv/SPIRVOpUtils.h"
#include "spirv/SPIRVOpsBase.h"
#include "spirv/SPIRVGraphOps.h.inc"
#include "spirv/SPIRVParsingUtils.h"

#include "vexo/IR/Builders.h"
#include "vexo/IR/OpAsmPrinter.h"
#include "vexo/IR/SymbolTable.h"

#include "tarn/SmallVector.h"

using namespace vexo;
using namespace vexo::spirv;

namespace {

// The graph around `op`: the nearest enclosing one met before any symbol
// table, or null.
GraphARMOp getEnclosingGraph(Operation *op) {
  for (Operation *parent = op->getParentOp(); parent; parent = parent->getParentOp()) {
    if (parent->hasTrait<OpTrait::SymbolTable>())
      return GraphARMOp();
    if (auto graph = tarn::dyn_cast<GraphARMOp>(parent))
      return graph;
  }
  return GraphARMOp();
}

} // namespace

//===----------------------------------------------------------------------===//
// spirv.ARM.Graph
//===----------------------------------------------------------------------===//

void GraphARMOp::build(OpBuilder &builder, OperationState &state, tarn::StringRef name, GraphType type,
                       tarn::ArrayRef<NamedAttribute> attrs, bool entryPoint) {
  state.addAttribute(vexo::SymbolTable::getSymbolAttrName(), builder.getStringAttr(name));
  state.addAttribute(getFunctionTypeAttrName(state.name), TypeAttr::get(type));
  state.attributes.append(attrs);
  state.addAttribute(getEntryPointAttrName(state.name), builder.getBoolAttr(entryPoint));
  state.addRegion();
}

// `@name(%a: T {attrs}, ...) -> (R {attrs}) attributes {...} { body }`; the
// results, the dictionary and the body may each be left out.
tarn::ParseResult GraphARMOp::parse(OpAsmParser &parser, OperationState &state) {
  Builder &builder = parser.getBuilder();
  auto makeType = [&](tarn::ArrayRef<Type> inputs, tarn::ArrayRef<Type> results) -> Type {
    return builder.getGraphType(inputs, results);
  };
  FunctionLikeAttrNames names{getFunctionTypeAttrName(state.name), getArgAttrsAttrName(state.name),
                              getResAttrsAttrName(state.name)};
  return parseFunctionLikeOp(parser, state, names, makeType, [] { return tarn::ParseResult(tarn::success()); });
}

void GraphARMOp::print(OpAsmPrinter &printer) {
  GraphType type = getFunctionType();
  printFunctionLikeOp(printer, getOperation(), getSymName(), type.getInputs(), type.getResults(), getArgAttrsAttr(),
                      getResAttrsAttr(), getBody(), [] {}, {"function_type", "arg_attrs", "res_attrs"});
}

namespace {
// The signature, or null while `function_type` holds no graph type.
GraphType getSignature(GraphARMOp graph) {
  TypeAttr type = graph.getFunctionTypeAttr();
  return type ? tarn::dyn_cast<GraphType>(type.getValue()) : GraphType();
}
} // namespace

tarn::ArrayRef<Type> GraphARMOp::getArgumentTypes() {
  GraphType type = getSignature(*this);
  return type ? type.getInputs() : tarn::ArrayRef<Type>();
}

tarn::ArrayRef<Type> GraphARMOp::getResultTypes() {
  GraphType type = getSignature(*this);
  return type ? type.getResults() : tarn::ArrayRef<Type>();
}

Region *GraphARMOp::getCallableRegion() { return getBody().empty() ? nullptr : &getBody(); }

tarn::LogicalResult GraphARMOp::verifyType() {
  if (getFunctionType().getNumResults() == 0)
    return emitOpError("there should be at least one result");
  return tarn::success();
}

namespace {

// Compares one outputs terminator with the signature of the graph whose
// body holds it.
tarn::LogicalResult verifyOutputsAgainst(GraphOutputsARMOp outputs, GraphType type) {
  if (outputs->getNumOperands() != type.getNumResults())
    return outputs.emitOpError("is returning ")
           << outputs->getNumOperands() << " value(s) but enclosing spirv.ARM.Graph requires "
           << type.getNumResults() << " result(s)";
  for (unsigned i = 0; i < type.getNumResults(); ++i) {
    Type operandType = outputs->getOperand(i).getType();
    if (operandType != type.getResult(i))
      return outputs.emitError("type of return operand ")
             << i << " (" << operandType << ") doesn't match graph result type (" << type.getResult(i) << ")";
  }
  return tarn::success();
}

} // namespace

tarn::LogicalResult GraphARMOp::verifyBody() {
  GraphType type = getFunctionType();
  for (unsigned i = 0; i < type.getNumInputs(); ++i)
    if (!tarn::isa<TensorArmType>(type.getInput(i)))
      return emitOpError("type of argument #") << i << " must be a TensorArmType, but got " << type.getInput(i);
  for (unsigned i = 0; i < type.getNumResults(); ++i)
    if (!tarn::isa<TensorArmType>(type.getResult(i)))
      return emitOpError("type of result #") << i << " must be a TensorArmType, but got " << type.getResult(i);

  if (!getBody().empty()) {
    Block &entry = getBody().front();
    if (entry.getNumArguments() != type.getNumInputs())
      return emitOpError("entry block must have ") << type.getNumInputs() << " arguments to match graph signature";
    for (unsigned i = 0; i < type.getNumInputs(); ++i) {
      Type argumentType = entry.getArgument(i).getType();
      if (argumentType != type.getInput(i))
        return emitOpError("type of entry block argument #")
               << i << "(" << argumentType << ") must match the type of the corresponding argument in "
               << "graph signature(" << type.getInput(i) << ")";
    }
  }

  WalkResult walked = getOperation()->walk([&](GraphOutputsARMOp outputs) {
    return tarn::failed(verifyOutputsAgainst(outputs, type)) ? WalkResult::interrupt() : WalkResult::advance();
  });
  return tarn::failure(walked.wasInterrupted());
}

//===----------------------------------------------------------------------===//
// spirv.ARM.GraphOutputs
//===----------------------------------------------------------------------===//

// Checked against the graph around it, the nearest one: a terminator of a
// region nested in the body hands back the graph's results as well, which
// is what the graph's own body check compares it with.
tarn::LogicalResult GraphOutputsARMOp::verify() {
  GraphARMOp graph = getEnclosingGraph(getOperation());
  // Verified on its own, the terminator may sit in a graph that is itself
  // broken; without a signature there is nothing to compare with.
  GraphType type = graph ? getSignature(graph) : GraphType();
  if (!type)
    return tarn::success();
  tarn::StringRef name = graph.getSymNameAttr() ? graph.getSymNameAttr().getValue() : tarn::StringRef();
  unsigned count = (*this)->getNumOperands();
  if (count != type.getNumResults())
    return emitOpError("has ") << count << " operands, but enclosing  spirv.ARM.Graph (@" << name
                               << ") returns " << type.getNumResults();
  for (unsigned i = 0; i < type.getNumResults(); ++i) {
    Type operandType = (*this)->getOperand(i).getType();
    if (operandType != type.getResult(i))
      return emitError("type of return operand ")
             << i << " (" << operandType << ") doesn't match  spirv.ARM.Graph result type (" << type.getResult(i)
             << ") in graph @" << name;
  }
  return tarn::success();
}

//===----------------------------------------------------------------------===//
// spirv.ARM.GraphEntryPoint
//===----------------------------------------------------------------------===//

void GraphEntryPointARMOp::build(OpBuilder &builder, OperationState &state, GraphARMOp graph,
                                 tarn::ArrayRef<Attribute> interfaceVars) {
  if (!graph)
    vexo::detail::reportFatalNullBuildOp(state, "graph");
  build(builder, state, SymbolRefAttr::get(graph.getOperation()), builder.getArrayAttr(interfaceVars));
}

// `@graph, @in0, @out0 {attrs}`: the graph, the interface variables and the
// discardable attributes, which the dictionary carries so that printing and
// reading keeps them. An interface entry may be a nested reference: nothing
// refuses one, so what a builder made reads back.
tarn::ParseResult GraphEntryPointARMOp::parse(OpAsmParser &parser, OperationState &state) {
  FlatSymbolRefAttr graph;
  if (parser.parseAttribute(graph, Type(), AttrNames::kFnNameAttrName, state.attributes))
    return tarn::failure();
  tarn::SmallVector<Attribute, 4> interfaceVars;
  if (tarn::succeeded(parser.parseOptionalComma())) {
    tarn::ParseResult parsed = parser.parseCommaSeparatedList([&]() -> tarn::ParseResult {
      SymbolRefAttr symbol;
      if (parser.parseAttribute(symbol, Type()))
        return tarn::failure();
      interfaceVars.push_back(symbol);
      return tarn::success();
    });
    if (parsed)
      return tarn::failure();
  }
  state.addAttribute("interface", parser.getBuilder().getArrayAttr(interfaceVars));
  return parseCheckedAttrDict(parser, state, /*withKeyword=*/false);
}

void GraphEntryPointARMOp::print(OpAsmPrinter &printer) {
  printer << " ";
  printer.printSymbolName(getFn());
  for (Attribute element : getInterface()) {
    printer << ", ";
    printer.printAttribute(element);
  }
  printer.printOptionalAttrDict(getOperation()->getDiscardableAttrs());
}
