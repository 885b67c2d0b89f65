// The shared constraint checkers, called by their names: for each, types
// (or attributes) that pass without a word and types that fail with the
// exact message, and the wordings of the vocabulary that no shared checker
// uses but whose tests are easy to get wrong.
//
// The checkers are local to the source qyt writes them into, so that source
// is part of this one.
#include "ConstraintProbes.cpp"

#include "ConstraintTestSupport.h"

#include "spirv/SPIRVAttributes.h"
#include "spirv/SPIRVTypes.h"

#include "vexo/IR/Verifier.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

using namespace vexo;
using namespace vexo::spirv;
using namespace vexo::spirv::probe;
using namespace vexo::spirv::test;

namespace {

using TypeChecker = tarn::LogicalResult (*)(Operation *, Type, tarn::StringRef, unsigned);
using AttrChecker = tarn::LogicalResult (*)(Attribute, tarn::StringRef, tarn::function_ref<InFlightDiagnostic()>);
using AttrOpChecker = tarn::LogicalResult (*)(Operation *, Attribute, tarn::StringRef);

// The alternatives that checkers 9 and 12 share after "void or ".
const std::string kAnyValue =
    "bool or 8/16/32/64-bit integer or 16/32/64-bit float or BFloat16 or Float8E4M3 or Float8E5M2 or vector of "
    "bool or 8/16/32/64-bit integer or 16/32/64-bit float values of length 2/3/4/8/16 of ranks 1 or any SPIR-V "
    "pointer type or any SPIR-V array type or any SPIR-V runtime array type or any SPIR-V struct type or any "
    "SPIR-V cooperative matrix type or any SPIR-V matrix type or any SPIR-V sampled image type or any SPIR-V "
    "sampler type or any SPIR-V image type or any SPIR-V tensorArm type or vector of 16/32/64-bit float values of "
    "length 2/3/4/8/16 of ranks 1 or vector of BFloat16 or Float8E4M3 or Float8E5M2 values of length 2/3/4/8/16 "
    "of ranks 1";

// One of each SPIR-V type class.
const char kPtr[] = "!spirv.ptr<f32, Function>";
// A fixed length of 4 sets this apart from the runtime array below, which has none. The two are
// separate alternatives in the wordings.
const char kArray[] = "!spirv.array<4 x i32>";
const char kRtArray[] = "!spirv.rtarray<i32>";
const char kStruct[] = "!spirv.struct<(i32, f32)>";
// This and the next text differ in the element type alone. Checker 14 takes the integer one and
// refuses the float one, while checker 10 refuses a cooperative matrix even of floats.
const char kCoopInt[] = "!spirv.coopmatrix<8x8xi32, Subgroup, MatrixA>";
const char kCoopFloat[] = "!spirv.coopmatrix<8x8xf32, Subgroup, MatrixA>";
const char kMatrix[] = "!spirv.matrix<3 x vector<3xf32>>";
const char kImage[] = "!spirv.image<f32, Dim2D, NoDepth, NonArrayed, SingleSampled, NeedSampler, Unknown>";
// The same image as kImage, wrapped, so that the image and sampled image alternatives are each
// tried on their own.
const char kSampledImage[] =
    "!spirv.sampled_image<!spirv.image<f32, Dim2D, NoDepth, NonArrayed, SingleSampled, NeedSampler, Unknown>>";
const char kSampler[] = "!spirv.sampler";
// Rank 2 with i32 elements, which also suits checker 55, where Int32 is among the allowed
// elements.
const char kTensor[] = "!spirv.arm.tensor<2x3xi32>";
// No alternative in kAnyValue covers this type, which makes it the standard refusal for checkers 9
// and 12. Checkers 19 and 205 do accept it.
const char kNamedBarrier[] = "!spirv.named_barrier";

// One row per checker. The texts are turned into types inside the test, where a context exists, so
// the row itself can be built without one.
struct TypeCheckerCases {
  const char *name;
  TypeChecker check;
  // The part of the message between "must be " and ", but got". It is compared word for word, so a
  // change in a constraint's wording has to be repeated here.
  std::string description;
  std::vector<std::string> passing;
  std::vector<std::string> failing;
};

// Returns a new table on each call. The range-based for loop that uses it keeps the temporary
// alive until the loop ends, so references to its rows stay valid there.
std::vector<TypeCheckerCases> typeCheckerCases() {
  // What checkers 9 and 12 accept and refuse: one test, two texts.
  std::vector<std::string> anyValuePassing = {
      "none", "i1", "si32", "ui64", "i8", "f16", "f64", "bf16", "f8E4M3FN", "f8E5M2", "vector<4xi1>",
      "vector<[4]xi32>", "vector<16xf32>", "vector<4xbf16>", "vector<2xf8E5M2>", kPtr, kArray, kRtArray, kStruct,
      kCoopFloat, kMatrix, kImage, kSampledImage, kSampler, kTensor};
  // Several of these are near misses of accepted types: f8E4M3 against f8E4M3FN, length 5 against
  // the listed lengths, and rank 2 and rank 0 vectors against rank 1.
  std::vector<std::string> anyValueFailing = {kNamedBarrier,    "f8E4M3",          "tf32",          "i128",
                                              "index",          "vector<5xf32>",   "vector<2x2xf32>", "vector<i32>",
                                              "tensor<4xf32>", "(i32) -> i32", "token"};
  // Small differences in wording matter here. "Fixed-length vector" refuses the scalable
  // vector<[4]xi32>, plain "vector" accepts it. "8/16/32/64-bit integer" takes signed and unsigned
  // types, whereas Int32 and bool mean the signless i32 and i1. Checker 202 names a length but no
  // rank, so vector<1x2xi32> passes with 1 * 2 = 2 elements. Checker 207 wants exactly two struct
  // members: one or three are refused.
  return {
      {"1", __vexo_qyt_local_type_constraint_SPIRVOps1, "any SPIR-V pointer type",
       {kPtr, "!spirv.ptr<!spirv.struct<(i32)>, StorageBuffer>"},
       {"i32", kStruct, kArray, "vector<4xi32>"}},
      {"3", __vexo_qyt_local_type_constraint_SPIRVOps3,
       "fixed-length vector of bool values of length 2/3/4/8/16 of ranks 1",
       {"vector<2xi1>", "vector<3xi1>", "vector<16xi1>"},
       {"i1", "vector<[4]xi1>", "vector<2x2xi1>", "vector<5xi1>", "vector<4xi32>", "vector<i1>", "vector<4xsi1>",
        "tensor<4xi1>"}},
      {"4", __vexo_qyt_local_type_constraint_SPIRVOps4, "bool", {"i1"}, {"si1", "ui1", "vector<2xi1>", "i8"}},
      {"5", __vexo_qyt_local_type_constraint_SPIRVOps5, "8/16/32/64-bit integer",
       {"i8", "si16", "ui32", "si32", "i64"},
       {"i1", "i128", "index", "f32", "vector<4xi32>"}},
      {"6", __vexo_qyt_local_type_constraint_SPIRVOps6, "8/16/32/64-bit integer or 16/32/64-bit float",
       {"i32", "ui8", "f16", "f64"},
       {"bf16", "tf32", "f8E5M2", "i1", "vector<2xf32>"}},
      {"7", __vexo_qyt_local_type_constraint_SPIRVOps7,
       "8/16/32/64-bit integer or fixed-length vector of 8/16/32/64-bit integer values of length 2/3/4/8/16 of "
       "ranks 1",
       {"i16", "si64", "vector<4xsi64>", "vector<16xi8>", "vector<2xui32>"},
       {"vector<[4]xi32>", "vector<2x2xi32>", "vector<1xi32>", "vector<5xi32>", "vector<32xi32>", "vector<i32>",
        "i1", "vector<4xi1>", "f32", kCoopInt}},
      {"9", __vexo_qyt_local_type_constraint_SPIRVOps9, "variadic of void or " + kAnyValue, anyValuePassing,
       anyValueFailing},
      {"10", __vexo_qyt_local_type_constraint_SPIRVOps10,
       "16/32/64-bit float or fixed-length vector of 16/32/64-bit float values of length 2/3/4/8/16 of ranks 1",
       {"f16", "f32", "f64", "vector<4xf64>", "vector<8xf16>"},
       {"bf16", "vector<[4]xf32>", "vector<4xbf16>", "vector<1x4xf32>", kCoopFloat, "i32"}},
      {"11", __vexo_qyt_local_type_constraint_SPIRVOps11,
       "vector of bool or 8/16/32/64-bit integer or 16/32/64-bit float values of length 2/3/4/8/16 of ranks 1 or "
       "vector of BFloat16 or Float8E4M3 or Float8E5M2 values of length 2/3/4/8/16 of ranks 1 or any SPIR-V array "
       "type or any SPIR-V runtime array type or any SPIR-V struct type or any SPIR-V cooperative matrix type or "
       "any SPIR-V matrix type or any SPIR-V tensorArm type",
       {"vector<[4]xi32>", "vector<3xf32>", "vector<4xbf16>", "vector<2xi1>", kArray, kRtArray, kStruct, kCoopInt,
        kMatrix, kTensor},
       {kPtr, "i32", "f32", "i1", kSampler, "vector<2x2xi32>", "vector<5xf32>"}},
      {"12", __vexo_qyt_local_type_constraint_SPIRVOps12, "void or " + kAnyValue, anyValuePassing,
       anyValueFailing},
      {"14", __vexo_qyt_local_type_constraint_SPIRVOps14,
       "8/16/32/64-bit integer or fixed-length vector of 8/16/32/64-bit integer values of length 2/3/4/8/16 of "
       "ranks 1 or Cooperative Matrix of 8/16/32/64-bit integer values",
       {"i32", "vector<4xi32>", kCoopInt, "!spirv.coopmatrix<16x8xsi8, Workgroup, MatrixB>"},
       {kCoopFloat, "vector<[4]xi32>", "f32", "!spirv.coopmatrix<8x8xi1, Subgroup, MatrixA>"}},
      {"17", __vexo_qyt_local_type_constraint_SPIRVOps17, "16/32/64-bit float", {"f16", "f32", "f64"},
       {"bf16", "vector<2xf32>", "i32", "f80"}},
      {"19", __vexo_qyt_local_type_constraint_SPIRVOps19, "variadic of any non-token type",
       {"none", "i32", kStruct, "tensor<4xf32>", kNamedBarrier}, {"token"}},
      {"20", __vexo_qyt_local_type_constraint_SPIRVOps20, "any non-token type",
       {"none", "index", kPtr, "(i32) -> i32"}, {"token"}},
      {"22", __vexo_qyt_local_type_constraint_SPIRVOps22,
       "bool or fixed-length vector of bool values of length 2/3/4/8/16 of ranks 1",
       {"i1", "vector<4xi1>", "vector<8xi1>"},
       {"si1", "vector<[4]xi1>", "vector<4xui1>", "i32", "vector<2x2xi1>"}},
      {"25", __vexo_qyt_local_type_constraint_SPIRVOps25, "any SPIR-V struct type",
       {kStruct, "!spirv.struct<()>", "!spirv.struct<named, (i32)>"}, {kPtr, kArray, "i32"}},
      {"27", __vexo_qyt_local_type_constraint_SPIRVOps27, "Int32", {"i32"}, {"si32", "ui32", "i64", "f32"}},
      {"31", __vexo_qyt_local_type_constraint_SPIRVOps31,
       "8/16/32/64-bit integer or 16/32/64-bit float or bool or vector of bool or 8/16/32/64-bit integer or "
       "16/32/64-bit float values of length 2/3/4/8/16 of ranks 1",
       {"i32", "si8", "f64", "i1", "vector<[4]xi32>", "vector<4xi1>", "vector<16xf16>"},
       {"bf16", "vector<4xbf16>", "vector<2x2xf32>", "vector<5xi32>", kPtr, "si1"}},
      {"55", __vexo_qyt_local_type_constraint_SPIRVOps55,
       "1D/2D/3D/4D/5D/6D tensorArm of Int32 or Float16 or Float32 or BFloat16 values",
       {kTensor, "!spirv.arm.tensor<1xf16>", "!spirv.arm.tensor<4xf32>", "!spirv.arm.tensor<1x2x3x4x5x6xbf16>"},
       {"!spirv.arm.tensor<4xsi32>", "!spirv.arm.tensor<4xi16>", "!spirv.arm.tensor<4xf64>",
        "!spirv.arm.tensor<1x1x1x1x1x1x1xi32>", "tensor<4xi32>", "vector<4xi32>", "i32"}},
      {"58", __vexo_qyt_local_type_constraint_SPIRVOps58, "1D/2D/3D/4D/5D/6D tensorArm of 8/16/32-bit integer values",
       {"!spirv.arm.tensor<4xi8>", "!spirv.arm.tensor<2x2xsi16>", "!spirv.arm.tensor<4xui32>"},
       {"!spirv.arm.tensor<4xi64>", "!spirv.arm.tensor<4xi1>", "!spirv.arm.tensor<1x1x1x1x1x1x1xi8>",
        "!spirv.arm.tensor<4xf32>", "tensor<4xi8>"}},
      {"63", __vexo_qyt_local_type_constraint_SPIRVOps63,
       "1D/2D/3D/4D/5D/6D tensorArm of Float16 or Float32 or BFloat16 values",
       {"!spirv.arm.tensor<4xf16>", "!spirv.arm.tensor<?x?xf32>", "!spirv.arm.tensor<2x2x2xbf16>"},
       {"!spirv.arm.tensor<4xf64>", "!spirv.arm.tensor<4xf8E5M2>", "!spirv.arm.tensor<4xi32>",
        "!spirv.arm.tensor<*xf32>", "!spirv.arm.tensor<1x1x1x1x1x1x1xf32>", "tensor<4xf32>", "vector<4xf32>"}},
      {"74", __vexo_qyt_local_type_constraint_SPIRVOps74, "1D/2D/3D/4D/5D/6D tensorArm of bool values",
       {"!spirv.arm.tensor<4xi1>", "!spirv.arm.tensor<1x2x3x4x5x6xi1>"},
       {"!spirv.arm.tensor<4xsi1>", "!spirv.arm.tensor<4xi8>", "!spirv.arm.tensor<4xf32>"}},
      {"81", __vexo_qyt_local_type_constraint_SPIRVOps81,
       "1D/2D/3D/4D/5D/6D tensorArm of 8/16/32-bit integer or Float16 or Float32 or BFloat16 values",
       {"!spirv.arm.tensor<4xsi8>", "!spirv.arm.tensor<4xui16>", "!spirv.arm.tensor<4xi32>",
        "!spirv.arm.tensor<4xf16>", "!spirv.arm.tensor<4xbf16>"},
       {"!spirv.arm.tensor<4xi64>", "!spirv.arm.tensor<4xf64>", "!spirv.arm.tensor<4xi1>"}},
      {"61", __vexo_qyt_local_type_constraint_SPIRVOps61,
       "1D/2D/3D/4D/5D/6D tensorArm of bool or 8/16/32-bit integer or Float16 or Float32 or BFloat16 or Float8E4M3 "
       "or Float8E5M2 values",
       {"!spirv.arm.tensor<4xi1>", "!spirv.arm.tensor<4xui8>", "!spirv.arm.tensor<2x2xsi16>",
        "!spirv.arm.tensor<1x2x3x4x5x6xf8E4M3FN>", "!spirv.arm.tensor<?xf8E5M2>", "!spirv.arm.tensor<4xbf16>"},
       {"!spirv.arm.tensor<1x1x1x1x1x1x1xi8>", "!spirv.arm.tensor<4xi64>", "!spirv.arm.tensor<4xf64>",
        "!spirv.arm.tensor<*xi8>", "!spirv.arm.tensor<4xsi1>", "tensor<4xi8>", "vector<4xi8>"}},
      // Wordings that only the checkers of single subsystems use.
      {"201", __vexo_qyt_local_type_constraint_SPIRVOps201, "8/16/32/64-bit signless/unsigned integer",
       {"i8", "ui64", "i32", "ui32"}, {"si32", "si8", "i1", "vector<2xi32>"}},
      {"202", __vexo_qyt_local_type_constraint_SPIRVOps202, "vector of 8/16/32/64-bit integer values of length 2",
       {"vector<2xi32>", "vector<1x2xi32>", "vector<[2]xi8>"}, {"vector<4xi32>", "vector<2xf32>", "i32"}},
      {"203", __vexo_qyt_local_type_constraint_SPIRVOps203, "Matrix of 16/32/64-bit float values",
       {kMatrix, "!spirv.matrix<2 x vector<4xf16>>"}, {kCoopFloat, "vector<4xf32>"}},
      {"204", __vexo_qyt_local_type_constraint_SPIRVOps204, "2D tensorArm of Int8 values",
       {"!spirv.arm.tensor<2x3xi8>"},
       {"!spirv.arm.tensor<6xi8>", "!spirv.arm.tensor<1x2x3xi8>", "!spirv.arm.tensor<2x3xsi8>"}},
      {"205", __vexo_qyt_local_type_constraint_SPIRVOps205, "any SPIR-V named barrier type or Float8E5M2",
       {kNamedBarrier, "f8E5M2"}, {"f8E4M3FN", kSampler}},
      {"206", __vexo_qyt_local_type_constraint_SPIRVOps206, "rank 1 tensorArm of length 2 of Int32 values",
       {"!spirv.arm.tensor<2xi32>"},
       {"!spirv.arm.tensor<?xi32>", "!spirv.arm.tensor<3xi32>", "!spirv.arm.tensor<1x2xi32>",
        "!spirv.arm.tensor<2xsi32>", "vector<2xi32>", "i32"}},
      {"207", __vexo_qyt_local_type_constraint_SPIRVOps207,
       "Struct with any combination of 3D tensorArm of Float32 values values",
       {"!spirv.struct<(!spirv.arm.tensor<1x8x8xf32>, !spirv.arm.tensor<?x?x?xf32>)>",
        "!spirv.struct<pair, (!spirv.arm.tensor<1x8x8xf32>, !spirv.arm.tensor<1x8x8xf32>)>"},
       {"!spirv.struct<(!spirv.arm.tensor<1x8x8xf32>)>",
        "!spirv.struct<(!spirv.arm.tensor<1x8x8xf32>, !spirv.arm.tensor<1x8x8xf32>, !spirv.arm.tensor<1x8x8xf32>)>",
        "!spirv.struct<(!spirv.arm.tensor<1x8x8xf16>, !spirv.arm.tensor<1x8x8xf32>)>",
        "!spirv.struct<(!spirv.arm.tensor<8x8xf32>, !spirv.arm.tensor<1x8x8xf32>)>", "!spirv.arm.tensor<1x8x8xf32>"}},
  };
}

// The probe operations, registered so that the framework's verifier runs
// their generated checks.
class ProbeDialect : public Dialect {
public:
  explicit ProbeDialect(VEXOContext *context) : Dialect(getDialectNamespace(), context, TypeID::get<ProbeDialect>()) {
    // An operation has to be registered here for verify() to run its generated checks. The
    // verifier test below asserts isRegistered() for that reason.
    addOperations<VariadicProbeOp, FunctionPlacementProbeOp, ModulePlacementProbeOp, GraphPlacementProbeOp>();
  }
  static constexpr tarn::StringLiteral getDialectNamespace() { return "probe"; }
};

// Both dialects are loaded into the one context, so a single text can put a probe operation inside
// an operation of another dialect.
class ConstraintCheckerTest : public ::testing::Test, public IRFixture<PlaceTestDialect, ProbeDialect> {
protected:
  // The operation that failures are reported on.
  Operation *probe() {
    // Parsed on first use and then reused, so all failures within one test are reported on the
    // same operation. Its name is what puts 'test.probe' in front of the expected messages.
    if (!reportedOn)
      reportedOn = parse("\"test.probe\"() : () -> ()");
    return reportedOn;
  }


