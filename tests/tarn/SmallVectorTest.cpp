/*
 * Checks contents, storage and object lifetimes of a vector that holds its first elements inside
 * itself and moves to the heap when they no longer fit. Most tests use elements whose constructors
 * and destructor keep one static balance, which the fixture resets before a test and expects to be
 * zero after it. Vectors of such elements must therefore be local to the test body. Much of the
 * code passes a vector its own elements, since growth or shifting can invalidate them halfway
 * through an operation.
 */
#include "tarn/SmallVector.h"

#include <gtest/gtest.h>

#include <string>

using namespace tarn;

namespace {

// Counts live objects, so that leaks and double destruction show up as a
// non-zero balance; moved-from objects hold -1.
struct Counted {
  // Constructors add one and the destructor takes one away. Assignment leaves it alone, because no
  // object begins or ends there.
  static int live;
  int value;
  Counted(int v = 0) : value(v) { ++live; }
  Counted(const Counted &other) : value(other.value) { ++live; }
  Counted(Counted &&other) noexcept : value(other.value) {
    other.value = -1;
    ++live;
  }
  Counted &operator=(const Counted &other) = default;
  // Moving an object onto itself leaves -1, so a needless self-move by the vector would show up in
  // the compared values.
  Counted &operator=(Counted &&other) noexcept {
    value = other.value;
    other.value = -1;
    return *this;
  }
  ~Counted() { --live; }
  bool operator==(const Counted &other) const { return value == other.value; }
};
int Counted::live = 0;

class SmallVectorTest : public ::testing::Test {
protected:
  // The counter is static and outlives a test, so without the reset one leak would fail the tests
  // that follow.
  void SetUp() override { Counted::live = 0; }
  // Runs after the locals of the test body are destroyed, so any remaining balance belongs to the
  // vector's handling of its elements.
  void TearDown() override { EXPECT_EQ(Counted::live, 0) << "objects leaked or destroyed twice"; }

