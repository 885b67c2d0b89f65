/*
 * Exercises the dense hash map and set, and their variants with inline storage, through insertion,
 * lookup, erasure, growth, copying, moving and swapping. The tests share a fixture that zeroes a
 * counter of live values before each test and expects zero again afterwards, so a test that stores
 * Tracked values also checks that constructions and destructions balance. The large random test
 * runs the same operations on a std::map and compares the two. Key behaviour comes from
 * DenseMapInfo, or from a traits type passed as a template argument.
 */
#include "tarn/DenseMap.h"
#include "tarn/DenseSet.h"

#include <gtest/gtest.h>

#include <map>
#include <optional>
#include <random>
#include <string>

using namespace tarn;

namespace {

// A handle type of another layer: a pointer wrapper with its own
// DenseMapInfo specialisation.
struct Handle {
  const void *impl = nullptr;
  bool operator==(const Handle &other) const { return impl == other.impl; }
};

// Values that count themselves, to catch leaks and double destruction in
// rehashing, erasure, copies and moves.
struct Tracked {
  static int live;
  int value;
  Tracked(int v = 0) : value(v) { ++live; }
  Tracked(const Tracked &other) : value(other.value) { ++live; }
  // A moved-from value still counts as live until its own destructor runs, so a table that moves
  // entries to new buckets must also destroy the old ones.
  Tracked(Tracked &&other) noexcept : value(other.value) { ++live; }
  // Assignment neither creates nor ends an object, so the counter stays as it is.
  Tracked &operator=(const Tracked &) = default;
  ~Tracked() { --live; }
  bool operator==(const Tracked &other) const { return value == other.value; }
};
int Tracked::live = 0;

// No DenseMapInfo is specialised here for Color; KeyKinds relies on the library to handle enums as
// keys.
enum class Color : uint8_t { Red, Green, Blue };

} // namespace

// Handles hash and compare by address. The empty and tombstone handles wrap the reserved pointers
// of const void *, so neither of those pointers can be used as a real handle.
template <> struct tarn::DenseMapInfo<Handle> {
  static Handle getEmptyKey() { return Handle{DenseMapInfo<const void *>::getEmptyKey()}; }
  static Handle getTombstoneKey() { return Handle{DenseMapInfo<const void *>::getTombstoneKey()}; }
  static unsigned getHashValue(Handle h) { return DenseMapInfo<const void *>::getHashValue(h.impl); }
  static bool isEqual(Handle a, Handle b) { return a == b; }
};

