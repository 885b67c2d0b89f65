// The image operations through their API: which image interfaces answer for
// which operation and with which operands, the image-operand accessors in
// their optional and plain forms, the builders (the explicit-lod sample from
// a plain bit set, the inferring ones), inference over
// an operand that is no sampled image, the rules that text cannot reach
// (images the sampled-image syntax refuses, multi-sampled images behind the
// image-operand verifier), and availability that follows the bits.
#include "ConstraintTestSupport.h"
#include "OpTestSupport.h"

#include "spirv/SPIRVOpsBase.h"
#include "spirv/SPIRVImageOps.h.inc"

#include "vexo/Bytecode/BytecodeImplementation.h"
#include "vexo/Interfaces/ImageInterfaces.h"

#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <vector>

using namespace vexo;
using namespace vexo::spirv;
using namespace vexo::spirv::test;

namespace {

// kSampledImage wraps the very type spelled in kImage, and InferringBuildersTakeTheWrappedImage
// compares an inferred type against kImage, so both strings have to be edited together.
constexpr const char *kImage = "!spirv.image<f32, Dim2D, NoDepth, NonArrayed, SingleSampled, NeedSampler, Unknown>";
constexpr const char *kSampledImage =
    "!spirv.sampled_image<!spirv.image<f32, Dim2D, NoDepth, NonArrayed, SingleSampled, NeedSampler, Unknown>>";

// Holds the shortcuts for what the textual types in the tests cannot give: attribute forms of the
// bits, image types assembled from parameters, and a way to call one verifier by itself.
class ImageOpsTest : public FunctionBodyFixture {
protected:
  // The builders with optional image operands take an attribute, where a null one means absent, so
  // bits have to be wrapped for them. The explicit-lod builder takes the bare enum and needs no
  // wrapping.
  ImageOperandsAttr bits(ImageOperands value) { return ImageOperandsAttr::get(getContext(), value); }
  // A non-arrayed image of `element` (f32 when null) without depth or format.
  ImageType image(Dim dim, ImageSamplingInfo sampling, ImageSamplerUseInfo use = ImageSamplerUseInfo::NeedSampler,
                  Type element = Type()) {
    // Only a null Type falls back to f32. A NoneType is a real, non-null type and passes through,
    // which NoneElementTypeMeetsTheComponentRules depends on.
    return ImageType::get(ImageTypeParameters{element ? element : b.getF32Type(), dim, ImageDepthInfo::NoDepth,
                                              ImageArrayedInfo::NonArrayed, sampling, use, ImageFormat::Unknown});
  }
  // Unchecked: the sampled-image syntax refuses Buffer and SubpassData images.
  Value sampledImageOf(ImageType imageType) { return value(SampledImageType::get(imageType)); }

