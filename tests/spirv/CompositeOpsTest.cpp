// The composite operations through their API: the extract and insert
// builders from a list of indices, the construction that the folding creates
// and its operand group, and the inference of the dynamic vector
// operations.
#include "ConstraintTestSupport.h"
#include "OpTestSupport.h"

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

// Fixture that parses a module with one empty function and leaves the builder inside it. IRFixture
// is a base and so is constructed before b, which needs its context.
class CompositeOpsTest : public ::testing::Test, public IRFixture<> {
protected:
  CompositeOpsTest() : b(getContext()) {
    Operation *module = parse("spirv.module Logical GLSL450 {\n"
                              "  spirv.func @f() \"None\" {\n"
                              "    spirv.Return\n"
                              "  }\n"
                              "}");
    function = tarn::cast<FuncOp>(find(module, "spirv.func"));
    // The last operation of the block is spirv.Return. Inserting before it keeps the terminator
    // last, whatever a test builds.
    b.setInsertionPoint(&function.getBody().front().back());
  }

  Location loc() { return UnknownLoc::get(getContext()); }
  // File and line are fixed and only the column varies, so a test can tell from the column alone
  // which location an error was reported at.
  Location fileLoc(unsigned column) { return FileLineColLoc::get(getContext(), "built.vexo", 3, column); }
  // Each call inserts another spirv.Undef operation at the insertion point, so two calls with the
  // same text give two distinct values. Keep the result in a variable when it has to be compared
  // later.
  Value value(const std::string &text) { return UndefOp::create(b, loc(), type(text)).getResult(); }
  static Values values(OperandRange range) { return Values(range.begin(), range.end()); }

  OpBuilder b;
  FuncOp function;
};

//===----------------------------------------------------------------------===//
// spirv.CompositeExtract and spirv.CompositeInsert
//===----------------------------------------------------------------------===//

TEST_F(CompositeOpsTest, ExtractBuilderGivesTheTypeThePathReaches) {
  // Each index steps one level down. In the first row 1 picks a vector<3xf32> and 2 picks its f32,
  // while {3} alone stops at the vector. In the struct row 1 picks the matrix and the second 1 a
  // column. The last three composites take one index to their element type without a bound check:
  // -7 passes on the runtime array, and 1000 passes on an 8x8 matrix.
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
  // This builder carries the location itself, so its create call takes none. Both forms of create
  // have to deduce the same result type.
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
    // Verification has to agree with the type the builder deduced, including for the rows with
    // unusual indices.
    EXPECT_EQ(verifyErrors(extract), Strings{});
  }
}

TEST_F(CompositeOpsTest, ExtractBuilderOnARefusedPathReportsOnceAndBuildsAnEmptyOperation) {
  Value composite = value("vector<4xf32>");
  // Creating the operand is not part of the check; from here on the list holds only what the
  // extract builder reports.
  clear();
  auto extract = CompositeExtractOp::create(b, fileLoc(7), composite, {4});
  EXPECT_EQ(errors(), Strings{"index 4 out of bounds for 'vector<4xf32>'"});
  // Column 7 shows that the error was reported at the location given to the new operation.
  EXPECT_EQ(errorColumns(), std::vector<unsigned>{7});
  // The builder gives up before it adds operands, result type or indices, yet still returns an
  // operation. Code that calls it with an unchecked path must not expect a result to be there.
  EXPECT_EQ(extract->getNumOperands(), 0u);
  EXPECT_EQ(extract->getNumResults(), 0u);
  EXPECT_FALSE(extract.getProperties().indices);
  EXPECT_EQ(extract->getLoc(), fileLoc(7));
  // Verification refuses what the builder left.
  EXPECT_EQ(verifyErrors(extract), Strings{"'spirv.CompositeExtract' op requires one result"});
  // Takes the malformed operation out of the function again. It has no results, so nothing can
  // still be using it.
  extract->erase();
}

