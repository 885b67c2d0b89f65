// The hand-written members of the constant operations: the syntax and
// verification of constants, replicated composites, specialization constants
// and the operation computed from them.
#include "spirv/SPIRVOpTraits.h"
#include "spirv/SPIRVOpUtils.h"
#include "spirv/SPIRVOpsBase.h"
#include "spirv/SPIRVConstantOps.h.inc"
#include "spirv/SPIRVStructureOps.h.inc"
#include "spirv/SPIRVParsingUtils.h"

#include "vexo/IR/Builders.h"
#include "vexo/IR/IntegerSpelling.h"
#include "vexo/IR/OpAsmPrinter.h"
#include "vexo/IR/SymbolTable.h"

#include "tarn/APInt.h"
#include "tarn/SmallVector.h"
#include "tarn/StringExtras.h"
#include "tarn/raw_ostream.h"

#include <cstring>
#include <string>

using namespace vexo;
using namespace vexo::spirv;

namespace {

// Prints the discardable attributes, as the dictionary the parsers read
// after an operation's own syntax.
void printDiscardableAttrs(OpAsmPrinter &printer, Operation *op, tarn::ArrayRef<tarn::StringRef> elided = {}) {
  printer.printOptionalAttrDict(op->getDiscardableAttrs(), elided);
}

// The types that a replicated value may have, outermost first: the element
// type at index 0 of `type`, then that of the element while it is a
// composite. A composite without an element 0 (a struct without members)
// ends the chain; a type met twice ends it too.
tarn::SmallVector<Type, 4> collectReplicateCandidates(CompositeType type) {
  tarn::SmallVector<Type, 4> candidates;
  Type element = type.getElementType(0);
  while (element && !tarn::is_contained(candidates, element)) {
    candidates.push_back(element);
    auto composite = tarn::dyn_cast<CompositeType>(element);
    if (!composite)
      break;
    element = composite.getElementType(0);
  }
  return candidates;
}

} // namespace

//===----------------------------------------------------------------------===//
// spirv.Constant
//===----------------------------------------------------------------------===//