  // The errors of the hand-written `verify` alone, past the invariant check.
  template <typename OpT> Strings handWrittenErrors(OpT op) {
    // Drops diagnostics collected by earlier calls, so that the returned list holds those of this
    // verify() alone.
    clear();
    (void)op.verify();
    // The result of verify() is discarded because the tests judge by the messages; an empty list
    // stands for success.
    return errors();
  }
};

//===----------------------------------------------------------------------===//
// Interfaces and accessors
//===----------------------------------------------------------------------===//

TEST_F(ImageOpsTest, SamplingInterfaceAnswersWithTheSampledImageAndCoordinate) {
  // One set of operands serves all the operations below, so the interface getters can be compared
  // with the exact values that were passed in.
  Value si = value(kSampledImage), c = value("vector<2xf32>"), d = value("f32"), lod = value("f32");
  Type vec4 = type("vector<4xf32>");
  // The checks after the loop index this array by position: 0 is the implicit-lod sample, 1 the
  // explicit-lod one, 2 the projective depth-compare one. The last is built without a result type,
  // which its builder infers.
  Operation *sampling[] = {
      ImageSampleImplicitLodOp::create(b, loc(), vec4, si, c, ImageOperandsAttr(), ValueRange{}),
      ImageSampleExplicitLodOp::create(b, loc(), vec4, si, c, ImageOperands::Lod, ValueRange{lod}),
      ImageSampleProjDrefImplicitLodOp::create(b, loc(), si, c, d, ImageOperandsAttr(), ValueRange{}),
  };
  for (Operation *op : sampling) {
    SCOPED_TRACE(op->getName().getStringRef().str());
    auto interface = tarn::dyn_cast<SamplingOpInterface>(op);
    // This has to be an ASSERT: the getters below would otherwise be called through a null
    // interface.
    ASSERT_TRUE(interface);
    EXPECT_EQ(interface.getSampledImage(), si);
    EXPECT_EQ(interface.getCoordinate(), c);
    // Sampling and fetching exclude each other here, so code that dispatches on the two interfaces
    // never sees one of these three operations under both.
    EXPECT_FALSE(tarn::isa<FetchOpInterface>(op));
  }
  EXPECT_TRUE(tarn::isa<ImplicitLodOpInterface>(sampling[0]) && tarn::isa<ImplicitLodOpInterface>(sampling[2]));
  // The explicit-lod sample must not answer as implicit too; the two lod interfaces split the
  // sampling operations between them.
  EXPECT_TRUE(tarn::isa<ExplicitLodOpInterface>(sampling[1]) && !tarn::isa<ImplicitLodOpInterface>(sampling[1]));

  // The gather and the texel accesses are none of the sampling kinds; only
  // the fetch answers for its image.
  Value img = value(kImage), ic = value("vector<2xi32>");
  // The gather takes the same sampled image and coordinate as the samples above, so only its
  // missing interface tells it apart.
  auto gather = ImageDrefGatherOp::create(b, loc(), vec4, si, c, d, ImageOperandsAttr(), ValueRange{});
  auto fetch = ImageFetchOp::create(b, loc(), vec4, img, ic, ImageOperandsAttr(), ValueRange{});
  auto read = ImageReadOp::create(b, loc(), vec4, img, ic, ImageOperandsAttr(), ValueRange{});
  EXPECT_FALSE(tarn::isa<SamplingOpInterface>(gather.getOperation()));
  ASSERT_TRUE(tarn::isa<FetchOpInterface>(fetch.getOperation()));
  EXPECT_EQ(tarn::cast<FetchOpInterface>(fetch.getOperation()).getImage(), img);
  // A read takes the same image and coordinate operands as the fetch, yet it must not answer as
  // one.
  EXPECT_FALSE(tarn::isa<FetchOpInterface>(read.getOperation()));
}

TEST_F(ImageOpsTest, ImageOperandsInOptionalAndPlainForms) {
  Value si = value(kSampledImage), c = value("vector<2xf32>"), x = value("f32");
  Type vec4 = type("vector<4xf32>");
  auto implicit = ImageSampleImplicitLodOp::create(b, loc(), vec4, si, c, ImageOperandsAttr(), ValueRange{});
  // A null attribute reads back as nullopt, which differs from the empty set: ImageOperands::None,
  // set next, is stored as a real attribute.
  EXPECT_EQ(implicit.getImageOperands(), std::nullopt);
  implicit.setImageOperands(ImageOperands::None);
  ASSERT_TRUE(implicit.getImageOperandsAttr()); // the empty set is present
  EXPECT_EQ(implicit.getImageOperands(), std::optional<ImageOperands>(ImageOperands::None));
  implicit.setImageOperands(ImageOperands::Bias | ImageOperands::MinLod);
  EXPECT_EQ(implicit.getImageOperandsAttr(), bits(ImageOperands::Bias | ImageOperands::MinLod));
  // Setting nullopt removes the attribute itself instead of storing an empty set, so the attribute
  // getter returns null again.
  implicit.setImageOperands(std::nullopt);
  EXPECT_FALSE(implicit.getImageOperandsAttr());

  // The arguments grow and shrink through their mutable range.
  implicit.setImageOperands(ImageOperands::Bias);
  // Two operands, the sampled image and the coordinate, become three. Bias was set just before
  // because it calls for one argument; with bit and argument in step the verifier has nothing to
  // report.
  implicit.getOperandArgumentsMutable().append(ValueRange{x});
  EXPECT_EQ(implicit->getNumOperands(), 3u);
  EXPECT_EQ(implicit.getOperandArguments().front(), x);
  EXPECT_EQ(verifyErrors(implicit), Strings{});
  implicit.getOperandArgumentsMutable().clear();
  // Clearing the range removes the trailing arguments only. The count falls from 3 to 2 and the
  // fixed operands, such as the coordinate, stay where they were.
  EXPECT_EQ(implicit->getNumOperands(), 2u);
  EXPECT_EQ(implicit.getCoordinate(), c);

  // The explicit-lod sample holds a plain value, built from one too.
  auto explicitLod =
      ImageSampleExplicitLodOp::create(b, loc(), vec4, si, c, ImageOperands::Grad, ValueRange{x, x});
  // The getter returns the enum itself, with no optional around it, since this operation cannot
  // lack the attribute. The operation is only read through its accessors and never verified here,
  // so the shape of the two Grad arguments plays no part.
  EXPECT_EQ(explicitLod.getImageOperands(), ImageOperands::Grad);
  EXPECT_EQ(explicitLod.getImageOperandsAttr(), bits(ImageOperands::Grad));
  // On this operation None is stored as an empty set, and the attribute is still present
  // afterwards.
  explicitLod.setImageOperands(ImageOperands::None);
  EXPECT_EQ(explicitLod.getImageOperandsAttr(), bits(ImageOperands::None));
  // The overload taking a TypeRange for the results must accept the bare enum as well. Lod with
  // one scalar argument is a matching pair, so this operation is verified too.
  auto fromRange = ImageSampleExplicitLodOp::create(b, loc(), TypeRange{vec4}, si, c, ImageOperands::Lod,
                                                    ValueRange{x});
  EXPECT_EQ(fromRange.getImageOperands(), ImageOperands::Lod);
  EXPECT_EQ(verifyErrors(fromRange), Strings{});

  // The writer's arguments start after the texel.
  Value img = value("!spirv.image<f32, Dim2D, NoDepth, NonArrayed, SingleSampled, NoSampler, Unknown>");
  auto write = ImageWriteOp::create(b, loc(), img, value("vector<2xi32>"), value("vector<4xf32>"),
                                    bits(ImageOperands::Sample), ValueRange{});
  // Image, coordinate and texel are fixed operands, so the appended value becomes the fourth
  // operand but the first and only argument. The texel type is checked afterwards to show that the
  // append did not shift the fixed operands.
  write.getOperandArgumentsMutable().append(ValueRange{x});
  EXPECT_EQ(write.getOperandArguments().size(), 1u);
  EXPECT_EQ(write.getTexel().getType(), type("vector<4xf32>"));
}

//===----------------------------------------------------------------------===//
// Inference and the inferring builders
//===----------------------------------------------------------------------===//

TEST_F(ImageOpsTest, InferringBuildersTakeTheWrappedImage) {
  Value si = value(kSampledImage);
  // No result type is passed; the builder takes it from the operand. A sampled_image wrapping
  // kImage therefore gives a result of type kImage.
  auto image = ImageOp::create(b, loc(), si);
  EXPECT_EQ(image.getResult().getType(), type(kImage));
  EXPECT_EQ(verifyErrors(image), Strings{});
  auto sample = ImageSampleProjDrefImplicitLodOp::create(b, loc(), si, value("vector<2xf32>"), value("f32"),
                                                         bits(ImageOperands::Bias), ValueRange{value("f32")});
  // The depth-compare result is the image's element type, a scalar f32, and not a four-component
  // vector as for the other samples in these tests.
  EXPECT_EQ(sample.getResult().getType(), b.getF32Type());
  EXPECT_EQ(verifyErrors(sample), Strings{});
}

TEST_F(ImageOpsTest, InferenceRefusesAnOperandThatIsNoSampledImage) {
  tarn::SmallVector<Type, 1> inferred;
  // The operand is a plain image instead of a sampled image. Inference has to report failure
  // rather than assume that there is a wrapped image to unpack.
  EXPECT_TRUE(tarn::failed(inferOn<ImageOp>(ValueRange{value(kImage)}, inferred)));
  // After the failure the list holds one null type, so a caller must look at the returned status
  // and not at the size of the list.
  EXPECT_EQ(inferred, (tarn::SmallVector<Type, 1>{Type()}));
  // Empties the list of the null type left by the first failure, so that the next comparison sees
  // only what the second call adds.
  inferred.clear();
  // Only the first operand is wrong; the coordinate and the depth reference have the types that
  // the builder accepted in the test above.
  Value notSampled[] = {value(kImage), value("vector<2xf32>"), value("f32")};
  EXPECT_TRUE(tarn::failed(inferOn<ImageSampleProjDrefImplicitLodOp>(ValueRange(notSampled), inferred)));
  EXPECT_EQ(inferred, (tarn::SmallVector<Type, 1>{Type()}));
  // With no operands at all there is no operand 0 to inspect, and inference must fail instead of
  // reading past the range.
  EXPECT_TRUE(tarn::failed(inferOn<ImageOp>(ValueRange{}, inferred)));
}

//===----------------------------------------------------------------------===//
// What text cannot reach
//===----------------------------------------------------------------------===//

TEST_F(ImageOpsTest, ImagesThatTheSampledImageSyntaxRefuses) {
  Type vec4 = type("vector<4xf32>");
  Value c = value("vector<2xf32>");
  // The type is put together in code because its textual form would be rejected before any
  // operation could be built around it.
  Value buffer = sampledImageOf(image(Dim::Buffer, ImageSamplingInfo::SingleSampled));
  // The sample excludes a single Dim and its message names Buffer. The gather below lists the Dims
  // it accepts instead, so the same image yields a different message there.
  auto implicit = ImageSampleImplicitLodOp::create(b, loc(), vec4, buffer, c, ImageOperandsAttr(), ValueRange{});
  EXPECT_EQ(verifyErrors(implicit), Strings{"'spirv.ImageSampleImplicitLod' op failed to verify that the Dim operand "
                                            "of the underlying image must not be Buffer"});
  auto gather = ImageDrefGatherOp::create(b, loc(), vec4, buffer, c, value("f32"), ImageOperandsAttr(), ValueRange{});
  EXPECT_EQ(verifyErrors(gather), Strings{"'spirv.ImageDrefGather' op failed to verify that the Dim operand of the "
                                          "underlying image must be Dim2D or Cube or Rect"});

  ImageType subpass = image(Dim::SubpassData, ImageSamplingInfo::SingleSampled);
  // The result type wraps exactly the type of the image operand, which leaves the Dim rule as the
  // only one to fail. The expected list would not match if a second error appeared.
  auto paired = SampledImageOp::create(b, loc(), SampledImageType::get(subpass), value(subpass), value("!spirv.sampler"));
  EXPECT_EQ(verifyErrors(paired), Strings{"'spirv.SampledImage' op failed to verify that the Dim operand of the "
                                          "underlying image must not be SubpassData"});
}

// The type syntax cannot compose an image of none elements; built in code,
// such an image accepts any valid result or texel, except for the
// projective depth-compare sample, whose result must be the element type.
TEST_F(ImageOpsTest, NoneElementTypeMeetsTheComponentRules) {
  Type none = NoneType::get(getContext());
  // Two images are needed: sampling and fetching use one marked NeedSampler, while the write goes
  // to one marked NoSampler.
  ImageType sampled = image(Dim::Dim2D, ImageSamplingInfo::SingleSampled, ImageSamplerUseInfo::NeedSampler, none);
  ImageType storage = image(Dim::Dim2D, ImageSamplingInfo::SingleSampled, ImageSamplerUseInfo::NoSampler, none);
  Value si = value(SampledImageType::get(sampled)), c = value("vector<2xf32>"), ic = value("vector<2xi32>");
  // The results and the texel below are vectors of i32, ui8 and si16, chosen to differ from one
  // another and to show that no component type is compared with none.
  auto implicit = ImageSampleImplicitLodOp::create(b, loc(), type("vector<4xi32>"), si, c, ImageOperandsAttr(),
                                                   ValueRange{});
  EXPECT_EQ(verifyErrors(implicit), Strings{});
  auto fetch = ImageFetchOp::create(b, loc(), type("vector<4xui8>"), value(sampled), ic, ImageOperandsAttr(),
                                    ValueRange{});
  EXPECT_EQ(verifyErrors(fetch), Strings{});
  auto write = ImageWriteOp::create(b, loc(), value(storage), ic, value("vector<4xsi16>"), ImageOperandsAttr(),
                                    ValueRange{});
  EXPECT_EQ(verifyErrors(write), Strings{});
  // The result type f32 is passed explicitly. It differs from the element type none, and this
  // operation demands equality, so the leniency seen above does not reach it.
  auto proj = ImageSampleProjDrefImplicitLodOp::create(b, loc(), b.getF32Type(), si, c, value("f32"),
                                                       ImageOperandsAttr(), ValueRange{});
  EXPECT_EQ(verifyErrors(proj), Strings{"'spirv.ImageSampleProjDrefImplicitLod' op failed to verify that type of "
                                        "'result' matches image type of 'sampled_image'"});
}

// The generated checks refuse multi-sampled images before the image-operand
// verifier runs; on its own it still refuses them for Bias and Grad.
TEST_F(ImageOpsTest, ImageOperandVerifierRefusesMultiSampledImagesOnItsOwn) {
  Type vec4 = type("vector<4xf32>");
  // Shared by the three cases below, which differ only in the bit that is set and in its
  // arguments.
  Value multi = sampledImageOf(image(Dim::Dim2D, ImageSamplingInfo::MultiSampled));
  Value c = value("vector<2xf32>"), x = value("f32"), g = value("vector<2xf32>");
  // Each case supplies the arguments its bit needs, one scalar for Bias and for Lod and two
  // vectors for Grad, so the sample count is the one thing left to complain about.
  auto bias = ImageSampleImplicitLodOp::create(b, loc(), vec4, multi, c, bits(ImageOperands::Bias), ValueRange{x});
  EXPECT_EQ(handWrittenErrors(bias), Strings{"Bias must only be used with an image type that has a MS operand of 0"});
  auto lod = ImageSampleExplicitLodOp::create(b, loc(), vec4, multi, c, ImageOperands::Lod, ValueRange{x});
  EXPECT_EQ(handWrittenErrors(lod), Strings{"Lod must only be used with an image type that has a MS operand of 0"});
  auto grad = ImageSampleExplicitLodOp::create(b, loc(), vec4, multi, c, ImageOperands::Grad, ValueRange{g, g});
  EXPECT_EQ(handWrittenErrors(grad), Strings{"Grad must only be used with an image type that has a MS operand of 0"});
  // Grad has no Dim rule.
  Value rect = sampledImageOf(image(Dim::Rect, ImageSamplingInfo::SingleSampled));
  // This image is single-sampled, so the operation can go through the full verification and not
  // only its own verify().
  auto rectGrad = ImageSampleExplicitLodOp::create(b, loc(), vec4, rect, c, ImageOperands::Grad, ValueRange{g, g});
  EXPECT_EQ(verifyErrors(rectGrad), Strings{});
}

//===----------------------------------------------------------------------===//
// Availability
//===----------------------------------------------------------------------===//

TEST_F(ImageOpsTest, ExplicitLodAvailabilityMergesItsBitsInAscendingOrder) {
  Value si = value(kSampledImage), c = value("vector<2xf32>");
  Type vec4 = type("vector<4xf32>");
  // No arguments are passed for the bits. The requirements follow from the attribute alone, and
  // these operations are never verified, so the mismatch between bits and arguments does not
  // matter.
  auto explicitWith = [&](ImageOperands operands) {
    return requirementsOf(ImageSampleExplicitLodOp::create(b, loc(), vec4, si, c, operands, ValueRange{}));
  };
  Requirements constOffsets = explicitWith(ImageOperands::Lod | ImageOperands::ConstOffsets);
  // Each inner list is a set of alternatives of which one is enough, and every inner list has to
  // be met. Lod brings none, so only the list of ConstOffsets shows up.
  EXPECT_EQ(constOffsets.capabilities, (CapabilityLists{{Capability::ImageGatherExtended}}));
  // Neither bit narrows the versions, which leaves the full range from 1.0 to 1.6.
  EXPECT_EQ(constOffsets.minVersion, std::optional<Version>(Version::V_1_0));
  EXPECT_EQ(constOffsets.maxVersion, std::optional<Version>(Version::V_1_6));
  EXPECT_EQ(explicitWith(ImageOperands::Grad | ImageOperands::MinLod).capabilities,
            (CapabilityLists{{Capability::MinLod}}));
  Requirements nontemporal = explicitWith(ImageOperands::Lod | ImageOperands::Nontemporal);
  // Nontemporal restricts the version without naming a capability: the minimum rises to 1.6 and
  // the capability lists stay empty.
  EXPECT_EQ(nontemporal.minVersion, std::optional<Version>(Version::V_1_6));
  EXPECT_EQ(nontemporal.capabilities, CapabilityLists{});
  // Bias (0x1) before Offset (0x10) before MinLod (0x80); the highest
  // version among the bits wins.
  Requirements many = explicitWith(ImageOperands::MinLod | ImageOperands::Offset | ImageOperands::Bias |
                                   ImageOperands::ZeroExtend | ImageOperands::VolatileTexel);
  // Five bits give four lists, since ZeroExtend adds no capability. The bits are written out of
  // order in the call on purpose of this check: the lists follow the bit values and not the
  // spelling.
  EXPECT_EQ(many.capabilities,
            (CapabilityLists{{Capability::Shader}, {Capability::ImageGatherExtended}, {Capability::MinLod},
                             {Capability::VulkanMemoryModel}}));
  // VolatileTexel needs 1.5, which outranks the lower minimum of every other bit in this set.
  EXPECT_EQ(many.minVersion, std::optional<Version>(Version::V_1_5));
  EXPECT_EQ(many.extensions, ExtensionLists{});
}

TEST_F(ImageOpsTest, OptionalImageOperandsAddNothingToAvailability) {
  Value si = value(kSampledImage), c = value("vector<2xf32>"), d = value("f32");
  Type vec4 = type("vector<4xf32>");
  // On the explicit-lod sample these bits would add ImageGatherExtended and raise the minimum
  // version to 1.6. On the gather the attribute is optional, and neither effect may appear.
  ImageOperandsAttr offset = bits(ImageOperands::Offset | ImageOperands::Nontemporal);
  Requirements gather =
      requirementsOf(ImageDrefGatherOp::create(b, loc(), vec4, si, c, d, offset, ValueRange{}));
  // Shader is the gather's own requirement, not one that comes from its bits.
  EXPECT_EQ(gather.capabilities, (CapabilityLists{{Capability::Shader}}));
  EXPECT_EQ(gather.minVersion, std::optional<Version>(Version::V_1_0));
  Value img = value(kImage);
  Requirements fetch = requirementsOf(ImageFetchOp::create(b, loc(), vec4, img, value("vector<2xi32>"),
                                                           bits(ImageOperands::Lod | ImageOperands::MinLod),
                                                           ValueRange{value("i32")}));
  // MinLod would add a capability on the explicit-lod sample, as the previous test shows; the
  // fetch stays without any.
  EXPECT_EQ(fetch.capabilities, CapabilityLists{});
  EXPECT_EQ(fetch.minVersion, std::optional<Version>(Version::V_1_0));
  EXPECT_EQ(fetch.maxVersion, std::optional<Version>(Version::V_1_6));
  Value storage = value("!spirv.image<f32, Dim2D, NoDepth, NonArrayed, SingleSampled, NoSampler, Unknown>");
  Requirements size = requirementsOf(ImageQuerySizeOp::create(b, loc(), type("vector<2xi32>"), storage));
  // One inner list with two entries: either ImageQuery or Kernel is enough. Two lists of one entry
  // each would demand both.
  EXPECT_EQ(size.capabilities, (CapabilityLists{{Capability::ImageQuery, Capability::Kernel}}));
  Requirements paired =
      requirementsOf(SampledImageOp::create(b, loc(), si.getType(), img, value("!spirv.sampler")));
  EXPECT_EQ(paired.capabilities, CapabilityLists{});
}

} // namespace
