// The requirement walkers: which extension and capability lists a type
// appends, in which order, and how often, with and without a storage class.
#include "TypeTestSupport.h"

#include <optional>
#include <string>
#include <vector>

namespace vexo::spirv::test {
namespace {

// Each appended list as its keywords, alternatives in their order.
using Lists = std::vector<std::vector<std::string>>;

// Callers spell out EnumT because it cannot be deduced through the conversion from SmallVector to
// ArrayRef. The nesting is kept: two lists of one keyword each stay two entries and are not
// flattened into one. An empty result therefore means that nothing was appended at all.
template <typename EnumT> Lists keywords(tarn::ArrayRef<tarn::ArrayRef<EnumT>> lists) {
  Lists result;
  for (tarn::ArrayRef<EnumT> list : lists) {
    std::vector<std::string> names;
    for (EnumT value : list)
      names.push_back(stringifyEnum(value).str());
    result.push_back(names);
  }
  return result;
}

// Starts each walk from an empty vector, so the result is exactly what this one call appended, in
// its order. The cast requires a type of the SPIR-V type hierarchy; the tests' builtin scalars and
// vectors count as such.
Lists capabilitiesOf(Type type, std::optional<StorageClass> storage = std::nullopt) {
  tarn::SmallVector<tarn::ArrayRef<Capability>, 4> lists;
  tarn::cast<SPIRVType>(type).getCapabilities(lists, storage);
  return keywords<Capability>(lists);
}

Lists extensionsOf(Type type, std::optional<StorageClass> storage = std::nullopt) {
  tarn::SmallVector<tarn::ArrayRef<Extension>, 4> lists;
  tarn::cast<SPIRVType>(type).getExtensions(lists, storage);
  return keywords<Extension>(lists);
}

// One row of a table. In the expected lists, {{"A", "B"}} is a single requirement that either
// keyword meets, while {{"A"}, {"B"}} is two requirements that both hold. The comparison is exact,
// so order and repeats matter, and {} expects that nothing is appended.
struct RequirementCase {
  std::string what;
  Type type;
  // The storage class handed to the walk from outside, as if the type were reached through it;
  // empty when the type stands alone.
  std::optional<StorageClass> storage;
  Lists capabilities;
  Lists extensions;
};

class TypeRequirementTest : public SPIRVTypeTest {
protected:
  // Takes the sampler use third, since nearly every case sets it, whereas the parameter tuple
  // wants it sixth, just before the format. Depth is fixed to NoDepth, so no case here says
  // anything about depth images.
  ImageType image(Type element, Dim dim, ImageSamplerUseInfo use,
                  ImageArrayedInfo arrayed = ImageArrayedInfo::NonArrayed,
                  ImageSamplingInfo sampling = ImageSamplingInfo::SingleSampled,
                  ImageFormat format = ImageFormat::Unknown) {
    return ImageType::get({element, dim, ImageDepthInfo::NoDepth, arrayed, sampling, use, format});
  }
  // Shape, scope and use are fixed, so differences between the cooperative matrix cases come from
  // the element type alone.
  CooperativeMatrixType coop(Type element) {
    return CooperativeMatrixType::get(element, 8, 8, Scope::Subgroup, CooperativeMatrixUseKHR::MatrixAcc);
  }

