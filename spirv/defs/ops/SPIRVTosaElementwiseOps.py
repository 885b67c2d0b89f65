# The elementwise operators of the TOSA extended instruction set: tensor
# arithmetic, bitwise, logical, shift and comparison operators, Mul with its
# shift, Negate with its zero points, Maximum, Minimum and Clamp with their
# NaN propagation mode, and the unary float functions. They stand only inside
# a "spirv.ARM.Graph" and have no members beyond the generated ones.
#
# Every operator writes `[attr = value, ...] operands attr-dict : operand
# types -> result types`; its verification runs the value checkers, then the
# element-type, rank and broadcast rules below, then the graph nesting check.
from qyt.ops import *

import constraints as C
from vocabulary import attr_checker, inline_type_constraint, type_checker

subsystem = Subsystem("SPIRVTosaElementwiseOps", C.dialect,
                      header_includes=['"spirv/SPIRVOpsBase.h"'])
define = subsystem.add

TENSOR = "::vexo::spirv::TensorArmType"

# --- constraints of these operators ---------------------------------------------

TensorInt32 = type_checker(65, "1D/2D/3D/4D/5D/6D tensorArm of Int32 values")
TensorClampable = type_checker(64, "1D/2D/3D/4D/5D/6D tensorArm of 8/16-bit integer or Float16 or Float32 or "
                                   "BFloat16 values")
ZeroPoint = type_checker(83, "rank 1 tensorArm of length 1 of 8/16/32-bit integer or Float16 or Float32 or "
                             "BFloat16 values")
# Mul's shift is tested in Mul's own invariant check, with no checker.
Shift = inline_type_constraint("rank 1 tensorArm of length 1 of Int8 values")
ClampBound = attr_checker(42, "8-bit signless integer attribute or 16-bit signless integer attribute or "
                              "16-bit float attribute or 32-bit float attribute or 16-bit bfloat attribute")


RoundFlag = C.with_bool_value(C.BoolAttr)

# --- the rules between values -----------------------------------------------------


def _getter(name):
    return f"get{camel(name)}()"


def _element_type(name):
    """The element type of a value, or the type that a bound attribute carries."""
    if name in ("min_val", "max_val"):
        return (f"([](::vexo::Attribute bound) -> ::vexo::Type {{ auto typed = ::tarn::dyn_cast<::vexo::TypedAttr>(bound); "
                f"return typed ? ::vexo::getElementTypeOrSelf(typed.getType()) : ::vexo::Type(); }})"
                f"(get{camel(name)}Attr())")
    return f"::vexo::getElementTypeOrSelf({_getter(name)})"


def identical_types(*names):
    """The first value has exactly the type of the second."""
    first, second = names
    return Predicate(f"all of {{{first}, {second}}} have same type",
                     f"{_getter(first)}.getType() == {_getter(second)}.getType()")


def same_element_type(*names):
    """One element type for all the named values, compared as a ring: each
    with the next, the last with the first."""
    types = [_element_type(n) for n in names]
    pairs = list(zip(types, types[1:] + types[:1])) if len(types) > 2 else [(types[0], types[1])]
    return Predicate("all of {" + ", ".join(names) + "} have same element type",
                     " && ".join(f"{a} == {b}" for a, b in pairs))


_RANK = ("([](::vexo::Type type) -> int64_t { auto shaped = ::tarn::dyn_cast<::vexo::ShapedType>(type); "
         "return shaped && shaped.hasRank() ? shaped.getRank() : -1; })")
SameRank = Predicate(
    "all of {input1, input2, output} have same rank",
    f"{_RANK}(getInput1().getType()) == {_RANK}(getInput2().getType()) && "
    f"{_RANK}(getInput2().getType()) == {_RANK}(getOutput().getType()) && "
    f"{_RANK}(getOutput().getType()) == {_RANK}(getInput1().getType())")

