// The matrix, cooperative-matrix and dot-product operations through their
// API: the builders that take the stride from a constant, the alignment
// interface, the inferring builders, and the availability of every
// operation (the dot products' by the factor type).
#include "ConstraintTestSupport.h"
#include "OpTestSupport.h"

#include "spirv/SPIRVOpsBase.h"
#include "spirv/SPIRVMatrixOps.h.inc"

#include "vexo/IR/Builders.h"
#include "vexo/IR/Verifier.h"
#include "vexo/Interfaces/AlignmentAttrInterface.h"

#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <vector>

using namespace vexo;
using namespace vexo::spirv;
using namespace vexo::spirv::test;

namespace {

// The shapes fit a multiply-add: 16x8 times 8x16 gives 16x16, which is the accumulator's shape.
// The accumulator holds i32 while the factors hold i8. Changing one shape means changing the
// others, or the verified multiply-adds below would be refused.
const char *const kMatrixA = "!spirv.coopmatrix<16x8xi8, Subgroup, MatrixA>";
const char *const kMatrixB = "!spirv.coopmatrix<8x16xi8, Subgroup, MatrixB>";
const char *const kMatrixAcc = "!spirv.coopmatrix<16x16xi32, Subgroup, MatrixAcc>";

class MatrixOpsTest : public FunctionBodyFixture {
protected:
  // Uses the same type for the attribute and the result, so the two agree. The text has to name an
  // integer type, because the value is made with getIntegerAttr.
  ConstantOp constant(const std::string &text, int64_t number) {
    Type t = type(text);
    return ConstantOp::create(b, loc(), t, b.getIntegerAttr(t, number));
  }
  MemoryAccessAttr access(MemoryAccess bits) { return MemoryAccessAttr::get(getContext(), bits); }
  // The format that goes with a scalar i32 factor, read as four 8-bit parts. Vector factors are
  // built with a null attribute instead.
  PackedVectorFormatAttr packed() {
    return PackedVectorFormatAttr::get(getContext(), PackedVectorFormat::PackedVectorFormat4x8Bit);
  }

};

//===----------------------------------------------------------------------===//
// Cooperative matrices
//===----------------------------------------------------------------------===//

TEST_F(MatrixOpsTest, StrideFromConstantBuildersTakeTheConstantsResult) {
  // The pointee is i32 while the matrix holds i8 elements. The load and the store below verify all
  // the same, so the two types need not match.
  Value pointer = value("!spirv.ptr<i32, StorageBuffer>");
  Value object = value(kMatrixA);
  // The constant's type is not looked at: an f32 stride is built and then
  // refused by the stride's constraint.
  ConstantOp stride = constant("i32", 16);
  // In this overload the constant comes before the layout, and no memory operand or alignment can
  // be given. The general overload used in the next test takes the stride as a Value after the
  // layout.
  auto load = KHRCooperativeMatrixLoadOp::create(b, loc(), type(kMatrixA), pointer, stride,
                                                 CooperativeMatrixLayoutKHR::ColumnMajor);
  // The builder must use the constant's own result as the operand, not a copy of the constant or
  // its number.
  EXPECT_EQ(load.getStride(), stride.getResult());
  EXPECT_EQ(load.getPointer(), pointer);
  EXPECT_EQ(load.getResult().getType(), type(kMatrixA));
  EXPECT_EQ(load.getMatrixLayout(), CooperativeMatrixLayoutKHR::ColumnMajor);
  EXPECT_EQ(load.getMemoryOperand(), std::nullopt);
  EXPECT_EQ(load.getAlignment(), std::nullopt);
  EXPECT_EQ(verifyErrors(load), Strings{});

  ImplicitLocOpBuilder implicit(loc(), b);
  // The same shortcut for a store through an implicit location. A store has no result type to
  // pass; the matrix is an operand, placed after the pointer.
  auto store = KHRCooperativeMatrixStoreOp::create(implicit, pointer, object, stride,
                                                   CooperativeMatrixLayoutKHR::RowMajor);
  EXPECT_EQ(store.getStride(), stride.getResult());
  EXPECT_EQ(store.getObject(), object);
  EXPECT_FALSE(store.getMemoryOperandAttr());
  EXPECT_FALSE(store.getAlignmentAttr());
  EXPECT_EQ(verifyErrors(store), Strings{});

  // Built by hand because constant() makes integer attributes only.
  ConstantOp floatStride = ConstantOp::create(b, loc(), b.getF32Type(), b.getF32FloatAttr(1.0f));
  auto refused = KHRCooperativeMatrixLoadOp::create(b, loc(), type(kMatrixA), pointer, floatStride,
                                                    CooperativeMatrixLayoutKHR::RowMajor);
  // Checked before verification to show that the builder accepted the f32 value. The refusal that
  // follows names operand #1, the stride, since the pointer is operand #0.
  EXPECT_EQ(refused.getStride(), floatStride.getResult());
  EXPECT_EQ(verifyErrors(refused), Strings{"'spirv.KHR.CooperativeMatrixLoad' op operand #1 must be 8/16/32/64-bit "
                                           "integer, but got 'f32'"});
}

// Follows one load and one store through their states: no alignment, a matching pair of Aligned
// and 16, then for the load an alignment without the Aligned bit, and finally neither. The steps
// build on each other, so their order matters.
TEST_F(MatrixOpsTest, AlignmentInterfaceAndAccessors) {
  Value pointer = value("!spirv.ptr<i32, StorageBuffer>");
  Value stride = constant("i32", 4).getResult();
  // The null attributes leave both optional parts unset, which the interface must report as an
  // empty alignment and not as some default value.
  auto load = KHRCooperativeMatrixLoadOp::create(b, loc(), type(kMatrixA), pointer,
                                                 CooperativeMatrixLayoutKHR::RowMajor, stride, MemoryAccessAttr(),
                                                 IntegerAttr());
  auto store = KHRCooperativeMatrixStoreOp::create(b, loc(), pointer, value(kMatrixA),
                                                   CooperativeMatrixLayoutKHR::RowMajor, stride, MemoryAccessAttr(),
                                                   IntegerAttr());
  for (Operation *op : {load.getOperation(), store.getOperation()})
    EXPECT_FALSE(AlignmentAttrOpInterface(op).getMaybeAlign()) << op->getName().getStringRef().str();

  // The Aligned bit and the alignment belong together, so both are set before anything is
  // verified. The load adds Volatile to show that another access bit does not disturb the
  // alignment.
  load.setMemoryOperand(MemoryAccess::Aligned | MemoryAccess::Volatile);
  load.setAlignment(16u);
  store.setMemoryOperand(MemoryAccess::Aligned);
  store.setAlignment(16u);
  for (Operation *op : {load.getOperation(), store.getOperation()}) {
    tarn::MaybeAlign align = AlignmentAttrOpInterface(op).getMaybeAlign();
    // An ASSERT, because the next line dereferences the optional alignment.
    ASSERT_TRUE(align) << op->getName().getStringRef().str();
    EXPECT_EQ(align->value(), 16u);
    EXPECT_EQ(verifyErrors(op), Strings{});
  }
  // The setter takes a plain number, but the attribute it stores must be the 32-bit integer one
  // that a builder caller would pass.
  EXPECT_EQ(load.getAlignmentAttr(), b.getI32IntegerAttr(16));
  EXPECT_EQ(load.getMemoryOperand(), MemoryAccess::Aligned | MemoryAccess::Volatile);

  // Clearing the memory operand leaves an alignment that no text can show.
  load.setMemoryOperand(std::nullopt);
  // The setter itself raises nothing, and the operation stays in this inconsistent state until the
  // verifier is run. Code that drops the memory operand must therefore drop the alignment as well,
  // as the next step does to make the load valid again.
  EXPECT_FALSE(load.getMemoryOperandAttr());
  EXPECT_EQ(verifyErrors(load), Strings{"'spirv.KHR.CooperativeMatrixLoad' op found alignment attribute for "
                                        "non-'Aligned' memory operand"});
  load.setAlignment(std::nullopt);
  EXPECT_FALSE(load.getAlignmentAttr());
  EXPECT_EQ(verifyErrors(load), Strings{});
}

TEST_F(MatrixOpsTest, LengthAndMultiplyAddInferTheirResults) {
  Type matrix = type(kMatrixAcc);
  // The matrix type is an attribute here, not an operand, and the result is i32 whatever that type
  // is. The two builders differ in taking a Type or a ready TypeAttr.
  auto length = KHRCooperativeMatrixLengthOp::create(b, loc(), matrix);
  EXPECT_EQ(length.getResult().getType(), b.getI32Type());
  EXPECT_EQ(length.getCooperativeMatrixType(), matrix);
  EXPECT_EQ(length.getCooperativeMatrixTypeAttr(), TypeAttr::get(matrix));
  // A vector is no cooperative matrix, so this operation exists for its builder and getter checks
  // and is left out of the verify loop below.
  auto fromAttr = KHRCooperativeMatrixLengthOp::create(b, loc(), TypeAttr::get(type("vector<4xi32>")));
  EXPECT_EQ(fromAttr.getResult().getType(), b.getI32Type());
  // The getter answers whatever the held type, before verification.
  EXPECT_EQ(fromAttr.getCooperativeMatrixType(), type("vector<4xi32>"));

  // The second factor is called bm because b is the fixture's builder.
  Value a = value(kMatrixA), bm = value(kMatrixB), c = value(kMatrixAcc);
  auto plain = KHRCooperativeMatrixMulAddOp::create(b, loc(), a, bm, c);
  // The result type comes from the third operand, the accumulator. Taking it from a factor would
  // give a 16x8 or 8x16 matrix of i8 instead of 16x16 of i32.
  EXPECT_EQ(plain.getResult().getType(), c.getType());
  EXPECT_FALSE(plain.getMatrixOperandsAttr());
  auto signedOps = KHRCooperativeMatrixMulAddOp::create(
      b, loc(), a, bm, c,
      CooperativeMatrixOperandsKHRAttr::get(getContext(), CooperativeMatrixOperandsKHR::ASigned |
                                                              CooperativeMatrixOperandsKHR::BSigned));
  EXPECT_EQ(signedOps.getResult().getType(), c.getType());
  EXPECT_EQ(signedOps.getMatrixOperands(),
            CooperativeMatrixOperandsKHR::ASigned | CooperativeMatrixOperandsKHR::BSigned);
  // Clearing through the setter removes the attribute entirely, giving the same state as the
  // builder call without matrix operands. The operation is verified afterwards in that state.
  signedOps.setMatrixOperands(std::nullopt);
  EXPECT_FALSE(signedOps.getMatrixOperandsAttr());
  for (Operation *op : {length.getOperation(), plain.getOperation(), signedOps.getOperation()})
    EXPECT_EQ(verifyErrors(op), Strings{}) << op->getName().getStringRef().str();

  // With two operands there is no accumulator to take the type from, so inference must fail and
  // not fall back on a factor.
  tarn::SmallVector<Type, 1> inferred;
  EXPECT_TRUE(tarn::failed(inferOn<KHRCooperativeMatrixMulAddOp>(ValueRange{a, bm}, inferred)));
}

//===----------------------------------------------------------------------===//
// Matrix arithmetic and dot products
//===----------------------------------------------------------------------===//

TEST_F(MatrixOpsTest, InferringBuildersTakeTheMatrixOrTheAccumulator) {
  Value matrix = value("!spirv.matrix<3 x vector<2xf32>>"), scalar = value("f32");
  Value coop = value("!spirv.coopmatrix<8x8xf16, Workgroup, MatrixAcc>"), half = value("f16");
  EmptyProperties none;
  // Three ways to build the same operation: separate operands, a range, and a range with
  // properties. In each the result takes the type of operand 0, the matrix, never that of the
  // scalar.
  Operation *built[] = {
      MatrixTimesScalarOp::create(b, loc(), matrix, scalar),
      MatrixTimesScalarOp::create(b, loc(), ValueRange{matrix, scalar}),
      MatrixTimesScalarOp::create(b, loc(), ValueRange{matrix, scalar}, none),
  };
  for (Operation *op : built) {
    EXPECT_EQ(op->getResult(0).getType(), matrix.getType());
    EXPECT_EQ(verifyErrors(op), Strings{});
  }
  // The same rule for a cooperative matrix. The scalar is f16 to match the matrix elements.
  auto coopScaled = MatrixTimesScalarOp::create(b, loc(), coop, half);
  EXPECT_EQ(coopScaled.getResult().getType(), coop.getType());
  EXPECT_EQ(verifyErrors(coopScaled), Strings{});

  // The accumulator is deliberately wider than anything in the factors: an i64 result can only
  // have come from it, not from vector<4xi8>.
  Value factors = value("vector<4xi8>"), wide = value("i64");
  auto accumulated = SDotAccSatOp::create(b, loc(), factors, factors, wide, PackedVectorFormatAttr());
  EXPECT_EQ(accumulated.getResult().getType(), wide.getType());
  EXPECT_EQ(verifyErrors(accumulated), Strings{});
  // In the range form the position decides: the third value is the accumulator whose type becomes
  // the result type.
  auto fromRange = UDotAccSatOp::create(b, loc(), ValueRange{factors, factors, wide});
  EXPECT_EQ(fromRange.getResult().getType(), wide.getType());
  // A result type given apart from the accumulator must still be its type.
  auto mismatched = SUDotAccSatOp::create(b, loc(), b.getI64Type(), factors, factors, value("i32"),
                                          PackedVectorFormatAttr());
  EXPECT_EQ(verifyErrors(mismatched), Strings{"'spirv.SUDotAccSat' op failed to verify that all of {accumulator, "
                                              "result} have same type"});
}

TEST_F(MatrixOpsTest, AvailabilityOfTheCooperativeAndMatrixOperations) {
  Value pointer = value("!spirv.ptr<i32, StorageBuffer>");
  Value stride = constant("i32", 4).getResult();
  // A square 2x2 matrix lets one type serve every row: m times m, its transpose, and the outer
  // product of two 2-element vectors all have the type of m.
  Value m = value("!spirv.matrix<2 x vector<2xf32>>"), v = value("vector<2xf32>"), s = value("f32");
  // Given to the load row alone. The load still expects the same lists as the store, which has no
  // memory operand, so these access bits add no requirement of their own. The AccSat bit of the
  // multiply-add adds none either.
  MemoryAccessAttr aligned = access(MemoryAccess::Aligned | MemoryAccess::MakePointerVisible);
  const CapabilityLists matrixCap = {{Capability::Matrix}};
  const CapabilityLists coopCap = {{Capability::CooperativeMatrixKHR}};
  const ExtensionLists coopExt = {{Extension::SPV_KHR_cooperative_matrix}};
  const struct {
    const char *name;
    Operation *op;
    Version min;
    CapabilityLists capabilities;
    ExtensionLists extensions;
  } cases[] = {
      {"load",
       KHRCooperativeMatrixLoadOp::create(b, loc(), type(kMatrixA), pointer, CooperativeMatrixLayoutKHR::ColumnMajor,
                                          stride, aligned, b.getI32IntegerAttr(8)),
       Version::V_1_6, coopCap, coopExt},
      {"store",
       KHRCooperativeMatrixStoreOp::create(b, loc(), pointer, value(kMatrixA), CooperativeMatrixLayoutKHR::RowMajor,
                                           stride, MemoryAccessAttr(), IntegerAttr()),
       Version::V_1_6, coopCap, coopExt},
      {"length", KHRCooperativeMatrixLengthOp::create(b, loc(), type(kMatrixA)), Version::V_1_6, coopCap, coopExt},
      {"multiply-add",
       KHRCooperativeMatrixMulAddOp::create(
           b, loc(), value(kMatrixA), value(kMatrixB), value(kMatrixAcc),
           CooperativeMatrixOperandsKHRAttr::get(getContext(), CooperativeMatrixOperandsKHR::AccSat)),
       Version::V_1_6, coopCap, coopExt},
      {"matrix times matrix", MatrixTimesMatrixOp::create(b, loc(), m.getType(), m, m), Version::V_1_0, matrixCap, {}},
      {"matrix times scalar", MatrixTimesScalarOp::create(b, loc(), m, s), Version::V_1_0, matrixCap, {}},
      {"matrix times vector", MatrixTimesVectorOp::create(b, loc(), v.getType(), m, v), Version::V_1_0, matrixCap, {}},
      {"vector times matrix", VectorTimesMatrixOp::create(b, loc(), v.getType(), v, m), Version::V_1_0, matrixCap, {}},
      {"outer product", OuterProductOp::create(b, loc(), m.getType(), v, v), Version::V_1_0, matrixCap, {}},
      {"transpose", TransposeOp::create(b, loc(), m.getType(), m), Version::V_1_0, matrixCap, {}},
      {"dot f32", DotOp::create(b, loc(), s.getType(), v, v), Version::V_1_0, {}, {}},
      {"dot bf16", DotOp::create(b, loc(), b.getBF16Type(), value("vector<4xbf16>"), value("vector<4xbf16>")),
       Version::V_1_0, {{Capability::BFloat16DotProductKHR}}, {{Extension::SPV_KHR_bfloat16}}},
  };
  for (const auto &c : cases) {
    SCOPED_TRACE(c.name);
    // The requirements are read from the operation instance, not just its class: the two dot rows
    // share DotOp, yet f32 needs nothing while bf16 brings a capability and an extension.
    Requirements r = requirementsOf(c.op);
    EXPECT_EQ(r.minVersion, std::optional<Version>(c.min));
    EXPECT_EQ(r.maxVersion, std::optional<Version>(Version::V_1_6));
    EXPECT_EQ(r.capabilities, c.capabilities);
    EXPECT_EQ(r.extensions, c.extensions);
  }
}

// The second capability list follows the first factor alone; the result and
// the accumulator never change it.
TEST_F(MatrixOpsTest, IntegerDotCapabilitiesFollowTheFactorType) {
  // DotProduct is required by each case, and the second list names the kind of input. For vectors
  // the element width decides, not the length: 3, 4 and 16 elements of 8 bits all give the 4x8Bit
  // capability, while 16-bit and 32-bit elements give InputAll.
  const CapabilityLists packedCaps = {{Capability::DotProduct}, {Capability::DotProductInput4x8BitPacked}};
  const CapabilityLists byteCaps = {{Capability::DotProduct}, {Capability::DotProductInput4x8Bit}};
  const CapabilityLists allCaps = {{Capability::DotProduct}, {Capability::DotProductInputAll}};
  const CapabilityLists dotOnly = {{Capability::DotProduct}};
  const struct {
    const char *factor;
    bool withFormat;
    const char *result;
    CapabilityLists capabilities;
  } cases[] = {
      {"i32", true, "i32", packedCaps},
      {"i32", true, "i64", packedCaps},
      {"vector<4xi8>", false, "i32", byteCaps},
      {"vector<3xi8>", false, "i32", byteCaps},
      {"vector<16xui8>", false, "i32", byteCaps},
      {"vector<4xi16>", false, "i64", allCaps},
      {"vector<2xi32>", false, "i64", allCaps},
      // Unverified: a scalar factor without its format names no input capability.
      {"i32", false, "i32", dotOnly},
  };
  const ExtensionLists extensions = {{Extension::SPV_KHR_integer_dot_product}};
  for (const auto &c : cases) {
    SCOPED_TRACE(std::string(c.factor) + (c.withFormat ? " packed" : "") + " -> " + c.result);
    // The accumulator has the row's result type, because the three AccSat builders infer their
    // result from it while the plain ones are given resultType. All six operations thus end with
    // the same result type.
    Value factor = value(c.factor), accumulator = value(c.result);
    Type resultType = type(c.result);
    PackedVectorFormatAttr format = c.withFormat ? packed() : PackedVectorFormatAttr();
    Operation *ops[] = {
        SDotOp::create(b, loc(), resultType, factor, factor, format),
        SUDotOp::create(b, loc(), resultType, factor, factor, format),
        UDotOp::create(b, loc(), resultType, factor, factor, format),
        SDotAccSatOp::create(b, loc(), factor, factor, accumulator, format),
        SUDotAccSatOp::create(b, loc(), factor, factor, accumulator, format),
        UDotAccSatOp::create(b, loc(), factor, factor, accumulator, format),
    };
    for (Operation *op : ops) {
      // Nothing is verified in this loop. That is what allows the i32 row without a format, for
      // which the query must still answer, with DotProduct alone.
      Requirements r = requirementsOf(op);
      EXPECT_EQ(r.capabilities, c.capabilities) << op->getName().getStringRef().str();
      EXPECT_EQ(r.extensions, extensions);
      EXPECT_EQ(r.minVersion, std::optional<Version>(Version::V_1_0));
      EXPECT_EQ(r.maxVersion, std::optional<Version>(Version::V_1_6));
    }
  }
}

// The trait belongs to the operation class, so passing the same value for both factors does not
// affect the outcome. SUDot reads one factor as signed and the other as unsigned, so swapping them
// changes the product. SDotAccSat has a third operand, the accumulator, which cannot trade places
// with a factor.
TEST_F(MatrixOpsTest, OnlyTheNonAccumulatingSignedAndUnsignedDotsCommute) {
  Value factor = value("vector<4xi8>"), accumulator = value("i32");
  Type i32 = b.getI32Type();
  EXPECT_TRUE(SDotOp::create(b, loc(), i32, factor, factor, PackedVectorFormatAttr())->hasTrait<OpTrait::IsCommutative>());
  EXPECT_TRUE(UDotOp::create(b, loc(), i32, factor, factor, PackedVectorFormatAttr())->hasTrait<OpTrait::IsCommutative>());
  EXPECT_FALSE(
      SUDotOp::create(b, loc(), i32, factor, factor, PackedVectorFormatAttr())->hasTrait<OpTrait::IsCommutative>());
  EXPECT_FALSE(SDotAccSatOp::create(b, loc(), factor, factor, accumulator, PackedVectorFormatAttr())
                   ->hasTrait<OpTrait::IsCommutative>());
}

} // namespace
