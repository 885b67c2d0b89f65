# The conversion and composite operations: the bit cast, the numeric
# conversions between integers and floats and between widths, the pointer
# conversions, the bfloat16 and tensor-float32 conversions; the composite
# construction, the extract and insert at a constant index path, the dynamic
# vector extract and insert and the vector shuffle.
from qyt.ops import *

import constraints as C
from vocabulary import type_checker

subsystem = Subsystem("SPIRVCastAndCompositeOps", C.dialect, hand_source="ops/CastOps.cpp",
                      header_includes=['"spirv/SPIRVOpsBase.h"'])
define = subsystem.add

# --- constraints of these operations -------------------------------------------

BitcastValue = type_checker(8, "8/16/32/64-bit integer or 16/32/64-bit float or bool or vector of bool or "
                               "8/16/32/64-bit integer or 16/32/64-bit float values of length 2/3/4/8/16 of "
                               "ranks 1 or any SPIR-V pointer type or any SPIR-V cooperative matrix type")
FloatOrVectorOrCoopMatrix = type_checker(13, "16/32/64-bit float or BFloat16 or Float8E4M3 or Float8E5M2 or "
                                             "fixed-length vector of 16/32/64-bit float or BFloat16 or Float8E4M3 "
                                             "or Float8E5M2 values of length 2/3/4/8/16 of ranks 1 or Cooperative "
                                             "Matrix of 16/32/64-bit float or BFloat16 or Float8E4M3 or Float8E5M2 "
                                             "values")
Int16OrVector = type_checker(35, "Int16 or fixed-length vector of Int16 values of length 2/3/4/8/16 of ranks 1")
Float32OrVector = type_checker(36, "Float32 or fixed-length vector of Float32 values of length 2/3/4/8/16 of "
                                   "ranks 1")
# Scalability is not looked at.
Vector = type_checker(100, "vector of bool or 8/16/32/64-bit integer or 16/32/64-bit float values of length "
                           "2/3/4/8/16 of ranks 1")
Scalar = type_checker(101, "8/16/32/64-bit integer or 16/32/64-bit float or bool")

SPEC_CONSTANT = "::vexo::OpTrait::spirv::UsableInSpecConstantOp"
SIGNED = "::vexo::OpTrait::spirv::SignedOp"
UNSIGNED = "::vexo::OpTrait::spirv::UnsignedOp"
SHAPE = ["SameOperandsAndResultShape"]
INTEGER_TYPE = "::vexo::IntegerType"
VECTOR_TYPE = "::vexo::VectorType"

# --- casts -----------------------------------------------------------------------
#
# One operand and one result of a type the caller gives; the text is the
# operand, the attribute dictionary, ":", the operand type, "to" and the
# result type.

CAST_FORMAT = "$operand attr-dict `:` type($operand) `to` type($result)"


def cast(cls, name, operand_constraint, result_constraint, traits, hand, availability=None,
         operand_class=None, result_class=None):
    """A cast; `operand_class` and `result_class` make the parser read that
    side's type with the typed read of that class."""
    return Op(cls, name, args=[operand("operand", operand_constraint, cpp_class=operand_class)],
              results=[result("result", result_constraint, cpp_class=result_class)],
              traits=["OpInvariants"] + traits + [AVAILABILITY],
              format=CAST_FORMAT, hand=hand, availability=availability)


ADDRESSES = Availability(capabilities=[["Addresses", "PhysicalStorageBufferAddresses"]])
KERNEL = Availability(capabilities=[["Kernel"]])
BFLOAT16 = Availability(capabilities=[["Bfloat16ConversionINTEL"]], extensions=[["SPV_INTEL_bfloat16_conversion"]])
TF32 = Availability(capabilities=[["TensorFloat32RoundingINTEL"]],
                    extensions=[["SPV_INTEL_tensor_float32_conversion"]])

