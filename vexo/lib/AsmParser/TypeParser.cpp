// The builtin type syntax: integers, index, the float kinds, none, token,
// vectors (with scalable dimensions), tensors, function and graph types,
// and dialect types `!ns.keyword<...>` handed to the dialect's hook.
#include "Parser.h"

#include "vexo/IR/Dialect.h"
#include "vexo/IR/VEXOContext.h"

#include <array>
#include <cstdint>

using namespace vexo;
using namespace vexo::detail;
using tarn::failure;
using tarn::ParseResult;
using tarn::SMLoc;
using tarn::StringRef;
using tarn::success;

bool Parser::startsType() const {
  switch (getToken().getKind()) {
  case Token::l_paren:
  case Token::exclamation_identifier:
  case Token::inttype:
  case Token::kw_bf16:
  case Token::kw_f16:
  case Token::kw_f32:
  case Token::kw_f64:
  case Token::kw_f80:
  case Token::kw_f128:
  case Token::kw_tf32:
  case Token::kw_f8E4M3:
  case Token::kw_f8E4M3FN:
  case Token::kw_f8E5M2:
  case Token::kw_index:
  case Token::kw_none:
  case Token::kw_token:
  case Token::kw_vector:
  case Token::kw_tensor:
  case Token::kw_graph:
    return true;
  default:
    return false;
  }
}

tarn::OptionalParseResult Parser::parseOptionalType(Type &type) {
  if (!startsType())
    return std::nullopt;
  type = parseType();
  return success(bool(type));
}

Type Parser::parseType() {
  if (getToken().is(Token::l_paren))
    return parseFunctionType();
  return parseNonFunctionType();
}

ParseResult Parser::parseTypeListNoParens(tarn::SmallVectorImpl<Type> &types) {
  auto parseElement = [&]() -> ParseResult {
    Type type = parseType();
    if (!type)
      return failure();
    types.push_back(type);
    return success();
  };
  return parseCommaSeparatedList(Delimiter::None, parseElement);
}

ParseResult Parser::parseTypeListParens(tarn::SmallVectorImpl<Type> &types) {
  if (parseToken(Token::l_paren, "expected '('"))
    return failure();
  if (consumeIf(Token::r_paren))
    return success();
  if (parseTypeListNoParens(types))
    return failure();
  return parseToken(Token::r_paren, "expected ')'");
}

ParseResult Parser::parseFunctionResultTypes(tarn::SmallVectorImpl<Type> &types) {
  if (getToken().is(Token::l_paren))
    return parseTypeListParens(types);
  Type type = parseNonFunctionType();
  if (!type)
    return failure();
  types.push_back(type);
  return success();
}

// The text from `start` to the end of its line (or of the lexer's buffer),
// without the spaces that end it.
static StringRef restOfLine(const char *start, const char *bufferEnd) {
  const void *newline = std::memchr(start, '\n', size_t(bufferEnd - start));
  const char *end = newline ? static_cast<const char *>(newline) : bufferEnd;
  while (end != start && (end[-1] == ' ' || end[-1] == '\t' || end[-1] == '\r'))
    --end;
  return StringRef(start, size_t(end - start));
}

Type Parser::parseFunctionType() {
  // The same text lexes into the same tokens, which read as the same type
  // (aliases cannot change within a parse), unless it lies deeper than
  // where it was read or inside a cyclic parse. Only a type that ends its
  // line is remembered: where a spelling ends is then found without lexing.
  StringRef line = restOfLine(getToken().getLocPointer(), state.lex.getBufferEnd());
  bool remember = state.cyclicParseStack.empty();
  TypeSpellings::Impl *shared = getSharedTypeSpellings();
  ReadSymbols<Type> readBefore{state.functionTypesBySpelling, shared ? &shared->functionTypes : nullptr};
  if (remember) {
    if (Type found = readBefore.find(line, state.nestingDepth)) {
      resumeAfter(line.end());
      return found;
    }
  }
  Type type = parseFunctionTypeBody();
  if (type && remember && state.previousTokenEnd == line.end())
    readBefore.remember(line, type, state.nestingDepth);
  return type;
}

