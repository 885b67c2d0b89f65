# The TOSA operations that move, reduce and select tensor data inside a
# graph: concatenation, the six reductions along an axis, cast, table
# lookup, gather and scatter, pad, select, reverse, reshape, slice, tile and
# transpose. Each is a row over the frame of tosa.py; the shape tests that
# the generated checks call are spirv/ops/TosaDataOps.cpp, and so are
# Concat's and Select's hand-written shape rules.
from qyt.ops import *

import constraints as C
import tosa as T
from vocabulary import inline_type_constraint, read_type_description, type_checker

subsystem = T.subsystem("SPIRVTosaDataOps", hand_source="ops/TosaDataOps.cpp")
subsystem.source_includes.append('"TosaDataShapeRules.h"')
define = subsystem.add

# The element word of the cast table that the frame's rules do not name.
T.ELEMENT_WORDS.setdefault("bool", "$_self.isSignlessInteger(1)")

# --- constraints of these operations -------------------------------------------

_TENSOR_ELEMENTS = "bool or 8/16/32-bit integer or Float16 or Float32 or BFloat16 or Float8E4M3 or Float8E5M2"
Tensor = T.AnyTensor
# Concat's inputs: the test of the shared tensor checker, the message naming
# the variadic group.
VariadicTensor = type_checker(62, f"variadic of 1D/2D/3D/4D/5D/6D tensorArm of {_TENSOR_ELEMENTS} values")
RowTable = type_checker(77, "3D tensorArm of 8/16/32-bit integer or Float16 or Float32 or BFloat16 or Float8E4M3 or "
                            "Float8E5M2 values")
Indices = type_checker(78, "2D tensorArm of Int32 values")
SelectValue = type_checker(96, "1D/2D/3D/4D/5D/6D tensorArm of bool or 8/16/32-bit integer or Float16 or Float32 or "
                               "BFloat16 values")


def rank_one_tensor_of_lengths(lengths, elements):
    """"rank 1 tensorArm of length L/L/... of E values": a ranked tensorArm of
    one dimension that is one of `lengths` (a dynamic dimension is none),
    whose element type passes the words `elements`. (The vocabulary's phrase
    takes one length.)"""
    element = read_type_description(elements)
    length_test = " || ".join(f"tensor.getShape()[0] == {n}" for n in lengths)
    body = "; ".join(["auto tensor = ::tarn::dyn_cast<::vexo::spirv::TensorArmType>(type)",
                      "if (!tensor || !tensor.hasRank() || tensor.getShape().size() != 1) return false",
                      f"if (!({length_test})) return false",
                      f"return {element.test('tensor.getElementType()')}"])
    description = f"rank 1 tensorArm of length {'/'.join(str(n) for n in lengths)} of {element.description} values"
    return TypeConstraint(None, description, f"([](::vexo::Type type) {{ {body}; }})($_self)")


# Reshape, slice and tile: their shape parameters.
Parameter = rank_one_tensor_of_lengths([1, 2, 3, 4, 5, 6], "Int32").numbered(91)

# Transpose's permutation: one to six signless 32-bit values whose type is a
# tensorArm; the description names neither the rank nor the length.
Permutation = AttrConstraint(
    48, "32-bit signless integer elements attribute Attr with type = spirv::TensorArmType ",
    "::vexo::DenseIntElementsAttr",
    extra="$_self.getElementType().isSignlessInteger(32) && "
          "::tarn::isa<::vexo::spirv::TensorArmType>($_self.getType()) && "
          "$_self.getType().getShape().size() == 1 && "
          "([](int64_t n) { return n == 1 || n == 2 || n == 3 || n == 4 || n == 5 || n == 6; })"
          "($_self.getType().getShape()[0])")

# --- predicates over the values' types ------------------------------------------


def _rank(name):
    return f"::vexo::spirv::tosa_data::rankOf(get{camel(name)}())"


def _type(name):
    return f"get{camel(name)}().getType()"


def same_rank(*names):
    """All named values have one rank, compared around the ring."""
    ring = list(zip(names, names[1:] + names[:1])) if len(names) > 2 else [names]
    return Predicate("all of {" + ", ".join(names) + "} have same rank",
                     " && ".join(f"{_rank(a)} == {_rank(b)}" for a, b in ring))


def same_shape(a, b):
    return Predicate(f"all of {{{a}, {b}}} have same shape",
                     f"::vexo::spirv::tosa::haveSameShape({_type(a)}, {_type(b)})")


def same_type(a, b):
    return Predicate(f"all of {{{a}, {b}}} have same type", f"{_type(a)} == {_type(b)}")


def same_element_count(a, b):
    """Both fully static, with equal products of their sizes (counted exactly)."""
    return Predicate(f"all of {{{a}, {b}}} have same element count",
                     f"::vexo::spirv::tosa_data::haveSameElementCount(get{camel(a)}(), get{camel(b)}())")


