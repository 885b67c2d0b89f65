// Uniquing of the SPIR-V types (equal parameters give the identical type),
// the packed image parameters, and the once-only body of identified structs.
#include "TypeTestSupport.h"

#include <tuple>
#include <vector>

namespace vexo::spirv::test {
namespace {

using MemberDecoration = StructType::MemberDecorationInfo;
using StructDecoration = StructType::StructDecorationInfo;

// Adds nothing to the shared fixture; it only gives these tests a suite of their own.
class TypeStorageTest : public SPIRVTypeTest {};

// Holds two separately built types and whether they must be the same one. Comparing the handles
// compares identity, not structure, so `same` is true only if the second `get` found what the
// first one created.
struct IdentityCase {
  const char *what;
  Type first, second;
  bool same;
};

TEST_F(TypeStorageTest, EqualParametersGiveTheIdenticalType) {
  ImageTypeParameters image{f32(), Dim::Dim2D, ImageDepthInfo::NoDepth, ImageArrayedInfo::NonArrayed,
                            ImageSamplingInfo::SingleSampled, ImageSamplerUseInfo::NeedSampler,
                            ImageFormat::Unknown};
  ImageTypeParameters otherFormat = image;
  // Index 6 is the format, the last of the seven image parameters counted from the element type at
  // 0. The copy differs from `image` in nothing else.
  std::get<6>(otherFormat) = ImageFormat::Rgba32f;
  // Both shapes have 6 elements and the same rank, so only the order of the dimensions tells the
  // tensors apart.
  int64_t shape23[] = {2, 3}, shape32[] = {3, 2};
  // The unequal pairs mostly change a single parameter, so a parameter left out of the uniquing
  // key would show up as one failing row. A stride of 0 means the same as no stride and must not
  // create a second type, whereas a stride of 16 must.
  const IdentityCase cases[] = {
      {"array without stride, with stride 0", ArrayType::get(f32(), 4), ArrayType::get(f32(), 4, 0), true},
      {"array with stride 16", ArrayType::get(f32(), 4), ArrayType::get(f32(), 4, 16), false},
      {"array of another length", ArrayType::get(f32(), 4), ArrayType::get(f32(), 5), false},
      {"runtime array without stride, with 0", RuntimeArrayType::get(i(32)), RuntimeArrayType::get(i(32), 0), true},
      {"runtime array with stride", RuntimeArrayType::get(i(32)), RuntimeArrayType::get(i(32), 4), false},
      {"pointer", ptr(f32()), ptr(f32()), true},
      {"pointer in another storage class", ptr(f32()), ptr(f32(), StorageClass::Private), false},
      {"image", ImageType::get(image), ImageType::get(image), true},
      {"image of another format", ImageType::get(image), ImageType::get(otherFormat), false},
      {"sampled image", SampledImageType::get(ImageType::get(image)), SampledImageType::get(ImageType::get(image)),
       true},
      {"matrix", MatrixType::get(vec(4, f32()), 3), MatrixType::get(vec(4, f32()), 3), true},
      {"matrix of another column count", MatrixType::get(vec(4, f32()), 3), MatrixType::get(vec(4, f32()), 2),
       false},
      {"cooperative matrix",
       CooperativeMatrixType::get(f16(), 16, 8, Scope::Subgroup, CooperativeMatrixUseKHR::MatrixA),
       CooperativeMatrixType::get(f16(), 16, 8, Scope::Subgroup, CooperativeMatrixUseKHR::MatrixA), true},
      {"cooperative matrix of another scope",
       CooperativeMatrixType::get(f16(), 16, 8, Scope::Subgroup, CooperativeMatrixUseKHR::MatrixA),
       CooperativeMatrixType::get(f16(), 16, 8, Scope::Workgroup, CooperativeMatrixUseKHR::MatrixA), false},
      {"cooperative matrix of another use",
       CooperativeMatrixType::get(f16(), 16, 8, Scope::Subgroup, CooperativeMatrixUseKHR::MatrixA),
       CooperativeMatrixType::get(f16(), 16, 8, Scope::Subgroup, CooperativeMatrixUseKHR::MatrixB), false},
      {"cooperative matrix with rows and columns swapped",
       CooperativeMatrixType::get(f16(), 16, 8, Scope::Subgroup, CooperativeMatrixUseKHR::MatrixA),
       CooperativeMatrixType::get(f16(), 8, 16, Scope::Subgroup, CooperativeMatrixUseKHR::MatrixA), false},
      {"tensor", TensorArmType::get(shape23, i(8)), TensorArmType::get(shape23, i(8)), true},
      {"tensor of the transposed shape", TensorArmType::get(shape23, i(8)), TensorArmType::get(shape32, i(8)), false},
      {"tensors with empty shapes", TensorArmType::get({}, i(8)), TensorArmType::get({}, i(8)), true},
      {"sampler", SamplerType::get(&context), SamplerType::get(&context), true},
      {"named barrier", NamedBarrierType::get(&context), NamedBarrierType::get(&context), true},
      {"sampler and named barrier", SamplerType::get(&context), NamedBarrierType::get(&context), false},
  };
  for (const IdentityCase &c : cases) {
    // Two null types compare equal, so without this check a pair whose creation failed would pass
    // as identical.
    ASSERT_TRUE(c.first && c.second) << c.what;
    EXPECT_EQ(c.first == c.second, c.same) << c.what;
  }
}

// A literal struct has no name, so members, offsets, member decorations and struct decorations
// together form its identity. The order in which decorations are given does not count, but their
// values do: Offset 4 and Offset 8 make two types.
TEST_F(TypeStorageTest, LiteralStructsAreIdentifiedByTheirWholeBody) {
  Type members[] = {f32(), i(32)};
  // Each entry is the member index, the decoration and its value. A decoration without a value
  // carries a unit attribute.
  MemberDecoration ab[] = {{0, Decoration::NonWritable, unit()}, {1, Decoration::Offset, int32(4)}};
  MemberDecoration ba[] = {{1, Decoration::Offset, int32(4)}, {0, Decoration::NonWritable, unit()}};
  MemberDecoration otherValue[] = {{0, Decoration::NonWritable, unit()}, {1, Decoration::Offset, int32(8)}};
  StructDecoration blockFirst[] = {{Decoration::Block, unit()}, {Decoration::CPacked, unit()}};
  StructDecoration blockLast[] = {{Decoration::CPacked, unit()}, {Decoration::Block, unit()}};
  uint32_t offsets[] = {0, 4};

  StructType plain = StructType::get(members);
  EXPECT_EQ(StructType::get(members, {}, ab, blockFirst), StructType::get(members, {}, ba, blockLast));
  EXPECT_NE(StructType::get(members, {}, ab), StructType::get(members, {}, otherValue));
  // Offsets are a parameter of their own: the struct with {0, 4} differs from the one given no
  // offsets, though the members are the same.
  EXPECT_NE(plain, StructType::get(members, offsets));
  EXPECT_EQ(StructType::get(members, offsets), StructType::get(members, offsets));
  EXPECT_NE(plain, StructType::get({f32()}));

  // The stored decorations are the sorted ones.
  tarn::SmallVector<MemberDecoration, 2> stored;
  // `ba` lists member 1 first, yet the entries read back as 0, then 1. This sorting is what lets
  // the two orders above meet in one type.
  StructType::get(members, {}, ba).getMemberDecorations(stored);
  // Stops the test here if entries are missing, since the lines below index into the vector.
  ASSERT_EQ(stored.size(), 2u);
  EXPECT_EQ(stored[0].memberIndex, 0u);
  EXPECT_EQ(stored[1].memberIndex, 1u);
}

// The name alone identifies such a struct within its context. It can be used before it has a body,
// and then reports no elements and no offsets.
TEST_F(TypeStorageTest, IdentifiedStructsAreIdentifiedByName) {
  StructType node = StructType::getIdentified(&context, "Node");
  EXPECT_TRUE(node.isIdentified());
  EXPECT_EQ(node.getIdentifier(), "Node");
  EXPECT_EQ(node.getNumElements(), 0u);
  EXPECT_FALSE(node.hasOffset());
  EXPECT_NE(node, StructType::getIdentified(&context, "Other"));
  EXPECT_NE(node, StructType::getEmpty(&context));

  ASSERT_TRUE(tarn::succeeded(node.trySetBody({f32()}, {}, {}, {})));
  // Setting the body changes the struct in place. The name still leads to the same type, and the
  // handle taken before the body was set sees the new member.
  EXPECT_EQ(StructType::getIdentified(&context, "Node"), node);
  EXPECT_EQ(node.getNumElements(), 1u);

  // An identified struct never equals a literal one, even with its body.
  EXPECT_NE(node, StructType::get({f32()}));
  EXPECT_FALSE(StructType::get({f32()}).isIdentified());
  EXPECT_EQ(StructType::get({f32()}).getIdentifier(), "");
}

// Setting an equal body again succeeds and changes nothing, while any differing body is refused.
// After the first refusal, which replaces everything, each call alters just one part, so offsets,
// member decorations and struct decorations are each shown to be compared.
TEST_F(TypeStorageTest, IdentifiedStructBodyIsSetOnce) {
  StructType node = StructType::getIdentified(&context, "Node");
  Type members[] = {f32(), ptr(node, StorageClass::StorageBuffer)};
  uint32_t offsets[] = {0, 8};
  MemberDecoration decorations[] = {{0, Decoration::NonWritable, unit()}, {1, Decoration::Offset, int32(8)}};
  StructDecoration block[] = {{Decoration::Block, unit()}};
  ASSERT_TRUE(tarn::succeeded(node.trySetBody(members, offsets, decorations, block)));
  EXPECT_TRUE(tarn::succeeded(node.trySetBody(members, offsets, decorations, block)));

  // The offset of member 1 appears twice in the body, in the offsets and as a decoration value.
  // Each of these arrays changes one of the two from 8 to 16 and is tried with the other left at
  // 8.
  uint32_t otherOffsets[] = {0, 16};
  MemberDecoration otherValue[] = {{0, Decoration::NonWritable, unit()}, {1, Decoration::Offset, int32(16)}};
  EXPECT_TRUE(tarn::failed(node.trySetBody({f32()}, {}, {}, {})));
  EXPECT_TRUE(tarn::failed(node.trySetBody(members, otherOffsets, decorations, block)));
  EXPECT_TRUE(tarn::failed(node.trySetBody(members, {}, decorations, block)));
  EXPECT_TRUE(tarn::failed(node.trySetBody(members, offsets, otherValue, block)));
  EXPECT_TRUE(tarn::failed(node.trySetBody(members, offsets, decorations, {})));

  // The first body stays.
  EXPECT_EQ(node.getNumElements(), 2u);
  EXPECT_EQ(node.getElementType(1), members[1]);
  EXPECT_EQ(node.getMemberOffset(1), std::optional<uint32_t>(8));
  EXPECT_TRUE(node.hasDecoration(Decoration::Block));
  tarn::SmallVector<MemberDecoration, 2> stored;
  node.getMemberDecorations(stored);
  // The decorations were given in sorted order, so the stored ones can be compared with them
  // directly.
  EXPECT_EQ(std::vector<MemberDecoration>(stored.begin(), stored.end()),
            std::vector<MemberDecoration>(std::begin(decorations), std::end(decorations)));
}

TEST_F(TypeStorageTest, BodiesThatCouldNotBeReadBackAreRefused) {
  StructType node = StructType::getIdentified(&context, "Node");
  Type members[] = {f32(), i(32)};
  // One offset for two members: there must be either none or one for each.
  uint32_t oneOffset[] = {0};
  // With two members the valid indices are 0 and 1, so 2 is the first one past the end.
  MemberDecoration pastTheEnd[] = {{2, Decoration::NonWritable, unit()}};
  // `get` reports a refused body as a null type, `trySetBody` as a failure.
  EXPECT_FALSE(StructType::get(members, oneOffset));
  EXPECT_FALSE(StructType::get(members, {}, pastTheEnd));
  EXPECT_TRUE(tarn::failed(node.trySetBody(members, oneOffset, {}, {})));
  EXPECT_TRUE(tarn::failed(node.trySetBody(members, {}, pastTheEnd, {})));
  // Nothing was set by the refused bodies.
  EXPECT_TRUE(tarn::succeeded(node.trySetBody({i(8)}, {}, {}, {})));
}

// A composite of a null type is the caller's fault: a fatal error that says
// so, not a crash on the null.
TEST_F(TypeStorageTest, CompositesOfANullTypeEndWithAMessage) {
  // EXPECT_DEATH runs the statement in a child process and matches the text against its error
  // output, so the test itself goes on to the next line.
  EXPECT_DEATH((void)PointerType::get(Type(), StorageClass::Function), "PointerType::get: the pointee type is a null type");
  EXPECT_DEATH((void)ArrayType::get(Type(), 4), "ArrayType::get: the element type is a null type");
  EXPECT_DEATH((void)RuntimeArrayType::get(Type()), "RuntimeArrayType::get: the element type is a null type");
  EXPECT_DEATH((void)MatrixType::get(Type(), 2), "MatrixType::get: the column type is a null type");
  EXPECT_DEATH((void)SampledImageType::get(Type()), "SampledImageType::get: the image type is a null type");
  // A struct member, at any place, through either `get` and for a body.
  const Type nullLast[] = {f32(), Type()}, nullFirst[] = {Type(), f32()};
  EXPECT_DEATH((void)StructType::get(nullLast), "StructType::get: a member type is a null type");
  // This overload takes the context from the first member, so the null check has to come before
  // that member is used. With the null last, the check has to reach beyond the first member.
  EXPECT_DEATH((void)StructType::get(nullFirst), "StructType::get: a member type is a null type");
  EXPECT_DEATH((void)StructType::get(&context, nullFirst), "StructType::get: a member type is a null type");
  StructType node = StructType::getIdentified(&context, "Node");
  EXPECT_DEATH((void)node.trySetBody(nullLast, {}, {}, {}), "StructType::trySetBody: a member type is a null type");
}

// A struct that contained itself by value would have no finite size, so by-value nesting is
// refused at any depth. A pointer ends the search, because what it points to is not part of the
// struct.
TEST_F(TypeStorageTest, StructRefersToItselfThroughPointersOnly) {
  StructType node = StructType::getIdentified(&context, "Node");
  StructType holder = StructType::getIdentified(&context, "Holder");
  // `holder` is completed while `node` still has no body; this is allowed, since `node` does not
  // lead back to `holder`.
  ASSERT_TRUE(tarn::succeeded(holder.trySetBody({i(32), node}, {}, {}, {})));
  const Type byValue[] = {node, ArrayType::get(node, 2), RuntimeArrayType::get(node), StructType::get({f32(), node}),
                          holder};
  for (Type member : byValue) {
    EXPECT_TRUE(node.isHeldByValueIn({member})) << print(member);
    // Each refusal must leave `node` without a body. Had one of these calls set it, the valid body
    // at the end of the test would be refused as a different one.
    EXPECT_TRUE(tarn::failed(node.trySetBody({f32(), member}, {}, {}, {}))) << print(member);
  }
  Type behindPointer = ArrayType::get(ptr(node), 2);
  // Element 0 of `holder` is its i32, not `node`, so neither type in this list holds `node` by
  // value.
  EXPECT_FALSE(node.isHeldByValueIn({behindPointer, holder.getElementType(0)}));
  EXPECT_TRUE(tarn::succeeded(node.trySetBody({behindPointer}, {}, {}, {})));
}

// The body of a literal struct is fixed when it is created. Even the very body it already has is
// refused, unlike for an identified struct, where repeating the body succeeds.
TEST_F(TypeStorageTest, LiteralStructBodyCannotBeSet) {
  StructType literal = StructType::get({f32()});
  EXPECT_TRUE(tarn::failed(literal.trySetBody({f32()}, {}, {}, {})));
  EXPECT_TRUE(tarn::failed(StructType::getEmpty(&context).trySetBody({}, {}, {}, {})));
}

TEST_F(TypeStorageTest, MemberlessStructs) {
  // Without members the context cannot come from the first one.
  EXPECT_FALSE(StructType::get(tarn::ArrayRef<Type>()));

  StructType empty = StructType::getEmpty(&context);
  EXPECT_FALSE(empty.isIdentified());
  EXPECT_EQ(empty.getNumElements(), 0u);
  EXPECT_EQ(StructType::get(&context, {}), empty);
  EXPECT_EQ(StructType::getIdentified(&context, ""), empty);
  StructDecoration block[] = {{Decoration::Block, unit()}};
  // Without members or offsets, the Block decoration alone is enough to make this a different type
  // from `empty`.
  StructType decorated = StructType::get(&context, {}, {}, {}, block);
  EXPECT_NE(decorated, empty);
  EXPECT_TRUE(decorated.hasDecoration(Decoration::Block));

  // With a name, `getEmpty` also settles the body as empty, which `getIdentified` alone does not.
  // Asking again therefore returns the same struct, but setting a member later fails.
  StructType fresh = StructType::getEmpty(&context, "Fresh");
  ASSERT_TRUE(fresh);
  EXPECT_EQ(fresh, StructType::getIdentified(&context, "Fresh"));
  EXPECT_EQ(StructType::getEmpty(&context, "Fresh"), fresh);
  EXPECT_TRUE(tarn::failed(fresh.trySetBody({f32()}, {}, {}, {})));

  StructType full = StructType::getIdentified(&context, "Full");
  ASSERT_TRUE(tarn::succeeded(full.trySetBody({f32()}, {}, {}, {})));
  // "Full" already has one member, so it cannot become empty; the result is a null type and the
  // existing body stays.
  EXPECT_FALSE(StructType::getEmpty(&context, "Full"));
  EXPECT_EQ(full.getNumElements(), 1u);
}

// The parameters are stored packed, so the cases combine different values in neighbouring fields.
// A field that was too narrow or overlapped another would read back changed.
TEST_F(TypeStorageTest, ImageParametersReadBackUnchanged) {
  using Params = ImageTypeParameters;
  const Params cases[] = {
      {f32(), Dim::Dim1D, ImageDepthInfo::NoDepth, ImageArrayedInfo::NonArrayed, ImageSamplingInfo::SingleSampled,
       ImageSamplerUseInfo::SamplerUnknown, ImageFormat::Unknown},
      {i(32), Dim::SubpassData, ImageDepthInfo::DepthUnknown, ImageArrayedInfo::Arrayed,
       ImageSamplingInfo::MultiSampled, ImageSamplerUseInfo::NoSampler, ImageFormat::R8ui},
      {ui(64), Dim::Cube, ImageDepthInfo::IsDepth, ImageArrayedInfo::NonArrayed, ImageSamplingInfo::MultiSampled,
       ImageSamplerUseInfo::NeedSampler, ImageFormat::R64i},
      {f16(), Dim::Buffer, ImageDepthInfo::NoDepth, ImageArrayedInfo::Arrayed, ImageSamplingInfo::SingleSampled,
       ImageSamplerUseInfo::NoSampler, ImageFormat::Rgba32f},
  };
  for (const Params &params : cases) {
    ImageType image = ImageType::get(params);
    Params readBack{image.getElementType(), image.getDim(),           image.getDepthInfo(),
                    image.getArrayedInfo(), image.getSamplingInfo(),  image.getSamplerUseInfo(),
                    image.getImageFormat()};
    EXPECT_TRUE(readBack == params) << print(image);
  }
}

// Only the column type and the column count are given. Four rows follow from the length of
// vector<4xf32>, and the element type f32 comes from the same vector.
TEST_F(TypeStorageTest, MatrixRowsComeFromTheColumnType) {
  MatrixType matrix = MatrixType::get(vec(4, f32()), 3);
  EXPECT_EQ(matrix.getNumRows(), 4u);
  EXPECT_EQ(matrix.getNumColumns(), 3u);
  EXPECT_EQ(matrix.getColumnType(), vec(4, f32()));
  EXPECT_EQ(matrix.getElementType(), f32());
  EXPECT_EQ(MatrixType::get(vec(4, f32()), 3), matrix);
}

TEST_F(TypeStorageTest, StructsAreUniquedPerContext) {
  VEXOContext other;
  // The fixture loads the dialect into its own context only; a second context needs it loaded
  // before SPIR-V types can be created there.
  other.loadDialect<SPIRVDialect>();
  // The same name in two contexts gives two unrelated structs, so giving one a body would not
  // affect the other.
  StructType here = StructType::getIdentified(&context, "Node");
  StructType there = StructType::getIdentified(&other, "Node");
  EXPECT_NE(here, there);
  EXPECT_EQ(there.getContext(), &other);
}

} // namespace
} // namespace vexo::spirv::test
