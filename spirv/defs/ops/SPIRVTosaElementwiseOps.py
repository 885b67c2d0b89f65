# The elementwise operators of the TOSA extended instruction set: tensor
# arithmetic, bitwise, logical, shift and comparison operators, Mul with its
# shift, Negate with its zero points, Maximum, Minimum and Clamp with their
# NaN propagation mode, and the unary float functions. They stand only inside
# a "spirv.ARM.Graph" and have no members beyond the generated ones.
#
# They are operations of the TOSA frame (tosa.py): `[attr = value, ...]
# operands attr-dict : operand types -> result types`, the value checkers,
# the element-type, rank and broadcast rules below, the graph placement last.
from qyt.ops import Predicate, camel, infer_rule, rows

import constraints as C
import tosa as T
from vocabulary import attr_checker, inline_type_constraint, type_checker

subsystem = T.subsystem("SPIRVTosaElementwiseOps")
define = subsystem.add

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

# --- the rules between values -----------------------------------------------------

OUTPUT = "output"

# Mul's integer row: any integer element type, whatever its width and sign.
T.ELEMENT_WORDS.setdefault("integer", "::tarn::isa<::vexo::IntegerType>($_self)")


def identical_types(first, second):
    """The first value has exactly the type of the second."""
    return Predicate(f"all of {{{first}, {second}}} have same type",
                     f"get{camel(first)}().getType() == get{camel(second)}().getType()")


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

# Mul's output element type, by the element type of its first input.
MulOutputTable = T.element_pair_rules("input1", OUTPUT, [
    ("16-bit float", ["16-bit float"]),
    ("32-bit float", ["32-bit float"]),
    ("bfloat16 type", ["bfloat16 type"]),
    ("integer", ["32-bit signless integer"]),
])

# Clamp's bounds: their types join the ring of element types, and once they
# are of the tensor's element type, neither is a NaN and they are in order.
_BOUND_TYPE = ("([](::vexo::Attribute bound) -> ::vexo::Type { auto typed = ::tarn::dyn_cast<::vexo::TypedAttr>(bound); "
               "return typed ? typed.getType() : ::vexo::Type(); })(get$_boundAttr())")
_CLAMP_RING = [T.element_of("input"), T.element_of(OUTPUT), _BOUND_TYPE.replace("$_bound", "MinVal"),
               _BOUND_TYPE.replace("$_bound", "MaxVal")]
ClampElementTypes = Predicate(
    "all of {input, output, min_val, max_val} have same element type",
    " && ".join(f"{a} == {b}" for a, b in zip(_CLAMP_RING, _CLAMP_RING[1:] + _CLAMP_RING[:1])))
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


def elementwise(cls, name, operands, output_constraint, predicates, pure, inferred=False, attrs=()):
    """One operator of the frame, "spirv.Tosa.<name>": `operands` (name,
    constraint) in order and the result `output`. With `inferred`, the
    result type is the first operand's (inference last among the traits); a
    count of operand types that differs from the operands is reported at the
    operation name."""
    inference = dict(extra_traits=["InferTypeOpInterface"], infer=infer_rule("operand_type", 0)) if inferred else {}
    return T.op(cls, name, operands=operands, result=(OUTPUT, output_constraint), attrs=attrs,
                predicates=predicates, pure=pure, resolve_operands_at_name=True, **inference)


def unary(cls, name, constraint, pure, operand_name="input1"):
    """One operand and a result of exactly its type, inferred from it."""
    return elementwise(cls, name, [(operand_name, constraint)], constraint,
                       predicates=[identical_types(operand_name, OUTPUT)], pure=pure, inferred=True)


BINARY_RULES = [T.same_element_type("input1", OUTPUT), T.same_element_type("input1", "input2"), SameRank,
                Broadcastable]


def binary(cls, name, constraint, pure, attrs=()):
    """Two operands broadcast against each other into a result of their
    element type."""
    return elementwise(cls, name, [("input1", constraint), ("input2", constraint)], constraint,
                       predicates=BINARY_RULES, pure=pure, attrs=attrs)


def comparison(cls, name):
    """Two inputs of one element type, a bool result; the shapes are compared
    only where the three ranks agree."""
    return elementwise(cls, name, [("input1", C.TensorInt32OrFloat), ("input2", C.TensorInt32OrFloat)],
                       C.TensorBool, predicates=[T.same_element_type("input1", "input2"), Broadcastable], pure=True)


