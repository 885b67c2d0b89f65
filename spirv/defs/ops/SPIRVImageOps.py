# The image operations of a SPIR-V function body: sampling and gathering
# through a sampled image, fetching, reading and writing texels of an image,
# pairing an image with a sampler and taking it back out, and the size query.
#
# Seven of them carry image operands: an optional (for the explicit-lod
# sample: required) `image_operands` bit set and the trailing group of its
# arguments. They share one text form, `["Bits"]` after the fixed operands
# (spirv/ops/ImageOperandsText.inc), and one verifier of the arguments
# against the bits (spirv/ops/ImageOps.cpp), which tells the operations
# apart by the image-operation interfaces they implement.
from qyt.ops import *

import constraints as C
from vocabulary import attr_checker, type_checker

subsystem = Subsystem("SPIRVImageOps", C.dialect, hand_source="ops/ImageOps.cpp",
                      header_includes=['"spirv/SPIRVOpsBase.h"', '"vexo/Interfaces/ImageInterfaces.h"'],
                      source_includes=['"ImageOperandsText.inc"'])
define = subsystem.add

# --- constraints of these operations -------------------------------------------

ImageOperandsAttr = attr_checker(23, "valid SPIR-V ImageOperands")
AnySampledImage = type_checker(39, "any SPIR-V sampled image type")
Float32 = type_checker(40, "Float32")
Sample4Vector = type_checker(41, "vector of 8/16/32/64-bit integer values of length 4 of ranks 1 or "
                                 "vector of 16/32/64-bit float values of length 4 of ranks 1")
AnyImage = type_checker(42, "any SPIR-V image type")
FloatOrIntegerOrVector = type_checker(44, "16/32/64-bit float or fixed-length vector of 16/32/64-bit float "
                                          "values of length 2/3/4/8/16 of ranks 1 or 8/16/32/64-bit integer or "
                                          "fixed-length vector of 8/16/32/64-bit integer values of length "
                                          "2/3/4/8/16 of ranks 1")
# Only the sampler of "spirv.SampledImage" and the result of "spirv.ImageFetch" use
# these two.
AnySampler = type_checker(43, "any SPIR-V sampler type")
FetchResult = type_checker(47, "vector of 16/32/64-bit float values of length 4 of ranks 1 or "
                               "vector of 8/16/32/64-bit integer values of length 4 of ranks 1")

SPIRV = "::vexo::spirv::"
SAMPLING = SPIRV + "SamplingOpInterface::Trait"
IMPLICIT_LOD = SPIRV + "ImplicitLodOpInterface::Trait"
EXPLICIT_LOD = SPIRV + "ExplicitLodOpInterface::Trait"
FETCH = SPIRV + "FetchOpInterface::Trait"
SHADER = Availability(capabilities=[["Shader"]])

# The image type behind an operand: the one that a sampled image wraps, or
# the operand's own. The predicates run after the type checks, so the casts
# hold.
WRAPPED_IMAGE = (f"::tarn::cast<{SPIRV}ImageType>(::tarn::cast<{SPIRV}SampledImageType>("
                 "getSampledImage().getType()).getImageType())")
OWN_IMAGE = f"::tarn::cast<{SPIRV}ImageType>(getImage().getType())"


def dim_is(image, *dims):
    return " || ".join(f"{image}.getDim() == {SPIRV}Dim::{dim}" for dim in dims)


def sampler_use_is(image, *uses):
    return " || ".join(f"{image}.getSamplerUseInfo() == {SPIRV}ImageSamplerUseInfo::{use}" for use in uses)


def dim_not(image, dim):
    return Predicate(f"the Dim operand of the underlying image must not be {dim}",
                     f"{image}.getDim() != {SPIRV}Dim::{dim}")


def single_sampled(image):
    return Predicate("the MS operand of the underlying image type must be SingleSampled",
                     f"{image}.getSamplingInfo() == {SPIRV}ImageSamplingInfo::SingleSampled")


def sampler_use(image, *uses):
    return Predicate(f"the sampled operand of the underlying image must be {' or '.join(uses)}",
                     sampler_use_is(image, *uses))


def component_type(image, value, what):
    """The element type of `value` (the type itself for a scalar) is the
    image's, unless the image's element type is none."""
    return Predicate(f"the {what} component type must match the image sampled type",
                     f"::tarn::isa<::vexo::NoneType>({image}.getElementType()) || "
                     f"::vexo::getElementTypeOrSelf({value}.getType()) == {image}.getElementType()")


