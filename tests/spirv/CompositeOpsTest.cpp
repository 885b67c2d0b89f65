// The composite operations through their API: the extract and insert
// builders from a list of indices, the construction that the folding creates
// and its operand group, the inference of the dynamic vector operations, the
// property hooks of `indices` and `components` (conversion, parsed
// dictionaries, adaptors, bytecode) and the generic builders' fatal ends.
#include "ConstraintTestSupport.h"
#include "OpTestSupport.h"
#include "PropertyTestSupport.h"

#include "spirv/SPIRVOpsBase.h"
#include "spirv/SPIRVConstantOps.h.inc"
#include "spirv/SPIRVStructureOps.h.inc"
#include "spirv/SPIRVCastAndCompositeOps.h.inc"

#include "vexo/IR/Builders.h"
#include "vexo/IR/Verifier.h"

#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <utility>
#include <vector>

using namespace vexo;
using namespace vexo::spirv;
using namespace vexo::spirv::test;

namespace {

class CompositeOpsTest : public ::testing::Test, public IRFixture<> {
protected:
  CompositeOpsTest() : b(getContext()) {
    Operation *module = parse("spirv.module Logical GLSL450 {\n"
                              "  spirv.func @f() \"None\" {\n"
                              "    spirv.Return\n"
                              "  }\n"
                              "}");
    function = tarn::cast<FuncOp>(find(module, "spirv.func"));
    b.setInsertionPoint(&function.getBody().front().back());
  }

  Location loc() { return UnknownLoc::get(getContext()); }
  Location fileLoc(unsigned column) { return FileLineColLoc::get(getContext(), "built.vexo", 3, column); }
  Value value(const std::string &text) { return UndefOp::create(b, loc(), type(text)).getResult(); }
  static Values values(OperandRange range) { return Values(range.begin(), range.end()); }

