// The hand-written members of the composite operations: the construction
// rules, the walk of a composite type along a constant index path that the
// extract and insert operations share (builder, parser and verifiers), their
// syntax, and the selector rules of the vector shuffle.
#include "spirv/SPIRVOpsBase.h"

#include "spirv/SPIRVCastAndCompositeOps.h.inc"
#include "spirv/SPIRVParsingUtils.h"

#include "vexo/IR/Builders.h"
#include "vexo/IR/OpAsmPrinter.h"

#include "tarn/SmallVector.h"

using namespace vexo;
using namespace vexo::spirv;

namespace {

//===----------------------------------------------------------------------===//
// The walk along an index path
//===----------------------------------------------------------------------===//

using ErrorFn = tarn::function_ref<InFlightDiagnostic(tarn::StringRef)>;

constexpr tarn::StringLiteral kIndicesName = "indices";

// The type that `indices` reaches inside `type`, or a null type after one
// report through `emitErrorFn`, which opens the diagnostic with the first
// piece of the message. Every index is read before any type is looked at.
Type getElementType(Type type, Attribute indices, ErrorFn emitErrorFn) {
  auto indexArray = tarn::dyn_cast_or_null<ArrayAttr>(indices);
  if (!indexArray) {
    (void)emitErrorFn("expected a 32-bit integer array attribute for 'indices'");
    return {};
  }
  if (indexArray.empty()) {
    (void)emitErrorFn("expected at least one index for spirv.CompositeExtract");
    return {};
  }
  tarn::SmallVector<int32_t, 4> path;
  path.reserve(indexArray.size());
  for (Attribute element : indexArray.getValue()) {
    auto index = tarn::dyn_cast<IntegerAttr>(element);
    if (!index) {
      emitErrorFn("expected an 32-bit integer for index, but found '") << element << "'";
      return {};
    }
    // The value as a signed 64-bit number, cut to its low 32 bits.
    path.push_back(int32_t(uint32_t(uint64_t(index.getValue().sextOrTrunc(64).getSExtValue()))));
  }
  for (int32_t index : path) {
    if (!tarn::isa<CompositeType>(type)) {
      emitErrorFn("cannot extract from non-composite type ") << type << " with index " << index;
      return {};
    }
    auto composite = tarn::cast<CompositeType>(type);
    if (composite.hasCompileTimeKnownNumElements() &&
        (index < 0 || uint32_t(index) >= composite.getNumElements())) {
      emitErrorFn("index ") << index << " out of bounds for " << type;
      return {};
    }
    type = composite.getElementType(uint32_t(index));
  }
  return type;
}

// Reports as a plain error at `location`.
Type getElementType(Type type, Attribute indices, Location location) {
  return getElementType(type, indices,
                        [&](tarn::StringRef message) -> InFlightDiagnostic { return emitError(location, message); });
}

// Reports through the parser at `location`.
Type getElementType(Type type, Attribute indices, OpAsmParser &parser, tarn::SMLoc location) {
  return getElementType(type, indices, [&](tarn::StringRef message) -> InFlightDiagnostic {
    return parser.emitError(location, message);
  });
}

// The index list and the attribute dictionary that follows it; a dictionary
// may not give `indices` a second time.
tarn::ParseResult parseIndicesAndAttrDict(OpAsmParser &parser, OperationState &state, Attribute &indices) {
  if (parser.parseAttribute(indices, kIndicesName, state.attributes) ||
      parser.parseOptionalAttrDict(state))
    return tarn::failure();
  return tarn::success();
}

void printIndicesAndAttrDict(OpAsmPrinter &printer, Operation *op, ArrayAttr indices) {
  printer << indices;
  printer.printOptionalAttrDict(op, {kIndicesName});
}

} // namespace

//===----------------------------------------------------------------------===//
// spirv.CompositeConstruct
//===----------------------------------------------------------------------===//

tarn::LogicalResult CompositeConstructOp::verify() {
  OperandRange constituents = getConstituents();
  auto resultType = tarn::cast<CompositeType>(getType());

  if (auto matrixType = tarn::dyn_cast<CooperativeMatrixType>(resultType)) {
    if (constituents.size() != 1)
      return emitOpError("has incorrect number of operands: expected ")
             << "1, but provided " << uint32_t(constituents.size());
    Type elementType = matrixType.getElementType();
    Type constituentType = constituents[0].getType();
    if (constituentType != elementType)
      return emitOpError("operand type mismatch: expected operand type ")
             << elementType << ", but provided " << constituentType;
    return tarn::success();
  }

  // A runtime array has no element count to meet: it takes the last rule.
  bool knownCount = resultType.hasCompileTimeKnownNumElements();
  uint32_t elementCount = knownCount ? resultType.getNumElements() : 0;
  if (knownCount && constituents.size() == elementCount) {
    for (auto [index, constituent] : tarn::enumerate(constituents)) {
      Type elementType = resultType.getElementType(uint32_t(index));
      if (constituent.getType() != elementType)
        return emitOpError("operand type mismatch: expected operand type ")
               << elementType << ", but provided " << constituent.getType();
    }
    return tarn::success();
  }

  auto vectorType = tarn::dyn_cast<VectorType>(resultType);
  if (!vectorType)
    return emitOpError("expected to return a vector or cooperative matrix when the number of constituents is less "
                       "than what the result needs");

  // A vector from scalars and smaller vectors of its element type.
  Type elementType = vectorType.getElementType();
  uint32_t total = 0;
  for (Value constituent : constituents) {
    Type type = constituent.getType();
    auto pieceVector = tarn::dyn_cast<VectorType>(type);
    if (!pieceVector && !type.isIntOrFloat())
      return emitOpError("operand type mismatch: expected operand to have a scalar or vector type, but provided ")
             << type;
    Type pieceElement = pieceVector ? pieceVector.getElementType() : type;
    if (pieceElement != elementType)
      return emitOpError("operand element type mismatch: expected to be ")
             << elementType << ", but provided " << pieceElement;
    total += pieceVector ? uint32_t(pieceVector.getNumElements()) : 1u;
  }
  if (total != elementCount)
    return emitOpError("has incorrect number of operands: expected ") << elementCount << ", but provided " << total;
  return tarn::success();
}

