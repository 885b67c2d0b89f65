// The hand-written members of the memory operations: the syntax and checks
// of function-local variables, loads, stores and memory copies (with their
// shared memory-access bracket), and the shared builders and verifier of the
// access chains, which compute their result type.
#include "spirv/SPIRVOpUtils.h"
#include "spirv/SPIRVOpsBase.h"
#include "spirv/SPIRVConstantOps.h.inc"
#include "spirv/SPIRVMemoryOps.h.inc"
#include "spirv/SPIRVStructureOps.h.inc"
#include "spirv/SPIRVParsingUtils.h"

#include "vexo/IR/Builders.h"
#include "vexo/IR/Diagnostics.h"
#include "vexo/IR/OpAsmPrinter.h"

#include "tarn/ErrorHandling.h"
#include "tarn/MathExtras.h"
#include "tarn/SmallVector.h"
#include "tarn/Twine.h"
#include "tarn/raw_ostream.h"

#include <optional>
#include <string>

using namespace vexo;
using namespace vexo::spirv;

namespace {

// An attribute of `op` by name: the inherent one first, then the discardable.
Attribute lookupAttr(Operation *op, tarn::StringRef name) {
  // The lookup yields an empty optional for a name that is not inherent here and may yield a null
  // attribute for one that is unset; both cases fall through to the discardable dictionary.
  if (std::optional<Attribute> inherent = op->getInherentAttr(name); inherent && *inherent)
    return *inherent;
  return op->getDiscardableAttr(name);
}

// An alignment belongs with an access that includes Aligned, and only there.
// Each is the op's own (inherent) attribute, else a discardable attribute of
// its name.
tarn::LogicalResult verifyMemoryAccessAttribute(Operation *op, MemoryAccessAttr inherentAccess, StringAttr accessName,
                                                IntegerAttr inherentAlignment, StringAttr alignmentName) {
  // An inherent attribute wins over a discardable one of the same name, so an access or alignment
  // attached under the plain name is held to the same pairing rule.
  Attribute access = inherentAccess ? Attribute(inherentAccess) : op->getDiscardableAttr(accessName);
  Attribute alignment = inherentAlignment ? Attribute(inherentAlignment) : op->getDiscardableAttr(alignmentName);
  // A discardable attribute of another kind under the access name counts as no access at all, so
  // an alignment beside it is refused just below.
  auto accessAttr = tarn::dyn_cast_or_null<MemoryAccessAttr>(access);
  if (!accessAttr) {
    if (alignment)
      return op->emitOpError("invalid alignment specification without aligned memory access specification");
    return tarn::success();
  }
  // The access is a bit set, so Aligned may stand with other bits: Volatile|Aligned with alignment
  // 4 passes, Volatile alone with alignment 4 fails. The alignment's value is not examined here,
  // just its presence.
  bool aligned = bitEnumContainsAll(accessAttr.getValue(), MemoryAccess::Aligned);
  if (aligned && !alignment)
    return op->emitOpError("missing alignment value");
  if (!aligned && alignment)
    return op->emitOpError("invalid alignment specification with non-aligned memory access specification");
  return tarn::success();
}

// The memory access of a load, a store or a copy's target.
template <typename OpT> tarn::LogicalResult verifyMemoryAccessAttribute(OpT op) {
  // Passes the unprefixed access and alignment pair. A copy's source pair has other names, so
  // CopyMemoryOp::verify hands it to the non-template overload itself.
  return verifyMemoryAccessAttribute(op.getOperation(), op.getMemoryAccessAttr(), op.getMemoryAccessAttrName(),
                                     op.getAlignmentAttr(), op.getAlignmentAttrName());
}

// The bracket `["Access"]` or `["Aligned", N]` into `accessName` and
// `alignmentName`; absent when no `[` follows.
// A bracket's attributes are checked at once, so that a bad alignment is
// reported at its bracket.
tarn::ParseResult parseMemoryAccessBracket(OpAsmParser &parser, OperationState &state, tarn::StringRef accessName,
                                           tarn::StringRef alignmentName) {
  // Taken before the `[` is consumed, so that the attribute check at the end can point at the
  // whole bracket.
  tarn::SMLoc loc = parser.getCurrentLocation();
  // No bracket is a success that leaves the attributes untouched. The callers rely on this to make
  // the bracket optional without looking ahead.
  if (tarn::failed(parser.parseOptionalLSquare()))
    return tarn::success();
  MemoryAccess access{};
  if (parseEnumStrAttr<MemoryAccessAttr>(access, parser, state, accessName))
    return tarn::failure();
  // The number is read just when the parsed bits include Aligned, and is then mandatory:
  // `["Aligned"]` stops at the missing comma, while `["Volatile", 4]` stops at the comma, where
  // `]` is expected.
  if (bitEnumContainsAll(access, MemoryAccess::Aligned)) {
    Attribute alignment;
    // The type is supplied here, so the text holds a bare number: `["Aligned", 16]` stores 16 as a
    // 32-bit integer attribute under the given alignment name.
    if (parser.parseComma() ||
        parser.parseAttribute(alignment, parser.getBuilder().getIntegerType(32), alignmentName, state.attributes))
      return tarn::failure();
  }
  if (parser.parseRSquare())
    return tarn::failure();
  return verifyParsedInherentAttrs(parser, state, loc);
}

// Writes ` ["Access"` and, for an aligned access with an alignment, `, N`,
// then `]`; the names written join `elided`.
void printMemoryAccessBracket(OpAsmPrinter &printer, MemoryAccessAttr access, IntegerAttr alignment,
                              tarn::StringRef accessName, tarn::StringRef alignmentName,
                              tarn::SmallVectorImpl<tarn::StringRef> &elided) {
  // Without an access nothing is written and no name is elided, so a stray alignment still shows
  // up in the attribute dictionary of the operation.
  if (!access)
    return;
  elided.push_back(accessName);
  printer << " [\"" << stringifyMemoryAccess(access.getValue()) << "\"";
  // An alignment next to an access without the Aligned bit is kept out of the bracket, where the
  // parser would refuse it. Its name is then not elided either, so the dictionary prints it rather
  // than losing it.
  if (bitEnumContainsAll(access.getValue(), MemoryAccess::Aligned) && alignment) {
    elided.push_back(alignmentName);
    printer << ", " << alignment.getValue().getZExtValue();
  }
  printer << "]";
}

// ` "StorageClass" ` before a pointer operand.
void printStorageClassString(OpAsmPrinter &printer, Value pointer) {
  auto type = tarn::cast<PointerType>(pointer.getType());
  printer << " \"" << stringifyStorageClass(type.getStorageClass()) << "\" ";
}

// The load's result or the store's value has the pointee type.
tarn::LogicalResult verifyLoadStorePointeeType(Operation *op, Value pointer, Value value) {
  // The cast presumes that the operand is already known to be a pointer. The comparison is on the
  // whole type, so a vector value needs a vector pointee, unlike the subgroup block operations,
  // which unwrap one level.
  auto pointerType = tarn::cast<PointerType>(pointer.getType());
  if (value.getType() != pointerType.getPointeeType())
    return op->emitOpError("mismatch in result type and pointer type");
  return tarn::success();
}

//===----------------------------------------------------------------------===//
// Access chains
//===----------------------------------------------------------------------===//

constexpr tarn::StringLiteral kAccessChainPrefix = "'spirv.AccessChain' ";

// The pointer to what `indices` select inside the pointee of `baseType`, in
// its storage class; null after reporting at `loc` when they select nothing.
// A struct member index must be a constant.
Type getElementPtrType(Type baseType, ValueRange indices, Location loc) {
  // Walks the pointee type one level per index. With a Function pointer to a struct of f32 and an
  // array of vec4<f32>, the indices (constant 1, %i, %j) go from the struct to the array, to the
  // vector, to f32, and give a Function pointer to f32. With no indices the loop is skipped and
  // the result is the base pointer's own type.
  auto pointer = tarn::dyn_cast<PointerType>(baseType);
  if (!pointer) {
    emitError(loc) << kAccessChainPrefix << "op expected a pointer to composite type, but provided " << baseType;
    return Type();
  }
  Type current = pointer.getPointeeType();
  int32_t index = 0;
  for (Value indexValue : indices) {
    // Tested before every step, so one index too many is reported here once the walk has reached a
    // scalar, before the cast to a composite further down.
    if (!CompositeType::classof(current)) {
      emitError(loc) << kAccessChainPrefix << "op cannot extract from non-composite type " << current
                     << " with index " << index;
      return Type();
    }
    // Clears the member number of an earlier struct step. Arrays, vectors and other non-struct
    // composites have a single element type, so they are stepped into with 0 and their index may
    // be a runtime value; its bounds are not checked.
    index = 0;
    if (auto structType = tarn::dyn_cast<StructType>(current)) {
      // The members of a struct can differ in type, so the index value must be known now. A block
      // argument has no defining operation and is turned away before the constant is read.
      Operation *definition = indexValue.getDefiningOp();
      if (!definition) {
        emitError(loc) << kAccessChainPrefix
                       << "op index must be an integer spirv.Constant to access element of spirv.struct";
        return Type();
      }
      if (tarn::failed(extractValueFromConstOp(definition, index))) {
        emitError(loc) << kAccessChainPrefix
                       << "index must be an integer spirv.Constant to access element of spirv.struct, but provided "
                       << definition->getName();
        return Type();
      }
      // For a struct with two members, 0 and 1 pass, while 2 and -1 are reported. The sign is
      // tested before the conversion to unsigned.
      if (index < 0 || unsigned(index) >= structType.getNumElements()) {
        emitError(loc) << kAccessChainPrefix << "op index " << index << " out of bounds for " << current;
        return Type();
      }
    }
    // Moves one level down; the next index, if there is one, selects inside this type.
    current = CompositeType::castFrom(current).getElementType(unsigned(index));
  }
  return PointerType::get(current, pointer.getStorageClass());
}

// The computing builders cannot make an operation without a result type.
Type getElementPtrTypeOrDie(Value basePtr, ValueRange indices, Location loc) {
  // The walk has already emitted the precise diagnostic at `loc` when it returns null. The fatal
  // error below then ends the build, so callers may use the returned type without a null check.
  Type type = getElementPtrType(basePtr.getType(), indices, loc);
  if (!type)
    tarn::report_fatal_error("cannot compute the result type of an access chain from its base pointer and indices");
  return type;
}

} // namespace

