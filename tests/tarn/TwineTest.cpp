/*
 * Checks that a Twine joined from strings, characters and integers gives its pieces in order,
 * whether taken through str(), toStringRef or a raw_ostream. Most tests go through render, which
 * turns the expression into an owned string.
 */
#include "tarn/SmallVector.h"
#include "tarn/Twine.h"
#include "tarn/raw_ostream.h"

#include <gtest/gtest.h>

#include <climits>
#include <string>

using namespace tarn;

namespace {

std::string render(const Twine &t) { return t.str(); }

TEST(TwineTest, ConcatenatesEveryKind) {
  std::string s = "str";
  StringRef ref = "ref";
  EXPECT_EQ(render(Twine("a") + s + ref + Twine('c') + Twine(-12) + Twine(34u)), "astrrefc-1234");
  EXPECT_EQ(render(Twine(LLONG_MIN)), "-9223372036854775808");
  EXPECT_EQ(render(Twine(ULLONG_MAX)), "18446744073709551615");
  EXPECT_EQ(render("x" + ref), "xref");
  EXPECT_EQ(render(ref + "y"), "refy");
  EXPECT_EQ(render(Twine()), "");
  // Empty operands on either side add nothing.
  EXPECT_EQ(render(Twine() + "" + Twine()), "");
  EXPECT_EQ(render(Twine(std::string()) + s + ""), "str");
}

TEST(TwineTest, DeepChainsKeepOrder) {
  // Both sides non-trivial, nested on the left and on the right.
  Twine left = Twine("1") + "2";
  // Joining two Twines that are concatenations themselves makes a tree; the pieces must still come
  // out from left to right.
  Twine right = Twine("3") + "4";
  EXPECT_EQ(render(left + right), "1234");
  EXPECT_EQ(render((left + right) + (left + right)), "12341234");
  EXPECT_EQ(render(Twine("a") + (Twine("b") + (Twine("c") + "d"))), "abcd");
}

TEST(TwineTest, ToStringRefUsesStorageOnlyWhenNeeded) {
  SmallVector<char, 16> storage;
  std::string whole = "whole";
  // A single piece comes back as a view of whole itself, so it is valid only as long as whole is.
  // Two pieces have to be laid out side by side, which is what storage is for.
  StringRef single = Twine(whole).toStringRef(storage);
  EXPECT_EQ(single.data(), whole.data()) << "a single piece is returned as is";
  EXPECT_TRUE(storage.empty());
  StringRef joined = (Twine(whole) + "!").toStringRef(storage);
  EXPECT_EQ(joined, "whole!");
  EXPECT_EQ(joined.data(), storage.data());
}

TEST(TwineTest, Streams) {
  std::string out;
  raw_string_ostream os(out);
  os << Twine("n=") + Twine(5);
  EXPECT_EQ(out, "n=5");
}

} // namespace
