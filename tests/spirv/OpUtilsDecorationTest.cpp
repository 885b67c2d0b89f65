// The decoration syntax of variables (bind and built-in clauses before the
// attribute dictionary) read and written through a small variable-like
// operation, and the aliasing rule of physical-storage-buffer pointers.
#include "ConstraintTestSupport.h"

#include "spirv/SPIRVOpUtils.h"
#include "spirv/SPIRVTypes.h"

#include "vexo/IR/OpAsmPrinter.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

using namespace vexo;
using namespace vexo::spirv;
using namespace vexo::spirv::test;

namespace {

// "decotest.var @name <decorations>": the symbol name is written by the
// operation itself, which elides it from what the helpers print.
class DecoratedVarOp
    : public Op<DecoratedVarOp, OpTrait::ZeroRegions, OpTrait::ZeroResults, OpTrait::ZeroSuccessors, OpTrait::ZeroOperands> {
public:
  using Op::Op;
  static constexpr tarn::StringLiteral getOperationName() { return "decotest.var"; }

  // The symbol name is stored in `state.attributes` before the decorations are read. That order is
  // what makes `@v {sym_name = "w"}` a repeated attribute, which is refused, instead of a second
  // name that silently competes with the first.
  static tarn::ParseResult parse(OpAsmParser &parser, OperationState &state) {
    StringAttr name;
    if (parser.parseSymbolName(name, "sym_name", state.attributes))
      return tarn::failure();
    return parseVariableDecorations(parser, state);
  }
  void print(OpAsmPrinter &printer) {
    printer.getStream() << ' ';
    printer.printSymbolName(getOperation()->getAttrOfType<StringAttr>("sym_name").getValue());
    // The helper leaves the listed names out of the dictionary it prints. Without "sym_name" here
    // the output would carry the name twice, and reading it back would fail with the
    // repeated-attribute error.
    tarn::SmallVector<tarn::StringRef, 4> elided = {"sym_name"};
    printVariableDecorations(getOperation(), printer, elided);
  }
};

class DecoTestDialect : public Dialect {
public:
  explicit DecoTestDialect(VEXOContext *context)
      : Dialect(getDialectNamespace(), context, TypeID::get<DecoTestDialect>()) {
    addOperations<DecoratedVarOp>();
  }
  // The operation name above starts with this string and a dot, and so do the texts parsed by the
  // tests, so all of them have to change together.
  static constexpr tarn::StringLiteral getDialectNamespace() { return "decotest"; }
};

class VariableDecorationTest : public ::testing::Test, public IRFixture<DecoTestDialect> {};

// Each case goes text, operation, text, operation. A null second member means that the output must
// equal the input, so only the case whose spelling is normalized gives both.
TEST_F(VariableDecorationTest, ClausesReadBackAsPrinted) {
  // The text as written, and as printed when that differs.
  const std::pair<const char *, const char *> cases[] = {
      {"decotest.var @v", nullptr},
      {"decotest.var @v bind(0, 1)", nullptr},
      {"decotest.var @v bind(-1, 7)", nullptr},
      {"decotest.var @v built_in(\"GlobalInvocationId\")", nullptr},
      // A built-in clause after a bind clause.
      {"decotest.var @v bind(1, 2) built_in(\"Position\") {a = 3 : i64}", nullptr},
      // Characters that need escapes in the built-in name.
      {"decotest.var @v built_in(\"a\\\"b\\\\c\\n\")", nullptr},
      // Half a binding pair stays in the dictionary.
      {"decotest.var @v {descriptor_set = 0 : i32}", nullptr},
      {"decotest.var @v {binding = 3 : i32}", nullptr},
      // Numbers that the clause would read back as another type stay there too.
      {"decotest.var @v {binding = 1 : i32, descriptor_set = 5 : i64}", nullptr},
      {"decotest.var @v {binding = 1 : ui32, descriptor_set = 5 : i32}", nullptr},
      // A built-in that is no string.
      {"decotest.var @v {built_in = 3 : i32}", nullptr},
      // A pair given in the dictionary is printed as the clause.
      {"decotest.var @v {binding = 1 : i32, descriptor_set = 0 : i32, built_in = \"Position\"}",
       "decotest.var @v bind(0, 1) built_in(\"Position\")"},
  };
  for (const auto &[text, printed] : cases) {
    SCOPED_TRACE(text);
    Operation *op = parse(text);
    ASSERT_TRUE(op) << joinedErrors();
    std::string expected = printed ? printed : text;
    std::string output = print(op);
    EXPECT_EQ(output, expected);
    // Equal text alone would not show that nothing was lost: a number printed in a bind clause has
    // no type. Comparing the dictionaries of both operations catches a clause that swallowed, say,
    // an i64 and read it back as i32.
    Operation *reread = parse(output);
    ASSERT_TRUE(reread) << joinedErrors();
    EXPECT_EQ(reread->getAttrDictionary(), op->getAttrDictionary());
  }
}

// The clause gives the set first and the binding second, so `bind(1, 2)` is descriptor_set 1 and
// binding 2. Two different numbers are used so that swapping them fails the test.
TEST_F(VariableDecorationTest, BindNumbersAreSignless32BitIntegers) {
  Operation *op = parse("decotest.var @v bind(1, 2)");
  ASSERT_TRUE(op) << joinedErrors();
  Type i32 = IntegerType::get(getContext(), 32);
  EXPECT_EQ(op->getAttr("descriptor_set"), IntegerAttr::get(i32, 1));
  EXPECT_EQ(op->getAttr("binding"), IntegerAttr::get(i32, 2));
  Operation *builtIn = parse("decotest.var @w built_in(\"Position\")");
  ASSERT_TRUE(builtIn) << joinedErrors();
  EXPECT_EQ(builtIn->getAttr("built_in"), StringAttr::get(getContext(), "Position"));
}

TEST_F(VariableDecorationTest, MalformedOrRepeatedDecorationsAreRefused) {
  struct Case {
    const char *text;
    const char *error;
    // The first occurrence of this string in `text` marks the place, so it has to be long enough
    // to skip earlier matches: "built_in =" passes over the clause "built_in(", and "a = 2" passes
    // over the first `a`. An empty string stands for the end of the text.
    const char *at; // where the error is reported
  };
  const Case cases[] = {
      {"decotest.var @v bind(0)", "expected ','", ")"},
      {"decotest.var @v bind 0, 1)", "expected '('", "0"},
      {"decotest.var @v bind(0, 1", "expected ')'", ""},
      {"decotest.var @v built_in(3)", "invalid kind of attribute specified", "3"},
      {"decotest.var @v built_in \"X\"", "expected '('", "\""},
      // A decoration given twice, or a name the operation stored itself.
      {"decotest.var @v bind(0, 1) {binding = 2 : i32}",
       "attribute 'binding' occurs more than once in the attribute list", "binding ="},
      {"decotest.var @v built_in(\"X\") {built_in = \"Y\"}",
       "attribute 'built_in' occurs more than once in the attribute list", "built_in ="},
      {"decotest.var @v {sym_name = \"w\"}", "attribute 'sym_name' occurs more than once in the attribute list", "sym_name"},
      {"decotest.var @v {a = 1 : i32, a = 2 : i32}", "attribute 'a' occurs more than once in the attribute list",
       "a = 2"},
  };
  for (const Case &c : cases) {
    SCOPED_TRACE(c.text);
    std::string text = c.text;
    EXPECT_EQ(parse(text), nullptr);
    // The whole list is compared, so a malformed decoration must give exactly one error, with no
    // follow-up message from the operation's own parser.
    EXPECT_EQ(errors(), std::vector<std::string>{c.error});
    // Columns count from 1 while `find` counts from 0. In "decotest.var @v bind(0)" the ")" is at
    // index 22, so the error is expected in column 23.
    size_t at = *c.at ? text.find(c.at) : text.size();
    EXPECT_EQ(errorColumns(), std::vector<unsigned>{unsigned(at + 1)});
  }
}

//===----------------------------------------------------------------------===//
// Physical storage buffer pointers
//===----------------------------------------------------------------------===//

TEST_F(VariableDecorationTest, PhysicalBufferPointersNeedExactlyOneAliasingDecoration) {
  // Both messages are compared character by character, including the two spaces after "op".
  const char kNeither[] =
      "'test.var' op  with physical buffer pointer must be decorated either 'AliasedPointer' or 'RestrictPointer'";
  const char kBoth[] = "'test.var' op  with physical buffer pointer must have exactly one aliasing decoration";
  const char kPointer[] = "!spirv.ptr<i32, PhysicalStorageBuffer>";
  // One array level around the pointer: "!spirv.array<4 x !spirv.ptr<i32,
  // PhysicalStorageBuffer>>". The check looks through exactly this one level.
  const std::string kArray = std::string("!spirv.array<4 x ") + kPointer + ">";
  struct Case {
    std::string type;
    const char *attrs;
    // Null when the check must succeed, and then no error may be reported either.
    const char *failure;
  };
  // Only the presence of the two attribute names counts, not their value: `aliased_pointer = 0 :
  // i32` satisfies the rule, while `aliased` and `restrict` are other names and leave the pointer
  // undecorated. The type is looked at first, so i32 passes even with both decorations, and an
  // array of arrays passes with none.
  const Case cases[] = {
      {kPointer, "{aliased_pointer}", nullptr},
      {kPointer, "{restrict_pointer}", nullptr},
      {kPointer, "{aliased_pointer = 0 : i32}", nullptr},
      {kPointer, "{}", kNeither},
      {kPointer, "{aliased_pointer, restrict_pointer}", kBoth},
      {kPointer, "{aliased = unit, restrict = unit}", kNeither},
      {kArray, "{restrict_pointer}", nullptr},
      {kArray, "{}", kNeither},
      {kArray, "{aliased_pointer, restrict_pointer}", kBoth},
      // Not examined.
      {std::string("!spirv.rtarray<") + kPointer + ">", "{}", nullptr},
      {"!spirv.array<2 x " + kArray + ">", "{}", nullptr},
      {"!spirv.ptr<i32, StorageBuffer>", "{}", nullptr},
      {"!spirv.struct<(" + std::string(kPointer) + ")>", "{}", nullptr},
      {"i32", "{aliased_pointer, restrict_pointer}", nullptr},
  };
  for (const Case &c : cases) {
    SCOPED_TRACE(c.type + " " + c.attrs);
    // The local variable hides the fixture's `type` function, hence the `this->`.
    Type type = this->type(c.type);
    // The operation has neither operands nor results. The check reads the decorations from it and
    // takes the type to judge as a separate argument, so any type can be paired with any
    // attributes.
    Operation *op = parse(std::string("\"test.var\"() ") + c.attrs + " : () -> ()");
    ASSERT_TRUE(type && op) << joinedErrors();
    tarn::LogicalResult result = verifyPhysicalStorageBufferDecorations(op, type);
    EXPECT_EQ(tarn::succeeded(result), c.failure == nullptr);
    EXPECT_EQ(errors(), c.failure ? std::vector<std::string>{c.failure} : std::vector<std::string>{});
  }
}

} // namespace
