// StringSwitch: a switch over string values that reads as a chain,
//   StringSwitch<Kind>(word).Case("a", Kind::A).Cases("b", "c", Kind::B)
//       .Default(Kind::None)
// The first matching case wins; later ones are not compared.
#ifndef TARN_STRINGSWITCH_H
#define TARN_STRINGSWITCH_H

#include "tarn/ErrorHandling.h"
#include "tarn/StringRef.h"

#include <cstddef>
#include <initializer_list>
#include <optional>
#include <tuple>
#include <utility>

namespace tarn {

// Carries the string under test and an optional result through a chain of calls. Each case method
// works out whether it matches and hands the answer to matchIf, which keeps the first hit.
// Default, DefaultUnreachable or the conversion to R ends the chain by moving the result out, so
// it should be read once. The bytes of the tested string must outlive the chain.
template <typename T, typename R = T> class StringSwitch {
public:
  explicit StringSwitch(StringRef initStr) : str(initStr) {}
  StringSwitch(const StringSwitch &) = delete;
  StringSwitch &operator=(const StringSwitch &) = delete;
  StringSwitch(StringSwitch &&) = default;

  StringSwitch &Case(StringLiteral match, T value) { return matchIf(str == match, std::move(value)); }
  StringSwitch &CaseLower(StringLiteral match, T value) {
    return matchIf(str.equals_insensitive(match), std::move(value));
  }
  StringSwitch &StartsWith(StringLiteral prefix, T value) { return matchIf(str.starts_with(prefix), std::move(value)); }
  StringSwitch &EndsWith(StringLiteral suffix, T value) { return matchIf(str.ends_with(suffix), std::move(value)); }

  // Several strings for one value: Cases("a", "b", ..., value).
  template <typename... Rest> StringSwitch &Cases(StringLiteral first, Rest &&...rest) {
    static_assert(sizeof...(Rest) >= 1, "Cases needs a value after the strings");
    // The tuple holds references only; they stay valid because the arguments live until this call
    // returns.
    auto args = std::forward_as_tuple(std::forward<Rest>(rest)...);
    // The last argument is the value. For Cases("a", "b", "c", v), Rest has three entries, so
    // valueIndex is 2 and indices 0 and 1 are compared as strings.
    constexpr size_t valueIndex = sizeof...(Rest) - 1;
    bool matched = [&]<size_t... I>(std::index_sequence<I...>) {
      // With no further strings the fold over || is false, leaving only the comparison with
      // `first`.
      return str == first || ((str == StringRef(std::get<I>(args))) || ...);
    }(std::make_index_sequence<valueIndex>{});
    return matchIf(matched, T(std::get<valueIndex>(args)));
  }
  StringSwitch &Cases(std::initializer_list<StringLiteral> matches, T value) {
    bool matched = false;
    for (StringLiteral match : matches)
      matched = matched || str == match;
    return matchIf(matched, std::move(value));
  }

  R Default(T value) {
    // The optional records that a case matched, so a matched value equal to T() still wins over
    // the default.
    if (result)
      return std::move(*result);
    return value;
  }
  // The result when a case matched; a fatal error otherwise.
  R DefaultUnreachable(const char *message = "unhandled string in StringSwitch") {
    if (!result)
      report_fatal_error(message);
    return std::move(*result);
  }
  operator R() { return DefaultUnreachable(); }

private:
  StringSwitch &matchIf(bool matched, T &&value) {
    // The value argument was already evaluated by the caller, matched or not; it is merely dropped
    // here.
    if (!result && matched)
      result.emplace(std::move(value));
    return *this;
  }

  StringRef str;
  std::optional<T> result;
};

} // namespace tarn

#endif