Type Parser::parseFunctionTypeBody() {
  if (enterNesting())
    return nullptr;
  tarn::SmallVector<Type, 4> inputs, results;
  bool ok = succeeded(parseTypeListParens(inputs)) && succeeded(parseToken(Token::arrow, "expected '->'")) &&
            succeeded(parseFunctionResultTypes(results));
  exitNesting();
  if (!ok)
    return nullptr;
  // Ops of one kind repeat their function type; skip the uniquer then.
  if (state.lastFunctionType && tarn::ArrayRef<Type>(inputs) == tarn::ArrayRef<Type>(state.lastFunctionInputs) &&
      tarn::ArrayRef<Type>(results) == tarn::ArrayRef<Type>(state.lastFunctionResults))
    return state.lastFunctionType;
  state.lastFunctionType = FunctionType::get(getContext(), inputs, results);
  state.lastFunctionInputs.assign(inputs.begin(), inputs.end());
  state.lastFunctionResults.assign(results.begin(), results.end());
  return state.lastFunctionType;
}

Type Parser::parseNonFunctionType() {
  VEXOContext *ctx = getContext();
  switch (getToken().getKind()) {
  case Token::inttype:
    return parseIntegerType();
  case Token::kw_bf16:
    consumeToken();
    return BFloat16Type::get(ctx);
  case Token::kw_f16:
    consumeToken();
    return Float16Type::get(ctx);
  case Token::kw_f32:
    consumeToken();
    return Float32Type::get(ctx);
  case Token::kw_f64:
    consumeToken();
    return Float64Type::get(ctx);
  case Token::kw_f80:
    consumeToken();
    return Float80Type::get(ctx);
  case Token::kw_f128:
    consumeToken();
    return Float128Type::get(ctx);
  case Token::kw_tf32:
    consumeToken();
    return FloatTF32Type::get(ctx);
  case Token::kw_f8E4M3:
    consumeToken();
    return Float8E4M3Type::get(ctx);
  case Token::kw_f8E4M3FN:
    consumeToken();
    return Float8E4M3FNType::get(ctx);
  case Token::kw_f8E5M2:
    consumeToken();
    return Float8E5M2Type::get(ctx);
  case Token::kw_index:
    consumeToken();
    return IndexType::get(ctx);
  case Token::kw_none:
    consumeToken();
    return NoneType::get(ctx);
  case Token::kw_token:
    consumeToken();
    return TokenType::get(ctx);
  case Token::kw_vector:
    return parseVectorType();
  case Token::kw_tensor:
    return parseTensorType();
  case Token::kw_graph:
    return parseGraphType();
  case Token::exclamation_identifier:
    return parseExtendedType();
  case Token::l_paren:
    return parseFunctionType();
  default:
    (void)emitWrongTokenError("expected type");
    return nullptr;
  }
}

Type Parser::parseIntegerType() {
  SMLoc loc = getLoc();
  std::optional<unsigned> width = getToken().getIntTypeBitwidth();
  std::optional<bool> isSigned = getToken().getIntTypeSignedness();
  consumeToken();
  if (!width || *width == 0 || *width > IntegerType::kMaxWidth) {
    (void)emitError(loc, "invalid integer width");
    return nullptr;
  }
  IntegerType::SignednessSemantics signedness =
      !isSigned ? IntegerType::Signless : (*isSigned ? IntegerType::Signed : IntegerType::Unsigned);
  if (*width > 128)
    return IntegerType::get(getContext(), *width, signedness);
  Type &cached = state.integerTypes[signedness][*width];
  if (!cached)
    cached = IntegerType::get(getContext(), *width, signedness);
  return cached;
}

