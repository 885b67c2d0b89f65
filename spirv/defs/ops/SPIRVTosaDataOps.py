# The TOSA operations that move, reduce and select tensor data inside a
# graph: concatenation, the six reductions along an axis, cast, table
# lookup, gather and scatter, pad, select, reverse, reshape, slice, tile and
# transpose. They only describe the computation; what they check is the
# types of their values, their attributes and the shape rules below.
from qyt.ops import *

import constraints as C
from vocabulary import inline_type_constraint, read_type_description, type_checker

subsystem = Subsystem("SPIRVTosaDataOps", C.dialect,
                      header_includes=['"spirv/SPIRVOpsBase.h"'],
                      source_includes=['"TosaDataShapeRules.h"'])
define = subsystem.add

# --- constraints of these operations -------------------------------------------

_TENSOR_ELEMENTS = "bool or 8/16/32-bit integer or Float16 or Float32 or BFloat16 or Float8E4M3 or Float8E5M2"
Tensor = type_checker(61, f"1D/2D/3D/4D/5D/6D tensorArm of {_TENSOR_ELEMENTS} values")
# Concat's inputs: the same test, its message naming the variadic group.
VariadicTensor = type_checker(62, f"variadic of 1D/2D/3D/4D/5D/6D tensorArm of {_TENSOR_ELEMENTS} values")
RowTable = type_checker(77, "3D tensorArm of 8/16/32-bit integer or Float16 or Float32 or BFloat16 or Float8E4M3 or "
                            "Float8E5M2 values")
Indices = type_checker(78, "2D tensorArm of Int32 values")
SelectValue = type_checker(96, "1D/2D/3D/4D/5D/6D tensorArm of bool or 8/16/32-bit integer or Float16 or Float32 or "
                               "BFloat16 values")

# The axis of a reduction, a reversal or a concatenation, read and written
# as an unsigned 32-bit value.
Axis = C.with_unsigned_value(C.AxisAttr)

# The last check of every operation of the family: it stands in a graph.
IN_GRAPH = C.InGraphBlock


def rank_one_tensor_of_lengths(lengths, elements):
    """"rank 1 tensorArm of length L/L/... of E values": a ranked tensorArm of
    one dimension that is one of `lengths` (a dynamic dimension is none),
    whose element type passes the words `elements`."""
    element = read_type_description(elements)
    length_test = " || ".join(f"tensor.getShape()[0] == {n}" for n in lengths)
    test = element.test("tensor.getElementType()")
    body = "; ".join([f"auto tensor = ::tarn::dyn_cast<::vexo::spirv::TensorArmType>(type)",
                      "if (!tensor || !tensor.hasRank() || tensor.getShape().size() != 1) return false",
                      f"if (!({length_test})) return false",
                      f"return {test}"])
    description = f"rank 1 tensorArm of length {'/'.join(str(n) for n in lengths)} of {element.description} values"
    return TypeConstraint(None, description, f"([](::vexo::Type type) {{ {body}; }})($_self)")


# Reshape, slice and tile: their shape parameters.
Parameter = rank_one_tensor_of_lengths([1, 2, 3, 4, 5, 6], "Int32").numbered(91)

# Transpose's permutation: a list of one to six signless 32-bit values whose
# type is a tensorArm (the description names neither the rank nor the length).
Permutation = AttrConstraint(
    48, "32-bit signless integer elements attribute Attr with type = spirv::TensorArmType ",
    "::vexo::DenseIntElementsAttr",
    extra="$_self.getElementType().isSignlessInteger(32) && "
          "::tarn::isa<::vexo::spirv::TensorArmType>($_self.getType()) && "
          "$_self.getType().getShape().size() == 1 && "
          "([](int64_t n) { return n == 1 || n == 2 || n == 3 || n == 4 || n == 5 || n == 6; })"
          "($_self.getType().getShape()[0])")

# --- generated predicates over the values' types ------------------------------------


