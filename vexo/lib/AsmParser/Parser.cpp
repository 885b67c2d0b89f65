// The shared machinery of the parser: tokens, locations, errors, lists,
// the nesting limit and numbers.
#include "Parser.h"
#include "../IR/UniquedLookup.h"

#include "tarn/APFloat.h"
#include "tarn/StringExtras.h"

#include <cstring>
#include <thread>

using namespace vexo;
using namespace vexo::detail;
using tarn::failure;
using tarn::ParseResult;
using tarn::SMLoc;
using tarn::StringRef;
using tarn::success;

//===----------------------------------------------------------------------===//
// LineTracker and ParserState
//===----------------------------------------------------------------------===//

std::pair<unsigned, unsigned> LineTracker::getLineAndColumn(const char *ptr) {
  while (cursor < ptr) {
    const void *newline = std::memchr(cursor, '\n', size_t(ptr - cursor));
    if (!newline) {
      cursor = ptr;
      break;
    }
    cursor = static_cast<const char *>(newline) + 1;
    cursorLineStart = cursor;
    ++cursorLine;
  }
  // Runs only when ptr lies before the current line. An earlier position on the same line needs
  // neither loop, just the subtraction below.
  while (ptr < cursorLineStart) {
    // Back to the end of the previous line, then to its start.
    --cursorLine;
    // The byte before a line's start is the newline that ended the previous line. Starting the
    // scan there keeps that newline from stopping it at once.
    const char *lineEnd = cursorLineStart - 1;
    cursorLineStart = lineEnd;
    while (cursorLineStart > start && cursorLineStart[-1] != '\n')
      --cursorLineStart;
  }
  cursor = ptr;
  return {cursorLine, unsigned(ptr - cursorLineStart) + 1};
}

// Constructor and destructor are defined here because both need Impl to be a complete type.
TypeSpellings::TypeSpellings() : impl(std::make_unique<Impl>()) {}
TypeSpellings::~TypeSpellings() = default;

// The initialiser of sourceName reads the member context, and members are initialised in
// declaration order, so context has to be declared first. previousTokenEnd begins at the start of
// the source, which gives errors a position before any token has been consumed.
ParserState::ParserState(StringRef source, const ParserConfig &config, StringRef sourceName, unsigned firstLine)
    : lex(source), previousTokenEnd(source.begin()), config(config), context(config.getContext()), sourceName(StringAttr::get(context, sourceName)),
      lines(source.begin(), source.end(), firstLine) {}

// The handler keeps a reference to count, so count must outlive it. The thread id is taken when
// the counter is built, so it has to be built on the thread that parses.
ErrorCounter::ErrorCounter(VEXOContext *context, unsigned &count)
    : ScopedDiagnosticHandler(context, [&count, thread = std::this_thread::get_id()](Diagnostic &diag) {
        // Only this parse's errors: other threads may parse into the same
        // context at the same time, and their errors are theirs.
        if (diag.getSeverity() == DiagnosticSeverity::Error && std::this_thread::get_id() == thread)
          ++count;
        return failure(); // Let the next handler print it.
      }) {}

//===----------------------------------------------------------------------===//
// Tokens and errors
//===----------------------------------------------------------------------===//

Location Parser::getEncodedSourceLocation(SMLoc loc) {
  // A position outside of the text (a hook's default SMLoc, say) stands for
  // the current token: the line tracker only walks the text.
  const char *ptr = loc.getPointer();
  // If the current token has no place in the text either, the end of the previous token is used.
  if (!state.lines.contains(ptr))
    ptr = state.lines.contains(state.curToken.getLocPointer()) ? state.curToken.getLocPointer() : state.previousTokenEnd;
  auto [line, column] = state.lines.getLineAndColumn(ptr);
  return FileLineColLoc::get(state.sourceName, line, column);
}