def element_count_is_rank(parameter, tensor, times=1):
    """The element count of the shape parameter equals the rank of the tensor (times `times`)."""
    factor = f" * {times}" if times != 1 else ""
    return Predicate(f"the number of elements of {parameter} must be rank({tensor}){factor}",
                     f"::vexo::spirv::tosa_data::elementCountOf(get{camel(parameter)}()) == {_rank(tensor)}{factor}")


def axis_below_rank(name):
    return Predicate(f"axis attribute value should be lower than rank({name})",
                     f"::vexo::spirv::tosa::isBelowRank(getAxis(), {_type(name)})")


# Reverse and Scatter: the result type is the first operand's.
INFER_FIRST_OPERAND_TYPE = dict(extra_traits=["InferTypeOpInterface"], infer=infer_rule("operand_type", 0, reset=True))


# --- concatenation -------------------------------------------------------------------

# The frame's op has single operands only: the variadic group is written out.
define(Op("TosaConcatOp", "spirv.Tosa.Concat",
          args=[attr("axis", T.Axis), variadic_operand("input1", VariadicTensor)],
          results=[result("output", Tensor, cpp_class=T.TENSOR_ARM)],
          traits=C.PURE + [AVAILABILITY],
          predicates=[Predicate("variadic input1 must has at least 1 elements", "!getInput1().empty()"),
                      Predicate("all elements of variadic input1 must have same element type",
                                "::vexo::spirv::tosa_data::inputsMatchOutputElementTypeAndRank(getInput1(), "
                                "getOutput())"),
                      axis_below_rank("output"), C.InGraphBlock],
          availability=C.TOSA_AVAILABILITY,
          format=T.syntax([("axis", T.Axis)], [("input1", VariadicTensor)]),
          resolve_operands_at_name=True,
          hand=["verify"],
          extra_decls="""\
// The types of the inputs, in operand order.
::vexo::TypeRange getInput1Types();"""))

# --- reductions ------------------------------------------------------------------------

REDUCTION_SHAPE = Predicate(
    "shape of output must match the shape of input with the dimension at axis replaced by 1",
    "::vexo::spirv::tosa_data::reductionShapeMatches(getInput(), getOutput(), getAxis())")


def reduction(cls, mnemonic, value, has_nan_mode, pure):
    return T.op(cls, mnemonic,
                attrs=[("axis", T.Axis)] + ([("nan_mode", T.NaNMode)] if has_nan_mode else []),
                operands=[("input", value)], result=("output", value),
                predicates=[T.same_element_type("input", "output"), same_rank("input", "output"),
                            axis_below_rank("input"), REDUCTION_SHAPE],
                pure=pure, resolve_operands_at_name=True)


for op in rows(reduction, ("cls", "mnemonic", "value", "has_nan_mode", "pure"), [
        ("TosaReduceAllOp", "ReduceAll", C.TensorBool, False, True),
        ("TosaReduceAnyOp", "ReduceAny", C.TensorBool, False, True),
        ("TosaReduceMaxOp", "ReduceMax", C.TensorIntegerOrFloat, True, True),
        ("TosaReduceMinOp", "ReduceMin", C.TensorIntegerOrFloat, True, True),
        ("TosaReduceProductOp", "ReduceProduct", C.TensorFloat, False, True),
        ("TosaReduceSumOp", "ReduceSum", C.TensorInt32OrFloat, False, False),
]):
    define(op)

# --- cast ------------------------------------------------------------------------------

I8, I16, I32 = (f"{w}-bit signless integer" for w in (8, 16, 32))
F16, F32, BF16, F8E4M3, F8E5M2 = "16-bit float", "32-bit float", "bfloat16 type", "f8E4M3FN type", "f8E5M2 type"

# Per input element type, the output element types a cast may produce; an
# input element type that no row names (a signed or unsigned integer) is
# limited by the result constraint alone. No row allows its own type.
CAST_TABLE = [
    (F16, [F32, I16, I32, I8, F8E4M3, F8E5M2]),
    (F32, [F16, I16, I32, I8, BF16, F8E4M3, F8E5M2]),
    (I16, [F16, F32, I32, I8, "bool", BF16]),
    (I32, [F16, F32, I16, I8, "bool", BF16]),
    (I8, [F16, F32, I16, I32, "bool", BF16]),
    ("bool", [I16, I32, I8]),
    (BF16, [F32, I16, I32, I8, F8E4M3, F8E5M2]),
    (F8E4M3, [F16, F32, BF16]),
    (F8E5M2, [F16, F32, BF16]),
]

define(T.op("TosaCastOp", "Cast",
            operands=[("input", Tensor)],
            result=("output", inline_type_constraint(
                "1D/2D/3D/4D/5D/6D tensorArm of 8/16/32-bit integer or bool or Float16 or Float32 or BFloat16 or "
                "Float8E4M3 or Float8E5M2 values")),
            predicates=[same_shape("input", "output")] + T.element_pair_rules("input", "output", CAST_TABLE),
            pure=True))

# --- table lookup ------------------------------------------------------------------------


