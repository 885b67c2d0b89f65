// The hand-written members of the image operations: the one verifier of
// image operands that the seven operations carrying them share, the size
// query's component count, and the explicit-lod sample's builders from a
// plain bit set.
#include "spirv/SPIRVOpsBase.h"

#include "spirv/SPIRVImageOps.h.inc"

#include "vexo/IR/Builders.h"
#include "vexo/Interfaces/ImageInterfaces.h"

#include <iterator>

using namespace vexo;
using namespace vexo::spirv;

namespace {

bool isFloat16To64(Type type) { return type.isF16() || type.isF32() || type.isF64(); }

// Dim1D, Dim2D, Dim3D or Cube: the dimensionalities that take a level of detail.
bool hasLodDim(ImageType image) { return static_cast<uint32_t>(image.getDim()) < static_cast<uint32_t>(Dim::Rect); }

bool isSingleSampled(ImageType image) { return image.getSamplingInfo() == ImageSamplingInfo::SingleSampled; }

// Every operation with an implicit or explicit level of detail samples.
ImageType sampledImageOf(Operation *op) {
  Type sampledImage = tarn::cast<SamplingOpInterface>(op).getSampledImage().getType();
  return tarn::cast<ImageType>(tarn::cast<SampledImageType>(sampledImage).getImageType());
}

// The two Grad arguments: one component per coordinate component other than
// the array layer, scalars for a scalar coordinate.
tarn::LogicalResult verifyGradArguments(Operation *op, Value a, Value b, ImageType image) {
  static constexpr const char *componentCountMessage =
      "number of components of each Grad argument must equal the number of components in coordinate, minus "
      "the array layer component, if present";
  Type coordinate = tarn::cast<SamplingOpInterface>(op).getCoordinate().getType();
  int64_t expected = 1;
  if (auto vector = tarn::dyn_cast<VectorType>(coordinate))
    expected = vector.getNumElements() - (image.getArrayedInfo() == ImageArrayedInfo::Arrayed ? 1 : 0);
  auto aVector = tarn::dyn_cast<VectorType>(a.getType());
  auto bVector = tarn::dyn_cast<VectorType>(b.getType());
  if (aVector && bVector) {
    if (aVector.getNumElements() != bVector.getNumElements() || aVector.getNumElements() != expected)
      return op->emitError(componentCountMessage);
    if (!isFloat16To64(aVector.getElementType()) || !isFloat16To64(bVector.getElementType()))
      return op->emitError("Grad arguments must be a vector of floating-point type");
    return tarn::success();
  }
  if (!isFloat16To64(a.getType()) || !isFloat16To64(b.getType()))
    return op->emitError("Grad arguments must be a scalar or vector of floating-point type");
  if (expected != 1)
    return op->emitError(componentCountMessage);
  return tarn::success();
}

} // namespace

// --- the seven operations with image operands: their shared verifier ---------

