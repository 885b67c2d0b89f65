/*
 * Checks a set that keeps a few elements inline in insertion order and switches to sorted storage
 * when one more arrives. Iteration order therefore depends on the mode, and the tests look at it
 * before and after the switch.
 */
#include "tarn/SmallSet.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

using namespace tarn;

namespace {

// Copies in iteration order without sorting, so a comparison also shows which storage mode is in
// use.
template <typename Set> std::vector<int> contents(const Set &set) { return std::vector<int>(set.begin(), set.end()); }

TEST(SmallSetTest, InsertReportsNewElements) {
  SmallSet<int, 4> set;
  EXPECT_TRUE(set.empty());
  auto [it, inserted] = set.insert(5);
  EXPECT_TRUE(inserted);
  EXPECT_EQ(*it, 5);
  auto again = set.insert(5);
  EXPECT_FALSE(again.second);
  EXPECT_EQ(*again.first, 5);
  EXPECT_EQ(set.size(), 1u);
  EXPECT_EQ(set.count(5), 1u);
  EXPECT_FALSE(set.contains(6));
}

TEST(SmallSetTest, SpillsIntoOrderedStorageAndKeepsEveryElement) {
  SmallSet<int, 3> set;
  for (int v : {30, 10, 20})
    set.insert(v);
  EXPECT_TRUE(set.isSmall());
  EXPECT_EQ(contents(set), (std::vector<int>{30, 10, 20})) << "insertion order while small";

  // The fourth element exceeds the inline count of 3. The returned iterator must refer to 15 in
  // the new storage.
  auto [it, inserted] = set.insert(15);
  EXPECT_TRUE(inserted);
  EXPECT_EQ(*it, 15);
  EXPECT_FALSE(set.isSmall());
  EXPECT_EQ(contents(set), (std::vector<int>{10, 15, 20, 30})) << "sorted after the spill";
  EXPECT_FALSE(set.insert(30).second) << "an element from before the spill is still found";
  EXPECT_EQ(set.size(), 4u);

  EXPECT_TRUE(set.erase(10));
  EXPECT_FALSE(set.erase(10));
  EXPECT_EQ(set.size(), 3u);
  EXPECT_EQ(set.find(20) == set.end(), false);
  EXPECT_EQ(set.find(99), set.end());

  set.clear();
  EXPECT_TRUE(set.empty());
  // Clearing also returns the set to its inline mode, not just to size zero.
  EXPECT_TRUE(set.isSmall());
  set.insert(1);
  EXPECT_EQ(contents(set), (std::vector<int>{1}));
}

TEST(SmallSetTest, EraseWhileSmall) {
  SmallSet<std::string, 4> set = {"a", "b", "c"};
  EXPECT_TRUE(set.erase("b"));
  EXPECT_FALSE(set.contains("b"));
  EXPECT_TRUE(set.contains("c"));
  EXPECT_EQ(set.size(), 2u);
  // Reported as new again, so the erase left no trace of "b" behind.
  EXPECT_TRUE(set.insert("b").second);
}

} // namespace
