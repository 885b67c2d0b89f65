// The placement predicates, the small verification helpers and the marker
// traits that the operation families share.
#include "ConstraintTestSupport.h"

#include "spirv/SPIRVOpTraits.h"
#include "spirv/SPIRVOpUtils.h"
#include "spirv/SPIRVTypes.h"

#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <vector>

using namespace vexo;
using namespace vexo::spirv;
using namespace vexo::spirv::test;

namespace {

// PlaceTestDialect supplies the "placetest" operations used below: a function, a symbol table, and
// an operation that is both.
class OpUtilsTest : public ::testing::Test, public IRFixture<PlaceTestDialect> {};

//===----------------------------------------------------------------------===//
// Placement
//===----------------------------------------------------------------------===//

// IR holding one "test.probe"; each predicate is asked about the operation
// that holds the probe's block. A predicate left empty is not asked.
struct PlacementCase {
  const char *where;
  std::string ir;
  // Empty where the table makes no claim about the function predicate, as for a probe inside a
  // graph that stands in no function.
  std::optional<bool> inFunction;
  // Not optional: this question is asked in every case.
  bool inModule;
  std::optional<bool> inGraph;
};

const char kProbe[] = "\"test.probe\"() : () -> ()";

// Puts `body` into the single region of an operation written in generic form, without attributes.
// Calls nest from the outside in: `wrap(func, wrap(loop, probe))` is a probe in a loop in a
// function.
std::string wrap(const std::string &op, const std::string &body) {
  return "\"" + op + "\"() ({\n" + body + "\n}) : () -> ()";
}

// Unlike `wrap`, this fills in the properties of the dialect's real module, so that the predicates
// are also tried on it and not just on the test operations.
std::string spirvModule(const std::string &body) {
  return "\"spirv.module\"() <{addressing_model = #spirv.addressing_model<Logical>, memory_model = "
         "#spirv.memory_model<GLSL450>}> ({\n" + body + "\n}) : () -> ()";
}

std::string spirvFunc(const std::string &body) {
  return "\"spirv.func\"() <{function_type = () -> (), sym_name = \"f\", function_control = "
         "#spirv.function_control<None>}> ({\n" + body + "\n}) : () -> ()";
}

// The first bool is for the function, the second for the module, the third for the graph. The
// function and graph answers can both be true, as for a graph in a function, because each walk
// passes over the other kind of parent. A symbol table ends both walks: a table inside a function
// gives false, true, false.
std::vector<PlacementCase> placementCases() {
  std::string probe = kProbe;
  std::string func = "placetest.func";
  std::string graph = "spirv.ARM.Graph";
  std::string loop = "spirv.vexo.loop";
  return {
      {"directly in the module", probe, false, true, false},
      {"in a function", wrap(func, probe), true, false, false},
      {"in a loop in a function", wrap(func, wrap(loop, probe)), true, false, false},
      {"in a symbol table in a function", wrap(func, wrap("placetest.table", probe)), false, true, false},
      {"in a function in a symbol table", wrap("placetest.table", wrap(func, probe)), true, false, false},
      // The symbol-table test comes first.
      {"in a function that is a symbol table", wrap("placetest.func_table", probe), false, true, false},
      {"in a nested module in a function", wrap(func, "module {\n" + probe + "\n}"), false, true, false},
      {"in a graph", wrap(graph, probe), std::nullopt, false, true},
      {"in a loop in a graph", wrap(graph, wrap(loop, probe)), std::nullopt, false, true},
      {"in a module in a graph", wrap(graph, "module {\n" + probe + "\n}"), false, true, false},
      {"in a graph in a function", wrap(func, wrap(graph, probe)), true, false, true},
      {"in a region of an ordinary op", wrap("test.region", probe), false, false, false},
      // The dialect's own module and function.
      {"directly in a spirv.module", spirvModule(probe), false, true, false},
      {"in a loop in a spirv.func in a spirv.module", spirvModule(spirvFunc(wrap(loop, probe))), true, false, false},
  };
}

TEST_F(OpUtilsTest, PlacementPredicatesWalkOutwardsUpToASymbolTable) {
  for (const PlacementCase &c : placementCases()) {
    SCOPED_TRACE(c.where);
    Operation *root = parse(c.ir);
    ASSERT_TRUE(root) << joinedErrors();
    Operation *probe = find(root, "test.probe");
    ASSERT_TRUE(probe);
    // The predicates take the operation that holds the block, not the probe, and count that
    // operation itself. For a loop in a function the walk starts at the loop, which is neither a
    // function nor a symbol table, and finds the function one step further out.
    Operation *parent = probe->getBlock()->getParentOp();
    if (c.inFunction) {
      EXPECT_EQ(isNestedInFunctionOpInterface(parent), *c.inFunction);
    }
    EXPECT_EQ(isDirectInModuleLikeOp(parent), c.inModule);
    if (c.inGraph) {
      EXPECT_EQ(isNestedInGraphARMOpInterface(parent), *c.inGraph);
    }
  }
}

TEST_F(OpUtilsTest, PlacementPredicatesRefuseAnOperationInNoBlock) {
  EXPECT_FALSE(isNestedInFunctionOpInterface(nullptr));
  EXPECT_FALSE(isDirectInModuleLikeOp(nullptr));
  EXPECT_FALSE(isNestedInGraphARMOpInterface(nullptr));
  // An operation taken out of its block has no parent to ask about.
  Operation *probe = parse(wrap("placetest.func", kProbe));
  ASSERT_TRUE(probe);
  Operation *inner = find(probe, "test.probe");
  // `remove` unlinks the operation without deleting it, so from here on the test owns it and has
  // to call `destroy`. The null parent it now reports is the value that the three calls above show
  // to be refused.
  inner->remove();
  EXPECT_EQ(inner->getParentOp(), nullptr);
  inner->destroy();
}

//===----------------------------------------------------------------------===//
// getBitWidth
//===----------------------------------------------------------------------===//

TEST_F(OpUtilsTest, BitWidthOfScalarsVectorsAndPointers) {
  // A pointer is 64 bits wide whatever it points to, even a struct. A vector is its element count
  // times the element width: 3 x 16 = 48 for vector<3xf16>. A scalable dimension counts with its
  // minimum size, so vector<[4]xi32> gives 4 x 32 = 128.
  const std::pair<const char *, uint32_t> cases[] = {
      {"!spirv.ptr<i8, StorageBuffer>", 64},
      {"!spirv.ptr<!spirv.struct<(f64, f64)>, Function>", 64},
      {"i1", 1},
      {"si16", 16},
      {"f64", 64},
      {"bf16", 16},
      {"vector<3xf16>", 48},
      {"vector<4xi1>", 4},
      {"vector<16xi64>", 1024},
      {"vector<[4]xi32>", 128},
  };
  for (const auto &[text, width] : cases) {
    SCOPED_TRACE(text);
    EXPECT_EQ(getBitWidth(type(text)), width);
  }
}

//===----------------------------------------------------------------------===//
// extractValueFromConstOp
//===----------------------------------------------------------------------===//

TEST_F(OpUtilsTest, ExtractsTheIntegerOfAConstant) {
  // The signedness of the type matters only below 32 bits: the bits 0x80 give 128 as ui8 but -128
  // as i8. From 32 bits up the low half decides alone: 4294967300 is 2^32 + 4 and gives 4, and
  // -2147483649 ends in 0x7FFFFFFF, which is INT32_MAX. The i128 value is 2^65 + 4, beyond any
  // 64-bit read, and still gives 4.
  const std::pair<const char *, int32_t> cases[] = {
      {"4 : i32", 4},
      {"-1 : i32", -1},
      {"7 : i8", 7},
      {"-3 : si16", -3},
      {"2147483647 : i64", 2147483647},
      {"-2147483648 : i64", INT32_MIN},
      // Unsigned types are read zero-extended: their bits, in 32.
      {"4294967295 : ui32", -1},
      {"128 : ui8", 128},
      {"32768 : ui16", 32768},
      {"2147483648 : ui64", INT32_MIN},
      {"4294967295 : ui64", -1},
      {"12 : index", 12},
      // Signless and signed types are read sign-extended.
      {"-128 : i8", -128},
      {"-128 : si8", -128},
      {"-32768 : i16", -32768},
      // A wider value is cut to its low 32 bits.
      {"2147483648 : i64", INT32_MIN},
      {"4294967296 : i64", 0},
      {"4294967300 : i64", 4},
      {"4294967300 : ui64", 4},
      {"-2147483649 : i64", INT32_MAX},
      {"4294967296 : ui64", 0},
      {"18446744073709551615 : ui64", -1},
      {"36893488147419103236 : i128", 4},
  };
  for (const auto &[value, expected] : cases) {
    SCOPED_TRACE(value);
    std::string text = value;
    // The result type is taken from the value's own text, so "7 : i8" yields "i8" and the
    // constant's type always agrees with its attribute.
    std::string type = text.substr(text.find(": ") + 2);
    Operation *op = parse("\"spirv.Constant\"() {value = " + text + "} : () -> " + type);
    ASSERT_TRUE(op) << joinedErrors();
    // No case expects 99, so a call that reports success without writing the result is noticed.
    int32_t extracted = 99;
    EXPECT_TRUE(tarn::succeeded(extractValueFromConstOp(op, extracted)));
    EXPECT_EQ(extracted, expected);
  }
}

// A refusal is quiet and leaves the output alone: 99 must survive and no error may be reported, so
// a caller can try the extraction and word its own message. The last two cases hold a proper
// integer; there the kind of operation is the reason for refusing.
TEST_F(OpUtilsTest, RefusesWhatIsNoIntegerConstant) {
  const char *cases[] = {
      "\"spirv.Constant\"() {value = 1.5 : f32} : () -> f32",
      "\"spirv.Constant\"() {value = dense<[1, 2]> : vector<2xi32>} : () -> vector<2xi32>",
      "\"spirv.Constant\"() : () -> i32",
      "\"spirv.SpecConstant\"() {value = 4 : i32} : () -> i32",
      "\"test.constant\"() {value = 4 : i32} : () -> i32",
  };
  for (const char *text : cases) {
    SCOPED_TRACE(text);
    Operation *op = parse(text);
    ASSERT_TRUE(op) << joinedErrors();
    int32_t extracted = 99;
    EXPECT_TRUE(tarn::failed(extractValueFromConstOp(op, extracted)));
    EXPECT_EQ(extracted, 99);
    EXPECT_TRUE(errors().empty()) << joinedErrors();
  }
  // A null operation, such as the missing definition of a block argument, is refused in the same
  // way and not dereferenced.
  int32_t extracted = 99;
  EXPECT_TRUE(tarn::failed(extractValueFromConstOp(nullptr, extracted)));
  EXPECT_EQ(extracted, 99);
}

//===----------------------------------------------------------------------===//
// verifyMemorySemantics
//===----------------------------------------------------------------------===//

TEST_F(OpUtilsTest, MemorySemanticsAllowAtMostOneOrdering) {
  const char kTooMany[] = "expected at most one of these four memory constraints to be set: `Acquire`, "
                          "`Release`,`AcquireRelease` or `SequentiallyConsistent`";
  // The four ordering bits are 0x2, 0x4, 0x8 and 0x10. None or one of them passes, whatever else
  // is set: 0x42 is 0x40 with one ordering, and 0x7FE0 has no ordering at all. Two or more fail:
  // 0x6 is 0x2 with 0x4, and 0x8046 hides the same pair among other bits.
  const std::pair<uint32_t, bool> cases[] = {
      {0x0, true},   {0x2, true},   {0x4, true},   {0x8, true},   {0x10, true}, {0x42, true},
      {0x40, true},  {0x7FE0, true}, {0x6, false}, {0x18, false}, {0xA, false}, {0x1E, false},
      {0x8046, false},
  };
  Operation *op = parse("\"test.barrier\"() : () -> ()");
  ASSERT_TRUE(op);
  for (const auto &[mask, passes] : cases) {
    SCOPED_TRACE(mask);
    // One operation serves all masks and nothing is parsed in the loop, so the errors of a failed
    // mask would otherwise still be listed for the next one.
    clear();
    tarn::LogicalResult result = verifyMemorySemantics(op, MemorySemantics(mask));
    EXPECT_EQ(tarn::succeeded(result), passes);
    // A plain error: no operation prefix.
    EXPECT_EQ(errors(), passes ? std::vector<std::string>{} : std::vector<std::string>{kTooMany});
  }
}

//===----------------------------------------------------------------------===//
// verifyFloatIntegerBuiltin
//===----------------------------------------------------------------------===//

TEST_F(OpUtilsTest, FloatAndIntegerOperandsAgreeInShape) {
  const char kScalarsOrVectors[] = "'test.ldexp' op operands must both be scalars or vectors";
  const char kSameCount[] = "'test.ldexp' op operands must have the same number of elements";
  struct Case {
    const char *floatType;
    const char *integerType;
    const char *failure;
  };
  // Element widths are free, so f16 goes with si64. Only the number of elements is compared, not
  // the shape: 2x2 and 4 both hold four. A scalable [3] counts as 3. A scalar against a vector is
  // reported as a mismatch of kind, before any counting.
  const Case cases[] = {
      {"f32", "i32", nullptr},
      {"f16", "si64", nullptr},
      {"vector<4xf32>", "vector<4xi32>", nullptr},
      {"vector<2x2xf32>", "vector<4xi16>", nullptr},
      {"f32", "vector<2xi32>", kScalarsOrVectors},
      {"vector<2xf32>", "i32", kScalarsOrVectors},
      {"vector<4xf32>", "vector<2xi32>", kSameCount},
      {"vector<3xf64>", "vector<[3]xi32>", nullptr},
  };
  Operation *op = parse("\"test.ldexp\"() : () -> ()");
  ASSERT_TRUE(op);
  for (const Case &c : cases) {
    SCOPED_TRACE(std::string(c.floatType) + ", " + c.integerType);
    Type floatType = type(c.floatType);
    Type integerType = type(c.integerType);
    // Cleared after both types are parsed, so that the list compared below holds only what the
    // check reports.
    clear();
    tarn::LogicalResult result = verifyFloatIntegerBuiltin(op, floatType, integerType);
    EXPECT_EQ(tarn::succeeded(result), c.failure == nullptr);
    EXPECT_EQ(errors(), c.failure ? std::vector<std::string>{c.failure} : std::vector<std::string>{});
  }
}

//===----------------------------------------------------------------------===//
// Marker traits
//===----------------------------------------------------------------------===//

class MarkedOp : public Op<MarkedOp, OpTrait::ZeroRegions, OpTrait::ZeroResults, OpTrait::ZeroOperands,
                           OpTrait::spirv::UsableInSpecConstantOp, OpTrait::spirv::UnsignedOp> {
public:
  using Op::Op;
  // The name starts with the namespace of TraitTestDialect, which registers this class. The test
  // finds the traits through this name, since it creates the operation from text.
  static constexpr tarn::StringLiteral getOperationName() { return "traittest.marked"; }
};

class TraitTestDialect : public Dialect {
public:
  explicit TraitTestDialect(VEXOContext *context)
      : Dialect(getDialectNamespace(), context, TypeID::get<TraitTestDialect>()) {
    addOperations<MarkedOp>();
  }
  static constexpr tarn::StringLiteral getDialectNamespace() { return "traittest"; }
};

// The traits are asked of a plain `Operation *`, so the answer has to come from what was
// registered for its name and not from the C++ type. MarkedOp carries two of the three markers;
// the unsigned one must not make the signed query true, and an operation without markers must
// answer false.
TEST(OpTraitsTest, MarkersAnswerThroughTheTraitQuery) {
  // A local object, because this test needs another dialect than the fixture class above. It has
  // to outlive both operations, which belong to its IR.
  IRFixture<TraitTestDialect> ir;
  Operation *marked = ir.parse("\"traittest.marked\"() : () -> ()");
  Operation *plain = ir.parse("\"test.plain\"() : () -> ()");
  ASSERT_TRUE(marked && plain);
  EXPECT_TRUE(marked->hasTrait<OpTrait::spirv::UsableInSpecConstantOp>());
  EXPECT_TRUE(marked->hasTrait<OpTrait::spirv::UnsignedOp>());
  EXPECT_FALSE(marked->hasTrait<OpTrait::spirv::SignedOp>());
  EXPECT_FALSE(plain->hasTrait<OpTrait::spirv::UsableInSpecConstantOp>());
}

} // namespace