  // Walks each type twice, once for capabilities and once for extensions, with separate lists. The
  // checks are EXPECT, so a failing row does not hide the rows after it; `what` names the row in
  // the failure text.
  void check(const std::vector<RequirementCase> &cases) {
    for (const RequirementCase &c : cases) {
      EXPECT_EQ(capabilitiesOf(c.type, c.storage), c.capabilities) << c.what;
      EXPECT_EQ(extensionsOf(c.type, c.storage), c.extensions) << c.what;
    }
  }
};

constexpr std::optional<StorageClass> kNone = std::nullopt;

// A storage class with an access capability for the width replaces the type's own capability
// instead of adding to it: i16 alone needs Int16, in a storage buffer only
// StorageBuffer16BitAccess. Where there is none, the type's own stays, as for i64 in a storage
// buffer or i16 in a function. Extensions behave differently: bf16 in a storage buffer keeps
// SPV_KHR_bfloat16 and then gains SPV_KHR_16bit_storage.
TEST_F(TypeRequirementTest, ScalarsByWidthAndStorageClass) {
  check({
      {"f32", f32(), kNone, {}, {}},
      {"i1", i(1), kNone, {}, {}},
      {"i32 in a storage buffer", i(32), StorageClass::StorageBuffer, {}, {}},
      {"i8", i(8), kNone, {{"Int8"}}, {}},
      {"i16", i(16), kNone, {{"Int16"}}, {}},
      {"ui64", ui(64), kNone, {{"Int64"}}, {}},
      {"f16", f16(), kNone, {{"Float16"}}, {}},
      {"f64", f64(), kNone, {{"Float64"}}, {}},
      {"i16 in a storage buffer", i(16), StorageClass::StorageBuffer, {{"StorageBuffer16BitAccess"}},
       {{"SPV_KHR_16bit_storage"}}},
      {"i8 in a storage buffer", i(8), StorageClass::StorageBuffer, {{"StorageBuffer8BitAccess"}},
       {{"SPV_KHR_8bit_storage"}}},
      {"i8 in a uniform", i(8), StorageClass::Uniform, {{"UniformAndStorageBuffer8BitAccess"}},
       {{"SPV_KHR_8bit_storage"}}},
      {"i16 in a uniform", si(16), StorageClass::Uniform, {{"StorageUniform16"}}, {{"SPV_KHR_16bit_storage"}}},
      {"i8 in a push constant", i(8), StorageClass::PushConstant, {{"StoragePushConstant8"}},
       {{"SPV_KHR_8bit_storage"}}},
      {"f16 in a push constant", f16(), StorageClass::PushConstant, {{"StoragePushConstant16"}},
       {{"SPV_KHR_16bit_storage"}}},
      // Input and output have an access capability for 16 bits only.
      {"i8 as input", i(8), StorageClass::Input, {{"Int8"}}, {}},
      {"f16 as output", f16(), StorageClass::Output, {{"StorageInputOutput16"}}, {{"SPV_KHR_16bit_storage"}}},
      {"i64 in a storage buffer", i(64), StorageClass::StorageBuffer, {{"Int64"}}, {}},
      {"i16 in a function", i(16), StorageClass::Function, {{"Int16"}}, {}},
      {"bf16", bf16(), kNone, {{"BFloat16TypeKHR"}}, {{"SPV_KHR_bfloat16"}}},
      {"bf16 in a storage buffer", bf16(), StorageClass::StorageBuffer, {{"StorageBuffer16BitAccess"}},
       {{"SPV_KHR_bfloat16"}, {"SPV_KHR_16bit_storage"}}},
      {"f8E5M2", f8E5M2(), kNone, {{"Float8EXT"}}, {{"SPV_EXT_float8"}}},
      {"f8E4M3FN in a push constant", f8E4M3FN(), StorageClass::PushConstant, {{"StoragePushConstant8"}},
       {{"SPV_EXT_float8"}, {"SPV_KHR_8bit_storage"}}},
  });
}

// The element's lists come first, then those of the composite. For vector<8xf16> that is Float16,
// then Vector16; a vector of 4 adds nothing of its own, and neither does a sized array. A
// cooperative matrix adds one more capability for bf16 and f8E4M3FN elements, but no further
// extension for it.
TEST_F(TypeRequirementTest, CompositesAddTheirOwnListsAfterTheirParts) {
  int64_t shape[] = {2, 2};
  check({
      {"vector<16xf32>", vec(16, f32()), kNone, {{"Vector16"}}, {}},
      {"vector<4xi64>", vec(4, i(64)), kNone, {{"Int64"}}, {}},
      {"vector<8xf16>", vec(8, f16()), kNone, {{"Float16"}, {"Vector16"}}, {}},
      {"array of i16", ArrayType::get(i(16), 4), kNone, {{"Int16"}}, {}},
      {"runtime array of f32", RuntimeArrayType::get(f32()), kNone, {{"Shader"}}, {}},
      {"runtime array of f16", RuntimeArrayType::get(f16()), kNone, {{"Float16"}, {"Shader"}}, {}},
      {"matrix of vector<4xf32>", MatrixType::get(vec(4, f32()), 3), kNone, {{"Matrix"}}, {}},
      {"matrix of vector<2xf64>", MatrixType::get(vec(2, f64()), 2), kNone, {{"Float64"}, {"Matrix"}}, {}},
      {"cooperative matrix of bf16", coop(bf16()), kNone,
       {{"BFloat16TypeKHR"}, {"CooperativeMatrixKHR"}, {"BFloat16CooperativeMatrixKHR"}},
       {{"SPV_KHR_bfloat16"}, {"SPV_KHR_cooperative_matrix"}}},
      {"cooperative matrix of f8E4M3FN", coop(f8E4M3FN()), kNone,
       {{"Float8EXT"}, {"CooperativeMatrixKHR"}, {"Float8CooperativeMatrixEXT"}},
       {{"SPV_EXT_float8"}, {"SPV_KHR_cooperative_matrix"}}},
      {"cooperative matrix of f32", coop(f32()), kNone, {{"CooperativeMatrixKHR"}}, {{"SPV_KHR_cooperative_matrix"}}},
      {"tensor of i8", TensorArmType::get(shape, i(8)), kNone, {{"Int8"}, {"TensorsARM"}}, {{"SPV_ARM_tensors"}}},
      {"named barrier", NamedBarrierType::get(&context), kNone, {{"NamedBarrier"}}, {}},
      {"sampler", SamplerType::get(&context), kNone, {}, {}},
  });
}

// A known sampler use narrows the alternatives: an unknown use of a 1-D image accepts Image1D or
// Sampled1D, NeedSampler leaves Sampled1D and NoSampler leaves Image1D. The rect case keeps both
// alternatives even with NoSampler. In the R64i case Int64ImageEXT is expected twice, because
// equal lists appended within one image are not merged.
TEST_F(TypeRequirementTest, ImagesByDimSamplerUseAndFormat) {
  using Use = ImageSamplerUseInfo;
  check({
      {"1-D, sampler unknown", image(f32(), Dim::Dim1D, Use::SamplerUnknown), kNone, {{"Image1D", "Sampled1D"}}, {}},
      {"1-D, sampled", image(f32(), Dim::Dim1D, Use::NeedSampler), kNone, {{"Sampled1D"}}, {}},
      {"1-D, storage", image(f32(), Dim::Dim1D, Use::NoSampler), kNone, {{"Image1D"}}, {}},
      {"2-D", image(f32(), Dim::Dim2D, Use::NoSampler), kNone, {}, {}},
      {"2-D multisampled arrayed storage",
       image(f32(), Dim::Dim2D, Use::NoSampler, ImageArrayedInfo::Arrayed, ImageSamplingInfo::MultiSampled), kNone,
       {{"StorageImageMultisample"}, {"ImageMSArray"}}, {}},
      {"2-D multisampled arrayed sampled",
       image(f32(), Dim::Dim2D, Use::NeedSampler, ImageArrayedInfo::Arrayed, ImageSamplingInfo::MultiSampled), kNone,
       {{"ImageMSArray"}}, {}},
      {"3-D", image(f32(), Dim::Dim3D, Use::NeedSampler), kNone, {}, {}},
      {"cube", image(f32(), Dim::Cube, Use::NeedSampler), kNone, {{"Shader"}}, {}},
      {"cube arrayed", image(f32(), Dim::Cube, Use::NeedSampler, ImageArrayedInfo::Arrayed), kNone,
       {{"Shader"}, {"ImageCubeArray"}}, {}},
      {"rect", image(f32(), Dim::Rect, Use::NoSampler), kNone, {{"ImageRect", "SampledRect"}}, {}},
      {"buffer, sampled", image(f32(), Dim::Buffer, Use::NeedSampler), kNone, {{"SampledBuffer"}}, {}},
      {"buffer, storage", image(f32(), Dim::Buffer, Use::NoSampler), kNone, {{"ImageBuffer"}}, {}},
      {"buffer, sampler unknown", image(f32(), Dim::Buffer, Use::SamplerUnknown), kNone,
       {{"ImageBuffer", "SampledBuffer"}}, {}},
      {"subpass data", image(f32(), Dim::SubpassData, Use::NoSampler), kNone, {{"InputAttachment"}}, {}},
      // The dim's list, then the format's, then the element type's.
      {"1-D of f16, Rg16f",
       image(f16(), Dim::Dim1D, Use::NoSampler, ImageArrayedInfo::NonArrayed, ImageSamplingInfo::SingleSampled,
             ImageFormat::Rg16f),
       kNone, {{"Image1D"}, {"StorageImageExtendedFormats"}, {"Float16"}}, {}},
      {"2-D of i64, R64i",
       image(i(64), Dim::Dim2D, Use::NoSampler, ImageArrayedInfo::NonArrayed, ImageSamplingInfo::SingleSampled,
             ImageFormat::R64i),
       kNone, {{"Int64ImageEXT"}, {"Int64ImageEXT"}, {"Int64"}}, {{"SPV_EXT_shader_image_int64"}}},
      {"sampled image of a 1-D image", SampledImageType::get(image(f32(), Dim::Dim1D, Use::NeedSampler)), kNone,
       {{"Sampled1D"}}, {}},
  });
}

// The pointee is walked before the pointer adds its own lists, so Shader and the storage buffer
// extension come after those of the struct's members. Pointers in Function and Input add nothing
// themselves; what these cases expect comes from the i16 behind them.
TEST_F(TypeRequirementTest, PointersSetTheStorageClassOfTheirPointee) {
  StructType mixed = StructType::get({i(8), i(16)});
  check({
      {"pointer to a struct of i8 and i16 in a storage buffer", ptr(mixed, StorageClass::StorageBuffer), kNone,
       {{"StorageBuffer8BitAccess"}, {"StorageBuffer16BitAccess"}, {"Shader"}},
       {{"SPV_KHR_8bit_storage"},
        {"SPV_KHR_16bit_storage"},
        {"SPV_KHR_storage_buffer_storage_class", "SPV_KHR_variable_pointers"}}},
      // The pointer's own storage class applies inside it, whatever the
      // caller said.
      {"pointer to i16 in a function, reached from a storage buffer", ptr(i(16), StorageClass::Function),
       StorageClass::StorageBuffer, {{"Int16"}}, {}},
      {"pointer to i16 in an input", ptr(i(16), StorageClass::Input), kNone, {{"StorageInputOutput16"}},
       {{"SPV_KHR_16bit_storage"}}},
  });
}

// Visits are remembered by the pair of type and storage class, not by the lists they append. Two
// i8 members are one uniqued type and give Int8 once, while i8 and ui8 are different types and
// give it twice. The i16 in the last case is visited once alone and once in Uniform, hence both
// Int16 and StorageUniform16.
TEST_F(TypeRequirementTest, EachTypeAndStorageClassIsVisitedOnce) {
  check({
      {"struct of two i8", StructType::get({i(8), i(8)}), kNone, {{"Int8"}}, {}},
      {"struct of i8 and ui8", StructType::get({i(8), ui(8)}), kNone, {{"Int8"}, {"Int8"}}, {}},
      {"struct of an i16 and a pointer to another", StructType::get({i(16), ptr(i(16), StorageClass::Uniform)}),
       kNone, {{"Int16"}, {"StorageUniform16"}, {"Shader"}}, {{"SPV_KHR_16bit_storage"}}},
  });
}

TEST_F(TypeRequirementTest, SelfReferentialStructWalkEnds) {
  StructType node = StructType::getIdentified(&context, "Node");
  // The struct must exist by name before its body can mention it, which is why the body is set in
  // a second step. ASSERT, because a struct without a body would leave the walk no cycle to end.
  ASSERT_TRUE(tarn::succeeded(node.trySetBody({i(16), ptr(node, StorageClass::StorageBuffer)}, {}, {}, {})));
  // Node and its pointer are each seen once without a storage class and
  // once in the storage buffer.
  EXPECT_EQ(capabilitiesOf(node), (Lists{{"Int16"}, {"StorageBuffer16BitAccess"}, {"Shader"}, {"Shader"}}));
  // One list fewer than the capabilities, since the first i16, seen without a storage class, needs
  // no extension. The two equal lists at the end come from the two visits of the pointer, the
  // inner visit finishing first.
  EXPECT_EQ(extensionsOf(node),
            (Lists{{"SPV_KHR_16bit_storage"},
                   {"SPV_KHR_storage_buffer_storage_class", "SPV_KHR_variable_pointers"},
                   {"SPV_KHR_storage_buffer_storage_class", "SPV_KHR_variable_pointers"}}));
}

TEST_F(TypeRequirementTest, WalkersOnlyAppend) {
  // `lists` refers to this array without copying its elements, so the array has to outlive it.
  static const Capability earlier[] = {Capability::Kernel};
  tarn::SmallVector<tarn::ArrayRef<Capability>, 4> lists;
  lists.push_back(earlier);
  // Each call keeps its own record of visited types. The second walk therefore appends Int8 again,
  // although a repeat inside a single walk would be skipped, and neither call clears or inspects
  // the entry that was there before.
  SPIRVType::castFrom(i(8)).getCapabilities(lists);
  SPIRVType::castFrom(i(8)).getCapabilities(lists);
  EXPECT_EQ(keywords<Capability>(lists), (Lists{{"Kernel"}, {"Int8"}, {"Int8"}}));
  // The same list is the same static data each time.
  EXPECT_EQ(lists[1].data(), lists[2].data());
}

} // namespace
} // namespace vexo::spirv::test