# Only three ranked shapes of one rank are compared, dimension by dimension; a
# dimension where any of them is dynamic passes.
Broadcastable = Predicate(
    "the shape of input1 and input2 are compatible for broadcasting and the broadcast shape is equal to the "
    "output shape",
    "([](::vexo::Type lhsType, ::vexo::Type rhsType, ::vexo::Type outType) { "
    "auto lhs = ::tarn::dyn_cast<::vexo::ShapedType>(lhsType); "
    "auto rhs = ::tarn::dyn_cast<::vexo::ShapedType>(rhsType); "
    "auto out = ::tarn::dyn_cast<::vexo::ShapedType>(outType); "
    "if (!lhs || !rhs || !out || !lhs.hasRank() || !rhs.hasRank() || !out.hasRank() || "
    "lhs.getRank() != rhs.getRank() || lhs.getRank() != out.getRank()) return true; "
    "for (int64_t i = 0, e = lhs.getRank(); i != e; ++i) { "
    "int64_t a = lhs.getDimSize(unsigned(i)), b = rhs.getDimSize(unsigned(i)), c = out.getDimSize(unsigned(i)); "
    "if (::vexo::ShapedType::isDynamic(a) || ::vexo::ShapedType::isDynamic(b) || ::vexo::ShapedType::isDynamic(c)) "
    "continue; "
    "if (c != (a > b ? a : b) || (a != b && a != 1 && b != 1)) return false; } "
    "return true; })(getInput1().getType(), getInput2().getType(), getOutput().getType())")


def output_follows(input_words, input_test, output_words, output_test):
    """Mul: an input1 element type of one kind asks for an output element type."""
    return Predicate(f"if input1 has type {input_words} then output must have a type in [{output_words}]",
                     f"!({input_test.format(_element_type('input1'))}) || "
                     f"({output_test.format(_element_type('output'))})")


MUL_OUTPUT_TABLE = [
    output_follows("16-bit float", "{0}.isF16()", "16-bit float", "{0}.isF16()"),
    output_follows("32-bit float", "{0}.isF32()", "32-bit float", "{0}.isF32()"),
    output_follows("bfloat16 type", "{0}.isBF16()", "bfloat16 type", "{0}.isBF16()"),
    output_follows("integer", "::tarn::isa<::vexo::IntegerType>({0})", "32-bit signless integer",
                   "{0}.isSignlessInteger(32)"),
]

# Clamp's bounds, once their kind and their type are the tensor's element type.
BoundsNotNaN = Predicate(
    "min_val and max_val must not be NaN",
    "([](::vexo::Attribute minVal, ::vexo::Attribute maxVal) { "
    "auto isNaN = [](::vexo::Attribute bound) { auto value = ::tarn::dyn_cast<::vexo::FloatAttr>(bound); "
    "return value && value.getValue().isNaN(); }; "
    "return !isNaN(minVal) && !isNaN(maxVal); })(getMinValAttr(), getMaxValAttr())")
BoundsOrdered = Predicate(
    "min_val must be <= max_val",
    "([](::vexo::Attribute minVal, ::vexo::Attribute maxVal) { "
    "if (auto low = ::tarn::dyn_cast<::vexo::IntegerAttr>(minVal)) { "
    "auto high = ::tarn::dyn_cast<::vexo::IntegerAttr>(maxVal); "
    "return !high || low.getValue().getBitWidth() != high.getValue().getBitWidth() || "
    "low.getValue().sle(high.getValue()); } "
    "if (auto low = ::tarn::dyn_cast<::vexo::FloatAttr>(minVal)) { "
    "auto high = ::tarn::dyn_cast<::vexo::FloatAttr>(maxVal); "
    "return !high || low.getType() != high.getType() || "
    "low.getValue().compare(high.getValue()) != ::tarn::APFloat::cmpGreaterThan; } "
    "return true; })(getMinValAttr(), getMaxValAttr())")

