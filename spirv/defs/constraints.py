# What the operation definitions of the SPIR-V dialect share: the dialect as
# the generator sees it, and the constraints that operations of several
# subsystems use, each defined once with its checker number. A constraint
# that the operations of one subsystem use alone is defined in that
# subsystem's module, with a number of its own.
from qyt.ops import *

import SPIRVEnums

dialect = Dialect("spirv", "vexo::spirv", "SPIRVOps",
                  version_enum="::vexo::spirv::Version", capability_enum="::vexo::spirv::Capability",
                  extension_enum="::vexo::spirv::Extension", availability_namespace="::vexo::spirv",
                  default_min_version="V_1_0", default_max_version="V_1_6",
                  availability_interfaces=["::vexo::spirv::QueryMinVersionInterface::Trait",
                                           "::vexo::spirv::QueryMaxVersionInterface::Trait",
                                           "::vexo::spirv::QueryExtensionInterface::Trait",
                                           "::vexo::spirv::QueryCapabilityInterface::Trait"])

# The traits of an operation without memory effects that may be speculated.
PURE = ["ConditionallySpeculatable", "AlwaysSpeculatableImplTrait", "MemoryEffectOpInterface"]

# --- type constraints ----------------------------------------------------------

_Integer = integer(8, 16, 32, 64)
_Float = float_type(16, 32, 64)

AnyPointer = type_class("any SPIR-V pointer type", "::vexo::spirv::PointerType").numbered(1)
Bool = bool_type().numbered(4)
Integer = _Integer.numbered(5)
IntegerOrFloat = any_of(_Integer, _Float).numbered(6)
IntegerOrVector = any_of(_Integer, vector_of(_Integer, [2, 3, 4, 8, 16])).numbered(7)
FloatOrVector = any_of(_Float, vector_of(_Float, [2, 3, 4, 8, 16])).numbered(10)
Float = _Float.numbered(17)
AnyNonToken = TypeConstraint(None, "any non-token type", "!::tarn::isa<::vexo::TokenType>($_self)").numbered(20)
VariadicAnyNonToken = variadic_of(AnyNonToken, 19)
BoolOrVector = any_of(bool_type(), vector_of(bool_type(), [2, 3, 4, 8, 16])).numbered(22)
AnyStruct = type_class("any SPIR-V struct type", "::vexo::spirv::StructType").numbered(25)
Int32 = signless_integer(32).numbered(27)

# --- attribute constraints -----------------------------------------------------

FlatSymbolRef = flat_symbol_ref_attr().numbered(1)
ScopeAttr = enum_attr_from(SPIRVEnums.Scope, "::vexo::spirv::ScopeAttr", "valid SPIR-V Scope").numbered(2)
I32Array = i32_array_attr().numbered(4)
MemoryAccessAttr = enum_attr_from(SPIRVEnums.MemoryAccess, "::vexo::spirv::MemoryAccessAttr",
                                  "valid SPIR-V MemoryAccess").numbered(6)
String = string_attr().numbered(9)
SymbolRefArray = array_attr_of("symbol ref array attribute",
                               "::tarn::isa<::vexo::SymbolRefAttr>(element)").numbered(12)
I32Attr = signless_integer_attr(32).numbered(14)
DictionaryArray = dictionary_array_attr().numbered(16)
GroupOperationAttr = enum_attr_from(SPIRVEnums.GroupOperation, "::vexo::spirv::GroupOperationAttr",
                                    "valid SPIR-V GroupOperation").numbered(21)
BoolAttr = bool_attr().numbered(38)

# --- predicates ---------------------------------------------------------------

InFunctionLikeBlock = Predicate(
    "op must appear in a function-like op's block",
    "::vexo::spirv::isNestedInFunctionOpInterface(op->getBlock() ? op->getBlock()->getParentOp() : nullptr)")
InModuleLikeBlock = Predicate(
    "op must appear in a module-like op's block",
    "::vexo::spirv::isDirectInModuleLikeOp(op->getBlock() ? op->getBlock()->getParentOp() : nullptr)")