  OpBuilder b;
  FuncOp function;
};

//===----------------------------------------------------------------------===//
// spirv.CompositeExtract and spirv.CompositeInsert
//===----------------------------------------------------------------------===//

TEST_F(CompositeOpsTest, ExtractBuilderGivesTheTypeThePathReaches) {
  const struct {
    const char *composite;
    std::vector<int32_t> indices;
    const char *reached;
  } cases[] = {
      {"!spirv.array<4 x vector<3xf32>>", {1, 2}, "f32"},
      {"!spirv.array<4 x vector<3xf32>>", {3}, "vector<3xf32>"},
      {"!spirv.struct<(f32, !spirv.matrix<2 x vector<2xf16>>)>", {1, 1}, "vector<2xf16>"},
      {"!spirv.rtarray<i8>", {-7}, "i8"},
      {"!spirv.coopmatrix<8x8xf32, Subgroup, MatrixA>", {1000}, "f32"},
      {"!spirv.arm.tensor<2x3xi16>", {5}, "i16"},
  };
  ImplicitLocOpBuilder implicit(loc(), b);
  for (const auto &c : cases) {
    SCOPED_TRACE(c.composite);
    Value composite = value(c.composite);
    auto extract = CompositeExtractOp::create(b, loc(), composite, c.indices);
    auto implicitExtract = CompositeExtractOp::create(implicit, composite, c.indices);
    EXPECT_EQ(extract.getType(), type(c.reached));
    EXPECT_EQ(implicitExtract.getType(), type(c.reached));
    EXPECT_EQ(extract.getIndices(), b.getI32ArrayAttr(c.indices));
    EXPECT_EQ(extract.getComposite(), composite);
    EXPECT_EQ(verifyErrors(extract), Strings{});
  }
}

TEST_F(CompositeOpsTest, ExtractBuilderOnARefusedPathReportsOnceAndBuildsAnEmptyOperation) {
  Value composite = value("vector<4xf32>");
  clear();
  auto extract = CompositeExtractOp::create(b, fileLoc(7), composite, {4});
  EXPECT_EQ(errors(), Strings{"index 4 out of bounds for 'vector<4xf32>'"});
  EXPECT_EQ(errorColumns(), std::vector<unsigned>{7});
  EXPECT_EQ(extract->getNumOperands(), 0u);
  EXPECT_EQ(extract->getNumResults(), 0u);
  EXPECT_FALSE(extract.getProperties().indices);
  EXPECT_EQ(extract->getLoc(), fileLoc(7));
  // Verification refuses what the builder left.
  EXPECT_EQ(verifyErrors(extract), Strings{"'spirv.CompositeExtract' op requires one result"});
  extract->erase();
}

TEST_F(CompositeOpsTest, InsertBuilderTakesTheCompositeTypeWithoutWalking) {
  Value object = value("f32");
  Value composite = value("!spirv.array<4 x vector<3xf32>>");
  clear();
  auto insert = CompositeInsertOp::create(b, loc(), object, composite, {1, 2});
  EXPECT_EQ(insert.getType(), composite.getType());
  EXPECT_EQ(values(insert->getOperands()), (Values{object, composite}));
  EXPECT_EQ(insert.getIndices(), b.getI32ArrayAttr({1, 2}));
  EXPECT_EQ(verifyErrors(insert), Strings{});
  // A path out of bounds is left to verification.
  auto outside = CompositeInsertOp::create(b, loc(), object, composite, {9});
  EXPECT_EQ(errors(), Strings{});
  EXPECT_EQ(outside.getType(), composite.getType());
  EXPECT_EQ(verifyErrors(outside), Strings{"index 9 out of bounds for '!spirv.array<4 x vector<3xf32>>'"});
}

TEST_F(CompositeOpsTest, PropertyConversionMessages) {
  const struct {
    const char *op;
    Conversion convert;
    const char *attribute;
    const char *error; // null: the conversion succeeds
  } cases[] = {
      {"extract", conversionOf<CompositeExtractOp>(), "[1 : i32]", "expected DictionaryAttr to set properties"},
      {"extract", conversionOf<CompositeExtractOp>(), "{indices = 1 : i32}",
       "Invalid attribute `indices` in property conversion: 1 : i32"},
      {"extract", conversionOf<CompositeExtractOp>(), "{}", nullptr},
      {"insert", conversionOf<CompositeInsertOp>(), "{indices = \"x\"}",
       "Invalid attribute `indices` in property conversion: \"x\""},
      {"insert", conversionOf<CompositeInsertOp>(), "{indices = [1 : i64]}", nullptr},
      {"shuffle", conversionOf<VectorShuffleOp>(), "1 : i32", "expected DictionaryAttr to set properties"},
      {"shuffle", conversionOf<VectorShuffleOp>(), "{components = {}}",
       "Invalid attribute `components` in property conversion: {}"},
      {"shuffle", conversionOf<VectorShuffleOp>(), "{components = []}", nullptr},
      // The parsed dictionary of the generic form names what is missing
      // and what is unknown.
      {"extract parsed", parsedConversionOf<CompositeExtractOp>(), "{}",
       "expected key entry for indices in DictionaryAttr to set Properties."},
      {"extract parsed", parsedConversionOf<CompositeExtractOp>(), "{indices = [0 : i32], extra = 1 : i32}",
       "unknown key 'extra' when parsing properties dictionary"},
      {"insert parsed", parsedConversionOf<CompositeInsertOp>(), "{indices = 2 : i32}",
       "Invalid attribute `indices` in property conversion: 2 : i32"},
      {"insert parsed", parsedConversionOf<CompositeInsertOp>(), "{indices = [0 : i32]}", nullptr},
  };
  for (const auto &c : cases) {
    SCOPED_TRACE(std::string(c.op) + " " + c.attribute);
    Attribute attr = this->attr(c.attribute);
    clear();
    auto emitError = [&]() { return vexo::emitError(loc()); };
    tarn::LogicalResult converted = c.convert(attr, emitError);
    EXPECT_EQ(tarn::succeeded(converted), c.error == nullptr);
    EXPECT_EQ(errors(), c.error ? Strings{c.error} : Strings{});
  }
}

TEST_F(CompositeOpsTest, InherentIndicesAndComponentsRoundTripThroughAttributes) {
  ArrayAttr indices = b.getI32ArrayAttr({1, 0});
  CompositeExtractOp::Properties prop;
  CompositeExtractOp::setInherentAttr(prop, "indices", indices);
  EXPECT_EQ(prop.indices, indices);
  EXPECT_EQ(CompositeExtractOp::getInherentAttr(getContext(), prop, "indices"), std::optional<Attribute>(indices));
  EXPECT_FALSE(CompositeExtractOp::getInherentAttr(getContext(), prop, "components"));
  Attribute asAttr = CompositeExtractOp::getPropertiesAsAttr(getContext(), prop);
  EXPECT_EQ(asAttr, b.getDictionaryAttr({b.getNamedAttr("indices", indices)}));
  // Another kind clears the property.
  CompositeExtractOp::setInherentAttr(prop, "indices", b.getI32IntegerAttr(1));
  EXPECT_FALSE(prop.indices);
  EXPECT_FALSE(CompositeExtractOp::getPropertiesAsAttr(getContext(), prop));

  VectorShuffleOp::Properties shuffle;
  VectorShuffleOp::setInherentAttr(shuffle, "components", indices);
  EXPECT_EQ(shuffle.components, indices);
  EXPECT_EQ(VectorShuffleOp::getPropertiesAsAttr(getContext(), shuffle),
            b.getDictionaryAttr({b.getNamedAttr("components", indices)}));
}

TEST_F(CompositeOpsTest, AdaptorsCheckThePropertyWithTheOperationNameWrittenOut) {
  ArrayAttr wide = b.getArrayAttr({b.getI64IntegerAttr(1)});
  const struct {
    const char *name;
    std::function<tarn::LogicalResult(ArrayAttr)> verify;
    const char *missing;
    const char *refused;
  } cases[] = {
      {"extract",
       [&](ArrayAttr attr) {
         CompositeExtractOp::Properties prop;
         prop.indices = attr;
         return CompositeExtractOpAdaptor(ValueRange{}, DictionaryAttr(), prop).verify(loc());
       },
       "'spirv.CompositeExtract' op requires attribute 'indices'",
       "'spirv.CompositeExtract' op attribute 'indices' failed to satisfy constraint: 32-bit integer array attribute"},
      {"insert",
       [&](ArrayAttr attr) {
         CompositeInsertOp::Properties prop;
         prop.indices = attr;
         return CompositeInsertOpAdaptor(ValueRange{}, DictionaryAttr(), prop).verify(loc());
       },
       "'spirv.CompositeInsert' op requires attribute 'indices'",
       "'spirv.CompositeInsert' op attribute 'indices' failed to satisfy constraint: 32-bit integer array attribute"},
      {"shuffle",
       [&](ArrayAttr attr) {
         VectorShuffleOp::Properties prop;
         prop.components = attr;
         return VectorShuffleOpAdaptor(ValueRange{}, DictionaryAttr(), prop).verify(loc());
       },
       "'spirv.VectorShuffle' op requires attribute 'components'",
       "'spirv.VectorShuffle' op attribute 'components' failed to satisfy constraint: 32-bit integer array "
       "attribute"},
  };
  for (const auto &c : cases) {
    SCOPED_TRACE(c.name);
    clear();
    EXPECT_TRUE(tarn::failed(c.verify(ArrayAttr())));
    EXPECT_TRUE(tarn::failed(c.verify(wide)));
    EXPECT_TRUE(tarn::succeeded(c.verify(b.getI32ArrayAttr({}))));
    EXPECT_EQ(errors(), (Strings{c.missing, c.refused}));
  }
}

TEST_F(CompositeOpsTest, BytecodeReadsAnArrayOfIndicesOnly) {
  OperationState state(loc(), CompositeExtractOp::getOperationName());
  OneAttributeReader notAnArray(b.getI32IntegerAttr(1));
  clear();
  EXPECT_TRUE(tarn::failed(CompositeExtractOp::readProperties(notAnArray, state)));
  EXPECT_EQ(errors().size(), 1u);

  ArrayAttr indices = b.getI32ArrayAttr({2});
  OperationState good(loc(), CompositeInsertOp::getOperationName());
  OneAttributeReader array(indices);
  ASSERT_TRUE(tarn::succeeded(CompositeInsertOp::readProperties(array, good)));
  EXPECT_EQ(good.getOrAddProperties<CompositeInsertOp::Properties>().indices, indices);
}

//===----------------------------------------------------------------------===//
// spirv.CompositeConstruct
//===----------------------------------------------------------------------===//

// As the folding creates and reads it.
TEST_F(CompositeOpsTest, ConstructCreatedFromATypeAndConstituents) {
  Values constituents = {value("f32"), value("vector<2xf32>"), value("f32")};
  Type vec4 = type("vector<4xf32>");
  auto construct = CompositeConstructOp::create(b, loc(), vec4, ValueRange(tarn::ArrayRef<Value>(constituents)));
  EXPECT_EQ(construct.getType(), vec4);
  EXPECT_EQ(values(construct->getOperands()), constituents);
  EXPECT_EQ(construct.getQYTOperandIndexAndLength(0), (std::pair<unsigned, unsigned>(0, 3)));
  EXPECT_EQ(values(construct.getConstituents()), constituents);
  EXPECT_EQ(construct->getNextNode(), &function.getBody().front().back());
  EXPECT_EQ(verifyErrors(construct), Strings{});

  auto empty = CompositeConstructOp::create(b, loc(), type("!spirv.struct<()>"), ValueRange{});
  EXPECT_EQ(empty.getQYTOperandIndexAndLength(0), (std::pair<unsigned, unsigned>(0, 0)));
  EXPECT_EQ(verifyErrors(empty), Strings{});

  CompositeConstructOpAdaptor adaptor(construct);
  EXPECT_EQ(adaptor.getQYTOperandIndexAndLength(0), (std::pair<unsigned, unsigned>(0, 3)));
}

//===----------------------------------------------------------------------===//
// spirv.VectorExtractDynamic and spirv.VectorInsertDynamic
//===----------------------------------------------------------------------===//

TEST_F(CompositeOpsTest, DynamicOperationsInferTheirResult) {
  Value vector = value("vector<4xf16>");
  Value index = value("i32");
  Value component = value("f16");
  auto extract = VectorExtractDynamicOp::create(b, loc(), vector, index);
  EXPECT_EQ(extract.getType(), type("f16"));
  auto insert = VectorInsertDynamicOp::create(b, loc(), vector, component, index);
  EXPECT_EQ(insert.getType(), vector.getType());
  EXPECT_EQ(values(insert->getOperands()), (Values{vector, component, index}));
  EXPECT_EQ(verifyErrors(extract), Strings{});
  EXPECT_EQ(verifyErrors(insert), Strings{});

  tarn::SmallVector<Type, 1> inferred;
  ASSERT_TRUE(tarn::succeeded(inferOn<VectorExtractDynamicOp>(ValueRange{vector, index}, inferred)));
  EXPECT_EQ(inferred, (tarn::SmallVector<Type, 1>{type("f16")}));
  // An operand that is no vector fails the inference instead of being read
  // as one; no operand at all fails too. Neither reports.
  Value scalar = value("f32");
  clear();
  EXPECT_TRUE(tarn::failed(inferOn<VectorExtractDynamicOp>(ValueRange{scalar, index}, inferred)));
  EXPECT_TRUE(tarn::failed(inferOn<VectorExtractDynamicOp>(ValueRange{}, inferred)));
  EXPECT_TRUE(tarn::failed(inferOn<VectorInsertDynamicOp>(ValueRange{}, inferred)));
  EXPECT_EQ(inferred.size(), 1u);
  EXPECT_EQ(errors(), Strings{});
  ASSERT_TRUE(tarn::succeeded(inferOn<VectorInsertDynamicOp>(ValueRange{vector, component, index}, inferred)));
  EXPECT_EQ(inferred, (tarn::SmallVector<Type, 1>{vector.getType()}));
}

using CompositeOpsDeathTest = CompositeOpsTest;

TEST_F(CompositeOpsDeathTest, InferringGenericBuildersEndTheProcessWithoutOperands) {
  EXPECT_DEATH((void)VectorExtractDynamicOp::create(b, loc(), ValueRange{}), "Failed to infer result type\\(s\\)\\.");
  EXPECT_DEATH((void)VectorInsertDynamicOp::create(b, loc(), ValueRange{}, EmptyProperties()),
               "Failed to infer result type\\(s\\)\\.");
  Value scalar = value("f32");
  EXPECT_DEATH((void)VectorExtractDynamicOp::create(b, loc(), ValueRange{scalar, value("i32")}),
               "Failed to infer result type\\(s\\)\\.");
}

TEST_F(CompositeOpsDeathTest, GenericBuildersRefuseAttributesThatAreNoProperties) {
  Value vector = value("vector<2xf32>");
  NamedAttribute indices[] = {b.getNamedAttr("indices", b.getI32IntegerAttr(0))};
  EXPECT_DEATH((void)CompositeExtractOp::create(b, loc(), TypeRange{b.getF32Type()}, ValueRange{vector}, indices),
               "Property conversion failed\\.");
  EXPECT_DEATH((void)CompositeInsertOp::create(b, loc(), TypeRange{vector.getType()},
                                               ValueRange{value("f32"), vector}, indices),
               "Property conversion failed\\.");
  NamedAttribute components[] = {b.getNamedAttr("components", b.getStringAttr("0"))};
  EXPECT_DEATH((void)VectorShuffleOp::create(b, loc(), TypeRange{vector.getType()}, ValueRange{vector, vector},
                                             components),
               "Property conversion failed\\.");
}

} // namespace