// The declared result is the pointer that the indices select.
tarn::LogicalResult vexo::spirv::verifyAccessChain(Operation *op, Value basePtr, ValueRange indices) {
  // `indices` must hold just the selecting indices. A leading element index steps over whole
  // pointees and selects no member, so passing it along would shift every later index one level
  // down.
  Type computed = getElementPtrType(basePtr.getType(), indices, op->getLoc());
  // The reason was reported during the walk, so failing silently here avoids a second message.
  if (!computed)
    return tarn::failure();
  Type declared = op->getResult(0).getType();
  if (!tarn::isa<PointerType>(declared))
    return op->emitOpError("result type must be a pointer, but provided") << declared;
  // Both pointee type and storage class take part in this comparison, because the computed pointer
  // keeps the storage class of the base.
  if (computed != declared)
    return op->emitOpError("invalid result type: expected ") << computed << ", but provided " << declared;
  return tarn::success();
}

// The chain of the pointer that `indices` select from `basePtr`, with or
// without the leading element index.
void vexo::spirv::buildAccessChain(OpBuilder &, OperationState &state, Value basePtr, ValueRange indices) {
  // The type is computed before the state is touched. The operand order is the base pointer, then
  // the indices from the outermost level inwards.
  Type type = getElementPtrTypeOrDie(basePtr, indices, state.location);
  state.addOperands(basePtr);
  state.addOperands(indices);
  state.addTypes(type);
}

