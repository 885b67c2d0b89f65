# The operations of the GLSL.std.450 extended instruction set: one-operand
# and two-operand functions of one type, the clamps and the fused
# multiply-add (hand-written syntax), mix, the geometric reductions, the
# exponent operations and the half-float and snorm packing. All need the
# Shader capability.
from qyt.ops import *

import constraints as C
import extended_instructions as X
from vocabulary import type_checker

subsystem = Subsystem("SPIRVGLOps", C.dialect, hand_source="ops/GLOps.cpp",
                      header_includes=['"spirv/SPIRVOpsBase.h"'])
define = subsystem.add

GL = X.InstructionSet("GL", "spirv.GL.", "Shader")

# --- constraints of these operations -------------------------------------------

SmallFloatOrVector = type_checker(23, "16/32-bit float or fixed-length vector of 16/32-bit float values of "
                                      "length 2/3/4/8/16 of ranks 1")
Int32OrVector = type_checker(24, "Int32 or fixed-length vector of Int32 values of length 2/3/4/8/16 of ranks 1")
# Of any rank and scalability, the element count the product of the dimensions.
Float32Pair = type_checker(26, "vector of Float32 values of length 2")
Float32Quad = type_checker(28, "vector of Float32 values of length 4")

A, B, C_ = X.PURE_EFFECTS_FIRST, X.PURE, X.NOT_SPECULATABLE

# --- one operand, one type --------------------------------------------------------

for op in rows(GL.one_operand, [
        ("Acos", "Acos", SmallFloatOrVector, A),
        ("Acosh", "Acosh", SmallFloatOrVector, A),
        ("Asin", "Asin", SmallFloatOrVector, A),
        ("Asinh", "Asinh", SmallFloatOrVector, A),
        ("Atan", "Atan", SmallFloatOrVector, A),
        ("Atanh", "Atanh", SmallFloatOrVector, A),
        ("Ceil", "Ceil", C.FloatOrVector, A),
        ("Cos", "Cos", SmallFloatOrVector, A),
        ("Cosh", "Cosh", SmallFloatOrVector, A),
        ("Degrees", "Degrees", SmallFloatOrVector, A),
        ("Exp2", "Exp2", SmallFloatOrVector, A),
        ("Exp", "Exp", SmallFloatOrVector, A),
        ("FAbs", "FAbs", C.FloatOrVector, A),
        ("FSign", "FSign", C.FloatOrVector, A),
        ("FindILsb", "FindILsb", C.IntegerOrVector, A),
        ("FindSMsb", "FindSMsb", Int32OrVector, A),
        ("FindUMsb", "FindUMsb", Int32OrVector, A),
        ("Floor", "Floor", C.FloatOrVector, A),
        ("Fract", "Fract", C.FloatOrVector, A),
        ("InverseSqrt", "InverseSqrt", C.FloatOrVector, A),
        ("Log2", "Log2", SmallFloatOrVector, A),
        ("Log", "Log", SmallFloatOrVector, A),
        ("Normalize", "Normalize", C.FloatOrVector, A),
        ("Radians", "Radians", SmallFloatOrVector, A),
        ("RoundEven", "RoundEven", C.FloatOrVector, A),
        ("Round", "Round", C.FloatOrVector, A),
        ("SAbs", "SAbs", C.IntegerOrVector, A),
        ("SSign", "SSign", C.IntegerOrVector, A),
        ("Sin", "Sin", SmallFloatOrVector, A),
        ("Sinh", "Sinh", SmallFloatOrVector, A),
        ("Sqrt", "Sqrt", C.FloatOrVector, A),
        ("Tan", "Tan", SmallFloatOrVector, A),
        ("Tanh", "Tanh", SmallFloatOrVector, A),
        ("Trunc", "Trunc", C.FloatOrVector, A),
]):
    define(op)

# --- two operands, one type (None: known by position only) -------------------------

