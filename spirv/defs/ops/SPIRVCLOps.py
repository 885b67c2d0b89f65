# The operations of the OpenCL.std extended instruction set: one-operand,
# two-operand and three-operand functions of one type, the float and
# integer pairs ldexp, pown and rootn, and printf. All need the Kernel
# capability.
from qyt.ops import *

import constraints as C
import extended_instructions as X

subsystem = Subsystem("SPIRVCLOps", C.dialect, hand_source="ops/CLOps.cpp",
                      header_includes=['"spirv/SPIRVOpsBase.h"'])
define = subsystem.add

CL = X.InstructionSet("CL", "spirv.CL.", "Kernel")
F, I = C.FloatOrVector, C.IntegerOrVector

# --- one operand, one type --------------------------------------------------------

for op in rows(CL.one_operand, [
        ("Acos", "acos", F, X.PURE),
        ("Acosh", "acosh", F, X.PURE),
        ("Asin", "asin", F, X.PURE),
        ("Asinh", "asinh", F, X.PURE),
        ("Atan", "atan", F, X.PURE),
        ("Atanh", "atanh", F, X.PURE),
        ("Cbrt", "cbrt", F, X.PURE),
        ("Ceil", "ceil", F, X.PURE),
        ("Clz", "clz", I, X.PURE),
        ("Cos", "cos", F, X.PURE),
        ("Cosh", "cosh", F, X.PURE),
        ("Erf", "erf", F, X.PURE),
        ("Erfc", "erfc", F, X.PURE),
        ("Exp10", "exp10", F, X.PURE),
        ("Exp2", "exp2", F, X.PURE),
        ("Exp", "exp", F, X.PURE),
        ("Expm1", "expm1", F, X.PURE),
        ("FAbs", "fabs", F, X.PURE),
        ("Floor", "floor", F, X.PURE),
        ("Log10", "log10", F, X.PURE),
        ("Log1p", "log1p", F, X.PURE),
        ("Log2", "log2", F, X.PURE),
        ("Log", "log", F, X.PURE),
        ("Rint", "rint", F, X.PURE),
        ("Round", "round", F, X.PURE),
        ("Rsqrt", "rsqrt", F, X.PURE),
        ("SAbs", "s_abs", I, X.PURE),
        ("Sin", "sin", F, X.PURE),
        ("Sinh", "sinh", F, X.PURE),
        ("Sqrt", "sqrt", F, X.PURE),
        ("Tan", "tan", F, X.PURE),
        ("Tanh", "tanh", F, X.PURE),
        ("Trunc", "trunc", F, X.PURE),
]):
    define(op)

# --- two and three operands, one type, known by position ------------------------------

TWO, THREE = [None, None], [None, None, None]
for op in rows(CL.same_type_operands, ("instruction", "name", "constraint", "effects", "operand_names"), [
        ("Atan2", "atan2", F, X.PURE, TWO),
        ("FMax", "fmax", F, X.PURE, TWO),
        ("FMin", "fmin", F, X.PURE, TWO),
        ("Fma", "fma", F, X.PURE, THREE),
        ("Mix", "mix", F, X.PURE, THREE),
        ("Pow", "pow", F, X.PURE, TWO),
        ("SMax", "s_max", I, X.PURE, TWO),
        ("SMin", "s_min", I, X.PURE, TWO),
        ("UMax", "u_max", I, X.PURE, TWO),
        ("UMin", "u_min", I, X.PURE, TWO),
]):
    define(op)

# --- a float and an integer operand ------------------------------------------------------

for op in rows(CL.float_and_integer, ("instruction", "name", "float_constraint", "integer_constraint", "exponent",
                                         "result_name", "effects"), [
        ("Ldexp", "ldexp", F, I, None, "y", X.PURE),
        ("Pown", "pown", F, I, None, "result", X.PURE),
        ("Rootn", "rootn", F, I, None, "result", X.PURE),
]):
    define(op)

# --- printf: a format and any number of arguments; it has effects --------------------------

define(CL.op("Printf", "printf", [],
             args=[operand("format", C.AnyPointer), variadic_operand("arguments", C.VariadicAnyValue)],
             results=[result("result", C.Integer, cpp_class="::vexo::IntegerType")], hand=["parse"]))