# --- the families -----------------------------------------------------------------------

FORMAT = " attr-dict `:` type(operands) `->` type(results)"
OUTPUT = "output"


def _traits(pure, inferred):
    traits = ["OpInvariants"] + (C.PURE if pure else ["MemoryEffectOpInterface"]) + [AVAILABILITY]
    return traits + ["InferTypeOpInterface"] if inferred else traits


def _attributes_first(attributes):
    """The text of attributes written before the operands: `name = value,` each."""
    return "".join(f"`{a.name}` `=` ${a.name} `,` " for a in attributes)


def elementwise(cls, name, operands, output_constraint, predicates, pure, inferred=False, attributes=()):
    """One operator: `operands` (name, constraint) in order, the result
    `output`, the rules after the value checkers, and the graph nesting
    check last."""
    return Op(cls, name, args=list(attributes) + [operand(n, c) for n, c in operands],
              results=[result(OUTPUT, output_constraint, cpp_class=TENSOR)],
              traits=_traits(pure, inferred), predicates=list(predicates) + [C.InGraphBlock],
              availability=C.TOSA_AVAILABILITY,
              format=_attributes_first(attributes) + " `,` ".join(f"${n}" for n, _ in operands) + FORMAT,
              infer=infer_rule("operand_type", 0) if inferred else None, resolve_operands_at_name=True)


def unary(cls, name, constraint, pure, operand_name="input1"):
    """One operand and a result of exactly its type, inferred from it."""
    return elementwise(cls, name, [(operand_name, constraint)], constraint, [identical_types(operand_name, OUTPUT)],
                       pure, inferred=True)


BINARY_RULES = [same_element_type("input1", OUTPUT), same_element_type("input1", "input2"), SameRank, Broadcastable]


def binary(cls, name, constraint, pure, attributes=()):
    """Two operands broadcast against each other into a result of their
    element type."""
    return elementwise(cls, name, [("input1", constraint), ("input2", constraint)], constraint, BINARY_RULES,
                       pure, attributes=attributes)


def comparison(cls, name):
    """Two inputs of one element type, a bool result; the shapes are compared
    only where the three ranks agree."""
    return elementwise(cls, name, [("input1", C.TensorInt32OrFloat), ("input2", C.TensorInt32OrFloat)],
                       C.TensorBool, [same_element_type("input1", "input2"), Broadcastable], pure=True)


for op in rows(unary, [
        ("TosaAbsOp", "spirv.Tosa.Abs", C.TensorInt32OrFloat, False),
        ("TosaBitwiseNotOp", "spirv.Tosa.BitwiseNot", C.TensorInteger, True),
        ("TosaCeilOp", "spirv.Tosa.Ceil", C.TensorFloat, True),
        ("TosaClzOp", "spirv.Tosa.Clz", TensorInt32, True),
        ("TosaCosOp", "spirv.Tosa.Cos", C.TensorFloat, True),
        ("TosaErfOp", "spirv.Tosa.Erf", C.TensorFloat, True, "input"),
        ("TosaExpOp", "spirv.Tosa.Exp", C.TensorFloat, True),
        ("TosaFloorOp", "spirv.Tosa.Floor", C.TensorFloat, True),
        ("TosaLogOp", "spirv.Tosa.Log", C.TensorFloat, True),
        ("TosaLogicalNotOp", "spirv.Tosa.LogicalNot", C.TensorBool, True),
        ("TosaReciprocalOp", "spirv.Tosa.Reciprocal", C.TensorFloat, True),
        ("TosaRsqrtOp", "spirv.Tosa.Rsqrt", C.TensorFloat, True),
        ("TosaSigmoidOp", "spirv.Tosa.Sigmoid", C.TensorFloat, True, "input"),
        ("TosaSinOp", "spirv.Tosa.Sin", C.TensorFloat, True),
        ("TosaTanhOp", "spirv.Tosa.Tanh", C.TensorFloat, True, "input"),
]):
    define(op)