for op in rows(unary, ("cls", "name", "constraint", "pure", "operand_name"), [
        ("TosaAbsOp", "Abs", C.TensorInt32OrFloat, False),
        ("TosaBitwiseNotOp", "BitwiseNot", C.TensorInteger, True),
        ("TosaCeilOp", "Ceil", C.TensorFloat, True),
        ("TosaClzOp", "Clz", TensorInt32, True),
        ("TosaCosOp", "Cos", C.TensorFloat, True),
        ("TosaErfOp", "Erf", C.TensorFloat, True, "input"),
        ("TosaExpOp", "Exp", C.TensorFloat, True),
        ("TosaFloorOp", "Floor", C.TensorFloat, True),
        ("TosaLogOp", "Log", C.TensorFloat, True),
        ("TosaLogicalNotOp", "LogicalNot", C.TensorBool, True),
        ("TosaReciprocalOp", "Reciprocal", C.TensorFloat, True),
        ("TosaRsqrtOp", "Rsqrt", C.TensorFloat, True),
        ("TosaSigmoidOp", "Sigmoid", C.TensorFloat, True, "input"),
        ("TosaSinOp", "Sin", C.TensorFloat, True),
        ("TosaTanhOp", "Tanh", C.TensorFloat, True, "input"),
]):
    define(op)

for op in rows(binary, ("cls", "name", "constraint", "pure", "attrs"), [
        ("TosaAddOp", "Add", C.TensorInt32OrFloat, False),
        ("TosaSubOp", "Sub", C.TensorInt32OrFloat, False),
        ("TosaPowOp", "Pow", C.TensorFloat, False),
        ("TosaIntDivOp", "IntDiv", TensorInt32, False),
        ("TosaBitwiseAndOp", "BitwiseAnd", C.TensorInteger, True),
        ("TosaBitwiseOrOp", "BitwiseOr", C.TensorInteger, True),
        ("TosaBitwiseXorOp", "BitwiseXor", C.TensorInteger, True),
        ("TosaLogicalAndOp", "LogicalAnd", C.TensorBool, True),
        ("TosaLogicalOrOp", "LogicalOr", C.TensorBool, True),
        ("TosaLogicalXorOp", "LogicalXor", C.TensorBool, True),
        ("TosaLogicalLeftShiftOp", "LogicalLeftShift", C.TensorInteger, False),
        ("TosaLogicalRightShiftOp", "LogicalRightShift", C.TensorInteger, False),
        ("TosaArithmeticRightShiftOp", "ArithmeticRightShift", C.TensorInteger, False,
         [("round", T.Flag)]),
        ("TosaMaximumOp", "Maximum", C.TensorInt32OrFloat, True, [("nan_mode", T.NaNMode)]),
        ("TosaMinimumOp", "Minimum", C.TensorInt32OrFloat, True, [("nan_mode", T.NaNMode)]),
]):
    define(op)

for op in rows(comparison, [
        ("TosaEqualOp", "Equal"),
        ("TosaGreaterOp", "Greater"),
        ("TosaGreaterEqualOp", "GreaterEqual"),
]):
    define(op)

# --- Mul, Negate and Clamp: a third operand or bounds of their own ----------------------

# The shift is checked in place between the inputs and the result; the output
# element type follows the input's by a table instead of being the same.
define(elementwise("TosaMulOp", "Mul",
                   [("input1", C.TensorIntegerOrFloat), ("input2", C.TensorIntegerOrFloat), ("shift", Shift)],
                   C.TensorInt32OrFloat,
                   predicates=[T.same_element_type("input1", "input2"), SameRank] + MulOutputTable + [Broadcastable],
                   pure=False))

# The zero points share the input's element type before the result's type is
# compared with the input's.
define(elementwise("TosaNegateOp", "Negate",
                   [("input1", C.TensorIntegerOrFloat), ("input1_zp", ZeroPoint), ("output_zp", ZeroPoint)],
                   C.TensorIntegerOrFloat,
                   predicates=[T.same_element_type("input1", OUTPUT, "input1_zp", "output_zp"),
                               identical_types("input1", OUTPUT)],
                   pure=False, inferred=True))

# The bounds are written (and built) before the mode, `min_val` first; they
# are stored, like every attribute, in the order of their names.
define(elementwise("TosaClampOp", "Clamp", [("input", TensorClampable)], TensorClampable,
                   predicates=[identical_types("input", OUTPUT), ClampElementTypes, BoundsNotNaN, BoundsOrdered],
                   pure=True, inferred=True,
                   attrs=[("min_val", ClampBound), ("max_val", ClampBound), ("nan_mode", T.NaNMode)]))