Location Parser::getOperationLocation(SMLoc nameLoc) {
  // The same location as getEncodedSourceLocation gives, with the line and
  // column at hand for the prefetch.
  const char *ptr = nameLoc.getPointer();
  // A position outside of the text takes the fallback there and leaves the stored guess as it was.
  if (!state.lines.contains(ptr))
    return getEncodedSourceLocation(nameLoc);
  auto [line, column] = state.lines.getLineAndColumn(ptr);
  // The same location as FileLineColLoc::get gives, looked up with the hash
  // of the last op's guess if this is the place it guessed.
  ParserState::StartedLocation started = state.startedLocation;
  StringAttr file = state.sourceName;
  VEXOContext *context = getContext();
  // The guess is that the next op sits one line down in the same column: an op at 5:3 starts the
  // lookup for 6:3. The old guess was copied out above because this line overwrites it.
  state.startedLocation = {true, line + 1, column, vexo::detail::startFileLineColLoc(context, file, line + 1, column)};
  // A wrong guess costs only the ordinary lookup below. The file is not compared, since the guess
  // and sourceName belong to the same state.
  if (started.started && line == started.line && column == started.column)
    return vexo::detail::lookUpFileLineCol(context, file, line, column, started.hash);
  return FileLineColLoc::get(file, line, column);
}

InFlightDiagnostic Parser::emitError(const tarn::Twine &message) { return emitError(getLoc(), message); }

InFlightDiagnostic Parser::emitError(SMLoc loc, const tarn::Twine &message) {
  InFlightDiagnostic diag = vexo::emitError(getEncodedSourceLocation(loc), message);
  // An error token was already reported when it was lexed, so a follow-up error from the parser
  // would only repeat the problem. This looks at the current token, whatever position loc names.
  if (getToken().is(Token::error))
    diag.abandon();
  return diag;
}

// At the end of the input the error points to the end of the body if one is set, else to the end
// of the last token, rather than to the eof token, which may come after trailing blank lines.
InFlightDiagnostic Parser::emitWrongTokenError(const tarn::Twine &message) {
  if (getToken().is(Token::eof))
    return emitError(SMLoc::getFromPointer(state.bodyEndLoc ? state.bodyEndLoc : state.previousTokenEnd), message);
  return emitError(getLoc(), message);
}

void Parser::consumeToken() {
  // Before the first token there is no end to record, and the value from the constructor stays.
  if (state.curToken.getLocPointer())
    state.previousTokenEnd = state.curToken.getEndPointer();
  state.lex.lexToken(state.curToken);
  if (state.curToken.is(Token::error))
    reportLexerError();
}

// Calls vexo::emitError directly: the member emitError abandons its diagnostic while the current
// token is an error token, which is the case here, so the message would be lost.
void Parser::reportLexerError() {
  SMLoc loc = SMLoc::getFromPointer(state.lex.getErrorLoc());
  (void)vexo::emitError(getEncodedSourceLocation(loc), state.lex.getErrorMessage());
}

// Goes through consumeToken, so previousTokenEnd becomes the end of the token being left, even
// when pointer is somewhere else.
void Parser::resetToken(const char *pointer) {
  state.lex.resetPointer(pointer);
  consumeToken();
}

// Unlike resetToken, this makes end itself the previous token's end, so later errors that fall
// back to it point to where the skipped text stops.
void Parser::resumeAfter(const char *end) {
  state.lex.resetPointer(end);
  state.lex.lexToken(state.curToken);
  state.previousTokenEnd = end;
  if (state.curToken.is(Token::error))
    reportLexerError();
}

// On a mismatch the token stays current, and the caller gets a failure with the error already
// emitted.
ParseResult Parser::parseToken(Token::Kind kind, const tarn::Twine &message) {
  if (consumeIf(kind))
    return success();
  return emitWrongTokenError(message);
}

