// SmallSet: a set that searches up to N elements linearly in inline storage
// and moves them into an ordered std::set once it holds more. Iteration is
// in insertion order while small and in sorted order after that.
#ifndef TARN_SMALLSET_H
#define TARN_SMALLSET_H

#include "tarn/SmallVector.h"

#include <algorithm>
#include <cstddef>
#include <functional>
#include <iterator>
#include <set>
#include <utility>

namespace tarn {

template <typename T, unsigned N, typename Compare = std::less<T>> class SmallSet {
  using Vector = SmallVector<T, N>;
  using Set = std::set<T, Compare>;

public:
  using value_type = T;
  using size_type = size_t;

  // Walks the inline elements or the ordered set, whichever holds them.
  class const_iterator {
  public:
    using iterator_category = std::forward_iterator_tag;
    using value_type = T;
    using difference_type = ptrdiff_t;
    using pointer = const T *;
    using reference = const T &;

    const_iterator() = default;
    const T &operator*() const { return inVector ? *vectorIt : *setIt; }
    const T *operator->() const { return &**this; }
    const_iterator &operator++() {
      if (inVector)
        ++vectorIt;
      else
        ++setIt;
      return *this;
    }
    const_iterator operator++(int) {
      const_iterator copy = *this;
      ++*this;
      return copy;
    }
    friend bool operator==(const const_iterator &a, const const_iterator &b) {
      return a.inVector == b.inVector && (a.inVector ? a.vectorIt == b.vectorIt : a.setIt == b.setIt);
    }
    friend bool operator!=(const const_iterator &a, const const_iterator &b) { return !(a == b); }

  private:
    friend class SmallSet;
    explicit const_iterator(typename Vector::const_iterator it) : vectorIt(it), inVector(true) {}
    explicit const_iterator(typename Set::const_iterator it) : setIt(it), inVector(false) {}
    typename Vector::const_iterator vectorIt{};
    typename Set::const_iterator setIt{};
    bool inVector = true;
  };
  using iterator = const_iterator;

  SmallSet() = default;
  SmallSet(std::initializer_list<T> values) {
    for (const T &value : values)
      insert(value);
  }

  bool empty() const { return vector.empty() && set.empty(); }
  size_t size() const { return isSmall() ? vector.size() : set.size(); }

  // Inserts `value` unless present; the bool says whether it was inserted.
  std::pair<const_iterator, bool> insert(const T &value) {
    if (!isSmall()) {
      auto [it, inserted] = set.insert(value);
      return {const_iterator(typename Set::const_iterator(it)), inserted};
    }
    if (auto it = findInVector(value); it != vector.end())
      return {const_iterator(it), false};
    if (vector.size() < N) {
      vector.push_back(value);
      return {const_iterator(vector.end() - 1), true};
    }
    // Spill: everything moves into the ordered set.
    for (T &element : vector)
      set.insert(std::move(element));
    vector.clear();
    auto it = set.insert(value).first;
    return {const_iterator(typename Set::const_iterator(it)), true};
  }
  template <typename It> void insert(It first, It last) {
    for (; first != last; ++first)
      insert(*first);
  }

  size_t count(const T &value) const { return contains(value) ? 1 : 0; }
  bool contains(const T &value) const {
    return isSmall() ? findInVector(value) != vector.end() : set.count(value) != 0;
  }
  const_iterator find(const T &value) const {
    if (isSmall())
      return const_iterator(findInVector(value));
    return const_iterator(set.find(value));
  }

  // Removes `value`; returns whether it was present.
  bool erase(const T &value) {
    if (!isSmall())
      return set.erase(value) != 0;
    auto it = findInVector(value);
    if (it == vector.end())
      return false;
    vector.erase(it);
    return true;
  }
  void clear() {
    vector.clear();
    set.clear();
  }

  const_iterator begin() const { return isSmall() ? const_iterator(vector.begin()) : const_iterator(set.begin()); }
  const_iterator end() const { return isSmall() ? const_iterator(vector.end()) : const_iterator(set.end()); }

  // Whether the elements are still in the inline storage.
  bool isSmall() const { return set.empty(); }

private:
  typename Vector::const_iterator findInVector(const T &value) const {
    return std::find(vector.begin(), vector.end(), value);
  }

  Vector vector;
  Set set;
};

} // namespace tarn

#endif
