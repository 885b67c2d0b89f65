/*
 * Gives the spirv operations their shared placement tests, custom syntax and verification checks.
 * The placement tests climb the parent operations and give up at the first symbol table. The
 * decoration printer and parser are two halves of one syntax and must change together, as must the
 * pair for function-like operations. What a short clause cannot express stays in the printed
 * attribute dictionary. The verifying helpers report on the operation handed to them, while the
 * constant reader fails silently and leaves the wording to its caller.
 */
#include "spirv/SPIRVOpUtils.h"

#include "spirv/SPIRVOpsBase.h"
#include "spirv/SPIRVConstantOps.h.inc"
#include "spirv/SPIRVGraphOps.h.inc"
#include "spirv/SPIRVParsingUtils.h"
#include "spirv/SPIRVTypes.h"

#include "vexo/IR/BuiltinAttributes.h"
#include "vexo/IR/BuiltinTypes.h"
#include "vexo/IR/SymbolTable.h"
#include "vexo/Interfaces/FunctionImplementation.h"
#include "vexo/Interfaces/FunctionInterfaces.h"


#include <bit>
#include <optional>
#include <string>

using namespace vexo;

namespace vexo::spirv {

//===----------------------------------------------------------------------===//
// Placement
//===----------------------------------------------------------------------===//

namespace {
// Walks from `op` outwards and answers whether `matches` holds for an
// operation before the walk meets a symbol table.
template <typename PredicateT> bool isNestedWithinSymbolTable(Operation *op, PredicateT matches) {
  // The walk starts at `op` itself, so a matching operation counts as nested within itself; a null
  // `op` skips the loop.
  for (; op; op = op->getParentOp()) {
    // Tested before the predicate: an operation that is a symbol table and would also match still
    // answers false.
    if (op->hasTrait<OpTrait::SymbolTable>())
      return false;
    if (matches(op))
      return true;
  }
  return false;
}
} // namespace

bool isNestedInFunctionOpInterface(Operation *op) {
  return isNestedWithinSymbolTable(op, [](Operation *candidate) { return tarn::isa<FunctionOpInterface>(candidate); });
}

// Looks at `op` alone, with no walk outwards; null gives false.
bool isDirectInModuleLikeOp(Operation *op) { return op && op->hasTrait<OpTrait::SymbolTable>(); }

bool isNestedInGraphARMOpInterface(Operation *op) {
  return isNestedWithinSymbolTable(op, [](Operation *candidate) { return tarn::isa<GraphARMOp>(candidate); });
}

//===----------------------------------------------------------------------===//
// Variable decorations
//===----------------------------------------------------------------------===//

const VariableDecorationNames &getVariableDecorationNames() {
  // Made once and kept for the rest of the run. printVariableDecorations puts references to these
  // strings in a list owned by its caller, which outlives that call, so names built locally there
  // would be left dangling.
  static const VariableDecorationNames names{getDecorationString(Decoration::DescriptorSet),
                                             getDecorationString(Decoration::Binding),
                                             getDecorationString(Decoration::BuiltIn)};
  return names;
}

namespace {
// What the bind clause reads back: a signless 32-bit integer.
IntegerAttr getBindNumber(Operation *op, tarn::StringRef name) {
  auto number = op->getAttrOfType<IntegerAttr>(name);
  // A number of another width, say `3 : i64`, gives null, so the printer leaves it in the
  // dictionary with its type.
  return number && number.getType().isSignlessInteger(32) ? number : IntegerAttr();
}

// A decoration on an operation: the inherent attribute where the name is
// inherent (even when absent), the discardable one otherwise.
Attribute lookupDecoration(Operation *op, Decoration decoration) {
  std::string name = getDecorationString(decoration);
  if (std::optional<Attribute> inherent = op->getInherentAttr(name))
    return *inherent;
  return op->getDiscardableAttr(name);
}
} // namespace

tarn::ParseResult parseVariableDecorations(OpAsmParser &parser, OperationState &state) {
  const VariableDecorationNames &names = getVariableDecorationNames();
  // The clause reads `bind(0, 1)`, descriptor set first. Passing `i32` as the expected type lets
  // the bare numbers stand without a suffix.
  if (tarn::succeeded(parser.parseOptionalKeyword("bind"))) {
    Type i32 = parser.getBuilder().getIntegerType(32);
    Attribute set, binding;
    if (parser.parseLParen() || parser.parseAttribute(set, i32, names.descriptorSet, state.attributes) ||
        parser.parseComma() || parser.parseAttribute(binding, i32, names.binding, state.attributes) ||
        parser.parseRParen())
      return tarn::failure();
  }
  // The built-in clause may follow a bind clause: the printer writes both.
  tarn::StringRef builtInName = names.builtIn;
  if (tarn::succeeded(parser.parseOptionalKeyword(builtInName))) {
    StringAttr builtIn;
    if (parser.parseLParen() || parser.parseAttribute(builtIn, Type(), builtInName, state.attributes) ||
        parser.parseRParen())
      return tarn::failure();
  }
  return parser.parseOptionalAttrDict(state);
}

void printVariableDecorations(Operation *op, OpAsmPrinter &printer,
                              tarn::SmallVectorImpl<tarn::StringRef> &elidedAttrs) {
  tarn::raw_ostream &os = printer.getStream();
  const VariableDecorationNames &names = getVariableDecorationNames();
  tarn::StringRef setName = names.descriptorSet;
  tarn::StringRef bindingName = names.binding;
  IntegerAttr set = getBindNumber(op, setName);
  IntegerAttr binding = getBindNumber(op, bindingName);
  // The clause needs both numbers. With just one of them neither name is elided, and the
  // dictionary below prints the one present.
  if (set && binding) {
    elidedAttrs.push_back(setName);
    elidedAttrs.push_back(bindingName);
    os << " bind(" << set.getInt() << ", " << binding.getInt() << ")";
  }
  tarn::StringRef builtInName = names.builtIn;
  if (auto builtIn = op->getAttrOfType<StringAttr>(builtInName)) {
    os << " " << builtInName << "(";
    printer.printString(builtIn.getValue());
    os << ")";
    elidedAttrs.push_back(builtInName);
  }
  printer.printOptionalAttrDict(op, elidedAttrs);
}

// Takes the type a variable holds, not that of the pointer to it. An array is judged by its
// element type. If the result is a pointer into PhysicalStorageBuffer, exactly one of the two
// aliasing decorations must be present; every other type passes.
tarn::LogicalResult verifyPhysicalStorageBufferDecorations(Operation *op, Type varType) {
  auto pointer = tarn::dyn_cast<PointerType>(varType);
  if (auto array = tarn::dyn_cast<ArrayType>(varType))
    pointer = tarn::dyn_cast<PointerType>(array.getElementType());
  if (!pointer || pointer.getStorageClass() != StorageClass::PhysicalStorageBuffer)
    return tarn::success();
  bool aliased = bool(lookupDecoration(op, Decoration::AliasedPointer));
  bool restricted = bool(lookupDecoration(op, Decoration::RestrictPointer));
  if (!aliased && !restricted)
    return op->emitOpError() << " with physical buffer pointer must be decorated either 'AliasedPointer' or "
                                "'RestrictPointer'";
  if (aliased && restricted)
    return op->emitOpError() << " with physical buffer pointer must have exactly one aliasing decoration";
  return tarn::success();
}

//===----------------------------------------------------------------------===//
// Verification helpers
//===----------------------------------------------------------------------===//

uint32_t getBitWidth(Type type) {
  // Pointers count as 64 bits and vectors as the sum of their elements: `vector<4xf32>` gives 4 *
  // 32 = 128. A type of no other known kind gives 0.
  if (tarn::isa<PointerType>(type))
    return 64;
  if (type.isIntOrFloat())
    return type.getIntOrFloatBitWidth();
  if (auto vector = tarn::dyn_cast<VectorType>(type))
    return uint32_t(vector.getNumElements()) * getBitWidth(vector.getElementType());
  return 0;
}

// Fails without a message when `op` is null, is no ConstantOp or holds no integer; `value` is then
// left as it was.
tarn::LogicalResult extractValueFromConstOp(Operation *op, int32_t &value) {
  auto constant = tarn::dyn_cast_or_null<ConstantOp>(op);
  if (!constant)
    return tarn::failure();
  auto integer = tarn::dyn_cast_or_null<IntegerAttr>(constant.getValue());
  if (!integer)
    return tarn::failure();
  // An unsigned type's bits read zero-extended (`128 : ui8` is 128), every
  // other type's sign-extended (`-128 : i8` is -128); a wider value is cut
  // to its low 32 bits.
  tarn::APInt bits = integer.getValue();
  // Both calls leave exactly 32 bits: `4294967301 : i64`, which is 2^32 + 5, becomes 5.
  tarn::APInt low = integer.getType().isUnsignedInteger() ? bits.zextOrTrunc(32) : bits.sextOrTrunc(32);
  value = int32_t(uint32_t(low.getZExtValue()));
  return tarn::success();
}

tarn::MaybeAlign toMaybeAlign(std::optional<uint32_t> alignment) {
  // Zero is no power of two, so like 12 or an absent value it gives no alignment, while 16 is
  // kept.
  if (!alignment || !tarn::isPowerOf2_64(*alignment))
    return tarn::MaybeAlign();
  return tarn::MaybeAlign(*alignment);
}

// An absent operand passes. A block argument has no defining operation and so fails as a
// non-constant.
tarn::LogicalResult verifyClusterSize(Operation *op, Value clusterSize) {
  if (!clusterSize)
    return tarn::success();
  int32_t size = 0;
  if (tarn::failed(extractValueFromConstOp(clusterSize.getDefiningOp(), size)))
    return op->emitOpError("cluster size operand must come from a constant op");
  // Exactly one of the 32 bits is set: bit 31 alone counts, zero does not.
  uint32_t x = uint32_t(size);
  // Subtracting one flips the lowest set bit and the zeros below it, so the xor exceeds x - 1 just
  // when no higher bit is set. For 8, 8 ^ 7 = 15 is above 7; for 6, 6 ^ 5 = 3 is not above 5; for
  // 0 both sides are 0xFFFFFFFF.
  if (!((x ^ (x - 1)) > x - 1))
    return op->emitOpError("cluster size operand must be a power of two");
  return tarn::success();
}

tarn::LogicalResult verifyMemorySemantics(Operation *op, MemorySemantics semantics) {
  constexpr MemorySemantics orderings = MemorySemantics::Acquire | MemorySemantics::Release |
                                        MemorySemantics::AcquireRelease | MemorySemantics::SequentiallyConsistent;
  // The mask drops unrelated bits first. No ordering bit counts 0 and passes; Acquire together
  // with Release counts 2 and is refused, since AcquireRelease is a bit of its own.
  if (std::popcount(uint32_t(semantics & orderings)) <= 1)
    return tarn::success();
  return op->emitError("expected at most one of these four memory constraints to be set: `Acquire`, "
                       "`Release`,`AcquireRelease` or `SequentiallyConsistent`");
}

tarn::LogicalResult verifyFloatIntegerBuiltin(Operation *op, Type floatType, Type integerType) {
  bool floatIsScalar = tarn::isa<FloatType>(floatType);
  bool integerIsScalar = tarn::isa<IntegerType>(integerType);
  // Keeps `f32` with `vector<1xi32>` from slipping through the test below, where both would count
  // one element.
  if (floatIsScalar != integerIsScalar)
    return op->emitOpError("operands must both be scalars or vectors");
  auto elementCount = [](Type type) -> uint32_t {
    if (auto vector = tarn::dyn_cast<VectorType>(type))
      return uint32_t(vector.getNumElements());
    return 1;
  };
  if (elementCount(floatType) != elementCount(integerType))
    return op->emitOpError("operands must have the same number of elements");
  return tarn::success();
}

// Called once the opening parenthesis is consumed; reads `%a, %b) {attrs} : (f32, i32) -> f32`.
// The operands are resolved last because their types come from the function type at the end.
tarn::ParseResult parseGenericFormAfterParen(OpAsmParser &parser, OperationState &state, tarn::SMLoc loc) {
  tarn::SmallVector<OpAsmParser::UnresolvedOperand, 4> operands;
  Type type;
  if (parser.parseOperandList(operands) || parser.parseRParen() || parser.parseOptionalAttrDict(state.attributes) ||
      parser.parseColon() || parser.parseType(type))
    return tarn::failure();
  auto functionType = tarn::dyn_cast<FunctionType>(type);
  if (!functionType)
    return parser.emitError(loc, "expected function type");
  if (parser.resolveOperands(operands, functionType.getInputs(), loc, state.operands))
    return tarn::failure();
  state.addTypes(functionType.getResults());
  return tarn::success();
}

// Reads the symbol name, the signature, whatever `parseAfterSignature` takes, the dictionary and
// the body, in that order. `makeType` lets each caller store its own kind of function type built
// from the inputs and results.
tarn::ParseResult
parseFunctionLikeOp(OpAsmParser &parser, OperationState &state, FunctionLikeAttrNames names,
                    tarn::function_ref<Type(tarn::ArrayRef<Type>, tarn::ArrayRef<Type>)> makeType,
                    tarn::function_ref<tarn::ParseResult()> parseAfterSignature) {
  StringAttr name;
  if (parser.parseSymbolName(name, SymbolTable::getSymbolAttrName(), state.attributes))
    return tarn::failure();

  tarn::SmallVector<OpAsmParser::Argument, 4> arguments;
  tarn::SmallVector<Type, 1> resultTypes;
  tarn::SmallVector<DictionaryAttr, 1> resultAttrs;
  bool isVariadic = false;
  if (function_interface_impl::parseFunctionSignatureWithArguments(parser, /*allowVariadic=*/false, arguments,
                                                                   isVariadic, resultTypes, resultAttrs))
    return tarn::failure();
  tarn::SmallVector<Type, 4> argumentTypes;
  for (const OpAsmParser::Argument &argument : arguments)
    argumentTypes.push_back(argument.type);
  state.addAttribute(names.type, TypeAttr::get(makeType(argumentTypes, resultTypes)));
  if (parseAfterSignature())
    return tarn::failure();

  // The signature's argument and result attributes are stored first, so
  // that the dictionary cannot repeat them (nor what the syntax gave).
  call_interface_impl::addArgAndResultAttrs(parser.getBuilder(), state, arguments, resultAttrs, names.argAttrs,
                                            names.resAttrs);
  if (parseCheckedAttrDict(parser, state, /*withKeyword=*/true))
    return tarn::failure();

  Region *body = state.addRegion();
  // A missing region is no error: the operation keeps an empty one and is a declaration. Otherwise
  // the signature's arguments become those of the entry block.
  tarn::OptionalParseResult parsed = parser.parseOptionalRegion(*body, arguments, /*enableNameShadowing=*/false);
  return parsed.has_value() ? *parsed : tarn::success();
}

void printFunctionLikeOp(OpAsmPrinter &printer, Operation *op, tarn::StringRef name, tarn::ArrayRef<Type> inputs,
                         tarn::ArrayRef<Type> results, ArrayAttr argAttrs, ArrayAttr resAttrs, Region &body,
                         tarn::function_ref<void()> printAfterSignature, tarn::ArrayRef<tarn::StringRef> elided) {
  printer << " ";
  printer.printSymbolName(name);
  call_interface_impl::printFunctionSignature(printer, inputs, argAttrs, /*isVariadic=*/false, results, resAttrs,
                                              &body, /*printEmptyResult=*/false);
  printAfterSignature();
  function_interface_impl::printFunctionAttributes(printer, op, elided);
  // A declaration prints no braces at all, which is how the parser tells it from a function with a
  // body.
  if (body.empty())
    return;
  printer << " ";
  // The entry block's arguments already stand in the signature, so they are not printed a second
  // time.
  printer.printRegion(body, /*printEntryBlockArgs=*/false, /*printBlockTerminators=*/true,
                      /*printEmptyBlock=*/false);
}

} // namespace vexo::spirv