//===----------------------------------------------------------------------===//
// spirv.CompositeExtract
//===----------------------------------------------------------------------===//

// On a path the walk refuses the state stays empty: the operation that a
// `create` makes from it has no operand and no result, and fails to verify.
void CompositeExtractOp::build(OpBuilder &builder, OperationState &state, Value composite,
                               tarn::ArrayRef<int32_t> indices) {
  ArrayAttr indexAttr = builder.getI32ArrayAttr(indices);
  Type elementType = getElementType(composite.getType(), indexAttr, state.location);
  if (!elementType)
    return;
  build(builder, state, elementType, composite, indexAttr);
}

// `%composite[i, ...] {attrs} : type`; the result type is what the path
// reaches.
tarn::ParseResult CompositeExtractOp::parse(OpAsmParser &parser, OperationState &state) {
  OpAsmParser::UnresolvedOperand composite;
  if (parser.parseOperand(composite))
    return tarn::failure();
  tarn::SMLoc indicesLoc = parser.getCurrentLocation();
  Attribute indices;
  Type compositeType;
  if (parseIndicesAndAttrDict(parser, state, indices) || parser.parseColonType(compositeType) ||
      parser.resolveOperand(composite, compositeType, state.operands))
    return tarn::failure();
  Type resultType = getElementType(compositeType, indices, parser, indicesLoc);
  if (!resultType)
    return tarn::failure();
  state.addTypes(resultType);
  return tarn::success();
}

void CompositeExtractOp::print(OpAsmPrinter &printer) {
  printer << " " << getComposite();
  printIndicesAndAttrDict(printer, getOperation(), getIndices());
  printer << " : " << getComposite().getType();
}

tarn::LogicalResult CompositeExtractOp::verify() {
  Type reached = getElementType(getComposite().getType(), getIndices(), getLoc());
  if (!reached)
    return tarn::failure();
  if (reached != getType())
    return emitOpError("invalid result type: expected ") << reached << " but provided " << getType();
  return tarn::success();
}

//===----------------------------------------------------------------------===//
// spirv.CompositeInsert
//===----------------------------------------------------------------------===//

void CompositeInsertOp::build(OpBuilder &builder, OperationState &state, Value object, Value composite,
                              tarn::ArrayRef<int32_t> indices) {
  build(builder, state, composite.getType(), object, composite, builder.getI32ArrayAttr(indices));
}

// `%object, %composite[i, ...] {attrs} : T into C`; the path is walked when
// the operation is verified.
tarn::ParseResult CompositeInsertOp::parse(OpAsmParser &parser, OperationState &state) {
  tarn::SMLoc operandsLoc = parser.getCurrentLocation();
  tarn::SmallVector<OpAsmParser::UnresolvedOperand, 2> operands;
  Attribute indices;
  Type objectType, compositeType;
  if (parser.parseOperandList(operands, 2) || parseIndicesAndAttrDict(parser, state, indices) ||
      parser.parseColonType(objectType) || parser.parseKeyword("into") || parser.parseType(compositeType))
    return tarn::failure();
  Type operandTypes[] = {objectType, compositeType};
  if (parser.resolveOperands(operands, TypeRange(operandTypes), operandsLoc, state.operands))
    return tarn::failure();
  state.addTypes(compositeType);
  return tarn::success();
}

void CompositeInsertOp::print(OpAsmPrinter &printer) {
  printer << " " << getObject() << ", " << getComposite();
  printIndicesAndAttrDict(printer, getOperation(), getIndices());
  printer << " : " << getObject().getType() << " into " << getComposite().getType();
}

tarn::LogicalResult CompositeInsertOp::verify() {
  Type reached = getElementType(getComposite().getType(), getIndices(), getLoc());
  if (!reached)
    return tarn::failure();
  Type objectType = getObject().getType();
  if (reached != objectType)
    return emitOpError("object operand type should be ") << reached << ", but found " << objectType;
  Type compositeType = getComposite().getType();
  if (compositeType != getType())
    return emitOpError("result type should be the same as the composite type, but found ")
           << compositeType << " vs " << getType();
  return tarn::success();
}

//===----------------------------------------------------------------------===//
// spirv.VectorShuffle
//===----------------------------------------------------------------------===//

// One selector per result component, each into the two vectors one after
// the other, or 0xffffffff for a component without a defined value.
tarn::LogicalResult VectorShuffleOp::verify() {
  uint64_t resultCount = uint64_t(getType().getNumElements());
  ArrayAttr components = getComponents();
  if (resultCount != components.size())
    return emitOpError("result type element count (")
           << resultCount << ") mismatch with the number of component selectors (" << uint64_t(components.size())
           << ")";
  uint64_t total = uint64_t(tarn::cast<VectorType>(getVector1().getType()).getNumElements()) +
                   uint64_t(tarn::cast<VectorType>(getVector2().getType()).getNumElements());
  for (IntegerAttr selector : components.getAsRange<IntegerAttr>()) {
    uint32_t index = uint32_t(selector.getValue().getZExtValue());
    if (index >= total && index != 0xffffffffu)
      return emitOpError("component selector ")
             << index << " out of range: expected to be in [0, " << total << ") or 0xffffffff";
  }
  return tarn::success();
}
