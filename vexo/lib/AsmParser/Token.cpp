/*
 * Decodes a token's text into values when a caller asks for them, and maps token kinds to and from
 * their fixed spellings. The numeric getters work from the spelling alone and return nothing for
 * text they cannot convert. String contents and symbol names share one path through
 * getStringValue, which calls unescape for quoted text. The keyword cases are generated from
 * TokenKinds.def, so an entry added there reaches the switches and the keyword lookup together.
 */
#include "Token.h"

#include <cctype>
#include <cstdlib>
#include <limits>

using namespace vexo;
using tarn::StringRef;

bool Token::isKeyword() const {
  switch (kind) {
  case bare_identifier:
  // A type such as `i32` is spelled like a word, so it also passes where a keyword is wanted.
  case inttype:
#define TOK_KEYWORD(SPELLING) case kw_##SPELLING:
#include "TokenKinds.def"
    return true;
  default:
    return false;
  }
}

std::optional<uint64_t> Token::getUInt64IntegerValue() const {
  StringRef text = spelling;
  unsigned radix = 10;
  if (text.size() > 1 && text[0] == '0' && text[1] == 'x') {
    radix = 16;
    text = text.drop_front(2);
  }
  // A bare `0x` has no digits left and must not read as 0.
  if (text.empty())
    return std::nullopt;
  uint64_t value = 0;
  for (char c : text) {
    unsigned digit = std::isdigit((unsigned char)c) ? unsigned(c - '0') : unsigned(std::tolower(c) - 'a' + 10);
    if (digit >= radix)
      return std::nullopt;
    // Dividing the limit keeps the test itself from wrapping; it lets through exactly the values
    // for which value * radix + digit fits in 64 bits.
    if (value > (std::numeric_limits<uint64_t>::max() - digit) / radix)
      return std::nullopt;
    value = value * radix + digit;
  }
  return value;
}

std::optional<double> Token::getFloatingPointValue() const {
  // strtod needs a terminating NUL, which a view into the source buffer does not promise, hence
  // the copy.
  std::string text = spelling.str();
  char *end = nullptr;
  double value = std::strtod(text.c_str(), &end);
  if (end != text.c_str() + text.size())
    return std::nullopt;
  return value;
}

static int hexValue(char c) {
  if (c >= '0' && c <= '9')
    return c - '0';
  if (c >= 'a' && c <= 'f')
    return c - 'a' + 10;
  if (c >= 'A' && c <= 'F')
    return c - 'A' + 10;
  return -1;
}

// Decodes the escapes of a quoted spelling; the lexer has checked them.
static std::string unescape(StringRef quoted) {
  StringRef body = quoted.drop_front().drop_back();
  std::string result;
  result.reserve(body.size());
  for (size_t i = 0; i < body.size(); ++i) {
    char c = body[i];
    // A backslash with nothing after it is kept as it is.
    if (c != '\\' || i + 1 >= body.size()) {
      result.push_back(c);
      continue;
    }
    char next = body[++i];
    switch (next) {
    case '"':
    case '\\':
      result.push_back(next);
      continue;
    case 'n':
      result.push_back('\n');
      continue;
    case 't':
      result.push_back('\t');
      continue;
    default:
      break;
    }
    // Two hex digits make one byte: `\41` gives 4 * 16 + 1 = 65, an `A`.
    if (i + 1 < body.size() && hexValue(next) >= 0 && hexValue(body[i + 1]) >= 0) {
      result.push_back(char(hexValue(next) * 16 + hexValue(body[i + 1])));
      ++i;
      continue;
    }
    result.push_back('\\');
    result.push_back(next);
  }
  return result;
}

std::string Token::getStringValue() const {
  StringRef text = spelling;
  if (kind == at_identifier)
    text = text.drop_front();
  // Unquoted names have no escapes to decode; the size check ensures unescape has two quotes to
  // drop.
  if (text.size() < 2 || text.front() != '"')
    return text.str();
  return unescape(text);
}

std::string Token::getSymbolReference() const {
  return getStringValue();
}

std::optional<unsigned> Token::getHashIdentifierNumber() const {
  StringRef digits = spelling.drop_front();
  if (digits.empty())
    return std::nullopt;
  unsigned value = 0;
  for (char c : digits) {
    if (!std::isdigit((unsigned char)c))
      return std::nullopt;
    // Leaves room for a digit of 9, so the step below cannot wrap.
    if (value > (std::numeric_limits<unsigned>::max() - 9) / 10)
      return std::nullopt;
    value = value * 10 + unsigned(c - '0');
  }
  return value;
}

StringRef Token::getTokenSpelling(Kind kind) {
  switch (kind) {
#define TOK_PUNCTUATION(NAME, SPELLING)                                                                          \
  case NAME:                                                                                                     \
    return SPELLING;
#define TOK_KEYWORD(SPELLING)                                                                                    \
  case kw_##SPELLING:                                                                                            \
    return #SPELLING;
#include "TokenKinds.def"
  // Kinds whose text varies, such as identifiers and literals, give an empty spelling.
  default:
    return "";
  }
}

// sizeof counts the literal's terminating NUL, hence the - 1: `dense` gives 6 - 1 = 5.
Token::Kind Token::getKeywordKind(StringRef spelling) {
  // Few and short: the length check rejects almost every identifier at once.
#define TOK_KEYWORD(SPELLING)                                                                                    \
  if (spelling.size() == sizeof(#SPELLING) - 1 && spelling == #SPELLING)                                         \
    return kw_##SPELLING;
#include "TokenKinds.def"
  return bare_identifier;
}
