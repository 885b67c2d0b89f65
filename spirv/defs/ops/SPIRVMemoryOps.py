# The memory operations of a SPIR-V function: function-local variables,
# loads and stores, access chains, memory copies and the masked gather and
# scatter through vectors of pointers.
from qyt.ops import *

import constraints as C
from vocabulary import attr_checker, type_checker

subsystem = Subsystem("SPIRVMemoryOps", C.dialect, hand_source="ops/MemoryOps.cpp",
                      header_includes=['"spirv/SPIRVOpsBase.h"', '"vexo/Interfaces/AlignmentAttrInterface.h"'])
define = subsystem.add

# --- constraints of these operations -------------------------------------------

VariadicIndex = type_checker(2, "variadic of 8/16/32/64-bit integer")
PointerVector = type_checker(37, "fixed-length vector of any SPIR-V pointer type values of length 2/3/4/8/16 of "
                                 "ranks 1")
IntegerOrFloatVector = type_checker(38, "fixed-length vector of 8/16/32/64-bit integer or 16/32/64-bit float "
                                        "values of length 2/3/4/8/16 of ranks 1")
StorageClassAttr = attr_checker(49, "valid SPIR-V StorageClass")
# Alignments are byte counts, read and written as unsigned numbers.
Alignment = C.with_unsigned_value(C.AlignmentAttr)

ALIGNED_TRAITS = ["OpInvariants", "BytecodeOpInterface", "AlignmentAttrOpInterface", AVAILABILITY]
MAYBE_ALIGN = ("// The alignment when it is present, nonzero and a power of two.\n"
               "::tarn::MaybeAlign getMaybeAlign();")

# --- variables ---------------------------------------------------------------------

define(Op("VariableOp", "spirv.Variable",
          args=[attr("storage_class", StorageClassAttr), optional_operand("initializer", C.AnyNonToken)],
          results=[result("pointer", C.AnyPointer)],
          traits=["OpInvariants", "BytecodeOpInterface", AVAILABILITY],
          hand=["parse", "verify"]))

# --- loads and stores ----------------------------------------------------------------
#
# The memory operands of an access: a MemoryAccess bit set and, with the
# Aligned bit, an alignment. Builders take them in this order; the
# properties are kept in name order (alignment first).

MEMORY_ACCESS = [optional_attr("memory_access", C.MemoryAccessAttr), optional_attr("alignment", Alignment)]

define(Op("LoadOp", "spirv.Load",
          args=[operand("ptr", C.AnyPointer)] + MEMORY_ACCESS,
          results=[result("value", C.AnyValue)],
          traits=ALIGNED_TRAITS,
          hand=["parse", "verify"],
          builders=[Builder("Value ptr", ("::vexo::spirv::MemoryAccessAttr", "memoryAccess", "{}"),
                            ("IntegerAttr", "alignment", "{}"))],
          extra_decls=MAYBE_ALIGN))

define(Op("StoreOp", "spirv.Store",
          args=[operand("ptr", C.AnyPointer), operand("value", C.AnyValue)] + MEMORY_ACCESS,
          traits=ALIGNED_TRAITS,
          hand=["parse", "verify"],
          builders=[Builder("Value ptr", "Value value", ("ArrayRef<NamedAttribute>", "namedAttrs", "{}"))],
          extra_decls=MAYBE_ALIGN))

# --- access chains --------------------------------------------------------------------
#
# The result type follows from the base pointer and the indices; one shared
# builder computes it and one shared verifier checks it.

ACCESS_CHAIN_TRAITS = ["OpInvariants"] + C.PURE + [AVAILABILITY]


def access_chain(cls, name, with_element, availability):
    element = [operand("element", C.Integer, cpp_class="IntegerType")] if with_element else []
    element_param = ["Value element"] if with_element else []
    if with_element:
        format = ("$base_ptr `[` $element ($indices^)? `]` attr-dict `:` type($base_ptr) `,` type($element) "
                  "(`,` type($indices)^)? `->` type($component_ptr)")
    else:
        format = "$base_ptr `[` $indices `]` attr-dict `:` type($base_ptr) `,` type($indices) `->` type(results)"
    return Op(cls, name,
              args=[operand("base_ptr", C.AnyPointer)] + element + [variadic_operand("indices", VariadicIndex)],
              results=[result("component_ptr", C.AnyPointer)],
              traits=ACCESS_CHAIN_TRAITS,
              availability=availability,
              format=format,
              verify=shared("verifyAccessChain", "base_ptr", "indices"),
              builders=[Builder("Value basePtr", *element_param, "ValueRange indices", body=shared("buildAccessChain"))])


