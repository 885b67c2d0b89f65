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

subsystem = Subsystem("SPIRVImageOps", C.dialect,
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
# Only the sampler of "spirv.SampledImage" and the texel that a fetch gives
# use these two.
AnySampler = type_checker(43, "any SPIR-V sampler type")
FetchResult = type_checker(47, "vector of 16/32/64-bit float values of length 4 of ranks 1 or "
                               "vector of 8/16/32/64-bit integer values of length 4 of ranks 1")
FloatOrIntegerOrVector = type_checker(44, "16/32/64-bit float or fixed-length vector of 16/32/64-bit float "
                                          "values of length 2/3/4/8/16 of ranks 1 or 8/16/32/64-bit integer or "
                                          "fixed-length vector of 8/16/32/64-bit integer values of length "
                                          "2/3/4/8/16 of ranks 1")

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


IMAGE_OPERANDS_FORMAT = "custom<ImageOperands>($image_operands) (`,` $operand_arguments^)? attr-dict"
OPERAND_ARGUMENT_TYPES = "(`,` type($operand_arguments)^)?"

# --- sampling and gathering ------------------------------------------------------

def sampling(cls, name, coordinate, with_dref, result_constraint, required, interfaces, purity, predicates,
             availability, infer):
    dref = [operand("dref", Float32, cpp_class="::vexo::FloatType")] if with_dref else []
    image_operands = (attr if required else optional_attr)("image_operands", ImageOperandsAttr)
    dref_value = " `,` $dref" if with_dref else ""
    dref_type = " `,` type($dref)" if with_dref else ""
    traits = ["OpInvariants", "BytecodeOpInterface"] + purity + interfaces + [AVAILABILITY]
    builders = []
    if infer:
        traits.append("InferTypeOpInterface")
    if required:
        builders = [Builder("::vexo::Type result", "::vexo::Value sampled_image", "::vexo::Value coordinate",
                            f"{SPIRV}ImageOperands image_operands", "::vexo::ValueRange operand_arguments"),
                    Builder("::vexo::TypeRange resultTypes", "::vexo::Value sampled_image",
                            "::vexo::Value coordinate", f"{SPIRV}ImageOperands image_operands",
                            "::vexo::ValueRange operand_arguments")]
    return Op(cls, name,
              args=[operand("sampled_image", AnySampledImage), operand("coordinate", coordinate)] + dref
              + [image_operands, variadic_operand("operand_arguments", C.VariadicAnyValue)],
              results=[result("result", result_constraint)],
              traits=traits,
              predicates=predicates,
              availability=availability,
              infer=infer,
              format=f"$sampled_image `,` $coordinate{dref_value} {IMAGE_OPERANDS_FORMAT} `:` "
                     f"type($sampled_image) `,` type($coordinate){dref_type} {OPERAND_ARGUMENT_TYPES} "
                     "`->` type($result)",
              hand=["verify"],
              builders=builders)


def from_sampled_image(inferred):
    """The result type that `inferred` (C++ over `sampledImage`) makes from
    operand 0, a sampled image; fails without a diagnostic when operand 0 is
    missing or of another type."""
    return InferRule(
        "inferredReturnTypes.assign(1, ::vexo::Type());\n"
        "if (operands.empty())\n"
        "  return ::tarn::failure();\n"
        f"auto sampledImage = ::tarn::dyn_cast<{SPIRV}SampledImageType>(operands[0].getType());\n"
        "if (!sampledImage)\n"
        "  return ::tarn::failure();\n"
        f"inferredReturnTypes[0] = {inferred};\n"
        "return ::tarn::success();")


LOD_OR_GRAD = Predicate("either Lod or Grad image operands must be present",
                        f"{SPIRV}bitEnumContainsAny(getImageOperands(), {SPIRV}ImageOperands::Lod | "
                        f"{SPIRV}ImageOperands::Grad)")
NOT_BUFFER = dim_not(WRAPPED_IMAGE, "Buffer")
SAMPLED_RESULT = component_type(WRAPPED_IMAGE, "getResult()", "result")

for op in rows(sampling, [
        ("ImageDrefGatherOp", "spirv.ImageDrefGather", C.FloatOrVector, True, Sample4Vector, False, [], C.PURE,
         [Predicate("the Dim operand of the underlying image must be Dim2D or Cube or Rect",
                    dim_is(WRAPPED_IMAGE, "Dim2D", "Cube", "Rect")),
          single_sampled(WRAPPED_IMAGE), SAMPLED_RESULT], SHADER, None),
        ("ImageSampleImplicitLodOp", "spirv.ImageSampleImplicitLod", C.FloatOrVector, False, Sample4Vector, False,
         [SAMPLING, IMPLICIT_LOD], [], [NOT_BUFFER, single_sampled(WRAPPED_IMAGE), SAMPLED_RESULT], SHADER, None),
        ("ImageSampleExplicitLodOp", "spirv.ImageSampleExplicitLod", FloatOrIntegerOrVector, False, Sample4Vector,
         True, [SAMPLING, EXPLICIT_LOD], [],
         [NOT_BUFFER, single_sampled(WRAPPED_IMAGE), SAMPLED_RESULT, LOD_OR_GRAD], None, None),
        ("ImageSampleProjDrefImplicitLodOp", "spirv.ImageSampleProjDrefImplicitLod", FloatOrIntegerOrVector, True,
         C.IntegerOrFloat, False, [SAMPLING, IMPLICIT_LOD], [],
         [NOT_BUFFER, single_sampled(WRAPPED_IMAGE),
          Predicate("type of 'result' matches image type of 'sampled_image'",
                    f"getResult().getType() == {WRAPPED_IMAGE}.getElementType()")],
         SHADER,
         from_sampled_image(f"::tarn::cast<{SPIRV}ImageType>(sampledImage.getImageType()).getElementType()")),
]):
    define(op)

# --- fetch, read and write ---------------------------------------------------------


def texel_access(cls, name, coordinate, result_constraint, interfaces, predicates):
    return Op(cls, name,
              args=[operand("image", AnyImage), operand("coordinate", coordinate),
                    optional_attr("image_operands", ImageOperandsAttr),
                    variadic_operand("operand_arguments", C.VariadicAnyValue)],
              results=[result("result", result_constraint)],
              traits=["OpInvariants", "BytecodeOpInterface"] + interfaces + [AVAILABILITY],
              predicates=predicates,
              format=f"$image `,` $coordinate {IMAGE_OPERANDS_FORMAT} `:` type($image) `,` type($coordinate) "
                     f"{OPERAND_ARGUMENT_TYPES} `->` type($result)",
              hand=["verify"])


NO_SAMPLER = sampler_use(OWN_IMAGE, "SamplerUnknown", "NoSampler")

for op in rows(texel_access, [
        ("ImageFetchOp", "spirv.ImageFetch", C.IntegerOrVector, FetchResult, [FETCH],
         [dim_not(OWN_IMAGE, "Cube"), sampler_use(OWN_IMAGE, "NeedSampler"),
          component_type(OWN_IMAGE, "getResult()", "result")]),
        ("ImageReadOp", "spirv.ImageRead", FloatOrIntegerOrVector, FloatOrIntegerOrVector, [],
         [NO_SAMPLER, component_type(OWN_IMAGE, "getResult()", "result")]),
]):
    define(op)

define(Op("ImageWriteOp", "spirv.ImageWrite",
          args=[operand("image", AnyImage), operand("coordinate", FloatOrIntegerOrVector),
                operand("texel", FloatOrIntegerOrVector), optional_attr("image_operands", ImageOperandsAttr),
                variadic_operand("operand_arguments", C.VariadicAnyValue)],
          traits=["OpInvariants", "BytecodeOpInterface", AVAILABILITY],
          predicates=[NO_SAMPLER, dim_not(OWN_IMAGE, "SubpassData"), component_type(OWN_IMAGE, "getTexel()", "texel")],
          format=f"$image `,` $coordinate `,` $texel {IMAGE_OPERANDS_FORMAT} `:` type($image) `,` "
                 f"type($coordinate) `,` type($texel) {OPERAND_ARGUMENT_TYPES}",
          hand=["verify"]))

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