ParseResult Parser::parseCommaSeparatedList(Delimiter delimiter, tarn::function_ref<ParseResult()> parseElement,
                                            StringRef context) {
  // eof stands for "no delimiter" and is still in left after the switch only for Delimiter::None.
  Token::Kind left = Token::eof, right = Token::eof;
  bool optional = false;
  switch (delimiter) {
  case Delimiter::None:
    break;
  case Delimiter::OptionalParen:
    optional = true;
    [[fallthrough]];
  case Delimiter::Paren:
    left = Token::l_paren;
    right = Token::r_paren;
    break;
  case Delimiter::OptionalSquare:
    optional = true;
    [[fallthrough]];
  case Delimiter::Square:
    left = Token::l_square;
    right = Token::r_square;
    break;
  case Delimiter::OptionalLessGreater:
    optional = true;
    [[fallthrough]];
  case Delimiter::LessGreater:
    left = Token::less;
    right = Token::greater;
    break;
  case Delimiter::OptionalBraces:
    optional = true;
    [[fallthrough]];
  case Delimiter::Braces:
    left = Token::l_brace;
    right = Token::r_brace;
    break;
  }

  auto suffix = [&]() { return context.empty() ? std::string() : " " + context.str(); };
  if (left == Token::eof)
    return parseCommaSeparatedElements(parseElement);
  if (getToken().isNot(left)) {
    // A missing optional list succeeds without consuming anything or calling parseElement.
    if (optional)
      return success();
    return emitWrongTokenError("expected '" + Token::getTokenSpelling(left) + "'" + suffix());
  }
  consumeToken();
  // An empty list such as "()" is accepted here. Without delimiters there is no such check, so at
  // least one element is parsed.
  if (consumeIf(right))
    return success();
  if (parseCommaSeparatedElements(parseElement))
    return failure();
  if (consumeIf(right))
    return success();
  return emitWrongTokenError("expected ',' or '" + Token::getTokenSpelling(right) + "'" + suffix());
}

ParseResult Parser::parseCommaSeparatedElements(tarn::function_ref<ParseResult()> parseElement) {
  if (parseElement())
    return failure();
  // Each comma must be followed by an element, so for "(a,)" parseElement is called on the ')' and
  // decides the outcome.
  while (consumeIf(Token::comma))
    if (parseElement())
      return failure();
  return success();
}

// For callers that have already consumed the opening token. On success rightToken is consumed too.
ParseResult Parser::parseCommaSeparatedListUntil(Token::Kind rightToken,
                                                 tarn::function_ref<ParseResult()> parseElement,
                                                 bool allowEmptyList) {
  if (getToken().is(rightToken)) {
    if (!allowEmptyList)
      return emitWrongTokenError("expected list element");
    consumeToken();
    return success();
  }
  if (parseCommaSeparatedElements(parseElement))
    return failure();
  return parseToken(rightToken, "expected ',' or '" + Token::getTokenSpelling(rightToken) + "'");
}

ParseResult Parser::emitNestingTooDeep() {
  return emitError(tarn::Twine("nesting too deep: more than ") + tarn::Twine(ParserState::kMaxNestingDepth) +
                   " levels of regions, types and attributes");
}

// The depth goes up only on success, so a caller that gets a failure has no level to give back.
ParseResult Parser::enterNesting() {
  if (state.nestingDepth >= ParserState::kMaxNestingDepth)
    return emitNestingTooDeep();
  ++state.nestingDepth;
  return success();
}

//===----------------------------------------------------------------------===//
// Numbers
//===----------------------------------------------------------------------===//

tarn::APInt detail::getIntegerTokenValue(const Token &tok, bool negative) {
  StringRef spelling = tok.getSpelling();
  uint8_t radix = 10;
  if (spelling.size() > 2 && spelling[1] == 'x') {
    radix = 16;
    spelling = spelling.drop_front(2);
  }
  std::optional<tarn::APInt> magnitude = tarn::APInt::fromStringAnyWidth(spelling, radix);
  // A spelling that does not convert yields zero.
  tarn::APInt value = magnitude ? *magnitude : tarn::APInt(1, 0);
  // The extra top bit keeps the value non-negative when read as signed and leaves room to negate:
  // 255 in 8 bits becomes 9 bits wide, and its negation is -255 rather than 1.
  value = value.zext(value.getBitWidth() + 1);
  if (negative)
    value.negate();
  return value;
}

