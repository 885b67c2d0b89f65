// formatv: Python-like formatting into a raw_ostream or a string.
//   formatv("{0} of {1}", 3, "four").str() == "3 of four"
// A replacement is `{INDEX[,ALIGN][:OPTIONS]}`. ALIGN is a width, optionally
// preceded by '-' (left), '=' (centre) or '+' (right, the default). OPTIONS
// depend on the type: integers take `x`/`X` (hexadecimal with a 0x prefix,
// lower or upper case digits; `x-`/`X-` without the prefix) or `d`, each
// optionally followed by a minimum digit count; floating point takes `f` or
// `e` with an optional precision (no option: the shortest text that reads
// back to the same value). `{{` writes one `{`. Any type that streams into a
// raw_ostream can be formatted; specialise `format_provider<T>` to give a
// type options of its own. A bad replacement (index out of range, malformed
// field) is a programming error and ends the process.
#ifndef TARN_FORMATVARIADIC_H
#define TARN_FORMATVARIADIC_H

#include "tarn/ArrayRef.h"
#include "tarn/StringRef.h"
#include "tarn/raw_ostream.h"

#include <array>
#include <cstdint>
#include <string>
#include <tuple>
#include <type_traits>
#include <utility>

namespace tarn {

namespace detail {
void formatInteger(raw_ostream &os, uint64_t magnitude, bool isNegative, StringRef options);
void formatDouble(raw_ostream &os, double value, StringRef options);

template <typename T> void formatDefault(const T &value, raw_ostream &os, StringRef options) {
  if constexpr (std::is_same_v<T, bool>) {
    os << (value ? "true" : "false");
  } else if constexpr (std::is_same_v<T, char>) {
    os << value;
  } else if constexpr (std::is_integral_v<T>) {
    if constexpr (std::is_signed_v<T>)
      formatInteger(os, value < 0 ? 0 - uint64_t(value) : uint64_t(value), value < 0, options);
    else
      formatInteger(os, uint64_t(value), false, options);
  } else if constexpr (std::is_floating_point_v<T>) {
    formatDouble(os, double(value), options);
  } else if constexpr (std::is_pointer_v<T> && !std::is_convertible_v<T, const char *>) {
    os << static_cast<const void *>(value);
  } else {
    os << value;
  }
}
} // namespace detail

// How `formatv` writes a T; specialise for types with options of their own.
template <typename T, typename Enable = void> struct format_provider {
  static void format(const T &value, raw_ostream &os, StringRef options) { detail::formatDefault(value, os, options); }
};

namespace detail {
struct FormatArg {
  const void *value;
  void (*write)(raw_ostream &os, const void *value, StringRef options);
};
template <typename T> void writeFormatArg(raw_ostream &os, const void *value, StringRef options) {
  format_provider<T>::format(*static_cast<const T *>(value), os, options);
}
void formatvImpl(raw_ostream &os, StringRef format, ArrayRef<FormatArg> args);
} // namespace detail

// The pending result of formatv: it holds copies of the arguments (strings
// held by view stay views) and formats when streamed or converted.
template <typename... Ts> class formatv_object {
public:
  template <typename... Args>
  explicit formatv_object(StringRef initFormat, Args &&...args)
      : format(initFormat), values(std::forward<Args>(args)...) {}

  void print(raw_ostream &os) const {
    std::apply(
        [&](const auto &...value) {
          std::array<detail::FormatArg, sizeof...(Ts)> args = {
              detail::FormatArg{&value, &detail::writeFormatArg<std::decay_t<decltype(value)>>}...};
          detail::formatvImpl(os, format, ArrayRef<detail::FormatArg>(args.data(), args.size()));
        },
        values);
  }
  std::string str() const {
    std::string out;
    raw_string_ostream os(out);
    print(os);
    return out;
  }
  operator std::string() const { return str(); }

private:
  StringRef format;
  std::tuple<Ts...> values;
};

template <typename... Ts> raw_ostream &operator<<(raw_ostream &os, const formatv_object<Ts...> &object) {
  object.print(os);
  return os;
}

template <typename... Args> formatv_object<std::decay_t<Args>...> formatv(const char *format, Args &&...args) {
  return formatv_object<std::decay_t<Args>...>(StringRef(format), std::forward<Args>(args)...);
}

} // namespace tarn

#endif