def _element_type(name):
    return f"::vexo::getElementTypeOrSelf(get{camel(name)}())"


def same_element_type(*names):
    """All named values have one element type (each compared with the next,
    the last with the first)."""
    pairs = list(zip(names, names[1:] + names[:1])) if len(names) > 2 else [names]
    cpp = " && ".join(f"{_element_type(a)} == {_element_type(b)}" for a, b in pairs)
    return Predicate("all of {" + ", ".join(names) + "} have same element type", cpp)


def _rank(name):
    return f"::vexo::spirv::tosa_data::rankOf(get{camel(name)}())"


def same_rank(*names):
    """All named values have one rank (each compared with the next, the last with the first)."""
    pairs = list(zip(names, names[1:] + names[:1])) if len(names) > 2 else [names]
    cpp = " && ".join(f"{_rank(a)} == {_rank(b)}" for a, b in pairs)
    return Predicate("all of {" + ", ".join(names) + "} have same rank", cpp)


def same_shape(a, b):
    return Predicate(f"all of {{{a}, {b}}} have same shape",
                     f"::vexo::spirv::tosa_data::haveSameShape(get{camel(a)}(), get{camel(b)}())")


def same_type(a, b):
    return Predicate(f"all of {{{a}, {b}}} have same type", f"get{camel(a)}().getType() == get{camel(b)}().getType()")


def same_element_count(a, b):
    """Both fully static, with equal products of their sizes (counted exactly)."""
    return Predicate(f"all of {{{a}, {b}}} have same element count",
                     f"::vexo::spirv::tosa_data::haveSameElementCount(get{camel(a)}(), get{camel(b)}())")


def element_count_is_rank(parameter, tensor, times=1):
    """The element count of the parameter operand equals the rank of the tensor (times `times`)."""
    factor = f" * {times}" if times != 1 else ""
    return Predicate(f"the number of elements of {parameter} must be rank({tensor}){factor}",
                     f"::vexo::spirv::tosa_data::elementCountOf(get{camel(parameter)}()) == "
                     f"{_rank(tensor)}{factor}")


def axis_below_rank(name):
    return Predicate(f"axis attribute value should be lower than rank({name})",
                     f"int64_t(getAxis()) < {_rank(name)}")


# Element types as the element-type rules name them, with their tests.
ELEMENT_TYPES = {
    "bool": "$_self.isSignlessInteger(1)",
    "8-bit signless integer": "$_self.isSignlessInteger(8)",
    "16-bit signless integer": "$_self.isSignlessInteger(16)",
    "32-bit signless integer": "$_self.isSignlessInteger(32)",
    "16-bit float": "$_self.isF16()",
    "32-bit float": "$_self.isF32()",
    "bfloat16 type": "$_self.isBF16()",
    "f8E4M3FN type": "::tarn::isa<::vexo::Float8E4M3FNType>($_self)",
    "f8E5M2 type": "::tarn::isa<::vexo::Float8E5M2Type>($_self)",
}


def element_type_rule(source, target, source_type, target_types):
    """When `source`'s element type is exactly `source_type`, that of `target`
    must be one of `target_types`; any other source element type passes."""
    test = lambda word, expr: ELEMENT_TYPES[word].replace("$_self", expr)
    allowed = " || ".join(test(t, "to") for t in target_types)
    cpp = (f"([](::vexo::Type from, ::vexo::Type to) {{ return !({test(source_type, 'from')}) || {allowed}; }})"
           f"({_element_type(source)}, {_element_type(target)})")
    return Predicate(f"if {source} has type {source_type} then {target} must have a type in "
                     f"[{','.join(target_types)}]", cpp)


PURE = ["OpInvariants"] + C.PURE + [AVAILABILITY]
# No memory effect, but not speculatable.
NO_EFFECT = ["OpInvariants", "MemoryEffectOpInterface", AVAILABILITY]
OUTPUT = "::vexo::spirv::TensorArmType"


