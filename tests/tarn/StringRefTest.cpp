#include "tarn/SmallVector.h"
#include "tarn/StringRef.h"

#include <gtest/gtest.h>

using namespace tarn;

namespace {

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
  EXPECT_EQ(splitAll("", "|"), (V{""}));
  EXPECT_EQ(splitAll("|A||B", "|"), (V{"", "A", "", "B"}));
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
  EXPECT_LT(StringRef("ab"), StringRef("abc"));
  EXPECT_LT(StringRef("Z"), StringRef("a"));
  EXPECT_LT(StringRef("\x7f"), StringRef("\x80")); // unsigned bytes
  EXPECT_NE(StringRef("a\0b", 3), StringRef("a"));
  StringRef rest = "spirv.foo";
  EXPECT_TRUE(rest.consume_front("spirv."));
  EXPECT_EQ(rest, "foo");
  EXPECT_FALSE(rest.consume_front("bar"));
}

TEST(StringRefTest, IntegerParsing) {
  unsigned long long u = 0;
  long long s = 0;
  EXPECT_FALSE(StringRef("18446744073709551615").getAsInteger(10, u));
  EXPECT_EQ(u, 18446744073709551615ull);
  EXPECT_TRUE(StringRef("18446744073709551616").getAsInteger(10, u));
  EXPECT_FALSE(StringRef("-9223372036854775808").getAsInteger(10, s));
  EXPECT_EQ(s, INT64_MIN);
  EXPECT_TRUE(StringRef("9223372036854775808").getAsInteger(10, s));
  EXPECT_FALSE(StringRef("0x1F").getAsInteger(0, u));
  EXPECT_EQ(u, 31u);
  EXPECT_TRUE(StringRef("12a").getAsInteger(10, u));
  EXPECT_TRUE(StringRef("").getAsInteger(10, u));
  uint8_t small = 0;
  EXPECT_TRUE(StringRef("256").getAsInteger(10, small));
}

} // namespace
