/*
 * Pins down the results of the string helpers on literal inputs: case conversion, joining, number
 * and character functions, and StringSwitch chains. The tests share no state, so their order does
 * not matter. The one helper, classify, wraps a switch chain so that the same mapping can be
 * probed with matching, nearly matching and empty words.
 */
#include "tarn/SmallVector.h"
#include "tarn/StringExtras.h"
#include "tarn/StringSwitch.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

using namespace tarn;

namespace {

TEST(StringExtrasTest, SnakeFromCamelCase) {
  struct Case {
    const char *input, *expected;
  };
  const Case cases[] = {
      {"DescriptorSet", "descriptor_set"},
      {"BuiltIn", "built_in"},
      {"FPRoundingMode", "fp_rounding_mode"},
      {"", ""},
      {"x", "x"},
      {"X", "x"},
      {"ABC", "abc"},                     // a run with no lower case after it
      {"MyIRType", "my_ir_type"},         // a run inside a word
      {"Float16ImageAMD", "float16_image_amd"},
      {"Int8", "int8"},                   // a digit before no capital
      {"Vec4Type", "vec4_type"},          // a digit before a capital
      {"already_snake", "already_snake"},
      {"Foo_Bar", "foo_bar"},             // no second '_' after one present
      {"aB", "a_b"},
      {"ABc", "a_bc"},
  };
  for (const Case &c : cases)
    EXPECT_EQ(convertToSnakeFromCamelCase(c.input), c.expected) << c.input;
}

TEST(StringExtrasTest, CamelFromSnakeCase) {
  // Without the second argument the first letter keeps its case; with it the first letter is
  // capitalised as well.
  EXPECT_EQ(convertToCamelFromSnakeCase("descriptor_set"), "descriptorSet");
  EXPECT_EQ(convertToCamelFromSnakeCase("descriptor_set", true), "DescriptorSet");
  EXPECT_EQ(convertToCamelFromSnakeCase(""), "");
  EXPECT_EQ(convertToCamelFromSnakeCase("", true), "");
  EXPECT_EQ(convertToCamelFromSnakeCase("trailing_"), "trailing_");
  // The first '_' is followed by another '_' and stays; the second is followed by a letter, so it
  // goes and b becomes B.
  EXPECT_EQ(convertToCamelFromSnakeCase("a__b"), "a_B");
  EXPECT_EQ(convertToCamelFromSnakeCase("x_1"), "x_1");
}

TEST(StringExtrasTest, Join) {
  EXPECT_EQ(join(std::vector<std::string>{}, ", "), "");
  EXPECT_EQ(join(std::vector<std::string>{"a"}, ", "), "a");
  SmallVector<StringRef> parts = {"Shader", "", "Kernel"};
  // An empty element still gets its separators, hence two bars in a row.
  EXPECT_EQ(join(parts, "|"), "Shader||Kernel");
  const char *words[] = {"x", "y"};
  EXPECT_EQ(join(words, ""), "xy");
}

TEST(StringExtrasTest, NumbersAndCharacters) {
  EXPECT_EQ(utostr(0), "0");
  EXPECT_EQ(utostr(18446744073709551615ULL), "18446744073709551615");
  EXPECT_EQ(utostr(5, true), "-5");
  // The magnitude 2^63 does not fit int64_t, so negating the value as a signed number would
  // overflow.
  EXPECT_EQ(itostr(INT64_MIN), "-9223372036854775808");
  EXPECT_EQ(itostr(-1), "-1");
  EXPECT_EQ(utohexstr(0), "0");
  EXPECT_EQ(utohexstr(0xDEADBEEF), "DEADBEEF");
  EXPECT_EQ(utohexstr(0xDEADBEEF, true), "deadbeef");
  // The explicit length of 3 keeps the leading zero byte, at which a C string would end.
  EXPECT_EQ(toHex(StringRef("\x00\x7f\xff", 3)), "007FFF");
  EXPECT_EQ(toHex("Az", true), "417a");

  EXPECT_EQ(hexDigitValue('0'), 0u);
  EXPECT_EQ(hexDigitValue('f'), 15u);
  EXPECT_EQ(hexDigitValue('F'), 15u);
  // ~0U stands for "no hex digit"; 0 could not, being the value of '0'.
  EXPECT_EQ(hexDigitValue('g'), ~0U);
  EXPECT_TRUE(isSpace('\v'));
  EXPECT_FALSE(isSpace('\0'));
  EXPECT_TRUE(isAlnum('z'));
  EXPECT_FALSE(isAlnum('_'));
  EXPECT_FALSE(isAlpha('\xc3')) << "bytes above ASCII are no letters";
  EXPECT_FALSE(isDigit('a'));
}

enum class Kind { None, Ptr, Array, Struct };

// Compares whole words: neither the prefix "pt" nor the longer "ptrx" matches "ptr", and both end
// in the default.
Kind classify(StringRef word) {
  return StringSwitch<Kind>(word)
      .Case("ptr", Kind::Ptr)
      .Cases("array", "rtarray", Kind::Array)
      .Cases({"struct", "block", "record"}, Kind::Struct)
      .Default(Kind::None);
}

TEST(StringExtrasTest, StringSwitch) {
  EXPECT_EQ(classify("ptr"), Kind::Ptr);
  EXPECT_EQ(classify("rtarray"), Kind::Array);
  EXPECT_EQ(classify("record"), Kind::Struct);
  EXPECT_EQ(classify("pt"), Kind::None);
  EXPECT_EQ(classify("ptrx"), Kind::None);
  EXPECT_EQ(classify(""), Kind::None);

  // The first match wins.
  int first = StringSwitch<int>("spirv.Load").StartsWith("spirv.", 1).EndsWith("Load", 2).Default(0);
  // Both conditions hold for "spirv.Load"; the later EndsWith does not replace the 1 already
  // chosen with its 2.
  EXPECT_EQ(first, 1);
  EXPECT_EQ(StringSwitch<int>("LOAD").CaseLower("load", 3).Default(0), 3);
  std::string result = StringSwitch<const char *, std::string>("b").Case("a", "A").Case("b", "B").Default("?");
  EXPECT_EQ(result, "B");
}

} // namespace
