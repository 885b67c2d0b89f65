#include "Lexer.h"

#include <array>
#include <cstdint>
#include <new>
#include <optional>

using namespace vexo;
using tarn::StringRef;

namespace {
// Character classes, one table lookup per character in the lexer's loops.
enum CharClass : uint8_t {
  kLetter = 1,     // [A-Za-z]
  kDigit = 2,      // [0-9]
  kWordPunct = 4,  // [_$], allowed after the first character of identifiers
  kDot = 8,        // '.', likewise
  kSpace = 16,     // ' ', '\t', '\n', '\r'
  kDash = 32,      // '-', allowed in value names
};
constexpr std::array<uint8_t, 256> makeCharClasses() {
  std::array<uint8_t, 256> classes{};
  for (int c = 'a'; c <= 'z'; ++c)
    classes[c] = kLetter;
  for (int c = 'A'; c <= 'Z'; ++c)
    classes[c] = kLetter;
  for (int c = '0'; c <= '9'; ++c)
    classes[c] = kDigit;
  classes['_'] = classes['$'] = kWordPunct;
  classes['.'] = kDot;
  classes[' '] = classes['\t'] = classes['\n'] = classes['\r'] = kSpace;
  classes['-'] = kDash;
  return classes;
}
constexpr std::array<uint8_t, 256> kCharClasses = makeCharClasses();
uint8_t charClass(char c) { return kCharClasses[uint8_t(c)]; }
} // namespace

static bool isDigit(char c) { return uint8_t(c - '0') < 10; }
static bool isLetter(char c) { return charClass(c) & kLetter; }
static bool isHexDigit(char c) { return isDigit(c) || (c >= 'a' && c <= 'f') || (c >= 'A' && c <= 'F'); }
// The characters after the first of a bare identifier: [A-Za-z0-9_$.].
constexpr uint8_t kIdentifierChar = kLetter | kDigit | kWordPunct | kDot;
static bool isBareIdentifierChar(char c) { return charClass(c) & kIdentifierChar; }
// The characters of a value name: those and '-'; all but the digits may
// begin one, and make up the hint before the number of `%v12`.
constexpr uint8_t kValueNameChar = kIdentifierChar | kDash;
constexpr uint8_t kValueNameHintChar = kValueNameChar & ~kDigit;

Token Lexer::emitError(const char *tokStart, const char *loc, const char *message) {
  errorMessage = message;
  errorLoc = loc;
  return formToken(Token::error, tokStart);
}

Token Lexer::lexNext() {
  while (true) {
    // Indentation and the spaces between tokens are most of the bytes.
    const char *p = curPtr;
    while (p != bufferEnd && (charClass(*p) & kSpace))
      ++p;
    curPtr = p;
    if (atEnd())
      return Token(Token::eof, StringRef(curPtr, 0));
    const char *tokStart = curPtr;
    char c = *curPtr++;
    switch (c) {
    case '/':
      if (peek() != '/')
        return emitError(tokStart, tokStart, "unexpected character");
      skipComment();
      continue;
    case ':':
      return formToken(Token::colon, tokStart);
    case ',':
      return formToken(Token::comma, tokStart);
    case '=':
      return formToken(Token::equal, tokStart);
    case '>':
      return formToken(Token::greater, tokStart);
    case '<':
      return formToken(Token::less, tokStart);
    case '{':
      return formToken(Token::l_brace, tokStart);
    case '}':
      return formToken(Token::r_brace, tokStart);
    case '(':
      return formToken(Token::l_paren, tokStart);
    case ')':
      return formToken(Token::r_paren, tokStart);
    case '[':
      return formToken(Token::l_square, tokStart);
    case ']':
      return formToken(Token::r_square, tokStart);
    case '+':
      return formToken(Token::plus, tokStart);
    case '*':
      return formToken(Token::star, tokStart);
    case '?':
      return formToken(Token::question, tokStart);
    case '|':
      return formToken(Token::vertical_bar, tokStart);
    case '.':
      return lexEllipsis(tokStart);
    case '-':
      if (peek() == '>') {
        ++curPtr;
        return formToken(Token::arrow, tokStart);
      }
      return formToken(Token::minus, tokStart);
    case '"':
      return lexString(tokStart);
    case '@':
      return lexAtIdentifier(tokStart);
    case '%':
      return lexValueName(tokStart);
    case '^':
      return lexPrefixedIdentifier(tokStart, Token::caret_identifier);
    case '#':
      return lexPrefixedIdentifier(tokStart, Token::hash_identifier);
    case '!':
      return lexPrefixedIdentifier(tokStart, Token::exclamation_identifier);
    default:
      if (isLetter(c) || c == '_')
        return lexBareIdentifierOrKeyword(tokStart);
      if (isDigit(c))
        return lexNumber(tokStart);
      return emitError(tokStart, tokStart, "unexpected character");
    }
  }
}

