// AsmParser and DialectAsmParser: the services dialect and op parsers call,
// each a thin layer over the recursive-descent parser.
#include "Parser.h"

#include "tarn/APFloat.h"

#include <algorithm>

using namespace vexo;
using namespace vexo::detail;
using tarn::failure;
using tarn::ParseResult;
using tarn::SMLoc;
using tarn::StringRef;
using tarn::success;

VEXOContext *AsmParser::getContext() const { return impl.getContext(); }
Builder &AsmParser::getBuilder() const { return impl.getBuilder(); }
SMLoc AsmParser::getCurrentLocation() { return impl.getLoc(); }
InFlightDiagnostic AsmParser::emitError(SMLoc loc, const tarn::Twine &message) {
  return impl.emitError(loc, message);
}
Location AsmParser::getEncodedSourceLoc(SMLoc loc) { return impl.getEncodedSourceLocation(loc); }

//===----------------------------------------------------------------------===//
// Punctuation
//===----------------------------------------------------------------------===//

namespace {
// The macro below pastes `k` onto a punctuation name, so a name in VEXO_ASM_PUNCTUATION needs a
// constant of that exact spelling here, or the file does not compile.
constexpr Token::Kind kArrow = Token::arrow, kColon = Token::colon, kComma = Token::comma,
                      kEllipsis = Token::ellipsis, kEqual = Token::equal, kGreater = Token::greater,
                      kLBrace = Token::l_brace, kLParen = Token::l_paren, kLSquare = Token::l_square,
                      kLess = Token::less, kMinus = Token::minus, kPlus = Token::plus, kQuestion = Token::question,
                      kRBrace = Token::r_brace, kRParen = Token::r_paren, kRSquare = Token::r_square,
                      kStar = Token::star, kVerticalBar = Token::vertical_bar;
} // namespace

// For `Comma` this gives parseComma, parseOptionalComma and isAtComma. The first reports an error
// when the token is missing; the second answers failure merely to say "not there", without a
// diagnostic; the third looks and consumes nothing. SPELLING must be a string literal, since it is
// joined to its neighbours by literal concatenation.
#define VEXO_DEFINE_PUNCTUATION(NAME, SPELLING)                                                                  \
  ParseResult AsmParser::parse##NAME() { return impl.parseToken(k##NAME, "expected '" SPELLING "'"); }          \
  ParseResult AsmParser::parseOptional##NAME() { return success(impl.consumeIf(k##NAME)); }                 \
  bool AsmParser::isAt##NAME() { return impl.getToken().is(k##NAME); }
VEXO_ASM_PUNCTUATION(VEXO_DEFINE_PUNCTUATION)
#undef VEXO_DEFINE_PUNCTUATION

//===----------------------------------------------------------------------===//
// Keywords and strings
//===----------------------------------------------------------------------===//

ParseResult AsmParser::parseKeyword(StringRef *keyword) {
  // The optional form consumes nothing when it fails, so the error is raised while the offending
  // token is still the current one.
  if (failed(parseOptionalKeyword(keyword)))
    return impl.emitWrongTokenError("expected valid keyword");
  return success();
}

// `message` is joined on right after the closing quote, so a caller that adds text has to begin it
// with a space: keyword `to` with " after source" gives "expected 'to' after source".
ParseResult AsmParser::parseKeyword(StringRef keyword, const tarn::Twine &message) {
  if (succeeded(parseOptionalKeyword(keyword)))
    return success();
  return impl.emitWrongTokenError("expected '" + keyword + "'" + message);
}

// Failure means only that the keyword is absent: nothing is reported and the token stays for the
// next attempt. The token must be a keyword as well as match the spelling, so a string token
// holding the same word is not taken.
ParseResult AsmParser::parseOptionalKeyword(StringRef keyword) {
  if (!impl.getToken().isKeyword() || impl.getTokenSpelling() != keyword)
    return failure();
  impl.consumeToken();
  return success();
}

