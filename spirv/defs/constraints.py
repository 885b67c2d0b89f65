# What the operation definitions of the SPIR-V dialect share: the dialect as
# the generator sees it, and the constraints that operations of several
# subsystems use, each defined once with its checker number. A constraint
# that the operations of one subsystem use alone is defined in that
# subsystem's module, with a number of its own.
from qyt.ops import *

from vocabulary import attr_checker, type_checker

dialect = Dialect("spirv", "vexo::spirv", "SPIRVOps",
                  version_enum="::vexo::spirv::Version", capability_enum="::vexo::spirv::Capability",
                  extension_enum="::vexo::spirv::Extension", availability_namespace="::vexo::spirv",
                  default_min_version="V_1_0", default_max_version="V_1_6",
                  # Folds and canonicalization patterns of every module live with the transforms.
                  hook_sources={"fold": "transforms/SPIRVFolders.cpp",
                                "canonicalize": "transforms/SPIRVCanonicalization.cpp"},
                  availability_interfaces=["::vexo::spirv::QueryMinVersionInterface::Trait",
                                           "::vexo::spirv::QueryMaxVersionInterface::Trait",
                                           "::vexo::spirv::QueryExtensionInterface::Trait",
                                           "::vexo::spirv::QueryCapabilityInterface::Trait"],
                  # The dialect's marker traits (spirv/SPIRVOpTraits.h) and interfaces, by short name.
                  # The image interfaces come with the header that declares them.
                  traits={"UsableInSpecConstantOp": "::vexo::OpTrait::spirv::UsableInSpecConstantOp",
                          "SignedOp": "::vexo::OpTrait::spirv::SignedOp",
                          "UnsignedOp": "::vexo::OpTrait::spirv::UnsignedOp",
                          **{name: (f"::vexo::spirv::{name}::Trait", "vexo/Interfaces/ImageInterfaces.h")
                             for name in ("SamplingOpInterface", "ExplicitLodOpInterface", "ImplicitLodOpInterface",
                                          "FetchOpInterface")}},
                  # Atomics: the pointee of a SPIR-V pointer; no type (a failed inference) for any other type.
                  inference_rules={"pointee_type": (
                      "the pointee type of operand i's SPIR-V pointer type",
                      "([](::vexo::Type type) -> ::vexo::Type { "
                      "auto pointer = ::tarn::dyn_cast<::vexo::spirv::PointerType>(type); "
                      "return pointer ? pointer.getPointeeType() : ::vexo::Type(); })($_self)")})

# The traits of an operation without memory effects that may be speculated.
PURE = ["ConditionallySpeculatable", "AlwaysSpeculatableImplTrait", "MemoryEffectOpInterface"]

# --- type constraints ----------------------------------------------------------
#
# Each shared checker is its number and its description; the description's
# words give its test (see vocabulary.py).

_SCALAR_OR_VECTOR_ALTERNATIVES = (
    "bool or 8/16/32/64-bit integer or 16/32/64-bit float or BFloat16 or Float8E4M3 or Float8E5M2 or "
    "vector of bool or 8/16/32/64-bit integer or 16/32/64-bit float values of length 2/3/4/8/16 of ranks 1 or "
    "any SPIR-V pointer type or any SPIR-V array type or any SPIR-V runtime array type or any SPIR-V struct type "
    "or any SPIR-V cooperative matrix type or any SPIR-V matrix type or any SPIR-V sampled image type or "
    "any SPIR-V sampler type or any SPIR-V image type or any SPIR-V tensorArm type or "
    "vector of 16/32/64-bit float values of length 2/3/4/8/16 of ranks 1 or "
    "vector of BFloat16 or Float8E4M3 or Float8E5M2 values of length 2/3/4/8/16 of ranks 1")

AnyPointer = type_checker(1, "any SPIR-V pointer type")
BoolVector = type_checker(3, "fixed-length vector of bool values of length 2/3/4/8/16 of ranks 1")
Bool = type_checker(4, "bool")
Integer = type_checker(5, "8/16/32/64-bit integer")
IntegerOrFloat = type_checker(6, "8/16/32/64-bit integer or 16/32/64-bit float")
IntegerOrVector = type_checker(7, "8/16/32/64-bit integer or fixed-length vector of 8/16/32/64-bit integer "
                                  "values of length 2/3/4/8/16 of ranks 1")
VariadicAnyValue = type_checker(9, "variadic of void or " + _SCALAR_OR_VECTOR_ALTERNATIVES)
FloatOrVector = type_checker(10, "16/32/64-bit float or fixed-length vector of 16/32/64-bit float values of "
                                 "length 2/3/4/8/16 of ranks 1")
AnyComposite = type_checker(11, "vector of bool or 8/16/32/64-bit integer or 16/32/64-bit float values of length "
                                "2/3/4/8/16 of ranks 1 or vector of BFloat16 or Float8E4M3 or Float8E5M2 values "
                                "of length 2/3/4/8/16 of ranks 1 or any SPIR-V array type or any SPIR-V runtime "
                                "array type or any SPIR-V struct type or any SPIR-V cooperative matrix type or any "
                                "SPIR-V matrix type or any SPIR-V tensorArm type")
AnyValue = type_checker(12, "void or " + _SCALAR_OR_VECTOR_ALTERNATIVES)
IntegerOrVectorOrCoopMatrix = type_checker(14, "8/16/32/64-bit integer or fixed-length vector of 8/16/32/64-bit "
                                               "integer values of length 2/3/4/8/16 of ranks 1 or Cooperative "
                                               "Matrix of 8/16/32/64-bit integer values")