// The value of a dimension token; `0x...` in a dimension list is a zero
// followed by an `x`, so the lexer resumes after the zero.
static std::optional<int64_t> takeDimension(Parser &parser) {
  const Token &tok = parser.getToken();
  if (tok.getSpelling().size() > 1 && tok.getSpelling()[1] == 'x') {
    parser.resetToken(tok.getLocPointer() + 1);
    return 0;
  }
  std::optional<uint64_t> value = tok.getUInt64IntegerValue();
  parser.consumeToken();
  if (!value || *value > uint64_t(INT64_MAX))
    return std::nullopt;
  return int64_t(*value);
}

ParseResult Parser::parseXInDimensionList() {
  const Token &tok = getToken();
  if (tok.isNot(Token::bare_identifier) || tok.getSpelling()[0] != 'x')
    return emitWrongTokenError("expected 'x' in dimension list");
  if (tok.getSpelling().size() == 1)
    consumeToken();
  else
    resetToken(tok.getLocPointer() + 1);
  return success();
}

ParseResult Parser::parseDimensionList(tarn::SmallVectorImpl<int64_t> &dimensions, bool allowDynamic,
                                       bool withTrailingX) {
  while (getToken().isAny(Token::integer, Token::question)) {
    if (getToken().is(Token::question)) {
      if (!allowDynamic)
        return emitError("expected static shape");
      consumeToken();
      dimensions.push_back(ShapedType::kDynamic);
    } else {
      SMLoc loc = getLoc();
      std::optional<int64_t> value = takeDimension(*this);
      if (!value)
        return emitError(loc, "invalid dimension");
      dimensions.push_back(*value);
    }
    if (withTrailingX) {
      if (parseXInDimensionList())
        return failure();
      continue;
    }
    // Without a trailing `x`, an `x` means another dimension follows.
    if (getToken().isNot(Token::bare_identifier) || getTokenSpelling()[0] != 'x')
      break;
    if (parseXInDimensionList())
      return failure();
  }
  return success();
}

// vector<4x[8]xf32>: fixed or scalable (bracketed) dimensions, then the
// element type.
Type Parser::parseVectorType() {
  SMLoc typeLoc = getLoc();
  consumeToken(Token::kw_vector);
  if (parseToken(Token::less, "expected '<' in vector type") || enterNesting())
    return nullptr;
  tarn::SmallVector<int64_t, 4> shape;
  tarn::SmallVector<bool, 4> scalable;
  bool anyScalable = false;
  auto fail = [&]() -> Type {
    exitNesting();
    return nullptr;
  };
  while (getToken().isAny(Token::integer, Token::l_square, Token::question)) {
    bool isScalable = consumeIf(Token::l_square);
    SMLoc loc = getLoc();
    if (getToken().is(Token::question)) {
      (void)emitError(loc, "vector types must have static shape");
      return fail();
    }
    if (getToken().isNot(Token::integer)) {
      (void)emitWrongTokenError("expected integer value");
      return fail();
    }
    std::optional<int64_t> value = takeDimension(*this);
    if (!value) {
      (void)emitError(loc, "invalid dimension");
      return fail();
    }
    if (isScalable && parseToken(Token::r_square, "missing ']' closing scalable dimension"))
      return fail();
    shape.push_back(*value);
    scalable.push_back(isScalable);
    anyScalable |= isScalable;
    if (parseXInDimensionList())
      return fail();
  }
  Type elementType = parseType();
  if (!elementType || parseToken(Token::greater, "expected '>' in vector type"))
    return fail();
  exitNesting();
  auto emitErrorAtType = [&]() { return emitError(typeLoc); };
  return VectorType::getChecked(emitErrorAtType, shape, elementType,
                                anyScalable ? tarn::ArrayRef<bool>(scalable) : tarn::ArrayRef<bool>());
}