void vexo::spirv::buildAccessChain(OpBuilder &, OperationState &state, Value basePtr, Value element,
                                   ValueRange indices) {
  // `element` is left out of the type computation: it moves between whole pointees and does not
  // change what `indices` select. It still becomes an operand, between the base pointer and the
  // indices.
  Type type = getElementPtrTypeOrDie(basePtr, indices, state.location);
  state.addOperands(basePtr);
  state.addOperands(element);
  state.addOperands(indices);
  state.addTypes(type);
}

namespace vexo::spirv {

// The memory-access bracket of OpT's syntax, into its "memory_access" and
// "alignment" attributes.
template <typename OpT>
tarn::ParseResult parseMemoryAccessAttributes(OpAsmParser &parser, OperationState &state) {
  // The names come from the registered operation name in `state`, since no operation exists yet
  // while parsing.
  return parseMemoryAccessBracket(parser, state, OpT::getMemoryAccessAttrName(state.name).getValue(),
                                  OpT::getAlignmentAttrName(state.name).getValue());
}

// The second bracket of a copy, into the source attributes.
template <typename OpT>
tarn::ParseResult parseSourceMemoryAccessAttributes(OpAsmParser &parser, OperationState &state) {
  return parseMemoryAccessBracket(parser, state, OpT::getSourceMemoryAccessAttrName(state.name).getValue(),
                                  OpT::getSourceAlignmentAttrName(state.name).getValue());
}

} // namespace vexo::spirv

