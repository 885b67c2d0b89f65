// Small range and callable utilities: function_ref, iterator_range,
// mapped_iterator, interleave, reverse/zip/enumerate/seq and the other range
// adaptors, and range forms of the standard algorithms.
#ifndef TARN_STLEXTRAS_H
#define TARN_STLEXTRAS_H

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <functional>
#include <iterator>
#include <tuple>
#include <type_traits>
#include <utility>

namespace tarn {

// A non-owning reference to a callable. It may be null; calling a null one
// is a programming error.
template <typename Fn> class function_ref;
// Two words stand in for the callable: `callable` keeps its address as an integer, and `callback`
// points to the callbackFn instantiated for its real type. Copies are cheap and refer to the same
// object, which must outlive the calls. A lambda written in an argument list lasts until that call
// returns, but a function_ref variable initialised from a temporary is left dangling.
template <typename Ret, typename... Params> class function_ref<Ret(Params...)> {
public:
  function_ref() = default;
  function_ref(std::nullptr_t) {}
  // The first condition keeps this constructor from taking a function_ref itself: without it,
  // copying a non-const one would prefer this template and wrap the address of the source instead
  // of copying its two words. The second admits only callables whose result converts to Ret.
  template <typename Callable,
            std::enable_if_t<!std::is_same_v<std::remove_cvref_t<Callable>, function_ref> &&
                             std::is_invocable_r_v<Ret, Callable &, Params...>> * = nullptr>
  function_ref(Callable &&initCallable)
      : callback(callbackFn<std::remove_reference_t<Callable>>),
        callable(reinterpret_cast<intptr_t>(&initCallable)) {}

  Ret operator()(Params... params) const { return callback(callable, std::forward<Params>(params)...); }
  explicit operator bool() const { return callback != nullptr; }

private:
  // The cast back is valid because the constructor stores this instantiation together with an
  // address of the same type. Being static, it has the plain function pointer type of `callback`
  // whatever Callable is.
  template <typename Callable> static Ret callbackFn(intptr_t callable, Params... params) {
    return (*reinterpret_cast<Callable *>(callable))(std::forward<Params>(params)...);
  }
  Ret (*callback)(intptr_t, Params...) = nullptr;
  intptr_t callable = 0;
};

// A pair of iterators with no ownership: the underlying container must stay alive and keep its
// iterators valid while the range is in use.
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
  mapped_iterator(It initIt, Fn initFn) : it(initIt), fn(std::move(initFn)) {}
  // Runs `fn` again at each dereference, with no caching, so an expensive or stateful callable
  // pays for repeated reads. When `fn` returns by value the result is a temporary, not a place in
  // the range.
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
// Nothing is computed here: elements are mapped as the result is walked. Both ends get their own
// copy of `fn`, and `range` is only referred to, so it must outlive the result.
template <typename Range, typename Fn> auto map_range(Range &&range, Fn fn) {
  return make_range(map_iterator(std::begin(range), fn), map_iterator(std::end(range), fn));
}

// Calls `eachFn` on every element and `betweenFn` between two of them.
template <typename Range, typename EachFn, typename BetweenFn>
void interleave(const Range &range, EachFn eachFn, BetweenFn betweenFn) {
  auto it = std::begin(range), end = std::end(range);
  if (it == end)
    return;
  // The first element is handled before the loop, so that `betweenFn` runs once fewer than
  // `eachFn`: three elements give each, between, each, between, each, and a single one gives no
  // separator.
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
// Returns the end iterator when nothing matches, as find_if and find_if_not do; compare with the
// range's end before dereferencing.
template <typename Range, typename T> auto find(Range &&r, const T &v) { return std::find(std::begin(r), std::end(r), v); }
template <typename Range, typename Pred> auto find_if(Range &&r, Pred p) { return std::find_if(std::begin(r), std::end(r), p); }
template <typename Range, typename T> bool is_contained(Range &&r, const T &v) { return std::find(std::begin(r), std::end(r), v) != std::end(r); }
template <typename Range, typename Pred> auto count_if(Range &&r, Pred p) { return std::count_if(std::begin(r), std::end(r), p); }
template <typename Range> void sort(Range &&r) { std::sort(std::begin(r), std::end(r)); }
template <typename Range, typename Cmp> void sort(Range &&r, Cmp c) { std::sort(std::begin(r), std::end(r), c); }
template <typename Range> bool is_sorted(Range &&r) { return std::is_sorted(std::begin(r), std::end(r)); }
// Passing both ends makes a difference in length count as unequal, instead of reading past a
// shorter `b`.
template <typename R1, typename R2> bool equal(R1 &&a, R2 &&b) { return std::equal(std::begin(a), std::end(a), std::begin(b), std::end(b)); }
template <typename Range, typename Out> Out copy(Range &&r, Out out) { return std::copy(std::begin(r), std::end(r), out); }
template <typename Range> size_t range_size(Range &&r) { return size_t(std::distance(std::begin(r), std::end(r))); }

// The range backwards; needs bidirectional iterators.
template <typename Range> auto reverse(Range &&range) {
  return make_range(std::make_reverse_iterator(std::end(range)), std::make_reverse_iterator(std::begin(range)));
}
// The range without its first (or last) `n` elements; it must hold them.
template <typename Range> auto drop_begin(Range &&range, size_t n = 1) {
  return make_range(std::next(std::begin(range), std::ptrdiff_t(n)), std::end(range));
}
template <typename Range> auto drop_end(Range &&range, size_t n = 1) {
  return make_range(std::begin(range), std::prev(std::end(range), std::ptrdiff_t(n)));
}

// An iterator that steps past an element when it is dereferenced, so that
// the loop body may erase the element it is given:
//   for (Operation &op : make_early_inc_range(block)) op.erase();
template <typename It> class early_inc_iterator {
public:
  using iterator_category = std::input_iterator_tag;
  using difference_type = typename std::iterator_traits<It>::difference_type;
  using value_type = typename std::iterator_traits<It>::value_type;
  using reference = decltype(*std::declval<It &>());
  using pointer = void;

  explicit early_inc_iterator(It it) : current(std::move(it)) {}
  // The saved copy is read after `current` has moved on. For a, b, c the first dereference yields
  // a and leaves `current` at b, so erasing a does not disturb the walk; erasing b from that body
  // would. Dereference exactly once per step, since a second read would skip an element.
  reference operator*() {
    It element = current;
    ++current;
    return *element;
  }
  // Does nothing because the dereference has already advanced; a step here as well would skip
  // every other element.
  early_inc_iterator &operator++() { return *this; }
  friend bool operator==(const early_inc_iterator &a, const early_inc_iterator &b) { return a.current == b.current; }
  friend bool operator!=(const early_inc_iterator &a, const early_inc_iterator &b) { return !(a == b); }

private:
  It current;
};
template <typename Range> auto make_early_inc_range(Range &&range) {
  using It = decltype(std::begin(range));
  // The end is taken once, before the loop, so erasing must leave it valid, as in a linked list; a
  // vector's end moves with each erase.
  return make_range(early_inc_iterator<It>(std::begin(range)), early_inc_iterator<It>(std::end(range)));
}

// Walks several ranges in step and ends with the shortest; each element is a
// tuple of references:  for (auto [type, value] : zip(types, values)) ...
template <typename... Its> class zip_iterator {
public:
  using iterator_category = std::forward_iterator_tag;
  using difference_type = std::ptrdiff_t;
  using reference = std::tuple<decltype(*std::declval<Its &>())...>;
  using value_type = reference;
  using pointer = void;

  explicit zip_iterator(Its... initIts) : its(std::move(initIts)...) {}
  reference operator*() const {
    // The explicit `reference` type keeps the references; std::make_tuple would decay them into
    // copies, and writes through the bound names would be lost.
    return std::apply([](const auto &...it) { return reference(*it...); }, its);
  }
  zip_iterator &operator++() {
    std::apply([](auto &...it) { (++it, ...); }, its);
    return *this;
  }
  // Equal as soon as any one position is equal: the shortest range ends all.
  friend bool operator==(const zip_iterator &a, const zip_iterator &b) {
    // With ranges of 3 and 5 elements, three steps bring the first position to its end and the
    // fold with || reports equality, although the second is still two short. With && the loop
    // would run past the shorter range.
    return [&]<size_t... I>(std::index_sequence<I...>) {
      return ((std::get<I>(a.its) == std::get<I>(b.its)) || ...);
    }(std::index_sequence_for<Its...>{});
  }
  friend bool operator!=(const zip_iterator &a, const zip_iterator &b) { return !(a == b); }

private:
  std::tuple<Its...> its;
};
template <typename... Ranges> auto zip(Ranges &&...ranges) {
  using Iterator = zip_iterator<decltype(std::begin(ranges))...>;
  return make_range(Iterator(std::begin(ranges)...), Iterator(std::end(ranges)...));
}

// The integers [begin, end).
template <typename T> class seq_iterator {
public:
  using iterator_category = std::forward_iterator_tag;
  using difference_type = std::ptrdiff_t;
  using value_type = T;
  using reference = T;
  using pointer = void;

  explicit seq_iterator(T initValue) : value(initValue) {}
  T operator*() const { return value; }
  seq_iterator &operator++() {
    ++value;
    return *this;
  }
  friend bool operator==(seq_iterator a, seq_iterator b) { return a.value == b.value; }
  friend bool operator!=(seq_iterator a, seq_iterator b) { return a.value != b.value; }

private:
  T value;
};
template <typename T> iterator_range<seq_iterator<T>> seq(T begin, T end) {
  // The iterators are compared only for equality, so an end below the begin would not be met by
  // counting up. Clamping makes seq(5, 3) the empty range [5, 5).
  return make_range(seq_iterator<T>(begin), seq_iterator<T>(end < begin ? begin : end));
}

template <typename Container, typename Range> void append_range(Container &container, Range &&range) {
  container.insert(container.end(), std::begin(range), std::end(range));
}
// Removes the elements that satisfy `pred` from a vector-like container.
template <typename Container, typename Pred> void erase_if(Container &container, Pred pred) {
  // remove_if moves the kept elements forward in order and returns where they end; erase then cuts
  // the leftover tail. Dropping the even values of 1, 2, 3, 4 leaves 1, 3 at the front and erases
  // the last two slots.
  container.erase(std::remove_if(container.begin(), container.end(), pred), container.end());
}
template <typename Range, typename Pred> auto find_if_not(Range &&r, Pred p) {
  return std::find_if_not(std::begin(r), std::end(r), p);
}
template <typename Range, typename T> auto count(Range &&r, const T &v) { return std::count(std::begin(r), std::end(r), v); }
template <typename Range> bool hasSingleElement(Range &&r) {
  auto it = std::begin(r), end = std::end(r);
  // The empty test comes first, since std::next must not step past the end. At most two positions
  // are looked at, so this is cheaper than range_size on a list.
  return it != end && std::next(it) == end;
}

// Pairs each element of a range with its index.
template <typename Range> auto enumerate(Range &&range) {
  using It = decltype(std::begin(range));
  // `value` has the type the iterator's dereference yields, so with ordinary containers it is a
  // reference and assigning to it changes the element.
  struct Item {
    size_t index;
    decltype(*std::declval<It>()) value;
  };
  struct Iterator {
    It it;
    size_t index;
    Item operator*() const { return Item{index, *it}; }
    Iterator &operator++() { ++it; ++index; return *this; }
    // Only the positions are compared, which is why end() can carry index 0 without counting the
    // range.
    bool operator!=(const Iterator &rhs) const { return it != rhs.it; }
    bool operator==(const Iterator &rhs) const { return it == rhs.it; }
  };
  // Keeps iterators, not the range, so the range must outlive the loop.
  struct Enumerated {
    It b, e;
    Iterator begin() const { return {b, 0}; }
    Iterator end() const { return {e, 0}; }
  };
  return Enumerated{std::begin(range), std::end(range)};
}

} // namespace tarn

#endif