// `*keyword` is written only on success. The spelling is read before consumeToken, which moves on
// to the next token.
ParseResult AsmParser::parseOptionalKeyword(StringRef *keyword) {
  if (!impl.getToken().isKeyword())
    return failure();
  *keyword = impl.getTokenSpelling();
  impl.consumeToken();
  return success();
}

ParseResult AsmParser::parseOptionalKeyword(StringRef *keyword, tarn::ArrayRef<StringRef> allowed) {
  if (!impl.getToken().isKeyword())
    return failure();
  StringRef spelling = impl.getTokenSpelling();
  // A keyword outside `allowed` is left unconsumed and `*keyword` untouched, so the caller may
  // still try it as something else.
  if (std::find(allowed.begin(), allowed.end(), spelling) == allowed.end())
    return failure();
  *keyword = spelling;
  impl.consumeToken();
  return success();
}

ParseResult AsmParser::parseKeywordOrString(std::string *result) {
  if (failed(parseOptionalKeywordOrString(result)))
    return impl.emitWrongTokenError("expected valid keyword or string");
  return success();
}

// Tries a bare keyword first, then a quoted string, and stores either as an owned string. `result`
// must not be null, because the keyword branch writes through it unconditionally.
ParseResult AsmParser::parseOptionalKeywordOrString(std::string *result) {
  StringRef keyword;
  if (succeeded(parseOptionalKeyword(&keyword))) {
    *result = keyword.str();
    return success();
  }
  return parseOptionalString(result);
}

ParseResult AsmParser::parseString(std::string *string) {
  if (failed(parseOptionalString(string)))
    return impl.emitWrongTokenError("expected string");
  return success();
}

ParseResult AsmParser::parseOptionalString(std::string *string) {
  if (impl.getToken().isNot(Token::string))
    return failure();
  // A null `string` skips the token without keeping its value.
  if (string)
    *string = impl.getToken().getStringValue();
  impl.consumeToken();
  return success();
}

//===----------------------------------------------------------------------===//
// Numbers
//===----------------------------------------------------------------------===//

tarn::OptionalParseResult AsmParser::parseOptionalInteger(tarn::APInt &result) {
  // The answer has three states: no value when there is no integer to read, otherwise the success
  // or failure of reading it.
  return impl.parseOptionalInteger(result);
}

// The sign is a token of its own: for `-2.5` the minus is consumed first, then the literal 2.5 is
// read with `negative` true. Integer tokens are accepted too, so `1` is a valid float here. Once a
// minus has been consumed there is no way back, and a missing literal is an error.
ParseResult AsmParser::parseFloat(const tarn::fltSemantics &semantics, tarn::APFloat &result) {
  bool negative = impl.consumeIf(Token::minus);
  Token tok = impl.getToken();
  if (!tok.isAny(Token::floatliteral, Token::integer))
    return impl.emitWrongTokenError("expected floating point literal");
  impl.consumeToken();
  return impl.parseFloatFromToken(tok, negative, semantics, result);
}

ParseResult AsmParser::parseFloat(double &result) {
  // The 0.0 is only a starting value for the parse to overwrite; `result` is assigned after
  // success alone.
  tarn::APFloat value(0.0);
  if (parseFloat(tarn::APFloat::IEEEdouble(), value))
    return failure();
  result = value.convertToDouble();
  return success();
}

//===----------------------------------------------------------------------===//
// Types
//===----------------------------------------------------------------------===//

ParseResult AsmParser::parseType(Type &result) {
  // A null type is the parser's sign of failure, so on failure `result` is overwritten with null
  // rather than left as it was.
  result = impl.parseType();
  return success(bool(result));
}

tarn::OptionalParseResult AsmParser::parseOptionalType(Type &result) { return impl.parseOptionalType(result); }

ParseResult AsmParser::parseColonType(Type &result) {
  // A ParseResult tests true on failure, hence the bare `if`. The optional forms are wrapped in
  // failed() or succeeded() because their failure means "absent", not an error.
  if (parseColon())
    return failure();
  return parseType(result);
}