//===----------------------------------------------------------------------===//
// spirv.Variable
//===----------------------------------------------------------------------===//

tarn::ParseResult VariableOp::parse(OpAsmParser &parser, OperationState &state) {
  // Held unresolved, because its type is the pointee type, which is not known until the pointer
  // type at the end of the line has been read.
  std::optional<OpAsmParser::UnresolvedOperand> initializer;
  if (tarn::succeeded(parser.parseOptionalKeyword("init"))) {
    initializer.emplace();
    if (parser.parseLParen() || parser.parseOperand(*initializer) || parser.parseRParen())
      return tarn::failure();
  }
  // Marks where the decorations start, so that a bad attribute value is reported there and not at
  // the type that follows.
  tarn::SMLoc decorationsLoc = parser.getCurrentLocation();
  if (parseVariableDecorations(parser, state) || verifyParsedInherentAttrs(parser, state, decorationsLoc) ||
      parser.parseColon())
    return tarn::failure();
  tarn::SMLoc typeLoc = parser.getCurrentLocation();
  Type type;
  if (parser.parseType(type))
    return tarn::failure();
  auto pointer = tarn::dyn_cast<PointerType>(type);
  if (!pointer)
    return parser.emitError(typeLoc, "expected spirv.ptr type");
  state.addTypes(pointer);
  // For `init(%c) : !spirv.ptr<f32, Function>` this looks up %c as an f32, so the text cannot give
  // an initializer a type of its own.
  if (initializer && parser.resolveOperand(*initializer, pointer.getPointeeType(), state.operands))
    return tarn::failure();
  // The storage class is the pointer's; the dictionary may not give one.
  return detail::appendUniqueAttribute(parser, typeLoc, state.attributes, attributeName<StorageClass>(),
                                       StorageClassAttr::get(parser.getContext(), pointer.getStorageClass()));
}

void VariableOp::print(OpAsmPrinter &printer) {
  // The storage class is already part of the printed pointer type, and the parser derives the
  // attribute from it. It must stay out of the dictionary, because the parser refuses one given
  // there.
  tarn::SmallVector<tarn::StringRef, 4> elided = {attributeName<StorageClass>()};
  // The initializer is optional, so the operand count is tested before it is read.
  if ((*this)->getNumOperands() != 0) {
    printer << " init(";
    printer.printOperand(getInitializer());
    printer << ")";
  }
  printVariableDecorations(getOperation(), printer, elided);
  printer << " : " << getType();
}