// tensor<*xf32>, tensor<?x4xf32>, tensor<2xf32, encoding>.
Type Parser::parseTensorType() {
  consumeToken(Token::kw_tensor);
  if (parseToken(Token::less, "expected '<' in tensor type") || enterNesting())
    return nullptr;
  auto fail = [&]() -> Type {
    exitNesting();
    return nullptr;
  };
  bool unranked = false;
  tarn::SmallVector<int64_t, 4> shape;
  if (consumeIf(Token::star)) {
    unranked = true;
    if (parseXInDimensionList())
      return fail();
  } else if (parseDimensionList(shape, /*allowDynamic=*/true, /*withTrailingX=*/true)) {
    return fail();
  }
  SMLoc elementLoc = getLoc();
  Type elementType = parseType();
  if (!elementType)
    return fail();
  Attribute encoding;
  if (consumeIf(Token::comma)) {
    if (unranked) {
      (void)emitError("unranked tensors have no encoding");
      return fail();
    }
    encoding = parseAttribute();
    if (!encoding)
      return fail();
  }
  if (parseToken(Token::greater, "expected '>' in tensor type"))
    return fail();
  exitNesting();
  if (tarn::isa<FunctionType, GraphType>(elementType)) {
    (void)emitError(elementLoc, "invalid tensor element type");
    return nullptr;
  }
  for (int64_t dim : shape) {
    if (dim < 0 && dim != ShapedType::kDynamic) {
      (void)emitError(elementLoc, "invalid tensor dimension size");
      return nullptr;
    }
  }
  if (unranked)
    return UnrankedTensorType::get(elementType);
  return RankedTensorType::get(shape, elementType, encoding);
}

// graph<(inputs) -> results>.
Type Parser::parseGraphType() {
  consumeToken(Token::kw_graph);
  if (parseToken(Token::less, "expected '<' in graph type") || enterNesting())
    return nullptr;
  tarn::SmallVector<Type, 4> inputs, results;
  bool ok = succeeded(parseTypeListParens(inputs)) && succeeded(parseToken(Token::arrow, "expected '->'")) &&
            succeeded(parseFunctionResultTypes(results)) &&
            succeeded(parseToken(Token::greater, "expected '>' in graph type"));
  exitNesting();
  if (!ok)
    return nullptr;
  return GraphType::get(getContext(), inputs, results);
}

//===----------------------------------------------------------------------===//
// Dialect types and aliases
//===----------------------------------------------------------------------===//

// A type or attribute opens at most a few brackets per level of nesting
// (`<(` for a struct, say).
static constexpr size_t kMaxBracketsPerLevel = 4;

ParseResult Parser::skipBalancedBody(const char *&end, bool recordEnds) {
  // Tracks every bracket kind so that `>` inside `(...)` or `[...]` does not
  // close the body early; `->` is a token of its own.
  struct OpenBracket {
    Token::Kind kind;
    // The most brackets open at once since this one opened, it included.
    size_t maxOpen;
    // Its entry in `bodyEnds`, when it is a recorded `<`.
    size_t recordIndex;
  };
  static constexpr size_t kNotRecorded = ~size_t(0);
  tarn::SmallVector<OpenBracket, 8> open;
  auto &records = state.bodyEnds;
  size_t recordsBefore = records.size();
  // A body that fails leaves no ends behind, some of them unknown.
  auto fail = [&](ParseResult result) {
    records.truncate(recordsBefore);
    return result;
  };
  SMLoc start = getLoc();
  do {
    Token::Kind kind = getToken().getKind();
    switch (kind) {
    case Token::less:
    case Token::l_paren:
    case Token::l_square:
    case Token::l_brace: {
      // A body nested deeper than the parser may go fails anyway: stop
      // here instead of scanning the rest of it at every level.
      if (open.size() >= kMaxBracketsPerLevel * (ParserState::kMaxNestingDepth - state.nestingDepth))
        return fail(emitNestingTooDeep());
      size_t recordIndex = kNotRecorded;
      if (recordEnds && kind == Token::less) {
        recordIndex = records.size();
        records.push_back({getToken().getLocPointer(), nullptr, 0});
      }
      open.push_back({kind, open.size() + 1, recordIndex});
      break;
    }
    case Token::greater:
    case Token::r_paren:
    case Token::r_square:
    case Token::r_brace: {
      Token::Kind expected = kind == Token::greater   ? Token::less
                             : kind == Token::r_paren ? Token::l_paren
                             : kind == Token::r_square ? Token::l_square
                                                       : Token::l_brace;
      if (open.back().kind != expected)
        return fail(
            emitWrongTokenError("unbalanced '" + Token::getTokenSpelling(kind) + "' in dialect type or attribute"));
      OpenBracket closed = open.pop_back_val();
      if (closed.recordIndex != kNotRecorded)
        records[closed.recordIndex] = {records[closed.recordIndex].open, getToken().getEndPointer(),
                                       closed.maxOpen - open.size()};
      if (!open.empty())
        open.back().maxOpen = std::max(open.back().maxOpen, closed.maxOpen);
      break;
    }
    case Token::eof:
      return fail(emitError(start, "unbalanced '<' in dialect type or attribute"));
    case Token::error:
      return fail(failure());
    default:
      break;
    }
    end = getToken().getEndPointer();
    consumeToken();
  } while (!open.empty());
  return success();
}