void Lexer::skipComment() {
  while (!atEnd() && *curPtr != '\n')
    ++curPtr;
}

Token Lexer::lexEllipsis(const char *tokStart) {
  if (peek() != '.' || peek(1) != '.')
    return emitError(tokStart, tokStart, "unexpected character");
  curPtr += 2;
  return formToken(Token::ellipsis, tokStart);
}

// [su]?i[0-9]+ spelled alone is an integer type: its width, or 0 when it
// is too wide to be one; nothing when the spelling is not of that form.
static std::optional<uint32_t> getIntTypeWidth(StringRef text) {
  if (!text.empty() && (text[0] == 's' || text[0] == 'u'))
    text = text.drop_front();
  if (text.size() < 2 || text[0] != 'i')
    return std::nullopt;
  uint32_t width = 0;
  for (char c : text.drop_front()) {
    if (!isDigit(c))
      return std::nullopt;
    if (width <= (1u << 24))
      width = width * 10 + uint32_t(c - '0');
  }
  return width > (1u << 24) ? 0 : width;
}

Token Lexer::lexBareIdentifierOrKeyword(const char *tokStart) {
  const char *p = curPtr;
  const char *end = bufferEnd;
  while (p != end && (charClass(*p) & (kLetter | kDigit | kWordPunct)))
    ++p;
  // No keyword or integer type holds a dot: dialect-prefixed names, the
  // operation names among them, are plain identifiers at once.
  if (p != end && *p == '.') {
    ++p;
    while (p != end && (charClass(*p) & kIdentifierChar))
      ++p;
    curPtr = p;
    return formToken(Token::bare_identifier, tokStart);
  }
  curPtr = p;
  StringRef spelling(tokStart, size_t(curPtr - tokStart));
  if (std::optional<uint32_t> width = getIntTypeWidth(spelling))
    return Token(Token::inttype, spelling, *width);
  return Token(Token::getKeywordKind(spelling), spelling);
}

// %name: a run of digits, or a letter or one of `_$.-` followed by
// letters, digits and those. The number of a name of a hint without digits
// and a number, `%12` (no hint), `%v12` or `%arg0`, comes with the token, so
// that the parser's tables of such names need not read the digits again;
// the hint and the digits are read in one scan, which goes on to the end of
// any other name. The scan runs on a local pointer (the member would be
// stored at every step).
Token Lexer::lexValueName(const char *tokStart) {
  const char *p = curPtr;
  const char *end = bufferEnd;
  const char *digits = p;
  if (p == end || !isDigit(*p)) {
    while (p != end && (charClass(*p) & kValueNameHintChar))
      ++p;
    if (p == curPtr)
      return emitError(tokStart, tokStart, "invalid SSA name");
    digits = p;
  }
  uint32_t value = 0;
  while (p != end && isDigit(*p)) {
    value = value * 10 + uint32_t(*p - '0');
    ++p;
  }
  size_t count = size_t(p - digits);
  // A name of digits alone ends with them; one with a hint may go on.
  if (digits != curPtr && p != end && (charClass(*p) & kValueNameChar)) {
    while (p != end && (charClass(*p) & kValueNameChar))
      ++p;
    count = 0;
  }
  curPtr = p;
  StringRef spelling(tokStart, size_t(p - tokStart));
  if (count == 0 || count > 8 || (count > 1 && *digits == '0'))
    return Token(Token::percent_identifier, spelling, Token::kUnnumberedName);
  return Token(Token::percent_identifier, spelling, value + 1);
}

