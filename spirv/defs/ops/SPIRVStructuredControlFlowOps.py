# The structured control-flow constructs: the loop and the selection, each a
# region of blocks in a fixed layout, and the merge that ends both and yields
# their results.
from qyt.ops import *

import constraints as C
from vocabulary import attr_checker

subsystem = Subsystem("SPIRVStructuredControlFlowOps", C.dialect, hand_source="ops/StructuredControlFlowOps.cpp",
                      header_includes=['"spirv/SPIRVOpsBase.h"', '"tarn/STLExtras.h"'])
define = subsystem.add

# --- constraints of these operations -------------------------------------------

LoopControlAttr = attr_checker(27, "valid SPIR-V LoopControl")
SelectionControlAttr = attr_checker(32, "valid SPIR-V SelectionControl")

CONSTRUCT_TRAITS = ["OpInvariants", "BytecodeOpInterface", AVAILABILITY]


def construct(cls, name, control, constraint, control_enum, extra_builders, extra_decls, extra_traits=()):
    """A structured construct: one region of blocks, results yielded by the
    merge of its last block, and a control bit set."""
    return Op(cls, name,
              args=[attr(control, constraint)],
              results=[variadic_result("results", C.VariadicAnyNonToken)],
              regions=[region("body")],
              traits=CONSTRUCT_TRAITS + list(extra_traits),
              predicates=[C.InFunctionLikeBlock],
              hand=["parse", "verifyRegions"],
              builders=extra_builders + [Builder((f"::vexo::spirv::{control_enum}", control))],
              extra_decls=extra_decls)


# The loop's entry block holds only its branch to the header: no constant
# may be hoisted there.
define(construct("LoopOp", "spirv.vexo.loop", "loop_control", LoopControlAttr, control_enum="LoopControl",
                 extra_builders=[Builder()],
                 extra_traits=["FixedEntryBlock"],
                 extra_decls="""\
// The blocks of a loop region in its verified layout: the entry block, the
// loop header, the continue block and the merge block. They examine
// nothing: the region must have that layout.
::vexo::Block *getEntryBlock();
::vexo::Block *getHeaderBlock();
::vexo::Block *getContinueBlock();
::vexo::Block *getMergeBlock();
// Appends an empty entry block and a merge block holding a merge without
// operands; the header, body and continue blocks go between the two.
void addEntryAndMergeBlock(::vexo::OpBuilder &builder);"""))

define(construct("SelectionOp", "spirv.vexo.selection", "selection_control", SelectionControlAttr,
                 control_enum="SelectionControl",
                 extra_builders=[],
                 extra_decls="""\
// The first and the last block of the region; the region must have a block.
::vexo::Block *getHeaderBlock();
::vexo::Block *getMergeBlock();
// Appends a merge block holding a merge without operands.
void addMergeBlock(::vexo::OpBuilder &builder);
// Builds at the builder's insertion point a selection of three blocks: a
// header branching on `condition` to the then block or to the merge block,
// the then block that `thenBody` fills and that then branches to the merge
// block, and the merge block. The builder's insertion point is kept.
static SelectionOp createIfThen(::vexo::Location loc, ::vexo::Value condition,
                                ::tarn::function_ref<void(::vexo::OpBuilder &)> thenBody,
                                ::vexo::OpBuilder &builder);"""))

define(Op("MergeOp", "spirv.vexo.merge",
          args=[variadic_operand("values", C.VariadicAnyNonToken)],
          traits=[HasParent("::vexo::spirv::SelectionOp", "::vexo::spirv::LoopOp"), "OpInvariants"] + C.PURE
          + ["IsTerminator", "RegionBranchTerminatorOpInterface", "ReturnLike", AVAILABILITY],
          format="attr-dict ($values^ `:` type($values))?",
          builders=[Builder()]))

# --- folding and canonicalization ----------------------------------------------------

C.hooks_written_by_hand(subsystem, canonicalize=["SelectionOp"])