namespace {

// Checks a dense or sparse value against a result type that is the value's
// own shaped type or a (nested) spirv.array of as many scalars of the same
// element type.
tarn::LogicalResult verifyElementsConstantType(ConstantOp op, ShapedType valueType, Type type) {
  if (valueType == type)
    return tarn::success();
  auto array = tarn::dyn_cast<ArrayType>(type);
  // The text names an array result type only after a tensor value: a value
  // of another shaped type (a vector) gives the result its own type when it
  // is read back.
  if (array && !tarn::isa<RankedTensorType, UnrankedTensorType, TensorArmType>(valueType))
    return op.emitOpError("result type (") << type << ") does not match value type (" << valueType << ")";
  if (!array)
    return op.emitOpError("result or element type (")
           << type << ") does not match value type (" << valueType << "), must be the same or spirv.array";
  // The product of the nested lengths grows by 32 bits per level, so it
  // never wraps.
  tarn::APInt count(64, array.getNumElements());
  Type element = array.getElementType();
  while (auto nested = tarn::dyn_cast<ArrayType>(element)) {
    count = count.zext(count.getBitWidth() + 32);
    count *= uint64_t(nested.getNumElements());
    element = nested.getElementType();
  }
  if (!tarn::isa<IntegerType, FloatType>(element))
    return op.emitOpError("only support nested array result type");
  if (valueType.getElementType() != element)
    return op.emitOpError("result element type (")
           << element << ") does not match value element type (" << valueType.getElementType() << ")";
  int64_t valueCount = valueType.getNumElements();
  if (valueCount < 0 || count != uint64_t(valueCount))
    return op.emitOpError("result number of elements (")
           << count.toString(10, /*isSigned=*/false) << ") does not match value number of elements (" << valueCount
           << ")";
  return tarn::success();
}

// Checks `value` against `type`, recursing into the elements of an array
// value. Reports the first mismatch.
tarn::LogicalResult verifyConstantType(ConstantOp op, Attribute value, Type type) {
  // The common constant first: an integer of the result type, which is then
  // an integer or index type and no cooperative matrix, passes every check
  // below.
  if (auto integer = tarn::dyn_cast<IntegerAttr>(value); integer && integer.getType() == type)
    return tarn::success();
  if (tarn::isa<CooperativeMatrixType>(type)) {
    auto dense = tarn::dyn_cast<DenseElementsAttr>(value);
    if (!dense || !dense.isSplat())
      return op.emitOpError("expected a splat dense attribute for cooperative matrix constant, but found ") << value;
  }
  if (tarn::isa<IntegerAttr, FloatAttr>(value)) {
    // The attribute's own class, not its typed-attribute interface: the type
    // is read without a look through the interfaces of the attribute.
    auto integer = tarn::dyn_cast<IntegerAttr>(value);
    Type valueType = integer ? integer.getType() : tarn::cast<FloatAttr>(value).getType();
    if (valueType == type)
      return tarn::success();
    return op.emitOpError("result type (") << type << ") does not match value type (" << valueType << ")";
  }
  // Dense string elements are no constant of a SPIR-V type.
  if (auto dense = tarn::dyn_cast<DenseIntOrFPElementsAttr>(value))
    return verifyElementsConstantType(op, dense.getType(), type);
  if (auto sparse = tarn::dyn_cast<SparseElementsAttr>(value))
    return verifyElementsConstantType(op, sparse.getType(), type);
  if (auto elements = tarn::dyn_cast<ArrayAttr>(value)) {
    if (auto structType = tarn::dyn_cast<StructType>(type)) {
      if (structType.isIdentified())
        return op.emitOpError("cannot have an identified struct as a constant type");
      if (elements.size() != structType.getNumElements())
        return op.emitOpError("number of constituents (")
               << elements.size() << ") does not match number of struct members (" << structType.getNumElements()
               << ")";
      for (unsigned i = 0, e = unsigned(elements.size()); i != e; ++i)
        if (tarn::failed(verifyConstantType(op, elements[i], structType.getElementType(i))))
          return tarn::failure();
      return tarn::success();
    }
    if (auto array = tarn::dyn_cast<ArrayType>(type)) {
      for (Attribute element : elements)
        if (tarn::failed(verifyConstantType(op, element, array.getElementType())))
          return tarn::failure();
      return tarn::success();
    }
    return op.emitOpError("must have spirv.array or spirv.struct result type for array value");
  }
  return op.emitOpError("cannot have attribute: ") << value;
}

// The constant 0 or 1 of `type` as a value attribute; null for a type that
// is no integer, float or vector of them.
Attribute getSmallConstantAttr(Type type, OpBuilder &builder, int64_t value) {
  if (auto integer = tarn::dyn_cast<IntegerType>(type)) {
    if (integer.getWidth() == 1)
      return builder.getBoolAttr(value != 0);
    return builder.getIntegerAttr(type, tarn::APInt(integer.getWidth(), uint64_t(value)));
  }
  if (tarn::isa<FloatType>(type))
    return builder.getFloatAttr(type, double(value));
  auto vector = tarn::dyn_cast<VectorType>(type);
  if (!vector)
    return {};
  Type element = vector.getElementType();
  if (tarn::isa<IntegerType>(element))
    return DenseElementsAttr::get(vector, Attribute(IntegerAttr::get(element, value)));
  if (tarn::isa<FloatType>(element))
    return DenseElementsAttr::get(vector, Attribute(FloatAttr::get(element, double(value))));
  return {};
}

ConstantOp createSmallConstant(Type type, Location loc, OpBuilder &builder, int64_t value) {
  Attribute attr = getSmallConstantAttr(type, builder, value);
  if (!attr)
    return {};
  return ConstantOp::create(builder, loc, type, attr);
}

} // namespace