  // Null until probe() is first called. Each test has its own fixture object and so starts from
  // null again.
  Operation *reportedOn = nullptr;
};

// Runs each checker directly, without a verifier around it. A passing type must leave no
// diagnostic, and a failing one must leave exactly the expected message.
TEST_F(ConstraintCheckerTest, TypeCheckersPassAndFailWithTheirMessage) {
  for (const TypeCheckerCases &checker : typeCheckerCases()) {
    SCOPED_TRACE(std::string("type checker ") + checker.name);
    for (const std::string &text : checker.passing) {
      SCOPED_TRACE(text);
      // The variable hides the fixture's type() method from its own initializer onwards, hence the
      // explicit this->.
      Type type = this->type(text);
      // A text that does not parse is a mistake in the table. Stopping here keeps a null type from
      // reaching the checker.
      ASSERT_TRUE(type);
      // Diagnostics gather until cleared, so whatever earlier texts left has to go before this one
      // is judged.
      clear();
      EXPECT_TRUE(tarn::succeeded(checker.check(probe(), type, "operand", 0)));
      EXPECT_TRUE(errors().empty()) << joinedErrors();
    }
    // Restarts for each checker. The first three failing texts are reported as operand #0, result
    // #7 and operand #14, so a list needs at least three entries to reach a number of two digits.
    unsigned index = 0;
    for (const std::string &text : checker.failing) {
      SCOPED_TRACE(text);
      Type type = this->type(text);
      ASSERT_TRUE(type);
      // Both value kinds, and indices of more than one digit.
      tarn::StringRef kind = index % 2 ? "result" : "operand";
      unsigned valueIndex = index * 7;
      ++index;
      clear();
      EXPECT_TRUE(tarn::failed(checker.check(probe(), type, kind, valueIndex)));
      // Puts the message together from the same pieces the checker receives. For checker 4 and its
      // first failing text this gives: 'test.probe' op operand #0 must be bool, but got 'si1'. The
      // type is printed again and not copied from the table, so the table may use any spelling
      // that parses.
      std::string expected = "'test.probe' op " + kind.str() + " #" + std::to_string(valueIndex) + " must be " +
                             checker.description + ", but got '" + print(type) + "'";
      EXPECT_EQ(errors(), std::vector<std::string>{expected});
    }
  }
}

// The messages name the value as given, without looking at the operation.
TEST_F(ConstraintCheckerTest, TypeCheckerReportsOnTheOperationItIsGiven) {
  // The operation is parsed but not verified, so a result type that the checker refuses can be in
  // place when the checker is called by hand.
  Operation *op = parse("\"spirv.Undef\"() : () -> !spirv.named_barrier");
  ASSERT_TRUE(op);
  // The prefix now reads 'spirv.Undef', taken from the operation passed in. The word "result" and
  // the number 0 are plain arguments.
  EXPECT_TRUE(tarn::failed(__vexo_qyt_local_type_constraint_SPIRVOps12(op, op->getResult(0).getType(), "result", 0)));
  EXPECT_EQ(errors(), std::vector<std::string>{"'spirv.Undef' op result #0 must be void or " + kAnyValue +
                                               ", but got '!spirv.named_barrier'"});
}

// Each attribute checker exists in two overloads: one reports through a caller's emitter, the
// other on an operation. A row holds both, so the same texts can be run through each.
struct AttrCheckerCases {
  const char *name;
  AttrChecker check;
  AttrOpChecker checkOnOp;
  std::string description;
  std::vector<std::string> passing;
  std::vector<std::string> failing;
};

// Expands to the first three fields of AttrCheckerCases, in that order. The same function name
// appears twice, and the type of the field it initializes picks the overload, so check and
// checkOnOp must stay next to each other after name.
#define ATTR_CHECKER(N) #N, __vexo_qyt_local_attr_constraint_SPIRVOps##N, __vexo_qyt_local_attr_constraint_SPIRVOps##N

std::vector<AttrCheckerCases> attrCheckerCases() {
  // Most refusals vary one property at a time. For checker 7, 4 : i32 passes while 4 : i64, 4 :
  // ui32 and 4 : si32 have the wrong type, 3 and 6 are no powers of two, and 0 and -4 are not
  // positive. Checker 36 accepts 0 to 5, with -1 and 6 just outside. For checker 38, 1 : i1 is
  // another way to write a bool attribute.
  return {
      {ATTR_CHECKER(1), "flat symbol reference attribute", {"@f", "@\"a b\""}, {"@m::@f", "\"f\"", "1 : i32"}},
      {ATTR_CHECKER(2), "valid SPIR-V Scope", {"#spirv.scope<Device>", "#spirv.scope<Invocation>"},
       {"#spirv.memory_semantics<None>", "1 : i32"}},
      {ATTR_CHECKER(4), "32-bit integer array attribute", {"[]", "[1 : i32, -2 : i32]"},
       {"[1 : si32]", "[1 : ui32]", "[1 : i64]", "[1 : i32, \"x\"]", "1 : i32", "array<i32: 1>"}},
      {ATTR_CHECKER(6), "valid SPIR-V MemoryAccess", {"#spirv.memory_access<Volatile|Aligned>",
                                                      "#spirv.memory_access<None>"},
       {"#spirv.scope<Device>", "0 : i32"}},
      {ATTR_CHECKER(7),
       "32-bit signless integer attribute whose value is positive and whose value is a power of two > 0",
       {"1 : i32", "2 : i32", "4 : i32", "1073741824 : i32"},
       {"0 : i32", "3 : i32", "6 : i32", "-4 : i32", "4 : i64", "4 : ui32", "4 : si32"}},
      {ATTR_CHECKER(9), "string attribute", {"\"x\"", "\"\""}, {"@x", "1 : i32"}},
      {ATTR_CHECKER(12), "symbol ref array attribute", {"[]", "[@a, @m::@f]"}, {"[@a, \"b\"]", "@a", "\"x\""}},
      {ATTR_CHECKER(14), "32-bit signless integer attribute", {"0 : i32", "-5 : i32", "2147483647 : i32"},
       {"1 : i64", "1 : si32", "1 : ui32", "1.0 : f32"}},
      {ATTR_CHECKER(16), "Array of dictionary attributes", {"[]", "[{}, {a = 1 : i32}]"},
       {"[{}, 1 : i32]", "{}"}},
      {ATTR_CHECKER(21), "valid SPIR-V GroupOperation", {"#spirv.group_operation<Reduce>"},
       {"#spirv.scope<Device>", "0 : i32"}},
      {ATTR_CHECKER(36), "32-bit signless integer attribute whose value is non-negative whose maximum value is 5",
       {"0 : i32", "5 : i32", "3 : i32"}, {"-1 : i32", "6 : i32", "3 : si32", "3 : i64"}},
      {ATTR_CHECKER(37), "Tosa Ext NaN Propoagation Mode Type",
       {"#spirv.tosa_ext_nan_propagation_mode_type<Propagate>", "#spirv.tosa_ext_nan_propagation_mode_type<Ignore>"},
       {"#spirv.tosa_ext_acc_type<INT32>", "1 : i32"}},
      {ATTR_CHECKER(38), "bool attribute", {"true", "false", "1 : i1"}, {"1 : i32", "unit", "0 : si1"}},
      // Wordings that only the checkers of single subsystems use.
      {ATTR_CHECKER(201), "symbol reference attribute", {"@a", "@m::@f"}, {"\"a\""}},
      {ATTR_CHECKER(202),
       "32-bit signless int elements attribute of shape [2] Attr with type = spirv::TensorArmType all values must "
       "be >= 1",
       {"dense<[1, 2]> : !spirv.arm.tensor<2xi32>"},
       {"dense<[0, 2]> : !spirv.arm.tensor<2xi32>", "dense<[1, 2, 3]> : !spirv.arm.tensor<3xi32>",
        "dense<[1, 2]> : tensor<2xi32>", "dense<[1, 2]> : !spirv.arm.tensor<2xsi32>",
        "dense<[[1, 2]]> : !spirv.arm.tensor<1x2xi32>"}},
      {ATTR_CHECKER(203), "type attribute of function type", {"(i32) -> i32"}, {"i32", "\"x\""}},
      {ATTR_CHECKER(204), "16-bit float attribute", {"1.0 : f16"}, {"1.0 : f32", "1.0 : bf16"}},
      {ATTR_CHECKER(205), "valid SPIR-V Cooperative Matrix Layout (KHR)",
       {"#spirv.coop_matrix_layout_khr<RowMajor>"}, {"#spirv.scope<Device>"}},
      {ATTR_CHECKER(206), "64-bit signless integer attribute whose value is non-negative",
       {"0 : i64", "9223372036854775807 : i64"}, {"-1 : i64", "1 : i32"}},
  };
}

// Passing values go through the operation overload. Failing ones go through both overloads, since
// the two differ in how the message begins.
TEST_F(ConstraintCheckerTest, AttrCheckersPassAndFailWithTheirMessage) {
  for (const AttrCheckerCases &checker : attrCheckerCases()) {
    SCOPED_TRACE(std::string("attribute checker ") + checker.name);
    for (const std::string &text : checker.passing) {
      SCOPED_TRACE(text);
      Attribute value = attr(text);
      ASSERT_TRUE(value);
      // Needed for the same reason as in the type test: the check for an empty error list must see
      // this value's diagnostics alone.
      clear();
      EXPECT_TRUE(tarn::succeeded(checker.checkOnOp(probe(), value, "value")));
      EXPECT_TRUE(errors().empty()) << joinedErrors();
    }
    for (const std::string &text : checker.failing) {
      SCOPED_TRACE(text);
      Attribute value = attr(text);
      ASSERT_TRUE(value);
      clear();
      // Through the operation overload: the operation's prefix.
      EXPECT_TRUE(tarn::failed(checker.checkOnOp(probe(), value, "memory_scope")));
      std::string expected = "'test.probe' op attribute 'memory_scope' failed to satisfy constraint: " +
                             checker.description;
      EXPECT_EQ(errors(), std::vector<std::string>{expected});
      // Through the emitter: whatever the emitter wrote first, then the
      // checker's pieces.
      clear();
      Location loc = probe()->getLoc();
      // The lambda supplies a diagnostic that already says "parsed: ", and the checker appends to
      // it. No operation is involved, so the 'test.probe' op prefix is missing from this message.
      EXPECT_TRUE(tarn::failed(checker.check(value, "alignment", [&] { return emitError(loc, "parsed: "); })));
      EXPECT_EQ(errors(), std::vector<std::string>{"parsed: attribute 'alignment' failed to satisfy constraint: " +
                                                   checker.description});
    }
  }
}

// A checker judges the value of an attribute that is there. Whether the attribute may be left out
// is not its concern, so a null one succeeds silently.
TEST_F(ConstraintCheckerTest, AbsentAttributePassesEveryChecker) {
  for (const AttrCheckerCases &checker : attrCheckerCases()) {
    SCOPED_TRACE(std::string("attribute checker ") + checker.name);
    clear();
    // A default-constructed Attribute is null. A checker has to test for that before it asks for
    // the attribute's kind.
    EXPECT_TRUE(tarn::succeeded(checker.checkOnOp(probe(), Attribute(), "value")));
    EXPECT_TRUE(errors().empty()) << joinedErrors();
  }
}

TEST_F(ConstraintCheckerTest, InactiveDiagnosticStillFails) {
  // An i64 value, which checker 14 refuses because it asks for a 32-bit signless integer.
  Attribute wrong = attr("1 : i64");
  clear();
  // A default-constructed InFlightDiagnostic is tied to no engine, so text streamed into it goes
  // nowhere. The caller must still learn of the failure from the returned result, even with
  // nothing reported.
  EXPECT_TRUE(tarn::failed(__vexo_qyt_local_attr_constraint_SPIRVOps14(wrong, "binding",
                                                                        [] { return InFlightDiagnostic(); })));
  EXPECT_TRUE(errors().empty()) << joinedErrors();
}

// What text cannot write: null array elements and values past the signed
// 32-bit range.
TEST_F(ConstraintCheckerTest, ArrayCheckersRefuseNullElements) {
  VEXOContext *context = getContext();
  // An array with one element, and that element is null. The element checks must notice this
  // before they look at the element's kind.
  Attribute withNull = ArrayAttr::get(context, {Attribute()});
  // The explicit AttrOpChecker conversions choose the operation overload. A bare overloaded name
  // in the braces would give the compiler no type to deduce.
  for (AttrOpChecker check : {AttrOpChecker(__vexo_qyt_local_attr_constraint_SPIRVOps4),
                              AttrOpChecker(__vexo_qyt_local_attr_constraint_SPIRVOps12),
                              AttrOpChecker(__vexo_qyt_local_attr_constraint_SPIRVOps16)}) {
    clear();
    EXPECT_TRUE(tarn::failed(check(probe(), withNull, "values")));
    // Only the count is compared, as the wording of these three checkers is already pinned by the
    // table.
    EXPECT_EQ(errors().size(), 1u);
  }
}

TEST_F(ConstraintCheckerTest, AlignmentReadsTheValueAsSigned32Bits) {
  Type i32 = IntegerType::get(getContext(), 32);
  clear();
  // 2147483648 is 2^31, so a single bit is set, and read as unsigned it would be a power of two.
  // As a signed 32-bit value it is -2147483648, which fails the demand for a positive value.
  EXPECT_TRUE(tarn::failed(
      __vexo_qyt_local_attr_constraint_SPIRVOps7(probe(), IntegerAttr::get(i32, int64_t(2147483648)), "alignment")));
  // 4294967295 has all 32 bits set, which reads as -1. It is therefore refused as negative, not
  // for being above the maximum of 5.
  EXPECT_TRUE(tarn::failed(
      __vexo_qyt_local_attr_constraint_SPIRVOps36(probe(), IntegerAttr::get(i32, int64_t(4294967295)), "axis")));
  // There is no clear() between the two calls, so one diagnostic from each is expected.
  EXPECT_EQ(errors().size(), 2u);
}

// Operands are numbered across all groups, and the first failure is the only
// one reported.
TEST_F(ConstraintCheckerTest, GeneratedVerifierNumbersOperandsAcrossGroups) {
  // Each row gives five operand types and the expected message, or null if the operation verifies.
  // The groups hold operands 0, 1 to 2, and 3 to 4. In the first row the token is the second value
  // of the last group and is reported as #4. In the second row #1, #2 and #4 are all unsuitable,
  // and #1 alone is reported. In the third, #0 ends the check.
  const std::pair<const char *, const char *> cases[] = {
      {"i1, i32, i32, i32, token", "'probe.variadic' op operand #4 must be variadic of any non-token type, but got 'token'"},
      {"i1, !spirv.named_barrier, !spirv.named_barrier, i32, token",
       "'probe.variadic' op operand #1 must be variadic of void or bool or 8/16/32/64-bit integer or 16/32/64-bit "
       "float or BFloat16 or Float8E4M3 or Float8E5M2 or vector of bool or 8/16/32/64-bit integer or 16/32/64-bit "
       "float values of length 2/3/4/8/16 of ranks 1 or any SPIR-V pointer type or any SPIR-V array type or any "
       "SPIR-V runtime array type or any SPIR-V struct type or any SPIR-V cooperative matrix type or any SPIR-V "
       "matrix type or any SPIR-V sampled image type or any SPIR-V sampler type or any SPIR-V image type or any "
       "SPIR-V tensorArm type or vector of 16/32/64-bit float values of length 2/3/4/8/16 of ranks 1 or vector of "
       "BFloat16 or Float8E4M3 or Float8E5M2 values of length 2/3/4/8/16 of ranks 1, but got '!spirv.named_barrier'"},
      {"si1, token, token, token, token", "'probe.variadic' op operand #0 must be bool, but got 'si1'"},
      {"i1, none, f32, !spirv.sampler, i32", nullptr},
  };
  for (const auto &[types, failure] : cases) {
    SCOPED_TRACE(types);
    // One block argument per type, all passed to the probe as 1 + 2 + 2 values.
    std::string args, uses;
    std::string rest = types;
    // Cuts the type list at each ", " and builds two strings from it. "i1, i32" would give the
    // arguments "%a0: i1, %a1: i32" and the uses "%a0, %a1". A type that itself contains ", "
    // would be cut in two, so the rows must avoid such types.
    for (unsigned i = 0; !rest.empty(); ++i) {
      size_t comma = rest.find(", ");
      std::string name = "%a" + std::to_string(i);
      // On the last type comma is npos, and substr(0, npos) takes all that remains.
      args += (i ? ", " : "") + name + ": " + rest.substr(0, comma);
      uses += (i ? ", " : "") + name;
      // Skips the two characters of the separator. After the last type the rest becomes empty,
      // which ends the loop.
      rest = comma == std::string::npos ? "" : rest.substr(comma + 2);
    }
    // The segment sizes 1, 2 and 2 add up to five, so each row above has to list exactly five
    // types. The block arguments provide values of arbitrary types without any operation that
    // would have to produce them.
    std::string ir = "\"test.region\"() ({\n^bb0(" + args + "):\n  \"probe.variadic\"(" + uses +
                     ") <{operandSegmentSizes = array<i32: 1, 2, 2>}> : (" + types + ") -> ()\n}) : () -> ()";
    Operation *root = parse(ir);
    ASSERT_TRUE(root) << joinedErrors();
    Operation *op = find(root, "probe.variadic");
    // The lookup and the registration are checked together. On an unregistered operation the
    // generated checks would not run, and the refusals would never appear.
    ASSERT_TRUE(op && op->isRegistered());
    // Verifies the probe alone and not the surrounding test.region, so the diagnostics come from
    // the probe's own checks.
    tarn::LogicalResult result = verify(op);
    // A null failure text stands for success, so the result and the message list are both derived
    // from the same table entry.
    EXPECT_EQ(tarn::succeeded(result), failure == nullptr);
    EXPECT_EQ(errors(), failure ? std::vector<std::string>{failure} : std::vector<std::string>{});
  }
}

// The placement predicates as the generated invariant check reports them.
TEST_F(ConstraintCheckerTest, PlacementPredicatesReportTheirText) {
  struct Case {
    const char *ir;
    const char *probe;
    const char *failure; // null when the operation is in place
  };
  // Each of the three probes appears once at the top level and once nested in another operation.
  // At the top level there is no parent, which the module probe accepts and the function and graph
  // probes refuse. Inside placetest.func the function probe passes and the module probe fails.
  const Case cases[] = {
      {"\"probe.in_function\"() : () -> ()", "probe.in_function",
       "'probe.in_function' op failed to verify that op must appear in a function-like op's block"},
      {"\"placetest.func\"() ({ \"probe.in_function\"() : () -> () }) : () -> ()", "probe.in_function",
       nullptr},
      {"\"probe.in_module\"() : () -> ()", "probe.in_module", nullptr},
      {"\"placetest.func\"() ({ \"probe.in_module\"() : () -> () }) : () -> ()", "probe.in_module",
       "'probe.in_module' op failed to verify that op must appear in a module-like op's block"},
      {"\"probe.in_graph\"() : () -> ()", "probe.in_graph",
       "'probe.in_graph' op failed to verify that op must appear in a spirv.ARM.Graph op's block"},
      {"\"spirv.ARM.Graph\"() ({ \"probe.in_graph\"() : () -> () }) : () -> ()", "probe.in_graph",
       nullptr},
  };
  for (const Case &c : cases) {
    SCOPED_TRACE(c.ir);
    Operation *root = parse(c.ir);
    ASSERT_TRUE(root) << joinedErrors();
    // In the top-level rows the root is itself the operation searched for, so find() has to
    // consider the root as well as what is nested in it.
    Operation *op = find(root, c.probe);
    ASSERT_TRUE(op);
    // Verifies just the probe. The operation around it serves as a parent to look at and is not
    // checked itself.
    tarn::LogicalResult result = verify(op);
    EXPECT_EQ(tarn::succeeded(result), c.failure == nullptr);
    EXPECT_EQ(errors(), c.failure ? std::vector<std::string>{c.failure} : std::vector<std::string>{});
  }
}

} // namespace
