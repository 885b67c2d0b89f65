# The matrix operations of a SPIR-V function body: the cooperative-matrix
# load, store, length and multiply-add; the classical matrix arithmetic
# (products with matrices, vectors and scalars, outer product, transpose);
# the integer dot products with and without saturating accumulation; the
# float dot product.
from qyt.ops import *

import constraints as C
from vocabulary import attr_checker, type_checker

subsystem = Subsystem("SPIRVMatrixOps", C.dialect, hand_source="ops/CooperativeMatrixOps.cpp",
                      header_includes=['"spirv/SPIRVOpsBase.h"', '"spirv/SPIRVConstantOps.h.inc"',
                                       '"vexo/Interfaces/AlignmentAttrInterface.h"'],
                      source_includes=[])
define = subsystem.add

# --- constraints of these operations -------------------------------------------

CoopMatrix = type_checker(45, "any SPIR-V cooperative matrix type")
AnyMatrix = type_checker(48, "any SPIR-V matrix type")
MatrixOrFloatCoopMatrix = type_checker(49, "any SPIR-V matrix type or Cooperative Matrix of 16/32/64-bit float "
                                           "values")
FloatMatrix = type_checker(50, "Matrix of 16/32/64-bit float values")
FloatVector = type_checker(51, "fixed-length vector of 16/32/64-bit float values of length 2/3/4/8/16 of ranks 1")
# The float vectors of a dot product: bf16 ones must be fixed-length.
DotVector = type_checker(15, "vector of 16/32/64-bit float values of length 2/3/4/8/16 of ranks 1 or "
                             "fixed-length vector of BFloat16 values of length 2/3/4/8/16 of ranks 1")
DotResult = type_checker(16, "16/32/64-bit float or BFloat16")


def _held_type(constraint):
    """A type attribute read and written as the plain type it holds: the
    getter answers on unverified IR too, where the type may be of any kind."""
    copy = constraint.numbered(constraint.number)
    copy.value_type = "::vexo::Type"
    copy.get_value = "{0}.getValue()"
    return copy


CoopMatrixTypeAttr = _held_type(attr_checker(24, "type attribute of any SPIR-V cooperative matrix type"))
CoopMatrixLayoutAttr = attr_checker(25, "valid SPIR-V Cooperative Matrix Layout (KHR)")
CoopMatrixOperandsAttr = attr_checker(26, "valid SPIR-V Cooperative Matrix Operands (KHR)")
PackedVectorFormatAttr = attr_checker(31, "valid SPIR-V PackedVectorFormat")
# Alignments are byte counts, read and written as unsigned numbers.
Alignment = C.with_unsigned_value(C.AlignmentAttr)

VECTOR = "::vexo::VectorType"
SIGNED = "::vexo::OpTrait::spirv::SignedOp"
UNSIGNED = "::vexo::OpTrait::spirv::UnsignedOp"


def element_types_match(*names):
    """A predicate that the named values have one element type (a scalar is
    its own): each compared with the next, the last with the first."""
    summary = "all of {" + ", ".join(names) + "} have same element type"
    types = [f"::vexo::getElementTypeOrSelf(get{camel(n)}().getType())" for n in names]
    pairs = [(types[i], types[(i + 1) % len(types)]) for i in range(len(types))]
    return Predicate(summary, " && ".join(f"{a} == {b}" for a, b in pairs))


def same_types(*names):
    """The same-type predicate alone (the format reads every type)."""
    return all_types_match(*names)[0]


# --- cooperative matrices: load and store -----------------------------------------
#
# A pointer, a stride and a layout say where and how the matrix lies in
# memory; an optional memory operand with its alignment qualifies the
# access. The builders take the arguments in this order; the properties are
# kept in name order.

COOP_MATRIX = Availability(min_version="V_1_6", max_version="V_1_6",
                           extensions=[["SPV_KHR_cooperative_matrix"]], capabilities=[["CooperativeMatrixKHR"]])
