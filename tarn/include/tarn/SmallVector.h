// SmallVector: a vector that keeps its first N elements inline and touches
// the heap only beyond them. SmallVectorImpl<T> is the size-erased base used
// for out-parameters.
#ifndef TARN_SMALLVECTOR_H
#define TARN_SMALLVECTOR_H

#include "tarn/ArrayRef.h"
#include "tarn/MemAlloc.h"

#include <algorithm>
#include <cassert>
#include <cstddef>
#include <cstdint>
#include <initializer_list>
#include <iterator>
#include <memory>
#include <new>
#include <type_traits>
#include <utility>

namespace tarn {

namespace detail {
// Must not return: grownCapacity goes on to compute a size that is only valid once its check has
// passed.
[[noreturn]] void reportSmallVectorOverflow();
}

// Code that takes a SmallVectorImpl<T> & works with a vector of any inline size. The elements
// occupy [begin_, begin_ + count); the slots from there to `cap` are raw memory, so they are
// filled by placement new or the uninitialized_ algorithms, not by assignment. Growing into a new
// buffer invalidates iterators and references.
template <typename T> class SmallVectorImpl {
public:
  using value_type = T;
  using iterator = T *;
  using const_iterator = const T *;
  using reverse_iterator = std::reverse_iterator<iterator>;
  using const_reverse_iterator = std::reverse_iterator<const_iterator>;
  using size_type = size_t;
  using difference_type = ptrdiff_t;
  using reference = T &;
  using const_reference = const T &;
  using pointer = T *;
  using const_pointer = const T *;

  SmallVectorImpl(const SmallVectorImpl &) = delete;

  size_t size() const { return count; }
  bool empty() const { return count == 0; }
  size_t capacity() const { return cap; }
  T *data() { return begin_; }
  const T *data() const { return begin_; }
  iterator begin() { return begin_; }
  iterator end() { return begin_ + count; }
  const_iterator begin() const { return begin_; }
  const_iterator end() const { return begin_ + count; }
  reverse_iterator rbegin() { return reverse_iterator(end()); }
  reverse_iterator rend() { return reverse_iterator(begin()); }
  const_reverse_iterator rbegin() const { return const_reverse_iterator(end()); }
  const_reverse_iterator rend() const { return const_reverse_iterator(begin()); }
  T &operator[](size_t i) { assert(i < count && "index out of range"); return begin_[i]; }
  const T &operator[](size_t i) const { assert(i < count && "index out of range"); return begin_[i]; }
  T &front() { assert(count); return begin_[0]; }
  const T &front() const { assert(count); return begin_[0]; }
  T &back() { assert(count); return begin_[count - 1]; }
  const T &back() const { assert(count); return begin_[count - 1]; }

  // Allocates exactly `n`, without the doubling of grownCapacity: reserving one more slot each
  // time moves every element each time. A smaller `n` changes nothing.
  void reserve(size_t n) {
    if (n > cap)
      moveToBuffer(allocate(n), n);
  }
  void clear() {
    std::destroy(begin(), end());
    count = 0;
  }

  void push_back(const T &value) { emplace_back(value); }
  void push_back(T &&value) { emplace_back(std::move(value)); }
  // The arguments may refer to elements of this vector: the new element is
  // made before the old ones move to a larger buffer.
  template <typename... Args> T &emplace_back(Args &&...args) {
    if (count < cap) {
      ::new ((void *)end()) T(std::forward<Args>(args)...);
      return begin_[count++];
    }
    size_t newCap = grownCapacity(count + 1);
    T *fresh = allocate(newCap);
    ::new ((void *)(fresh + count)) T(std::forward<Args>(args)...);
    moveToBuffer(fresh, newCap);
    return begin_[count++];
  }
  void pop_back() {
    assert(count && "pop_back on an empty vector");
    --count;
    begin_[count].~T();
  }
  T pop_back_val() {
    T result = std::move(back());
    pop_back();
    return result;
  }
  void pop_back_n(size_t n) {
    assert(n <= count);
    std::destroy(end() - n, end());
    count -= n;
  }
  // Drops elements past the first `n`.
  void truncate(size_t n) {
    assert(n <= count);
    pop_back_n(count - n);
  }

  void resize(size_t n) {
    if (n <= count) {
      truncate(n);
      return;
    }
    // Grows like push_back, so that growing by resize one step at a time
    // stays linear.
    if (n > cap) {
      size_t newCap = grownCapacity(n);
      moveToBuffer(allocate(newCap), newCap);
    }
    // T() value-initialises, so new numbers and pointers start at zero. `count` is raised after
    // the loop, once all the slots hold objects.
    for (T *slot = end(), *last = begin_ + n; slot != last; ++slot)
      ::new ((void *)slot) T();
    count = n;
  }
  void resize(size_t n, const T &value) {
    if (n <= count) {
      truncate(n);
      return;
    }
    append(n - count, value);
  }

  // Appends [first, last), which may lie inside this vector.
  template <typename It, typename = std::enable_if_t<!std::is_integral_v<It>>> void append(It first, It last) {
    using Category = typename std::iterator_traits<It>::iterator_category;
    // A single-pass iterator cannot be measured and then read again, so its elements are added one
    // at a time; others are counted first and cause at most one reallocation.
    if constexpr (!std::is_base_of_v<std::forward_iterator_tag, Category>) {
      for (; first != last; ++first)
        emplace_back(*first);
    } else {
      size_t n = size_t(std::distance(first, last));
      if (count + n > cap) {
        // Copy the new elements before the old ones leave their buffer.
        size_t newCap = grownCapacity(count + n);
        T *fresh = allocate(newCap);
        std::uninitialized_copy(first, last, fresh + count);
        moveToBuffer(fresh, newCap);
      } else {
        std::uninitialized_copy(first, last, end());
      }
      count += n;
    }
  }
  void append(size_t n, const T &value) {
    if (count + n > cap) {
      size_t newCap = grownCapacity(count + n);
      T *fresh = allocate(newCap);
      std::uninitialized_fill_n(fresh + count, n, value);
      moveToBuffer(fresh, newCap);
    } else {
      std::uninitialized_fill_n(end(), n, value);
    }
    count += n;
  }
  void append(std::initializer_list<T> list) { append(list.begin(), list.end()); }
  template <typename Range, typename = decltype(std::begin(std::declval<const Range &>()))>
  void append(const Range &range) {
    append(std::begin(range), std::end(range));
  }

  void assign(size_t n, const T &value) {
    if (n <= count) {
      std::fill_n(begin_, n, value);
      truncate(n);
      return;
    }
    // `value` may be an element of this vector, which clear() would destroy before append reads
    // it.
    T copy(value);
    clear();
    append(n, copy);
  }
  template <typename It, typename = std::enable_if_t<!std::is_integral_v<It>>> void assign(It first, It last) {
    if constexpr (std::is_pointer_v<It>) {
      // A sub-range of this vector: keep it and drop the rest.
      if (first >= begin_ && first <= end() && first != last) {
        // For a, b, c, d, e and the range from b up to d, `start` is 1: truncate(3) leaves a, b, c
        // and the erase leaves b, c. Truncating first matters, as `last` would no longer mark the
        // same element after the front was erased.
        size_t start = size_t(first - begin_);
        truncate(size_t(last - begin_));
        erase(begin(), begin() + start);
        return;
      }
    }
    clear();
    append(first, last);
  }
  void assign(std::initializer_list<T> list) { assign(list.begin(), list.end()); }
  void assign(ArrayRef<T> range) { assign(range.begin(), range.end()); }

  iterator erase(const_iterator pos) {
    assert(pos >= begin() && pos < end() && "erase out of range");
    return erase(pos, pos + 1);
  }
  iterator erase(const_iterator first, const_iterator last) {
    assert(first >= begin() && first <= last && last <= end() && "erase out of range");
    iterator f = begin_ + (first - begin_), l = begin_ + (last - begin_);
    // Moves the tail down over the gap; the moved-from slots at the end are then destroyed.
    // Erasing b from a, b, c, d gives a, c, d and destroys the fourth slot. The returned position
    // is that of the element after the erased ones, so a loop can go on from it.
    iterator newEnd = std::move(l, end(), f);
    std::destroy(newEnd, end());
    count = size_t(newEnd - begin_);
    return f;
  }

  // Every insert appends the new elements, then rotates them into place:
  // the new elements are copied before anything moves, so they may refer to
  // this vector's own elements.
  iterator insert(const_iterator pos, const T &value) { return emplace(pos, value); }
  iterator insert(const_iterator pos, T &&value) { return emplace(pos, std::move(value)); }
  template <typename... Args> iterator emplace(const_iterator pos, Args &&...args) {
    // Taken as an index because emplace_back may move the elements to another buffer and leave
    // `pos` dangling.
    size_t index = indexOf(pos);
    emplace_back(std::forward<Args>(args)...);
    // Inserting c at index 2 of a, b, d appends it to make a, b, d, c, and the rotation turns the
    // last two into c, d.
    std::rotate(begin_ + index, end() - 1, end());
    return begin_ + index;
  }
  iterator insert(const_iterator pos, size_t n, const T &value) {
    size_t index = indexOf(pos), oldCount = count;
    append(n, value);
    std::rotate(begin_ + index, begin_ + oldCount, end());
    return begin_ + index;
  }
  template <typename It, typename = std::enable_if_t<!std::is_integral_v<It>>>
  iterator insert(const_iterator pos, It first, It last) {
    size_t index = indexOf(pos), oldCount = count;
    append(first, last);
    std::rotate(begin_ + index, begin_ + oldCount, end());
    return begin_ + index;
  }
  iterator insert(const_iterator pos, std::initializer_list<T> list) { return insert(pos, list.begin(), list.end()); }

  void swap(SmallVectorImpl &other) {
    if (this == &other)
      return;
    // Buffers can be exchanged by pointer only when both are on the heap, as an inline buffer is
    // part of its own object. `inlineCap` is not swapped, because it describes the object and not
    // the buffer.
    if (!isSmall() && !other.isSmall()) {
      std::swap(begin_, other.begin_);
      std::swap(count, other.count);
      std::swap(cap, other.cap);
      return;
    }
    reserve(other.count);
    other.reserve(count);
    size_t shared = std::min(count, other.count);
    for (size_t i = 0; i < shared; ++i)
      std::swap(begin_[i], other.begin_[i]);
    // Both are chosen before either count changes. With 5 and 2 elements, the first 2 are swapped,
    // the other 3 are moved into raw slots of the shorter one, and truncate destroys their
    // moved-from remains.
    SmallVectorImpl &longer = count > other.count ? *this : other;
    SmallVectorImpl &shorter = count > other.count ? other : *this;
    std::uninitialized_move(longer.begin_ + shared, longer.end(), shorter.end());
    shorter.count = longer.count;
    longer.truncate(shared);
  }

  SmallVectorImpl &operator=(const SmallVectorImpl &rhs) {
    if (this != &rhs)
      assign(rhs.begin(), rhs.end());
    return *this;
  }
  SmallVectorImpl &operator=(SmallVectorImpl &&rhs) {
    if (this == &rhs)
      return *this;
    if (!rhs.isSmall()) {
      // Take the heap buffer.
      clear();
      releaseHeap();
      begin_ = rhs.begin_;
      count = rhs.count;
      cap = rhs.cap;
      // Returns `rhs` to an empty inline state, so that its destructor does not free the buffer
      // taken here. Its own `inlineCap` is used because the two vectors may have different N.
      rhs.begin_ = rhs.inlineStorage();
      rhs.count = 0;
      rhs.cap = rhs.inlineCap;
      return *this;
    }
    clear();
    // An inline buffer cannot change owner, so the elements are moved singly. The clear() before
    // this makes the slots raw and lets reserve grow without moving old elements.
    reserve(rhs.count);
    std::uninitialized_move(rhs.begin(), rhs.end(), begin_);
    count = rhs.count;
    rhs.clear();
    return *this;
  }

  bool operator==(const SmallVectorImpl &rhs) const {
    return count == rhs.count && std::equal(begin(), end(), rhs.begin());
  }
  bool operator!=(const SmallVectorImpl &rhs) const { return !(*this == rhs); }
  bool operator<(const SmallVectorImpl &rhs) const {
    return std::lexicographical_compare(begin(), end(), rhs.begin(), rhs.end());
  }

protected:
  explicit SmallVectorImpl(size_t inlineCapacity)
      : begin_(inlineStorage()), count(0), cap(inlineCapacity), inlineCap(inlineCapacity) {}
  ~SmallVectorImpl() {
    std::destroy(begin(), end());
    releaseHeap();
  }

  // SmallVector<T, N> places its inline buffer directly after this header,
  // which has no tail padding, at the next multiple of alignof(T); so the
  // buffer's address follows from `this` without being stored.
  T *inlineStorage() const {
    char *self = const_cast<char *>(reinterpret_cast<const char *>(this));
    return reinterpret_cast<T *>(self + inlineOffset());
  }
  static constexpr size_t inlineOffset() {
    // Rounds the header size up to a multiple of alignof(T): a 32-byte header stays at 32 for an
    // alignment of 8 or 16, and becomes (32 + 63) / 64 * 64 = 64 for an alignment of 64.
    return (sizeof(SmallVectorImpl) + alignof(T) - 1) / alignof(T) * alignof(T);
  }
  bool isSmall() const { return begin_ == inlineStorage(); }

private:
  size_t indexOf(const_iterator pos) const {
    assert(pos >= begin() && pos <= end() && "insert position out of range");
    return size_t(pos - begin_);
  }
  size_t grownCapacity(size_t minCapacity) const {
    // Callers ask for more than `cap`, so cap * 2 + 1 stays below twice `minCapacity`; limiting
    // that to half the elements size_t can count in bytes keeps n * sizeof(T) in allocate from
    // overflowing.
    if (minCapacity > SIZE_MAX / sizeof(T) / 2)
      detail::reportSmallVectorOverflow();
    // Doubling makes a run of push_backs linear overall, and the + 1 lets a vector with N = 0
    // grow: capacities 0, 1, 3, 7. A large append takes its exact need, such as 24 for 4 elements
    // plus 20 with a `cap` of 4.
    return std::max(minCapacity, cap * 2 + 1);
  }
  static T *allocate(size_t n) { return static_cast<T *>(allocate_buffer(n * sizeof(T), alignof(T))); }
  void releaseHeap() {
    if (!isSmall())
      deallocate_buffer(begin_, alignof(T));
  }
  // Moves the elements into `fresh` (capacity `newCap`), which becomes the
  // buffer. Slots of `fresh` past the elements are left as they are.
  void moveToBuffer(T *fresh, size_t newCap) {
    std::uninitialized_move(begin(), end(), fresh);
    std::destroy(begin(), end());
    // Runs while `begin_` is still the old buffer, since releaseHeap tests and frees that pointer.
    releaseHeap();
    begin_ = fresh;
    cap = newCap;
  }

  T *begin_;
  size_t count;
  size_t cap;
  size_t inlineCap;
};

// By default the inline part is at most 64 bytes for smaller types: 16 elements of 4 bytes or 2 of
// 24 bytes. A type of 64 bytes or more gets one inline element.
template <typename T, unsigned N = (sizeof(T) >= 64 ? 1 : 64 / sizeof(T))>
class SmallVector : public SmallVectorImpl<T> {
  using Impl = SmallVectorImpl<T>;

public:
  // The other constructors delegate to this one, so the vector is complete before their bodies add
  // elements, and its destructor runs if one of those bodies throws.
  SmallVector() : Impl(N) {
    // Tail padding could be reused for the derived class's storage, which would then start before
    // inlineOffset().
    static_assert(sizeof(Impl) % alignof(size_t) == 0, "the header must have no tail padding");
    assert(static_cast<void *>(storage) == static_cast<void *>(this->inlineStorage()) &&
           "inline buffer is not where the header expects it");
  }
  explicit SmallVector(size_t n) : SmallVector() { this->resize(n); }
  SmallVector(size_t n, const T &value) : SmallVector() { this->assign(n, value); }
  template <typename It, typename = std::enable_if_t<!std::is_integral_v<It>>>
  SmallVector(It first, It last) : SmallVector() {
    this->append(first, last);
  }
  SmallVector(std::initializer_list<T> list) : SmallVector() { this->append(list.begin(), list.end()); }
  explicit SmallVector(ArrayRef<T> range) : SmallVector() { this->append(range.begin(), range.end()); }
  template <typename Range, typename = decltype(std::begin(std::declval<const Range &>())),
            typename = std::enable_if_t<!std::is_convertible_v<const Range &, ArrayRef<T>> &&
                                        !std::is_base_of_v<SmallVectorImpl<T>, Range>>>
  explicit SmallVector(const Range &range) : SmallVector() {
    this->append(std::begin(range), std::end(range));
  }
  SmallVector(const SmallVector &rhs) : SmallVector() { this->append(rhs.begin(), rhs.end()); }
  SmallVector(SmallVector &&rhs) noexcept : SmallVector() { Impl::operator=(std::move(rhs)); }
  SmallVector(SmallVectorImpl<T> &&rhs) : SmallVector() { Impl::operator=(std::move(rhs)); }
  SmallVector &operator=(const SmallVector &rhs) {
    Impl::operator=(rhs);
    return *this;
  }
  SmallVector &operator=(SmallVector &&rhs) noexcept {
    Impl::operator=(std::move(rhs));
    return *this;
  }
  SmallVector &operator=(SmallVectorImpl<T> &&rhs) {
    Impl::operator=(std::move(rhs));
    return *this;
  }
  SmallVector &operator=(const SmallVectorImpl<T> &rhs) {
    Impl::operator=(rhs);
    return *this;
  }
  SmallVector &operator=(std::initializer_list<T> list) {
    this->assign(list);
    return *this;
  }
  ~SmallVector() = default;

private:
  // Raw bytes aligned for T. With N = 0 one char remains, since an array needs a nonzero size;
  // `cap` is then 0, so no element is placed in it.
  alignas(T) char storage[N == 0 ? 1 : N * sizeof(T)];
};

// Defined here because it needs the complete SmallVectorImpl. The view holds the pointer and
// length of this moment; a later reallocation of the vector leaves it dangling.
template <typename T> ArrayRef<T>::ArrayRef(const SmallVectorImpl<T> &v) : ptr(v.data()), len(v.size()) {}
template <typename T> MutableArrayRef<T>::MutableArrayRef(SmallVectorImpl<T> &v) : ArrayRef<T>(v) {}

template <typename T> void swap(SmallVectorImpl<T> &a, SmallVectorImpl<T> &b) { a.swap(b); }

template <typename Range> auto to_vector(const Range &range) {
  using T = std::remove_const_t<std::remove_reference_t<decltype(*std::begin(range))>>;
  return SmallVector<T>(std::begin(range), std::end(range));
}
template <unsigned N, typename Range> auto to_vector(const Range &range) {
  using T = std::remove_const_t<std::remove_reference_t<decltype(*std::begin(range))>>;
  return SmallVector<T, N>(std::begin(range), std::end(range));
}

} // namespace tarn

#endif