def tensor_result(name, constraint):
    return result(name, constraint, cpp_class=OUTPUT)


# --- concatenation -------------------------------------------------------------------

define(Op("TosaConcatOp", "spirv.Tosa.Concat",
          args=[attr("axis", Axis), variadic_operand("input1", VariadicTensor)],
          results=[tensor_result("output", Tensor)],
          traits=PURE,
          predicates=[Predicate("variadic input1 must has at least 1 elements", "!getInput1().empty()"),
                      Predicate("all elements of variadic input1 must have same element type",
                                "::vexo::spirv::tosa_data::inputsMatchOutputElementTypeAndRank(getInput1(), "
                                "getOutput())"),
                      axis_below_rank("output"), IN_GRAPH],
          availability=C.TOSA_AVAILABILITY,
          format="`axis` `=` $axis `,` $input1 attr-dict `:` type(operands) `->` type(results)",
          hand=["verify"],
          extra_decls="""\
// The types of the inputs, in operand order.
::vexo::TypeRange getInput1Types();"""))

# --- reductions ------------------------------------------------------------------------

REDUCTION_SHAPE = Predicate(
    "shape of output must match the shape of input with the dimension at axis replaced by 1",
    "::vexo::spirv::tosa_data::reductionShapeMatches(getInput(), getOutput(), getAxis())")


def reduction(cls, name, value, has_nan_mode, traits):
    nan_mode = [attr("nan_mode", C.NaNModeAttr)] if has_nan_mode else []
    nan_syntax = "`nan_mode` `=` $nan_mode `,` " if has_nan_mode else ""
    return Op(cls, name,
              args=[attr("axis", Axis)] + nan_mode + [operand("input", value)],
              results=[tensor_result("output", value)],
              traits=traits,
              predicates=[same_element_type("input", "output"), same_rank("input", "output"),
                          axis_below_rank("input"), REDUCTION_SHAPE, IN_GRAPH],
              availability=C.TOSA_AVAILABILITY,
              format=f"`axis` `=` $axis `,` {nan_syntax}$input attr-dict `:` type(operands) `->` type(results)")


for op in rows(reduction, [
        ("TosaReduceAllOp", "spirv.Tosa.ReduceAll", C.TensorBool, False, PURE),
        ("TosaReduceAnyOp", "spirv.Tosa.ReduceAny", C.TensorBool, False, PURE),
        ("TosaReduceMaxOp", "spirv.Tosa.ReduceMax", C.TensorIntegerOrFloat, True, PURE),
        ("TosaReduceMinOp", "spirv.Tosa.ReduceMin", C.TensorIntegerOrFloat, True, PURE),
        ("TosaReduceProductOp", "spirv.Tosa.ReduceProduct", C.TensorFloat, False, PURE),
        ("TosaReduceSumOp", "spirv.Tosa.ReduceSum", C.TensorInt32OrFloat, False, NO_EFFECT),
]):
    define(op)

# --- cast ------------------------------------------------------------------------------

# Per input element type, the output element types a cast may produce; an
# input element type that no row names (a signed or unsigned integer) is
# limited by the result constraint alone.
CAST_TABLE = [
    ("16-bit float", ["32-bit float", "16-bit signless integer", "32-bit signless integer", "8-bit signless integer",
                      "f8E4M3FN type", "f8E5M2 type"]),
    ("32-bit float", ["16-bit float", "16-bit signless integer", "32-bit signless integer", "8-bit signless integer",
                      "bfloat16 type", "f8E4M3FN type", "f8E5M2 type"]),
    ("16-bit signless integer", ["16-bit float", "32-bit float", "32-bit signless integer", "8-bit signless integer",
                                 "bool", "bfloat16 type"]),
    ("32-bit signless integer", ["16-bit float", "32-bit float", "16-bit signless integer", "8-bit signless integer",
                                 "bool", "bfloat16 type"]),
    ("8-bit signless integer", ["16-bit float", "32-bit float", "16-bit signless integer", "32-bit signless integer",
                                "bool", "bfloat16 type"]),
    ("bool", ["16-bit signless integer", "32-bit signless integer", "8-bit signless integer"]),
    ("bfloat16 type", ["32-bit float", "16-bit signless integer", "32-bit signless integer", "8-bit signless integer",
                       "f8E4M3FN type", "f8E5M2 type"]),
    ("f8E4M3FN type", ["16-bit float", "32-bit float", "bfloat16 type"]),
    ("f8E5M2 type", ["16-bit float", "32-bit float", "bfloat16 type"]),
]

