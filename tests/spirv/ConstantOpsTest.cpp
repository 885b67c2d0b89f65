// spirv.Constant and spirv.EXT.ConstantCompositeReplicate through their
// API: which types take a constant, zero and one of a type, the names the
// printer suggests, the verifier's word on the value, and availability.
#include "ConstraintTestSupport.h"

#include "spirv/SPIRVAvailability.h"
#include "spirv/SPIRVOpsBase.h"
#include "spirv/SPIRVConstantOps.h.inc"
#include "spirv/SPIRVTypes.h"

#include "vexo/IR/Builders.h"
#include "vexo/IR/Verifier.h"
#include "vexo/Parser/Parser.h"

#include <gtest/gtest.h>

#include <cstring>
#include <memory>
#include <string>
#include <vector>

using namespace vexo;
using namespace vexo::spirv;
using namespace vexo::spirv::test;

namespace {

class ConstantOpsTest : public ::testing::Test, public IRFixture<> {
protected:
  ConstantOpsTest() : b(getContext()) {
    Operation *module = parse("spirv.module Logical GLSL450 {\n}");
    body = &module->getRegion(0).front();
    b.setInsertionPointToEnd(body);
  }

  Location loc() { return UnknownLoc::get(getContext()); }
  Type i(unsigned width) { return b.getIntegerType(width); }
  Type f32() { return b.getF32Type(); }
  VectorType vec(int64_t count, Type element) { return VectorType::get({count}, element); }

  // The name the operation suggests for its result.
  static std::string resultName(ConstantOp op) {
    std::string name;
    op.getAsmResultNames([&](Value, tarn::StringRef suggested) { name = suggested.str(); });
    return name;
  }