# --- the seven operations with image operands ----------------------------------------
#
# One row each: the fixed operands before the image-operand group, the
# result (none for the write), whether `image_operands` is required, the
# image interfaces (which decide the bits that take arguments), purity, the
# image predicates in order, availability and the result-type rule. The
# text: the fixed operands, the list, the arguments, the dictionary, the
# types in the same order and the result type.


def from_sampled_image(inferred):
    """The result type that `inferred` (C++ over `sampledImage`) makes from
    operand 0, a sampled image; fails without a diagnostic when operand 0 is
    missing or of another type."""
    return InferRule(
        "inferredReturnTypes.assign(1, ::vexo::Type());\n"
        "if (operands.empty() || !operands[0])\n"
        "  return ::tarn::failure();\n"
        f"auto sampledImage = ::tarn::dyn_cast<{SPIRV}SampledImageType>(operands[0].getType());\n"
        "if (!sampledImage)\n"
        "  return ::tarn::failure();\n"
        f"inferredReturnTypes[0] = {inferred};\n"
        "return ::tarn::success();")


# The explicit-lod sample also builds from a plain bit set, which it always stores.
PLAIN_BITS_BUILDERS = [Builder(results, "::vexo::Value sampled_image", "::vexo::Value coordinate",
                               f"{SPIRV}ImageOperands image_operands", "::vexo::ValueRange operand_arguments")
                       for results in ("::vexo::Type result", "::vexo::TypeRange resultTypes")]


def with_image_operands(cls, name, fixed, result_constraint, required, interfaces, purity, predicates,
                        availability, infer):
    image_operands = (attr if required else optional_attr)("image_operands", ImageOperandsAttr)
    values = " `,` ".join(f"${value.name}" for value in fixed)
    types = " `,` ".join(f"type(${value.name})" for value in fixed)
    traits = ["OpInvariants", "BytecodeOpInterface"] + purity + interfaces + [AVAILABILITY]
    if infer:
        traits.append("InferTypeOpInterface")
    result_format = " `->` type($result)" if result_constraint else ""
    return Op(cls, name,
              args=fixed + [image_operands, variadic_operand("operand_arguments", C.VariadicAnyValue)],
              results=[result("result", result_constraint)] if result_constraint else [],
              traits=traits,
              predicates=predicates,
              availability=availability,
              infer=infer,
              format=f"{values} custom<ImageOperands>($image_operands) (`,` $operand_arguments^)? attr-dict `:` "
                     f"{types} (`,` type($operand_arguments)^)?{result_format}",
              verify=shared("verifyImageOperands", "image_operands", "operand_arguments"),
              builders=PLAIN_BITS_BUILDERS if required else [])


SAMPLED_IMAGE = operand("sampled_image", AnySampledImage)
IMAGE = operand("image", AnyImage)
DREF = operand("dref", Float32, cpp_class="::vexo::FloatType")
FLOAT_COORDINATE = operand("coordinate", C.FloatOrVector)
ANY_COORDINATE = operand("coordinate", FloatOrIntegerOrVector)
LOD_OR_GRAD = Predicate("either Lod or Grad image operands must be present",
                        f"{SPIRV}bitEnumContainsAny(getImageOperands(), {SPIRV}ImageOperands::Lod | "
                        f"{SPIRV}ImageOperands::Grad)")
NOT_BUFFER = dim_not(WRAPPED_IMAGE, "Buffer")
SINGLE_SAMPLED = single_sampled(WRAPPED_IMAGE)
SAMPLED_RESULT = component_type(WRAPPED_IMAGE, "getResult()", "result")
TEXEL_RESULT = component_type(OWN_IMAGE, "getResult()", "result")
NO_SAMPLER = sampler_use(OWN_IMAGE, "SamplerUnknown", "NoSampler")

