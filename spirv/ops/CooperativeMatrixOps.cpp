// The hand-written members of the cooperative-matrix operations: the access
// rules and the text of the access operands that the load and the store
// share (layout, memory operand and alignment), their builders that take
// the stride from a constant, their alignment answer, and the use, scope and
// size rules of the multiply-add.
#include "spirv/SPIRVOpsBase.h"

#include "spirv/SPIRVConstantOps.h.inc"
#include "spirv/SPIRVMatrixOps.h.inc"

#include "vexo/IR/AsmParser.h"
#include "vexo/IR/Builders.h"
#include "vexo/IR/Diagnostics.h"
#include "vexo/IR/OpAsmPrinter.h"

#include "tarn/APInt.h"

#include <optional>

using namespace vexo;
using namespace vexo::spirv;

namespace vexo::spirv {

// The access rules of a cooperative-matrix load or store (told apart by the
// operation's class): the pointer leads to a scalar or a vector, the memory
// operand carries no bit that the direction forbids, and an alignment stands
// exactly with the Aligned bit. An absent memory operand counts as None, so
// an alignment without one is refused: its text could not be read back.
tarn::LogicalResult verifyCoopMatrixAccess(Operation *op, Type pointerType, MemoryAccessAttr memoryOperand,
                                           IntegerAttr alignment);

} // namespace vexo::spirv

tarn::LogicalResult vexo::spirv::verifyCoopMatrixAccess(Operation *op, Type pointerType,
                                                        MemoryAccessAttr memoryOperand, IntegerAttr alignment) {
  Type pointee = tarn::cast<PointerType>(pointerType).getPointeeType();
  if (!ScalarType::classof(pointee) && !tarn::isa<VectorType>(pointee))
    return op->emitOpError("Pointer must point to a scalar or vector type but provided ") << pointee;

  MemoryAccess access = memoryOperand ? memoryOperand.getValue() : MemoryAccess::None;
  // Availability is made visible before a load reads and available after a
  // store writes; the opposite bit makes no sense for the direction.
  if (tarn::isa<KHRCooperativeMatrixLoadOp>(op) && bitEnumContainsAny(access, MemoryAccess::MakePointerAvailable))
    return op->emitOpError("not compatible with memory operand 'MakePointerAvailable'");
  if (tarn::isa<KHRCooperativeMatrixStoreOp>(op) && bitEnumContainsAny(access, MemoryAccess::MakePointerVisible))
    return op->emitOpError("not compatible with memory operand 'MakePointerVisible'");

  if (bitEnumContainsAny(access, MemoryAccess::Aligned)) {
    if (!alignment)
      return op->emitOpError("missing value for the 'Aligned' memory operand");
    return tarn::success();
  }
  if (alignment)
    return op->emitOpError("found alignment attribute for non-'Aligned' memory operand");
  return tarn::success();
}

namespace {

// `<layout>`, then optionally `, <memory operand>` and, only after one,
// `, alignment`. The alignment is a bare integer of the signless 32-bit
// type, read without a type of its own: the operand types follow it after
// a colon.
tarn::ParseResult parseAccessOperandsOf(OpAsmParser &parser, CooperativeMatrixLayoutKHRAttr &layout,
                                        MemoryAccessAttr &memoryOperand, IntegerAttr &alignment) {
  if (parser.parseCustomAttributeWithFallback(layout, Type{}))
    return tarn::failure();
  if (tarn::failed(parser.parseOptionalComma()))
    return tarn::success();
  if (parser.parseCustomAttributeWithFallback(memoryOperand, Type{}))
    return tarn::failure();
  if (tarn::failed(parser.parseOptionalComma()))
    return tarn::success();
  tarn::SMLoc loc = parser.getCurrentLocation();
  tarn::APInt value;
  tarn::OptionalParseResult parsed = parser.parseOptionalInteger(value);
  if (!parsed.has_value())
    return parser.emitError(loc, "expected integer value");
  if (tarn::failed(*parsed))
    return tarn::failure();
  bool fits = value.isNegative() ? value.isSignedIntN(32) : value.isIntN(32);
  if (!fits)
    return parser.emitError(loc, "integer constant out of range for attribute");
  alignment = IntegerAttr::get(IntegerType::get(parser.getContext(), 32), value.sextOrTrunc(32));
  return tarn::success();
}

// Writes what the parser reads. An alignment without a memory operand
// (refused by verification) is still shown, after the layout.
void printAccessOperandsOf(OpAsmPrinter &printer, CooperativeMatrixLayoutKHRAttr layout,
                           MemoryAccessAttr memoryOperand, IntegerAttr alignment) {
  printer.printStrippedAttrOrType(layout);
  if (memoryOperand) {
    printer << ", ";
    printer.printStrippedAttrOrType(memoryOperand);
  }
  if (alignment) {
    printer << ", ";
    printer.printAttributeWithoutType(alignment);
  }
}

} // namespace