  OpBuilder b;
  Block *body = nullptr;
};

TEST_F(ConstantOpsTest, BuildableWithSPIRVScalarsVectorsArraysAndLiteralStructs) {
  struct Case {
    const char *type;
    bool buildable;
  };
  const Case cases[] = {
      {"i32", true},
      {"f16", true},
      {"i1", true},
      {"vector<4xf32>", true},
      {"!spirv.struct<(i32, f32)>", true},
      {"!spirv.array<2 x i32>", true},
      {"!spirv.array<2 x !spirv.struct<pair, (i32)>>", true},
      {"!spirv.struct<pair, (i32)>", false},
      {"!spirv.ptr<i32, Function>", false},
      {"!spirv.rtarray<i32>", false},
      {"!spirv.matrix<2 x vector<2xf32>>", false},
      {"!spirv.coopmatrix<8x16xf32, Subgroup, MatrixA>", false},
      {"!spirv.arm.tensor<4xi32>", false},
      {"!spirv.named_barrier", false},
      {"vector<5xf32>", false},
      {"index", false},
      {"i128", false},
  };
  for (const Case &c : cases) {
    Type type = this->type(c.type);
    ASSERT_TRUE(type) << c.type;
    EXPECT_EQ(ConstantOp::isBuildableWith(type), c.buildable) << c.type;
  }
}

TEST_F(ConstantOpsTest, ZeroAndOneOfIntegersFloatsAndVectors) {
  struct Case {
    Type type;
    Attribute zero, one;
  };
  Type i1 = i(1), i8 = i(8), f64 = b.getF64Type();
  const Case cases[] = {
      {i1, b.getBoolAttr(false), b.getBoolAttr(true)},
      {i8, IntegerAttr::get(i8, 0), IntegerAttr::get(i8, 1)},
      {i(64), IntegerAttr::get(i(64), 0), IntegerAttr::get(i(64), 1)},
      {f64, FloatAttr::get(f64, 0.0), FloatAttr::get(f64, 1.0)},
      {vec(2, i8), DenseElementsAttr::get(vec(2, i8), Attribute(IntegerAttr::get(i8, 0))),
       DenseElementsAttr::get(vec(2, i8), Attribute(IntegerAttr::get(i8, 1)))},
      // A vector of bools gets 1-bit integers, not bool attributes.
      {vec(3, i1), DenseElementsAttr::get(vec(3, i1), Attribute(IntegerAttr::get(i1, 0))),
       DenseElementsAttr::get(vec(3, i1), Attribute(IntegerAttr::get(i1, 1)))},
      {vec(4, f32()), DenseElementsAttr::get(vec(4, f32()), Attribute(FloatAttr::get(f32(), 0.0))),
       DenseElementsAttr::get(vec(4, f32()), Attribute(FloatAttr::get(f32(), 1.0)))},
  };
  for (const Case &c : cases) {
    SCOPED_TRACE(print(c.type));
    ConstantOp zero = ConstantOp::getZero(c.type, loc(), b);
    ConstantOp one = ConstantOp::getOne(c.type, loc(), b);
    ASSERT_TRUE(zero && one);
    EXPECT_EQ(zero.getValue(), c.zero) << print(zero.getValue());
    EXPECT_EQ(one.getValue(), c.one) << print(one.getValue());
    EXPECT_EQ(zero.getConstant().getType(), c.type);
    EXPECT_TRUE(tarn::succeeded(verify(zero.getOperation())));
    EXPECT_TRUE(tarn::succeeded(verify(one.getOperation())));
  }
  // The bool forms are the bool attributes themselves.
  EXPECT_TRUE(tarn::isa<BoolAttr>(ConstantOp::getZero(i1, loc(), b).getValue()));
  EXPECT_FALSE(tarn::isa<BoolAttr>(ConstantOp::getOne(i8, loc(), b).getValue()));
}

TEST_F(ConstantOpsTest, ZeroOfATypeOutsideTheTableBuildsNothing) {
  size_t before = body->getOperations().size();
  EXPECT_FALSE(ConstantOp::getZero(b.getIndexType(), loc(), b));
  EXPECT_FALSE(ConstantOp::getOne(type("!spirv.array<2 x i32>"), loc(), b));
  EXPECT_FALSE(ConstantOp::getZero(vec(2, b.getIndexType()), loc(), b));
  EXPECT_EQ(body->getOperations().size(), before);
}

TEST_F(ConstantOpsTest, CreateStoresTheValueAsItsOnlyProperty) {
  ConstantOp op = ConstantOp::create(b, loc(), i(32), IntegerAttr::get(i(32), 7));
  ASSERT_TRUE(op);
  EXPECT_EQ(op->getName().getStringRef(), "spirv.Constant");
  tarn::ArrayRef<tarn::StringRef> names = ConstantOp::getAttributeNames();
  EXPECT_EQ(std::vector<std::string>(names.begin(), names.end()), std::vector<std::string>{"value"});
  DictionaryAttr discardable = op->getDiscardableAttrDictionary();
  EXPECT_TRUE(!discardable || discardable.empty());
  EXPECT_EQ(print(op->getPropertiesAsAttribute()), "{value = 7 : i32}");
}

// The value property takes every attribute kind (the plumbing test shows
// it); what the value may be is the verifier's to say.
TEST_F(ConstantOpsTest, TheVerifierSaysWhatTheValueMayBe) {
  Operation *op = parse("%0 = \"spirv.Constant\"() <{value = \"text\"}> : () -> i32");
  ASSERT_TRUE(op) << joinedErrors();
  EXPECT_TRUE(tarn::failed(verify(op)));
  EXPECT_EQ(errors(), (std::vector<std::string>{"'spirv.Constant' op cannot have attribute: \"text\""}));
}

TEST_F(ConstantOpsTest, ResultNames) {
  struct Case {
    const char *value;
    const char *name;
  };
  const Case cases[] = {
      {"true", "true"},
      {"false", "false"},
      {"42 : i32", "cst42_i32"},
      {"0 : i64", "cst0_i64"},
      {"-1 : i8", "cst-1_i8"},
      {"255 : i8", "cst-1_i8"},
      {"-1 : si8", "cst-1_si8"},
      {"255 : ui8", "cst255_ui8"},
      {"1.5 : f32", "cst_f32"},
      {"dense<1.0> : vector<4xf16>", "cst_vec_4xf16"},
      {"dense<true> : vector<2xi1>", "cst_vec_2xi1"},
      {"[1 : i32] : !spirv.array<1 x i32>", "cst"},
      {"[1 : i32] : !spirv.struct<(i32)>", "cst"},
  };
  for (const Case &c : cases) {
    Operation *op = parse(std::string("%0 = spirv.Constant ") + c.value);
    ASSERT_TRUE(op) << c.value << ": " << joinedErrors();
    EXPECT_EQ(resultName(tarn::cast<ConstantOp>(op)), c.name) << c.value;
  }
}

TEST_F(ConstantOpsTest, ResultNamesOfUnverifiedConstantsStillFormAName) {
  // An integer value on a float result does not verify; naming it must
  // still work.
  ConstantOp mismatched = ConstantOp::create(b, loc(), f32(), IntegerAttr::get(i(32), 3));
  EXPECT_EQ(resultName(mismatched), "cst3_f32");
  // Integers wider than 64 bits keep every digit.
  tarn::APInt big = tarn::APInt::getSignedMaxValue(128);
  ConstantOp wide = ConstantOp::create(b, loc(), i(128), IntegerAttr::get(i(128), big));
  EXPECT_EQ(resultName(wide), "cst170141183460469231731687303715884105727_i128");
}

TEST_F(ConstantOpsTest, AvailabilityOfTheConstantsAndTheirReplicatedForm) {
  ConstantOp constant = ConstantOp::create(b, loc(), i(32), IntegerAttr::get(i(32), 7));
  EXPECT_TRUE(constant.getCapabilities().empty());
  EXPECT_TRUE(constant.getExtensions().empty());
  EXPECT_EQ(constant.getMinVersion(), Version::V_1_0);
  EXPECT_EQ(constant.getMaxVersion(), Version::V_1_6);

  auto replicate = EXTConstantCompositeReplicateOp::create(b, loc(), vec(2, i(32)), IntegerAttr::get(i(32), 1));
  ASSERT_TRUE(replicate);
  auto query = tarn::cast<QueryCapabilityInterface>(replicate.getOperation());
  auto capabilities = query.getCapabilities();
  ASSERT_EQ(capabilities.size(), 1u);
  EXPECT_EQ(std::vector<Capability>(capabilities[0].begin(), capabilities[0].end()),
            std::vector<Capability>{Capability::ReplicatedCompositesEXT});
  auto extensions = replicate.getExtensions();
  ASSERT_EQ(extensions.size(), 1u);
  EXPECT_EQ(std::vector<Extension>(extensions[0].begin(), extensions[0].end()),
            std::vector<Extension>{Extension::SPV_EXT_replicated_composites});
  EXPECT_EQ(replicate.getMinVersion(), Version::V_1_0);
  EXPECT_EQ(replicate.getMaxVersion(), Version::V_1_6);
}

TEST_F(ConstantOpsTest, ReplicatedValueTypeOfAnArrayIsAnArrayOfItsFirstElement) {
  // The value [1, 2, 3] of i32 reads as !spirv.array<3 x i32> and fills each
  // element of an array of such arrays; only the first element's type counts.
  Type inner = ArrayType::get(i(32), 3);
  Attribute one = IntegerAttr::get(i(32), 1);
  Attribute mixed = b.getArrayAttr({one, FloatAttr::get(f32(), 2.0), one});
  auto op = EXTConstantCompositeReplicateOp::create(b, loc(), ArrayType::get(inner, 2), mixed);
  EXPECT_TRUE(tarn::succeeded(verify(op.getOperation()))) << joinedErrors();
  // An array whose first element has no value type gives none.
  auto untyped = EXTConstantCompositeReplicateOp::create(b, loc(), ArrayType::get(inner, 2),
                                                         b.getArrayAttr({b.getUnitAttr(), one}));
  EXPECT_TRUE(tarn::failed(verify(untyped.getOperation())));
  EXPECT_EQ(errors(), (std::vector<std::string>{"unknown value attribute type"}));
}

} // namespace

// The text may end right after the op's name, in a buffer that holds
// nothing after it (no terminating zero, as a caller's slice of a larger
// text has none): the parser tells the custom form from the generic one by
// the next token, and reads no byte past the text.
TEST_F(ConstantOpsTest, ASpecConstantOperationEndingTheTextIsReadNoFurther) {
  const std::string source = "%0 = spirv.SpecConstantOperation";
  std::unique_ptr<char[]> exact(new char[source.size()]);
  std::memcpy(exact.get(), source.data(), source.size());
  clear();
  Block block;
  EXPECT_TRUE(tarn::failed(
      parseSourceString(tarn::StringRef(exact.get(), source.size()), &block, ParserConfig(getContext()), "t.vexo")));
  EXPECT_EQ(errors(), std::vector<std::string>{"expected 'wraps'"});
}
