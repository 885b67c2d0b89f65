# The sixteen non-uniform group reductions: a value combined over the
# invocations of a workgroup or subgroup that take part, as a reduction, a
# scan, a reduction over clusters or a partitioned form, as the group
# operation says. A cluster size, when given, comes from a constant and is a
# power of two; one verifier checks that for all sixteen.
from qyt.ops import *

import constraints as C

subsystem = Subsystem("SPIRVNonUniformReductionOps", C.dialect, hand_source="ops/GroupOps.cpp",
                      header_includes=['"spirv/SPIRVOpsBase.h"'])
define = subsystem.add

# Each operation's own requirement is one list of three alternatives.
NON_UNIFORM_ARITHMETIC = Availability(
    min_version="V_1_3",
    capabilities=[["GroupNonUniformArithmetic", "GroupNonUniformClustered", "GroupNonUniformPartitionedNV"]])

SIGNED = ["SignedOp"]
UNSIGNED = ["UnsignedOp"]


def non_uniform_reduction(cls, name, constraint, marker):
    """Nothing ties the result type to the value's: each is held to
    `constraint` on its own, and both types are written."""
    return Op(cls, name,
              args=[attr("execution_scope", C.ScopeAttr), attr("group_operation", C.GroupOperationAttr),
                    operand("value", constraint), optional_operand("cluster_size", C.Integer)],
              results=[result("result", constraint)],
              traits=["OpInvariants"] + marker + [AVAILABILITY],
              predicates=[C.WorkgroupOrSubgroupScope],
              availability=NON_UNIFORM_ARITHMETIC,
              format="$execution_scope $group_operation $value (`cluster_size` `(` $cluster_size^ `)`)? attr-dict "
                     "`:` type($value) (`,` type($cluster_size)^)? `->` type(results)",
              verify=shared("verifyGroupNonUniformArithmeticOp", "group_operation"))


for op in rows(non_uniform_reduction, [
        ("GroupNonUniformBitwiseAndOp", "spirv.GroupNonUniformBitwiseAnd", C.IntegerOrVector, []),
        ("GroupNonUniformBitwiseOrOp", "spirv.GroupNonUniformBitwiseOr", C.IntegerOrVector, []),
        ("GroupNonUniformBitwiseXorOp", "spirv.GroupNonUniformBitwiseXor", C.IntegerOrVector, []),
        ("GroupNonUniformFAddOp", "spirv.GroupNonUniformFAdd", C.FloatOrVector, []),
        ("GroupNonUniformFMaxOp", "spirv.GroupNonUniformFMax", C.FloatOrVector, []),
        ("GroupNonUniformFMinOp", "spirv.GroupNonUniformFMin", C.FloatOrVector, []),
        ("GroupNonUniformFMulOp", "spirv.GroupNonUniformFMul", C.FloatOrVector, []),
        ("GroupNonUniformIAddOp", "spirv.GroupNonUniformIAdd", C.IntegerOrVector, []),
        ("GroupNonUniformIMulOp", "spirv.GroupNonUniformIMul", C.IntegerOrVector, []),
        ("GroupNonUniformLogicalAndOp", "spirv.GroupNonUniformLogicalAnd", C.BoolOrVector, []),
        ("GroupNonUniformLogicalOrOp", "spirv.GroupNonUniformLogicalOr", C.BoolOrVector, []),
        ("GroupNonUniformLogicalXorOp", "spirv.GroupNonUniformLogicalXor", C.BoolOrVector, []),
        ("GroupNonUniformSMaxOp", "spirv.GroupNonUniformSMax", C.IntegerOrVector, SIGNED),
        ("GroupNonUniformSMinOp", "spirv.GroupNonUniformSMin", C.IntegerOrVector, SIGNED),
        ("GroupNonUniformUMaxOp", "spirv.GroupNonUniformUMax", C.IntegerOrVector, UNSIGNED),
        ("GroupNonUniformUMinOp", "spirv.GroupNonUniformUMin", C.IntegerOrVector, UNSIGNED),
]):
    define(op)