ParseResult AsmParser::parseTypeList(tarn::SmallVectorImpl<Type> &result) {
  // A token that cannot start a type makes an empty list, which is a success. As a result
  // parseColonTypeList accepts a colon with no types after it.
  if (!impl.startsType())
    return success();
  return impl.parseTypeListNoParens(result);
}

ParseResult AsmParser::parseColonTypeList(tarn::SmallVectorImpl<Type> &result) {
  if (parseColon())
    return failure();
  return parseTypeList(result);
}

ParseResult AsmParser::parseOptionalColonTypeList(tarn::SmallVectorImpl<Type> &result) {
  // Without a colon the list is simply absent and `result` is unchanged; once the colon is
  // consumed, errors in the list do count.
  if (failed(parseOptionalColon()))
    return success();
  return parseTypeList(result);
}

ParseResult AsmParser::parseArrowTypeList(tarn::SmallVectorImpl<Type> &result) {
  if (parseArrow())
    return failure();
  // After an arrow the function result syntax applies, not the bare list that follows a colon.
  return impl.parseFunctionResultTypes(result);
}

ParseResult AsmParser::parseOptionalArrowTypeList(tarn::SmallVectorImpl<Type> &result) {
  if (failed(parseOptionalArrow()))
    return success();
  return impl.parseFunctionResultTypes(result);
}

ParseResult AsmParser::parseFunctionResultTypes(tarn::SmallVectorImpl<Type> &result) {
  return impl.parseFunctionResultTypes(result);
}

ParseResult AsmParser::parseDimensionList(tarn::SmallVectorImpl<int64_t> &dimensions, bool allowDynamic,
                                          bool withTrailingX) {
  return impl.parseDimensionList(dimensions, allowDynamic, withTrailingX);
}

ParseResult AsmParser::parseXInDimensionList() { return impl.parseXInDimensionList(); }

// Guards against endless recursion in types that mention themselves. While type A is being parsed
// its pointer is on the stack, so a nested start for A finds it and answers failure, with no
// diagnostic; the caller decides what that means. The stack lives in the shared parser state,
// which lets nested parses see the types begun around them.
tarn::FailureOr<AsmParser::CyclicParseReset> AsmParser::tryStartCyclicParse(Type type) {
  tarn::SmallVectorImpl<const void *> &stack = impl.getState().cyclicParseStack;
  if (std::find(stack.begin(), stack.end(), type.getAsOpaquePointer()) != stack.end())
    return failure();
  stack.push_back(type.getAsOpaquePointer());
  return CyclicParseReset(this);
}

// Drops the innermost entry without checking which type it is, so there must be exactly one pop
// for each successful start, in reverse order of the starts.
void AsmParser::popCyclicParse() { impl.getState().cyclicParseStack.pop_back(); }

bool AsmParser::startsFullType() { return impl.getToken().is(Token::exclamation_identifier); }

InFlightDiagnostic AsmParser::emitWrongTypeKind(SMLoc loc, StringRef expectedClass, Type found) {
  return emitError(loc) << "invalid kind of type specified: expected " << expectedClass << ", but found " << found;
}

//===----------------------------------------------------------------------===//
// Attributes
//===----------------------------------------------------------------------===//

ParseResult AsmParser::parseAttribute(Attribute &result, Type type) {
  result = impl.parseAttribute(type);
  return success(bool(result));
}

ParseResult AsmParser::parseAttribute(Attribute &result, Type type, StringRef name, NamedAttrList &attrs) {
  if (parseAttribute(result, type))
    return failure();
  // Appended only after a successful parse, so a failure leaves `attrs` alone. No check for an
  // earlier attribute of the same name is made here; for an operation state,
  // checkAttrDictEntriesNotRepeated finds clashes with dictionary entries.
  attrs.append(name, result);
  return success();
}