define(Op("TosaCastOp", "spirv.Tosa.Cast",
          args=[operand("input", Tensor)],
          results=[tensor_result("output", inline_type_constraint(
              "1D/2D/3D/4D/5D/6D tensorArm of 8/16/32-bit integer or bool or Float16 or Float32 or BFloat16 or "
              "Float8E4M3 or Float8E5M2 values"))],
          traits=PURE,
          predicates=[same_shape("input", "output")] +
          [element_type_rule("input", "output", source, targets) for source, targets in CAST_TABLE] + [IN_GRAPH],
          availability=C.TOSA_AVAILABILITY,
          format="$input attr-dict `:` type(operands) `->` type(results)"))

# --- table lookup ------------------------------------------------------------------------


def table_length(length, element_type):
    test = ELEMENT_TYPES[element_type].replace("$_self", _element_type("input1"))
    return Predicate(f"table must have size {length} if input1 has element type {element_type}",
                     f"!({test}) || ::tarn::cast<::vexo::spirv::TensorArmType>(getTable().getType()).getShape()[0] == "
                     f"{length}")


define(Op("TosaTableOp", "spirv.Tosa.Table",
          args=[operand("input1", inline_type_constraint("1D/2D/3D/4D/5D/6D tensorArm of 8/16-bit integer values")),
                operand("table", inline_type_constraint("1D tensorArm of 8/16-bit integer values"))],
          results=[tensor_result("output", inline_type_constraint(
              "1D/2D/3D/4D/5D/6D tensorArm of Int8 or Int32 values"))],
          traits=NO_EFFECT,
          predicates=[same_element_type("input1", "table"), same_shape("input1", "output"),
                      element_type_rule("input1", "output", "8-bit signless integer", ["8-bit signless integer"]),
                      element_type_rule("input1", "output", "16-bit signless integer", ["32-bit signless integer"]),
                      table_length(256, "8-bit signless integer"), table_length(513, "16-bit signless integer"),
                      IN_GRAPH],
          availability=C.TOSA_AVAILABILITY,
          format="$input1 `,` $table attr-dict `:` type(operands) `->` type(results)"))

# --- gather and scatter --------------------------------------------------------------------


def row_shapes(table, rows):
    return Predicate(f"shapes of {table}, indices, and {rows} must satisfy [N,K,C], [N,W], [N,W,C]",
                     f"::vexo::spirv::tosa_data::rowShapesMatch(get{camel(table)}(), getIndices(), get{camel(rows)}())")


define(Op("TosaGatherOp", "spirv.Tosa.Gather",
          args=[operand("values", RowTable), operand("indices", Indices)],
          results=[tensor_result("output", RowTable)],
          traits=NO_EFFECT,
          predicates=[same_element_type("values", "output"), row_shapes("values", "output"), IN_GRAPH],
          availability=C.TOSA_AVAILABILITY,
          format="$values `,` $indices attr-dict `:` type(operands) `->` type(results)"))

