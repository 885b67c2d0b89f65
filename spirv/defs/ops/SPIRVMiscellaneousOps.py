# The operations of a SPIR-V function body that are neither branches nor
# memory nor arithmetic: the select, the output operations of geometry and
# mesh shaders, and the assume and expect hints.
from qyt.ops import *

import constraints as C
from vocabulary import type_checker

subsystem = Subsystem("SPIRVMiscellaneousOps", C.dialect, hand_source="ops/MeshOps.cpp",
                      header_includes=['"spirv/SPIRVOpsBase.h"'])
define = subsystem.add

# --- constraints of these operations -------------------------------------------

MeshCount = type_checker(18, "32-bit signless/unsigned integer")
ExpectValue = type_checker(46, "8/16/32/64-bit integer or bool or fixed-length vector of 8/16/32/64-bit integer or "
                               "bool values of length 2/3/4/8/16 of ranks 1")
SelectValue = type_checker(54, "8/16/32/64-bit integer or 16/32/64-bit float or bool or vector of bool or "
                               "8/16/32/64-bit integer or 16/32/64-bit float values of length 2/3/4/8/16 of ranks 1 "
                               "or any SPIR-V pointer type or any SPIR-V matrix type or any SPIR-V array type or any "
                               "SPIR-V struct type or 16/32/64-bit float or BFloat16 or Float8E4M3 or Float8E5M2 or "
                               "vector of 16/32/64-bit float values of length 2/3/4/8/16 of ranks 1 or vector of "
                               "BFloat16 or Float8E4M3 or Float8E5M2 values of length 2/3/4/8/16 of ranks 1")

# --- select ----------------------------------------------------------------------
#
# The select's hand-written members sit beside the conditional branch's in
# ops/ControlFlowOps.cpp (it chooses a value as the branch chooses a block);
# the module's own file, ops/MeshOps.cpp, holds the mesh shader's.

select_same, select_relations = all_types_match("true_value", "false_value", "result")
define(Op("SelectOp", "spirv.Select",
          args=[operand("condition", C.BoolOrVector), operand("true_value", SelectValue),
                operand("false_value", SelectValue)],
          results=[result("result", SelectValue)],
          traits=C.PURE + ["UsableInSpecConstantOp", "SelectLikeOpInterface",
                           "InferTypeOpInterface", AVAILABILITY],
          predicates=[select_same], relations=select_relations,
          format="operands attr-dict `:` type($condition) `,` type($result)",
          infer=infer_rule("operand_type", 2),
          hand=["verify", "availability"], hand_source="ops/ControlFlowOps.cpp"))

# --- geometry and mesh output ----------------------------------------------------

GEOMETRY = Availability(capabilities=[["Geometry"]])
MESH = Availability(min_version="V_1_4", capabilities=[["MeshShadingEXT"]], extensions=[["SPV_EXT_mesh_shader"]])


def geometry_output(cls, name):
    """An output instruction of a geometry shader: no operands, no results."""
    return Op(cls, name, traits=["OpInvariants", AVAILABILITY], availability=GEOMETRY, format="attr-dict")


for op in rows(geometry_output, [
        ("EmitVertexOp", "spirv.EmitVertex"),
        ("EndPrimitiveOp", "spirv.EndPrimitive"),
]):
    define(op)

define(Op("EXTEmitMeshTasksOp", "spirv.EXT.EmitMeshTasks",
          args=[operand("group_count_x", MeshCount), operand("group_count_y", MeshCount),
                operand("group_count_z", MeshCount), optional_operand("payload", C.AnyPointer)],
          traits=["OpInvariants", "IsTerminator", AVAILABILITY],
          availability=MESH,
          format="operands attr-dict `:` type(operands)",
          hand=["verify"]))

define(Op("EXTSetMeshOutputsOp", "spirv.EXT.SetMeshOutputs",
          args=[operand("vertex_count", MeshCount), operand("primitive_count", MeshCount)],
          traits=["OpInvariants", AVAILABILITY],
          availability=MESH,
          format="operands attr-dict `:` type(operands)"))

# --- assume and expect hints -------------------------------------------------------

HINTS = Availability(capabilities=[["ExpectAssumeKHR"]], extensions=[["SPV_KHR_expect_assume"]])

define(Op("KHRAssumeTrueOp", "spirv.KHR.AssumeTrue",
          args=[operand("condition", C.Bool)],
          traits=["OpInvariants", AVAILABILITY],
          availability=HINTS,
          format="$condition attr-dict"))

expect_same, expect_relations = all_types_match("value", "expectedValue", "result")
define(Op("KHRExpectOp", "spirv.KHR.Expect",
          args=[operand("value", ExpectValue), operand("expectedValue", ExpectValue)],
          results=[result("result", ExpectValue)],
          traits=C.PURE + ["InferTypeOpInterface", AVAILABILITY],
          predicates=[expect_same], relations=expect_relations,
          availability=HINTS,
          format="operands attr-dict `:` type($result)",
          infer=infer_rule("operand_type", 1)))

# --- folding and canonicalization ----------------------------------------------------

C.hooks_written_by_hand(subsystem, fold=["SelectOp"])