tarn::LogicalResult VariableOp::verify() {
  // Runs first, so the comparison with the pointer's storage class below amounts to requiring a
  // Function pointer as well.
  if (getStorageClass() != StorageClass::Function)
    return emitOpError("can only be used to model function-level variables. Use spirv.GlobalVariable for "
                       "module-level variables.");
  auto pointer = tarn::cast<PointerType>(getType());
  if (getStorageClass() != pointer.getStorageClass())
    return emitOpError("storage class must match result pointer's storage class");
  if ((*this)->getNumOperands() != 0) {
    // A block argument has no defining operation, and the null is tolerated by the check below,
    // which rejects it with the same message as an unsuitable operation.
    Operation *definition = getInitializer().getDefiningOp();
    if (!tarn::isa_and_nonnull<AddressOfOp, ConstantOp, ReferenceOfOp>(definition))
      return emitOpError("initializer must be the result of a constant or spirv.GlobalVariable op");
    // The text resolves the initializer with the pointee type, and SPIR-V
    // asks the two to be the same.
    if (getInitializer().getType() != pointer.getPointeeType())
      return emitOpError("initializer type must match result pointer's pointee type");
  }
  // These three decorations bind a variable to an external resource or a built-in, which a
  // function-local variable cannot be. Looking them up through lookupAttr catches them whether
  // they are inherent or discardable.
  const VariableDecorationNames &names = getVariableDecorationNames();
  for (tarn::StringRef name : {tarn::StringRef(names.descriptorSet), tarn::StringRef(names.binding),
                               tarn::StringRef(names.builtIn)}) {
    if (lookupAttr(getOperation(), name))
      return emitOpError("cannot have '") << name << "' attribute (only allowed in spirv.GlobalVariable)";
  }
  // Comes last because it looks at the pointee type, whose pointer has been checked by then.
  return verifyPhysicalStorageBufferDecorations(getOperation(), pointer.getPointeeType());
}

//===----------------------------------------------------------------------===//
// spirv.Load
//===----------------------------------------------------------------------===//

namespace {
// The builder that takes its result type from the pointer cannot build a
// load from a value of any other type.
[[noreturn]] void reportFatalNotAPointer(const OperationState &state, Value ptr) {
  // The type is printed into a string first, since the fatal error takes text. The flush makes
  // sure the string is complete before it is read.
  std::string type;
  tarn::raw_string_ostream os(type);
  os << ptr.getType();
  os.flush();
  tarn::report_fatal_error("Cannot build '" + state.name.getStringRef() + "': the value 'ptr' has type '" + type +
                           "', not a pointer type");
}
} // namespace

void LoadOp::build(OpBuilder &builder, OperationState &state, Value ptr, MemoryAccessAttr memoryAccess,
                   IntegerAttr alignment) {
  // Must precede the type query below, which would dereference a null value.
  if (!ptr)
    vexo::detail::reportFatalNullBuildValue(state, "ptr");
  auto pointer = tarn::dyn_cast<PointerType>(ptr.getType());
  if (!pointer)
    reportFatalNotAPointer(state, ptr);
  // Hands over to the builder with an explicit result type, so a load built this way satisfies the
  // pointee rule of the verifier by construction.
  build(builder, state, pointer.getPointeeType(), ptr, memoryAccess, alignment);
}

tarn::ParseResult LoadOp::parse(OpAsmParser &parser, OperationState &state) {
  StorageClass storageClass{};
  OpAsmParser::UnresolvedOperand ptr;
  Type type;
  // The pointer's type is not written out but rebuilt from the two ends of the line: `"Function"
  // %p ["Aligned", 4] : f32` resolves %p as a Function pointer to f32. That is why the operand is
  // resolved last. The dictionary comes before the colon here, whereas a store has it after the
  // type.
  if (parseEnumStrAttr(storageClass, parser) || parser.parseOperand(ptr) ||
      parseMemoryAccessAttributes<LoadOp>(parser, state) || parseCheckedAttrDict(parser, state) ||
      parser.parseColonType(type) ||
      parser.resolveOperand(ptr, PointerType::get(type, storageClass), state.operands))
    return tarn::failure();
  state.addTypes(type);
  return tarn::success();
}