const char *Parser::findRecordedBodyEnd() const {
  const char *open = getToken().getLocPointer();
  auto &records = state.bodyEnds;
  auto found = std::partition_point(records.begin(), records.end(),
                                    [&](const ParserState::BodyEnd &record) { return record.open < open; });
  if (found == records.end() || found->open != open)
    return nullptr;
  // Skipped from here, the body would stop where it nests too deep: that
  // is for skipBalancedBody to report.
  if (found->maxOpen > kMaxBracketsPerLevel * (ParserState::kMaxNestingDepth - state.nestingDepth))
    return nullptr;
  return found->end;
}

template <typename ResultT>
ResultT Parser::parseDialectSymbolBody(StringRef identifier, SMLoc startLoc, const char *bodyEnd,
                                       tarn::function_ref<ResultT(StringRef, SMLoc)> parseBody) {
  auto [dialectNamespace, rest] = identifier.split('.');
  // The hook sees only `rest<...>`: a nested lexer over that text, which
  // reads it token by token (nested dialect symbols re-enter here).
  Lexer savedLexer = state.lex;
  Token savedToken = state.curToken;
  const char *savedBodyEnd = state.bodyEndLoc;
  state.bodyEndLoc = savedToken.is(Token::eof) ? nullptr : savedToken.getLocPointer();
  const char *restStart = rest.data();
  state.lex = Lexer(StringRef(restStart, size_t(bodyEnd - restStart)));
  consumeToken();
  ResultT result = parseBody(dialectNamespace, startLoc);
  if (result && getToken().isNot(Token::eof)) {
    (void)emitWrongTokenError("unexpected text after the dialect type or attribute");
    result = nullptr;
  }
  state.bodyEndLoc = savedBodyEnd;
  state.lex = savedLexer;
  state.curToken = savedToken;
  return result;
}

namespace {
// What the characters of a dialect symbol's body are to the guess of its
// end below: most are nothing, and a run of those is skipped with one table
// lookup per character.
enum GuessClass : uint8_t { kOther, kOpen, kClose, kDash, kQuote, kSlash };
constexpr std::array<uint8_t, 256> makeGuessClasses() {
  std::array<uint8_t, 256> classes{};
  classes['<'] = classes['('] = classes['['] = classes['{'] = kOpen;
  classes['>'] = classes[')'] = classes[']'] = classes['}'] = kClose;
  classes['-'] = kDash;
  classes['"'] = kQuote;
  classes['/'] = kSlash;
  return classes;
}
constexpr std::array<uint8_t, 256> kGuessClasses = makeGuessClasses();
} // namespace

const char *vexo::detail::guessBodyEnd(const char *open, const char *bufferEnd) {
  unsigned depth = 0;
  for (const char *p = open; p != bufferEnd; ++p) {
    while (p != bufferEnd && kGuessClasses[uint8_t(*p)] == kOther)
      ++p;
    if (p == bufferEnd)
      return nullptr;
    switch (kGuessClasses[uint8_t(*p)]) {
    case kOpen:
      ++depth;
      break;
    case kClose:
      if (--depth == 0)
        return p + 1;
      break;
    case kDash:
      if (p + 1 != bufferEnd && p[1] == '>')
        ++p;
      break;
    case kQuote:
      for (++p; p != bufferEnd && *p != '"'; ++p) {
        if (*p == '\n' || *p == '\r')
          return nullptr;
        if (*p == '\\' && p + 1 != bufferEnd)
          ++p;
      }
      if (p == bufferEnd)
        return nullptr;
      break;
    default:
      return nullptr;
    }
  }
  return nullptr;
}