ACCESS_TRAITS = ["OpInvariants", "BytecodeOpInterface", "::vexo::AlignmentAttrOpInterface::Trait", AVAILABILITY]
ACCESS_DECLS = """// The alignment when it is present, nonzero and a power of two.
::tarn::MaybeAlign getMaybeAlign();
// `<layout>`, then `, <memory operand>` and after it `, alignment`.
static ::tarn::ParseResult parseAccessOperands(::vexo::OpAsmParser &parser,
                                               ::vexo::spirv::CooperativeMatrixLayoutKHRAttr &layout,
                                               ::vexo::spirv::MemoryAccessAttr &memoryOperand,
                                               ::vexo::IntegerAttr &alignment);
static void printAccessOperands(::vexo::OpAsmPrinter &printer, ::vexo::Operation *op,
                                ::vexo::spirv::CooperativeMatrixLayoutKHRAttr layout,
                                ::vexo::spirv::MemoryAccessAttr memoryOperand, ::vexo::IntegerAttr alignment);"""
MEMORY_OPERAND = [optional_attr("memory_operand", C.MemoryAccessAttr), optional_attr("alignment", Alignment)]
# The alignment is read only after a memory operand, as a bare integer
# (a literal read with its type would take the `:` that follows as its own).
ACCESS_FORMAT = "`,` custom<AccessOperands>($matrix_layout, $memory_operand, $alignment) attr-dict `:` type(operands)"
LAYOUT = "::vexo::spirv::CooperativeMatrixLayoutKHR layout"

define(Op("KHRCooperativeMatrixLoadOp", "spirv.KHR.CooperativeMatrixLoad",
          args=[operand("pointer", C.AnyPointer), attr("matrix_layout", CoopMatrixLayoutAttr),
                operand("stride", C.Integer)] + MEMORY_OPERAND,
          results=[result("result", CoopMatrix)],
          traits=ACCESS_TRAITS, availability=COOP_MATRIX,
          format=f"$pointer `,` $stride {ACCESS_FORMAT} `->` type($result)",
          hand=["verify"],
          builders=[Builder("::vexo::Type result", "::vexo::Value pointer", "::vexo::spirv::ConstantOp stride",
                            LAYOUT)],
          extra_decls=ACCESS_DECLS))

define(Op("KHRCooperativeMatrixStoreOp", "spirv.KHR.CooperativeMatrixStore",
          args=[operand("pointer", C.AnyPointer), operand("object", CoopMatrix),
                attr("matrix_layout", CoopMatrixLayoutAttr), operand("stride", C.Integer)] + MEMORY_OPERAND,
          traits=ACCESS_TRAITS, availability=COOP_MATRIX,
          format=f"$pointer `,` $object `,` $stride {ACCESS_FORMAT}",
          hand=["verify"],
          builders=[Builder("::vexo::Value pointer", "::vexo::Value object", "::vexo::spirv::ConstantOp stride",
                            LAYOUT)],
          extra_decls=ACCESS_DECLS))

# --- cooperative matrices: length and multiply-add ----------------------------------

define(Op("KHRCooperativeMatrixLengthOp", "spirv.KHR.CooperativeMatrixLength",
          args=[attr("cooperative_matrix_type", CoopMatrixTypeAttr)],
          results=[result("result", C.Int32, cpp_class="::vexo::IntegerType")],
          traits=["OpInvariants", "BytecodeOpInterface"] + C.PURE + [AVAILABILITY, "InferTypeOpInterface"],
          availability=COOP_MATRIX,
          format="attr-dict `:` $cooperative_matrix_type",
          infer=infer_fixed("::vexo::IntegerType::get(context, 32)")))

define(Op("KHRCooperativeMatrixMulAddOp", "spirv.KHR.CooperativeMatrixMulAdd",
          args=[operand("a", CoopMatrix), operand("b", CoopMatrix), operand("c", CoopMatrix),
                optional_attr("matrix_operands", CoopMatrixOperandsAttr)],
          results=[result("result", CoopMatrix)],
          traits=["OpInvariants", "BytecodeOpInterface"] + C.PURE + [AVAILABILITY, "InferTypeOpInterface"],
          availability=COOP_MATRIX,
          predicates=[same_types("c", "result")], relations=[same_type("result", "c")],
          format="$a `,` $b `,` $c (`,` $matrix_operands^)? attr-dict `:` type($a) `,` type($b) `->` type($c)",
          infer=infer_operand_type(2),
          hand=["verify"],
          builders=[Builder("::vexo::Value a", "::vexo::Value b", "::vexo::Value c")]))