for op in rows(binary, [
        ("TosaAddOp", "spirv.Tosa.Add", C.TensorInt32OrFloat, False),
        ("TosaSubOp", "spirv.Tosa.Sub", C.TensorInt32OrFloat, False),
        ("TosaPowOp", "spirv.Tosa.Pow", C.TensorFloat, False),
        ("TosaIntDivOp", "spirv.Tosa.IntDiv", TensorInt32, False),
        ("TosaBitwiseAndOp", "spirv.Tosa.BitwiseAnd", C.TensorInteger, True),
        ("TosaBitwiseOrOp", "spirv.Tosa.BitwiseOr", C.TensorInteger, True),
        ("TosaBitwiseXorOp", "spirv.Tosa.BitwiseXor", C.TensorInteger, True),
        ("TosaLogicalAndOp", "spirv.Tosa.LogicalAnd", C.TensorBool, True),
        ("TosaLogicalOrOp", "spirv.Tosa.LogicalOr", C.TensorBool, True),
        ("TosaLogicalXorOp", "spirv.Tosa.LogicalXor", C.TensorBool, True),
        ("TosaLogicalLeftShiftOp", "spirv.Tosa.LogicalLeftShift", C.TensorInteger, False),
        ("TosaLogicalRightShiftOp", "spirv.Tosa.LogicalRightShift", C.TensorInteger, False),
        ("TosaArithmeticRightShiftOp", "spirv.Tosa.ArithmeticRightShift", C.TensorInteger, False,
         [attr("round", RoundFlag)]),
        ("TosaMaximumOp", "spirv.Tosa.Maximum", C.TensorInt32OrFloat, True, [attr("nan_mode", C.NaNModeAttr)]),
        ("TosaMinimumOp", "spirv.Tosa.Minimum", C.TensorInt32OrFloat, True, [attr("nan_mode", C.NaNModeAttr)]),
]):
    define(op)

for op in rows(comparison, [
        ("TosaEqualOp", "spirv.Tosa.Equal"),
        ("TosaGreaterOp", "spirv.Tosa.Greater"),
        ("TosaGreaterEqualOp", "spirv.Tosa.GreaterEqual"),
]):
    define(op)

# --- Mul, Negate and Clamp: a third operand or bounds of their own ----------------------

# The shift is checked in place between the inputs and the result; the output
# element type follows the input's by a table instead of being the same.
define(elementwise("TosaMulOp", "spirv.Tosa.Mul",
                   [("input1", C.TensorIntegerOrFloat), ("input2", C.TensorIntegerOrFloat), ("shift", Shift)],
                   C.TensorInt32OrFloat,
                   [same_element_type("input1", "input2"), SameRank] + MUL_OUTPUT_TABLE + [Broadcastable],
                   pure=False))

# The zero points share the input's element type before the result's type is
# compared with the input's.
define(elementwise("TosaNegateOp", "spirv.Tosa.Negate",
                   [("input1", C.TensorIntegerOrFloat), ("input1_zp", ZeroPoint), ("output_zp", ZeroPoint)],
                   C.TensorIntegerOrFloat,
                   [same_element_type("input1", OUTPUT, "input1_zp", "output_zp"), identical_types("input1", OUTPUT)],
                   pure=False, inferred=True))

# The bounds are written (and built) before the mode, `min_val` first; they
# are stored, like every attribute, in the order of their names.
define(elementwise("TosaClampOp", "spirv.Tosa.Clamp", [("input", TensorClampable)], TensorClampable,
                   [identical_types("input", OUTPUT), same_element_type("input", OUTPUT, "min_val", "max_val"),
                    BoundsNotNaN, BoundsOrdered],
                   pure=True, inferred=True,
                   attributes=[attr("min_val", ClampBound), attr("max_val", ClampBound),
                               attr("nan_mode", C.NaNModeAttr)]))