tarn::ParseResult ConstantOp::parse(OpAsmParser &parser, OperationState &result) {
  Attribute value;
  if (parser.parseAttribute(value, Type(), getValueAttrName(result.name), result.attributes))
    return tarn::failure();
  Type type;
  // Whether the type is the value's own, with no type written after it.
  bool typeOfValue = true;
  // An integer, the common case, is told without the interface lookup; its
  // type (integer or index) is its result type, so none of the checks for a
  // trailing type below applies to it.
  if (auto integer = tarn::dyn_cast<IntegerAttr>(value)) {
    type = integer.getType();
  } else {
    type = NoneType::get(parser.getContext());
    if (auto typed = tarn::dyn_cast<TypedAttr>(value))
      type = typed.getType();
    // An attribute without a type of its own, or a builtin tensor standing
    // for a SPIR-V composite, names the result type after a colon.
    if (tarn::isa<NoneType, RankedTensorType, UnrankedTensorType>(type)) {
      if (parser.parseColonType(type))
        return tarn::failure();
      typeOfValue = false;
    }
    // A tensorArm type, the value's or the one just read, may be named again.
    if (tarn::isa<TensorArmType>(type)) {
      if (tarn::succeeded(parser.parseOptionalColon()) && parser.parseType(type))
        return tarn::failure();
      typeOfValue = false;
    }
  }
  // A value with a type of its own (`true`, `1 : i32`, `1.5 : f32`) takes no
  // further type; a colon here would otherwise be read as the start of the
  // next operation and reported as such.
  tarn::SMLoc colonLoc = parser.getCurrentLocation();
  if (typeOfValue && tarn::succeeded(parser.parseOptionalColon()))
    return parser.emitError(colonLoc) << "unexpected type after a value of type " << type
                                      << ": the value's type is the constant's type";
  if (parser.parseOptionalAttrDict(result))
    return tarn::failure();
  result.types.push_back(type);
  return tarn::success();
}

void ConstantOp::print(OpAsmPrinter &printer) {
  printer << " ";
  printer.printAttribute(getValue());
  Type type = getConstant().getType();
  if (tarn::isa<ArrayType, StructType>(type)) {
    printer << " : ";
    printer.printType(type);
  }
  printDiscardableAttrs(printer, getOperation());
}

tarn::LogicalResult ConstantOp::verify() { return verifyConstantType(*this, getValue(), getConstant().getType()); }

bool ConstantOp::isBuildableWith(Type type) {
  if (!SPIRVType::classof(type))
    return false;
  if (type.getDialect().getTypeID() != TypeID::get<SPIRVDialect>())
    return true;
  if (auto structType = tarn::dyn_cast<StructType>(type))
    return !structType.isIdentified();
  return tarn::isa<ArrayType>(type);
}

ConstantOp ConstantOp::getZero(Type type, Location loc, OpBuilder &builder) {
  return createSmallConstant(type, loc, builder, 0);
}

ConstantOp ConstantOp::getOne(Type type, Location loc, OpBuilder &builder) {
  return createSmallConstant(type, loc, builder, 1);
}

