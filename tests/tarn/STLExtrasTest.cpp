/*
 * Checks a non-owning callable reference, lazy range adaptors and whole-range algorithms on small
 * standard and inline vectors. Adaptor results are copied into a container or joined into a
 * string, so the comparisons cover order as well as content.
 */
#include "tarn/STLExtras.h"
#include "tarn/SmallVector.h"

#include <gtest/gtest.h>

#include <list>
#include <string>
#include <vector>

using namespace tarn;

namespace {

int applyTwice(function_ref<int(int)> fn, int value) { return fn(fn(value)); }
int addThree(int x) { return x + 3; }

TEST(STLExtrasTest, FunctionRef) {
  int calls = 0;
  // 3 doubles to 6 and then to 12; the counter, captured by reference, ends at 2, one for each
  // call.
  EXPECT_EQ(applyTwice([&](int x) { ++calls; return x * 2; }, 3), 12);
  EXPECT_EQ(calls, 2);
  EXPECT_EQ(applyTwice(addThree, 1), 7) << "plain functions work too";
  function_ref<void()> none;
  EXPECT_FALSE(bool(none));
  function_ref<void()> alsoNone = nullptr;
  EXPECT_FALSE(bool(alsoNone));
}

TEST(STLExtrasTest, RangeAdaptors) {
  std::vector<int> v = {1, 2, 3, 4};
  std::vector<int> out;
  for (int x : reverse(v))
    out.push_back(x);
  EXPECT_EQ(out, (std::vector<int>{4, 3, 2, 1}));
  EXPECT_EQ(to_vector(drop_begin(v)), (SmallVector<int>{2, 3, 4}));
  EXPECT_EQ(to_vector(drop_end(v, 2)), (SmallVector<int>{1, 2}));
  EXPECT_EQ(to_vector(map_range(v, [](int x) { return x * x; })), (SmallVector<int>{1, 4, 9, 16}));
  EXPECT_EQ(to_vector(seq(2, 5)), (SmallVector<int>{2, 3, 4}));
  // Reversed bounds give an empty range; counting up from 5 would never meet 2.
  EXPECT_TRUE(seq(5, 2).empty());

  std::vector<std::string> names = {"a", "b", "c"};
  std::string joined;
  // The range v has four elements and names has three, so the 4 is never paired.
  for (auto [number, name] : zip(v, names))
    joined += std::to_string(number) + name;
  EXPECT_EQ(joined, "1a2b3c") << "zip ends with the shorter range";

  size_t indexSum = 0;
  for (auto item : enumerate(names)) {
    indexSum += item.index;
    EXPECT_EQ(item.value, names[item.index]);
  }
  EXPECT_EQ(indexSum, 3u);

  std::string listed;
  // The second callback runs only between elements, so no separator trails the 4.
  interleave(v, [&](int x) { listed += std::to_string(x); }, [&] { listed += ", "; });
  EXPECT_EQ(listed, "1, 2, 3, 4");
}

TEST(STLExtrasTest, EarlyIncrementAllowsErasingTheCurrentElement) {
  std::list<int> values = {1, 2, 3, 4, 5, 6};
  // The iterator must step on before the body runs, because remove() destroys the current node.
  // The values are distinct, so remove() cannot also take the node the iterator has already
  // reached.
  for (int &value : make_early_inc_range(values))
    if (value % 2 == 0)
      values.remove(value);
  EXPECT_EQ(values, (std::list<int>{1, 3, 5}));
}

TEST(STLExtrasTest, AlgorithmsOnRanges) {
  SmallVector<int> v = {5, 1, 4};
  EXPECT_TRUE(is_contained(v, 4));
  EXPECT_FALSE(is_contained(v, 2));
  EXPECT_TRUE(any_of(v, [](int x) { return x > 4; }));
  EXPECT_FALSE(all_of(v, [](int x) { return x > 4; }));
  sort(v);
  EXPECT_EQ(v, (SmallVector<int>{1, 4, 5}));
  erase_if(v, [](int x) { return x == 4; });
  EXPECT_EQ(v, (SmallVector<int>{1, 5}));
  append_range(v, std::vector<int>{7, 7});
  EXPECT_EQ(count(v, 7), 2);
  EXPECT_TRUE(hasSingleElement(std::vector<int>{1}));
  EXPECT_FALSE(hasSingleElement(v));
}

} // namespace
