# The TOSA tensor operators: arg-max, average and max pooling, the four
# convolutions, matrix multiplication, the two Fourier transforms, rescale
# and resize. Each is one row over the frame of tosa.py; the rules that
# several operators share are one table each below. The output-size rules
# of the pooling and convolution operators are hand-written
# (spirv/ops/TosaOps.cpp).
from qyt.ops import Predicate

import constraints as C
import tosa as T
from vocabulary import attr_checker, inline_type_constraint, type_checker

subsystem = T.subsystem("SPIRVTosaOps")
define = subsystem.add

# --- attribute checkers ------------------------------------------------------------

Pair = attr_checker(39, "32-bit signless int elements attribute of shape [2] Attr with type = spirv::TensorArmType "
                        "all values must be >= 1")
Pad4 = attr_checker(40, "32-bit signless int elements attribute of shape [4] Attr with type = spirv::TensorArmType "
                        "all values must be >= 0")
AccType = attr_checker(41, "Tosa Ext Acculumator Type")
Pad6 = attr_checker(43, "32-bit signless int elements attribute of shape [6] Attr with type = spirv::TensorArmType "
                        "all values must be >= 0")
Triple = attr_checker(44, "32-bit signless int elements attribute of shape [3] Attr with type = spirv::TensorArmType "
                          "all values must be >= 1")
RoundingMode = attr_checker(45, "Tosa Ext Rounding Mode Type")
ResizeMode = attr_checker(46, "Tosa Ext Resize Mode Type")
OutPad = attr_checker(47, "32-bit signless int elements attribute of shape [4] Attr with type = spirv::TensorArmType")

# --- tensor checkers by (ranks, length, elements) ----------------------------------------

_NARROW_OR_FLOAT = "8/16-bit integer or Float16 or Float32 or BFloat16 or Float8E4M3 or Float8E5M2"
_INT8_OR_FLOAT = "Int8 or Float16 or Float32 or BFloat16 or Float8E4M3 or Float8E5M2"
_WIDE_OR_FLOAT = "32/64-bit integer or Float16 or Float32 or BFloat16"

Input4D = type_checker(59, f"4D tensorArm of {_NARROW_OR_FLOAT} values")
ZeroPoint = type_checker(60, f"rank 1 tensorArm of length 1 of {_NARROW_OR_FLOAT} values")
Weight4D = type_checker(67, f"4D tensorArm of {_INT8_OR_FLOAT} values")
Bias = type_checker(68, f"1D tensorArm of {_WIDE_OR_FLOAT} values")
WeightZeroPoint = type_checker(69, f"rank 1 tensorArm of length 1 of {_INT8_OR_FLOAT} values")
Output4D = type_checker(70, f"4D tensorArm of {_WIDE_OR_FLOAT} values")
Input5D = type_checker(71, f"5D tensorArm of {_NARROW_OR_FLOAT} values")
Weight5D = type_checker(72, f"5D tensorArm of {_INT8_OR_FLOAT} values")
Output5D = type_checker(73, f"5D tensorArm of {_WIDE_OR_FLOAT} values")
Float3D = type_checker(75, "3D tensorArm of Float32 values")
ComplexPair = type_checker(76, "Struct with any combination of 3D tensorArm of Float32 values values")
Matrix3D = type_checker(79, f"3D tensorArm of {_NARROW_OR_FLOAT} values")
RescaleInput = type_checker(86, "1D/2D/3D/4D/5D/6D tensorArm of 8/16/32/64-bit integer values")
Multiplier = type_checker(87, "1D tensorArm of 16/32-bit integer values")
Shift = type_checker(88, "1D tensorArm of Int8 values")
RescaleInputZeroPoint = type_checker(89, "rank 1 tensorArm of length 1 of 8/16/32/64-bit integer values")
RescaleOutputZeroPoint = type_checker(90, "rank 1 tensorArm of length 1 of 8/16/32-bit integer values")
Int32Pair = type_checker(94, "rank 1 tensorArm of length 2 of Int32 values")

