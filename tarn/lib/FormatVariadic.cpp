/*
 * Expands a format string with brace replacements into a stream, and renders integers and doubles
 * according to the options after a replacement's colon. formatvImpl copies literal text and has
 * parseReplacement decode each replacement; the selected argument's write callback then gets the
 * options. A malformed replacement ends the program through badFormat, whereas a digit count or
 * precision that does not parse falls back to a default.
 */
#include "tarn/FormatVariadic.h"
#include "tarn/ErrorHandling.h"
#include "tarn/StringExtras.h"
#include "tarn/Twine.h"

#include <charconv>
#include <cstdio>

namespace tarn {

namespace {

// Width 0 means no padding, and the default '+' puts the padding in front of the text.
struct Replacement {
  size_t index = 0;
  char align = '+';
  size_t width = 0;
  StringRef options;
};

[[noreturn]] void badFormat(StringRef format, StringRef why) {
  report_fatal_error(Twine("formatv: ") + why + " in \"" + format + "\"");
}

// Reads a decimal number at the front of `text`.
bool consumeNumber(StringRef &text, size_t &value) {
  size_t digits = 0;
  while (digits < text.size() && isDigit(text[digits]))
    ++digits;
  // getAsInteger returns true on failure, so a number too large for size_t is rejected here too,
  // with the text left unconsumed.
  if (digits == 0 || text.take_front(digits).getAsInteger(10, value))
    return false;
  text = text.drop_front(digits);
  return true;
}

// Parses the text between the braces of a replacement.
Replacement parseReplacement(StringRef format, StringRef spec, size_t argCount) {
  Replacement result;
  // The split is at the first colon, so the options may hold further colons.
  auto [head, options] = spec.split(':');
  result.options = options.trim();
  StringRef rest = head.trim();
  if (!consumeNumber(rest, result.index))
    badFormat(format, "missing argument index");
  if (result.index >= argCount)
    badFormat(format, "argument index out of range");
  rest = rest.ltrim();
  if (rest.consume_front(",")) {
    rest = rest.ltrim();
    if (!rest.empty() && (rest[0] == '-' || rest[0] == '=' || rest[0] == '+')) {
      result.align = rest[0];
      rest = rest.drop_front();
    }
    if (!consumeNumber(rest, result.width))
      badFormat(format, "missing alignment width");
  }
  if (!rest.trim().empty())
    badFormat(format, "malformed replacement");
  return result;
}

void writePadded(raw_ostream &os, StringRef text, const Replacement &r) {
  // For "abc" in width 8 the padding is 5: '+' puts all 5 before, '-' all after, '=' 2 before and
  // 3 after. Longer text is never cut.
  size_t padding = r.width > text.size() ? r.width - text.size() : 0;
  size_t before = r.align == '-' ? 0 : r.align == '=' ? padding / 2 : padding;
  os.indent(unsigned(before));
  os << text;
  os.indent(unsigned(padding - before));
}

} // namespace

namespace detail {

void formatvImpl(raw_ostream &os, StringRef format, ArrayRef<FormatArg> args) {
  StringRef rest = format;
  while (!rest.empty()) {
    size_t brace = rest.find('{');
    os << rest.take_front(brace);
    if (brace == StringRef::npos)
      return;
    rest = rest.drop_front(brace);
    if (rest.consume_front("{{")) {
      os << '{';
      continue;
    }
    size_t close = rest.find('}');
    if (close == StringRef::npos)
      badFormat(format, "unterminated replacement");
    Replacement r = parseReplacement(format, rest.slice(1, close), args.size());
    rest = rest.drop_front(close + 1);
    const FormatArg &arg = args[r.index];
    if (r.width == 0) {
      arg.write(os, arg.value, r.options);
      continue;
    }
    // The length must be known before the leading padding can be written, so the argument is
    // rendered to a string first.
    std::string text;
    raw_string_ostream textStream(text);
    arg.write(textStream, arg.value, r.options);
    writePadded(os, text, r);
  }
}

void formatInteger(raw_ostream &os, uint64_t magnitude, bool isNegative, StringRef options) {
  bool hex = options.starts_with("x") || options.starts_with("X");
  bool upper = options.starts_with("X");
  // "x-8" turns 255 into 000000ff and "X4" into 0x00FF: the minimum counts digits only, not the
  // sign or prefix.
  StringRef digitsSpec = options.drop_front(hex || options.starts_with("d") ? 1 : 0);
  bool prefix = hex && !digitsSpec.consume_front("-");
  digitsSpec.consume_front("+");
  size_t minDigits = 0;
  if (!digitsSpec.empty() && digitsSpec.getAsInteger(10, minDigits))
    minDigits = 0;

  std::string digits = hex ? utohexstr(magnitude, !upper) : utostr(magnitude);
  if (isNegative)
    os << '-';
  if (prefix)
    os << "0x";
  for (size_t i = digits.size(); i < minDigits; ++i)
    os << '0';
  os << digits;
}

void formatDouble(raw_ostream &os, double value, StringRef options) {
  if (options.empty()) {
    os << value;
    return;
  }
  char style = options[0];
  if (style != 'f' && style != 'F' && style != 'e' && style != 'E') {
    os << value;
    return;
  }
  size_t precision = 6;
  if (options.size() > 1 && options.drop_front().getAsInteger(10, precision))
    precision = 6;
  // The largest double has 309 integer digits, so with sign, point and 60 decimals fixed notation
  // needs 371 characters, within the buffer.
  precision = std::min<size_t>(precision, 60);
  char buffer[400];
  auto format = style == 'f' || style == 'F' ? std::chars_format::fixed : std::chars_format::scientific;
  auto result = std::to_chars(buffer, buffer + sizeof(buffer), value, format, int(precision));
  if (result.ec != std::errc()) {
    os << value;
    return;
  }
  std::string text(buffer, result.ptr);
  // to_chars writes a lowercase exponent letter.
  if (style == 'E')
    for (char &c : text)
      c = toUpper(c);
  os << text;
}

} // namespace detail

} // namespace tarn