void LoadOp::print(OpAsmPrinter &printer) {
  tarn::SmallVector<tarn::StringRef, 4> elided;
  printStorageClassString(printer, getPtr());
  printer.printOperand(getPtr());
  printMemoryAccessBracket(printer, getMemoryAccessAttr(), getAlignmentAttr(), getMemoryAccessAttrName(),
                           getAlignmentAttrName(), elided);
  // The quoted string in front of the pointer already gives the storage class, so an attribute of
  // that name is not repeated in the dictionary.
  elided.push_back(attributeName<StorageClass>());
  printer.printOptionalAttrDict(getOperation(), elided);
  printer << " : " << getType();
}

tarn::LogicalResult LoadOp::verify() {
  // Compares types first, then checks the access against the alignment; a load that breaks both
  // rules gets just the type error.
  if (tarn::failed(verifyLoadStorePointeeType(getOperation(), getPtr(), getValue())))
    return tarn::failure();
  return verifyMemoryAccessAttribute(*this);
}

tarn::MaybeAlign LoadOp::getMaybeAlign() { return toMaybeAlign(getAlignment()); }

//===----------------------------------------------------------------------===//
// spirv.Store
//===----------------------------------------------------------------------===//

void StoreOp::build(OpBuilder &, OperationState &state, Value ptr, Value value,
                    tarn::ArrayRef<NamedAttribute> namedAttrs) {
  // The pointer goes first and the value second, the order in which the parser lists its types.
  // Nothing is checked here: a value of the wrong type is found by the verifier.
  state.addOperands({ptr, value});
  state.attributes.append(namedAttrs);
}

tarn::ParseResult StoreOp::parse(OpAsmParser &parser, OperationState &state) {
  StorageClass storageClass{};
  tarn::SmallVector<OpAsmParser::UnresolvedOperand, 2> operands;
  tarn::SMLoc operandsLoc;
  Type type;
  if (parseEnumStrAttr(storageClass, parser))
    return tarn::failure();
  // Taken after the storage class string, so that a failure to resolve the operands points at the
  // operands themselves.
  operandsLoc = parser.getCurrentLocation();
  if (parser.parseOperandList(operands, 2) || parseMemoryAccessAttributes<StoreOp>(parser, state) ||
      parser.parseColonType(type) || parseCheckedAttrDict(parser, state))
    return tarn::failure();
  // One written type serves both operands: for `"Function" %p, %v : f32`, %p becomes a Function
  // pointer to f32 and %v an f32. The list must keep the operand order.
  tarn::SmallVector<Type, 2> types = {PointerType::get(type, storageClass), type};
  return parser.resolveOperands(operands, types, operandsLoc, state.operands);
}

void StoreOp::print(OpAsmPrinter &printer) {
  tarn::SmallVector<tarn::StringRef, 4> elided;
  printStorageClassString(printer, getPtr());
  printer.printOperand(getPtr());
  printer << ", ";
  printer.printOperand(getValue());
  printMemoryAccessBracket(printer, getMemoryAccessAttr(), getAlignmentAttr(), getMemoryAccessAttrName(),
                           getAlignmentAttrName(), elided);
  elided.push_back(attributeName<StorageClass>());
  // The type precedes the dictionary because the parser reads them in that order; swapping these
  // two lines would make the text unreadable to it.
  printer << " : " << getValue().getType();
  printer.printOptionalAttrDict(getOperation(), elided);
}

tarn::LogicalResult StoreOp::verify() {
  if (tarn::failed(verifyLoadStorePointeeType(getOperation(), getPtr(), getValue())))
    return tarn::failure();
  return verifyMemoryAccessAttribute(*this);
}

tarn::MaybeAlign StoreOp::getMaybeAlign() { return toMaybeAlign(getAlignment()); }

//===----------------------------------------------------------------------===//
// spirv.CopyMemory
//===----------------------------------------------------------------------===//

