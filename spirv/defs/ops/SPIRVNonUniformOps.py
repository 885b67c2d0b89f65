# The non-uniform operations of a subgroup other than the reductions: vote
# and elect, ballot and its queries, broadcast, the shuffles, quad swap and
# rotate. Each reads its execution scope first and holds it to one of two
# scope rules; the rest is per family.
from qyt.ops import *

import constraints as C
from vocabulary import attr_checker, type_checker

subsystem = Subsystem("SPIRVNonUniformOps", C.dialect, hand_source="ops/NonUniformOps.cpp",
                      header_includes=['"spirv/SPIRVOpsBase.h"'])
define = subsystem.add

# --- constraints of these operations -------------------------------------------

BallotWord = type_checker(33, "8/16/32/64-bit signless/unsigned integer")
BallotVector32 = type_checker(32, "vector of 32-bit signless/unsigned integer values of length 4 of ranks 1")
BallotVector = type_checker(34, "vector of 8/16/32/64-bit signless/unsigned integer values of length 4 of ranks 1")
QuadSwapDirectionAttr = attr_checker(22, "Swap direction of a GroupNonUniformQuadSwap")


def availability(capability):
    """Every operation of the family: its own capability, from v1.3 on; the
    stored scope (and group operation) add theirs."""
    return Availability(min_version="V_1_3", max_version="V_1_6", capabilities=[[capability]])


SCOPE = attr("execution_scope", C.ScopeAttr)
SAME_VALUE_RESULT, SAME_VALUE_RESULT_RELATIONS = all_types_match("value", "result")
INFERRED = [AVAILABILITY, "InferTypeOpInterface"]
PURE_INFERRED = C.PURE + INFERRED

# --- vote and elect: a single bool ------------------------------------------------


def vote(cls, name, operand_name, operand_constraint, scope_rule, capability):
    operands = [operand(operand_name, operand_constraint)] if operand_name else []
    if operand_name == "value":
        fmt = "$execution_scope $value attr-dict `:` type($value) `,` type($result)"
    elif operand_name:
        fmt = f"$execution_scope ${operand_name} attr-dict `:` type($result)"
    else:
        fmt = "$execution_scope attr-dict `:` type($result)"
    return Op(cls, name, args=[SCOPE] + operands,
              results=[result("result", C.Bool, cpp_class="IntegerType")],
              traits=INFERRED, predicates=[scope_rule], format=fmt,
              infer=infer_rule("fixed", "i1"), availability=availability(capability))


for op in rows(vote, ("cls", "name", "operand_name", "operand_constraint", "scope_rule", "capability"), [
        ("GroupNonUniformAllOp", "spirv.GroupNonUniformAll", "predicate", C.Bool, C.SubgroupScope,
         "GroupNonUniformVote"),
        ("GroupNonUniformAnyOp", "spirv.GroupNonUniformAny", "predicate", C.Bool, C.SubgroupScope,
         "GroupNonUniformVote"),
        ("GroupNonUniformAllEqualOp", "spirv.GroupNonUniformAllEqual", "value", C.ScalarOrVector, C.SubgroupScope,
         "GroupNonUniformVote"),
        ("GroupNonUniformElectOp", "spirv.GroupNonUniformElect", None, None, C.WorkgroupOrSubgroupScope,
         "GroupNonUniform"),
]):
    define(op)

# --- ballot and its queries ---------------------------------------------------------

BALLOT = availability("GroupNonUniformBallot")

define(Op("GroupNonUniformBallotOp", "spirv.GroupNonUniformBallot",
          args=[SCOPE, operand("predicate", C.Bool)],
          results=[result("result", BallotVector, cpp_class="VectorType")],
          traits=[AVAILABILITY], predicates=[C.WorkgroupOrSubgroupScope],
          format="$execution_scope $predicate attr-dict `:` type($result)",
          availability=BALLOT))

define(Op("GroupNonUniformBallotBitCountOp", "spirv.GroupNonUniformBallotBitCount",
          args=[SCOPE, attr("group_operation", C.GroupOperationAttr),
                operand("value", BallotVector32, cpp_class="VectorType")],
          results=[result("result", BallotWord)],
          traits=[AVAILABILITY], predicates=[C.SubgroupScope],
          format="$execution_scope $group_operation $value attr-dict `:` type($value) `->` type($result)",
          availability=BALLOT))


def ballot_find(cls, name):
    """The index of the lowest or highest set bit of a ballot."""
    return Op(cls, name, args=[SCOPE, operand("value", BallotVector, cpp_class="VectorType")],
              results=[result("result", BallotWord)],
              traits=[AVAILABILITY], predicates=[C.WorkgroupOrSubgroupScope],
              format="$execution_scope $value attr-dict `:` type($value) `,` type($result)",
              availability=BALLOT)