# --- matrix arithmetic --------------------------------------------------------------
#
# Matrices are columns of float vectors: rows are the elements of a column,
# columns the column count.


def count_matches(summary, left, right):
    return Predicate(summary, f"{left} == {right}")


def rows_of(name):
    return f"::tarn::cast<::vexo::spirv::MatrixType>(get{camel(name)}().getType()).getNumRows()"


def columns_of(name):
    return f"::tarn::cast<::vexo::spirv::MatrixType>(get{camel(name)}().getType()).getNumColumns()"


def elements_of(name):
    return f"::tarn::cast<::vexo::VectorType>(get{camel(name)}().getType()).getNumElements()"


def matrix_arithmetic(cls, name, operands, result_constraint, predicates, format, infers_from_matrix):
    """Two operands (one for the transpose) and a result; vectors are typed
    as builtin vectors. A result inferred from the matrix is not written in
    text: the parser takes the matrix's type."""
    result_class = VECTOR if result_constraint is FloatVector else None
    inference = dict(relations=[same_type("result", "matrix")], infer=infer_operand_type(0)) \
        if infers_from_matrix else {}
    return Op(cls, name, args=[operand(n, c, cpp_class=VECTOR if c is FloatVector else None) for n, c in operands],
              results=[result("result", result_constraint, cpp_class=result_class)],
              traits=["OpInvariants"] + C.PURE + [AVAILABILITY] + (["InferTypeOpInterface"] if infers_from_matrix
                                                                    else []),
              availability=MATRIX, predicates=predicates, format=f"operands attr-dict `:` {format}", **inference)


MATRIX = Availability(capabilities=[["Matrix"]])

for op in rows(matrix_arithmetic,
               ("cls", "name", "operands", "result_constraint", "predicates", "format", "infers_from_matrix"), [
        ("MatrixTimesMatrixOp", "spirv.MatrixTimesMatrix", [("leftmatrix", AnyMatrix), ("rightmatrix", AnyMatrix)],
         AnyMatrix,
         [element_types_match("leftmatrix", "rightmatrix", "result"),
          count_matches("leftmatrix columns count matches rightmatrix rows count",
                        columns_of("leftmatrix"), rows_of("rightmatrix")),
          count_matches("rightmatrix columns count matches result columns count",
                        columns_of("rightmatrix"), columns_of("result")),
          count_matches("leftmatrix rows count matches result rows count",
                        rows_of("leftmatrix"), rows_of("result"))],
         "type($leftmatrix) `,` type($rightmatrix) `->` type($result)", False),
        ("MatrixTimesScalarOp", "spirv.MatrixTimesScalar",
         [("matrix", MatrixOrFloatCoopMatrix), ("scalar", C.Float)],
         MatrixOrFloatCoopMatrix,
         [same_types("matrix", "result"), element_types_match("matrix", "scalar")],
         "type($matrix) `,` type($scalar)", True),
        ("MatrixTimesVectorOp", "spirv.MatrixTimesVector", [("matrix", FloatMatrix), ("vector", FloatVector)],
         FloatVector,
         [element_types_match("matrix", "result"), element_types_match("vector", "result"),
          count_matches("matrix columns count matches vector elements count",
                        columns_of("matrix"), elements_of("vector")),
          count_matches("matrix rows count matches result elements count",
                        rows_of("matrix"), elements_of("result"))],
         "type($matrix) `,` type($vector) `->` type($result)", False),
        ("VectorTimesMatrixOp", "spirv.VectorTimesMatrix", [("vector", FloatVector), ("matrix", FloatMatrix)],
         FloatVector,
         [element_types_match("vector", "result"), element_types_match("matrix", "result"),
          count_matches("matrix rows count matches vector elements count",
                        rows_of("matrix"), elements_of("vector")),
          count_matches("matrix columns count matches result elements count",
                        columns_of("matrix"), elements_of("result"))],
         "type($vector) `,` type($matrix) `->` type($result)", False),
        ("OuterProductOp", "spirv.OuterProduct", [("vector1", FloatVector), ("vector2", FloatVector)],
         FloatMatrix,
         [element_types_match("vector1", "vector2", "result"),
          count_matches("result rows count matches vector1 elements count",
                        rows_of("result"), elements_of("vector1")),
          count_matches("result columns count matches vector2 elements count",
                        columns_of("result"), elements_of("vector2"))],
         "type($vector1) `,` type($vector2) `->` type($result)", False),
        ("TransposeOp", "spirv.Transpose", [("matrix", AnyMatrix)],
         AnyMatrix,
         [element_types_match("matrix", "result"),
          count_matches("matrix rows count matches result columns count",
                        rows_of("matrix"), columns_of("result")),
          count_matches("matrix columns count matches result rows count",
                        columns_of("matrix"), rows_of("result"))],
         "type($matrix) `->` type($result)", False),
]):
    define(op)