define(Op("TosaScatterOp", "spirv.Tosa.Scatter",
          args=[operand("values_in", RowTable), operand("indices", Indices), operand("input", RowTable)],
          results=[tensor_result("values_out", RowTable)],
          traits=NO_EFFECT[:-1] + ["InferTypeOpInterface", AVAILABILITY],
          predicates=[same_element_type("values_in", "input", "values_out"), same_type("values_in", "values_out"),
                      row_shapes("values_in", "input"), IN_GRAPH],
          availability=C.TOSA_AVAILABILITY,
          infer=infer_rule("operand_type", 0, reset=True),
          format="$values_in `,` $indices `,` $input attr-dict `:` type(operands) `->` type(results)"))

# --- pad ---------------------------------------------------------------------------------------

define(Op("TosaPadOp", "spirv.Tosa.Pad",
          args=[operand("input1", Tensor),
                operand("padding", inline_constraint(rank_one_tensor_of_lengths([2, 4, 6, 8, 10, 12], "Int32"))),
                operand("pad_const", inline_constraint(rank_one_tensor_of_lengths([1], _TENSOR_ELEMENTS)))],
          results=[tensor_result("output", Tensor)],
          traits=PURE,
          predicates=[same_element_type("input1", "pad_const", "output"), same_rank("input1", "output"),
                      element_count_is_rank("padding", "input1", times=2), IN_GRAPH],
          availability=C.TOSA_AVAILABILITY,
          format="$input1 `,` $padding `,` $pad_const attr-dict `:` type(operands) `->` type(results)"))

# --- select --------------------------------------------------------------------------------------

define(Op("TosaSelectOp", "spirv.Tosa.Select",
          args=[operand("condition", C.TensorBool), operand("true_value", SelectValue),
                operand("false_value", SelectValue)],
          results=[tensor_result("output", SelectValue)],
          traits=PURE[:-1] + ["SelectLikeOpInterface", AVAILABILITY],
          predicates=[same_element_type("true_value", "false_value", "output"),
                      same_rank("condition", "true_value", "false_value", "output"), IN_GRAPH],
          availability=C.TOSA_AVAILABILITY,
          format="$condition `,` $true_value `,` $false_value attr-dict `:` type(operands) `->` type(results)",
          hand=["verify"]))

# --- reverse ---------------------------------------------------------------------------------------

define(Op("TosaReverseOp", "spirv.Tosa.Reverse",
          args=[attr("axis", Axis), operand("input1", Tensor)],
          results=[tensor_result("output", Tensor)],
          traits=PURE[:-1] + ["InferTypeOpInterface", AVAILABILITY],
          predicates=[same_type("input1", "output"), axis_below_rank("input1"), IN_GRAPH],
          availability=C.TOSA_AVAILABILITY,
          infer=infer_rule("operand_type", 0, reset=True),
          format="`axis` `=` $axis `,` $input1 attr-dict `:` type(operands) `->` type(results)"))

# --- reshape, slice and tile ----------------------------------------------------------------------


def shaped_by_parameters(cls, name, parameters, rules):
    """`input1` and rank-1 shape parameters (operands, whose values are never
    read) in; `output` of the element type of `input1` out."""
    operand_names = ["input1"] + parameters
    return Op(cls, name,
              args=[operand("input1", Tensor)] + [operand(p, Parameter) for p in parameters],
              results=[tensor_result("output", Tensor)],
              traits=PURE,
              predicates=[same_element_type("input1", "output")] + rules + [IN_GRAPH],
              availability=C.TOSA_AVAILABILITY,
              format=" `,` ".join(f"${n}" for n in operand_names) +
              " attr-dict `:` type(operands) `->` type(results)")


for op in rows(shaped_by_parameters, [
        ("TosaReshapeOp", "spirv.Tosa.Reshape", ["shape"],
         [same_element_count("input1", "output"), element_count_is_rank("shape", "output")]),
        ("TosaSliceOp", "spirv.Tosa.Slice", ["start", "size"],
         [element_count_is_rank("start", "input1"), element_count_is_rank("size", "input1")]),
        ("TosaTileOp", "spirv.Tosa.Tile", ["multiples"],
         [same_rank("input1", "output"), element_count_is_rank("multiples", "input1")]),
]):
    define(op)