for op in rows(ballot_find, [
        ("GroupNonUniformBallotFindLSBOp", "spirv.GroupNonUniformBallotFindLSB"),
        ("GroupNonUniformBallotFindMSBOp", "spirv.GroupNonUniformBallotFindMSB"),
]):
    define(op)

# --- broadcast ----------------------------------------------------------------------

define(Op("GroupNonUniformBroadcastOp", "spirv.GroupNonUniformBroadcast",
          args=[SCOPE, operand("value", C.ScalarOrVector), operand("id", C.Integer, cpp_class="IntegerType")],
          results=[result("result", C.ScalarOrVector)],
          traits=PURE_INFERRED, predicates=[SAME_VALUE_RESULT, C.WorkgroupOrSubgroupScope],
          relations=SAME_VALUE_RESULT_RELATIONS,
          format="$execution_scope operands attr-dict `:` type($value) `,` type($id)",
          infer=infer_rule("operand_type", 0), availability=BALLOT, hand=["verify"]))

define(Op("GroupNonUniformBroadcastFirstOp", "spirv.GroupNonUniformBroadcastFirst",
          args=[SCOPE, operand("value", C.ScalarOrVector)],
          results=[result("result", C.ScalarOrVector)],
          traits=PURE_INFERRED, predicates=[SAME_VALUE_RESULT, C.SubgroupScope],
          relations=SAME_VALUE_RESULT_RELATIONS,
          format="$execution_scope operands attr-dict `:` type($value)",
          infer=infer_rule("operand_type", 0), availability=BALLOT))

# --- shuffles: the value another invocation holds ---------------------------------


def shuffle(cls, name, second, result_constraint, capability):
    return Op(cls, name, args=[SCOPE, operand("value", C.ScalarOrVector),
                               operand(second, C.Integer, cpp_class="IntegerType")],
              results=[result("result", result_constraint)],
              traits=PURE_INFERRED, predicates=[SAME_VALUE_RESULT, C.WorkgroupOrSubgroupScope],
              relations=SAME_VALUE_RESULT_RELATIONS,
              format=f"$execution_scope operands attr-dict `:` type($value) `,` type(${second})",
              infer=infer_rule("operand_type", 0), availability=availability(capability),
              verify=shared("verifyShuffleSecondOperand", second))


for op in rows(shuffle, ("cls", "name", "second", "result_constraint", "capability"), [
        ("GroupNonUniformShuffleOp", "spirv.GroupNonUniformShuffle", "id", C.ScalarOrVector,
         "GroupNonUniformShuffle"),
        ("GroupNonUniformShuffleDownOp", "spirv.GroupNonUniformShuffleDown", "delta", C.AnyValue,
         "GroupNonUniformShuffleRelative"),
        ("GroupNonUniformShuffleUpOp", "spirv.GroupNonUniformShuffleUp", "delta", C.AnyValue,
         "GroupNonUniformShuffleRelative"),
        ("GroupNonUniformShuffleXorOp", "spirv.GroupNonUniformShuffleXor", "mask", C.AnyValue,
         "GroupNonUniformShuffle"),
]):
    define(op)

# --- quad swap and rotate -------------------------------------------------------------

# The scope rule runs before the same-type rule here, unlike the rest of the
# family; the direction is stored first (name order) but checked second.
define(Op("GroupNonUniformQuadSwapOp", "spirv.GroupNonUniformQuadSwap",
          args=[SCOPE, operand("value", C.ScalarOrVector), attr("direction", QuadSwapDirectionAttr)],
          results=[result("result", C.ScalarOrVector)],
          traits=INFERRED, predicates=[C.SubgroupScope, SAME_VALUE_RESULT],
          relations=SAME_VALUE_RESULT_RELATIONS,
          format="$execution_scope $direction $value attr-dict `:` type($value)",
          infer=infer_rule("operand_type", 0), availability=availability("GroupNonUniformQuad")))

define(Op("GroupNonUniformRotateKHROp", "spirv.GroupNonUniformRotateKHR",
          args=[SCOPE, operand("value", C.ScalarOrVector), operand("delta", BallotWord),
                optional_operand("cluster_size", BallotWord)],
          results=[result("result", C.ScalarOrVector)],
          traits=PURE_INFERRED, predicates=[SAME_VALUE_RESULT, C.WorkgroupOrSubgroupScope],
          relations=SAME_VALUE_RESULT_RELATIONS,
          format="$execution_scope $value `,` $delta (`,` `cluster_size` `(` $cluster_size^ `)`)? attr-dict `:` "
                 "type($value) `,` type($delta) (`,` type($cluster_size)^)? `->` type(results)",
          infer=infer_rule("operand_type", 0), availability=availability("GroupNonUniformRotateKHR"),
          verify=shared("verifyClusterSize", "cluster_size"), hand_source="ops/SPIRVOpUtils.cpp"))
