// The classification views, element counts and byte sizes, the checked
// constructors with their messages, cloneWith, and struct queries.
#include "TypeTestSupport.h"

#include "vexo/IR/BuiltinTypeInterfaces.h"

#include <functional>
#include <optional>
#include <string>
#include <vector>

namespace vexo::spirv::test {
namespace {

using MemberDecoration = StructType::MemberDecorationInfo;

// The two helpers fix the parameters most tests don't care about, so a row only has to name the
// element type or the shape.
class TypeClassTest : public SPIRVTypeTest {
protected:
  // The 16 x 8 size is relied on further down: the interface test expects the shape {16, 8} from
  // this helper.
  CooperativeMatrixType coop(Type element) {
    return CooperativeMatrixType::get(element, 16, 8, Scope::Subgroup, CooperativeMatrixUseKHR::MatrixA);
  }
  // An empty shape yields the unranked tensor, which is how the tests below spell tensor<*x...>.
  TensorArmType tensor(tarn::ArrayRef<int64_t> shape, Type element) { return TensorArmType::get(shape, element); }
};

// What `expected` answers depends on the table: in the scalar test it stands for both ScalarType
// and SPIRVType, in the dialect type test for CompositeType alone. `what` is printed when a row
// fails, because the loops use EXPECT and run on to the next row.
struct ClassCase {
  std::string what;
  Type type;
  bool expected;
};

TEST_F(TypeClassTest, ScalarsAreTheWidthsSPIRVKnows) {
  // Width alone doesn't decide for floats. f8E4M3FN and f8E4M3 are both 8 bits wide, yet only the
  // first is accepted, and tf32 is refused next to f32. For integers signedness plays no part,
  // while 4 and 128 bits are out.
  const ClassCase cases[] = {
      {"i1", i(1), true},
      {"i8", i(8), true},
      {"si16", si(16), true},
      {"ui32", ui(32), true},
      {"i64", i(64), true},
      {"i4", i(4), false},
      {"i128", i(128), false},
      {"f16", f16(), true},
      {"bf16", bf16(), true},
      {"f32", f32(), true},
      {"f64", f64(), true},
      {"f8E4M3FN", f8E4M3FN(), true},
      {"f8E5M2", f8E5M2(), true},
      {"f8E4M3", Float8E4M3Type::get(&context), false},
      {"tf32", FloatTF32Type::get(&context), false},
      {"f80", Float80Type::get(&context), false},
      {"f128", Float128Type::get(&context), false},
      {"index", b.getIndexType(), false},
  };
  for (const ClassCase &c : cases) {
    EXPECT_EQ(ScalarType::classof(c.type), c.expected) << c.what;
    // For a builtin type that is no vector the two views must agree, so one flag serves both
    // checks.
    EXPECT_EQ(SPIRVType::classof(c.type), c.expected) << c.what;
  }
  // Both of these are SPIR-V types, so a false here shows that ScalarType is narrower than
  // SPIRVType.
  EXPECT_FALSE(ScalarType::classof(vec(4, f32())));
  EXPECT_FALSE(ScalarType::classof(SamplerType::get(&context)));
}

TEST_F(TypeClassTest, VectorsOfValidSizesAndElementsAreComposites) {
  // A vector needs rank 1, a length of 2, 3, 4, 8 or 16 and a valid element. vector<2x2xf32> has
  // four elements in total and still fails on its rank, and vector<4xi4> has a good length but a
  // bad element.
  const ClassCase cases[] = {
      {"vector<2xf32>", vec(2, f32()), true},
      {"vector<3xi1>", vec(3, i(1)), true},
      {"vector<4xbf16>", vec(4, bf16()), true},
      {"vector<8xf16>", vec(8, f16()), true},
      {"vector<16xi8>", vec(16, i(8)), true},
      {"vector<2x!spirv.ptr>", vec(2, ptr(f32())), true},
      {"vector<1xf32>", vec(1, f32()), false},
      {"vector<5xf32>", vec(5, f32()), false},
      {"vector<32xf32>", vec(32, f32()), false},
      {"vector<2x2xf32>", vec({2, 2}, f32()), false},
      {"vector<4xi4>", vec(4, i(4)), false},
      {"vector<4xindex>", vec(4, b.getIndexType()), false},
  };
  for (const ClassCase &c : cases) {
    EXPECT_EQ(CompositeType::classof(c.type), c.expected) << c.what;
    EXPECT_EQ(SPIRVType::classof(c.type), c.expected) << c.what;
    // Holds for the accepted and the refused rows alike: being an invalid vector doesn't turn a
    // type into a scalar.
    EXPECT_FALSE(ScalarType::classof(c.type)) << c.what;
  }
}

TEST_F(TypeClassTest, DialectTypesAreSPIRVTypesAndCompositesByKind) {
  int64_t shape[] = {2, 3};
  ImageType image = ImageType::get({f32(), Dim::Dim2D, ImageDepthInfo::NoDepth, ImageArrayedInfo::NonArrayed,
                                    ImageSamplingInfo::SingleSampled, ImageSamplerUseInfo::NeedSampler,
                                    ImageFormat::Unknown});
  const ClassCase cases[] = {
      {"array", ArrayType::get(f32(), 4), true},
      {"runtime array", RuntimeArrayType::get(f32()), true},
      {"matrix", MatrixType::get(vec(4, f32()), 3), true},
      {"struct", StructType::get({f32()}), true},
      {"identified struct", StructType::getIdentified(&context, "S"), true},
      {"cooperative matrix", coop(f16()), true},
      {"tensor", tensor(shape, i(8)), true},
      {"pointer", ptr(f32()), false},
      {"image", image, false},
      {"sampled image", SampledImageType::get(image), false},
      {"sampler", SamplerType::get(&context), false},
      {"named barrier", NamedBarrierType::get(&context), false},
  };
  // Here `expected` only separates composites from the rest. Each row has to be a SPIR-V type, and
  // none counts as scalar or vector, not even the matrix, whose columns are vectors.
  for (const ClassCase &c : cases) {
    EXPECT_TRUE(SPIRVType::classof(c.type)) << c.what;
    EXPECT_EQ(CompositeType::classof(c.type), c.expected) << c.what;
    EXPECT_FALSE(tarn::cast<SPIRVType>(c.type).isScalarOrVector()) << c.what;
  }
}

TEST_F(TypeClassTest, ScalarOrVectorTakesInvalidWidthsAndSizesToo) {
  // classof refuses i128 and vector<5xf32> in the tables above, yet isScalarOrVector is true for
  // both. It looks at the kind of type and not at its validity, so it can't stand in for classof.
  // index is neither kind and stays false.
  EXPECT_TRUE(SPIRVType::castFrom(i(128)).isScalarOrVector());
  EXPECT_TRUE(SPIRVType::castFrom(vec(5, f32())).isScalarOrVector());
  EXPECT_TRUE(SPIRVType::castFrom(f64()).isScalarOrVector());
  EXPECT_FALSE(SPIRVType::castFrom(b.getIndexType()).isScalarOrVector());
}

TEST_F(TypeClassTest, PointersCanBeVectorElements) {
  // The handler has to exist before getChecked runs, or a message from that call would not be
  // captured.
  CapturingDiagnosticHandler diagnostics(&context);
  VectorType vector = VectorType::getChecked(errorAtUnknown(), {4}, ptr(f32()));
  EXPECT_TRUE(vector);
  EXPECT_TRUE(diagnostics.getMessages().empty());
}

// A count of 0 is ambiguous by itself: the struct without a body has a known count of 0, while
// rows with `known` false also report 0. Callers need hasCompileTimeKnownNumElements to tell them
// apart.
struct CountCase {
  std::string what;
  Type type;
  bool known;
  unsigned count;
};

TEST_F(TypeClassTest, ElementCountsByKind) {
  int64_t shape[] = {2, 3}, dynamic[] = {ShapedType::kDynamic, ShapedType::kDynamic};
  // 65536 * 65536 is 2^32, one more than a 32-bit unsigned can hold. Such a count must be reported
  // as unknown and not be cut down to its low bits.
  int64_t huge[] = {65536, 65536};
  const CountCase cases[] = {
      {"array", ArrayType::get(f32(), 7), true, 7},
      {"struct", StructType::get({f32(), i(8), f16()}), true, 3},
      {"identified struct without body", StructType::getIdentified(&context, "S"), true, 0},
      {"tensor", tensor(shape, i(8)), true, 6},
      {"vector", vec(16, i(8)), true, 16},
      {"matrix through the view: its columns", MatrixType::get(vec(4, f32()), 3), true, 3},
      {"cooperative matrix", coop(f16()), false, 0},
      {"runtime array", RuntimeArrayType::get(f32()), false, 0},
      {"tensor of dynamic shape", tensor(dynamic, f32()), false, 0},
      {"unranked tensor", tensor({}, f32()), false, 0},
      {"tensor of 2^32 elements", tensor(huge, f32()), false, 0},
  };
  for (const CountCase &c : cases) {
    auto composite = tarn::cast<CompositeType>(c.type);
    EXPECT_EQ(composite.hasCompileTimeKnownNumElements(), c.known) << c.what;
    // Asked on the unknown rows too, so getNumElements must answer 0 there instead of failing.
    EXPECT_EQ(composite.getNumElements(), c.count) << c.what;
  }
}

TEST_F(TypeClassTest, MatrixSeenThroughTheViewAndAsItself) {
  // The same matrix gives different answers depending on the handle. The composite view sees 3
  // columns of vector<4xf32>; MatrixType itself sees 4 * 3 = 12 scalars of f32. Code that changes
  // the handle's static type changes the result.
  MatrixType matrix = MatrixType::get(vec(4, f32()), 3);
  auto composite = tarn::cast<CompositeType>(Type(matrix));
  EXPECT_EQ(composite.getNumElements(), 3u);
  EXPECT_EQ(composite.getElementType(0), vec(4, f32()));
  EXPECT_EQ(matrix.getNumElements(), 12u);
  EXPECT_EQ(matrix.getElementType(), f32());
  // The column length comes first, then the number of columns.
  EXPECT_EQ(matrix.getShape(), tarn::ArrayRef<int64_t>({4, 3}));
}

TEST_F(TypeClassTest, CompositeElementTypes) {
  int64_t shape[] = {2};
  StructType structType = StructType::get({f32(), i(8)});
  // The parameter is a plain Type, so each call goes through the composite view and not through
  // the concrete class's own getElementType.
  auto element = [](Type type, unsigned index) { return tarn::cast<CompositeType>(type).getElementType(index); };
  EXPECT_EQ(element(ArrayType::get(i(16), 2), 0), i(16));
  EXPECT_EQ(element(RuntimeArrayType::get(f16()), 0), f16());
  EXPECT_EQ(element(coop(bf16()), 0), bf16());
  EXPECT_EQ(element(vec(3, i(1)), 0), i(1));
  EXPECT_EQ(element(tensor(shape, f64()), 0), f64());
  // Only for a struct does the index select among different types; the rows above hold one element
  // type throughout.
  EXPECT_EQ(element(structType, 1), i(8));
  // A member index past the end has no type.
  EXPECT_FALSE(element(structType, 2));
  // The struct's own accessor must return a null type past the end just as the view does.
  EXPECT_FALSE(structType.getElementType(7));
}

// nullopt means that the type has no size to report, which is different from a size of 0.
struct SizeCase {
  std::string what;
  Type type;
  std::optional<int64_t> size;
};

TEST_F(TypeClassTest, SizesInBytes) {
  int64_t shape[] = {2, 3}, dynamic[] = {ShapedType::kDynamic};
  // The sizes grow by about 2^32 per level: 8 * (2^32 - 1) is near 2^35 and fits, the middle array
  // is near 2^67 and no longer fits in int64_t. The outer array then has to pass on the missing
  // size instead of multiplying a wrapped number.
  Type nested = ArrayType::get(ArrayType::get(ArrayType::get(f64(), UINT32_MAX), UINT32_MAX), UINT32_MAX);
  // An array with a stride takes count * stride, with the last element counted at full stride: 4 *
  // 16 = 64, not 3 * 16 + 4 = 52. The stride doesn't replace a missing element size, so the array
  // of structs has none although its stride is 4. The same goes for i1, which leaves vectors and
  // arrays of it without a size.
  const SizeCase cases[] = {
      {"i8", i(8), 1},
      {"f16", f16(), 2},
      {"f8E5M2", f8E5M2(), 1},
      {"f64", f64(), 8},
      {"i1", i(1), std::nullopt},
      {"vector<3xi32>", vec(3, i(32)), 12},
      {"vector<2xi1>", vec(2, i(1)), std::nullopt},
      {"array<4 x f32>", ArrayType::get(f32(), 4), 16},
      // A stride is the distance between elements.
      {"array<4 x f32, stride=16>", ArrayType::get(f32(), 4, 16), 64},
      {"array<2 x vector<3xf32>, stride=16>", ArrayType::get(vec(3, f32()), 2, 16), 32},
      {"array<3 x i1>", ArrayType::get(i(1), 3), std::nullopt},
      {"array<3 x struct>", ArrayType::get(StructType::get({f32()}), 3, 4), std::nullopt},
      {"array overflowing 64 bits", nested, std::nullopt},
      {"tensor<2x3xi16>", tensor(shape, i(16)), 12},
      {"tensor<?xi16>", tensor(dynamic, i(16)), std::nullopt},
      {"tensor<*xi16>", tensor({}, i(16)), std::nullopt},
      {"struct", StructType::get({f32()}), std::nullopt},
      {"matrix", MatrixType::get(vec(4, f32()), 3), std::nullopt},
      {"pointer", ptr(f32()), std::nullopt},
      {"runtime array", RuntimeArrayType::get(f32()), std::nullopt},
      {"cooperative matrix", coop(f32()), std::nullopt},
      {"sampler", SamplerType::get(&context), std::nullopt},
      {"named barrier", NamedBarrierType::get(&context), std::nullopt},
  };
  for (const SizeCase &c : cases)
    EXPECT_EQ(tarn::cast<SPIRVType>(c.type).getSizeInBytes(), c.size) << c.what;
}

// `build` is a callback so that the construction runs inside the loop, after that row's diagnostic
// handler is in place.
struct CheckCase {
  std::string what;
  std::function<bool()> build;
  std::string message; // empty when the build succeeds
};

TEST_F(TypeClassTest, CheckedConstructorsReportTheFirstFailedCheck) {
  auto image = [&](Dim dim) {
    return ImageType::get({f32(), dim, ImageDepthInfo::NoDepth, ImageArrayedInfo::NonArrayed,
                           ImageSamplingInfo::SingleSampled, ImageSamplerUseInfo::NeedSampler, ImageFormat::Unknown});
  };
  // On failure getChecked returns a null type, which converts to false.
  auto sampled = [&](Type imageType) { return bool(SampledImageType::getChecked(errorAtUnknown(), imageType)); };
  auto matrix = [&](Type column, uint32_t count) {
    return bool(MatrixType::getChecked(errorAtUnknown(), column, count));
  };
  // This runs the checks alone and builds no tensor type. The by-value vector keeps the braced
  // shape alive for the call.
  auto tensorCheck = [&](std::vector<int64_t> shape) {
    return tarn::succeeded(TensorArmType::verifyInvariants(errorAtUnknown(), shape, f32()));
  };
  constexpr int64_t kDyn = ShapedType::kDynamic;
  // Rows that break two rules pin the order of the checks. Five integer columns report the column
  // count, so that is tested before the element type; [?, 0] reports the zero dimension before the
  // mix of dynamic and static. Swapping checks in the verifiers changes these messages.
  const CheckCase cases[] = {
      {"sampled 2-D image", [&] { return sampled(image(Dim::Dim2D)); }, ""},
      {"sampled buffer image", [&] { return sampled(image(Dim::Buffer)); }, "Dim must not be SubpassData or Buffer"},
      {"sampled subpass image", [&] { return sampled(image(Dim::SubpassData)); },
       "Dim must not be SubpassData or Buffer"},
      {"sampled f32", [&] { return sampled(f32()); }, "expected image type"},
      {"matrix of 3 x vector<4xf32>", [&] { return matrix(vec(4, f32()), 3); }, ""},
      {"matrix of 5 columns", [&] { return matrix(vec(4, f32()), 5); }, "matrix can have 2, 3, or 4 columns only"},
      {"matrix of 5 integer columns", [&] { return matrix(vec(4, i(32)), 5); },
       "matrix can have 2, 3, or 4 columns only"},
      {"matrix of integer columns", [&] { return matrix(vec(4, i(32)), 2); },
       "matrix columns must be vectors of floats"},
      {"matrix of scalar columns", [&] { return matrix(f32(), 2); }, "matrix columns must be vectors of floats"},
      {"matrix of rank-2 columns", [&] { return matrix(vec({2, 2}, f32()), 2); }, "matrix columns must be 1D vectors"},
      {"matrix of 8-element columns", [&] { return matrix(vec(8, f32()), 2); },
       "matrix columns must be of size 2, 3, or 4"},
      {"tensor [2, 3]", [&] { return tensorCheck({2, 3}); }, ""},
      {"tensor [?, ?]", [&] { return tensorCheck({kDyn, kDyn}); }, ""},
      {"tensor []", [&] { return tensorCheck({}); }, ""},
      {"tensor [2, 0]", [&] { return tensorCheck({2, 0}); }, "arm.tensor do not support dimensions = 0"},
      {"tensor [?, 0]", [&] { return tensorCheck({kDyn, 0}); }, "arm.tensor do not support dimensions = 0"},
      {"tensor [?, 4]", [&] { return tensorCheck({kDyn, 4}); },
       "arm.tensor shape dimensions must be either fully dynamic or completed shaped"},
  };
  for (const CheckCase &c : cases) {
    // A fresh handler per row keeps messages of one row out of the next.
    CapturingDiagnosticHandler diagnostics(&context);
    bool built = c.build();
    // The empty message doubles as the sign that the build should succeed.
    EXPECT_EQ(built, c.message.empty()) << c.what;
    std::vector<std::string> expected;
    if (!c.message.empty())
      expected.push_back(c.message);
    // Comparing the whole list also catches a second message after the expected one, or a message
    // from a build that succeeded.
    EXPECT_EQ(diagnostics.getMessages(), expected) << c.what;
  }
}

// This predicate is looser than getChecked. It wants a vector of floats and lets length 8 and rank
// 2 through, whereas the constructor refuses such columns with messages of their own. A true here
// doesn't mean that a matrix can be built.
TEST_F(TypeClassTest, MatrixColumnTypes) {
  EXPECT_TRUE(MatrixType::isValidColumnType(vec(4, f32())));
  EXPECT_TRUE(MatrixType::isValidColumnType(vec(8, f16())));
  EXPECT_TRUE(MatrixType::isValidColumnType(vec({2, 2}, f64())));
  EXPECT_FALSE(MatrixType::isValidColumnType(vec(4, i(32))));
  EXPECT_FALSE(MatrixType::isValidColumnType(f32()));
}

TEST_F(TypeClassTest, ShapedTypesThroughTheInterface) {
  int64_t shape[] = {2, 3};
  auto viewOf = [](Type type) { return tarn::cast<ShapedType>(type); };
  ShapedType cooperative = viewOf(coop(f16()));
  EXPECT_EQ(cooperative.getShape(), tarn::ArrayRef<int64_t>({16, 8}));
  EXPECT_EQ(cooperative.getElementType(), f16());
  EXPECT_TRUE(cooperative.hasRank());
  ShapedType matrix = viewOf(MatrixType::get(vec(3, f32()), 2));
  EXPECT_EQ(matrix.getShape(), tarn::ArrayRef<int64_t>({3, 2}));
  EXPECT_EQ(matrix.getElementType(), f32());
  EXPECT_TRUE(viewOf(tensor(shape, i(8))).hasRank());
  // An empty shape means no rank, not a rank of 0.
  EXPECT_FALSE(viewOf(tensor({}, i(8))).hasRank());
  EXPECT_EQ(getElementTypeOrSelf(coop(bf16())), bf16());
  // An array has an element type and a count but doesn't take part in the shaped interface.
  EXPECT_FALSE(tarn::isa<ShapedType>(Type(ArrayType::get(f32(), 2))));
}

TEST_F(TypeClassTest, CloneWith) {
  int64_t shape23[] = {2, 3}, shape45[] = {4, 5}, shape4[] = {4}, negative[] = {-1, 2};
  // Scope and use differ from those of coop(), and the expected types below repeat them, so a
  // clone that dropped either one would compare unequal.
  CooperativeMatrixType cooperative =
      CooperativeMatrixType::get(f16(), 16, 8, Scope::Workgroup, CooperativeMatrixUseKHR::MatrixB);
  EXPECT_EQ(cooperative.cloneWith(std::nullopt, f32()),
            CooperativeMatrixType::get(f32(), 16, 8, Scope::Workgroup, CooperativeMatrixUseKHR::MatrixB));
  EXPECT_EQ(cooperative.cloneWith(tarn::ArrayRef<int64_t>(shape45), f16()),
            CooperativeMatrixType::get(f16(), 4, 5, Scope::Workgroup, CooperativeMatrixUseKHR::MatrixB));
  // A cooperative matrix needs exactly two dimensions here, and neither may be negative; otherwise
  // the clone is a null type.
  EXPECT_FALSE(cooperative.cloneWith(tarn::ArrayRef<int64_t>(shape4), f16()));
  EXPECT_FALSE(cooperative.cloneWith(tarn::ArrayRef<int64_t>(negative), f16()));

  TensorArmType tensorType = tensor(shape23, i(8));
  EXPECT_EQ(tensorType.cloneWith(std::nullopt, f32()), tensor(shape23, f32()));
  // A tensor may change its rank: {2, 3} becomes {4}.
  EXPECT_EQ(tensorType.cloneWith(tarn::ArrayRef<int64_t>(shape4), i(8)), tensor(shape4, i(8)));

  MatrixType matrix = MatrixType::get(vec(4, f32()), 3);
  // The element argument of a matrix clone is a whole column vector, although getElementType
  // answers the scalar. Without a shape it replaces the column type and the count of 3 stays.
  EXPECT_EQ(matrix.cloneWith(std::nullopt, vec(2, f16())), MatrixType::get(vec(2, f16()), 3));
  // With a shape the column length and count come from it, the scalar from
  // the vector given.
  EXPECT_EQ(matrix.cloneWith(tarn::ArrayRef<int64_t>(shape23), vec(4, f64())), MatrixType::get(vec(2, f64()), 3));
  // A bare scalar is no column type, and a shape of one dimension lacks the column count, so both
  // give a null type.
  EXPECT_FALSE(matrix.cloneWith(std::nullopt, f32()));
  EXPECT_FALSE(matrix.cloneWith(tarn::ArrayRef<int64_t>(shape4), vec(4, f32())));
}

TEST_F(TypeClassTest, StructOffsetsAndDecorations) {
  Attribute u = unit();
  // The records are handed over out of member order on purpose of the lookup below: members 2, 0,
  // 1, 1. The Offset value of 8 agrees with offsets[2].
  MemberDecoration records[] = {{2, Decoration::Offset, int32(8)},
                                {0, Decoration::NonWritable, u},
                                {1, Decoration::RelaxedPrecision, u},
                                {1, Decoration::NonReadable, u}};
  StructType::StructDecorationInfo block[] = {{Decoration::Block, u}};
  uint32_t offsets[] = {0, 4, 8};
  StructType structType = StructType::get({f32(), f32(), f32()}, offsets, records, block);

  EXPECT_TRUE(structType.hasOffset());
  EXPECT_EQ(structType.getMemberOffset(2), std::optional<uint32_t>(8));
  // Index 3 is the first one past the end. The next line gets the same nullopt for a valid index,
  // because that struct was built without offsets.
  EXPECT_EQ(structType.getMemberOffset(3), std::nullopt);
  EXPECT_EQ(StructType::get({f32()}).getMemberOffset(0), std::nullopt);
  EXPECT_EQ(structType.getElementTypes().size(), 3u);

  tarn::SmallVector<MemberDecoration, 4> found;
  structType.getMemberDecorations(1, found);
  ASSERT_EQ(found.size(), 2u);
  // Sorted by member index, then decoration.
  EXPECT_EQ(found[0].decoration, Decoration::RelaxedPrecision);
  EXPECT_EQ(found[1].decoration, Decoration::NonReadable);
  // `found` still holds the two records from the call before, so the query has to clear its output
  // and not append to it.
  structType.getMemberDecorations(5, found);
  EXPECT_TRUE(found.empty());
  // Without an index the overload returns the records of all members. The offsets array adds none
  // of its own, which leaves the four given.
  structType.getMemberDecorations(found);
  EXPECT_EQ(found.size(), 4u);

  EXPECT_TRUE(structType.hasDecoration(Decoration::Block));
  // NonWritable sits on member 0, and the struct-level query doesn't look at member records.
  EXPECT_FALSE(structType.hasDecoration(Decoration::NonWritable));
  tarn::SmallVector<StructType::StructDecorationInfo, 1> structDecorations;
  structType.getStructDecorations(structDecorations);
  ASSERT_EQ(structDecorations.size(), 1u);
  EXPECT_EQ(structDecorations[0].decoration, Decoration::Block);
}

TEST_F(TypeClassTest, MemberDecorationsOfABodyInAnyOrder) {
  // A body set through trySetBody keeps its records as given.
  StructType node = StructType::getIdentified(&context, "Node");
  // The two records of member 1 are split by one of member 0. A lookup that relied on sorted
  // records, or stopped at the first other member, would miss the Offset.
  MemberDecoration records[] = {{1, Decoration::NonWritable, unit()}, {0, Decoration::NonReadable, unit()},
                                {1, Decoration::Offset, int32(4)}};
  // The queries below read this body, so the test stops here if it can't be set.
  ASSERT_TRUE(tarn::succeeded(node.trySetBody({f32(), f32()}, {}, records, {})));
  tarn::SmallVector<MemberDecoration, 2> found;
  node.getMemberDecorations(1, found);
  // An ASSERT, because indexing `found` below needs both entries to be there.
  ASSERT_EQ(found.size(), 2u);
  EXPECT_EQ(found[0].decoration, Decoration::NonWritable);
  EXPECT_EQ(found[1].decoration, Decoration::Offset);
}

} // namespace
} // namespace vexo::spirv::test