// A cheap bound from the digit count, so that a huge literal can be refused before its value is
// built. It is exact for hex: 0x1F gives 4 + 1 = 5. For decimal it is a lower bound: 1000 gives 3
// * 33219 / 10000 + 1 = 10, while 999 gives 7 although it needs 10.
uint64_t detail::getIntegerTokenMinBits(const Token &tok) {
  StringRef digits = tok.getSpelling();
  bool hex = digits.size() > 2 && digits[1] == 'x';
  if (hex)
    digits = digits.drop_front(2);
  // Leading zeros add no bits, and a literal of zeros alone needs none.
  digits = digits.ltrim("0");
  if (digits.empty())
    return 0;
  uint64_t rest = digits.size() - 1;
  if (hex) {
    unsigned lead = unsigned(tarn::hexDigitValue(digits.front()));
    return 4 * rest + (lead >= 8 ? 4 : lead >= 4 ? 3 : lead >= 2 ? 2 : 1);
  }
  // A value of n decimal digits is at least 10^(n-1), which needs more than
  // (n-1) * log2(10) bits; 3.3219 is below log2(10).
  return rest * 33219 / 10000 + 1;
}

// Returns no value if there is no integer here, with nothing consumed. Once a minus is consumed,
// an integer has to follow, and anything else is a failure.
tarn::OptionalParseResult Parser::parseOptionalInteger(tarn::APInt &result) {
  bool negative = false;
  if (getToken().is(Token::minus)) {
    negative = true;
    consumeToken();
    if (getToken().isNot(Token::integer))
      return ParseResult(emitWrongTokenError("expected integer value"));
  }
  if (getToken().isNot(Token::integer))
    return std::nullopt;
  if (getIntegerTokenMinBits(getToken()) > IntegerType::kMaxWidth)
    return ParseResult(emitError(tarn::Twine("integer literal too large: wider than ") +
                                 tarn::Twine(IntegerType::kMaxWidth) + " bits"));
  // Read the value before consumeToken, which overwrites the current token.
  result = getIntegerTokenValue(getToken(), negative);
  consumeToken();
  return success();
}

ParseResult Parser::parseFloatFromToken(const Token &tok, bool negative, const tarn::fltSemantics &semantics,
                                        tarn::APFloat &result) {
  SMLoc loc = SMLoc::getFromPointer(tok.getLocPointer());
  // A hex literal is the bit pattern of the float, not its value: 0x3F800000 is 1.0 in IEEE single
  // precision. The sign is part of the pattern, hence no leading minus.
  if (tok.is(Token::integer) && tok.getSpelling().starts_with("0x")) {
    if (negative)
      return emitError(loc, "hexadecimal float literal should not have a leading minus");
    tarn::APInt bits = getIntegerTokenValue(tok, false);
    unsigned width = tarn::APFloat::getSizeInBits(semantics);
    // Active bits leave out leading zeros, including the extra bit from getIntegerTokenValue, so
    // the resize below drops nothing but zeros.
    if (bits.getActiveBits() > width)
      return emitError(loc, "hexadecimal float constant out of range for type");
    result = tarn::APFloat(semantics, bits.zextOrTrunc(width));
    return success();
  }
  // A decimal integer token is fine as a float, so 1 reads as 1.0.
  if (tok.isNot(Token::floatliteral) && tok.isNot(Token::integer))
    return emitError(loc, "expected floating point literal");
  tarn::APFloat value(semantics);
  tarn::FailureOr<tarn::APFloat::opStatus> status =
      value.convertFromString(tok.getSpelling(), tarn::APFloat::rmNearestTiesToEven);
  if (tarn::failed(status))
    return emitError(loc, "invalid floating point literal");
  // A value beyond the largest finite one of the type is refused, as its
  // hexadecimal form is; one that rounds to the largest finite value, or
  // that underflows to a denormal or zero, is taken as rounded.
  if (*status & tarn::APFloat::opOverflow)
    return emitError(loc, "float constant out of range for type");
  result = std::move(value);
  // The sign is applied after rounding, which is symmetric in this mode, and a negated zero
  // becomes -0.0.
  if (negative)
    result.changeSign();
  return success();
}
