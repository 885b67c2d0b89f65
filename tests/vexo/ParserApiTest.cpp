// The AsmParser, DialectAsmParser and OpAsmParser services as op and
// dialect hooks see them: what they read, and the exact messages and
// locations of their errors.
#include "ParserTestDialect.h"

#include "vexo/IR/Builders.h"
#include "vexo/IR/BuiltinAttributes.h"
#include "vexo/IR/BuiltinTypes.h"
#include "vexo/IR/Operation.h"
#include "vexo/IR/Region.h"

#include <gtest/gtest.h>

using namespace vexo;
using namespace vexo::ptest;
using tarn::failure;
using tarn::ParseResult;
using tarn::success;

namespace {

using Hook = std::function<ParseResult(OpAsmParser &, OperationState &)>;

// Hooks that read one value of a kind and nothing else.
template <typename T> Hook readInteger() {
  // T sets the accepted range. The value itself is dropped, since the rows that use this hook
  // check the error and not the number.
  return [](OpAsmParser &p, OperationState &) {
    T value;
    return p.parseInteger(value);
  };
}
Hook readKeyword() {
  return [](OpAsmParser &p, OperationState &) {
    tarn::StringRef keyword;
    return p.parseKeyword(&keyword);
  };
}

// One row of input that must fail. The prefix "ptest.hook " is 11 characters long, so the first
// character of `input` stands at column 12, and the columns in `expected` count from there.
struct ErrorCase {
  const char *name;
  const char *input; // after "ptest.hook "
  Hook hook;
  // The one error the parse must give, as line, column and message.
  const char *expected;
};

// Runs a table of small hooks, each of which asks for something the input does not hold. A new row
// needs a hook, the input and the full error text, with the column counted in the whole line.
TEST(ParserApiTest, ReportsFixedMessagesWhereTheInputIsWrong) {
  // The integer rows step just outside a range. -129 is one below the int8_t minimum and
  // 18446744073709551616 is 2^64, one above the uint64_t maximum. Values below the range get the
  // same "too large" wording as values above it.
  const ErrorCase cases[] = {
      {"keyword", "42", readKeyword(), "1:12: expected valid keyword"},
      {"no number is a keyword", "0", readKeyword(), "1:12: expected valid keyword"},
      {"keyword or string", "[", [](OpAsmParser &p, OperationState &) {
         std::string s;
         return p.parseKeywordOrString(&s);
       },
       "1:12: expected valid keyword or string"},
      {"exact keyword", "from", [](OpAsmParser &p, OperationState &) { return p.parseKeyword("to"); },
       "1:12: expected 'to'"},
      {"integer", "x", readInteger<int32_t>(), "1:12: expected integer value"},
      {"int8 too large", "300", readInteger<int8_t>(), "1:12: integer value too large"},
      {"int8 too small", "-129", readInteger<int8_t>(), "1:12: integer value too large"},
      {"uint32 negative", "-1", readInteger<uint32_t>(), "1:12: integer value too large"},
      {"uint64 past the maximum", "18446744073709551616", readInteger<uint64_t>(), "1:12: integer value too large"},
      {"symbol name", "x", [](OpAsmParser &p, OperationState &) {
         StringAttr name;
         return p.parseSymbolName(name);
       },
       "1:12: expected valid '@'-identifier for symbol name"},
      {"attribute kind", "\"s\"", [](OpAsmParser &p, OperationState &) {
         IntegerAttr attr;
         return p.parseAttribute(attr);
       },
       "1:12: invalid kind of attribute specified"},
      {"vector kind", "f32", [](OpAsmParser &p, OperationState &) {
         VectorType type;
         return p.parseType(type);
       },
       "1:12: invalid kind of type specified: expected builtin.vector, but found 'f32'"},
      {"integer kind after a colon", ": f32", [](OpAsmParser &p, OperationState &) {
         // The colon is at column 12 and is accepted. The error points at the type behind it, at
         // column 14.
         IntegerType type;
         return p.parseColonType(type);
       },
       "1:14: invalid kind of type specified: expected builtin.integer, but found 'f32'"},
      {"punctuation", ">", [](OpAsmParser &p, OperationState &) { return p.parseLess(); }, "1:12: expected '<'"},
      {"list with context", "[1 2]", [](OpAsmParser &p, OperationState &) {
         // In `[1 2]` the first element reads fine. The list then needs a comma or the closing
         // bracket but meets the 2 at column 15. The context string passed to the list call ends
         // up at the end of the message.
         auto element = [&]() -> ParseResult {
           int v;
           return p.parseInteger(v);
         };
         return p.parseCommaSeparatedList(AsmParser::Delimiter::Square, element, "in test list");
       },
       "1:15: expected ',' or ']' in test list"},
      {"operand", "x", [](OpAsmParser &p, OperationState &) {
         OpAsmParser::UnresolvedOperand operand;
         return p.parseOperand(operand);
       },
       "1:12: expected SSA operand"},
      {"x in dimensions", "4 f32", [](OpAsmParser &p, OperationState &) {
         int v;
         return failure(p.parseInteger(v) || p.parseXInDimensionList());
       },
       "1:14: expected 'x' in dimension list"},
      {"keyword switch", "c", [](OpAsmParser &p, OperationState &) -> ParseResult {
         // There is no Default here, so a keyword that matches no Case makes the switch report the
         // error itself and yield failure. The next line only turns that result into a
         // ParseResult.
         tarn::FailureOr<int> value = KeywordSwitch<tarn::FailureOr<int>>(p).Case("a", 1).Case("b", 2);
         return ParseResult(tarn::LogicalResult(value));
       },
       "1:12: unexpected keyword 'c'"},
      {"undeclared operand", "%nope : i32", [](OpAsmParser &p, OperationState &s) {
         // A use may come before its definition, as the `%late` case further down shows. An
         // unknown name is therefore an error only when no definition turns up, and the message
         // still points back at the use.
         OpAsmParser::UnresolvedOperand operand;
         Type type;
         return failure(p.parseOperand(operand) || p.parseColonType(type) ||
                        p.resolveOperand(operand, type, s.operands));
       },
       "1:12: use of undeclared SSA value name"},
  };
  for (const ErrorCase &c : cases) {
    ParseFixture fixture;
    // The hook is shared by all fixtures and stays set until it is replaced, so each row installs
    // its own before it parses.
    HookOp::parseHook = c.hook;
    EXPECT_TRUE(tarn::failed(fixture.parse(std::string("ptest.hook ") + c.input))) << c.name;
    // Comparing the whole list also catches a second, follow-on error after the expected one.
    EXPECT_EQ(fixture.errors(), std::vector<std::string>{c.expected}) << c.name;
    // A failed parse must leave no op behind, even where the input was read to its end, as in the
    // undeclared operand row.
    EXPECT_TRUE(fixture.body().empty()) << c.name;
  }
}

// Covers the overload that pairs operands with types one to one. Two operands with one type must
// fail on the count. Both values are defined first, so that the count is the one thing wrong.
TEST(ParserApiTest, ResolvesOperandsAgainstTheirTypes) {
  ParseFixture fixture;
  HookOp::parseHook = [](OpAsmParser &p, OperationState &s) -> ParseResult {
    tarn::SmallVector<OpAsmParser::UnresolvedOperand, 2> operands;
    tarn::SmallVector<Type, 2> types;
    // Taken before the operands are read, because the count error is reported at this location.
    // That gives 3:12, the first operand, and not the end of the type list.
    tarn::SMLoc loc = p.getCurrentLocation();
    if (p.parseOperandList(operands) || p.parseColonTypeList(types))
      return failure();
    return p.resolveOperands(operands, types, loc, s.operands);
  };
  ASSERT_TRUE(tarn::failed(fixture.parse("%a = \"t.def\"() : () -> i32\n"
                                         "%b = \"t.def\"() : () -> i32\n"
                                         "ptest.hook %a, %b : i32\n")));
  EXPECT_EQ(fixture.errors(),
            std::vector<std::string>{"3:12: number of operands and types do not match: got 2 operands and 1 types"});
}

// Covers the overload that applies one type to a whole operand list. Counts cannot disagree here,
// so the failing row uses a type that differs from the one `%a` was defined with.
TEST(ParserApiTest, ResolvesEveryOperandAgainstOneType) {
  struct Case {
    const char *hookLine; // after a definition of %a : i32
    std::vector<std::string> errors;
    unsigned numOperands;
  };
  const Case cases[] = {
      {"ptest.hook %a, %a : i32", {}, 2},
      {"ptest.hook %a : f32", {"2:12: use of value '%a' expects different type than prior uses: 'f32' vs 'i32'"}, 0},
  };
  for (const Case &c : cases) {
    SCOPED_TRACE(c.hookLine);
    ParseFixture fixture;
    HookOp::parseHook = [](OpAsmParser &p, OperationState &s) -> ParseResult {
      tarn::SmallVector<OpAsmParser::UnresolvedOperand, 2> operands;
      Type type;
      if (p.parseOperandList(operands) || p.parseColonType(type))
        return failure();
      // No location is passed, yet the error is expected at 2:12. It comes from the operand, which
      // keeps the place where it was read.
      return p.resolveOperands(operands, type, s.operands);
    };
    bool parsed = tarn::succeeded(fixture.parse(std::string("%a = \"t.def\"() : () -> i32\n") + c.hookLine));
    EXPECT_EQ(fixture.errors(), c.errors);
    ASSERT_EQ(parsed, c.errors.empty());
    // The failing row stops here, since there is no hook op to look at. Its operand count of 0 is
    // never compared.
    if (!parsed)
      continue;
    // The text holds two ops, so the hook op is the last in the body and the definition of `%a`
    // the first.
    Operation &hook = fixture.body().back();
    ASSERT_EQ(hook.getNumOperands(), c.numOperands);
    for (Value operand : hook.getOperands())
      EXPECT_EQ(operand, fixture.body().front().getResult(0));
  }
}

// Dimension lists clash with the usual way of splitting text into tokens. `xf32` looks like one
// identifier and `0x4` like a hexadecimal number, yet the first must give an `x` and a type and
// the second the dimensions 0 and 4.
TEST(ParserApiTest, ReadsDimensionListsWithGluedAndSpacedX) {
  struct DimCase {
    const char *input;
    // True if an `x` must follow the last dimension, as before an element type in `16x8xf16`.
    // False if the list ends with a dimension, as in `4x8 : i32`. With true, input that starts
    // with a type gives an empty list.
    bool withTrailingX;
    std::vector<int64_t> dims;
    // What the hook finds behind the list: the printed type, or ":" if a colon came next. It shows
    // that the list took neither too much nor too little.
    const char *rest;
  };
  const DimCase cases[] = {
      {"4x?x8xf32", true, {4, ShapedType::kDynamic, 8}, "f32"},
      {"0x4xf32", true, {0, 4}, "f32"},
      {"16x8xf16", true, {16, 8}, "f16"},
      {"4 x 8 x i8", true, {4, 8}, "i8"},
      {"f32", true, {}, "f32"},
      {"4x8 : i32", false, {4, 8}, ":"},
      {"0x4 : i32", false, {0, 4}, ":"},
  };
  for (const DimCase &c : cases) {
    ParseFixture fixture;
    std::vector<int64_t> dims;
    std::string rest;
    // The hook refers to locals of this loop round, so it may run only while they live. The next
    // round replaces it before parsing again.
    HookOp::parseHook = [&](OpAsmParser &p, OperationState &) -> ParseResult {
      tarn::SmallVector<int64_t, 4> parsed;
      if (p.parseDimensionList(parsed, true, c.withTrailingX))
        return failure();
      dims.assign(parsed.begin(), parsed.end());
      if (succeeded(p.parseOptionalColon())) {
        rest = ":";
        // The type after the colon does not matter to the test but has to be read, or it would be
        // left over as text the op did not consume.
        Type ignored;
        return p.parseType(ignored);
      }
      Type type;
      if (p.parseType(type))
        return failure();
      // The stream is destroyed when the hook returns, so all its text is in `rest` by the time
      // the test compares it.
      tarn::raw_string_ostream os(rest);
      type.print(os);
      return success();
    };
    ASSERT_TRUE(tarn::succeeded(fixture.parse(std::string("ptest.hook ") + c.input))) << c.input;
    EXPECT_EQ(dims, c.dims) << c.input;
    EXPECT_EQ(rest, c.rest) << c.input;
  }
}

// Reads a row of different tokens with one hook. The calls in the hook and the words in the input
// must stay in the same order, since each read starts where the one before stopped.
TEST(ParserApiTest, ReadsIntegersKeywordsAndStrings) {
  ParseFixture fixture;
  // Each flag starts as the opposite of the value expected, so a read that succeeds without
  // storing anything is caught.
  bool flagTrue = false, flagOne = false, flagZero = true;
  uint64_t big = 0;
  // The input for this one is INT64_MIN. Its digits without the sign are one more than INT64_MAX,
  // so a reader that checks the range before it applies the sign would refuse it.
  int64_t smallest = 0;
  std::string keyword, string;
  tarn::StringRef chosen;
  int switched = 0;
  HookOp::parseHook = [&](OpAsmParser &p, OperationState &) -> ParseResult {
    if (p.parseInteger(flagTrue) || p.parseInteger(flagOne) || p.parseInteger(flagZero) || p.parseInteger(big) ||
        p.parseInteger(smallest) || p.parseKeywordOrString(&keyword) || p.parseKeywordOrString(&string))
      return failure();
    // This form takes one of the listed words and returns a failure that the hook turns into an
    // error in its own words.
    if (failed(p.parseOptionalKeyword(&chosen, {"alpha", "beta"})))
      return p.emitError(p.getCurrentLocation(), "no choice");
    // A case can give a value or a function that makes one. The input `two` must yield 2 from the
    // second case. A 3 would mean that the default had run in spite of the match.
    tarn::FailureOr<int> value = KeywordSwitch<tarn::FailureOr<int>>(p)
                                     .Case("one", 1)
                                     .Case("two", [](tarn::StringRef, tarn::SMLoc) { return 2; })
                                     .Default([](tarn::StringRef, tarn::SMLoc) { return 3; });
    if (failed(value))
      return failure();
    switched = *value;
    return success();
  };
  ASSERT_TRUE(tarn::succeeded(fixture.parse(
      "ptest.hook true 1 0 18446744073709551615 -9223372036854775808 v1.0 \"a \\\"b\\\"\" beta two")));
  EXPECT_TRUE(flagTrue);
  EXPECT_TRUE(flagOne);
  EXPECT_FALSE(flagZero);
  EXPECT_EQ(big, UINT64_MAX);
  EXPECT_EQ(smallest, INT64_MIN);
  EXPECT_EQ(keyword, "v1.0");
  EXPECT_EQ(string, "a \"b\"");
  EXPECT_EQ(chosen, "beta");
  EXPECT_EQ(switched, 2);
}

// After the colon, `->` cannot start a type, so the list ends with no entries and without an
// error. The same hook then reads a list of two.
TEST(ParserApiTest, TypeListsMayBeEmptyWhenNoTypeFollows) {
  ParseFixture fixture;
  std::vector<size_t> counts;
  // Runs once for each of the two ops in the text, so `counts` gets its entries in text order: 0,
  // then 2.
  HookOp::parseHook = [&](OpAsmParser &p, OperationState &s) -> ParseResult {
    tarn::SmallVector<Type, 2> types;
    Type result;
    if (p.parseColonTypeList(types) || p.parseArrow() || p.parseType(result))
      return failure();
    counts.push_back(types.size());
    // Both ops are written with a name on the left, so each needs one result for that name to
    // stand for.
    s.addType(result);
    return success();
  };
  ASSERT_TRUE(tarn::succeeded(fixture.parse("%0 = ptest.hook : -> i32\n%1 = ptest.hook : i32, f32 -> i32")));
  EXPECT_EQ(counts, (std::vector<size_t>{0, 2}));
}

// Shows which type a number gets. A type in the text wins, so `7 : i16` is i16 although the caller
// offers i32. Without one the caller's type is used, which makes 6 an i32. With neither, integers
// become i64 and floats f64.
TEST(ParserApiTest, LiteralAttributesTakeTheirTypeFromTheTextOrTheCaller) {
  ParseFixture fixture;
  std::vector<Attribute> attrs;
  HookOp::parseHook = [&](OpAsmParser &p, OperationState &) -> ParseResult {
    Builder b(p.getContext());
    Attribute untyped, expected, explicitType, flt, none;
    // The last read passes the none type, which counts as no type given: 9 comes out as i64, just
    // like 5, which was read with no type argument.
    if (p.parseAttribute(untyped) || p.parseComma() || p.parseAttribute(expected, b.getI32Type()) ||
        p.parseComma() || p.parseAttribute(explicitType, b.getI32Type()) || p.parseComma() ||
        p.parseAttribute(flt) || p.parseComma() || p.parseAttribute(none, b.getNoneType()))
      return failure();
    attrs = {untyped, expected, explicitType, flt, none};
    return success();
  };
  ASSERT_TRUE(tarn::succeeded(fixture.parse("ptest.hook 5, 6, 7 : i16, 1.5, 9")));
  Builder b(&fixture.getContext());
  ASSERT_EQ(attrs.size(), 5u);
  EXPECT_EQ(attrs[0], b.getIntegerAttr(b.getI64Type(), 5));
  EXPECT_EQ(attrs[1], b.getIntegerAttr(b.getI32Type(), 6));
  EXPECT_EQ(attrs[2], b.getIntegerAttr(b.getI16Type(), 7));
  EXPECT_EQ(attrs[3], b.getFloatAttr(b.getF64Type(), 1.5));
  EXPECT_EQ(attrs[4], b.getIntegerAttr(b.getI64Type(), 9));
}

// The two readers differ on a repeated name. The service used by hooks returns all entries as
// written and leaves duplicates to the hook, while the generic op form reports the second `a`, at
// column 18.
TEST(ParserApiTest, AttrDictsKeepDuplicatesButTheGenericFormRefusesThem) {
  ParseFixture fixture;
  size_t entries = 0;
  HookOp::parseHook = [&](OpAsmParser &p, OperationState &) -> ParseResult {
    NamedAttrList attrs;
    if (p.parseOptionalAttrDict(attrs))
      return failure();
    entries = attrs.size();
    return success();
  };
  ASSERT_TRUE(tarn::succeeded(fixture.parse("ptest.hook {a = 1, a = 2, b}")));
  // `a` twice and `b` once. The bare `b` has no value in the text but is an entry all the same.
  EXPECT_EQ(entries, 3u);

  ParseFixture generic;
  EXPECT_TRUE(tarn::failed(generic.parse("\"t.op\"() {a = 1, a = 2} : () -> ()")));
  EXPECT_EQ(generic.errors(),
            std::vector<std::string>{"1:18: attribute 'a' occurs more than once in the attribute list"});
}

// The dialect name ends at the first dot. For `!ptest.arm.tensor` the hook therefore reads
// `arm.tensor` as one keyword, with the second dot inside it.
TEST(ParserApiTest, DialectHooksReadTheBodyAfterTheFirstDot) {
  ParseFixture fixture;
  std::vector<std::string> keywords;
  std::vector<unsigned> nameColumns;
  ParserTestDialect::typeHook = [&](DialectAsmParser &p) -> Type {
    tarn::StringRef kw;
    Type element;
    // Recorded before the nested type is read, so the outer column 18 comes first and the inner 36
    // second. Both point at the `!`, not at the keyword behind the dialect name.
    nameColumns.push_back(tarn::cast<FileLineColLoc>(Location(p.getEncodedSourceLoc(p.getNameLoc()))).getColumn());
    // Reading the element enters this hook again for `!ptest.inner`. That inner call finishes, and
    // stores its keyword, before the outer one goes on.
    if (p.parseKeyword(&kw) || p.parseLess() || p.parseType(element) || p.parseGreater())
      return nullptr;
    keywords.push_back(kw.str());
    // Each level returns just its element, so both wrappers fall away and the result type of the
    // op is plain i8.
    return element;
  };
  ASSERT_TRUE(tarn::succeeded(fixture.parse("\"t.op\"() : () -> !ptest.arm.tensor<!ptest.inner<i8>>")));
  // The inner type finishes first.
  EXPECT_EQ(keywords, (std::vector<std::string>{"inner", "arm.tensor"}));
  EXPECT_EQ(nameColumns, (std::vector<unsigned>{18, 36}));
  EXPECT_EQ(fixture.body().front().getResult(0).getType(), IntegerType::get(&fixture.getContext(), 8));
}

// Compares two ways to read a dialect attribute followed by `: type`. The plain read consumes the
// type and hands it to the attribute hook. The read with fallback leaves it in the input, where
// the op hook then reads it as its own.
TEST(ParserApiTest, AGenericAttributeReadHandsATrailingTypeToTheHook) {
  ParseFixture fixture;
  std::vector<Type> seen;
  ParserTestDialect::attributeHook = [&](DialectAsmParser &p, Type type) -> Attribute {
    int value;
    if (p.parseKeyword("n") || p.parseLess() || p.parseInteger(value) || p.parseGreater())
      return nullptr;
    seen.push_back(type);
    return IntegerAttr::get(IntegerType::get(p.getContext(), 32), value);
  };
  Attribute fallback;
  Type opType;
  HookOp::parseHook = [&](OpAsmParser &p, OperationState &) -> ParseResult {
    IntegerAttr attr;
    Attribute generic;
    if (p.parseAttribute(generic) || p.parseComma() || p.parseCustomAttributeWithFallback(attr) ||
        p.parseColonType(opType))
      return failure();
    fallback = attr;
    return success();
  };
  ASSERT_TRUE(tarn::succeeded(fixture.parse("ptest.hook #ptest.n<1> : i64, #ptest.n<2> : f32")))
      << testing::PrintToString(fixture.errors());
  ASSERT_EQ(seen.size(), 2u);
  EXPECT_EQ(seen[0], IntegerType::get(&fixture.getContext(), 64));
  // No type was handed over for the second attribute. The `: f32` behind it became `opType`
  // instead.
  EXPECT_FALSE(seen[1]);
  EXPECT_EQ(opType, Float32Type::get(&fixture.getContext()));
}

// A null result with no error must not fail without a word, so the parser adds a message of its
// own at the start of the type. If the hook has reported something, that stays the one error.
TEST(ParserApiTest, AHookThatFailsSilentlyGetsOneFallbackError) {
  ParseFixture silent;
  ParserTestDialect::typeHook = [](DialectAsmParser &) -> Type { return nullptr; };
  EXPECT_TRUE(tarn::failed(silent.parse("\"t.op\"() : () -> !ptest.thing")));
  EXPECT_EQ(silent.errors(), std::vector<std::string>{"1:18: failed to parse dialect type/attribute"});

  // An error reported by a hook fails the parse even when it returns a value.
  ParseFixture loud;
  ParserTestDialect::typeHook = [](DialectAsmParser &p) -> Type {
    (void)p.emitError(p.getNameLoc(), "complaint");
    return IntegerType::get(p.getContext(), 1);
  };
  EXPECT_TRUE(tarn::failed(loud.parse("\"t.op\"() : () -> !ptest.thing")));
  EXPECT_EQ(loud.errors(), std::vector<std::string>{"1:18: complaint"});
  EXPECT_TRUE(loud.body().empty());
}

// A type that contains itself must be noticed while it is still being read. The three reads of `r`
// are the outer one, the one nested inside it, and a later one on its own.
TEST(ParserApiTest, CyclicParsesAreDetected) {
  ParseFixture fixture;
  std::vector<bool> started;
  ParserTestDialect::typeHook = [&](DialectAsmParser &p) -> Type {
    // Stands for the type being read. All calls use the same one, so a nested call looks like a
    // return to the type already in progress.
    Type self = IntegerType::get(p.getContext(), 7);
    // Marks `self` as in progress for as long as the result lives, so it has to stay a local until
    // the hook returns. The nested call is refused because the outer mark still holds. The third
    // is accepted because that mark is gone by then.
    tarn::FailureOr<AsmParser::CyclicParseReset> reset = p.tryStartCyclicParse(self);
    started.push_back(succeeded(reset));
    if (p.parseKeyword("r"))
      return nullptr;
    if (succeeded(p.parseOptionalLess())) {
      Type inner;
      if (p.parseType(inner) || p.parseGreater())
        return nullptr;
    }
    return self;
  };
  ASSERT_TRUE(tarn::succeeded(fixture.parse("\"t.op\"() : () -> (!ptest.r<!ptest.r>, !ptest.r)")))
      << testing::PrintToString(fixture.errors());
  EXPECT_EQ(started, (std::vector<bool>{true, false, true}));
}

// Three parses follow the names a hook hands to or takes from blocks: region arguments given by
// the op, a label that collides with them, and values passed to a successor.
TEST(ParserApiTest, RegionsTakeEntryArgumentsAndSuccessorsTheirOperands) {
  ParseFixture fixture;
  unsigned numResults = 0;
  HookOp::parseHook = [&](OpAsmParser &p, OperationState &s) -> ParseResult {
    // Known before the hook runs, because the left side is read first. `%r, %s:2` counts as 1 + 2
    // = 3 results.
    numResults = p.getNumResults();
    tarn::SmallVector<OpAsmParser::Argument, 2> args;
    if (p.parseArgumentList(args, AsmParser::Delimiter::Paren, /*allowType=*/true))
      return failure();
    // The hook must supply as many result types as the left side names, or the names and results
    // would not match.
    s.addTypes(tarn::SmallVector<Type, 3>(numResults, IntegerType::get(p.getContext(), 32)));
    // The arguments become those of the entry block, which is why the region text can use `%x` and
    // `%y` without a label of its own.
    return p.parseRegion(*s.addRegion(), args);
  };
  ASSERT_TRUE(tarn::succeeded(fixture.parse(R"(%r, %s:2 = ptest.hook (%x: i32, %y: f32) {
  "t.use"(%x, %y) : (i32, f32) -> ()
  "t.br"(%x)[^next] : (i32) -> ()
^next:
  "t.end"() : () -> ()
})")));
  EXPECT_EQ(numResults, 3u);
  Operation &op = fixture.body().front();
  Block &entry = op.getRegion(0).front();
  ASSERT_EQ(entry.getNumArguments(), 2u);
  EXPECT_EQ(entry.front().getOperand(1), entry.getArgument(1));
  // The label `^next` is used before it appears. The branch must end up with the very block that
  // is later placed behind the entry block.
  EXPECT_EQ(op.getRegion(0).front().getNextNode(), entry.back().getSuccessor(0));

  ParseFixture labelled;
  // Still runs the hook set above. The named argument already opens the entry block, so a label at
  // the start of the region is refused, at the label itself.
  EXPECT_TRUE(tarn::failed(labelled.parse("ptest.hook (%x: i32) {\n^bb0:\n}")));
  EXPECT_EQ(labelled.errors(), std::vector<std::string>{"2:1: invalid block name in region with named arguments"});

  ParseFixture successors;
  tarn::SmallVector<Value, 2> forwarded;
  HookOp::parseHook = [&](OpAsmParser &p, OperationState &s) -> ParseResult {
    // The target `^bb1` is defined further down in the text, but the pointer can already be stored
    // as a successor here.
    Block *dest = nullptr;
    if (p.parseSuccessorAndUseList(dest, forwarded))
      return failure();
    s.addSuccessors(dest);
    s.addOperands(forwarded);
    return success();
  };
  ASSERT_TRUE(tarn::succeeded(successors.parse(R"("t.f"() ({
^bb0(%a: i32, %b: i32):
  ptest.hook ^bb1(%a, %b : i32, i32)
^bb1(%c: i32, %d: i32):
  "t.end"() : () -> ()
}) : () -> ())")));
  EXPECT_EQ(forwarded.size(), 2u);
}

// Parses the same nested use of `%0` twice. Inside `ptest.isolated` the outer name is not visible
// and the use at 3:11 fails. Inside an ordinary region op it is found.
TEST(ParserApiTest, NamesOfAnIsolatedOpDoNotReachItsRegions) {
  ParseFixture isolated;
  EXPECT_TRUE(tarn::failed(isolated.parse(R"(%0 = "t.def"() : () -> i32
"ptest.isolated"() ({
  "t.use"(%0) : (i32) -> ()
}) : () -> ())")));
  EXPECT_EQ(isolated.errors(), std::vector<std::string>{"3:11: use of undeclared SSA value name"});

  ParseFixture plain;
  EXPECT_TRUE(tarn::succeeded(plain.parse(R"(%0 = "t.def"() : () -> i32
"t.region"() ({
  "t.use"(%0) : (i32) -> ()
}) : () -> ())")));
}

// The op's own conversion rejects the integer given for `value`. The error stands at column 20,
// where the `<{` of the properties begins, not at the entry inside.
TEST(ParserApiTest, GenericPropertiesGoThroughTheOpsConversion) {
  ParseFixture wrong;
  EXPECT_TRUE(tarn::failed(wrong.parse("%0 = \"ub.poison\"() <{value = 1 : i32}> : () -> i32")));
  EXPECT_EQ(wrong.errors(),
            std::vector<std::string>{"1:20: Invalid attribute `value` in property conversion: 1 : i32"});
}

// Reads fields back to back with no separators except those the hook asks for. Each parser must
// stop exactly at the end of its own value, or the next one would start in the wrong place.
TEST(ParserApiTest, FieldParsersReadValuesOfTheirType) {
  ParseFixture fixture;
  std::optional<int> present, absent;
  std::string text;
  tarn::SmallVector<int> list;
  IntegerType type;
  HookOp::parseHook = [&](OpAsmParser &p, OperationState &) -> ParseResult {
    auto number = FieldParser<std::optional<int>>::parse(p);
    auto word = FieldParser<std::string>::parse(p);
    // The next token is a comma, so this gives an empty optional, which still counts as success.
    // The comma must remain unread, since the hook takes it right after.
    auto none = FieldParser<std::optional<int>>::parse(p);
    if (failed(number) || failed(word) || failed(none) || p.parseComma())
      return failure();
    // Takes `1, 2, 3` without brackets. The list ends at the colon because no comma follows the 3.
    auto numbers = FieldParser<tarn::SmallVector<int>>::parse(p);
    if (failed(numbers) || p.parseColon())
      return failure();
    auto intType = FieldParser<IntegerType>::parse(p);
    if (failed(intType))
      return failure();
    present = *number;
    text = *word;
    absent = *none;
    list = *numbers;
    type = *intType;
    return success();
  };
  ASSERT_TRUE(tarn::succeeded(fixture.parse("ptest.hook 7 \"s\", 1, 2, 3 : si16")));
  EXPECT_EQ(present, std::optional<int>(7));
  EXPECT_EQ(text, "s");
  EXPECT_EQ(absent, std::nullopt);
  EXPECT_EQ(std::vector<int>(list.begin(), list.end()), (std::vector<int>{1, 2, 3}));
  EXPECT_EQ(type, IntegerType::get(&fixture.getContext(), 16, IntegerType::Signed));
}

// An op name not registered in `ptest` is accepted without quotes and read like the generic form.
// In `builtin` the same kind of name is an error at the start of the op.
TEST(ParserApiTest, UnknownOpsOfAnOpenDialectReadInTheGenericForm) {
  ParseFixture fixture;
  ASSERT_TRUE(tarn::succeeded(fixture.parse("%0 = \"t.def\"() : () -> i32\nptest.unknown(%0) {a = 1 : i8} : (i32) -> i64")));
  Operation &op = fixture.body().back();
  EXPECT_FALSE(op.isRegistered());
  EXPECT_EQ(op.getName().getStringRef(), "ptest.unknown");
  // Printing goes back to the quoted form, and the result that had no name in the input is
  // numbered `%1`.
  EXPECT_EQ(fixture.print(), "%0 = \"t.def\"() : () -> i32\n%1 = \"ptest.unknown\"(%0) {a = 1 : i8} : (i32) -> i64\n");

  ParseFixture closed;
  EXPECT_TRUE(tarn::failed(closed.parse("builtin.unknown() : () -> ()")));
  EXPECT_EQ(closed.errors(), std::vector<std::string>{"1:1: custom op 'builtin.unknown' is unknown"});
}

} // namespace

namespace {
// `count` ops defining `%v0`, `%v1`, ... in turn, each using the one before.
std::string namedChain(int count) {
  // The first op has no operand and is written whatever the count. With 3 the text defines `%v0`,
  // then `%v1` from `%v0`, then `%v2` from `%v1`. Each op takes one line, which the error
  // locations below rely on.
  std::string text = "%v0 = \"t.def\"() : () -> i32\n";
  for (int i = 1; i < count; ++i)
    text += "%v" + std::to_string(i) + " = \"t.step\"(%v" + std::to_string(i - 1) + ") : (i32) -> i32\n";
  return text;
}
} // namespace

TEST(ParserApiTest, NamedValuesAreFoundThroughManyDefinitions) {
  // Enough names for the table of named values to grow several times; a
  // use before its definition is resolved when the definition comes.
  ParseFixture chain;
  // Order in the body: op 0 is the early use, ops 1 to 3000 are the chain, op 3001 is the region
  // and op 3002 defines `%late`. So `%vN` is the result of op N + 1.
  std::string text = "\"t.early\"(%late) : (i32) -> ()\n" + namedChain(3000) +
                     "\"t.region\"() ({\n  %inner = \"t.step\"(%v2999) : (i32) -> i32\n}) : () -> ()\n" +
                     "%late = \"t.step\"(%v17) : (i32) -> i32\n";
  ASSERT_TRUE(tarn::succeeded(chain.parse(text)));
  std::vector<Operation *> ops;
  for (Operation &op : chain.body())
    ops.push_back(&op);
  ASSERT_EQ(ops.size(), 3003u);
  // Starts at 2 because op 1 defines `%v0` and has no operand to check.
  for (size_t i = 2; i <= 3000; ++i)
    ASSERT_EQ(ops[i]->getOperand(0), ops[i - 1]->getResult(0)) << i;
  EXPECT_EQ(ops[0]->getOperand(0), ops[3002]->getResult(0));
  // `%late` uses `%v17`, which is op 18 by the offset of one.
  EXPECT_EQ(ops[3002]->getOperand(0), ops[18]->getResult(0));
  Operation &inner = ops[3001]->getRegion(0).front().front();
  EXPECT_EQ(inner.getOperand(0), ops[3000]->getResult(0));

  // A name of a nested region is gone once the region ends.
  ParseFixture nested;
  EXPECT_TRUE(tarn::failed(nested.parse(namedChain(100) + "\"t.region\"() ({\n  %inner = \"t.step\"(%v99) : "
                                                          "(i32) -> i32\n}) : () -> ()\n\"t.use\"(%inner) : (i32) -> ()\n")));
  EXPECT_EQ(nested.errors(), std::vector<std::string>{"104:9: use of undeclared SSA value name"});

  ParseFixture redefined;
  // The error is placed at the second definition, on the line after the 2000 of the chain.
  EXPECT_TRUE(tarn::failed(redefined.parse(namedChain(2000) + "%v17 = \"t.def\"() : () -> i32\n")));
  EXPECT_EQ(redefined.errors(), std::vector<std::string>{"2001:1: redefinition of SSA value '%v17'"});
}

// Guards the split of a name into a hint and a number. `%v1` and `%v01` have the same number but
// are different names, and `%x1y2` has digits in the middle. A lookup that mixes two of them up
// would give a use the wrong definition.
TEST(ParserApiTest, NamesOfAHintAndANumberStayDistinct) {
  // Names alike in their hint or their number, each defined once and used
  // by one op in order: every use finds its own definition.
  const std::vector<std::string> names = {"%v1",   "%v01",  "%v10",   "%1",    "%01",   "%v1a", "%v1_1", "%v-1",
                                          "%v.1",  "%va1",  "%v",     "%arg0", "%arg",  "%a0",  "%ar0",  "%v0",
                                          "%x1y2", "%x12",  "%x1y",   "%cst1_i32", "%cst1_i64", "%v123456789",
                                          "%ab1",  "%ac1",  "%a-1",   "%a_1",  "%-1",   "%.1",  "%vv1",  "%w1"};
  std::string text;
  for (const std::string &name : names)
    text += name + " = \"t.def\"() : () -> i32\n";
  for (const std::string &name : names)
    text += "\"t.use\"(" + name + ") : (i32) -> ()\n";
  ParseFixture alike;
  ASSERT_TRUE(tarn::succeeded(alike.parse(text))) << testing::PrintToString(alike.errors());
  std::vector<Operation *> ops;
  for (Operation &op : alike.body())
    ops.push_back(&op);
  ASSERT_EQ(ops.size(), 2 * names.size());
  // The definitions come first and the uses after them in the same order, so the use of name i is
  // the op `names.size()` places later.
  for (size_t i = 0; i < names.size(); ++i)
    EXPECT_EQ(ops[names.size() + i]->getOperand(0), ops[i]->getResult(0)) << names[i];

  // More hints than get pages of their own: the later ones live in the
  // table of other names, with the same forward references and errors.
  std::string many;
  for (int hint = 0; hint < 40; ++hint) {
    // Repeats one letter to get distinct hints: 0 gives `%ha`, 25 gives `%hz`, 26 gives `%haa` and
    // 39 gives `%hnn`.
    std::string prefix = "%h" + std::string(size_t(hint / 26 + 1), char('a' + hint % 26));
    // The use comes before the definition on purpose, so each hint also tests a forward reference.
    many += "\"t.use\"(" + prefix + "7) : (i32) -> ()\n";
    many += prefix + "7 = \"t.def\"() : () -> i32\n";
    many += prefix + "8 = \"t.step\"(" + prefix + "7) : (i32) -> i32\n";
  }
  ParseFixture hints;
  ASSERT_TRUE(tarn::succeeded(hints.parse(many))) << testing::PrintToString(hints.errors());
  ops.clear();
  for (Operation &op : hints.body())
    ops.push_back(&op);
  // Three ops for each of 40 hints. Hint h starts at op 3h with the early use, followed by the
  // definition of its 7 and then of its 8.
  ASSERT_EQ(ops.size(), 120u);
  for (size_t hint = 0; hint < 40; ++hint) {
    EXPECT_EQ(ops[3 * hint]->getOperand(0), ops[3 * hint + 1]->getResult(0)) << hint;
    EXPECT_EQ(ops[3 * hint + 2]->getOperand(0), ops[3 * hint + 1]->getResult(0)) << hint;
  }
  // A redefinition, of a name in the table and of one in pages.
  for (const char *name : {"%hnn8", "%hb7"}) {
    ParseFixture redefined;
    EXPECT_TRUE(tarn::failed(redefined.parse(many + name + " = \"t.def\"() : () -> i32\n")));
    EXPECT_EQ(redefined.errors(), std::vector<std::string>{"121:1: redefinition of SSA value '" + std::string(name) + "'"});
  }
  ParseFixture typed;
  // `%v3` is never defined, so its first use fixes the type as i64 and the second use with i32
  // conflicts with it. The missing definition must not add an error of its own, which is why the
  // count is checked first.
  EXPECT_TRUE(tarn::failed(typed.parse("\"t.use\"(%v3) : (i64) -> ()\n\"t.use\"(%v3) : (i32) -> ()\n")));
  ASSERT_EQ(typed.errors().size(), 1u);
  EXPECT_EQ(typed.errors()[0], "2:9: use of value '%v3' expects different type than prior uses: 'i32' vs 'i64'");
}