ParseResult AsmParser::parseAttribute(Attribute &result, Type type, StringAttr name, NamedAttrList &attrs) {
  if (parseAttribute(result, type))
    return failure();
  attrs.append(name, result);
  return success();
}

tarn::OptionalParseResult AsmParser::parseOptionalAttribute(Attribute &result, Type type) {
  return impl.parseOptionalAttribute(result, type);
}

tarn::OptionalParseResult AsmParser::parseOptionalAttribute(ArrayAttr &result, Type type) {
  // Peeking at the token separates "absent" (no value, nothing consumed) from "present but
  // malformed" (a failure).
  if (impl.getToken().isNot(Token::l_square))
    return std::nullopt;
  Attribute attr;
  if (parseAttribute(attr, type))
    return tarn::OptionalParseResult(failure());
  // The cast relies on `[` always starting an array attribute; the string overload below has to
  // test the kind instead.
  result = tarn::cast<ArrayAttr>(attr);
  return tarn::OptionalParseResult(success());
}

tarn::OptionalParseResult AsmParser::parseOptionalAttribute(StringAttr &result, Type type) {
  if (impl.getToken().isNot(Token::string))
    return std::nullopt;
  // Saved before parsing, so that a complaint about the attribute's kind points at its start and
  // not past its end.
  SMLoc loc = getCurrentLocation();
  Attribute attr;
  if (parseAttribute(attr, type))
    return tarn::OptionalParseResult(failure());
  result = tarn::dyn_cast<StringAttr>(attr);
  if (!result) {
    // Made a ParseResult first, so that the optional holds a failure and is not mistaken for
    // "absent".
    ParseResult error = emitError(loc, "invalid kind of attribute specified");
    return tarn::OptionalParseResult(error);
  }
  return tarn::OptionalParseResult(success());
}

bool AsmParser::startsFullDialectAttribute() { return impl.getToken().is(Token::hash_identifier); }

ParseResult AsmParser::parseCustomAttributeFullForm(Attribute &result, Type type) {
  // The full form takes no trailing `: T`: what follows belongs to the op.
  result = impl.parseAttribute(type, /*allowTrailingType=*/false);
  return success(bool(result));
}

ParseResult AsmParser::parseOptionalAttrDict(NamedAttrList &result) {
  // A missing dictionary is a success here, unlike a missing optional keyword or symbol name,
  // which answers failure.
  if (impl.getToken().isNot(Token::l_brace))
    return success();
  return impl.parseAttributeDict(result, /*checkDuplicates=*/false);
}

ParseResult AsmParser::parseOptionalAttrDictWithKeyword(NamedAttrList &result) {
  if (failed(parseOptionalKeyword("attributes")))
    return success();
  // Once `attributes` has been consumed the dictionary is no longer optional.
  if (impl.getToken().isNot(Token::l_brace))
    return impl.emitWrongTokenError("expected '{'");
  return impl.parseAttributeDict(result, /*checkDuplicates=*/false);
}

// The reader's own duplicate check covers the dictionary's entries; the
// names given before it are those already in `state.attributes` and the
// inherent attributes already in the properties. The entries that name an
// inherent attribute are kept in `entries`, for the check of what the
// syntax after the dictionary sets.
static ParseResult parseOpAttrDict(detail::Parser &impl, OperationState &state,
                                   tarn::SmallVectorImpl<std::pair<StringAttr, SMLoc>> &entries) {
  // Marks where the earlier attributes end and the dictionary's begin. With 2 attributes already
  // present and two entries read, the entries sit at indices 2 and 3.
  size_t given = state.attributes.size();
  auto isTaken = [&](StringAttr name) {
    // The list grows while the dictionary is being read, so the scan stops at `given` and calls
    // begin() afresh each time instead of keeping an iterator that an append could invalidate.
    for (size_t i = 0; i < given; ++i)
      if (state.attributes.begin()[i].getName() == name)
        return true;
    return state.propertiesHold(name.getValue());
  };
  tarn::SmallVector<SMLoc, 4> entryLocs;
  if (impl.parseAttributeDict(state.attributes, /*checkDuplicates=*/true, isTaken, &entryLocs))
    return failure();
  // An unregistered op has no list of inherent names to compare with, so there is nothing to
  // record.
  if (!state.name.isRegistered())
    return success();
  tarn::ArrayRef<StringAttr> inherent = state.name.getAttributeNames();
  for (size_t i = 0; i < entryLocs.size(); ++i) {
    // Pairs location i with attribute `given + i`. This holds only as long as the reader appends
    // one attribute and one location per entry, in the same order.
    StringAttr name = state.attributes.begin()[given + i].getName();
    if (std::find(inherent.begin(), inherent.end(), name) != inherent.end())
      entries.push_back({name, entryLocs[i]});
  }
  return success();
}