# --- integer dot products -------------------------------------------------------------
#
# Two factors of one type: integer vectors, or 32-bit scalars of four packed
# 8-bit lanes marked by the format. The accumulating forms add the dot
# product to an accumulator of the result type, with saturation. The
# operand rule and the availability are written by hand, once for all six.

FORMAT = [optional_attr("format", PackedVectorFormatAttr)]
DOT_FORMAT_TAIL = "(`,` $format^)? attr-dict `:` type($vector1) `->` type($result)"
INTEGER_RESULT = [result("result", C.Integer, cpp_class="::vexo::IntegerType")]


# The dot products' hand-written members have a source of their own.
DOT_PRODUCT_SOURCE = "ops/DotProductOps.cpp"


def integer_dot(cls, name, markers, is_commutative, accumulates):
    """The factors, with an accumulator of the result type when `accumulates`
    (whose result type is then also inferred from it)."""
    accumulator = [operand("accumulator", C.Integer)] if accumulates else []
    predicates = [same_types("vector1", "vector2")]
    relations = [same_type("vector2", "vector1")]
    if accumulates:
        predicates.append(same_types("accumulator", "result"))
        relations.append(same_type("accumulator", "result"))
    commutative = ["IsCommutative"] if is_commutative else []
    inference = ["InferTypeOpInterface"] if accumulates else []
    operands = "$vector1 `,` $vector2" + (" `,` $accumulator" if accumulates else "")
    return Op(cls, name,
              args=[operand("vector1", C.IntegerOrVector), operand("vector2", C.IntegerOrVector)] + accumulator
              + FORMAT,
              results=INTEGER_RESULT,
              traits=["OpInvariants", "BytecodeOpInterface"] + markers + commutative + C.PURE + [AVAILABILITY]
              + inference,
              predicates=predicates, relations=relations,
              format=f"{operands} {DOT_FORMAT_TAIL}",
              infer=infer_operand_type(2) if accumulates else None,
              hand=["verify", "availability"], hand_source=DOT_PRODUCT_SOURCE)


for op in rows(integer_dot, ("cls", "name", "markers", "is_commutative", "accumulates"), [
        ("SDotOp", "spirv.SDot", [SIGNED], True, False),
        ("SUDotOp", "spirv.SUDot", [SIGNED, UNSIGNED], False, False),
        ("UDotOp", "spirv.UDot", [UNSIGNED], True, False),
        ("SDotAccSatOp", "spirv.SDotAccSat", [SIGNED], False, True),
        ("SUDotAccSatOp", "spirv.SUDotAccSat", [SIGNED, UNSIGNED], False, True),
        ("UDotAccSatOp", "spirv.UDotAccSat", [UNSIGNED], False, True),
]):
    define(op)

# --- float dot product ------------------------------------------------------------------

define(Op("DotOp", "spirv.Dot",
          args=[operand("vector1", DotVector), operand("vector2", DotVector)],
          results=[result("result", DotResult)],
          traits=["OpInvariants"] + C.PURE + [AVAILABILITY],
          predicates=[same_types("vector1", "vector2"), element_types_match("vector1", "result")],
          relations=[same_type("vector2", "vector1")],
          format="operands attr-dict `:` type($vector1) `->` type($result)",
          hand=["availability"], hand_source=DOT_PRODUCT_SOURCE))
