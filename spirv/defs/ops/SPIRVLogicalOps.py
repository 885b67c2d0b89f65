# The logical and comparison operations of a SPIR-V function body: the
# ordered and unordered float comparisons, the integer comparisons, the float
# classification and ordering tests, the logical operations and the All and
# Any reductions of bool vectors.
#
# All but All and Any are predicates: their result is the bool form of their
# first operand's type (i1, or a fixed vector of i1 of the operand's element
# count), inferred when they are built, required when they are verified and
# left out of their text, which is `%a, %b : T attr-dict` or `%a : T attr-dict`.
from qyt.ops import *

import constraints as C

subsystem = Subsystem("SPIRVLogicalOps", C.dialect, hand_source="ops/LogicalOps.cpp",
                      header_includes=['"spirv/SPIRVOpsBase.h"'])
define = subsystem.add

SPEC_CONSTANT = "::vexo::OpTrait::spirv::UsableInSpecConstantOp"
SIGNED = "::vexo::OpTrait::spirv::SignedOp"
UNSIGNED = "::vexo::OpTrait::spirv::UnsignedOp"
KERNEL = Availability(capabilities=[["Kernel"]])

BOOL_FORM = "::vexo::spirv::getMatchingBoolType($_self)"

# The bool form of the first operand's type; the list is emptied to one null
# entry first, so that a failure leaves nothing of what it held.
BOOL_FORM_OF_FIRST_OPERAND = InferRule(
    "inferredReturnTypes.assign(1, ::vexo::Type());\n"
    "if (operands.empty() || !operands[0])\n"
    "  return ::tarn::failure();\n"
    "inferredReturnTypes[0] = ::vexo::spirv::getMatchingBoolType(operands[0].getType());\n"
    "return ::tarn::success();", "bool form of operand 0, else null")

TWO = ("operand1", "operand2")
ONE = ("operand",)


def predicate(cls, name, constraint, operands, traits, availability=None):
    """Operands of one type under `constraint` and the bool form of the first
    one's type as the result. The parser tests the written type against
    `constraint` before it derives the result type from it; `traits` are the
    operation's own, between the invariant check and purity."""
    first = operands[0]
    bool_form, bool_relation = types_match_with(
        "type of result to correspond to the `i1` equivalent of the operand", "result", first, BOOL_FORM)
    written = " `,` ".join(f"${o}" for o in operands)
    return Op(cls, name, args=[operand(o, constraint) for o in operands],
              results=[result("result", C.BoolOrVector)],
              traits=["OpInvariants"] + traits + C.PURE +
              ["SameTypeOperands", "SameOperandsAndResultShape", AVAILABILITY, "InferTypeOpInterface"],
              predicates=[bool_form], relations=[same_type(o, first) for o in operands[1:]] + [bool_relation],
              availability=availability, format=f"{written} `:` type(${first}) attr-dict",
              infer=BOOL_FORM_OF_FIRST_OPERAND)


COMMUTATIVE = ["IsCommutative"]