# Tested in place by the one operator that states each.
ArgMaxInput = inline_type_constraint(f"1D/2D/3D/4D/5D/6D tensorArm of {_NARROW_OR_FLOAT} values")
ArgMaxOutput = inline_type_constraint("1D/2D/3D/4D/5D tensorArm of Int32 values")
MatMulOutput = inline_type_constraint("3D tensorArm of 32/64-bit integer or Float16 or Float32 values")
ResizeInput = inline_type_constraint("4D tensorArm of 8/16-bit integer or Float16 or Float32 or BFloat16 values")
ResizeScale = inline_type_constraint("rank 1 tensorArm of length 4 of Int32 values")
ResizeOutput = inline_type_constraint("4D tensorArm of 8/16/32/64-bit integer or Float16 or Float32 or BFloat16 "
                                      "values")

# --- element-type tables -----------------------------------------------------------------

I8, I16, I32, I64 = (f"{w}-bit signless integer" for w in (8, 16, 32, 64))
F16, F32, BF16, F8E4M3, F8E5M2 = "16-bit float", "32-bit float", "bfloat16 type", "f8E4M3FN type", "f8E5M2 type"

# The convolutions: per input element type, the output element, the weight
# element and the accumulators.
CONVOLUTION = [
    (I8, I32, I8, ["INT32"]),
    (I16, I64, I8, ["INT48"]),
    (BF16, BF16, BF16, ["FP32"]),
    (F16, F16, F16, ["FP16", "FP32"]),
    (F32, F32, F32, ["FP32"]),
    (F8E4M3, F16, F8E4M3, ["FP16"]),
    (F8E5M2, F16, F8E5M2, ["FP16"]),
]
# Average pooling: the accumulators per input element type, in this order.
POOLING_ACCUMULATORS = [
    (I8, ["INT32"]), (I16, ["INT32"]), (F16, ["FP16", "FP32"]), (BF16, ["FP32"]), (F32, ["FP32"]),
    (F8E4M3, ["FP16"]), (F8E5M2, ["FP16"]),
]
# The accumulators of the convolutions, in the order their checks run.
CONVOLUTION_ACCUMULATORS = [
    (I8, ["INT32"]), (I16, ["INT48"]), (F16, ["FP16", "FP32"]), (BF16, ["FP32"]), (F32, ["FP32"]),
    (F8E4M3, ["FP16"]), (F8E5M2, ["FP16"]),
]
MATMUL_OUTPUTS = [
    (I8, [I32]), (I16, [I64]), (BF16, [F32]), (F16, [F16, F32]), (F32, [F32]), (F8E4M3, [F16]), (F8E5M2, [F16]),
]
RESIZE_OUTPUTS = [(F16, [F16]), (F32, [F32]), (BF16, [BF16]), (I8, [I8, I32]), (I16, [I16, I64])]

CONVOLUTION_ELEMENT_RULES = (
    T.element_pair_rules("input", "output", [(i, [o]) for i, o, _, _ in CONVOLUTION])
    + T.element_pair_rules("input", "weight", [(i, [w]) for i, _, w, _ in CONVOLUTION])
    + T.accumulator_rules("input", CONVOLUTION_ACCUMULATORS)
    + [T.same_element_type("bias", "output"), T.same_element_type("input", "input_zp"),
       T.same_element_type("weight", "weight_zp")])

# --- shape rules --------------------------------------------------------------------

BATCH_AND_CHANNEL = T.shape_rule("shapes of input and output must satisfy [N,*,*,C] and [N,*,*,C]",
                                 T.dims_match("input", 0, "output", 0), T.dims_match("input", 3, "output", 3))
PADS_BELOW_KERNEL = Predicate("op pad values must satisfy pad_top/pad_bottom < kernel_y and pad_left/pad_right < "
                              "kernel_x", "::vexo::spirv::tosa::padsBelowKernel(getPad(), getKernel())")


def convolution_shape(summary, channel, input_channel, output_channel, product=False):
    """N of input and output; IC of input against the weight's
    `input_channel`; the weight's `output_channel` (or, for `product`, IC
    times the weight's last dimension) against the output's channels; the
    bias length against them too, or 1."""
    channels = (T.product_matches("input", channel, "weight", 3, equals=("output", channel)) if product
                else T.dims_match("weight", output_channel, "output", channel))
    return T.shape_rule(summary, T.dims_match("input", 0, "output", 0),
                        T.dims_match("input", channel, "weight", input_channel), channels,
                        T.dim_matches_or_is_one("bias", 0, "output", channel))


CONVOLUTION_OPERANDS_2D = [("input", Input4D), ("weight", Weight4D), ("bias", Bias), ("input_zp", ZeroPoint),
                           ("weight_zp", WeightZeroPoint)]
