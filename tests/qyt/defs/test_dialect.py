# What the operation definitions of the qyt test dialect share: the dialect
# and its constraints, each defined once with its checker number.
from qyt.ops import *

import TestEnums

dialect = Dialect("qytest", "vexo::qytest", "TestOps",
                  version_enum="::vexo::qytest::Version", capability_enum="::vexo::qytest::Capability",
                  extension_enum="::vexo::qytest::Extension", availability_namespace="::vexo::qytest",
                  default_min_version="V_1_0", default_max_version="V_1_3")

HEADER_INCLUDES = ['"TestDialectBase.h"']
SOURCE_INCLUDES = ['"TestDialect.h"']

# Type constraints.
AnyType = any_type().numbered(1)
Integer = integer(8, 16, 32, 64).numbered(2)
Int32 = signless_integer(32).numbered(3)
VariadicInteger = variadic_of(integer(8, 16, 32, 64), 4)
Bool = bool_type().numbered(5)
VariadicAny = variadic_of(any_type(), 6)
IntegerVector = vector_of(integer(8, 16, 32, 64), [2, 3, 4]).numbered(7)
IntegerOrVector = any_of(integer(8, 16, 32, 64), vector_of(integer(8, 16, 32, 64), [2, 3, 4])).numbered(8)

# Attribute constraints.
FlatSymbolRef = flat_symbol_ref_attr().numbered(1)
I32Array = i32_array_attr().numbered(2)
String = string_attr().numbered(3)
I32Attr = signless_integer_attr(32).numbered(4)
PositiveI32Attr = signless_integer_attr(
    32, extra="$_self.getValue().getSExtValue() > 0",
    description="32-bit signless integer attribute whose value is positive").numbered(5)
ModeAttr = enum_attr_from(TestEnums.Mode, "::vexo::qytest::ModeAttr", "valid Test Mode").numbered(6)
FlagsAttr = enum_attr_from(TestEnums.Flags, "::vexo::qytest::FlagsAttr", "valid Test Flags").numbered(7)
FunctionTypeAttr = type_attr("type attribute of function type", "::vexo::FunctionType").numbered(8)

PURE = ["ConditionallySpeculatable", "AlwaysSpeculatableImplTrait", "MemoryEffectOpInterface"]
