#include "tarn/IndexedSet.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <vector>

using namespace tarn;

namespace {

TEST(IndexedSetTest, NumbersKeysInInsertionOrderAndFindsThemAgain) {
  IndexedSet<int> set;
  EXPECT_FALSE(set.find(7).has_value());
  EXPECT_EQ(set.insert(7), std::make_pair(uint32_t(0), true));
  EXPECT_EQ(set.insert(-3), std::make_pair(uint32_t(1), true));
  EXPECT_EQ(set.insert(7), std::make_pair(uint32_t(0), false));
  EXPECT_EQ(set.find(-3), std::optional<uint32_t>(1));
  EXPECT_FALSE(set.find(8).has_value());
  EXPECT_EQ(set.size(), 2u);
  EXPECT_EQ(std::vector<int>(set.getKeys().begin(), set.getKeys().end()), (std::vector<int>{7, -3}));
}

// Growth moves every slot: each key keeps its number, whether the table
// grew key by key or was reserved, and keys that share a home slot (here
// multiples of a power of two, which a poor hash would collide) stay apart.
TEST(IndexedSetTest, KeysKeepTheirNumbersThroughGrowth) {
  for (bool reserved : {false, true}) {
    IndexedSet<const void *> set;
    if (reserved)
      set.reserve(100);
    std::vector<const void *> keys;
    for (uintptr_t i = 1; i <= 5000; ++i)
      keys.push_back(reinterpret_cast<const void *>(i << 12));
    for (size_t i = 0; i < keys.size(); ++i)
      ASSERT_EQ(set.insert(keys[i]), std::make_pair(uint32_t(i), true)) << i;
    for (size_t i = 0; i < keys.size(); ++i) {
      ASSERT_EQ(set.find(keys[i]), std::optional<uint32_t>(uint32_t(i))) << i;
      ASSERT_EQ(set.insert(keys[i]), std::make_pair(uint32_t(i), false)) << i;
    }
    EXPECT_FALSE(set.find(reinterpret_cast<const void *>(uintptr_t(5001) << 12)).has_value());
    EXPECT_EQ(set.size(), keys.size());
  }
}

// A key the caller knows is new takes the next number like any other, and
// is found again; keys inserted either way share the table, through growth
// and with shared home slots.
TEST(IndexedSetTest, InsertNewNumbersAKeyKnownToBeAbsent) {
  IndexedSet<const void *> set;
  auto key = [](uintptr_t i) { return reinterpret_cast<const void *>(i << 12); };
  for (uintptr_t i = 0; i < 3000; ++i) {
    if (i % 3 == 0)
      ASSERT_EQ(set.insert(key(i)), std::make_pair(uint32_t(i), true)) << i;
    else
      ASSERT_EQ(set.insertNew(key(i)), uint32_t(i)) << i;
  }
  for (uintptr_t i = 0; i < 3000; ++i) {
    ASSERT_EQ(set.find(key(i)), std::optional<uint32_t>(uint32_t(i))) << i;
    ASSERT_EQ(set.insert(key(i)), std::make_pair(uint32_t(i), false)) << i;
  }
  EXPECT_FALSE(set.find(key(3000)).has_value());
  EXPECT_EQ(set.size(), 3000u);
  EXPECT_EQ(set.getKeys()[1234], key(1234));
}

// Keys pushed unindexed take the next numbers among the others and are
// not looked up; once every key is indexed each is found under its number,
// and a key pushed unindexed again is inserted after them.
TEST(IndexedSetTest, KeysPushedUnindexedAreFoundOnceIndexed) {
  for (bool reserved : {false, true}) {
    IndexedSet<const void *> set;
    if (reserved)
      set.reserve(4000);
    auto key = [](uintptr_t i) { return reinterpret_cast<const void *>(i << 12); };
    for (uintptr_t i = 0; i < 3000; ++i) {
      if (i % 4 == 0)
        ASSERT_EQ(set.insert(key(i)), std::make_pair(uint32_t(i), true)) << i;
      else
        ASSERT_EQ(set.pushUnindexed(key(i)), uint32_t(i)) << i;
    }
    for (uintptr_t i = 0; i < 3000; i += 4)
      ASSERT_EQ(set.find(key(i)), std::optional<uint32_t>(uint32_t(i))) << i;
    set.indexAll();
    for (uintptr_t i = 0; i < 3000; ++i)
      ASSERT_EQ(set.insert(key(i)), std::make_pair(uint32_t(i), false)) << i;
    EXPECT_EQ(set.pushUnindexed(key(3000)), 3000u);
    set.indexAll();
    EXPECT_EQ(set.find(key(3000)), std::optional<uint32_t>(3000));
    EXPECT_EQ(set.size(), 3001u);
  }
}

// The table holds only the keys inserted: keys pushed unindexed among
// them, nine in ten here, neither make it grow nor are found, until every
// key is indexed; then all are found under their numbers.
TEST(IndexedSetTest, KeysPushedUnindexedTakeNoRoomInTheTable) {
  IndexedSet<const void *> set;
  set.reserveUnindexed(20000);
  auto key = [](uintptr_t i) { return reinterpret_cast<const void *>(i << 12); };
  for (uintptr_t i = 0; i < 20000; ++i) {
    if (i % 10 == 3)
      ASSERT_EQ(set.insert(key(i)), std::make_pair(uint32_t(i), true)) << i;
    else
      ASSERT_EQ(set.pushUnindexed(key(i)), uint32_t(i)) << i;
  }
  EXPECT_LE(set.getNumSlots(), 3u * 2000u);
  for (uintptr_t i = 0; i < 20000; ++i) {
    if (i % 10 == 3)
      ASSERT_EQ(set.find(key(i)), std::optional<uint32_t>(uint32_t(i))) << i;
    else
      ASSERT_FALSE(set.find(key(i)).has_value()) << i;
  }
  set.indexAll();
  EXPECT_GE(set.getNumSlots(), 20000u);
  for (uintptr_t i = 0; i < 20000; ++i)
    ASSERT_EQ(set.insert(key(i)), std::make_pair(uint32_t(i), false)) << i;
  EXPECT_EQ(set.insert(key(20000)), std::make_pair(uint32_t(20000), true));
  EXPECT_EQ(set.size(), 20001u);
}

// Starting over from distinct keys numbers them in their order, forgets
// what the set held before, and later keys are numbered after them.
TEST(IndexedSetTest, AssignNumbersTheGivenKeysInOrder) {
  for (size_t count : {size_t(0), size_t(1), size_t(3000)}) {
    IndexedSet<int> set;
    set.insert(-1);
    set.insert(-2);
    std::vector<int> keys;
    for (size_t i = 0; i < count; ++i)
      keys.push_back(int(i * 7));
    set.assign(std::vector<int>(keys));
    EXPECT_EQ(set.size(), count);
    EXPECT_EQ(std::vector<int>(set.getKeys().begin(), set.getKeys().end()), keys);
    EXPECT_FALSE(set.find(-1).has_value());
    for (size_t i = 0; i < count; ++i)
      ASSERT_EQ(set.find(keys[i]), std::optional<uint32_t>(uint32_t(i))) << i;
    EXPECT_EQ(set.insert(-2), std::make_pair(uint32_t(count), true));
    EXPECT_EQ(set.insert(-2), std::make_pair(uint32_t(count), false));
  }
}

} // namespace