// Where the spelling of a dialect symbol whose identifier ends at
// `identifierEnd` likely ends, found from the characters alone: after the
// identifier, or after its `<...>` body (see guessBodyEnd). Null where that
// is not clear. This is only a guess to look up: a spelling read before
// that the text starts with lexes into the same tokens again, with its body
// closing where it did, whatever the guess counted on the way. Only a
// spelling without a body depends on what follows it, and the guess stops
// at a comment there.
static const char *guessSpellingEnd(const char *identifierEnd, const char *bufferEnd) {
  const char *p = identifierEnd;
  while (p != bufferEnd && (*p == ' ' || *p == '\t' || *p == '\n' || *p == '\r'))
    ++p;
  if (p == bufferEnd || *p != '<')
    return p != bufferEnd && *p == '/' ? nullptr : identifierEnd;
  return guessBodyEnd(p, bufferEnd);
}

// The longest spelling of a symbol nested in another that is looked up and
// remembered: a spelling is hashed whole, and one nested D deep, hashed at
// every level, would cost D times its length.
static constexpr size_t kMaxNestedSpellingSize = 256;

template <typename ResultT>
ResultT Parser::parseExtendedSymbol(const tarn::DenseMap<StringRef, ResultT> &aliases,
                                    tarn::function_ref<ParseResult()> parseAfterBody,
                                    tarn::function_ref<ResultT(Dialect &, DialectAsmParser &)> callHook,
                                    ReadSymbols<ResultT> *readBefore) {
  SMLoc startLoc = getLoc();
  StringRef identifier = getTokenSpelling().drop_front();
  const char *bodyEnd = getToken().getEndPointer();
  // Inside the outermost symbol, the ends of the bodies nested in it are
  // known from when its body was skipped.
  bool outermost = state.bodyEnds.empty();

  // A spelling read before means the same symbol again, unless this one
  // lies deeper than the earlier one (it may then be too deep) or inside a
  // cyclic parse (where `struct<name>` refers to an enclosing struct). Most
  // symbols are met again, so the outermost spelling is first looked up
  // where the characters say it ends, before any lexing of the body.
  bool remember = readBefore && state.cyclicParseStack.empty() && identifier.contains('.');
  StringRef guessed;
  if (remember && outermost) {
    if (const char *guessedEnd = guessSpellingEnd(bodyEnd, state.lex.getBufferEnd())) {
      guessed = StringRef(startLoc.getPointer(), size_t(guessedEnd - startLoc.getPointer()));
      if (ResultT found = readBefore->find(guessed, state.nestingDepth)) {
        resumeAfter(guessedEnd);
        return found;
      }
    }
  }
  consumeToken();

  if (!identifier.contains('.')) {
    ResultT alias = aliases.lookup(identifier);
    if (!alias)
      emitError(startLoc) << "undefined symbol alias id '" << identifier << "'";
    return alias;
  }
  // A nested body missing from `bodyEnds` (one after the outermost body,
  // such as an attribute's trailing type) is recorded when it lies after
  // every body recorded, which keeps them sorted.
  ResultT result = nullptr;
  if (getToken().is(Token::less)) {
    if (const char *recordedEnd = outermost ? nullptr : findRecordedBodyEnd()) {
      bodyEnd = recordedEnd;
      resumeAfter(bodyEnd);
    } else if (skipBalancedBody(bodyEnd, outermost || getToken().getLocPointer() > state.bodyEnds.back().open)) {
      return nullptr;
    }
  }

  StringRef spelling(startLoc.getPointer(), size_t(bodyEnd - startLoc.getPointer()));
  remember = remember && (outermost || spelling.size() <= kMaxNestedSpellingSize);
  if (remember && spelling.data() + spelling.size() != guessed.data() + guessed.size())
    result = readBefore->find(spelling, state.nestingDepth);
  if (!result && !(parseAfterBody && parseAfterBody()) && succeeded(enterNesting())) {
    auto parseBody = [&](StringRef dialectNamespace, SMLoc loc) -> ResultT {
      Dialect *dialect = getContext()->getOrLoadDialect(dialectNamespace);
      if (!dialect) {
        emitError(loc) << "dialect '" << dialectNamespace << "' is unknown";
        return nullptr;
      }
      unsigned errorsBefore = state.errorCount;
      DialectAsmParser parser(*this, loc);
      ResultT result = callHook(*dialect, parser);
      if (!result && state.errorCount == errorsBefore)
        (void)emitError(loc, "failed to parse dialect type/attribute");
      // A hook that reported an error has failed, whatever it returned.
      if (state.errorCount != errorsBefore)
        return nullptr;
      return result;
    };
    result = parseDialectSymbolBody<ResultT>(identifier, startLoc, bodyEnd, parseBody);
    exitNesting();
    if (result && remember)
      readBefore->remember(spelling, result, state.nestingDepth);
  }
  if (outermost)
    state.bodyEnds.clear();
  return result;
}