tarn::ParseResult CopyMemoryOp::parse(OpAsmParser &parser, OperationState &state) {
  StorageClass targetClass{}, sourceClass{};
  OpAsmParser::UnresolvedOperand target, source;
  // Each pointer carries its own storage class, so a copy may cross from one class to another. A
  // bracket directly after the source operand, with no comma before it, belongs to the target.
  if (parseEnumStrAttr(targetClass, parser) || parser.parseOperand(target) || parser.parseComma() ||
      parseEnumStrAttr(sourceClass, parser) || parser.parseOperand(source) ||
      parseMemoryAccessAttributes<CopyMemoryOp>(parser, state))
    return tarn::failure();
  // The comma marks the next bracket as the source's. A comma with no bracket after it is also
  // accepted, because the bracket parser succeeds when no `[` follows; the printer depends on
  // this.
  if (tarn::succeeded(parser.parseOptionalComma()) &&
      parseSourceMemoryAccessAttributes<CopyMemoryOp>(parser, state))
    return tarn::failure();
  Type type;
  // A single pointee type types both pointers, so text cannot describe a copy between different
  // pointees. The verifier's check matters for operations built in code.
  if (parser.parseColonType(type) || parseCheckedAttrDict(parser, state) ||
      parser.resolveOperand(target, PointerType::get(type, targetClass), state.operands) ||
      parser.resolveOperand(source, PointerType::get(type, sourceClass), state.operands))
    return tarn::failure();
  return tarn::success();
}

// The attribute dictionary stands after the pointee type, as in a store.
void CopyMemoryOp::print(OpAsmPrinter &printer) {
  tarn::SmallVector<tarn::StringRef, 8> elided;
  printer << " ";
  printStorageClassString(printer, getTarget());
  printer.printOperand(getTarget());
  printer << ", ";
  printStorageClassString(printer, getSource());
  printer.printOperand(getSource());
  printMemoryAccessBracket(printer, getMemoryAccessAttr(), getAlignmentAttr(), getMemoryAccessAttrName(),
                           getAlignmentAttrName(), elided);
  elided.push_back(attributeName<StorageClass>());
  // Written whether or not a source bracket follows. With no access on either side the line ends
  // in a comma, a colon and the type, which the parser accepts; with a source access alone, the
  // comma keeps its bracket from being read as the target's.
  printer << ", ";
  // Without source operands of its own the source repeats the target's.
  MemoryAccessAttr sourceAccess = getSourceMemoryAccessAttr() ? getSourceMemoryAccessAttr() : getMemoryAccessAttr();
  // Access and alignment fall back independently. If the source has its own Volatile access and
  // the target is Aligned with 4, the 4 is picked here but not printed, because the bracket writes
  // an alignment just for an Aligned access.
  IntegerAttr sourceAlignment = getSourceAlignmentAttr() ? getSourceAlignmentAttr() : getAlignmentAttr();
  // A target access of Volatile with no source access prints `["Volatile"]` twice, so the
  // operation read back from that text carries an explicit source access.
  printMemoryAccessBracket(printer, sourceAccess, sourceAlignment, getSourceMemoryAccessAttrName(),
                           getSourceAlignmentAttrName(), elided);
  printer << " : " << tarn::cast<PointerType>(getTarget().getType()).getPointeeType();
  printer.printOptionalAttrDict(getOperation(), elided);
}

tarn::LogicalResult CopyMemoryOp::verify() {
  Type targetType = tarn::cast<PointerType>(getTarget().getType()).getPointeeType();
  Type sourceType = tarn::cast<PointerType>(getSource().getType()).getPointeeType();
  // Storage classes are deliberately outside this comparison: just the pointees must agree.
  if (targetType != sourceType)
    return emitOpError("both operands must be pointers to the same type");
  if (tarn::failed(verifyMemoryAccessAttribute(*this)))
    return tarn::failure();
  // The source pair is checked as stored, without the printer's fallback to the target's. A copy
  // with no source attributes passes, but a source alignment without a source access fails even
  // when the target is Aligned.
  return verifyMemoryAccessAttribute(getOperation(), getSourceMemoryAccessAttr(), getSourceMemoryAccessAttrName(),
                                     getSourceAlignmentAttr(), getSourceAlignmentAttrName());
}

// Reports the alignment of the target; a differing source alignment is not reflected in the
// result.
tarn::MaybeAlign CopyMemoryOp::getMaybeAlign() { return toMaybeAlign(getAlignment()); }
