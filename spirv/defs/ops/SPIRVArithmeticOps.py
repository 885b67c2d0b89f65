# The arithmetic and bit operations of a SPIR-V function body: integer and
# float arithmetic, integer division, remainder and negation, the shifts, the
# extended forms (carry, borrow and the wide multiplications), the vector
# times scalar product, the bitwise operations, the bit-field operations and
# the bit count and reverse.
from qyt.ops import *

import constraints as C
from vocabulary import type_checker

subsystem = Subsystem("SPIRVArithmeticOps", C.dialect, hand_source="ops/ArithmeticOps.cpp",
                      header_includes=['"spirv/SPIRVOpsBase.h"'])
define = subsystem.add

# --- constraints of these operations -------------------------------------------

FloatOrVectorOrCoopMatrix = type_checker(21, "16/32/64-bit float or fixed-length vector of 16/32/64-bit float "
                                             "values of length 2/3/4/8/16 of ranks 1 or Cooperative Matrix of "
                                             "16/32/64-bit float values")
# Of any rank, the element count the product of the dimensions.
SmallFloatVector = type_checker(102, "vector of 16/32/64-bit float values of length 2/3/4")

SPEC_CONSTANT = "UsableInSpecConstantOp"
# Needs either capability: the bit instructions outside shaders, or any shader.
BIT_INSTRUCTIONS = Availability(capabilities=[["BitInstructions", "Shader"]])


def operand_type_or_null(index):
    """The type of operand `index`; the list is emptied to one null entry
    first, so that a failure leaves nothing of what it held."""
    return infer_rule("operand_type", index, reset=True)


def commutative(flag):
    return ["IsCommutative"] if flag else []


def binary_with_predicate(cls, name, constraint, is_commutative, extra_traits):
    """Two operands and a result of one type, the rule checked by a generated
    predicate; the result type is inferred from the second operand."""
    predicate, relations = all_types_match("operand1", "operand2", "result")
    return Op(cls, name, args=[operand("operand1", constraint), operand("operand2", constraint)],
              results=[result("result", constraint)],
              traits=["OpInvariants"] + commutative(is_commutative) + extra_traits + C.PURE +
              [AVAILABILITY, "InferTypeOpInterface"],
              predicates=[predicate], relations=relations,
              format="operands attr-dict `:` type($result)", infer=operand_type_or_null(1))


# --- float arithmetic ------------------------------------------------------------


def float_binary(cls, name, constraint, is_commutative):
    return binary_with_predicate(cls, name, constraint, is_commutative, extra_traits=[])


for op in rows(float_binary, [
        ("FAddOp", "spirv.FAdd", FloatOrVectorOrCoopMatrix, True),
        ("FSubOp", "spirv.FSub", FloatOrVectorOrCoopMatrix, False),
        ("FMulOp", "spirv.FMul", FloatOrVectorOrCoopMatrix, True),
        ("FDivOp", "spirv.FDiv", FloatOrVectorOrCoopMatrix, False),
        ("FModOp", "spirv.FMod", C.FloatOrVector, False),
        ("FRemOp", "spirv.FRem", C.FloatOrVector, False),
]):
    define(op)

negate_same, negate_relations = all_types_match("operand", "result")
define(Op("FNegateOp", "spirv.FNegate",
          args=[operand("operand", FloatOrVectorOrCoopMatrix)],
          results=[result("result", FloatOrVectorOrCoopMatrix)],
          traits=["OpInvariants"] + C.PURE + [AVAILABILITY, "InferTypeOpInterface"],
          predicates=[negate_same], relations=negate_relations,
          format="operands attr-dict `:` type($result)", infer=operand_type_or_null(0)))

# --- integer add, subtract and multiply -------------------------------------------


def integer_binary(cls, name, is_commutative):
    return binary_with_predicate(cls, name, C.IntegerOrVectorOrCoopMatrix, is_commutative,
                                 extra_traits=[SPEC_CONSTANT])


for op in rows(integer_binary, [
        ("IAddOp", "spirv.IAdd", True),
        ("ISubOp", "spirv.ISub", False),
        ("IMulOp", "spirv.IMul", True),
]):
    define(op)

# --- integer division, remainder and negation ----------------------------------------

UNSIGNED = "UnsignedOp"


def integer_division(cls, name, constraint, extra_traits):
    return binary_with_predicate(cls, name, constraint, is_commutative=False,
                                 extra_traits=extra_traits + [SPEC_CONSTANT])