def table_length(length, word):
    return Predicate(f"table must have size {length} if input1 has element type {word}",
                     f"!({T.element_is('input1', word)}) || "
                     f"::tarn::cast<::vexo::spirv::TensorArmType>(getTable().getType()).getShape()[0] == {length}")


define(T.op("TosaTableOp", "Table",
            operands=[("input1", inline_type_constraint("1D/2D/3D/4D/5D/6D tensorArm of 8/16-bit integer values")),
                      ("table", inline_type_constraint("1D tensorArm of 8/16-bit integer values"))],
            result=("output", inline_type_constraint("1D/2D/3D/4D/5D/6D tensorArm of Int8 or Int32 values")),
            predicates=[T.same_element_type("input1", "table"), same_shape("input1", "output")]
            + T.element_pair_rules("input1", "output", [(I8, [I8]), (I16, [I32])])
            + [table_length(256, I8), table_length(513, I16)]))

# --- gather and scatter --------------------------------------------------------------------


def row_shapes(table, rows):
    """The five pairs of [N,K,C], [N,W], [N,W,C]; a pair with a dynamic size passes."""
    return Predicate(f"shapes of {table}, indices, and {rows} must satisfy [N,K,C], [N,W], [N,W,C]",
                     f"::vexo::spirv::tosa_data::rowShapesMatch(get{camel(table)}(), getIndices(), "
                     f"get{camel(rows)}())")


define(T.op("TosaGatherOp", "Gather",
            operands=[("values", RowTable), ("indices", Indices)], result=("output", RowTable),
            predicates=[T.same_element_type("values", "output"), row_shapes("values", "output")]))

define(T.op("TosaScatterOp", "Scatter",
            operands=[("values_in", RowTable), ("indices", Indices), ("input", RowTable)],
            result=("values_out", RowTable),
            predicates=[T.same_element_type("values_in", "input", "values_out"), same_type("values_in", "values_out"),
                        row_shapes("values_in", "input")],
            **INFER_FIRST_OPERAND_TYPE))

# --- pad ---------------------------------------------------------------------------------------

define(T.op("TosaPadOp", "Pad",
            operands=[("input1", Tensor),
                      ("padding", inline_constraint(rank_one_tensor_of_lengths([2, 4, 6, 8, 10, 12], "Int32"))),
                      ("pad_const",
                       inline_type_constraint(f"rank 1 tensorArm of length 1 of {_TENSOR_ELEMENTS} values"))],
            result=("output", Tensor),
            predicates=[T.same_element_type("input1", "pad_const", "output"), same_rank("input1", "output"),
                        element_count_is_rank("padding", "input1", times=2)],
            pure=True))

# --- select --------------------------------------------------------------------------------------

define(T.op("TosaSelectOp", "Select",
            operands=[("condition", C.TensorBool), ("true_value", SelectValue), ("false_value", SelectValue)],
            result=("output", SelectValue),
            predicates=[T.same_element_type("true_value", "false_value", "output"),
                        same_rank("condition", "true_value", "false_value", "output")],
            pure=True, verify=True, extra_traits=["SelectLikeOpInterface"], resolve_operands_at_name=True))

# --- reverse ---------------------------------------------------------------------------------------

define(T.op("TosaReverseOp", "Reverse",
            attrs=[("axis", T.Axis)], operands=[("input1", Tensor)], result=("output", Tensor),
            predicates=[same_type("input1", "output"), axis_below_rank("input1")],
            pure=True, resolve_operands_at_name=True, **INFER_FIRST_OPERAND_TYPE))

# --- reshape, slice and tile ----------------------------------------------------------------------


def shaped_by_parameters(cls, mnemonic, parameters, rules):
    """`input1` and rank-1 shape parameters (operands, whose values are never
    read) in; `output` of the element type of `input1` out."""
    return T.op(cls, mnemonic,
                operands=[("input1", Tensor)] + [(p, Parameter) for p in parameters], result=("output", Tensor),
                predicates=[T.same_element_type("input1", "output")] + rules, pure=True)


for op in rows(shaped_by_parameters, [
        ("TosaReshapeOp", "Reshape", ["shape"],
         [same_element_count("input1", "output"), element_count_is_rank("shape", "output")]),
        ("TosaSliceOp", "Slice", ["start", "size"],
         [element_count_is_rank("start", "input1"), element_count_is_rank("size", "input1")]),
        ("TosaTileOp", "Tile", ["multiples"],
         [same_rank("input1", "output"), element_count_is_rank("multiples", "input1")]),
]):
    define(op)

# --- transpose -----------------------------------------------------------------------------------

define(T.op("TosaTransposeOp", "Transpose",
            attrs=[("perms", Permutation)], operands=[("input1", Tensor)], result=("output", Tensor),
            predicates=[T.same_element_type("input1", "output"), same_rank("input1", "output"),
                        same_element_count("input1", "output"),
                        Predicate("the number of elements of perms must be rank(input1)",
                                  f"getPerms().getNumElements() == {_rank('input1')}")],
            pure=True))