template <typename ValueT>
ParseResult Parser::parseAliasDef(tarn::DenseMap<StringRef, ValueT> &aliases, StringRef kind,
                                  tarn::function_ref<ValueT()> parseValue) {
  SMLoc loc = getLoc();
  StringRef name = getTokenSpelling().drop_front();
  consumeToken();
  if (name.contains('.'))
    return emitError(loc, tarn::Twine(kind) + " alias names may not contain '.'");
  if (aliases.count(name))
    return emitError(loc) << "redefinition of " << kind << " alias id '" << name << "'";
  if (parseToken(Token::equal, "expected '=' in " + tarn::Twine(kind) + " alias definition"))
    return failure();
  ValueT value = parseValue();
  if (!value)
    return failure();
  aliases[name] = value;
  return success();
}

// Dialect types and dialect attributes, and their aliases, read this way.
template Type Parser::parseExtendedSymbol<Type>(const tarn::DenseMap<StringRef, Type> &,
                                                tarn::function_ref<ParseResult()>,
                                                tarn::function_ref<Type(Dialect &, DialectAsmParser &)>,
                                                ReadSymbols<Type> *);
template Attribute Parser::parseExtendedSymbol<Attribute>(
    const tarn::DenseMap<StringRef, Attribute> &, tarn::function_ref<ParseResult()>,
    tarn::function_ref<Attribute(Dialect &, DialectAsmParser &)>, ReadSymbols<Attribute> *);
template ParseResult Parser::parseAliasDef<Type>(tarn::DenseMap<StringRef, Type> &, StringRef,
                                                 tarn::function_ref<Type()>);
template ParseResult Parser::parseAliasDef<Attribute>(tarn::DenseMap<StringRef, Attribute> &, StringRef,
                                                      tarn::function_ref<Attribute()>);

Type Parser::parseExtendedType() {
  TypeSpellings::Impl *shared = getSharedTypeSpellings();
  ReadSymbols<Type> readBefore{state.dialectTypesBySpelling, shared ? &shared->dialectTypes : nullptr};
  return parseExtendedSymbol<Type>(
      state.typeAliases, {}, [](Dialect &dialect, DialectAsmParser &parser) { return dialect.parseType(parser); },
      &readBefore);
}

TypeSpellings::Impl *Parser::getSharedTypeSpellings() const {
  TypeSpellings *shared = state.config.getTypeSpellings();
  if (!shared || !state.typeAliases.empty() || !state.attributeAliases.empty())
    return nullptr;
  return &shared->getImpl();
}

ParseResult Parser::parseTypeAliasDef() {
  return parseAliasDef<Type>(state.typeAliases, "type", [&] { return parseType(); });
}