for op in rows(GL.same_type_operands, ("instruction", "name", "constraint", "effects", "operand_names"), [
        ("Atan2", "Atan2", SmallFloatOrVector, C_, ["y", "x"]),
        ("Cross", "Cross", C.FloatOrVector, A, ["x", "y"]),
        ("FMax", "FMax", C.FloatOrVector, A, ["x", "y"]),
        ("FMin", "FMin", C.FloatOrVector, A, ["x", "y"]),
        ("Pow", "Pow", SmallFloatOrVector, C_, [None, None]),
        ("Reflect", "Reflect", C.FloatOrVector, A, [None, None]),
        ("SMax", "SMax", C.IntegerOrVector, A, [None, None]),
        ("SMin", "SMin", C.IntegerOrVector, A, [None, None]),
        ("UMax", "UMax", C.IntegerOrVector, A, [None, None]),
        ("UMin", "UMin", C.IntegerOrVector, A, [None, None]),
]):
    define(op)

# --- clamps and fused multiply-add: each value checked by itself ----------------------

for op in rows(GL.clamp_like, ("instruction", "name", "constraint", "effects", "operand_names"), [
        ("FClamp", "FClamp", C.FloatOrVector, C_, ["x", "minVal", "maxVal"]),
        ("Fma", "Fma", C.FloatOrVector, A, ["a", "b", "c"]),
        ("SClamp", "SClamp", C.IntegerOrVector, C_, [None, None, None]),
        ("UClamp", "UClamp", C.IntegerOrVector, C_, [None, None, None]),
]):
    define(op)

# --- mix ---------------------------------------------------------------------------------

mix_same, _ = all_types_match("x", "y", "a", "result")
define(GL.op("FMix", "FMix", B,
             args=[operand("x", C.FloatOrVector), operand("y", C.FloatOrVector), operand("a", C.FloatOrVector)],
             results=[result("result", C.FloatOrVector)], infer=infer_operand_type(2), predicates=[mix_same],
             format="attr-dict $x `:` type($x) `,` $y `:` type($y) `,` $a `:` type($a) `->` type($result)"))

# --- geometric reductions: a scalar of the operand's element type -------------------------

ELEMENT_TYPE = "::vexo::getElementTypeOrSelf($_self)"
ElementTypeIsResult = Predicate("result type must match operand element type",
                                "::vexo::getElementTypeOrSelf(op->getOperand(0).getType()) == "
                                "op->getResult(0).getType()")

points_same, _ = all_types_match("p0", "p1")
define(GL.op("Distance", "Distance", B, args=[operand("p0", C.FloatOrVector), operand("p1", C.FloatOrVector)],
             results=[result("result", C.Float)], infer=infer_from_operand(0, ELEMENT_TYPE),
             predicates=[points_same, ElementTypeIsResult],
             format="operands attr-dict `:` type($p0) `,` type($p1) `->` type($result)"))
define(GL.op("Length", "Length", B, args=[operand("operand", C.FloatOrVector)], results=[result("result", C.Float)],
             infer=infer_from_operand(0, ELEMENT_TYPE), predicates=[ElementTypeIsResult],
             format="$operand attr-dict `:` type($operand) `->` type($result)"))

# --- exponents -----------------------------------------------------------------------------

define(GL.float_and_integer("Ldexp", "Ldexp", C.FloatOrVector, C.IntegerOrVector, exponent="exp", result_name="y",
                            effects=C_))
define(GL.op("FrexpStruct", "FrexpStruct", C_, args=[operand("operand", C.FloatOrVector)],
             results=[result("result", C.AnyStruct)], hand=["verify"],
             format="attr-dict $operand `:` type($operand) `->` type($result)"))

# --- packing: typed reads of the vector and the integer ------------------------------------

CONVERSION = "attr-dict $operand `:` type($operand) `->` type($result)"
I32 = infer_fixed("::vexo::IntegerType::get(context, 32)")


def pack(instruction, vector):
    return GL.op(instruction, instruction, B, args=[operand("operand", vector, cpp_class="::vexo::VectorType")],
                 results=[result("result", C.Int32, cpp_class="::vexo::IntegerType")], infer=I32, format=CONVERSION)


def unpack(instruction, vector):
    return GL.op(instruction, instruction, B, args=[operand("operand", C.Int32, cpp_class="::vexo::IntegerType")],
                 results=[result("result", vector, cpp_class="::vexo::VectorType")], format=CONVERSION)


for op in rows(pack, [("PackHalf2x16", Float32Pair), ("PackSnorm4x8", Float32Quad)]):
    define(op)
for op in rows(unpack, [("UnpackHalf2x16", Float32Pair), ("UnpackSnorm4x8", Float32Quad)]):
    define(op)