for op in rows(cast,
               ("cls", "name", "operand_constraint", "result_constraint", "traits", "hand", "availability",
                "operand_class", "result_class"), [
        ("BitcastOp", "spirv.Bitcast", BitcastValue, BitcastValue, C.PURE, ["verify", "fold"]),
        # Float and integer conversions: no width rule.
        ("ConvertFToSOp", "spirv.ConvertFToS", FloatOrVectorOrCoopMatrix, C.IntegerOrVectorOrCoopMatrix,
         C.PURE + SHAPE, ["verify"]),
        ("ConvertFToUOp", "spirv.ConvertFToU", FloatOrVectorOrCoopMatrix, C.IntegerOrVectorOrCoopMatrix,
         C.PURE + SHAPE, ["verify"]),
        ("ConvertSToFOp", "spirv.ConvertSToF", C.IntegerOrVectorOrCoopMatrix, FloatOrVectorOrCoopMatrix,
         [SIGNED] + C.PURE + SHAPE, ["verify"]),
        ("ConvertUToFOp", "spirv.ConvertUToF", C.IntegerOrVectorOrCoopMatrix, FloatOrVectorOrCoopMatrix,
         [UNSIGNED] + C.PURE + SHAPE, ["verify"]),
        # Width conversions: the element widths must differ.
        ("FConvertOp", "spirv.FConvert", FloatOrVectorOrCoopMatrix, FloatOrVectorOrCoopMatrix,
         [SPEC_CONSTANT] + C.PURE + SHAPE, ["verify"]),
        ("SConvertOp", "spirv.SConvert", C.IntegerOrVectorOrCoopMatrix, C.IntegerOrVectorOrCoopMatrix,
         [SPEC_CONSTANT, SIGNED] + C.PURE + SHAPE, ["verify"]),
        ("UConvertOp", "spirv.UConvert", C.IntegerOrVectorOrCoopMatrix, C.IntegerOrVectorOrCoopMatrix,
         [UNSIGNED, SPEC_CONSTANT] + C.PURE + SHAPE, ["verify"]),
        # Pointer conversions: the integer side is read as an integer type.
        ("ConvertPtrToUOp", "spirv.ConvertPtrToU", C.AnyPointer, C.Integer, [], ["verify"], ADDRESSES,
         None, INTEGER_TYPE),
        ("ConvertUToPtrOp", "spirv.ConvertUToPtr", C.Integer, C.AnyPointer, [UNSIGNED], ["verify"], ADDRESSES,
         INTEGER_TYPE),
        ("PtrCastToGenericOp", "spirv.PtrCastToGeneric", C.AnyPointer, C.AnyPointer, C.PURE, ["verify"], KERNEL),
        ("GenericCastToPtrOp", "spirv.GenericCastToPtr", C.AnyPointer, C.AnyPointer, C.PURE, ["verify"], KERNEL),
        ("GenericCastToPtrExplicitOp", "spirv.GenericCastToPtrExplicit", C.AnyPointer, C.AnyPointer, C.PURE,
         ["verify"], KERNEL),
        # Vendor conversions through 32-bit floats: the constraints are the rule.
        ("INTELConvertBF16ToFOp", "spirv.INTEL.ConvertBF16ToF", Int16OrVector, Float32OrVector, SHAPE, [],
         BFLOAT16),
        ("INTELConvertFToBF16Op", "spirv.INTEL.ConvertFToBF16", Float32OrVector, Int16OrVector, SHAPE, [],
         BFLOAT16),
        ("INTELRoundFToTF32Op", "spirv.INTEL.RoundFToTF32", Float32OrVector, Float32OrVector, SHAPE, [], TF32),
]):
    define(op)

# --- composite construction ------------------------------------------------------

# The composite operations' hand-written members have a source of their own.
COMPOSITE_SOURCE = "ops/CompositeOps.cpp"

define(Op("CompositeConstructOp", "spirv.CompositeConstruct",
          args=[variadic_operand("constituents", C.VariadicAnyValue)],
          results=[result("result", C.AnyComposite)],
          traits=["OpInvariants"] + C.PURE + [AVAILABILITY],
          format="$constituents attr-dict `:` `(` type($constituents) `)` `->` type($result)",
          hand=["verify"], hand_source=COMPOSITE_SOURCE))

# --- extract and insert at a constant index path ------------------------------------
#
# The path is `indices`, one 32-bit index per nesting level, outermost
# first. The syntax, the builders from a list of indices and the walk of the
# composite type along the path are written by hand.

COMPOSITE_TRAITS = ["OpInvariants", "BytecodeOpInterface"] + C.PURE + [SPEC_CONSTANT, AVAILABILITY]

