// Lexer: turns a view of the source buffer into tokens, one at a time, with
// no copying. The end of the view is the end of input, so a chunk of a
// larger file lexes in place. A malformed token comes back as an `error`
// token; `getErrorMessage` and `getErrorLoc` then say what and where.
#ifndef VEXO_LIB_ASMPARSER_LEXER_H
#define VEXO_LIB_ASMPARSER_LEXER_H

#include "Token.h"

#include <new>

namespace vexo {

class Lexer {
public:
  explicit Lexer(tarn::StringRef buffer)
      : bufferBegin(buffer.begin()), bufferEnd(buffer.end()), curPtr(buffer.begin()) {}

  // Lexes the next token into `result`, the parser's current token, which
  // it overwrites. Inline, so that the parser's consumeToken calls the
  // lexer's dispatch directly.
  void lexToken(Token &result) { new (&result) Token(lexNext()); }
  Token lexToken() {
    Token result;
    lexToken(result);
    return result;
  }

  // Continues lexing at `pointer`, which lies inside the buffer. The parser
  // uses it to split glued tokens such as `4xf32` in dimension lists.
  void resetPointer(const char *pointer) { curPtr = pointer; }
  const char *getBufferBegin() const { return bufferBegin; }
  const char *getBufferEnd() const { return bufferEnd; }

  tarn::StringRef getErrorMessage() const { return errorMessage; }
  const char *getErrorLoc() const { return errorLoc; }

private:
  Token formToken(Token::Kind kind, const char *tokStart) const {
    return Token(kind, tarn::StringRef(tokStart, size_t(curPtr - tokStart)));
  }
  Token emitError(const char *tokStart, const char *loc, const char *message);

  bool atEnd() const { return curPtr == bufferEnd; }
  char peek(size_t offset = 0) const {
    return size_t(bufferEnd - curPtr) > offset ? curPtr[offset] : '\0';
  }

  Token lexNext();
  Token lexBareIdentifierOrKeyword(const char *tokStart);
  Token lexValueName(const char *tokStart);
  Token lexPrefixedIdentifier(const char *tokStart, Token::Kind kind);
  Token lexAtIdentifier(const char *tokStart);
  Token lexNumber(const char *tokStart);
  Token lexString(const char *tokStart);
  Token lexEllipsis(const char *tokStart);
  void skipComment();

  const char *bufferBegin;
  const char *bufferEnd;
  const char *curPtr;
  const char *errorMessage = "";
  const char *errorLoc = nullptr;
};

} // namespace vexo

#endif