  template <typename Vector> static std::vector<int> values(const Vector &v) {
    std::vector<int> out;
    for (const Counted &c : v)
      out.push_back(c.value);
    return out;
  }
  // Appends 0 to n - 1 after whatever is already there; the values restart at 0 on each call.
  template <typename Vector> static void fill(Vector &v, int n) {
    for (int i = 0; i < n; ++i)
      v.emplace_back(i);
  }
  // The inline buffer is part of the vector object, so data() then points within the object's own
  // bytes; a heap buffer lies outside them.
  template <typename Vector> static bool usesInlineBuffer(const Vector &v) {
    auto *object = reinterpret_cast<const char *>(&v);
    auto *data = reinterpret_cast<const char *>(v.data());
    return data >= object && data < object + sizeof(v);
  }
};

using V = std::vector<int>;

TEST_F(SmallVectorTest, StaysInlineUpToItsSizeThenGrows) {
  SmallVector<Counted, 4> v;
  EXPECT_EQ(v.capacity(), 4u);
  fill(v, 4);
  EXPECT_TRUE(usesInlineBuffer(v));
  v.emplace_back(4);
  EXPECT_FALSE(usesInlineBuffer(v));
  // Five elements are present and the new values restart at 0, so the size becomes 105 while the
  // last value is 99.
  fill(v, 100);
  EXPECT_EQ(v.size(), 105u);
  EXPECT_EQ(v[4].value, 4);
  EXPECT_EQ(v.back().value, 99);
  EXPECT_EQ(Counted::live, 105);
}

TEST_F(SmallVectorTest, PushBackOfOwnElementSurvivesGrowth) {
  SmallVector<Counted, 2> v;
  fill(v, 2);
  v.push_back(v[0]); // grows while copying from the old buffer
  v.push_back(v[2]);
  v.emplace_back(v.back());
  EXPECT_EQ(values(v), (V{0, 1, 0, 0, 0}));

  // With room for one string the push must grow, and a text this long lives in heap memory that is
  // lost if the old element is moved or destroyed before it is copied.
  SmallVector<std::string, 1> strings = {"long enough not to fit any small-string buffer"};
  strings.push_back(strings[0]);
  EXPECT_EQ(strings[1], strings[0]);
}

TEST_F(SmallVectorTest, InsertHandlesPositionsAndAliasing) {
  SmallVector<Counted, 4> v;
  fill(v, 3);
  v.insert(v.begin(), Counted(10));
  v.insert(v.end(), Counted(11));
  v.insert(v.begin() + 2, 2, Counted(12));
  EXPECT_EQ(values(v), (V{10, 0, 12, 12, 1, 2, 11}));

  // The inserted value is an element that the insertion shifts.
  v.insert(v.begin(), v[3]);
  EXPECT_EQ(values(v), (V{12, 10, 0, 12, 12, 1, 2, 11}));
  // back() is 11 and moves three places during the insertion, yet all three copies must read 11.
  v.insert(v.begin() + 1, 3, v.back());
  EXPECT_EQ(values(v), (V{12, 11, 11, 11, 10, 0, 12, 12, 1, 2, 11}));

  // A range from the vector itself, inserted before itself while growing.
  SmallVector<Counted, 4> w;
  fill(w, 4);
  // The source spans the insertion point, so 1, 2 and 3 shift while they are being copied. The
  // result is 0, then the old 0 1 2 3, then the shifted 1 2 3.
  w.insert(w.begin() + 1, w.begin(), w.end());
  EXPECT_EQ(values(w), (V{0, 0, 1, 2, 3, 1, 2, 3}));
  auto it = w.insert(w.begin() + 2, {Counted(7), Counted(8)});
  EXPECT_EQ(it - w.begin(), 2);
  EXPECT_EQ(values(w), (V{0, 0, 7, 8, 1, 2, 3, 1, 2, 3}));
}

TEST_F(SmallVectorTest, AppendOwnRangeWhileGrowing) {
  SmallVector<Counted, 3> v;
  fill(v, 3);
  // Both iterators point into the buffer that this growth replaces, so the elements must be copied
  // before it is given up.
  v.append(v.begin(), v.end());
  EXPECT_EQ(values(v), (V{0, 1, 2, 0, 1, 2}));
  v.append(2, v[1]);
  EXPECT_EQ(values(v), (V{0, 1, 2, 0, 1, 2, 1, 1}));
  v.resize(12, v[2]);
  EXPECT_EQ(values(v), (V{0, 1, 2, 0, 1, 2, 1, 1, 2, 2, 2, 2}));
}

TEST_F(SmallVectorTest, EraseAndResizeDestroyExactlyTheRemovedElements) {
  SmallVector<Counted, 2> v;
  fill(v, 6);
  auto next = v.erase(v.begin() + 1);
  EXPECT_EQ(next->value, 2);
  EXPECT_EQ(Counted::live, 5);
  // Takes indexes 1 and 2 out of {0, 2, 3, 4, 5}; the live count must fall by exactly two.
  v.erase(v.begin() + 1, v.begin() + 3);
  EXPECT_EQ(values(v), (V{0, 4, 5}));
  EXPECT_EQ(Counted::live, 3);
  // An empty range at the end is valid and removes nothing.
  v.erase(v.end(), v.end());
  EXPECT_EQ(v.size(), 3u);
  v.resize(5);
  EXPECT_EQ(values(v), (V{0, 4, 5, 0, 0}));
  v.resize(1);
  EXPECT_EQ(Counted::live, 1);
  EXPECT_EQ(v.pop_back_val().value, 0);
  EXPECT_TRUE(v.empty());
}

TEST_F(SmallVectorTest, GrowingByResizeReallocatesGeometrically) {
  // Growing one element at a time through either resize must not move the
  // elements on every step (that would make a loop of resizes quadratic).
  for (bool withValue : {false, true}) {
    SmallVector<int, 2> v;
    int moves = 0;
    const int *buffer = v.data();
    for (size_t n = 1; n <= 4096; ++n) {
      if (withValue)
        v.resize(n, int(n));
      else
        v.resize(n);
      if (v.data() != buffer) {
        ++moves;
        buffer = v.data();
      }
    }
    EXPECT_EQ(v.size(), 4096u);
    // Doubling from 2 to 4096 takes 11 moves, so 13 leaves a little slack, while growing by one
    // element at a time would take about four thousand.
    EXPECT_LE(moves, 13) << (withValue ? "resize(n, value)" : "resize(n)");
  }
  // One large resize takes what it asks for, not twice as much.
  SmallVector<int, 2> big;
  big.resize(1000);
  EXPECT_EQ(big.capacity(), 1000u);
}

TEST_F(SmallVectorTest, MovesBetweenSmallAndLarge) {
  struct Case {
    int sourceSize, targetSize;
  };
  // Sizes around the inline capacity of 4, on both sides.
  for (Case c : {Case{2, 0}, Case{2, 7}, Case{7, 2}, Case{7, 9}, Case{0, 7}}) {
    SmallVector<Counted, 4> source, target;
    fill(source, c.sourceSize);
    fill(target, c.targetSize);
    bool sourceWasLarge = !usesInlineBuffer(source);
    // Taken before the move, because afterwards the source points at its inline buffer again.
    const Counted *sourceData = source.data();
    target = std::move(source);
    EXPECT_EQ(int(target.size()), c.sourceSize);
    for (int i = 0; i < c.sourceSize; ++i)
      EXPECT_EQ(target[i].value, i);
    EXPECT_TRUE(source.empty());
    EXPECT_TRUE(usesInlineBuffer(source)) << "a moved-from vector returns to its inline buffer";
    if (sourceWasLarge) {
      EXPECT_EQ(target.data(), sourceData) << "a heap buffer is taken, not copied";
    }
    // A moved-from vector must be usable again, and three elements fit in its inline room for
    // four.
    fill(source, 3);
    EXPECT_TRUE(usesInlineBuffer(source));
    // Counts the target's new elements and the three just added. For sizes 2 and 7 that is 5, so
    // the target's seven old elements must be gone.
    EXPECT_EQ(Counted::live, c.sourceSize + 3);
  }

  SmallVector<Counted, 4> large;
  fill(large, 9);
  SmallVector<Counted, 4> constructed(std::move(large));
  EXPECT_EQ(constructed.size(), 9u);
  // The inline capacities differ, so this move goes between two distinct types.
  SmallVector<Counted, 2> otherSize(std::move(constructed));
  EXPECT_EQ(values(otherSize).back(), 8);
  EXPECT_TRUE(constructed.empty());
}

TEST_F(SmallVectorTest, SwapKeepsContentsForEveryStorageMix) {
  // With four inline places, 6 and 8 are on the heap and the other sizes inline, so the pairs
  // cover all four storage combinations.
  for (int a : {0, 2, 4, 6}) {
    for (int b : {0, 3, 8}) {
      SmallVector<Counted, 4> x, y;
      fill(x, a);
      // Starting at 100 keeps these values apart from those in x, so an element left on the wrong
      // side is noticed.
      for (int i = 0; i < b; ++i)
        y.emplace_back(100 + i);
      x.swap(y);
      ASSERT_EQ(int(x.size()), b);
      ASSERT_EQ(int(y.size()), a);
      for (int i = 0; i < b; ++i)
        EXPECT_EQ(x[i].value, 100 + i);
      for (int i = 0; i < a; ++i)
        EXPECT_EQ(y[i].value, i);
      EXPECT_EQ(Counted::live, a + b);
    }
  }
}

TEST_F(SmallVectorTest, CopyAndAssign) {
  SmallVector<Counted, 2> v;
  fill(v, 5);
  SmallVector<Counted, 2> copy(v);
  EXPECT_EQ(copy, v);
  // The change must not reach v, which shows that the copy has elements of its own.
  copy[0].value = 42;
  EXPECT_NE(copy, v);
  copy = v;
  EXPECT_EQ(copy, v);
  copy.assign(3, Counted(7));
  EXPECT_EQ(values(copy), (V{7, 7, 7}));
  // Assigning a sub-range of the vector itself keeps that range.
  v.assign(v.begin() + 1, v.begin() + 4);
  EXPECT_EQ(values(v), (V{1, 2, 3}));
  v = {Counted(9)};
  EXPECT_EQ(values(v), (V{9}));

  // The base type does not carry the inline capacity, so assignment through it must work without
  // knowing that number.
  SmallVectorImpl<Counted> &asImpl = copy;
  asImpl = v;
  EXPECT_EQ(values(copy), (V{9}));
}

TEST_F(SmallVectorTest, WorksThroughTheSizeErasedBase) {
  // Takes the base type, so one function serves vectors of any inline capacity; here the growth
  // past two elements happens through that reference.
  auto produce = [](SmallVectorImpl<int> &out) {
    for (int i = 0; i < 10; ++i)
      out.push_back(i * i);
  };
  SmallVector<int, 2> v;
  produce(v);
  EXPECT_EQ(v.size(), 10u);
  EXPECT_EQ(v[9], 81);
  ArrayRef<int> view = v;
  EXPECT_EQ(view.size(), 10u);
  EXPECT_EQ(view.back(), 81);
  EXPECT_EQ(to_vector(view), v);
}

TEST_F(SmallVectorTest, OverAlignedElements) {
  struct alignas(64) Wide {
    int value;
  };
  SmallVector<Wide, 2> v;
  for (int i = 0; i < 10; ++i) {
    v.push_back(Wide{i});
    // Checked after each push, so it covers the inline buffer for the first two elements and the
    // heap buffers after that.
    EXPECT_EQ(reinterpret_cast<uintptr_t>(v.data()) % 64, 0u);
  }
  EXPECT_EQ(v[9].value, 9);
}

} // namespace