for op in rows(access_chain, [
        ("AccessChainOp", "spirv.AccessChain", False, None),
        ("PtrAccessChainOp", "spirv.PtrAccessChain", True,
         Availability(capabilities=[["Addresses", "PhysicalStorageBufferAddresses", "VariablePointers",
                                     "VariablePointersStorageBuffer"]])),
        ("InBoundsPtrAccessChainOp", "spirv.InBoundsPtrAccessChain", True,
         Availability(capabilities=[["Addresses"]])),
]):
    define(op)

# --- memory copies ---------------------------------------------------------------------
#
# Two sets of memory operands: the first for the target, the second for the
# source.

define(Op("CopyMemoryOp", "spirv.CopyMemory",
          args=[operand("target", C.AnyPointer), operand("source", C.AnyPointer)] + MEMORY_ACCESS
          + [optional_attr("source_memory_access", C.MemoryAccessAttr),
             optional_attr("source_alignment", Alignment)],
          traits=ALIGNED_TRAITS,
          hand=["parse", "verify"],
          extra_decls=MAYBE_ALIGN))

# --- masked gather and scatter -----------------------------------------------------------

GATHER_SCATTER = Availability(extensions=[["SPV_INTEL_masked_gather_scatter"]],
                              capabilities=[["MaskedGatherScatterINTEL"]])
# The vector of the pointee type in the shape of the pointer vector.
POINTER_VECTOR = "::tarn::cast<::vexo::VectorType>(getPtrVector().getType())"
POINTEE_VECTOR = (f"::vexo::VectorType::get({POINTER_VECTOR}.getShape(), "
                  f"::tarn::cast<::vexo::spirv::PointerType>({POINTER_VECTOR}.getElementType()).getPointeeType())")


def mask_of(value):
    """The i1 vector with as many lanes as `value`'s vector type."""
    return (f"::vexo::VectorType::get({{::tarn::cast<::vexo::VectorType>({value}.getType()).getNumElements()}}, "
            "::vexo::IntegerType::get(op->getContext(), 1))")


def masked_operands(last):
    return [operand("ptr_vector", PointerVector, cpp_class="VectorType"),
            operand("alignment", C.Int32, cpp_class="IntegerType"),
            operand("mask", C.BoolVector, cpp_class="VectorType"),
            operand(last, IntegerOrFloatVector, cpp_class="VectorType")]


MASKED_TYPES = "type($ptr_vector) `,` type($alignment) `,` type($mask) `,`"

same_fill_type, _ = all_types_match("fill_empty", "result")
define(Op("INTELMaskedGatherOp", "spirv.INTEL.MaskedGather",
          args=masked_operands("fill_empty"),
          results=[result("result", IntegerOrFloatVector, cpp_class="VectorType")],
          traits=["OpInvariants", AVAILABILITY, "InferTypeOpInterface"],
          predicates=[same_fill_type,
                      Predicate("pointee type of ptr_vector must match result element type",
                                f"getResult().getType() == {POINTEE_VECTOR}"),
                      Predicate("mask must be a vector of i1 matching result shape",
                                f"getMask().getType() == {mask_of('getResult()')}")],
          availability=GATHER_SCATTER,
          infer=infer_rule("operand_type", 3),
          format=f"$ptr_vector `,` $alignment `,` $mask `,` $fill_empty attr-dict `:` {MASKED_TYPES} "
                 "type($fill_empty) `->` type($result)"))

define(Op("INTELMaskedScatterOp", "spirv.INTEL.MaskedScatter",
          args=masked_operands("input"),
          traits=["OpInvariants", AVAILABILITY],
          predicates=[Predicate("pointee type of ptr_vector must match input element type",
                                f"getInput().getType() == {POINTEE_VECTOR}"),
                      Predicate("mask must be a vector of i1 matching input shape",
                                f"getMask().getType() == {mask_of('getInput()')}")],
          availability=GATHER_SCATTER,
          format=f"$ptr_vector `,` $alignment `,` $mask `,` $input attr-dict `:` {MASKED_TYPES} type($input)"))

# --- folding and canonicalization ----------------------------------------------------

C.hooks_written_by_hand(subsystem, canonicalize=["AccessChainOp"])