void ConstantOp::getAsmResultNames(tarn::function_ref<void(Value, tarn::StringRef)> setNameFn) {
  Type type = getConstant().getType();
  auto intValue = tarn::dyn_cast<IntegerAttr>(getValue());
  auto intType = tarn::dyn_cast<IntegerType>(type);
  if (intValue && intType && intType.getWidth() == 1) {
    setNameFn(getConstant(), intValue.getValue().isZero() ? "false" : "true");
    return;
  }
  // An integer of one word of an integer type, nearly every constant: the
  // name composed in one buffer, the same text as the general path below.
  if (intValue && intType) {
    tarn::APInt value = intValue.getValue();
    if (value.isSingleWord()) {
      auto valueType = tarn::dyn_cast<IntegerType>(intValue.getType());
      char text[3 + tarn::kMaxDecimalSize + 1 + kMaxIntegerTypeSpelling];
      std::memcpy(text, "cst", 3);
      size_t size = 3 + writeOneWordDecimal(text + 3, value, /*isSigned=*/!(valueType && valueType.isUnsigned()));
      text[size++] = '_';
      size += writeIntegerTypeSpelling(text + size, intType);
      setNameFn(getConstant(), tarn::StringRef(text, size));
      return;
    }
  }
  // Composed in place: the printer asks for every constant's name, and
  // copies what it keeps.
  tarn::SmallVector<char, 32> name = {'c', 's', 't'};
  if (intValue) {
    // Signless and signed values read as signed numbers, unsigned ones as
    // unsigned; at any width.
    auto valueType = tarn::dyn_cast<IntegerType>(intValue.getType());
    intValue.getValue().toString(name, 10, /*isSigned=*/!(valueType && valueType.isUnsigned()));
  }
  if (intType) {
    // `_i32`, `_si8`, `_ui16`: the integer type as the printer spells it,
    // composed here without a type printer, since every constant is named
    // and most are integers.
    name.push_back('_');
    char spelling[kMaxIntegerTypeSpelling];
    name.append(spelling, spelling + writeIntegerTypeSpelling(spelling, intType));
  } else if (tarn::isa<FloatType>(type)) {
    // The stream is unbuffered: what it writes is in `name` at once.
    tarn::raw_svector_ostream os(name);
    os << "_" << type;
  } else if (auto vector = tarn::dyn_cast<VectorType>(type); vector && !vector.getShape().empty()) {
    tarn::raw_svector_ostream os(name);
    os << "_vec_" << vector.getShape().front();
    Type element = vector.getElementType();
    if (tarn::isa<IntegerType, FloatType>(element))
      os << "x" << element;
  }
  setNameFn(getConstant(), tarn::StringRef(name.data(), name.size()));
}

//===----------------------------------------------------------------------===//
// spirv.EXT.ConstantCompositeReplicate
//===----------------------------------------------------------------------===//

namespace {

// The type of a value attribute: its own type, or for an array attribute a
// spirv.array of its first element's type; null when there is none.
Type getValueType(Attribute value) {
  if (auto typed = tarn::dyn_cast<TypedAttr>(value))
    return typed.getType();
  auto array = tarn::dyn_cast<ArrayAttr>(value);
  if (!array || array.empty())
    return {};
  Type element = getValueType(array[0]);
  if (!element)
    return {};
  return ArrayType::get(element, unsigned(array.size()));
}

} // namespace

tarn::LogicalResult EXTConstantCompositeReplicateOp::verify() {
  Type valueType = getValueType(getValue());
  if (!valueType)
    return emitError("unknown value attribute type");
  auto composite = tarn::dyn_cast<CompositeType>(getReplicatedConstant().getType());
  if (!composite)
    return emitError("result type is not a composite type");
  tarn::SmallVector<Type, 4> candidates = collectReplicateCandidates(composite);
  if (candidates.empty())
    return emitError("result type has no element to replicate the value into");
  if (tarn::is_contained(candidates, valueType))
    return tarn::success();
  InFlightDiagnostic diag = emitError("expected value attribute type ");
  for (size_t i = 0; i < candidates.size(); ++i)
    diag << (i ? " or " : "") << candidates[i];
  return diag << ", but got: " << valueType;
}

//===----------------------------------------------------------------------===//
// spirv.SpecConstant
//===----------------------------------------------------------------------===//

tarn::ParseResult SpecConstantOp::parse(OpAsmParser &parser, OperationState &result) {
  StringAttr name;
  if (parser.parseSymbolName(name, getSymNameAttrName(result.name).getValue(), result.attributes))
    return tarn::failure();
  if (tarn::succeeded(parser.parseOptionalKeyword(AttrNames::kSpecIdAttrName))) {
    IntegerAttr specId;
    if (parser.parseLParen() ||
        parser.parseAttribute(specId, Type(), AttrNames::kSpecIdAttrName, result.attributes) ||
        parser.parseRParen())
      return tarn::failure();
  }
  Attribute defaultValue;
  if (parser.parseEqual())
    return tarn::failure();
  tarn::SMLoc valueLoc = parser.getCurrentLocation();
  if (parser.parseAttribute(defaultValue, Type(), getAttributeNames().front(), result.attributes))
    return tarn::failure();
  // A value that cannot become the property is refused here with its
  // constraint, instead of being dropped and reported as missing.
  auto emitError = [&]() -> InFlightDiagnostic {
    return parser.emitError(valueLoc) << "'" << result.name.getStringRef() << "' op ";
  };
  if (tarn::failed(verifyInherentAttrs(result.name, result.attributes, emitError)))
    return tarn::failure();
  return parser.parseOptionalAttrDict(result);
}

