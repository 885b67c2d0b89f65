// Malformed input never crashes the parser: deep nesting ends in one
// diagnostic instead of a stack overflow, and random bytes, random tokens
// and every truncation of a valid text either parse or fail with at least
// one error, leaving the block as it was.
#include "ParserTestDialect.h"

#include <gtest/gtest.h>

#include <functional>
#include <random>
#include <string>

using namespace vexo;
using namespace vexo::ptest;

namespace {

std::string repeat(const std::string &text, size_t count) {
  std::string result;
  result.reserve(text.size() * count);
  for (size_t i = 0; i < count; ++i)
    result += text;
  return result;
}

// A failed parse reports an error and keeps nothing; a successful one
// reports none.
void expectConsistent(ParseFixture &fixture, bool parsed, const std::string &input) {
  if (parsed) {
    EXPECT_TRUE(fixture.errors().empty()) << input;
    return;
  }
  EXPECT_FALSE(fixture.errors().empty()) << input;
  EXPECT_TRUE(fixture.body().empty()) << input;
}

TEST(ParserRobustnessTest, DeepNestingEndsInOneDiagnostic) {
  const size_t depth = 100000;
  struct NestCase {
    const char *name;
    std::string text;
  };
  const NestCase cases[] = {
      {"regions", repeat("\"t.r\"() ({\n", depth) + repeat("}) : () -> ()\n", depth)},
      {"function types", "\"t.a\"() : () -> " + repeat("(", depth)},
      {"vectors", "\"t.a\"() : () -> " + repeat("vector<", depth) + "f32" + repeat(">", depth)},
      {"arrays", "\"t.a\"() {a = " + repeat("[", depth) + repeat("]", depth) + "} : () -> ()"},
      {"dense literals", "\"t.a\"() {a = dense<" + repeat("[", depth) + "> : () -> ()"},
      {"dialect bodies", "\"t.a\"() {a = #ptest.x" + repeat("<", depth) + "} : () -> ()"},
  };
  for (const NestCase &c : cases) {
    ParseFixture fixture;
    EXPECT_TRUE(tarn::failed(fixture.parse(c.text))) << c.name;
    std::vector<std::string> errors = fixture.errors();
    ASSERT_EQ(errors.size(), 1u) << c.name;
    bool tooDeep = errors[0].find("nesting too deep") != std::string::npos;
    bool unbalanced = errors[0].find("unbalanced") != std::string::npos;
    EXPECT_TRUE(tooDeep || unbalanced) << c.name << ": " << errors[0];
  }
}

TEST(ParserRobustnessTest, RandomBytesGiveDiagnostics) {
  std::mt19937 random(20260101);
  for (int i = 0; i < 2000; ++i) {
    std::string input(random() % 64, '\0');
    for (char &c : input)
      c = char(random() % 256);
    ParseFixture fixture;
    expectConsistent(fixture, tarn::succeeded(fixture.parse(input)), input);
  }
}

TEST(ParserRobustnessTest, RandomTokenSequencesGiveDiagnostics) {
  const char *pieces[] = {"\"t.a\"", "(",     ")",      "{",      "}",        "[",      "]",       "<",     ">",
                          ":",       ",",     "=",      "->",     "%0",       "%1#1",   "^bb0",    "^bb1",  "i32",
                          "f32",     "index", "vector", "tensor", "4x",       "?x",     "dense",   "array", "sparse",
                          "1",       "-2",    "1.5",    "0x10",   "\"str\"",  "@sym",   "::",      "#ptest.a",
                          "!ptest.b", "loc",  "unknown", "fused", "true",     "unit",   "%0 = ",   "\n",    "*",
                          "#alias",  "!alias", "ptest.hook", "module", "x",   "attributes"};
  std::mt19937 random(7);
  for (int i = 0; i < 3000; ++i) {
    std::string input;
    for (unsigned n = random() % 24; n > 0; --n)
      input += std::string(pieces[random() % (sizeof(pieces) / sizeof(pieces[0]))]) + " ";
    ParseFixture fixture;
    expectConsistent(fixture, tarn::succeeded(fixture.parse(input)), input);
  }
}

TEST(ParserRobustnessTest, EveryTruncationParsesOrFailsCleanly) {
  const std::string text = R"(!t = vector<[4]xf32>
#a = dense<[1, 2]> : tensor<2xi32>
%0:2 = "t.pair"() {a = #a, s = "esc\"aped", r = @a::@b, f = 0x7FC00000 : f32} : () -> (i32, !t)
"t.regions"(%0#0) ({
^bb0(%arg0: i32 loc("x.vexo":1:2)):
  "t.br"(%arg0)[^bb1] : (i32) -> ()
^bb1(%arg1: i32):
  "t.end"(%arg1, %0#1) : (i32, !t) -> () loc(fused["a":1:1, unknown])
}) : (i32) -> ()
)";
  size_t successes = 0;
  for (size_t length = 0; length <= text.size(); ++length) {
    std::string prefix = text.substr(0, length);
    ParseFixture fixture;
    bool parsed = tarn::succeeded(fixture.parse(prefix));
    successes += parsed;
    expectConsistent(fixture, parsed, prefix);
  }
  // The empty text, the whole text, and the prefixes that end after a
  // complete definition or operation.
  EXPECT_GE(successes, 3u);
}

// Inputs the fuzzer found: each once crashed, hung or leaked, and now ends
// in its diagnostics.
TEST(ParserRobustnessTest, FormerlyFatalInputsGiveTheirDiagnostics) {
  using Hook = std::function<tarn::ParseResult(OpAsmParser &, OperationState &)>;
  struct Case {
    const char *name;
    const char *input;
    Hook hook; // for ptest.hook
    std::vector<std::string> expected;
  } cases[] = {
      {"a successor outside of any region", "\"t.br\"()[^bb1] : () -> ()", nullptr,
       {"1:10: reference to block '^bb1' outside of a region"}},
      // The type mismatch is found at a malformed token, where errors are
      // dropped (the lexer has reported it): its note must go too.
      {"a mismatched use before a malformed token", "%0 = \"t.a\"() : () -> i32\n\"t.b\"(%0) : (f32) -> () $", nullptr,
       {"2:25: unexpected character"}},
      {"a body for arguments without names", "ptest.hook (i32) {\n}",
       [](OpAsmParser &p, OperationState &s) -> tarn::ParseResult {
         tarn::SmallVector<Type, 1> types;
         if (p.parseLParen() || p.parseTypeList(types) || p.parseRParen())
           return tarn::failure();
         tarn::SmallVector<OpAsmParser::Argument, 1> args(types.size());
         for (size_t i = 0; i < types.size(); ++i)
           args[i].type = types[i];
         return p.parseRegion(*s.addRegion(), args);
       },
       {"1:18: region argument missing name"}},
      // A position outside of the text stands for the current token.
      {"an error at no position", "ptest.hook 42",
       [](OpAsmParser &p, OperationState &) -> tarn::ParseResult { return p.emitError(tarn::SMLoc(), "complaint"); },
       {"1:12: complaint"}},
  };
  for (const Case &c : cases) {
    ParseFixture fixture;
    HookOp::parseHook = c.hook;
    EXPECT_TRUE(tarn::failed(fixture.parse(c.input))) << c.name;
    EXPECT_EQ(fixture.errors(), c.expected) << c.name;
    EXPECT_TRUE(fixture.body().empty()) << c.name;
  }
}

// `count` copies of `item`, separated by commas.
std::string commaList(const std::string &item, size_t count) {
  std::string result;
  result.reserve((item.size() + 2) * count);
  for (size_t i = 0; i < count; ++i)
    result += (i ? ", " : "") + item;
  return result;
}

// An op with more results, operands or regions than an op can hold is
// refused at its name with a diagnostic; one at the limit reads.
TEST(ParserRobustnessTest, MorePartsThanAnOpHoldsAreRefusedAtItsName) {
  struct Case {
    const char *name;
    unsigned limit;
    std::function<std::string(size_t)> text;
    std::string error;
    bool readAtLimit;
  };
  const Case cases[] = {
      {"results", Operation::kMaxResults,
       [](size_t n) { return "\"t.a\"() : () -> (" + commaList("i32", n) + ")"; },
       "1:1: operation 't.a' has more than 262143 results", true},
      {"operands", Operation::kMaxOperands,
       [](size_t n) {
         return "%0 = \"t.a\"() : () -> i32\n\"t.b\"(" + commaList("%0", n) + ") : (" + commaList("i32", n) +
                ") -> ()";
       },
       "2:1: operation 't.b' has more than 2097151 operands", false},
      {"regions", Operation::kMaxRegions,
       [](size_t n) { return "\"t.r\"() (" + commaList("{\n}", n) + ") : () -> ()"; },
       "1:1: operation 't.r' has more than 262143 regions", true},
  };
  for (const Case &c : cases) {
    SCOPED_TRACE(c.name);
    if (c.readAtLimit) {
      ParseFixture fixture;
      EXPECT_TRUE(tarn::succeeded(fixture.parse(c.text(c.limit))));
      EXPECT_TRUE(fixture.errors().empty());
      ASSERT_FALSE(fixture.body().empty());
      Operation &op = fixture.body().back();
      EXPECT_EQ(op.getNumResults() + op.getNumRegions(), c.limit);
    }
    ParseFixture fixture;
    EXPECT_TRUE(tarn::failed(fixture.parse(c.text(size_t(c.limit) + 1))));
    EXPECT_EQ(fixture.errors(), std::vector<std::string>{c.error});
    EXPECT_TRUE(fixture.body().empty());
  }
}

TEST(ParserRobustnessTest, AFailedParseKeepsTheOpsAlreadyInTheBlock) {
  ParseFixture fixture;
  ASSERT_TRUE(tarn::succeeded(fixture.parse("\"t.first\"() : () -> ()")));
  EXPECT_TRUE(tarn::failed(fixture.parse("%0 = \"t.a\"() : () -> i32\n\"t.b\"(%0, %9) : (i32, i32) -> ()")));
  ASSERT_EQ(fixture.body().getOperations().size(), 1u);
  EXPECT_EQ(fixture.body().front().getName().getStringRef(), "t.first");
}

} // namespace