CONVOLUTION_ATTRS_2D = [("pad", Pad4), ("stride", Pair), ("dilation", Pair), ("acc_type", AccType),
                        ("local_bound", T.Flag)]
POOL_ATTRS = [("kernel", Pair), ("stride", Pair), ("pad", Pad4)]

# --- the operators ------------------------------------------------------------------

define(T.op("TosaArgMaxOp", "ArgMax",
            attrs=[("axis", T.Axis), ("nan_mode", T.NaNMode)],
            operands=[("input", ArgMaxInput)], result=("output", ArgMaxOutput),
            predicates=[Predicate("output rank must be max(1, rank(input) - 1)",
                                  "::vexo::spirv::tosa::hasReducedRank(getInput().getType(), getOutput().getType())"),
                        Predicate("axis attribute value should be lower than rank(input)",
                                  "::vexo::spirv::tosa::isBelowRank(getAxis(), getInput().getType())")],
            pure=True))

define(T.op("TosaAvgPool2DOp", "AvgPool2D",
            attrs=POOL_ATTRS + [("acc_type", AccType)],
            operands=[("input", Input4D), ("input_zp", ZeroPoint), ("output_zp", ZeroPoint)],
            result=("output", Input4D),
            predicates=T.accumulator_rules("input", POOLING_ACCUMULATORS)
            + [T.same_element_type("input", "input_zp", "output", "output_zp"), BATCH_AND_CHANNEL, PADS_BELOW_KERNEL],
            verify=True))

define(T.op("TosaMaxPool2DOp", "MaxPool2D",
            attrs=POOL_ATTRS + [("nan_mode", T.NaNMode)],
            operands=[("input", Input4D)], result=("output", Input4D),
            predicates=[T.same_element_type("input", "output"), BATCH_AND_CHANNEL, PADS_BELOW_KERNEL],
            pure=True, verify=True))

define(T.op("TosaConv2DOp", "Conv2D",
            attrs=CONVOLUTION_ATTRS_2D, operands=CONVOLUTION_OPERANDS_2D, result=("output", Output4D),
            predicates=[convolution_shape("shapes of input, weight, bias, and output must satisfy [N,IH,IW,IC], "
                                          "[OC,KH,KW,IC], [OC/1], [N,OH,OW,OC]", 3, 3, 0)]
            + CONVOLUTION_ELEMENT_RULES,
            verify=True))

define(T.op("TosaConv3DOp", "Conv3D",
            attrs=[("pad", Pad6), ("stride", Triple), ("dilation", Triple), ("acc_type", AccType),
                   ("local_bound", T.Flag)],
            operands=[("input", Input5D), ("weight", Weight5D), ("bias", Bias), ("input_zp", ZeroPoint),
                      ("weight_zp", WeightZeroPoint)],
            result=("output", Output5D),
            predicates=[convolution_shape("shapes of input, weight, bias, and output must satisfy [N,ID,IH,IW,IC], "
                                          "[OC,KD,KH,KW,IC], [OC/1], [N,OD,OH,OW,OC]", 4, 4, 0)]
            + CONVOLUTION_ELEMENT_RULES,
            verify=True))

define(T.op("TosaDepthwiseConv2DOp", "DepthwiseConv2D",
            attrs=CONVOLUTION_ATTRS_2D, operands=CONVOLUTION_OPERANDS_2D, result=("output", Output4D),
            predicates=[convolution_shape("shapes of input, weight, bias, and output must satisfy [N,IH,IW,IC], "
                                          "[KH,KW,IC,M], [IC*M/1], [N,OH,OW,IC*M]", 3, 2, None, product=True)]
            + CONVOLUTION_ELEMENT_RULES,
            verify=True))

define(T.op("TosaTransposeConv2DOp", "TransposeConv2D",
            attrs=[("out_pad", OutPad), ("stride", Pair), ("acc_type", AccType), ("local_bound", T.Flag)],
            operands=CONVOLUTION_OPERANDS_2D, result=("output", Output4D),
            predicates=[convolution_shape("shapes of input, weight, bias, and output must satisfy [N,IH,IW,IC], "
                                          "[OC,KH,KW,IC], [OC/1], [N,OH,OW,OC]", 3, 3, 0)]
            + CONVOLUTION_ELEMENT_RULES,
            verify=True))