void SpecConstantOp::print(OpAsmPrinter &printer) {
  printer << " ";
  printer.printSymbolName(getSymName());
  tarn::SmallVector<tarn::StringRef, 1> elided;
  if (auto specId = tarn::dyn_cast_or_null<IntegerAttr>((*this)->getAttr(AttrNames::kSpecIdAttrName))) {
    printer << " " << AttrNames::kSpecIdAttrName << "(" << specId.getValue().toString(10, /*isSigned=*/true) << ")";
    elided.push_back(AttrNames::kSpecIdAttrName);
  }
  printer << " = ";
  printer.printAttribute(getDefaultValue());
  printDiscardableAttrs(printer, getOperation(), elided);
}

tarn::LogicalResult SpecConstantOp::verify() {
  if (auto specId = tarn::dyn_cast_or_null<IntegerAttr>((*this)->getAttr(AttrNames::kSpecIdAttrName)))
    if (specId.getValue().isNegative())
      return emitOpError("SpecId cannot be negative");
  TypedAttr value = getDefaultValue();
  if (!tarn::isa<IntegerAttr, FloatAttr>(value))
    return emitOpError("default value can only be a bool, integer, or float scalar");
  if (!SPIRVType::classof(value.getType()))
    return emitOpError("default value bitwidth disallowed");
  return tarn::success();
}

//===----------------------------------------------------------------------===//
// spirv.SpecConstantComposite
//===----------------------------------------------------------------------===//

tarn::ParseResult SpecConstantCompositeOp::parse(OpAsmParser &parser, OperationState &result) {
  StringAttr name;
  if (parser.parseSymbolName(name, getSymNameAttrName(result.name).getValue(), result.attributes) ||
      parser.parseLParen())
    return tarn::failure();
  tarn::SmallVector<Attribute, 4> constituents;
  do {
    // Read into a scratch list: only the array of references is kept.
    NamedAttrList scratch;
    FlatSymbolRefAttr constituent;
    if (parser.parseAttribute(constituent, Type(), "spec_const", scratch))
      return tarn::failure();
    constituents.push_back(constituent);
  } while (tarn::succeeded(parser.parseOptionalComma()));
  if (parser.parseRParen())
    return tarn::failure();
  result.addAttribute(getConstituentsAttrName(result.name), parser.getBuilder().getArrayAttr(constituents));
  Type type;
  if (parser.parseColonType(type))
    return tarn::failure();
  result.addAttribute(getTypeAttrName(result.name), TypeAttr::get(type));
  return parser.parseOptionalAttrDict(result);
}

void SpecConstantCompositeOp::print(OpAsmPrinter &printer) {
  printer << " ";
  printer.printSymbolName(getSymName());
  printer << " (";
  tarn::ArrayRef<Attribute> constituents = getConstituents().getValue();
  for (size_t i = 0; i < constituents.size(); ++i) {
    if (i)
      printer << ", ";
    printer.printAttribute(constituents[i]);
  }
  printer << ") : ";
  printer.printType(getType());
  printDiscardableAttrs(printer, getOperation());
}

