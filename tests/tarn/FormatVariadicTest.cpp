/*
 * Fixes the output of formatv as exact strings: replacement by index, brace escapes, number
 * styles, padding, streaming and conversion to std::string. Within a replacement the index comes
 * first, then an optional alignment after a comma, then an optional style after a colon, as in
 * {0,-6:x}. A malformed format is expected to end the process with a message, so those cases are
 * death tests.
 */
#include "tarn/FormatVariadic.h"

#include <gtest/gtest.h>

#include <string>

using namespace tarn;

namespace {

struct Streamable {
  int id;
};
// Declared in the namespace of Streamable so that a template elsewhere can find it by
// argument-dependent lookup.
raw_ostream &operator<<(raw_ostream &os, const Streamable &s) { return os << "#" << s.id; }

TEST(FormatVariadicTest, ReplacesByIndex) {
  EXPECT_EQ(formatv("{0} of {1}", 3, "four").str(), "3 of four");
  EXPECT_EQ(formatv("{1}{0}{1}", 'a', StringRef("b")).str(), "bab");
  EXPECT_EQ(formatv("no replacements").str(), "no replacements");
  EXPECT_EQ(formatv("").str(), "");
  EXPECT_EQ(formatv("{{0}} {0}", 1).str(), "{0}} 1") << "'{{' is one brace; a lone '}' is text";
  EXPECT_EQ(formatv("{ 0 }", 5).str(), "5");
  std::string owned = "text";
  EXPECT_EQ(formatv("[{0}]", owned).str(), "[text]");
}

TEST(FormatVariadicTest, ValueKinds) {
  // Covers both ends of the 64-bit range. The magnitude of INT64_MIN does not fit in an int64_t,
  // so printing it by plain negation would overflow.
  EXPECT_EQ(formatv("{0} {1} {2}", -7, 18446744073709551615ULL, INT64_MIN).str(),
            "-7 18446744073709551615 -9223372036854775808");
  EXPECT_EQ(formatv("{0} {1}", true, false).str(), "true false");
  EXPECT_EQ(formatv("{0}", 1.5).str(), "1.5");
  EXPECT_EQ(formatv("{0:f2} {1:e1}", 3.14159, 1234.5).str(), "3.14 1.2e+03");
  EXPECT_EQ(formatv("{0:E2}", 0.000125).str(), "1.25E-04");
  EXPECT_EQ(formatv("{0}", Streamable{4}).str(), "#4");
  EXPECT_EQ(formatv("{0}", uint8_t(200)).str(), "200") << "small integers print as numbers";
}

TEST(FormatVariadicTest, IntegerOptions) {
  EXPECT_EQ(formatv("{0:x}", 255).str(), "0xff");
  EXPECT_EQ(formatv("{0:X}", 255).str(), "0xFF");
  EXPECT_EQ(formatv("{0:x-}", 255).str(), "ff");
  // The number counts digits and leaves out the prefix: ABC is filled up to eight digits, and 1
  // with x4 below becomes 0x0001, six characters in all.
  EXPECT_EQ(formatv("{0:X-8}", 0xABCu).str(), "00000ABC");
  EXPECT_EQ(formatv("{0:x4}", 1).str(), "0x0001");
  EXPECT_EQ(formatv("{0:d3}", 7).str(), "007");
  // A negative number prints as a sign and its magnitude, not as its two's complement bits.
  EXPECT_EQ(formatv("{0:x}", -1).str(), "-0x1");
}

TEST(FormatVariadicTest, Alignment) {
  EXPECT_EQ(formatv("[{0,5}]", 42).str(), "[   42]");
  EXPECT_EQ(formatv("[{0,-5}]", 42).str(), "[42   ]");
  EXPECT_EQ(formatv("[{0,=6}]", "ab").str(), "[  ab  ]");
  EXPECT_EQ(formatv("[{0,2}]", "long").str(), "[long]") << "never truncates";
  // The style is applied before the padding: 255 becomes 0xff, four characters, and two spaces on
  // the right make six.
  EXPECT_EQ(formatv("[{0,-6:x}]", 255).str(), "[0xff  ]");
}

TEST(FormatVariadicTest, StreamsAndConverts) {
  std::string out;
  raw_string_ostream os(out);
  os << formatv("{0}-{1}", 1, 2) << "!";
  EXPECT_EQ(out, "1-2!");
  std::string converted = formatv("{0}", "x");
  EXPECT_EQ(converted, "x");
  // The object keeps its own copies of the arguments.
  auto pending = formatv("{0}", std::string("temporary"));
  EXPECT_EQ(pending.str(), "temporary");
}

TEST(FormatVariadicDeathTest, BadReplacementIsFatal) {
  // One argument makes 0 the only valid index. Calling str() makes sure the formatting happens
  // inside the death statement.
  EXPECT_DEATH((void)formatv("{1}", 0).str(), "argument index out of range");
  EXPECT_DEATH((void)formatv("{0", 0).str(), "unterminated replacement");
  EXPECT_DEATH((void)formatv("{x}", 0).str(), "missing argument index");
}

} // namespace