namespace {

class DenseMapTest : public ::testing::Test {
protected:
  void SetUp() override { Tracked::live = 0; }
  void TearDown() override { EXPECT_EQ(Tracked::live, 0) << "values leaked or destroyed twice"; }
};

TEST_F(DenseMapTest, BasicOperations) {
  DenseMap<unsigned, std::string> m;
  EXPECT_TRUE(m.empty());
  EXPECT_EQ(m.find(1), m.end());
  EXPECT_EQ(m.getNumBuckets(), 0u) << "an empty map allocates nothing";

  auto [it, inserted] = m.try_emplace(1, "one");
  EXPECT_TRUE(inserted);
  EXPECT_EQ(it->first, 1u);
  EXPECT_EQ(it->second, "one");
  // On a key already present, try_emplace and insert report false and leave "one" in place;
  // insert_or_assign is the call that replaces it.
  EXPECT_FALSE(m.try_emplace(1, "uno").second);
  EXPECT_EQ(m.lookup(1), "one");
  EXPECT_FALSE(m.insert({1, "eins"}).second);
  m.insert_or_assign(1, "eins");
  EXPECT_EQ(m.at(1), "eins");

  m[2] = "two";
  EXPECT_EQ(m.size(), 2u);
  EXPECT_TRUE(m.contains(2));
  EXPECT_EQ(m.count(3), 0u);
  EXPECT_EQ(m.lookup(3), "") << "lookup of an absent key gives a default value";
  EXPECT_EQ(m.size(), 2u) << "lookup inserts nothing";

  EXPECT_TRUE(m.erase(1));
  EXPECT_FALSE(m.erase(1));
  EXPECT_EQ(m.size(), 1u);
  m.erase(m.find(2));
  EXPECT_TRUE(m.empty());
  EXPECT_EQ(m.begin(), m.end());
}

TEST_F(DenseMapTest, ManyKeysWithErasureAndReinsertion) {
  constexpr unsigned count = 100000;
  DenseMap<uint64_t, Tracked> m;
  std::map<uint64_t, int> reference;
  // The fixed seed gives the same keys on each run, so a failure can be reproduced.
  std::mt19937_64 random(12345);
  std::vector<uint64_t> keys;
  for (unsigned i = 0; i < count; ++i) {
    // Spread and clustered keys alike, including multiples of large powers
    // of two that defeat weak hashes.
    uint64_t key = i % 3 == 0 ? random() >> 2 : i % 3 == 1 ? uint64_t(i) << 20 : i;
    // Three shapes of key alternate: i = 1 gives 1 << 20 = 1048576, i = 2 gives 2, and i = 3 gives
    // a random number below 2^62. Should a key come up twice, both containers keep the first
    // value, so they still agree.
    keys.push_back(key);
    m.try_emplace(key, int(i));
    reference.emplace(key, int(i));
  }
  ASSERT_EQ(m.size(), reference.size());

  // Erase every other key, then put half of those back with new values.
  for (size_t i = 0; i < keys.size(); i += 2) {
    // The result is compared with the reference rather than with true, because a repeated key
    // would already be gone at its second erasure.
    bool erased = m.erase(keys[i]);
    EXPECT_EQ(erased, reference.erase(keys[i]) == 1);
  }
  // Multiples of 4 are even, so these keys were erased by the loop above and operator[] inserts
  // them afresh. With distinct keys the size goes from 100000 to 50000 and back up to 75000.
  for (size_t i = 0; i < keys.size(); i += 4) {
    m[keys[i]] = Tracked(-int(i));
    reference[keys[i]] = -int(i);
  }
  ASSERT_EQ(m.size(), reference.size());
  // The comparison runs both ways. This loop finds entries that are lost or hold a wrong value;
  // the iteration after it finds entries that should not exist, since at() throws for them, and
  // the visit count catches an entry seen twice.
  for (const auto &[key, value] : reference) {
    auto it = m.find(key);
    ASSERT_NE(it, m.end()) << key;
    EXPECT_EQ(it->second.value, value);
  }
  size_t visited = 0;
  for (const auto &entry : m) {
    EXPECT_EQ(reference.at(entry.first), entry.second.value);
    ++visited;
  }
  EXPECT_EQ(visited, reference.size());
  // One live value per entry: erased buckets must not keep a Tracked alive.
  EXPECT_EQ(Tracked::live, int(reference.size()));

  m.clear();
  EXPECT_TRUE(m.empty());
  EXPECT_EQ(Tracked::live, 0);
  EXPECT_EQ(m.begin(), m.end());
}

TEST_F(DenseMapTest, TombstonesDoNotExhaustTheTable) {
  // Insert and erase distinct keys forever: tombstones must be reclaimed
  // or the probe for an absent key would never end.
  DenseMap<int, Tracked> m;
  for (int i = 0; i < 20000; ++i) {
    m.try_emplace(i, i);
    EXPECT_TRUE(m.erase(i));
  }
  EXPECT_TRUE(m.empty());
  // At most one key is present at a time, so a table sized by the 20000 insertions instead of by
  // its live entries would break this bound.
  EXPECT_LE(m.getNumBuckets(), 128u);
  EXPECT_FALSE(m.contains(-5));
}

TEST_F(DenseMapTest, CopyMoveAndSwap) {
  DenseMap<int, Tracked> a;
  for (int i = 0; i < 100; ++i)
    a.try_emplace(i, i * 2);
  DenseMap<int, Tracked> copy = a;
  EXPECT_EQ(copy, a);
  copy[5] = Tracked(-1);
  EXPECT_NE(copy, a);
  // Key 5 was stored with 5 * 2 = 10; writing -1 through the copy must not reach the original.
  EXPECT_EQ(a.lookup(5).value, 10);

  DenseMap<int, Tracked> moved = std::move(copy);
  EXPECT_TRUE(copy.empty());
  EXPECT_EQ(moved.size(), 100u);
  copy.try_emplace(1, 1); // a moved-from map is usable

  DenseMap<int, Tracked> other;
  other.try_emplace(7, 7);
  other.swap(moved);
  EXPECT_EQ(other.size(), 100u);
  EXPECT_EQ(moved.size(), 1u);
  EXPECT_EQ(moved.lookup(7).value, 7);
  // The terms are a and other with 100 entries each, moved with the key 7, and copy with the one
  // key inserted after it was moved from.
  EXPECT_EQ(Tracked::live, 100 + 100 + 1 + 1);
}

TEST_F(DenseMapTest, SmallMapsStayInlineUntilFull) {
  SmallDenseMap<int, Tracked, 4> small;
  const char *object = reinterpret_cast<const char *>(&small);
  // Tells whether the first entry's bucket lies within the bytes of the map object itself. It
  // dereferences begin(), so the map must not be empty when it is called.
  auto isInline = [&] {
    const char *bucket = reinterpret_cast<const char *>(&*small.begin());
    return bucket >= object && bucket < object + sizeof(small);
  };
  for (int i = 0; i < 4; ++i)
    small.try_emplace(i, i);
  EXPECT_TRUE(isInline());
  for (int i = 4; i < 20; ++i)
    small.try_emplace(i, i);
  EXPECT_FALSE(isInline());
  EXPECT_EQ(small.lookup(3).value, 3);

  // Copies and moves of an inline table carry their entries.
  SmallDenseMap<int, Tracked, 4> inlineOne;
  inlineOne.try_emplace(1, 10);
  inlineOne.try_emplace(2, 20);
  SmallDenseMap<int, Tracked, 4> copied = inlineOne;
  SmallDenseMap<int, Tracked, 4> moved = std::move(inlineOne);
  EXPECT_EQ(copied.lookup(2).value, 20);
  EXPECT_EQ(moved.lookup(1).value, 10);
  EXPECT_TRUE(inlineOne.empty());
  // Swaps a map of two entries with one of twenty that has outgrown its inline storage, so the two
  // kinds of storage have to change sides.
  moved.swap(small);
  EXPECT_EQ(moved.size(), 20u);
  EXPECT_EQ(small.size(), 2u);
  EXPECT_EQ(small.lookup(2).value, 20);

  // Churn on an inline table rehashes it in place.
  SmallDenseSet<int, 4> set;
  for (int i = 0; i < 1000; ++i) {
    EXPECT_TRUE(set.insert(i).second);
    EXPECT_FALSE(set.insert(i).second);
    EXPECT_TRUE(set.erase(i));
  }
  EXPECT_TRUE(set.empty());
  // The set never holds more than one key, so 1000 distinct keys passing through must leave the
  // bucket count at 8.
  EXPECT_EQ(set.getNumBuckets(), 8u);
}

TEST_F(DenseMapTest, KeyKinds) {
  DenseMap<StringRef, int> strings;
  std::string owned = "spirv.Load";
  strings[owned] = 1;
  strings["spirv.Store"] = 2;
  strings[""] = 3; // the empty string is an ordinary key
  // The stored key views the characters of owned while this one views a literal, so hashing and
  // equality must go by content, not by address.
  EXPECT_EQ(strings.lookup(StringRef("spirv.Load")), 1);
  EXPECT_EQ(strings.lookup(""), 3);
  EXPECT_FALSE(strings.contains("spirv"));

  DenseSet<Color> colors = {Color::Red, Color::Blue};
  EXPECT_TRUE(colors.contains(Color::Blue));
  EXPECT_FALSE(colors.contains(Color::Green));

  int a = 0, b = 0;
  DenseMap<std::pair<int *, unsigned>, int> pairs;
  pairs[{&a, 1}] = 1;
  pairs[{&a, 2}] = 2;
  pairs[{&b, 1}] = 3;
  EXPECT_EQ(pairs.size(), 3u);
  EXPECT_EQ(pairs.lookup({&a, 2}), 2);

  // Red has the value 0, so a hash or comparison that ignored whether the optional is engaged
  // would confuse it with nullopt.
  SmallDenseSet<std::pair<Handle, std::optional<Color>>, 4> seen;
  Handle h{&a};
  EXPECT_TRUE(seen.insert({h, std::nullopt}).second);
  EXPECT_TRUE(seen.insert({h, Color::Red}).second);
  EXPECT_FALSE(seen.insert({h, std::nullopt}).second);
  EXPECT_TRUE(seen.contains({h, Color::Red}));
  EXPECT_FALSE(seen.contains({h, Color::Green}));

  // Since -1, 0 and INT64_MAX - 1 must work as ordinary keys, none of them can be the reserved
  // empty or tombstone key.
  DenseMap<int64_t, int> signedKeys;
  signedKeys[-1] = 1;
  signedKeys[0] = 2;
  signedKeys[INT64_MAX - 1] = 3;
  EXPECT_EQ(signedKeys.lookup(-1), 1);
  EXPECT_EQ(signedKeys.lookup(INT64_MAX - 1), 3);
}

// A lookup key of another type, as a uniquer finds storage by its key
// without building a handle first.
struct ByValue {
  static Handle getEmptyKey() { return DenseMapInfo<Handle>::getEmptyKey(); }
  static Handle getTombstoneKey() { return DenseMapInfo<Handle>::getTombstoneKey(); }
  // A stored handle hashes as the int it points to, so it lands where a search by plain value
  // looks: the handle to storage[1] and the number 20 hash alike. It reads through impl, so it
  // must not be given a reserved handle.
  static unsigned getHashValue(Handle h) { return getHashValue(*static_cast<const int *>(h.impl)); }
  static unsigned getHashValue(int value) { return DenseMapInfo<int>::getHashValue(value); }
  // Two handles compare by address and nothing is read, so this overload can be asked about the
  // reserved keys. The one below reads an int through the handle, so it needs a handle to a real
  // object.
  static bool isEqual(Handle a, Handle b) { return a == b; }
  static bool isEqual(int value, Handle h) { return *static_cast<const int *>(h.impl) == value; }
};

TEST_F(DenseMapTest, FindAsWithAnotherKeyType) {
  int storage[3] = {10, 20, 30};
  DenseSet<Handle, ByValue> set;
  for (int &s : storage)
    set.insert(Handle{&s});
  auto it = set.find_as(20);
  ASSERT_NE(it, set.end());
  EXPECT_EQ(it->impl, &storage[1]);
  EXPECT_EQ(set.find_as(40), set.end());
}

TEST_F(DenseMapTest, ClearShrinksAnOversizedTable) {
  DenseMap<int, int> m;
  for (int i = 0; i < 10000; ++i)
    m[i] = i;
  // Leaves ten entries in a table that grew for 10000, so the bucket count read next is a peak the
  // contents no longer justify.
  for (int i = 10; i < 10000; ++i)
    m.erase(i);
  size_t peak = m.getNumBuckets();
  m.clear();
  EXPECT_LT(m.getNumBuckets(), peak) << "clearing costs what the table held, not its peak";
  m.reserve(1000);
  // Taken before the insertions; 1000 keys must then fit without a single rehash to a larger
  // table.
  size_t reserved = m.getNumBuckets();
  for (int i = 0; i < 1000; ++i)
    m[i] = i;
  EXPECT_EQ(m.getNumBuckets(), reserved) << "reserve makes room without further growth";
}

} // namespace