for op in rows(integer_division, [
        ("SDivOp", "spirv.SDiv", C.IntegerOrVectorOrCoopMatrix, []),
        ("UDivOp", "spirv.UDiv", C.IntegerOrVectorOrCoopMatrix, [UNSIGNED]),
        ("SModOp", "spirv.SMod", C.IntegerOrVector, []),
        ("SRemOp", "spirv.SRem", C.IntegerOrVector, []),
        ("UModOp", "spirv.UMod", C.IntegerOrVector, [UNSIGNED]),
]):
    define(op)

integer_negate_same, integer_negate_relations = all_types_match("operand", "result")
define(Op("SNegateOp", "spirv.SNegate",
          args=[operand("operand", C.IntegerOrVectorOrCoopMatrix)],
          results=[result("result", C.IntegerOrVectorOrCoopMatrix)],
          traits=["OpInvariants", SPEC_CONSTANT] + C.PURE + [AVAILABILITY, "InferTypeOpInterface"],
          predicates=[integer_negate_same], relations=integer_negate_relations,
          format="operands attr-dict `:` type($result)", infer=operand_type_or_null(0)))

# --- shifts ------------------------------------------------------------------------------


def shift(cls, name):
    """A base and a shift amount of its own width and signedness but of the
    base's shape; the result has the base's type. The shared verifier
    repeats the base rule for callers that run it by itself."""
    same, relations = all_types_match("operand1", "result")
    return Op(cls, name, args=[operand("operand1", C.IntegerOrVector), operand("operand2", C.IntegerOrVector)],
              results=[result("result", C.IntegerOrVector)],
              traits=["OpInvariants", SPEC_CONSTANT] + C.PURE +
              ["SameOperandsAndResultShape", AVAILABILITY, "InferTypeOpInterface"],
              predicates=[same], relations=relations, verify=shared("verifyShiftOp"),
              format="operands attr-dict `:` type($operand1) `,` type($operand2)", infer=operand_type_or_null(0))


for op in rows(shift, [
        ("ShiftLeftLogicalOp", "spirv.ShiftLeftLogical"),
        ("ShiftRightArithmeticOp", "spirv.ShiftRightArithmetic"),
        ("ShiftRightLogicalOp", "spirv.ShiftRightLogical"),
]):
    define(op)

# --- extended arithmetic: carry, borrow and the wide multiplications -------------------


def extended_binary(cls, name, commutative_at):
    """Two integer operands and a struct of two members of their type (the
    wrapped result and the carry, the borrow or the high half); the syntax,
    the struct check and the struct-computing builder are shared.
    `commutative_at` places the commutative trait: "first" right after the
    invariant check (the carry), "last" after the purity traits (the wide
    multiplications), or None."""
    return Op(cls, name, args=[operand("operand1", C.IntegerOrVector), operand("operand2", C.IntegerOrVector)],
              results=[result("result", C.AnyStruct)],
              traits=["OpInvariants"] + commutative(commutative_at == "first") + C.PURE +
              commutative(commutative_at == "last") + [AVAILABILITY],
              verify=shared("verifyArithmeticExtendedBinaryOp"),
              parse=shared("parseArithmeticExtendedBinaryOp"), print=shared("printArithmeticExtendedBinaryOp"),
              builders=[Builder("Value operand1", "Value operand2", body=shared("buildArithmeticExtendedBinaryOp"))])


for op in rows(extended_binary, [
        ("IAddCarryOp", "spirv.IAddCarry", "first"),
        ("ISubBorrowOp", "spirv.ISubBorrow", None),
        ("SMulExtendedOp", "spirv.SMulExtended", "last"),
        ("UMulExtendedOp", "spirv.UMulExtended", "last"),
]):
    define(op)

# --- vector times scalar ------------------------------------------------------------------

define(Op("VectorTimesScalarOp", "spirv.VectorTimesScalar",
          args=[operand("vector", SmallFloatVector), operand("scalar", C.Float)],
          results=[result("result", SmallFloatVector, cpp_class="VectorType")],
          traits=["OpInvariants"] + C.PURE + [AVAILABILITY],
          hand=["verify"],
          format="operands attr-dict `:` `(` type(operands) `)` `->` type($result)"))

# --- bitwise operations ---------------------------------------------------------------