namespace {

// The type that a constituent contributes: the default value's type of a
// spec constant, the type of a composite. Reports what it cannot use.
tarn::FailureOr<Type> getConstituentType(SpecConstantCompositeOp op, SymbolRefAttr constituent) {
  tarn::StringRef name = constituent.getRootReference().getValue();
  Operation *defining = SymbolTable::lookupNearestSymbolFrom(op->getParentOp(), constituent.getRootReference());
  if (!defining)
    return op.emitError("unknown constituent symbol ") << name;
  // A constituent that is itself invalid may lack the attribute; its own
  // verification reports it, this one must not read it.
  if (auto scalar = tarn::dyn_cast<SpecConstantOp>(defining)) {
    if (TypedAttr value = scalar.getDefaultValueAttr())
      return value.getType();
    return op.emitError("constituent ") << name << " has no 'default_value'";
  }
  if (auto composite = tarn::dyn_cast<SpecConstantCompositeOp>(defining)) {
    if (TypeAttr type = composite.getTypeAttr())
      return type.getValue();
    return op.emitError("constituent ") << name << " has no 'type'";
  }
  return op.emitError("unsupported constituent ")
         << name << ": must reference a spirv.SpecConstant or spirv.SpecConstantComposite";
}

} // namespace

tarn::LogicalResult SpecConstantCompositeOp::verify() {
  Type type = getType();
  auto composite = tarn::dyn_cast<CompositeType>(type);
  if (!composite)
    return emitError("result type must be a composite type, but provided ") << type;
  // Cooperative matrices, runtime arrays and tensors with dynamic extents
  // have no element count to match the constituents against.
  if (!composite.hasCompileTimeKnownNumElements())
    return emitError("unsupported composite type  ") << type;
  tarn::ArrayRef<Attribute> constituents = getConstituents().getValue();
  unsigned expected = composite.getNumElements();
  if (constituents.size() != expected)
    return emitError("has incorrect number of operands: expected ")
           << expected << ", but provided " << unsigned(constituents.size());
  for (unsigned i = 0; i < expected; ++i) {
    tarn::FailureOr<Type> constituentType = getConstituentType(*this, tarn::cast<SymbolRefAttr>(constituents[i]));
    if (tarn::failed(constituentType))
      return tarn::failure();
    Type elementType = composite.getElementType(i);
    if (*constituentType != elementType)
      return emitError("has incorrect types of operands: expected ")
             << elementType << ", but provided " << *constituentType;
  }
  return tarn::success();
}

//===----------------------------------------------------------------------===//
// spirv.EXT.SpecConstantCompositeReplicate
//===----------------------------------------------------------------------===//

tarn::ParseResult EXTSpecConstantCompositeReplicateOp::parse(OpAsmParser &parser, OperationState &result) {
  StringAttr name;
  FlatSymbolRefAttr constituent;
  Type type;
  if (parser.parseSymbolName(name, getSymNameAttrName(result.name).getValue(), result.attributes) ||
      parser.parseLParen() || parser.parseAttribute(constituent, Type()) || parser.parseRParen() ||
      parser.parseColonType(type))
    return tarn::failure();
  result.addAttribute(getConstituentAttrName(result.name), constituent);
  result.addAttribute(getTypeAttrName(result.name), TypeAttr::get(type));
  return parser.parseOptionalAttrDict(result);
}

void EXTSpecConstantCompositeReplicateOp::print(OpAsmPrinter &printer) {
  printer << " ";
  printer.printSymbolName(getSymName());
  printer << " (";
  printer.printAttribute(getConstituent());
  printer << ") : ";
  printer.printType(getType());
  printDiscardableAttrs(printer, getOperation());
}

tarn::LogicalResult EXTSpecConstantCompositeReplicateOp::verify() {
  Type type = getType();
  auto composite = tarn::dyn_cast<CompositeType>(type);
  if (!composite)
    return emitError("result type must be a composite type, but provided ") << type;
  Operation *parent = (*this)->getBlock() ? (*this)->getBlock()->getParentOp() : nullptr;
  Operation *defining = SymbolTable::lookupNearestSymbolFrom(parent, getConstituent());
  if (!defining)
    return emitError("splat spec constant reference defining constituent not found");
  auto constituent = tarn::dyn_cast<SpecConstantOp>(defining);
  if (!constituent)
    return emitError("constituent is not a spec constant");
  Type elementType = composite.getElementType(0);
  if (!elementType)
    return emitError("composite type has no element to replicate the constituent into");
  TypedAttr value = constituent.getDefaultValueAttr();
  if (!value)
    return emitError("constituent has no 'default_value'");
  if (value.getType() != elementType)
    return emitError("constituent has incorrect type: expected ")
           << elementType << ", but provided " << value.getType();
  return tarn::success();
}