TEST_F(CompositeOpsTest, InsertBuilderTakesTheCompositeTypeWithoutWalking) {
  Value object = value("f32");
  Value composite = value("!spirv.array<4 x vector<3xf32>>");
  clear();
  // The result type is simply that of the composite, so the builder has no need to follow the
  // indices. The object comes before the composite in the operand list.
  auto insert = CompositeInsertOp::create(b, loc(), object, composite, {1, 2});
  EXPECT_EQ(insert.getType(), composite.getType());
  EXPECT_EQ(values(insert->getOperands()), (Values{object, composite}));
  EXPECT_EQ(insert.getIndices(), b.getI32ArrayAttr({1, 2}));
  EXPECT_EQ(verifyErrors(insert), Strings{});
  // A path out of bounds is left to verification.
  auto outside = CompositeInsertOp::create(b, loc(), object, composite, {9});
  // Unlike the extract builder, this one stays silent on a bad path and still gives a complete
  // operation. Index 9 on an array of 4 is refused only once the verifier runs.
  EXPECT_EQ(errors(), Strings{});
  EXPECT_EQ(outside.getType(), composite.getType());
  EXPECT_EQ(verifyErrors(outside), Strings{"index 9 out of bounds for '!spirv.array<4 x vector<3xf32>>'"});
}

//===----------------------------------------------------------------------===//
// spirv.CompositeConstruct
//===----------------------------------------------------------------------===//

// As the folding creates and reads it.
TEST_F(CompositeOpsTest, ConstructCreatedFromATypeAndConstituents) {
  // The constituents supply 1 + 2 + 1 = 4 components, which is what vector<4xf32> needs, although
  // there are only three operands.
  Values constituents = {value("f32"), value("vector<2xf32>"), value("f32")};
  Type vec4 = type("vector<4xf32>");
  auto construct = CompositeConstructOp::create(b, loc(), vec4, ValueRange(tarn::ArrayRef<Value>(constituents)));
  EXPECT_EQ(construct.getType(), vec4);
  EXPECT_EQ(values(construct->getOperands()), constituents);
  // The pair is the start and the length of the operand group, counted in operands and not in
  // components: (0, 3) here, not (0, 4).
  EXPECT_EQ(construct.getQYTOperandIndexAndLength(0), (std::pair<unsigned, unsigned>(0, 3)));
  EXPECT_EQ(values(construct.getConstituents()), constituents);
  // The next node is the terminator, so the operation was placed at the builder's insertion point,
  // after the values it uses.
  EXPECT_EQ(construct->getNextNode(), &function.getBody().front().back());
  EXPECT_EQ(verifyErrors(construct), Strings{});

  // A struct without members takes no constituents. The group is then (0, 0), and the operation is
  // still valid.
  auto empty = CompositeConstructOp::create(b, loc(), type("!spirv.struct<()>"), ValueRange{});
  EXPECT_EQ(empty.getQYTOperandIndexAndLength(0), (std::pair<unsigned, unsigned>(0, 0)));
  EXPECT_EQ(verifyErrors(empty), Strings{});

  // The adaptor has to split the operands just as the operation does.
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
  // No result type is passed to either create call: the extract takes the element type of the
  // vector, the insert the whole vector type.
  auto extract = VectorExtractDynamicOp::create(b, loc(), vector, index);
  EXPECT_EQ(extract.getType(), type("f16"));
  auto insert = VectorInsertDynamicOp::create(b, loc(), vector, component, index);
  EXPECT_EQ(insert.getType(), vector.getType());
  EXPECT_EQ(values(insert->getOperands()), (Values{vector, component, index}));
  EXPECT_EQ(verifyErrors(extract), Strings{});
  EXPECT_EQ(verifyErrors(insert), Strings{});

  // From here the inference is called directly, without building an operation. The one list is
  // reused by all the calls below, so their order matters.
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
  // The one entry is still the f16 from the successful call above: a failed inference adds nothing
  // to the list.
  EXPECT_EQ(inferred.size(), 1u);
  EXPECT_EQ(errors(), Strings{});
  ASSERT_TRUE(tarn::succeeded(inferOn<VectorInsertDynamicOp>(ValueRange{vector, component, index}, inferred)));
  // The list held f16 before this call and now holds just the vector type, so a successful
  // inference replaces old contents instead of appending to them.
  EXPECT_EQ(inferred, (tarn::SmallVector<Type, 1>{vector.getType()}));
}

} // namespace