// The members that the load and the store share word for word.
#define COOPERATIVE_MATRIX_ACCESS_MEMBERS(OpClass)                                                             \
  tarn::LogicalResult OpClass::verify() {                                                                      \
    return verifyCoopMatrixAccess(getOperation(), getPointer().getType(), getMemoryOperandAttr(),              \
                                  getAlignmentAttr());                                                         \
  }                                                                                                            \
  tarn::MaybeAlign OpClass::getMaybeAlign() { return toMaybeAlign(getAlignment()); }                           \
  tarn::ParseResult OpClass::parseAccessOperands(OpAsmParser &parser, CooperativeMatrixLayoutKHRAttr &layout,  \
                                                 MemoryAccessAttr &memoryOperand, IntegerAttr &alignment) {    \
    return parseAccessOperandsOf(parser, layout, memoryOperand, alignment);                                    \
  }                                                                                                            \
  void OpClass::printAccessOperands(OpAsmPrinter &printer, Operation *, CooperativeMatrixLayoutKHRAttr layout, \
                                    MemoryAccessAttr memoryOperand, IntegerAttr alignment) {                   \
    printAccessOperandsOf(printer, layout, memoryOperand, alignment);                                          \
  }

COOPERATIVE_MATRIX_ACCESS_MEMBERS(KHRCooperativeMatrixLoadOp)
COOPERATIVE_MATRIX_ACCESS_MEMBERS(KHRCooperativeMatrixStoreOp)

#undef COOPERATIVE_MATRIX_ACCESS_MEMBERS

// The stride operand is the constant's result, whatever its type: the
// stride's own constraint judges it.
void KHRCooperativeMatrixLoadOp::build(OpBuilder &builder, OperationState &state, Type result, Value pointer,
                                       ConstantOp stride, CooperativeMatrixLayoutKHR layout) {
  build(builder, state, result, pointer, layout, stride->getResult(0), MemoryAccessAttr(), IntegerAttr());
}

void KHRCooperativeMatrixStoreOp::build(OpBuilder &builder, OperationState &state, Value pointer, Value object,
                                        ConstantOp stride, CooperativeMatrixLayoutKHR layout) {
  build(builder, state, pointer, object, layout, stride->getResult(0), MemoryAccessAttr(), IntegerAttr());
}

//===----------------------------------------------------------------------===//
// spirv.KHR.CooperativeMatrixMulAdd
//===----------------------------------------------------------------------===//

void KHRCooperativeMatrixMulAddOp::build(OpBuilder &builder, OperationState &state, Value a, Value b, Value c) {
  build(builder, state, a, b, c, CooperativeMatrixOperandsKHRAttr());
}

// A (M x K) times B (K x N) plus C (M x N), all of one scope. The matrix
// operands give signedness and saturation, which only integers have.
tarn::LogicalResult KHRCooperativeMatrixMulAddOp::verify() {
  auto typeA = tarn::cast<CooperativeMatrixType>(getA().getType());
  auto typeB = tarn::cast<CooperativeMatrixType>(getB().getType());
  auto typeC = tarn::cast<CooperativeMatrixType>(getC().getType());

  if (typeA.getUse() != CooperativeMatrixUseKHR::MatrixA)
    return emitOpError("operand #0 must be of use 'MatrixA'");
  if (typeB.getUse() != CooperativeMatrixUseKHR::MatrixB)
    return emitOpError("operand #1 must be of use 'MatrixB'");
  if (typeC.getUse() != CooperativeMatrixUseKHR::MatrixAcc)
    return emitOpError("operand #2 must be of use 'MatrixAcc'");

  if (typeB.getScope() != typeA.getScope() || typeC.getScope() != typeA.getScope())
    return emitOpError("matrix scope mismatch");

  if (typeA.getRows() != typeC.getRows())
    return emitOpError("matrix size mismatch on dimension 'M'");
  if (typeB.getColumns() != typeC.getColumns())
    return emitOpError("matrix size mismatch on dimension 'N'");
  if (typeA.getColumns() != typeB.getRows())
    return emitOpError("matrix size mismatch on dimension 'K'");

  if (!getMatrixOperandsAttr())
    return tarn::success();
  bool allIntegers = tarn::isa<IntegerType>(typeA.getElementType()) &&
                     tarn::isa<IntegerType>(typeB.getElementType()) && tarn::isa<IntegerType>(typeC.getElementType());
  if (!allIntegers)
    return emitOpError("Matrix Operands require all matrix element types to be Integer Types");
  return tarn::success();
}
