/*
 * Checks how StringRef splits, trims, searches, compares and parses integers, with most weight on
 * empty pieces, positions past the end and numeric limits. getAsInteger returns true on failure,
 * so EXPECT_FALSE marks the parses that succeed. Tests that split into a list go through splitAll;
 * the others call the members directly. No state is shared between tests.
 */
#include "tarn/SmallVector.h"
#include "tarn/StringRef.h"

#include <gtest/gtest.h>

using namespace tarn;

namespace {

// Copies the pieces into strings, so that the result owns its text and compares with a plain
// vector. A maxSplit of -1 sets no limit, 0 leaves the text whole, and keepEmpty = false drops
// empty pieces.
std::vector<std::string> splitAll(StringRef s, StringRef sep, int maxSplit = -1, bool keepEmpty = true) {
  SmallVector<StringRef, 4> pieces;
  s.split(pieces, sep, maxSplit, keepEmpty);
  std::vector<std::string> out;
  for (StringRef p : pieces)
    out.push_back(p.str());
  return out;
}

TEST(StringRefTest, SplitKeepsEmptyPieces) {
  using V = std::vector<std::string>;
  EXPECT_EQ(splitAll("A|", "|"), (V{"A", ""}));
  // Splitting an empty string gives one empty piece, not an empty list.
  EXPECT_EQ(splitAll("", "|"), (V{""}));
  EXPECT_EQ(splitAll("|A||B", "|"), (V{"", "A", "", "B"}));
  // maxSplit counts cuts, not pieces: one cut gives two pieces, and the second keeps its
  // separator.
  EXPECT_EQ(splitAll("a, b, c", ", ", 1), (V{"a", "b, c"}));
  EXPECT_EQ(splitAll("|A||B|", "|", -1, false), (V{"A", "B"}));
}

TEST(StringRefTest, TrimAndSearch) {
  StringRef s = " \t\n\v\f\rkey \r";
  EXPECT_EQ(s.trim(), "key");
  EXPECT_EQ(StringRef("  ").trim(), "");
  EXPECT_EQ(StringRef("xxaxx").trim('x'), "a");
  EXPECT_EQ(StringRef("abc").find_first_not_of("ab"), 2u);
  EXPECT_EQ(StringRef("abc").find_last_not_of("bc"), 0u);
  EXPECT_EQ(StringRef("aaa").find_first_not_of('a'), StringRef::npos);
  EXPECT_EQ(StringRef("hello world").find("world"), 6u);
  EXPECT_EQ(StringRef("hello").find("hello!"), StringRef::npos);
}

TEST(StringRefTest, ComparesBytesNotCharacters) {
  EXPECT_LT(StringRef("a"), StringRef("b"));
  // A string that is a prefix of another orders before it.
  EXPECT_LT(StringRef("ab"), StringRef("abc"));
  EXPECT_LT(StringRef("Z"), StringRef("a"));
  EXPECT_LT(StringRef("\x7f"), StringRef("\x80")); // unsigned bytes
  // The length takes part in the comparison, so bytes after an embedded zero count.
  EXPECT_NE(StringRef("a\0b", 3), StringRef("a"));
  StringRef rest = "spirv.foo";
  // A match shortens rest itself, so the later call looks at "foo".
  EXPECT_TRUE(rest.consume_front("spirv."));
  EXPECT_EQ(rest, "foo");
  EXPECT_FALSE(rest.consume_front("bar"));
}

TEST(StringRefTest, IntegerParsing) {
  unsigned long long u = 0;
  long long s = 0;
  EXPECT_FALSE(StringRef("18446744073709551615").getAsInteger(10, u));
  EXPECT_EQ(u, 18446744073709551615ull);
  // This is 2^64, one more than 64 bits can hold.
  EXPECT_TRUE(StringRef("18446744073709551616").getAsInteger(10, u));
  EXPECT_FALSE(StringRef("-9223372036854775808").getAsInteger(10, s));
  EXPECT_EQ(s, INT64_MIN);
  // The same magnitude was accepted above with a minus sign; as a positive number it is one past
  // INT64_MAX.
  EXPECT_TRUE(StringRef("9223372036854775808").getAsInteger(10, s));
  // Radix 0 takes the base from the prefix: 0x1F is 16 + 15 = 31.
  EXPECT_FALSE(StringRef("0x1F").getAsInteger(0, u));
  EXPECT_EQ(u, 31u);
  EXPECT_TRUE(StringRef("12a").getAsInteger(10, u));
  EXPECT_TRUE(StringRef("").getAsInteger(10, u));
  uint8_t small = 0;
  // The range of the result type decides: 256 is one past the largest uint8_t.
  EXPECT_TRUE(StringRef("256").getAsInteger(10, small));
}

TEST(StringRefTest, IntegerParsingRadixesAndLimits) {
  struct Case {
    const char *text;
    unsigned radix;
    // The expected return value of getAsInteger, where true means that the text was refused.
    bool fails;
    unsigned long long value;
  };
  const Case cases[] = {
      {"0b101", 0, false, 5},
      {"0o17", 0, false, 15},
      {"017", 0, false, 15},        // a leading zero means octal
      {"0", 0, false, 0},
      {"09", 0, true, 0},           // not an octal digit
      {"0x", 0, true, 0},           // a prefix without digits
      {"ff", 16, false, 255},
      {"FFFFFFFFFFFFFFFF", 16, false, 0xFFFFFFFFFFFFFFFFULL},
      {"10000000000000000", 16, true, 0},
      {"1111111111111111111111111111111111111111111111111111111111111111", 2, false, ~0ULL},
      {"z", 36, false, 35},
      {"12", 2, true, 0},
      {" 1", 10, true, 0},          // no blanks
      {"+1", 10, true, 0},
  };
  for (const Case &c : cases) {
    // No case expects 12345, so an untouched result can be told from a parsed one.
    unsigned long long value = 12345;
    EXPECT_EQ(StringRef(c.text).getAsInteger(c.radix, value), c.fails) << c.text;
    if (!c.fails)
      EXPECT_EQ(value, c.value) << c.text;
    else
      EXPECT_EQ(value, 12345u) << "a failed parse leaves the result alone: " << c.text;
  }

  long long s = 0;
  // The sign comes before the radix prefix: 0x10 is 16, negated -16.
  EXPECT_FALSE(StringRef("-0x10").getAsInteger(0, s));
  EXPECT_EQ(s, -16);
  EXPECT_TRUE(StringRef("-").getAsInteger(10, s));
  EXPECT_TRUE(StringRef("--1").getAsInteger(10, s));
  EXPECT_TRUE(StringRef("-9223372036854775809").getAsInteger(10, s));
  int8_t tiny = 0;
  EXPECT_FALSE(StringRef("-128").getAsInteger(10, tiny));
  EXPECT_EQ(tiny, -128);
  EXPECT_TRUE(StringRef("128").getAsInteger(10, tiny));
  unsigned u = 0;
  EXPECT_TRUE(StringRef("-1").getAsInteger(10, u)) << "no negative numbers for unsigned results";
  // 2^32, one past the largest 32-bit unsigned value.
  EXPECT_TRUE(StringRef("4294967296").getAsInteger(10, u));
}

TEST(StringRefTest, PairSplitsAndSlices) {
  auto [head, tail] = StringRef("spirv.ptr<f32>").split('.');
  EXPECT_EQ(head, "spirv");
  EXPECT_EQ(tail, "ptr<f32>");
  // Without the separator the whole text lands in the first half and the second is empty.
  auto [whole, none] = StringRef("plain").split("::");
  EXPECT_EQ(whole, "plain");
  EXPECT_TRUE(none.empty());
  // rsplit cuts at the last separator, where split cuts at the first.
  auto [dir, file] = StringRef("a/b/c").rsplit('/');
  EXPECT_EQ(dir, "a/b");
  EXPECT_EQ(file, "c");
  EXPECT_EQ(splitAll("a||b", "||"), (std::vector<std::string>{"a", "b"}));
  EXPECT_EQ(splitAll("a,b,c", ",", 0), (std::vector<std::string>{"a,b,c"}));

  StringRef s = "abcdef";
  EXPECT_EQ(s.slice(2, 4), "cd");
  EXPECT_EQ(s.slice(4, 2), "") << "an inverted slice is empty";
  // Positions and counts beyond the six characters are cut down to what is there.
  EXPECT_EQ(s.substr(10), "");
  EXPECT_EQ(s.take_back(2), "ef");
  EXPECT_EQ(s.take_back(10), "abcdef");
  EXPECT_EQ(s.drop_back(10), "");
  // The argument is a set of characters, not a word: the last of a or b is at 1, and below the
  // first of f or e is at 4.
  EXPECT_EQ(s.find_last_of("ab"), 1u);
  EXPECT_EQ(s.find_first_of("fe"), 4u);
  EXPECT_EQ(s.rfind("cd"), 2u);
  // An empty needle is found at the start position, even when that is the end of the string.
  EXPECT_EQ(s.find("", 6), 6u);
  EXPECT_EQ(s.find('a', 1), StringRef::npos);
  StringRef suffix = "value_t";
  EXPECT_TRUE(suffix.consume_back("_t"));
  EXPECT_EQ(suffix, "value");
  EXPECT_EQ(StringRef("--x--").ltrim('-'), "x--");
  EXPECT_EQ(StringRef("--x--").rtrim("-"), "--x");
  // An explicit set replaces the default blanks, so tab and newline stay.
  EXPECT_EQ(StringRef("\t\n").trim(" "), "\t\n");
}

TEST(StringRefTest, CaseAndLiterals) {
  EXPECT_TRUE(StringRef("Shader").equals_insensitive("SHADER"));
  EXPECT_FALSE(StringRef("Shader").equals_insensitive("Shade"));
  EXPECT_EQ(StringRef("MiXeD").lower(), "mixed");
  EXPECT_EQ(StringRef("MiXeD").upper(), "MIXED");
  EXPECT_EQ(StringRef("b").compare("a"), 1);
  EXPECT_EQ(StringRef("a").compare("a"), 0);
  EXPECT_EQ(StringRef().compare(""), 0);
  EXPECT_EQ(StringRef().str(), "");

  static constexpr StringLiteral keywords[] = {"Function", "Private"};
  // The size is known at compile time and leaves out the terminating zero: "Private" has 7
  // letters.
  static_assert(keywords[1].size() == 7);
  EXPECT_EQ(keywords[0], "Function");
  constexpr StringRef embedded("a\0b", 3);
  static_assert(embedded.size() == 3);
}

} // namespace