// The arguments of `operands` against its bits, the kind of operation (told
// by its image interfaces) and the image: Bias, Lod and Grad take arguments,
// in ascending bit order; no other bit does. Reports through the plain
// operation error, at the first rule broken.
tarn::LogicalResult vexo::spirv::verifyImageOperands(Operation *op, ImageOperandsAttr attr, ValueRange arguments) {
  if (!attr) {
    if (arguments.empty())
      return tarn::success();
    return op->emitError("the Image Operands should encode what operands follow, as per Image Operands");
  }
  ImageOperands bits = attr.getValue();
  auto has = [bits](ImageOperands bit) { return bitEnumContainsAll(bits, bit); };
  if (has(ImageOperands::Lod) && has(ImageOperands::Grad))
    return op->emitError("it is invalid to set both the Lod and Grad bits");

  size_t count = arguments.size();
  size_t used = 0;
  if (has(ImageOperands::Bias)) {
    if (!tarn::isa<ImplicitLodOpInterface>(op))
      return op->emitError("Bias is only valid with implicit-lod instructions");
    if (count < 1)
      return op->emitError("Bias operand requires 1 argument");
    if (!isFloat16To64(arguments[0].getType()))
      return op->emitError("Bias must be a floating-point type scalar");
    ImageType image = sampledImageOf(op);
    if (!hasLodDim(image))
      return op->emitError("Bias must only be used with an image type that has a dim operand of 1D, 2D, 3D, or Cube");
    if (!isSingleSampled(image))
      return op->emitError("Bias must only be used with an image type that has a MS operand of 0");
    used = 1;
  }

  if (has(ImageOperands::Lod)) {
    if (!tarn::isa<ExplicitLodOpInterface>(op) && !tarn::isa<FetchOpInterface>(op))
      return op->emitError("Lod is only valid with explicit-lod and fetch instructions");
    if (used >= count)
      return op->emitError("Lod operand requires 1 argument");
    Type lod = arguments[used].getType();
    ImageType image;
    if (tarn::isa<SamplingOpInterface>(op)) {
      if (!isFloat16To64(lod))
        return op->emitError("for sampling operations, Lod must be a floating-point type scalar");
      image = sampledImageOf(op);
    } else {
      if (!tarn::isa<IntegerType>(lod))
        return op->emitError("for fetch operations, Lod must be an integer type scalar");
      image = tarn::cast<ImageType>(tarn::cast<FetchOpInterface>(op).getImage().getType());
    }
    if (!hasLodDim(image))
      return op->emitError("Lod must only be used with an image type that has a dim operand of 1D, 2D, 3D, or Cube");
    if (!isSingleSampled(image))
      return op->emitError("Lod must only be used with an image type that has a MS operand of 0");
    used += 1;
  }

  if (has(ImageOperands::Grad)) {
    if (!tarn::isa<ExplicitLodOpInterface>(op))
      return op->emitError("Grad is only valid with explicit-lod instructions");
    if (used + 2 > count)
      return op->emitError("Grad operand requires 2 arguments (scalars or vectors)");
    ImageType image = sampledImageOf(op);
    if (!isSingleSampled(image))
      return op->emitError("Grad must only be used with an image type that has a MS operand of 0");
    if (tarn::failed(verifyGradArguments(op, arguments[used], arguments[used + 1], image)))
      return tarn::failure();
    used += 2;
  }

  if (used < count)
    return op->emitError("too many image operand arguments have been provided");
  return tarn::success();
}

// The explicit-lod sample always stores its bits.
void ImageSampleExplicitLodOp::build(OpBuilder &builder, OperationState &state, Type result, Value sampled_image,
                                     Value coordinate, ImageOperands image_operands,
                                     ValueRange operand_arguments) {
  build(builder, state, result, sampled_image, coordinate, ImageOperandsAttr::get(builder.getContext(), image_operands),
        operand_arguments);
}

void ImageSampleExplicitLodOp::build(OpBuilder &builder, OperationState &state, TypeRange resultTypes,
                                     Value sampled_image, Value coordinate, ImageOperands image_operands,
                                     ValueRange operand_arguments) {
  build(builder, state, resultTypes, sampled_image, coordinate,
        ImageOperandsAttr::get(builder.getContext(), image_operands), operand_arguments);
}

// --- the size query ------------------------------------------------------------------

// The components of a size per Dim, without the array layer, and whether
// the Dim asks for a multi-sampled image or one that is not sampled; Dims
// past the table (SubpassData) have no size.
namespace {
struct QuerySizeDim {
  unsigned components;
  bool needsMultiSampledOrUnsampled;
};
constexpr QuerySizeDim querySizeDims[] = {
    {1, true},  // Dim1D
    {2, true},  // Dim2D
    {3, true},  // Dim3D
    {2, true},  // Cube
    {2, false}, // Rect
    {1, false}, // Buffer
};
} // namespace

tarn::LogicalResult ImageQuerySizeOp::verify() {
  auto image = tarn::cast<ImageType>(getImage().getType());
  auto dim = static_cast<uint32_t>(image.getDim());
  if (dim >= std::size(querySizeDims))
    return emitError("the Dim operand of the image type must be 1D, 2D, 3D, Buffer, Cube, or Rect");
  const QuerySizeDim &entry = querySizeDims[dim];
  if (entry.needsMultiSampledOrUnsampled && image.getSamplingInfo() != ImageSamplingInfo::MultiSampled &&
      image.getSamplerUseInfo() != ImageSamplerUseInfo::SamplerUnknown &&
      image.getSamplerUseInfo() != ImageSamplerUseInfo::NoSampler)
    return emitError("if Dim is 1D, 2D, 3D, or Cube, it must also have either an MS of 1 or a Sampled of 0 or 2");
  unsigned expected = entry.components + (image.getArrayedInfo() == ImageArrayedInfo::Arrayed ? 1 : 0);
  unsigned found = 1;
  if (auto vector = tarn::dyn_cast<VectorType>(getResult().getType()))
    found = static_cast<unsigned>(vector.getNumElements());
  if (found != expected)
    return emitError("expected the result to have ") << expected << " component(s), but found " << found
                                                      << " component(s)";
  return tarn::success();
}
