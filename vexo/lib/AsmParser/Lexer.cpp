#include "Lexer.h"

#include <new>
#include <optional>

using namespace vexo;
using tarn::StringRef;

static bool isDigit(char c) { return c >= '0' && c <= '9'; }
static bool isLetter(char c) { return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z'); }
static bool isHexDigit(char c) { return isDigit(c) || (c >= 'a' && c <= 'f') || (c >= 'A' && c <= 'F'); }
// The characters after the first of a bare identifier: [A-Za-z0-9_$.].
static bool isBareIdentifierChar(char c) { return isLetter(c) || isDigit(c) || c == '_' || c == '$' || c == '.'; }

Token Lexer::emitError(const char *tokStart, const char *loc, const char *message) {
  errorMessage = message;
  errorLoc = loc;
  return formToken(Token::error, tokStart);
}

// Constructing in place lets lexNext write straight into `result` (a copy
// through a temporary stalls on reading back what was just stored).
void Lexer::lexToken(Token &result) { new (&result) Token(lexNext()); }

Token Lexer::lexNext() {
  while (true) {
    if (atEnd())
      return Token(Token::eof, StringRef(curPtr, 0));
    const char *tokStart = curPtr;
    char c = *curPtr++;
    switch (c) {
    case ' ':
    case '\t':
    case '\n':
    case '\r':
      continue;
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
      return lexPrefixedIdentifier(tokStart, Token::percent_identifier, /*allowDash=*/true);
    case '^':
      return lexPrefixedIdentifier(tokStart, Token::caret_identifier, /*allowDash=*/false);
    case '#':
      return lexPrefixedIdentifier(tokStart, Token::hash_identifier, /*allowDash=*/false);
    case '!':
      return lexPrefixedIdentifier(tokStart, Token::exclamation_identifier, /*allowDash=*/false);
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
  while (!atEnd() && isBareIdentifierChar(*curPtr))
    ++curPtr;
  StringRef spelling(tokStart, size_t(curPtr - tokStart));
  if (std::optional<uint32_t> width = getIntTypeWidth(spelling))
    return Token(Token::inttype, spelling, *width);
  return Token(Token::getKeywordKind(spelling), spelling);
}

// %name, ^name, #name and !name: a run of digits, or a letter or one of
// `_$.` (and `-` for value names) followed by letters, digits and those.
Token Lexer::lexPrefixedIdentifier(const char *tokStart, Token::Kind kind, bool allowDash) {
  auto isPunct = [&](char c) { return c == '_' || c == '$' || c == '.' || (allowDash && c == '-'); };
  if (!atEnd() && isDigit(*curPtr)) {
    while (!atEnd() && isDigit(*curPtr))
      ++curPtr;
    return formToken(kind, tokStart);
  }
  if (atEnd() || !(isLetter(*curPtr) || isPunct(*curPtr))) {
    if (kind == Token::percent_identifier)
      return emitError(tokStart, tokStart, "invalid SSA name");
    if (kind == Token::caret_identifier)
      return emitError(tokStart, tokStart, "invalid block name");
    return emitError(tokStart, tokStart, "invalid identifier");
  }
  while (!atEnd() && (isLetter(*curPtr) || isDigit(*curPtr) || isPunct(*curPtr)))
    ++curPtr;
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
  while (!atEnd() && isDigit(*curPtr))
    ++curPtr;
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