define(T.op("TosaMatMulOp", "MatMul",
            operands=[("A", Matrix3D), ("B", Matrix3D), ("A_zp", ZeroPoint), ("B_zp", ZeroPoint)],
            result=("output", MatMulOutput),
            predicates=[T.shape_rule("shapes of A, B, and output must satisfy [N,H,C], [N,C,W], [N,H,W]",
                                     T.dims_match("A", 0, "B", 0), T.dims_match("A", 0, "output", 0),
                                     T.dims_match("A", 1, "output", 1), T.dims_match("A", 2, "B", 1),
                                     T.dims_match("B", 2, "output", 2))]
            + T.element_pair_rules("A", "output", MATMUL_OUTPUTS)
            + [T.same_element_type("A", "A_zp", "B", "B_zp")]))

POWERS_OF_TWO = Predicate("dimensions 1, 2 of input_real must be powers of two",
                          "::vexo::spirv::tosa::hasPowerOfTwoHeightAndWidth(getInputReal().getType())")

define(T.op("TosaFFT2DOp", "FFT2D",
            attrs=[("inverse", T.Flag), ("local_bound", T.Flag)],
            operands=[("input_real", Float3D), ("input_imag", Float3D)], result=("output", ComplexPair),
            predicates=[Predicate("all of {input_real, input_imag} have same shape",
                                  "::vexo::spirv::tosa::haveSameShape(getInputReal().getType(), "
                                  "getInputImag().getType())"),
                        Predicate("shapes of output_real and output_imag must match the shape of input_real",
                                  "::vexo::spirv::tosa::fftOutputsMatch(getInputReal().getType(), "
                                  "getOutput().getType())"),
                        POWERS_OF_TWO],
            pure=True, result_class=None))

define(T.op("TosaRFFT2DOp", "RFFT2D",
            attrs=[("local_bound", T.Flag)],
            operands=[("input_real", Float3D)], result=("output", ComplexPair),
            predicates=[Predicate("shapes of output_real and output_imag must satisfy [N,H,W/2 + 1] when input_real "
                                  "has shape [N,H,W]",
                                  "::vexo::spirv::tosa::rfftOutputsMatch(getInputReal().getType(), "
                                  "getOutput().getType())"),
                        POWERS_OF_TWO],
            pure=True, result_class=None))


def per_channel_length(value):
    return Predicate(f"{value} must have length input_shape[rank(input) - 1] when per_channel is true, otherwise "
                     "length 1",
                     f"::vexo::spirv::tosa::hasChannelLength(get{value.capitalize()}().getType(), "
                     "getInput().getType(), getPerChannel())")


def unsigned_rule(flag, value):
    allowed = f"({T.element_is(value, I8)}) || ({T.element_is(value, I16)})"
    return Predicate(f"if {flag} is true then {value} must have a type in [{I8},{I16}]",
                     f"!get{flag.title().replace('_', '')}() || {allowed}")


define(T.op("TosaRescaleOp", "Rescale",
            attrs=[("scale32", T.Flag), ("rounding_mode", RoundingMode), ("per_channel", T.Flag),
                   ("input_unsigned", T.Flag), ("output_unsigned", T.Flag)],
            operands=[("input", RescaleInput), ("multiplier", Multiplier), ("shift", Shift),
                      ("input_zp", RescaleInputZeroPoint), ("output_zp", RescaleOutputZeroPoint)],
            result=("output", C.TensorInteger),
            predicates=[Predicate("all of {input, output} have same shape",
                                  "::vexo::spirv::tosa::haveSameShape(getInput().getType(), getOutput().getType())"),
                        T.same_element_type("input", "input_zp"), T.same_element_type("output", "output_zp"),
                        Predicate("multiplier must have element type i32 when scale32 is true, otherwise i16",
                                  f"{T.element_of('multiplier')}.isInteger(getScale32() ? 32 : 16)"),
                        per_channel_length("multiplier"), per_channel_length("shift"),
                        unsigned_rule("input_unsigned", "input"), unsigned_rule("output_unsigned", "input"),
                        unsigned_rule("input_unsigned", "output"), unsigned_rule("output_unsigned", "output")]))

define(T.op("TosaResizeOp", "Resize",
            attrs=[("mode", ResizeMode)],
            operands=[("input", ResizeInput), ("scale", ResizeScale), ("offset", Int32Pair), ("border", Int32Pair)],
            result=("output", ResizeOutput),
            predicates=T.element_pair_rules("input", "output", RESIZE_OUTPUTS) + [BATCH_AND_CHANNEL],
            pure=True))