//===----------------------------------------------------------------------===//
// spirv.SpecConstantOperation
//===----------------------------------------------------------------------===//

namespace {

// Whether the text continues with the generic form after the operation
// name, which the printer writes for a body it cannot show as `wraps`. Told
// by the next token: at the end of the text there is no character to look
// at.
bool atGenericForm(OpAsmParser &parser) { return parser.isAtLParen(); }

// The operation that the body wraps, when the body is what the custom form
// can show: that operation, with a result, and the yield.
Operation *getWrappedOp(Region &body) {
  if (!body.hasOneBlock())
    return nullptr;
  Block &block = body.front();
  if (block.getOperations().size() != 2)
    return nullptr;
  Operation &wrapped = block.front();
  if (wrapped.getNumResults() == 0 || !tarn::isa<YieldOp>(block.back()))
    return nullptr;
  return &wrapped;
}

} // namespace

tarn::ParseResult SpecConstantOperationOp::parse(OpAsmParser &parser, OperationState &result) {
  if (atGenericForm(parser))
    return parser.parseGenericOperationAfterOpName(result);
  Region *body = result.addRegion();
  if (parser.parseKeyword("wraps"))
    return tarn::failure();
  auto *block = new Block();
  body->push_back(block);
  tarn::SMLoc wrappedLoc = parser.getCurrentLocation();
  Operation *wrapped = parser.parseGenericOperation(block, block->end());
  if (!wrapped)
    return tarn::failure();
  if (wrapped->getNumResults() == 0)
    return parser.emitError(wrappedLoc, "the wrapped operation must have a result");
  OpBuilder builder(parser.getContext());
  builder.setInsertionPointToEnd(block);
  YieldOp::create(builder, wrapped->getLoc(), wrapped->getResult(0));
  result.location = wrapped->getLoc();
  result.addTypes(wrapped->getResult(0).getType());
  return parser.parseOptionalAttrDict(result);
}

void SpecConstantOperationOp::print(OpAsmPrinter &printer) {
  Operation *wrapped = getWrappedOp(getBody());
  if (!wrapped) {
    printer.printGenericOp(getOperation(), /*printOpName=*/false);
    return;
  }
  printer << " wraps ";
  printer.printGenericOp(wrapped, /*printOpName=*/true);
  printDiscardableAttrs(printer, getOperation());
}

tarn::LogicalResult SpecConstantOperationOp::verifyRegions() {
  Block &block = getBody().front();
  if (block.getOperations().size() != 2)
    return emitOpError("expected exactly 2 nested ops");
  Operation &enclosed = block.front();
  if (!enclosed.hasTrait<OpTrait::spirv::UsableInSpecConstantOp>())
    return emitOpError("invalid enclosed op");
  for (Value operand : enclosed.getOperands()) {
    Operation *defining = operand.getDefiningOp();
    if (!defining || !tarn::isa<SpecConstantOperationOp, ConstantOp, ReferenceOfOp>(defining))
      return emitOpError("invalid operand, must be defined by a constant operation");
  }
  // The text holds the enclosed op alone: it is read back yielding the op's
  // first result, whose type becomes the result type.
  Value yielded = tarn::cast<YieldOp>(&block.back()).getOperand();
  if (enclosed.getNumResults() == 0 || yielded != enclosed.getResult(0))
    return emitOpError("must yield the first result of the enclosed op");
  if (yielded.getType() != getType())
    return emitOpError("result type must match the type of the enclosed op's result");
  return tarn::success();
}
