// The select, the geometry and mesh output operations and the assume and
// expect hints through their API: every build form with its operands and
// result type, result-type inference and its fatal end, the order in which
// verification reports, the optional payload group of the mesh-task launch,
// the select's version rule for composite results, and the availability of
// every operation (their traits are in the operation inventory).
#include "ConstraintTestSupport.h"
#include "OpTestSupport.h"

#include "spirv/SPIRVOpsBase.h"
#include "spirv/SPIRVConstantOps.h.inc"
#include "spirv/SPIRVMiscellaneousOps.h.inc"
#include "spirv/SPIRVStructureOps.h.inc"

#include "vexo/IR/Builders.h"
#include "vexo/IR/Verifier.h"
#include "vexo/Interfaces/ControlFlowInterfaces.h"
#include "vexo/Interfaces/SideEffectInterfaces.h"

#include <gtest/gtest.h>

#include <functional>
#include <optional>
#include <string>
#include <utility>
#include <vector>

using namespace vexo;
using namespace vexo::spirv;
using namespace vexo::spirv::test;

namespace {

// Builds each operation inside a function body and compares its operands, result types, verifier
// messages and version requirements with literal expectations. In the table-driven tests a row
// holds types as text; value() and type() turn them into IR, the operation is built, and
// verifyErrors() returns the messages as a list to compare. Building does not verify, which is
// what lets a row hold operands the operation refuses. The strings here are the constraint
// descriptions that end up inside those messages through mismatch(), so they must match the
// verifier's wording exactly, including the float widths that kSelectValueText names twice.
const std::string kSelectValueText =
    "8/16/32/64-bit integer or 16/32/64-bit float or bool or vector of bool or 8/16/32/64-bit integer or "
    "16/32/64-bit float values of length 2/3/4/8/16 of ranks 1 or any SPIR-V pointer type or any SPIR-V matrix type "
    "or any SPIR-V array type or any SPIR-V struct type or 16/32/64-bit float or BFloat16 or Float8E4M3 or "
    "Float8E5M2 or vector of 16/32/64-bit float values of length 2/3/4/8/16 of ranks 1 or vector of BFloat16 or "
    "Float8E4M3 or Float8E5M2 values of length 2/3/4/8/16 of ranks 1";
// Unlike the select's text this one has no floats and asks for fixed-length vectors, so f32,
// vector<2xf16> and the scalable vector<[4]xi32> are all refused with it.
const std::string kExpectValueText = "8/16/32/64-bit integer or bool or fixed-length vector of 8/16/32/64-bit "
                                     "integer or bool values of length 2/3/4/8/16 of ranks 1";
// The fixed-length wording matters: vector<4xi1> passes as a condition while vector<[4]xi1> is
// reported with this text.
const std::string kConditionText = "bool or fixed-length vector of bool values of length 2/3/4/8/16 of ranks 1";
// Shared by the mesh-task launch and the mesh output counts. It admits i32 and ui32 but not si32,
// so signedness counts as well as width.
const std::string kCountText = "32-bit signless/unsigned integer";

// "'spirv.Select' op operand #1 must be ..., but got 'T'" and the like.
std::string mismatch(const std::string &op, const std::string &value, const std::string &text,
                     const std::string &type) {
  // The value part names both kind and index, so one helper serves "operand #1" and "result #0".
  // The operation name comes without quotes, which are added here.
  return "'" + op + "' op " + value + " must be " + text + ", but got '" + type + "'";
}

// Operations are built ahead of the body's existing last operation. That suits ordinary
// operations, but a terminator built there is not last, so tests of the mesh-task launch must
// either move it or expect the complaint.
class MiscellaneousOpsTest : public FunctionBodyFixture {
protected:
  // Verifies `op` as the last operation of its block, where a terminator
  // belongs, and erases it.
  Strings verifyLastAndErase(Operation *op) {
    // Puts the operation behind the block's present last one. Without the move the check that it
    // ends its parent block would fail and hide whatever the test is after.
    op->moveAfter(&entry->back());
    // The messages are collected before the erase, since the operation must not be touched
    // afterwards. Callers must likewise drop their handle once this method returns.
    Strings found = verifyErrors(op);
    op->erase();
    return found;
  }
};

//===----------------------------------------------------------------------===//
// spirv.Select
//===----------------------------------------------------------------------===//

TEST_F(MiscellaneousOpsTest, SelectBuildsFromEveryForm) {
  // Condition, true value, false value and the explicit i32 result all have different types, so a
  // builder that mixed up operands or inferred from the wrong one would show. Such a select breaks
  // the same-type rule, hence nothing is verified in this test.
  Value c = value("i1"), t = value("f16"), f = value("f32");
  Type i32 = b.getI32Type(), f32 = b.getF32Type();
  ImplicitLocOpBuilder implicit(loc(), b);
  EmptyProperties none;
  // The inferring forms take the false value's type, the others the given one.
  const struct {
    const char *form;
    // Deferred in a lambda so that each operation is created inside the loop, under the trace
    // naming its form, and erased before the next one is built.
    std::function<SelectOp()> build;
    Type result;
  } forms[] = {
      {"result type", [&] { return SelectOp::create(b, loc(), i32, c, t, f); }, i32},
      {"inferred", [&] { return SelectOp::create(b, loc(), c, t, f); }, f32},
      {"inferred, implicit location", [&] { return SelectOp::create(implicit, c, t, f); }, f32},
      {"type range", [&] { return SelectOp::create(b, loc(), TypeRange{i32}, c, t, f); }, i32},
      {"generic", [&] { return SelectOp::create(b, loc(), TypeRange{i32}, ValueRange{c, t, f}); }, i32},
      {"generic inferred", [&] { return SelectOp::create(b, loc(), ValueRange{c, t, f}); }, f32},
      {"generic with properties", [&] { return SelectOp::create(b, loc(), TypeRange{i32}, ValueRange{c, t, f}, none); },
       i32},
      {"generic inferred with properties", [&] { return SelectOp::create(b, loc(), ValueRange{c, t, f}, none); }, f32},
  };
  for (const auto &form : forms) {
    SCOPED_TRACE(form.form);
    SelectOp op = form.build();
    // Stops the test on a null handle, because the lines below dereference it.
    ASSERT_TRUE(op);
    EXPECT_EQ(values(op->getOperands()), (Values{c, t, f}));
    EXPECT_EQ(op.getCondition(), c);
    EXPECT_EQ(op.getTrueValue(), t);
    EXPECT_EQ(op.getFalseValue(), f);
    // Asserted, not just expected, as getResult() on the next line needs the single result to
    // exist.
    ASSERT_EQ(op->getNumResults(), 1u);
    EXPECT_EQ(op.getResult().getType(), form.result);
    // No form may leave an attribute behind, including the two that are handed a properties
    // object.
    EXPECT_TRUE(op->getAttrs().empty());
    op->erase();
  }
}

// A select infers from its third operand and an expect from its second. With {i1, f16, f32} the
// select gives f32; with {i1, f16} there is no third operand and the inference fails, even though
// a type could have been taken from the second.
TEST_F(MiscellaneousOpsTest, InferenceTakesTheLastOperandTypeAndFailsSilentlyWithoutIt) {
  Value c = value("i1"), t = value("f16"), f = value("f32"), i = value("i32"), h = value("i16");
  const struct {
    const char *name;
    // Both operation classes are reached through the same function signature, which lets one table
    // mix them.
    tarn::LogicalResult (*infer)(ValueRange, tarn::SmallVectorImpl<Type> &);
    Values operands;
    Type expected;  // null: the inference fails
  } cases[] = {
      {"select", &inferOn<SelectOp>, {c, t, f}, f.getType()},
      {"select of two", &inferOn<SelectOp>, {c, t}, Type()},
      {"select of none", &inferOn<SelectOp>, {}, Type()},
      {"expect", &inferOn<KHRExpectOp>, {i, h}, h.getType()},
      {"expect of one", &inferOn<KHRExpectOp>, {i}, Type()},
  };
  for (const auto &item : cases) {
    SCOPED_TRACE(item.name);
    // Whatever the list held, it ends one entry long.
    tarn::SmallVector<Type, 2> inferred{i.getType(), i.getType()};
    // Comes before the inference so that the empty error list expected at the end of the iteration
    // concerns this case alone.
    clear();
    tarn::LogicalResult result = item.infer(ValueRange(item.operands), inferred);
    // The list starts with two i32 entries and must end with one on failure too, so the size is
    // checked before the outcome. The assertion also guards the read of entry 0 below.
    ASSERT_EQ(inferred.size(), 1u);
    // A null expected type converts to false, so the same field says both whether the inference
    // succeeds and what it yields.
    EXPECT_EQ(tarn::succeeded(result), static_cast<bool>(item.expected));
    // After a failure only the list's length is fixed by this test; the entry itself is not
    // examined.
    if (item.expected) {
      EXPECT_EQ(inferred[0], item.expected);
    }
    // Also holds for the failing rows: the failure is returned to the caller without a diagnostic.
    EXPECT_EQ(errors(), Strings{});
  }
}

// Checks run in this order: operand constraints by index, the result constraint, the same-type
// rule, then the two rules for vector conditions. Rows that break several rules at once pin the
// order, since just the first failure is reported.
TEST_F(MiscellaneousOpsTest, SelectVerificationReportsInOrder) {
  const std::string op = "spirv.Select";
  // Seen only when every type is acceptable alone, as with f32 operands and an f16 result.
  const std::string sameType = "'spirv.Select' op failed to verify that all of {true_value, false_value, result} have "
                               "same type";
  // Applies to any non-vector result under a vector condition, whether a struct or a plain f32.
  const std::string notVector =
      "'spirv.Select' op result expected to be of vector type when condition is of vector type";
  // Despite the variable's name the counts are compared for equality: four conditions with two
  // elements and two conditions with four elements both end here.
  const std::string fewerElements = "'spirv.Select' op result should have the same number of elements as the "
                                    "condition when condition is of vector type";
  const struct {
    const char *condition, *trueValue, *falseValue, *result;
    // An empty list means the row must verify without any message.
    Strings errors;
  } cases[] = {
      {"i1", "f32", "f32", "f32", {}},
      {"i1", "vector<4xf32>", "vector<4xf32>", "vector<4xf32>", {}},
      {"vector<4xi1>", "vector<4xf32>", "vector<4xf32>", "vector<4xf32>", {}},
      {"vector<16xi1>", "vector<16xi8>", "vector<16xi8>", "vector<16xi8>", {}},
      {"i1", "!spirv.ptr<f32, Function>", "!spirv.ptr<f32, Function>", "!spirv.ptr<f32, Function>", {}},
      {"i1", "!spirv.struct<(i32)>", "!spirv.struct<(i32)>", "!spirv.struct<(i32)>", {}},
      {"i1", "ui8", "ui8", "ui8", {}},
      {"i1", "bf16", "bf16", "bf16", {}},
      {"i1", "f8E4M3FN", "f8E4M3FN", "f8E4M3FN", {}},
      {"i1", "vector<3xf8E5M2>", "vector<3xf8E5M2>", "vector<3xf8E5M2>", {}},
      // Whether a value's vector is scalable is not examined; the condition's is.
      {"i1", "vector<[4]xf32>", "vector<[4]xf32>", "vector<[4]xf32>", {}},
      {"vector<[4]xi1>", "vector<4xf32>", "vector<4xf32>", "vector<4xf32>",
       {mismatch(op, "operand #0", kConditionText, "vector<[4]xi1>")}},
      {"i32", "f32", "f32", "f32", {mismatch(op, "operand #0", kConditionText, "i32")}},
      {"vector<4xi1>", "vector<2xf32>", "vector<2xf32>", "vector<2xf32>", {fewerElements}},
      {"vector<2xi1>", "vector<4xf32>", "vector<4xf32>", "vector<4xf32>", {fewerElements}},
      {"vector<4xi1>", "!spirv.struct<(i32)>", "!spirv.struct<(i32)>", "!spirv.struct<(i32)>", {notVector}},
      {"vector<4xi1>", "f32", "f32", "f32", {notVector}},
      // The types must agree before the hand-written checks run.
      {"vector<4xi1>", "!spirv.struct<(i32)>", "f32", "f32", {sameType}},
      {"i1", "f32", "f32", "f16", {sameType}},
      // The true value is tested before the false value and the result.
      {"i1", "!spirv.rtarray<f32>", "si1", "ui1", {mismatch(op, "operand #1", kSelectValueText, "!spirv.rtarray<f32>")}},
      {"i1", "f32", "ui1", "ui1", {mismatch(op, "operand #2", kSelectValueText, "ui1")}},
      {"i1", "f32", "f32", "!spirv.image<f32, Dim2D, NoDepth, NonArrayed, SingleSampled, SamplerUnknown, Unknown>",
       {mismatch(op, "result #0", kSelectValueText,
                 "!spirv.image<f32, Dim2D, NoDepth, NonArrayed, SingleSampled, SamplerUnknown, Unknown>")}},
      {"i1", "!spirv.coopmatrix<16x8xf16, Subgroup, MatrixA>", "f32", "f32",
       {mismatch(op, "operand #1", kSelectValueText, "!spirv.coopmatrix<16x8xf16, Subgroup, MatrixA>")}},
      {"i1", "vector<5xi32>", "f32", "f32", {mismatch(op, "operand #1", kSelectValueText, "vector<5xi32>")}},
  };
  for (const auto &c : cases) {
    SCOPED_TRACE(std::string(c.condition) + ", " + c.trueValue + ", " + c.falseValue + " -> " + c.result);
    Value condition = value(c.condition), trueValue = value(c.trueValue), falseValue = value(c.falseValue);
    // The result type is passed explicitly, because an inferred one would equal the false value's
    // and the rows with a differing result could not be written.
    auto select = SelectOp::create(b, loc(), type(c.result), condition, trueValue, falseValue);
    // Compares the whole list, so an extra message fails as surely as a missing one. The row with
    // !spirv.rtarray<f32>, si1 and ui1 has three unacceptable types and still expects a single
    // error, for operand #1.
    EXPECT_EQ(verifyErrors(select), c.errors);
    select->erase();
  }
}

// The minimum rises to 1.4 when the result is a composite and the condition is not a vector. So i1
// choosing vector<4xf32> needs 1.4, while vector<4xi1> choosing the same type stays at 1.0; a
// pointer is not a composite and stays at 1.0 as well.
TEST_F(MiscellaneousOpsTest, SelectNeedsVersion14OnlyForCompositesChosenByAScalar) {
  const struct {
    const char *condition, *value;
    Version minVersion;
  } cases[] = {
      {"i1", "f32", Version::V_1_0},
      {"i1", "!spirv.ptr<f32, Function>", Version::V_1_0},
      {"vector<4xi1>", "vector<4xf32>", Version::V_1_0},
      {"vector<2xi1>", "vector<2xi32>", Version::V_1_0},
      {"i1", "vector<4xf32>", Version::V_1_4},
      {"i1", "!spirv.array<4 x i32>", Version::V_1_4},
      {"i1", "!spirv.struct<(i32, f32)>", Version::V_1_4},
      {"i1", "!spirv.matrix<2 x vector<3xf32>>", Version::V_1_4},
      // The rule reads the types as they are, valid or not.
      {"i32", "vector<2xi32>", Version::V_1_4},
      {"vector<4xi1>", "!spirv.struct<(i32)>", Version::V_1_0},
  };
  for (const auto &c : cases) {
    SCOPED_TRACE(std::string(c.condition) + " choosing " + c.value);
    Value v = value(c.value);
    // One value serves as both choices, and the inferring builder gives the result that same type.
    // The select is never verified, so the rows with an i32 condition or a struct under a vector
    // condition can still be asked for their requirements.
    auto select = SelectOp::create(b, loc(), value(c.condition), v, v);
    Requirements r = requirementsOf(select);
    // The expected version is wrapped in an optional, so a select that reported no minimum at all
    // would fail the comparison too.
    EXPECT_EQ(r.minVersion, std::optional<Version>(c.minVersion));
    EXPECT_EQ(r.maxVersion, std::optional<Version>(Version::V_1_6));
    // The composite rule touches the version alone: no row gains a capability or an extension from
    // its types.
    EXPECT_EQ(r.capabilities, CapabilityLists{});
    EXPECT_EQ(r.extensions, ExtensionLists{});
    select->erase();
  }
}

TEST_F(MiscellaneousOpsTest, SelectIsASelectLikeSpecConstantOperand) {
  Value c = value("i1"), t = value("i32"), f = value("i32");
  auto select = SelectOp::create(b, loc(), c, t, f);
  // Converting an operation that lacks the interface would give a null handle, which the assertion
  // catches before the getters are called through it.
  SelectLikeOpInterface selectLike(select.getOperation());
  ASSERT_TRUE(selectLike);
  EXPECT_EQ(selectLike.getCondition(), c);
  EXPECT_EQ(selectLike.getTrueValue(), t);
  EXPECT_EQ(selectLike.getFalseValue(), f);
  // The trait is looked up on the generic operation, the way code that does not know the concrete
  // class would ask for it.
  EXPECT_TRUE(select->hasTrait<OpTrait::spirv::UsableInSpecConstantOp>());
}

//===----------------------------------------------------------------------===//
// Geometry and mesh output
//===----------------------------------------------------------------------===//

TEST_F(MiscellaneousOpsTest, GeometryOutputsTakeNothing) {
  Type i32 = b.getI32Type();
  const struct {
    const char *name;
    // Returns the generic operation pointer so that two unrelated classes fit in one table. The
    // misbuilt rows go through the builders taking type and value ranges, which accept any count
    // and leave the refusal to the verifier.
    std::function<Operation *()> build;
    Strings errors;
  } cases[] = {
      {"emit vertex", [&] { return EmitVertexOp::create(b, loc()).getOperation(); }, {}},
      {"end primitive", [&] { return EndPrimitiveOp::create(b, loc()).getOperation(); }, {}},
      {"emit vertex with a result",
       [&] { return EmitVertexOp::create(b, loc(), TypeRange{i32}).getOperation(); },
       {"'spirv.EmitVertex' op requires zero results"}},
      {"end primitive with an operand",
       [&] { return EndPrimitiveOp::create(b, loc(), TypeRange{}, ValueRange{value("i32")}).getOperation(); },
       {"'spirv.EndPrimitive' op requires zero operands"}},
  };
  expectVerifyErrors(cases);
}

// The three counts sit at operands 0 to 2 and the payload, if any, at 3. Its group is therefore as
// long as the operand list minus three, which gives 0 or 1 for a valid launch.
TEST_F(MiscellaneousOpsTest, MeshTaskLaunchAddsThePayloadOnlyWhenGiven) {
  Value x = value("i32"), y = value("ui32"), z = value("i32");
  Value payload = value("!spirv.ptr<i32, TaskPayloadWorkgroupEXT>");
  using Range = std::pair<unsigned, unsigned>;

  // A null payload adds no operand; it must not become a null entry in the list.
  auto without = EXTEmitMeshTasksOp::create(b, loc(), x, y, z, Value());
  EXPECT_EQ(values(without->getOperands()), (Values{x, y, z}));
  EXPECT_FALSE(without.getPayload());
  // An absent group still has a position: it starts at 3, right behind the counts, with length 0.
  // Insertion through the mutable range depends on that start.
  EXPECT_EQ(without.getQYTOperandIndexAndLength(3), Range(3, 0));
  // The adaptor works out the group on its own from the operands it was given and has to agree
  // with the operation.
  EXPECT_EQ(EXTEmitMeshTasksOpAdaptor(without).getQYTOperandIndexAndLength(3), Range(3, 0));
  EXPECT_EQ(without.getGroupCountZ(), z);

  auto with = EXTEmitMeshTasksOp::create(b, loc(), TypeRange{}, x, y, z, payload);
  EXPECT_EQ(values(with->getOperands()), (Values{x, y, z, payload}));
  EXPECT_EQ(with.getPayload(), payload);
  // Four operands minus the three counts leave a group of one.
  EXPECT_EQ(with.getQYTOperandIndexAndLength(3), Range(3, 1));
  EXPECT_EQ(with.getGroupCountX(), x);
  EXPECT_EQ(with.getGroupCountY(), y);

  // The mutable group starts after the counts, so a payload can come and go.
  without.getPayloadMutable().append(payload);
  EXPECT_EQ(without.getPayload(), payload);
  // The launch had three operands when built, so verifying it now covers the state after the
  // append. It is erased by the helper and must not be used below.
  EXPECT_EQ(verifyLastAndErase(without), Strings{});
  with.getPayloadMutable().clear();
  // Clearing the group removes operand 3 alone and leaves the counts in order.
  EXPECT_EQ(values(with->getOperands()), (Values{x, y, z}));
  EXPECT_EQ(verifyLastAndErase(with), Strings{});
}

// The order is: number of operands, type of each count, size of the payload group, payload type,
// position in the block, and last the payload's storage class. Each row that breaks two rules
// shows which of them is reported.
TEST_F(MiscellaneousOpsTest, MeshTaskLaunchVerificationReportsInOrder) {
  const std::string op = "spirv.EXT.EmitMeshTasks";
  const std::string payloadClass =
      "'spirv.EXT.EmitMeshTasks' op payload must be a variable with a storage class of TaskPayloadWorkgroupEXT";
  // The one storage class the last check accepts. Workgroup is also a pointer and so passes the
  // type constraint, failing only at that final step.
  const char *payload = "!spirv.ptr<i32, TaskPayloadWorkgroupEXT>";
  const struct {
    const char *name;
    // A list and not fixed fields, since rows have from two to five operands.
    std::vector<const char *> operands;
    // Whether the launch is moved to the end of the block before verification. When false it stays
    // where it was built, with another operation after it.
    bool last;
    Strings errors;
  } cases[] = {
      {"three counts", {"i32", "i32", "i32"}, true, {}},
      {"unsigned counts", {"ui32", "ui32", "ui32"}, true, {}},
      {"a payload", {"i32", "i32", "i32", payload}, true, {}},
      {"a workgroup payload", {"i32", "i32", "i32", "!spirv.ptr<i32, Workgroup>"}, true, {payloadClass}},
      {"an integer payload", {"i32", "i32", "i32", "i32"}, true, {mismatch(op, "operand #3", "any SPIR-V pointer type",
                                                                          "i32")}},
      {"two payloads", {"i32", "i32", "i32", payload, payload}, true,
       {"'spirv.EXT.EmitMeshTasks' op operand group starting at #3 requires 0 or 1 element, but found 2"}},
      // The counts are tested before the payload group's size.
      {"a signed count", {"i32", "si32", "i32", payload, payload}, true,
       {mismatch(op, "operand #1", kCountText, "si32")}},
      {"a wide count", {"i32", "i32", "i64"}, true, {mismatch(op, "operand #2", kCountText, "i64")}},
      {"two counts", {"i32", "i32"}, true, {"'spirv.EXT.EmitMeshTasks' op expected 3 or more operands, but found 2"}},
      {"not last", {"i32", "i32", "i32"}, false,
       {"'spirv.EXT.EmitMeshTasks' op must be the last operation in the parent block"}},
      // The terminator rule comes after the invariants, the storage class after both.
      {"not last, integer payload", {"i32", "i32", "i32", "i32"}, false,
       {mismatch(op, "operand #3", "any SPIR-V pointer type", "i32")}},
      {"not last, workgroup payload", {"i32", "i32", "i32", "!spirv.ptr<i32, Workgroup>"}, false,
       {"'spirv.EXT.EmitMeshTasks' op must be the last operation in the parent block"}},
  };
  for (const auto &c : cases) {
    SCOPED_TRACE(c.name);
    // Five inline slots fit the longest rows, three counts and two payloads.
    tarn::SmallVector<Value, 5> operands;
    for (const char *text : c.operands)
      operands.push_back(value(text));
    // The range form takes any number of operands; the form with named counts could express
    // neither two counts nor two payloads.
    auto launch = EXTEmitMeshTasksOp::create(b, loc(), TypeRange{}, ValueRange(operands));
    // The helper erases the launch itself, so the iteration has to end here; falling through would
    // verify and erase a dead operation.
    if (c.last) {
      EXPECT_EQ(verifyLastAndErase(launch), c.errors);
      continue;
    }
    EXPECT_EQ(verifyErrors(launch), c.errors);
    launch->erase();
  }
}

TEST_F(MiscellaneousOpsTest, MeshOutputCountsAreTwo32BitIntegers) {
  const std::string op = "spirv.EXT.SetMeshOutputs";
  // One signless and one unsigned count, both allowed; as distinct values they also reveal swapped
  // accessors.
  Value vertices = value("i32"), primitives = value("ui32");
  auto outputs = EXTSetMeshOutputsOp::create(b, loc(), vertices, primitives);
  EXPECT_EQ(values(outputs->getOperands()), (Values{vertices, primitives}));
  EXPECT_EQ(outputs.getVertexCount(), vertices);
  EXPECT_EQ(outputs.getPrimitiveCount(), primitives);
  EXPECT_EQ(verifyErrors(outputs), Strings{});
  outputs->erase();

  const struct {
    std::vector<const char *> operands;
    // The single f32 operand is wrong in number and in type, but only the number is reported: type
    // checks may index operands once the count is known to be right.
    Strings errors;
  } cases[] = {
      {{"si32", "i32"}, {mismatch(op, "operand #0", kCountText, "si32")}},
      {{"i32", "i16"}, {mismatch(op, "operand #1", kCountText, "i16")}},
      // The count of operands comes before their types.
      {{"f32"}, {"'spirv.EXT.SetMeshOutputs' op expected 2 operands, but found 1"}},
  };
  for (const auto &c : cases) {
    SCOPED_TRACE(c.operands.front());
    tarn::SmallVector<Value, 2> operands;
    for (const char *text : c.operands)
      operands.push_back(value(text));
    // Built from a range because the named form cannot leave out an operand.
    auto bad = EXTSetMeshOutputsOp::create(b, loc(), TypeRange{}, ValueRange(operands));
    EXPECT_EQ(verifyErrors(bad), c.errors);
    bad->erase();
  }
}

//===----------------------------------------------------------------------===//
// Assume and expect
//===----------------------------------------------------------------------===//

TEST_F(MiscellaneousOpsTest, AssumptionsHoldOnASingleBool) {
  const std::string op = "spirv.KHR.AssumeTrue";
  // Bool here means exactly the signless i1: a vector of i1 is refused although the select takes
  // one as its condition, and ui1 is refused although its width is right.
  const struct {
    const char *condition;
    Strings errors;
  } cases[] = {
      {"i1", {}},
      {"vector<2xi1>", {mismatch(op, "operand #0", "bool", "vector<2xi1>")}},
      {"i32", {mismatch(op, "operand #0", "bool", "i32")}},
      {"ui1", {mismatch(op, "operand #0", "bool", "ui1")}},
  };
  for (const auto &c : cases) {
    SCOPED_TRACE(c.condition);
    Value condition = value(c.condition);
    auto assume = KHRAssumeTrueOp::create(b, loc(), condition);
    // Operands are compared for the refused conditions too, since the builder stores what it is
    // given and judges nothing.
    EXPECT_EQ(values(assume->getOperands()), (Values{condition}));
    EXPECT_EQ(assume->getNumResults(), 0u);
    EXPECT_EQ(verifyErrors(assume), c.errors);
    assume->erase();
  }
  // The form with a leading type range must reach the same operation when that range is empty, as
  // the assumption has no result.
  auto byTypes = KHRAssumeTrueOp::create(b, loc(), TypeRange{}, value("i1"));
  EXPECT_EQ(byTypes->getNumOperands(), 1u);
  EXPECT_EQ(verifyErrors(byTypes), Strings{});
}

TEST_F(MiscellaneousOpsTest, ExpectBuildsTakeTheExpectedValueType) {
  // Value, expected value and explicit result have three different widths, so a result type taken
  // from the first operand would be noticed. As with the select, such operations would not verify
  // and are only inspected.
  Value v = value("i32"), e = value("i16");
  Type i64 = b.getI64Type();
  const struct {
    const char *form;
    std::function<KHRExpectOp()> build;
    Type result;
  } forms[] = {
      {"result type", [&] { return KHRExpectOp::create(b, loc(), i64, v, e); }, i64},
      {"inferred", [&] { return KHRExpectOp::create(b, loc(), v, e); }, e.getType()},
      {"type range", [&] { return KHRExpectOp::create(b, loc(), TypeRange{i64}, v, e); }, i64},
      {"generic", [&] { return KHRExpectOp::create(b, loc(), TypeRange{i64}, ValueRange{v, e}); }, i64},
      {"generic inferred", [&] { return KHRExpectOp::create(b, loc(), ValueRange{v, e}); }, e.getType()},
      {"generic inferred with properties",
       [&] { return KHRExpectOp::create(b, loc(), ValueRange{v, e}, EmptyProperties()); }, e.getType()},
  };
  for (const auto &form : forms) {
    SCOPED_TRACE(form.form);
    KHRExpectOp op = form.build();
    ASSERT_TRUE(op);
    EXPECT_EQ(values(op->getOperands()), (Values{v, e}));
    EXPECT_EQ(op.getValue(), v);
    EXPECT_EQ(op.getExpectedValue(), e);
    EXPECT_EQ(op.getResult().getType(), form.result);
    op->erase();
  }
}

// Both operands and the result are checked against the constraint before they are compared with
// each other. In the row i32, i32 -> vector<[4]xi32> the types differ as well, yet the result's
// own constraint is what gets reported.
TEST_F(MiscellaneousOpsTest, ExpectVerificationReportsInOrder) {
  const std::string op = "spirv.KHR.Expect";
  const std::string sameType =
      "'spirv.KHR.Expect' op failed to verify that all of {value, expectedValue, result} have same type";
  const struct {
    const char *value, *expected, *result;
    Strings errors;
  } cases[] = {
      {"i32", "i32", "i32", {}},
      {"vector<4xui8>", "vector<4xui8>", "vector<4xui8>", {}},
      {"vector<3xi1>", "vector<3xi1>", "vector<3xi1>", {}},
      {"si64", "si64", "si64", {}},
      {"i1", "i1", "i1", {}},
      // Each operand and the result pass; the types still differ.
      {"i32", "i16", "i32", {sameType}},
      {"i32", "i32", "i16", {sameType}},
      {"f32", "f32", "f32", {mismatch(op, "operand #0", kExpectValueText, "f32")}},
      {"i32", "vector<5xi32>", "i32", {mismatch(op, "operand #1", kExpectValueText, "vector<5xi32>")}},
      {"i32", "i32", "vector<[4]xi32>", {mismatch(op, "result #0", kExpectValueText, "vector<[4]xi32>")}},
      {"vector<2x2xi32>", "i32", "i32", {mismatch(op, "operand #0", kExpectValueText, "vector<2x2xi32>")}},
      {"vector<2xf16>", "i32", "i32", {mismatch(op, "operand #0", kExpectValueText, "vector<2xf16>")}},
  };
  for (const auto &c : cases) {
    SCOPED_TRACE(std::string(c.value) + ", " + c.expected + " -> " + c.result);
    // Passing the result type separately allows rows such as i32, i32 -> i16, which the inferring
    // builder could not produce.
    auto expect = KHRExpectOp::create(b, loc(), type(c.result), value(c.value), value(c.expected));
    EXPECT_EQ(verifyErrors(expect), c.errors);
    expect->erase();
  }
}

//===----------------------------------------------------------------------===//
// Availability
//===----------------------------------------------------------------------===//

TEST_F(MiscellaneousOpsTest, FixedAvailabilityWhateverTheOperands) {
  // Each operation's own answers are in the operation inventory, which
  // OpInventoryTest checks against the classes; here they stay the same
  // with operands of other types and the optional payload.
  Value c = value("i1"), i = value("i32"), u = value("ui32");
  Value v = value("vector<4xi8>"), p = value("!spirv.ptr<i32, TaskPayloadWorkgroupEXT>");
  // Requirements are lists of lists: every inner list must be met, and any one entry of an inner
  // list meets it. One inner list with one entry is thus a plain requirement.
  const CapabilityLists mesh{{Capability::MeshShadingEXT}}, hints{{Capability::ExpectAssumeKHR}};
  const ExtensionLists meshExtension{{Extension::SPV_EXT_mesh_shader}},
      hintExtension{{Extension::SPV_KHR_expect_assume}};
  const struct {
    const char *name;
    // Created while the table is initialised, so all four stand in the same block at once. The
    // launch is then not the last operation, which does no harm because these are never verified.
    Operation *op;
    Version minVersion;
    CapabilityLists capabilities;
    ExtensionLists extensions;
  } cases[] = {
      {"set mesh outputs", EXTSetMeshOutputsOp::create(b, loc(), i, u), Version::V_1_4, mesh, meshExtension},
      {"emit mesh tasks with payload", EXTEmitMeshTasksOp::create(b, loc(), u, u, u, p), Version::V_1_4, mesh,
       meshExtension},
      {"assume", KHRAssumeTrueOp::create(b, loc(), c), Version::V_1_0, hints, hintExtension},
      {"expect on vectors", KHRExpectOp::create(b, loc(), v, v), Version::V_1_0, hints, hintExtension},
  };
  for (const auto &item : cases) {
    SCOPED_TRACE(item.name);
    Requirements r = requirementsOf(item.op);
    // The mesh operations start at 1.4 while the hints are open from 1.0 and depend on their
    // capability and extension alone.
    EXPECT_EQ(r.minVersion, std::optional<Version>(item.minVersion));
    EXPECT_EQ(r.maxVersion, std::optional<Version>(Version::V_1_6));
    EXPECT_EQ(r.capabilities, item.capabilities);
    EXPECT_EQ(r.extensions, item.extensions);
  }
}

} // namespace