def bitwise_binary(cls, name):
    return Op(cls, name, args=[operand("operand1", C.IntegerOrVector), operand("operand2", C.IntegerOrVector)],
              results=[result("result", C.IntegerOrVector)],
              traits=["OpInvariants", "IsCommutative", SPEC_CONSTANT] + C.PURE +
              ["SameOperandsAndResultType", AVAILABILITY, "InferTypeOpInterface"],
              relations=[same_type("operand1", "result"), same_type("operand2", "result")],
              format="operands attr-dict `:` type($result)", infer=infer_rule("operand_type", 0))


for op in rows(bitwise_binary, [
        ("BitwiseAndOp", "spirv.BitwiseAnd"),
        ("BitwiseOrOp", "spirv.BitwiseOr"),
        ("BitwiseXorOp", "spirv.BitwiseXor"),
]):
    define(op)


def integer_unary(cls, name, extra_traits, availability, infer):
    """One integer operand and a result of its type, by the same-type trait;
    the attribute dictionary follows the type."""
    return Op(cls, name, args=[operand("operand", C.IntegerOrVector)],
              results=[result("result", C.IntegerOrVector)],
              traits=["OpInvariants"] + extra_traits + C.PURE +
              ["SameOperandsAndResultType", AVAILABILITY, "InferTypeOpInterface"],
              relations=[same_type("result", "operand")], availability=availability,
              format="$operand `:` type($operand) attr-dict", infer=infer)


define(integer_unary("NotOp", "spirv.Not", extra_traits=[SPEC_CONSTANT], availability=None,
                     infer=infer_rule("operand_type", 0)))

# --- bit count and bit reverse ----------------------------------------------------------

for op in rows(integer_unary, ("cls", "name", "extra_traits", "availability", "infer"), [
        ("BitCountOp", "spirv.BitCount", [], None, operand_type_or_null(0)),
        ("BitReverseOp", "spirv.BitReverse", [], BIT_INSTRUCTIONS, operand_type_or_null(0)),
]):
    define(op)

# --- bit-field operations ----------------------------------------------------------------

BIT_FIELD_FORMAT = "operands attr-dict `:` type($base) `,` type($offset) `,` type($count)"


def bit_field_position():
    """The offset and the count: scalar integers of any width of their own,
    read in text as builtin integer types."""
    return [operand("offset", C.Integer, cpp_class="IntegerType"),
            operand("count", C.Integer, cpp_class="IntegerType")]


insert_same, insert_relations = all_types_match("base", "insert", "result")
define(Op("BitFieldInsertOp", "spirv.BitFieldInsert",
          args=[operand("base", C.IntegerOrVector), operand("insert", C.IntegerOrVector)] + bit_field_position(),
          results=[result("result", C.IntegerOrVector)],
          traits=["OpInvariants"] + C.PURE + [AVAILABILITY, "InferTypeOpInterface"],
          predicates=[insert_same], relations=insert_relations, availability=BIT_INSTRUCTIONS,
          format=BIT_FIELD_FORMAT, infer=infer_rule("operand_type", 1)))


def bit_field_extract(cls, name, signedness):
    same, relations = all_types_match("base", "result")
    return Op(cls, name, args=[operand("base", C.IntegerOrVector)] + bit_field_position(),
              results=[result("result", C.IntegerOrVector)],
              traits=["OpInvariants", signedness] + C.PURE + [AVAILABILITY, "InferTypeOpInterface"],
              predicates=[same], relations=relations, availability=BIT_INSTRUCTIONS,
              format=BIT_FIELD_FORMAT, infer=infer_rule("operand_type", 0))


for op in rows(bit_field_extract, [
        ("BitFieldSExtractOp", "spirv.BitFieldSExtract", "SignedOp"),
        ("BitFieldUExtractOp", "spirv.BitFieldUExtract", UNSIGNED),
]):
    define(op)

# --- folding and canonicalization ------------------------------------------------------

C.hooks_written_by_hand(
    subsystem,
    fold=["IAddOp", "IMulOp", "ISubOp", "SDivOp", "SModOp", "SRemOp", "UDivOp", "UModOp", "SNegateOp", "NotOp",
          "ShiftLeftLogicalOp", "ShiftRightArithmeticOp", "ShiftRightLogicalOp",
          "BitwiseAndOp", "BitwiseOrOp", "BitwiseXorOp"],
    canonicalize=["IAddCarryOp", "ISubBorrowOp", "SMulExtendedOp", "UMulExtendedOp", "UModOp"])