for op in rows(predicate, ("cls", "name", "constraint", "operands", "traits", "availability"), [
        # --- ordered float comparisons ----------------------------------------
        ("FOrdEqualOp", "spirv.FOrdEqual", C.FloatOrVector, TWO, COMMUTATIVE),
        ("FOrdNotEqualOp", "spirv.FOrdNotEqual", C.FloatOrVector, TWO, COMMUTATIVE),
        ("FOrdLessThanOp", "spirv.FOrdLessThan", C.FloatOrVector, TWO, []),
        ("FOrdLessThanEqualOp", "spirv.FOrdLessThanEqual", C.FloatOrVector, TWO, []),
        ("FOrdGreaterThanOp", "spirv.FOrdGreaterThan", C.FloatOrVector, TWO, []),
        ("FOrdGreaterThanEqualOp", "spirv.FOrdGreaterThanEqual", C.FloatOrVector, TWO, []),
        # --- unordered float comparisons: true where either operand is a NaN ---
        ("FUnordEqualOp", "spirv.FUnordEqual", C.FloatOrVector, TWO, COMMUTATIVE),
        ("FUnordNotEqualOp", "spirv.FUnordNotEqual", C.FloatOrVector, TWO, COMMUTATIVE),
        ("FUnordLessThanOp", "spirv.FUnordLessThan", C.FloatOrVector, TWO, []),
        ("FUnordLessThanEqualOp", "spirv.FUnordLessThanEqual", C.FloatOrVector, TWO, []),
        ("FUnordGreaterThanOp", "spirv.FUnordGreaterThan", C.FloatOrVector, TWO, []),
        ("FUnordGreaterThanEqualOp", "spirv.FUnordGreaterThanEqual", C.FloatOrVector, TWO, []),
        # --- integer comparisons: the operation, not the type, gives the sign ---
        ("IEqualOp", "spirv.IEqual", C.IntegerOrVector, TWO, COMMUTATIVE + [SPEC_CONSTANT]),
        ("INotEqualOp", "spirv.INotEqual", C.IntegerOrVector, TWO, COMMUTATIVE + [SPEC_CONSTANT]),
        ("SGreaterThanOp", "spirv.SGreaterThan", C.IntegerOrVector, TWO, [SPEC_CONSTANT, SIGNED]),
        ("SGreaterThanEqualOp", "spirv.SGreaterThanEqual", C.IntegerOrVector, TWO, [SPEC_CONSTANT, SIGNED]),
        ("SLessThanOp", "spirv.SLessThan", C.IntegerOrVector, TWO, [SPEC_CONSTANT, SIGNED]),
        ("SLessThanEqualOp", "spirv.SLessThanEqual", C.IntegerOrVector, TWO, [SPEC_CONSTANT, SIGNED]),
        ("UGreaterThanOp", "spirv.UGreaterThan", C.IntegerOrVector, TWO, [UNSIGNED, SPEC_CONSTANT]),
        ("UGreaterThanEqualOp", "spirv.UGreaterThanEqual", C.IntegerOrVector, TWO, [UNSIGNED, SPEC_CONSTANT]),
        ("ULessThanOp", "spirv.ULessThan", C.IntegerOrVector, TWO, [UNSIGNED, SPEC_CONSTANT]),
        ("ULessThanEqualOp", "spirv.ULessThanEqual", C.IntegerOrVector, TWO, [UNSIGNED, SPEC_CONSTANT]),
        # --- float classification and ordering tests ----------------------------
        ("IsNanOp", "spirv.IsNan", C.FloatOrVector, ONE, []),
        ("IsInfOp", "spirv.IsInf", C.FloatOrVector, ONE, []),
        ("IsFiniteOp", "spirv.IsFinite", C.FloatOrVector, ONE, []),
        ("IsNormalOp", "spirv.IsNormal", C.FloatOrVector, ONE, []),
        ("OrderedOp", "spirv.Ordered", C.FloatOrVector, TWO, COMMUTATIVE, KERNEL),
        ("UnorderedOp", "spirv.Unordered", C.FloatOrVector, TWO, COMMUTATIVE, KERNEL),
        # --- logical operations: the bool form of a bool type is that type ------
        ("LogicalAndOp", "spirv.LogicalAnd", C.BoolOrVector, TWO, COMMUTATIVE + [SPEC_CONSTANT]),
        ("LogicalOrOp", "spirv.LogicalOr", C.BoolOrVector, TWO, COMMUTATIVE + [SPEC_CONSTANT]),
        ("LogicalEqualOp", "spirv.LogicalEqual", C.BoolOrVector, TWO, COMMUTATIVE + [SPEC_CONSTANT]),
        ("LogicalNotEqualOp", "spirv.LogicalNotEqual", C.BoolOrVector, TWO, COMMUTATIVE + [SPEC_CONSTANT]),
        ("LogicalNotOp", "spirv.LogicalNot", C.BoolOrVector, ONE, [SPEC_CONSTANT]),
]):
    define(op)

# --- All and Any: a bool vector reduced to one i1 ---------------------------------


def reduction(cls, name):
    """The operand is read as a builtin vector and checked by the verifier;
    the result is always i1, whatever the operand."""
    return Op(cls, name, args=[operand("vector", C.BoolVector, cpp_class="::vexo::VectorType")],
              results=[result("result", C.Bool, cpp_class="::vexo::IntegerType")],
              traits=["OpInvariants"] + C.PURE + [AVAILABILITY, "InferTypeOpInterface"],
              format="$vector attr-dict `:` type($vector)",
              infer=infer_fixed("::vexo::IntegerType::get(context, 1)"))


for op in rows(reduction, [
        ("AllOp", "spirv.All"),
        ("AnyOp", "spirv.Any"),
]):
    define(op)

# --- folding and canonicalization ------------------------------------------------

C.hooks_written_by_hand(
    subsystem,
    fold=["LogicalAndOp", "LogicalOrOp", "LogicalNotOp", "LogicalEqualOp", "LogicalNotEqualOp",
          "IEqualOp", "INotEqualOp", "SGreaterThanOp", "SGreaterThanEqualOp", "UGreaterThanOp",
          "UGreaterThanEqualOp", "SLessThanOp", "SLessThanEqualOp", "ULessThanOp", "ULessThanEqualOp"],
    canonicalize=["LogicalNotOp"])