Float = type_checker(17, "16/32/64-bit float")
VariadicAnyNonToken = type_checker(19, "variadic of any non-token type")
AnyNonToken = type_checker(20, "any non-token type")
BoolOrVector = type_checker(22, "bool or fixed-length vector of bool values of length 2/3/4/8/16 of ranks 1")
AnyStruct = type_checker(25, "any SPIR-V struct type")
Int32 = type_checker(27, "Int32")
ScalarOrVector = type_checker(31, "8/16/32/64-bit integer or 16/32/64-bit float or bool or vector of bool or "
                                  "8/16/32/64-bit integer or 16/32/64-bit float values of length 2/3/4/8/16 of "
                                  "ranks 1")
TensorInt32OrFloat = type_checker(55, "1D/2D/3D/4D/5D/6D tensorArm of Int32 or Float16 or Float32 or BFloat16 "
                                      "values")
TensorInteger = type_checker(58, "1D/2D/3D/4D/5D/6D tensorArm of 8/16/32-bit integer values")
TensorFloat = type_checker(63, "1D/2D/3D/4D/5D/6D tensorArm of Float16 or Float32 or BFloat16 values")
TensorBool = type_checker(74, "1D/2D/3D/4D/5D/6D tensorArm of bool values")
TensorIntegerOrFloat = type_checker(81, "1D/2D/3D/4D/5D/6D tensorArm of 8/16/32-bit integer or Float16 or "
                                        "Float32 or BFloat16 values")

# --- attribute constraints -----------------------------------------------------

FlatSymbolRef = attr_checker(1, "flat symbol reference attribute")
ScopeAttr = attr_checker(2, "valid SPIR-V Scope")
I32Array = attr_checker(4, "32-bit integer array attribute")
MemoryAccessAttr = attr_checker(6, "valid SPIR-V MemoryAccess")
AlignmentAttr = attr_checker(7, "32-bit signless integer attribute whose value is positive and whose value is a "
                                "power of two > 0")
AnyTypeAttr = attr_checker(8, "any type attribute")
String = attr_checker(9, "string attribute")
SymbolRefArray = attr_checker(12, "symbol ref array attribute")
I32Attr = attr_checker(14, "32-bit signless integer attribute")
DictionaryArray = attr_checker(16, "Array of dictionary attributes")
GroupOperationAttr = attr_checker(21, "valid SPIR-V GroupOperation")
AxisAttr = attr_checker(36, "32-bit signless integer attribute whose value is non-negative whose maximum value "
                            "is 5")
NaNModeAttr = attr_checker(37, "Tosa Ext NaN Propoagation Mode Type")
BoolAttr = attr_checker(38, "bool attribute")


def with_value_form(constraint, value_type, get_value, make_value):
    """`constraint` (same number and test) with getters returning
    `value_type`, read from the handle by `get_value` ({0}) and made from a
    value ({0}) in a context ({ctx}) by `make_value`."""
    copy = constraint.numbered(constraint.number)
    copy.value_type = value_type
    copy.get_value = get_value
    copy.make_value = make_value
    return copy


def with_unsigned_value(constraint):
    """A 32-bit integer attribute read and written as an unsigned number."""
    return with_value_form(constraint, "uint32_t", "uint32_t({0}.getValue().getZExtValue())",
                           "::vexo::IntegerAttr::get(::vexo::IntegerType::get({ctx}, 32), int64_t({0}))")


# Decoration numbers, graph constant ids, opcodes: unsigned 32-bit values.
UnsignedI32Attr = with_unsigned_value(I32Attr)


def with_bool_value(constraint):
    """A bool attribute read and written as a plain bool."""
    return with_value_form(constraint, "bool", "{0}.getValue()", "::vexo::BoolAttr::get({ctx}, {0})")


# --- predicates ---------------------------------------------------------------

InFunctionLikeBlock = Predicate(
    "op must appear in a function-like op's block",
    "::vexo::spirv::isNestedInFunctionOpInterface(op->getBlock() ? op->getBlock()->getParentOp() : nullptr)")
InModuleLikeBlock = Predicate(
    "op must appear in a module-like op's block",
    "::vexo::spirv::isDirectInModuleLikeOp(op->getBlock() ? op->getBlock()->getParentOp() : nullptr)")
InGraphBlock = Predicate(
    "op must appear in a spirv.ARM.Graph op's block",
    "::vexo::spirv::isNestedInGraphARMOpInterface(op->getBlock() ? op->getBlock()->getParentOp() : nullptr)")

# --- TOSA operations -------------------------------------------------------------

# Every TOSA operation, tensor operator or elementwise, answers the same
# availability, whatever its operands and attributes.
TOSA_AVAILABILITY = Availability(min_version="V_1_5", max_version="V_1_6",
                                 capabilities=[["GraphARM"]], extensions=[["SPV_ARM_graph"]])

# --- group and non-uniform operations: the execution-scope rules, over the stored scope ---

SubgroupScope = Predicate("execution_scope must be 'Subgroup'",
                          "getExecutionScope() == ::vexo::spirv::Scope::Subgroup")
WorkgroupOrSubgroupScope = Predicate("execution_scope must be 'Workgroup' or 'Subgroup'",
                                     "::vexo::spirv::isWorkgroupOrSubgroupScope(getExecutionScope())")

# --- folding and canonicalization hooks -------------------------------------------


def hooks_written_by_hand(subsystem, fold=(), canonicalize=()):
    """Marks the fold hooks (`fold`) and the canonicalization hooks
    (`canonicalize`) of the named classes of `subsystem` as hand-written;
    their bodies live in the dialect's `hook_sources` above."""
    by_class = {op.cls: op for op in subsystem.ops}
    for member, classes in (("fold", fold), ("canonicalize", canonicalize)):
        for cls in classes:
            if cls not in by_class:
                raise ValueError(f"{subsystem.name}: no operation class {cls} to give a {member} hook")
            by_class[cls].hand.add(member)
