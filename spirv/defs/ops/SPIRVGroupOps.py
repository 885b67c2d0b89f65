# The group operations of the Groups capabilities, in which the invocations of
# a workgroup or subgroup cooperate: the group broadcast and the ten uniform
# group reductions, the vendor subgroup block read and write through a
# pointer, and the subgroup ballot.
from qyt.ops import *

import constraints as C
from vocabulary import inline_type_constraint

subsystem = Subsystem("SPIRVGroupOps", C.dialect, hand_source="ops/GroupOps.cpp",
                      header_includes=['"spirv/SPIRVOpsBase.h"'])
define = subsystem.add

# --- constraints of these operations -------------------------------------------

# Tested in the ballot's own invariant check, not by a numbered checker.
Ballot = inline_type_constraint("vector of 32-bit integer values of length 4 of ranks 1")

GROUPS = Availability(capabilities=[["Groups"]])
UNIFORM_ARITHMETIC = Availability(capabilities=[["GroupUniformArithmeticKHR"]])
BLOCK_IO = Availability(capabilities=[["SubgroupBufferBlockIOINTEL"]], extensions=[["SPV_INTEL_subgroups"]])

# --- group broadcast -------------------------------------------------------------

broadcast_same, broadcast_relations = all_types_match("value", "result")
define(Op("GroupBroadcastOp", "spirv.GroupBroadcast",
          args=[attr("execution_scope", C.ScopeAttr), operand("value", C.ScalarOrVector),
                operand("localid", C.IntegerOrVector)],
          results=[result("result", C.ScalarOrVector)],
          traits=["OpInvariants"] + C.PURE + [AVAILABILITY, "InferTypeOpInterface"],
          predicates=[broadcast_same, C.WorkgroupOrSubgroupScope], relations=broadcast_relations,
          availability=GROUPS,
          format="$execution_scope operands attr-dict `:` type($value) `,` type($localid)",
          infer=infer_rule("operand_type", 0),
          hand=["verify"]))

# --- uniform group reductions ---------------------------------------------------------


def uniform_reduction(cls, name, constraint, availability):
    """One value reduced or scanned over the group; the result has its type."""
    same, relations = all_types_match("x", "result")
    return Op(cls, name,
              args=[attr("execution_scope", C.ScopeAttr), attr("group_operation", C.GroupOperationAttr),
                    operand("x", constraint)],
              results=[result("result", constraint)],
              traits=["OpInvariants"] + C.PURE + [AVAILABILITY, "InferTypeOpInterface"],
              predicates=[same, C.WorkgroupOrSubgroupScope], relations=relations,
              availability=availability,
              format="$execution_scope $group_operation operands attr-dict `:` type($x)",
              infer=infer_rule("operand_type", 0))


for op in rows(uniform_reduction, [
        ("GroupFAddOp", "spirv.GroupFAdd", C.FloatOrVector, GROUPS),
        ("GroupFMaxOp", "spirv.GroupFMax", C.FloatOrVector, GROUPS),
        ("GroupFMinOp", "spirv.GroupFMin", C.FloatOrVector, GROUPS),
        ("GroupFMulKHROp", "spirv.KHR.GroupFMul", C.FloatOrVector, UNIFORM_ARITHMETIC),
        ("GroupIAddOp", "spirv.GroupIAdd", C.IntegerOrVector, GROUPS),
        ("GroupIMulKHROp", "spirv.KHR.GroupIMul", C.IntegerOrVector, UNIFORM_ARITHMETIC),
        ("GroupSMaxOp", "spirv.GroupSMax", C.IntegerOrVector, GROUPS),
        ("GroupSMinOp", "spirv.GroupSMin", C.IntegerOrVector, GROUPS),
        ("GroupUMaxOp", "spirv.GroupUMax", C.IntegerOrVector, GROUPS),
        ("GroupUMinOp", "spirv.GroupUMin", C.IntegerOrVector, GROUPS),
]):
    define(op)

# --- subgroup block read and write -------------------------------------------------------
#
# The value is of the pointee type, or a vector of it; one verifier serves both.

define(Op("INTELSubgroupBlockReadOp", "spirv.INTEL.SubgroupBlockRead",
          args=[operand("ptr", C.AnyPointer)],
          results=[result("value", C.AnyValue)],
          traits=["OpInvariants", AVAILABILITY],
          availability=BLOCK_IO,
          format="$ptr attr-dict `:` type($ptr) `->` type($value)",
          verify=shared("verifySubgroupBlockValueType", "ptr", "value")))

define(Op("INTELSubgroupBlockWriteOp", "spirv.INTEL.SubgroupBlockWrite",
          args=[operand("ptr", C.AnyPointer), operand("value", C.AnyValue)],
          traits=["OpInvariants", AVAILABILITY],
          availability=BLOCK_IO,
          verify=shared("verifySubgroupBlockValueType", "ptr", "value"),
          hand=["parse"]))

# --- subgroup ballot ----------------------------------------------------------------------

define(Op("KHRSubgroupBallotOp", "spirv.KHR.SubgroupBallot",
          args=[operand("predicate", C.Bool)],
          results=[result("result", Ballot, cpp_class="VectorType")],
          traits=["OpInvariants", AVAILABILITY],
          availability=Availability(capabilities=[["SubgroupBallotKHR"]], extensions=[["SPV_KHR_shader_ballot"]]),
          format="$predicate attr-dict `:` type($result)"))
