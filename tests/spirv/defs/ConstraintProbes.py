# Probe operations that make qyt write the checkers of the shared constraints
# into a source that the constraint tests include, so that the tests call
# each checker by its name. A few more checkers probe wordings of the
# vocabulary that no shared constraint uses; their numbers (from 201) exist
# only here.
from qyt.ops import *

import constraints as C
import tosa as T

probe_dialect = Dialect("probe", "vexo::spirv::probe", "SPIRVOps")
subsystem = Subsystem("ConstraintProbes", probe_dialect,
                      header_includes=['"spirv/SPIRVOpUtils.h"', '"spirv/SPIRVTypes.h"', '"spirv/SPIRVAttributes.h"'])
define = subsystem.add

SHARED_TYPES = [C.AnyPointer, C.BoolVector, C.Bool, C.Integer, C.IntegerOrFloat, C.IntegerOrVector, C.FloatOrVector,
                C.AnyComposite, C.AnyValue, C.IntegerOrVectorOrCoopMatrix, C.Float, C.AnyNonToken, C.BoolOrVector,
                C.AnyStruct, C.Int32, C.ScalarOrVector, C.TensorInt32OrFloat, C.TensorInteger, C.TensorFloat,
                C.TensorBool, C.TensorIntegerOrFloat, T.AnyTensor]
SHARED_VARIADIC_TYPES = [C.VariadicAnyValue, C.VariadicAnyNonToken]
SHARED_ATTRS = [C.FlatSymbolRef, C.ScopeAttr, C.I32Array, C.MemoryAccessAttr, C.AlignmentAttr, C.String,
                C.SymbolRefArray, C.I32Attr, C.DictionaryArray, C.GroupOperationAttr, C.AxisAttr, C.NaNModeAttr,
                C.BoolAttr]

VOCABULARY_TYPES = [
    C.type_checker(201, "8/16/32/64-bit signless/unsigned integer"),
    C.type_checker(202, "vector of 8/16/32/64-bit integer values of length 2"),
    C.type_checker(203, "Matrix of 16/32/64-bit float values"),
    C.type_checker(204, "2D tensorArm of Int8 values"),
    C.type_checker(205, "any SPIR-V named barrier type or Float8E5M2"),
    C.type_checker(206, "rank 1 tensorArm of length 2 of Int32 values"),
    C.type_checker(207, "Struct with any combination of 3D tensorArm of Float32 values values"),
]
VOCABULARY_ATTRS = [
    C.attr_checker(201, "symbol reference attribute"),
    C.attr_checker(202, "32-bit signless int elements attribute of shape [2] Attr with type = "
                        "spirv::TensorArmType all values must be >= 1"),
    C.attr_checker(203, "type attribute of function type"),
    C.attr_checker(204, "16-bit float attribute"),
    C.attr_checker(205, "valid SPIR-V Cooperative Matrix Layout (KHR)"),
    C.attr_checker(206, "64-bit signless integer attribute whose value is non-negative"),
]

define(Op("TypeProbeOp", "probe.types",
          args=[operand(f"value{c.number}", c) for c in SHARED_TYPES + VOCABULARY_TYPES],
          format="operands attr-dict `:` type(operands)"))
define(Op("VariadicProbeOp", "probe.variadic",
          args=[operand("condition", C.Bool)] + [variadic_operand(f"values{c.number}", c) for c in SHARED_VARIADIC_TYPES]
          + [optional_attr("name", C.String)], segmented=True,
          format="$condition `(` $values9 `)` `(` $values19 `)` attr-dict `:` type(operands)"))
define(Op("AttrProbeOp", "probe.attrs",
          args=[optional_attr(f"attr{c.number}", c) for c in SHARED_ATTRS + VOCABULARY_ATTRS],
          format="(`name` $attr9^)? attr-dict"))

# The placement predicates as the generated invariant check calls them.
for cls, name, predicate in [("FunctionPlacementProbeOp", "probe.in_function", C.InFunctionLikeBlock),
                             ("ModulePlacementProbeOp", "probe.in_module", C.InModuleLikeBlock),
                             ("GraphPlacementProbeOp", "probe.in_graph", C.InGraphBlock)]:
    define(Op(cls, name, predicates=[predicate], format="attr-dict"))