define(Op("CompositeExtractOp", "spirv.CompositeExtract",
          args=[operand("composite", C.AnyComposite), attr("indices", C.I32Array)],
          results=[result("component", C.AnyValue)],
          traits=COMPOSITE_TRAITS,
          hand=["parse", "verify", "fold"], hand_source=COMPOSITE_SOURCE,
          builders=[Builder("::vexo::Value composite", "::tarn::ArrayRef<int32_t> indices")]))

define(Op("CompositeInsertOp", "spirv.CompositeInsert",
          args=[operand("object", C.AnyValue), operand("composite", C.AnyComposite), attr("indices", C.I32Array)],
          results=[result("result", C.AnyComposite)],
          traits=COMPOSITE_TRAITS,
          hand=["parse", "verify"], hand_source=COMPOSITE_SOURCE,
          builders=[Builder("::vexo::Value object", "::vexo::Value composite", "::tarn::ArrayRef<int32_t> indices")]))

# --- dynamic vector extract and insert ----------------------------------------------
#
# The parsers take the component type from the vector type, after checking
# that type against the vector constraint.

ELEMENT_OF_VECTOR = f"::tarn::cast<{VECTOR_TYPE}>($_self).getElementType()"
# Inference fails for an operand that is no vector rather than reading one.
ELEMENT_OF_VECTOR_OR_NULL = (f"(::tarn::isa<{VECTOR_TYPE}>($_self) ? "
                             f"::tarn::cast<{VECTOR_TYPE}>($_self).getElementType() : ::vexo::Type())")
DYNAMIC_TRAITS = ["OpInvariants"] + C.PURE + [AVAILABILITY, "InferTypeOpInterface"]


def element_of(value):
    return ELEMENT_OF_VECTOR.replace("$_self", f"{value}.getType()")


def matches_element_type(value):
    return Predicate(f"type of '{value}' matches element type of 'vector'",
                     f"get{value.capitalize()}().getType() == {element_of('getVector()')}")


define(Op("VectorExtractDynamicOp", "spirv.VectorExtractDynamic",
          args=[operand("vector", Vector, cpp_class=VECTOR_TYPE), operand("index", C.Integer, cpp_class=INTEGER_TYPE)],
          results=[result("result", Scalar)],
          traits=DYNAMIC_TRAITS,
          predicates=[matches_element_type("result")],
          relations=[type_from("result", "vector", ELEMENT_OF_VECTOR)],
          format="$vector `[` $index `]` attr-dict `:` type($vector) `,` type($index)",
          infer=infer_from_operand(0, ELEMENT_OF_VECTOR_OR_NULL)))

insert_same, _ = all_types_match("vector", "result")
define(Op("VectorInsertDynamicOp", "spirv.VectorInsertDynamic",
          args=[operand("vector", Vector, cpp_class=VECTOR_TYPE), operand("component", Scalar),
                operand("index", C.Integer, cpp_class=INTEGER_TYPE)],
          results=[result("result", Vector, cpp_class=VECTOR_TYPE)],
          traits=DYNAMIC_TRAITS,
          predicates=[matches_element_type("component"), insert_same],
          relations=[same_type("result", "vector"), type_from("component", "vector", ELEMENT_OF_VECTOR)],
          format="$component `,` $vector `[` $index `]` attr-dict `:` type($vector) `,` type($index)",
          infer=infer_operand_type(0)))

# --- vector shuffle --------------------------------------------------------------------

define(Op("VectorShuffleOp", "spirv.VectorShuffle",
          args=[operand("vector1", Vector, cpp_class=VECTOR_TYPE), operand("vector2", Vector, cpp_class=VECTOR_TYPE),
                attr("components", C.I32Array)],
          results=[result("result", Vector, cpp_class=VECTOR_TYPE)],
          traits=["OpInvariants", "BytecodeOpInterface"] + C.PURE + [AVAILABILITY],
          predicates=[Predicate("all of {vector1, vector2, result} have same element type",
                                f"{element_of('getVector1()')} == {element_of('getVector2()')} && "
                                f"{element_of('getVector1()')} == {element_of('getResult()')}")],
          format="attr-dict $components $vector1 `,` $vector2 `:` type($vector1) `,` type($vector2) `->` "
                 "type($result)",
          hand=["verify"], hand_source=COMPOSITE_SOURCE))
