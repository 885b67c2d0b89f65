# The constant operations of a SPIR-V module: constants, replicated
# composite constants, specialization constants and the operation computed
# from them, and undef.
from qyt.ops import *

import constraints as C
from vocabulary import attr_checker

subsystem = Subsystem("SPIRVConstantOps", C.dialect, hand_source="ops/ConstantOps.cpp",
                      header_includes=['"spirv/SPIRVOpsBase.h"'])
define = subsystem.add

# The value of a constant may be any attribute; the hand-written verifiers
# judge it against the result type.
AnyAttribute = unconstrained_attr()
SymbolRef = attr_checker(10, "symbol reference attribute")
TypedAttrInstance = attr_checker(33, "TypedAttr instance")

REPLICATED_COMPOSITES = Availability(capabilities=[["ReplicatedCompositesEXT"]],
                                     extensions=[["SPV_EXT_replicated_composites"]])

# --- constants -----------------------------------------------------------------

define(Op("ConstantOp", "spirv.Constant",
          args=[attr("value", AnyAttribute)],
          results=[result("constant", C.AnyValue)],
          traits=["ConstantLike", "OpAsmOpInterface"] + C.PURE + [AVAILABILITY],
          hand=["parse", "verify", "result_names"],
          extra_decls="""\
// Whether a constant of `type` can be built from a value attribute: the
// scalars and vectors that SPIR-V allows, arrays and literal structs.
static bool isBuildableWith(::vexo::Type type);
// The constant 0 (false) or 1 (true) of an integer or float type or a vector
// of them; null, with nothing built, for any other type.
static ConstantOp getZero(::vexo::Type type, ::vexo::Location loc, ::vexo::OpBuilder &builder);
static ConstantOp getOne(::vexo::Type type, ::vexo::Location loc, ::vexo::OpBuilder &builder);"""))

define(Op("EXTConstantCompositeReplicateOp", "spirv.EXT.ConstantCompositeReplicate",
          args=[attr("value", AnyAttribute)],
          results=[result("replicated_constant", C.AnyComposite)],
          traits=C.PURE + [AVAILABILITY],
          availability=REPLICATED_COMPOSITES,
          format="`[` $value `]` `:` type($replicated_constant) attr-dict",
          hand=["verify"]))

# --- specialization constants ------------------------------------------------

define(Op("SpecConstantOp", "spirv.SpecConstant",
          args=[attr("sym_name", C.String), attr("default_value", TypedAttrInstance)],
          traits=["SymbolOpInterface", AVAILABILITY],
          predicates=[C.InModuleLikeBlock],
          hand=["parse", "verify"]))

define(Op("SpecConstantCompositeOp", "spirv.SpecConstantComposite",
          args=[attr("type", C.AnyTypeAttr), attr("sym_name", C.String), attr("constituents", C.SymbolRefArray)],
          traits=["SymbolOpInterface", AVAILABILITY],
          predicates=[C.InModuleLikeBlock],
          hand=["parse", "verify"]))

define(Op("EXTSpecConstantCompositeReplicateOp", "spirv.EXT.SpecConstantCompositeReplicate",
          args=[attr("type", C.AnyTypeAttr), attr("sym_name", C.String), attr("constituent", SymbolRef)],
          traits=["SymbolOpInterface", AVAILABILITY],
          availability=REPLICATED_COMPOSITES,
          predicates=[C.InModuleLikeBlock],
          hand=["parse", "verify"]))

# --- the operation computed from constants -------------------------------------

define(Op("SpecConstantOperationOp", "spirv.SpecConstantOperation",
          results=[result("result", C.AnyNonToken)],
          regions=[region("body", sized_region(1))],
          traits=["SingleBlock", SingleBlockImplicitTerminator("::vexo::spirv::YieldOp"), "OpInvariants"] + C.PURE
          + ["FixedRegionContents", AVAILABILITY],
          predicates=[C.InFunctionLikeBlock],
          hand=["parse", "verifyRegions"]))

define(Op("YieldOp", "spirv.vexo.yield",
          args=[operand("operand", C.AnyNonToken)],
          traits=[HasParent("::vexo::spirv::SpecConstantOperationOp"), "OpInvariants"] + C.PURE
          + ["IsTerminator", AVAILABILITY],
          format="attr-dict $operand `:` type($operand)"))

# --- undef ---------------------------------------------------------------------

define(Op("UndefOp", "spirv.Undef",
          results=[result("result", C.AnyValue)],
          traits=C.PURE + [AVAILABILITY],
          format="attr-dict `:` type($result)"))

# --- folding and canonicalization ----------------------------------------------------

C.hooks_written_by_hand(subsystem, fold=["ConstantOp"])