ParseResult AsmParser::parseOptionalAttrDict(OperationState &state) {
  if (impl.getToken().isNot(Token::l_brace))
    return success();
  // The recorded entries live in the parser object, not in `state`, and wait there for
  // checkAttrDictEntriesNotRepeated.
  return parseOpAttrDict(impl, state, inherentDictEntries);
}

ParseResult AsmParser::parseOptionalAttrDictWithKeyword(OperationState &state) {
  if (failed(parseOptionalKeyword("attributes")))
    return success();
  if (impl.getToken().isNot(Token::l_brace))
    return impl.emitWrongTokenError("expected '{'");
  return parseOpAttrDict(impl, state, inherentDictEntries);
}

// Has to run after the op's whole custom syntax has been read, since it looks for names set after
// the dictionary as well. It stops at the first repeated name and reports it at the dictionary
// entry.
ParseResult AsmParser::checkAttrDictEntriesNotRepeated(const OperationState &state) {
  for (const auto &[name, loc] : inherentDictEntries) {
    unsigned given = 0;
    for (const NamedAttribute &attr : state.attributes)
      given += attr.getName() == name;
    // If `{value = 1}` is followed by syntax that appends `value`, `given` is 2 and that is an
    // error. If the syntax stores it in the properties instead, `given` is 1 and propertiesHold
    // answers true, again an error. A count of 0 means the entry is no longer in the list, and it
    // passes.
    if (given > 1 || (given == 1 && state.propertiesHold(name.getValue())))
      return emitError(loc) << "attribute '" << name.getValue() << "' occurs more than once in the attribute list";
  }
  return success();
}

// Failure means that no `@` name is there; nothing is reported or consumed, and `result` keeps its
// value.
ParseResult AsmParser::parseOptionalSymbolName(StringAttr &result) {
  if (impl.getToken().isNot(Token::at_identifier))
    return failure();
  result = StringAttr::get(getContext(), impl.getToken().getSymbolReference());
  impl.consumeToken();
  return success();
}

ParseResult AsmParser::parseSymbolName(StringAttr &result) {
  if (failed(parseOptionalSymbolName(result)))
    return impl.emitWrongTokenError("expected valid '@'-identifier for symbol name");
  return success();
}

ParseResult AsmParser::parseSymbolName(StringAttr &result, StringRef attrName, NamedAttrList &attrs) {
  if (parseSymbolName(result))
    return failure();
  attrs.append(attrName, result);
  return success();
}

ParseResult AsmParser::parseOptionalSymbolName(StringAttr &result, StringRef attrName, NamedAttrList &attrs) {
  // An absent name adds no attribute, and the failure passed on tells the caller so.
  if (failed(parseOptionalSymbolName(result)))
    return failure();
  attrs.append(attrName, result);
  return success();
}

ParseResult AsmParser::parseCommaSeparatedList(Delimiter delimiter, tarn::function_ref<ParseResult()> parseElement,
                                               StringRef context) {
  // `parseElement` is a function_ref, which borrows the callable without owning it, so the
  // callable has to outlive this call.
  return impl.parseCommaSeparatedList(delimiter, parseElement, context);
}