// ^name, #name and !name: a run of digits, or a letter or one of `_$.`
// followed by letters, digits and those.
Token Lexer::lexPrefixedIdentifier(const char *tokStart, Token::Kind kind) {
  const char *p = curPtr;
  if (!atEnd() && isDigit(*curPtr)) {
    while (p != bufferEnd && isDigit(*p))
      ++p;
    curPtr = p;
    return formToken(kind, tokStart);
  }
  if (atEnd() || !(charClass(*curPtr) & (kLetter | kWordPunct | kDot))) {
    if (kind == Token::caret_identifier)
      return emitError(tokStart, tokStart, "invalid block name");
    return emitError(tokStart, tokStart, "invalid identifier");
  }
  while (p != bufferEnd && isBareIdentifierChar(*p))
    ++p;
  curPtr = p;
  return formToken(kind, tokStart);
}

Token Lexer::lexAtIdentifier(const char *tokStart) {
  if (peek() == '"') {
    ++curPtr;
    Token str = lexString(curPtr - 1);
    if (str.is(Token::error))
      return Token(Token::error, StringRef(tokStart, size_t(curPtr - tokStart)));
    return formToken(Token::at_identifier, tokStart);
  }
  if (atEnd() || !(isLetter(*curPtr) || *curPtr == '_'))
    return emitError(tokStart, tokStart, "expected valid '@'-identifier for symbol name");
  while (!atEnd() && isBareIdentifierChar(*curPtr))
    ++curPtr;
  return formToken(Token::at_identifier, tokStart);
}

// Decimal integers, hexadecimal integers (0x...) and floats
// (digits '.' digits* ([eE][+-]?digits)?). A sign is a token of its own.
Token Lexer::lexNumber(const char *tokStart) {
  if (*tokStart == '0' && peek() == 'x' && isHexDigit(peek(1))) {
    curPtr += 1;
    while (!atEnd() && isHexDigit(*curPtr))
      ++curPtr;
    return formToken(Token::integer, tokStart);
  }
  // The digits, scanned on a local pointer (the member would be stored at
  // every step).
  const char *p = curPtr;
  while (p != bufferEnd && isDigit(*p))
    ++p;
  curPtr = p;
  if (peek() != '.')
    return formToken(Token::integer, tokStart);
  ++curPtr;
  while (!atEnd() && isDigit(*curPtr))
    ++curPtr;
  if (peek() == 'e' || peek() == 'E') {
    size_t signLength = (peek(1) == '+' || peek(1) == '-') ? 1 : 0;
    if (isDigit(peek(1 + signLength))) {
      curPtr += 1 + signLength;
      while (!atEnd() && isDigit(*curPtr))
        ++curPtr;
    }
  }
  return formToken(Token::floatliteral, tokStart);
}

// A string runs to the next unescaped quote on the same line. Escapes are
// \" \\ \n \t and two hexadecimal digits.
Token Lexer::lexString(const char *tokStart) {
  while (true) {
    if (atEnd() || *curPtr == '\n' || *curPtr == '\r')
      return emitError(tokStart, tokStart, "expected '\"' in string literal");
    char c = *curPtr++;
    if (c == '"')
      return formToken(Token::string, tokStart);
    if (c != '\\')
      continue;
    char next = peek();
    if (next == '"' || next == '\\' || next == 'n' || next == 't') {
      ++curPtr;
      continue;
    }
    if (isHexDigit(next) && isHexDigit(peek(1))) {
      curPtr += 2;
      continue;
    }
    return emitError(tokStart, curPtr - 1, "unknown escape in string literal");
  }
}
