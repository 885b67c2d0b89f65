// Small range and callable utilities: function_ref, iterator_range,
// mapped_iterator, interleave and range forms of the standard algorithms.
#ifndef TARN_STLEXTRAS_H
#define TARN_STLEXTRAS_H

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <functional>
#include <iterator>
#include <type_traits>
#include <utility>

namespace tarn {

// A non-owning reference to a callable. It may be null; calling a null one
// is a programming error.
template <typename Fn> class function_ref;
template <typename Ret, typename... Params> class function_ref<Ret(Params...)> {
public:
  function_ref() = default;
  function_ref(std::nullptr_t) {}
  template <typename Callable,
            std::enable_if_t<!std::is_same_v<std::remove_cvref_t<Callable>, function_ref> &&
                             std::is_invocable_r_v<Ret, Callable &, Params...>> * = nullptr>
  function_ref(Callable &&callable)
      : callback(callbackFn<std::remove_reference_t<Callable>>),
        callable(reinterpret_cast<intptr_t>(&callable)) {}

  Ret operator()(Params... params) const { return callback(callable, std::forward<Params>(params)...); }
  explicit operator bool() const { return callback != nullptr; }

private:
  template <typename Callable> static Ret callbackFn(intptr_t callable, Params... params) {
    return (*reinterpret_cast<Callable *>(callable))(std::forward<Params>(params)...);
  }
  Ret (*callback)(intptr_t, Params...) = nullptr;
  intptr_t callable = 0;
};

template <typename It> class iterator_range {
public:
  iterator_range(It begin, It end) : beginIt(std::move(begin)), endIt(std::move(end)) {}
  template <typename Container>
  iterator_range(Container &&c) : beginIt(std::begin(c)), endIt(std::end(c)) {}
  It begin() const { return beginIt; }
  It end() const { return endIt; }
  bool empty() const { return beginIt == endIt; }

private:
  It beginIt, endIt;
};
template <typename It> iterator_range<It> make_range(It begin, It end) { return iterator_range<It>(begin, end); }

// An iterator that applies `Fn` to each element of an underlying iterator.
template <typename It, typename Fn>
class mapped_iterator {
public:
  using iterator_category = typename std::iterator_traits<It>::iterator_category;
  using difference_type = typename std::iterator_traits<It>::difference_type;
  using value_type = std::remove_cvref_t<std::invoke_result_t<Fn, decltype(*std::declval<It>())>>;
  using reference = std::invoke_result_t<Fn, decltype(*std::declval<It>())>;
  using pointer = void;

  mapped_iterator() = default;
  mapped_iterator(It it, Fn fn) : it(it), fn(std::move(fn)) {}
  reference operator*() const { return fn(*it); }
  mapped_iterator &operator++() { ++it; return *this; }
  mapped_iterator operator++(int) { auto copy = *this; ++it; return copy; }
  mapped_iterator &operator--() { --it; return *this; }
  mapped_iterator &operator+=(difference_type n) { it += n; return *this; }
  mapped_iterator operator+(difference_type n) const { auto copy = *this; copy.it += n; return copy; }
  difference_type operator-(const mapped_iterator &rhs) const { return it - rhs.it; }
  reference operator[](difference_type n) const { return fn(it[n]); }
  bool operator==(const mapped_iterator &rhs) const { return it == rhs.it; }
  bool operator!=(const mapped_iterator &rhs) const { return it != rhs.it; }
  bool operator<(const mapped_iterator &rhs) const { return it < rhs.it; }
  const It &getCurrent() const { return it; }

private:
  It it{};
  Fn fn{};
};
template <typename It, typename Fn> mapped_iterator<It, Fn> map_iterator(It it, Fn fn) {
  return mapped_iterator<It, Fn>(it, std::move(fn));
}
template <typename Range, typename Fn> auto map_range(Range &&range, Fn fn) {
  return make_range(map_iterator(std::begin(range), fn), map_iterator(std::end(range), fn));
}

// Calls `eachFn` on every element and `betweenFn` between two of them.
template <typename Range, typename EachFn, typename BetweenFn>
void interleave(const Range &range, EachFn eachFn, BetweenFn betweenFn) {
  auto it = std::begin(range), end = std::end(range);
  if (it == end)
    return;
  eachFn(*it);
  for (++it; it != end; ++it) {
    betweenFn();
    eachFn(*it);
  }
}
template <typename Range, typename Stream, typename EachFn>
void interleave(const Range &range, Stream &os, EachFn eachFn, const char *separator) {
  interleave(range, eachFn, [&] { os << separator; });
}
template <typename Range, typename Stream, typename EachFn>
void interleaveComma(const Range &range, Stream &os, EachFn eachFn) {
  interleave(range, os, eachFn, ", ");
}
template <typename Range, typename Stream> void interleaveComma(const Range &range, Stream &os) {
  interleave(range, os, [&](const auto &v) { os << v; }, ", ");
}

template <typename Range, typename Pred> bool all_of(Range &&r, Pred p) { return std::all_of(std::begin(r), std::end(r), p); }
template <typename Range, typename Pred> bool any_of(Range &&r, Pred p) { return std::any_of(std::begin(r), std::end(r), p); }
template <typename Range, typename Pred> bool none_of(Range &&r, Pred p) { return std::none_of(std::begin(r), std::end(r), p); }
template <typename Range, typename T> auto find(Range &&r, const T &v) { return std::find(std::begin(r), std::end(r), v); }
template <typename Range, typename Pred> auto find_if(Range &&r, Pred p) { return std::find_if(std::begin(r), std::end(r), p); }
template <typename Range, typename T> bool is_contained(Range &&r, const T &v) { return std::find(std::begin(r), std::end(r), v) != std::end(r); }
template <typename Range, typename Pred> auto count_if(Range &&r, Pred p) { return std::count_if(std::begin(r), std::end(r), p); }
template <typename Range> void sort(Range &&r) { std::sort(std::begin(r), std::end(r)); }
template <typename Range, typename Cmp> void sort(Range &&r, Cmp c) { std::sort(std::begin(r), std::end(r), c); }
template <typename Range> bool is_sorted(Range &&r) { return std::is_sorted(std::begin(r), std::end(r)); }
template <typename R1, typename R2> bool equal(R1 &&a, R2 &&b) { return std::equal(std::begin(a), std::end(a), std::begin(b), std::end(b)); }
template <typename Range, typename Out> Out copy(Range &&r, Out out) { return std::copy(std::begin(r), std::end(r), out); }
template <typename Range> size_t range_size(Range &&r) { return size_t(std::distance(std::begin(r), std::end(r))); }

// Pairs each element of a range with its index.
template <typename Range> auto enumerate(Range &&range) {
  using It = decltype(std::begin(range));
  struct Item {
    size_t index;
    decltype(*std::declval<It>()) value;
  };
  struct Iterator {
    It it;
    size_t index;
    Item operator*() const { return Item{index, *it}; }
    Iterator &operator++() { ++it; ++index; return *this; }
    bool operator!=(const Iterator &rhs) const { return it != rhs.it; }
    bool operator==(const Iterator &rhs) const { return it == rhs.it; }
  };
  struct Enumerated {
    It b, e;
    Iterator begin() const { return {b, 0}; }
    Iterator end() const { return {e, 0}; }
  };
  return Enumerated{std::begin(range), std::end(range)};
}

} // namespace tarn

#endif