for op in rows(with_image_operands,
               ("cls", "name", "fixed", "result_constraint", "required", "interfaces", "purity", "predicates",
                "availability", "infer"), [
        ("ImageDrefGatherOp", "spirv.ImageDrefGather", [SAMPLED_IMAGE, FLOAT_COORDINATE, DREF], Sample4Vector, False,
         [], C.PURE,
         [Predicate("the Dim operand of the underlying image must be Dim2D or Cube or Rect",
                    dim_is(WRAPPED_IMAGE, "Dim2D", "Cube", "Rect")), SINGLE_SAMPLED, SAMPLED_RESULT],
         SHADER, None),
        ("ImageSampleImplicitLodOp", "spirv.ImageSampleImplicitLod", [SAMPLED_IMAGE, FLOAT_COORDINATE],
         Sample4Vector, False, [SAMPLING, IMPLICIT_LOD], [], [NOT_BUFFER, SINGLE_SAMPLED, SAMPLED_RESULT],
         SHADER, None),
        ("ImageSampleExplicitLodOp", "spirv.ImageSampleExplicitLod", [SAMPLED_IMAGE, ANY_COORDINATE],
         Sample4Vector, True, [SAMPLING, EXPLICIT_LOD], [],
         [NOT_BUFFER, SINGLE_SAMPLED, SAMPLED_RESULT, LOD_OR_GRAD], None, None),
        ("ImageSampleProjDrefImplicitLodOp", "spirv.ImageSampleProjDrefImplicitLod",
         [SAMPLED_IMAGE, ANY_COORDINATE, DREF], C.IntegerOrFloat, False, [SAMPLING, IMPLICIT_LOD], [],
         [NOT_BUFFER, SINGLE_SAMPLED,
          Predicate("type of 'result' matches image type of 'sampled_image'",
                    f"getResult().getType() == {WRAPPED_IMAGE}.getElementType()")],
         SHADER,
         from_sampled_image(f"::tarn::cast<{SPIRV}ImageType>(sampledImage.getImageType()).getElementType()")),
        ("ImageFetchOp", "spirv.ImageFetch", [IMAGE, operand("coordinate", C.IntegerOrVector)], FetchResult, False,
         [FETCH], [],
         [dim_not(OWN_IMAGE, "Cube"), sampler_use(OWN_IMAGE, "NeedSampler"), TEXEL_RESULT], None, None),
        ("ImageReadOp", "spirv.ImageRead", [IMAGE, ANY_COORDINATE], FloatOrIntegerOrVector, False, [], [],
         [NO_SAMPLER, TEXEL_RESULT], None, None),
        ("ImageWriteOp", "spirv.ImageWrite", [IMAGE, ANY_COORDINATE, operand("texel", FloatOrIntegerOrVector)],
         None, False, [], [],
         [NO_SAMPLER, dim_not(OWN_IMAGE, "SubpassData"), component_type(OWN_IMAGE, "getTexel()", "texel")],
         None, None),
]):
    define(op)

# --- pairing with a sampler, taking the image back, the size query --------------------

SAMPLED_IMAGE_RESULT = f"::tarn::cast<{SPIRV}SampledImageType>(getResult().getType())"

define(Op("SampledImageOp", "spirv.SampledImage",
          args=[operand("image", AnyImage), operand("sampler", AnySampler)],
          results=[result("result", AnySampledImage)],
          traits=["OpInvariants"] + C.PURE + [AVAILABILITY],
          predicates=[Predicate("type of 'result' wraps the image type of 'image'",
                                f"{SAMPLED_IMAGE_RESULT}.getImageType() == getImage().getType()"),
                      dim_not(OWN_IMAGE, "SubpassData"),
                      sampler_use(OWN_IMAGE, "SamplerUnknown", "NeedSampler")],
          format="$image `,` $sampler attr-dict `:` type($image) `,` type($sampler) `->` type($result)"))

wrapped_image, wrapped_image_relation = types_match_with(
    "type of 'result' matches image type of 'sampled_image'", "result", "sampled_image",
    f"::tarn::cast<{SPIRV}SampledImageType>($_self).getImageType()")


define(Op("ImageOp", "spirv.Image",
          args=[operand("sampled_image", AnySampledImage)],
          results=[result("result", AnyImage)],
          traits=["OpInvariants"] + C.PURE + [AVAILABILITY, "InferTypeOpInterface"],
          predicates=[wrapped_image], relations=[wrapped_image_relation],
          format="$sampled_image attr-dict `:` type($sampled_image)",
          infer=from_sampled_image("sampledImage.getImageType()")))

define(Op("ImageQuerySizeOp", "spirv.ImageQuerySize",
          args=[operand("image", AnyImage)],
          results=[result("result", C.IntegerOrVector)],
          traits=["OpInvariants"] + C.PURE + [AVAILABILITY],
          availability=Availability(capabilities=[["ImageQuery", "Kernel"]]),
          format="$image attr-dict `:` type($image) `->` type($result)",
          hand=["verify"]))
