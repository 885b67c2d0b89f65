// parseAttribute and parseType: one attribute or type from a string, whole
// or as the start of a longer text, with the errors it reports.
#include "vexo/AsmParser/AsmParser.h"
#include "vexo/IR/Builders.h"
#include "vexo/IR/BuiltinAttributes.h"
#include "vexo/IR/BuiltinTypes.h"
#include "vexo/IR/Diagnostics.h"
#include "vexo/IR/VEXOContext.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

using namespace vexo;

namespace {

// `context` is declared before `diagnostics`, so it exists when the handler takes its address and
// outlives the handler. The handler captures for the whole test, so errors() gives the messages of
// every parse made so far, in order.
struct SingleEntryParseTest : testing::Test {
  SingleEntryParseTest() : diagnostics(&context) {}
  // The captured diagnostics as "LINE:COL: MESSAGE" in the "<string>" buffer.
  std::vector<std::string> errors() const {
    std::vector<std::string> result;
    for (const CapturedDiagnostic &diag : diagnostics.getDiagnostics()) {
      EXPECT_EQ(diag.file, "<string>");
      result.push_back(std::to_string(diag.line) + ":" + std::to_string(diag.column) + ": " + diag.message);
    }
    return result;
  }
  VEXOContext context;
  CapturingDiagnosticHandler diagnostics;
};

TEST_F(SingleEntryParseTest, AWholeTextGivesItsAttribute) {
  Builder b(&context);
  // White space before the value, and white space and a comment after it, count as part of a whole
  // text. An integer without a type, such as -3, becomes an i64. The dictionary is written b first
  // but compares equal to one built a first, so the written order does not matter.
  struct Case {
    const char *text;
    Attribute expected;
  } cases[] = {
      {"7 : i32", b.getI32IntegerAttr(7)},
      {"-3", b.getI64IntegerAttr(-3)},
      {"  true  // a comment\n", b.getBoolAttr(true)},
      {"[1 : i64, \"s\"]", b.getArrayAttr({b.getI64IntegerAttr(1), b.getStringAttr("s")})},
      {"{b = unit, a = 2.5 : f32}",
       b.getDictionaryAttr({b.getNamedAttr("a", b.getF32FloatAttr(2.5f)), b.getNamedAttr("b", b.getUnitAttr())})},
      {"array<i32: 1, 2>", b.getDenseI32ArrayAttr({1, 2})},
  };
  for (const Case &c : cases) {
    EXPECT_EQ(parseAttribute(c.text, &context), c.expected) << c.text;
    // Asking for the length read must not change the result, even where a comment or newline
    // follows it.
    size_t numRead = 99;
    EXPECT_EQ(parseAttribute(c.text, &context, &numRead), c.expected) << c.text;
  }
  EXPECT_EQ(errors(), std::vector<std::string>{});
}

TEST_F(SingleEntryParseTest, AWholeTextGivesItsType) {
  Builder b(&context);
  Type f32 = b.getF32Type();
  // The tab and newline around the vector are skipped, and `?` stands for a dynamic dimension.
  struct Case {
    const char *text;
    Type expected;
  } cases[] = {
      {"i32", b.getI32Type()},
      {"\tvector<4xf32>\n", VectorType::get({4}, f32)},
      {"(i32, f32) -> index", b.getFunctionType({b.getI32Type(), f32}, {b.getIndexType()})},
      {"tensor<?x2xf32>", RankedTensorType::get({ShapedType::kDynamic, 2}, f32)},
  };
  for (const Case &c : cases)
    EXPECT_EQ(parseType(c.text, &context), c.expected) << c.text;
  EXPECT_EQ(errors(), std::vector<std::string>{});
}

TEST_F(SingleEntryParseTest, TextAfterTheResultIsAnErrorUnlessAPrefixIsAskedFor) {
  EXPECT_FALSE(parseType("i32 i64", &context));
  EXPECT_FALSE(parseAttribute("1 : i32 x", &context));
  EXPECT_FALSE(parseAttribute("[1]]", &context));
  // Columns count from 1 and point at the first token left over, not at the end of the result: in
  // "i32 i64" the type ends at column 3 and the error is at 5.
  EXPECT_EQ(errors(), (std::vector<std::string>{"1:5: unexpected text after the type",
                                                "1:9: unexpected text after the attribute",
                                                "1:4: unexpected text after the attribute"}));
}

TEST_F(SingleEntryParseTest, APrefixReadSaysHowMuchItTook) {
  Builder b(&context);
  // A type is expected when `type` is set, an attribute otherwise.
  struct Case {
    const char *text;
    Type type;
    Attribute attr;
    // Counted from the start of the text, so leading white space is included but white space after
    // the result is not: "  vector<2xi8>, rest" gives 2 + 12 = 14, and "i32 i64" gives 3.
    size_t expectedRead;
  } cases[] = {
      {"i32 i64", b.getI32Type(), {}, 3},
      {"  vector<2xi8>, rest", VectorType::get({2}, b.getIntegerType(8)), {}, 14},
      {"7 : i32)", {}, b.getI32IntegerAttr(7), 7},
      // Without a type after it, an integer is an i64 and ends at its digits.
      {"12 foo", {}, b.getI64IntegerAttr(12), 2},
      // What follows need not even lex: the result is complete before it.
      {"\"s\" $x", {}, b.getStringAttr("s"), 3},
      {"f16\"unterminated", b.getF16Type(), {}, 3},
  };
  for (const Case &c : cases) {
    // No case expects 99, so a count the parser failed to write would show.
    size_t numRead = 99;
    // A null `type` tests false, which is how a case picks parseAttribute.
    if (c.type)
      EXPECT_EQ(parseType(c.text, &context, &numRead), c.type) << c.text;
    else
      EXPECT_EQ(parseAttribute(c.text, &context, &numRead), c.attr) << c.text;
    EXPECT_EQ(numRead, c.expectedRead) << c.text;
  }
  EXPECT_EQ(errors(), std::vector<std::string>{});
}

TEST_F(SingleEntryParseTest, ErrorsAreReportedOnceWithTheirLocation) {
  // Starts nonzero so that the check below proves a failed parse writes 0.
  size_t numRead = 99;
  EXPECT_FALSE(parseType("vector<4xf32", &context, &numRead));
  EXPECT_EQ(numRead, 0u);
  EXPECT_FALSE(parseType("vector<4xf32", &context));
  EXPECT_FALSE(parseType("", &context));
  // A malformed token inside the attribute is an error of the attribute's.
  EXPECT_FALSE(parseAttribute("[1, $]", &context, &numRead));
  EXPECT_EQ(numRead, 0u);
  EXPECT_FALSE(parseAttribute("#undefined_alias", &context));
  // Five failed parses give five messages, so a failure adds no second error about leftover text.
  // "vector<4xf32" has 12 characters, which puts the missing '>' at column 13, just past the end,
  // with or without `numRead`. The empty text reports column 1.
  EXPECT_EQ(errors(), (std::vector<std::string>{"1:13: expected '>' in vector type",
                                                "1:13: expected '>' in vector type", "1:1: expected type",
                                                "1:5: unexpected character", "1:1: undefined symbol alias id 'undefined_alias'"}));
}

} // namespace
