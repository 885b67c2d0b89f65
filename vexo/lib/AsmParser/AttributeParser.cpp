// The builtin attribute syntax (integers, floats, bools, strings, arrays,
// dictionaries, unit, types, symbol references, dense and sparse elements,
// dense arrays), locations, aliases, and dialect attributes `#ns.mnemonic<...>`
// handed to the dialect's hook.
//
// An integer literal takes an explicit `: T`, else the expected type, else
// i64 (a float literal f64). `iN` takes [-2^(N-1), 2^N-1], `siN` the signed
// range and `uiN` [0, 2^N-1]; other values are "integer constant out of
// range for attribute". A hexadecimal literal with a float type gives the
// float's bits.
#include "Parser.h"
#include "../IR/UniquedLookup.h"

#include "vexo/IR/Dialect.h"
#include "vexo/IR/VEXOContext.h"

#include "tarn/APFloat.h"

#include <string>
#include <vector>

using namespace vexo;
using namespace vexo::detail;
using tarn::failure;
using tarn::ParseResult;
using tarn::SMLoc;
using tarn::StringRef;
using tarn::success;

// Looks at the current token only and consumes nothing. Its cases mirror the switch in
// parseAttribute, so a new attribute syntax has to be added to both: parseOptionalAttribute would
// otherwise report the attribute as absent.
bool Parser::startsAttribute() const {
  switch (getToken().getKind()) {
  case Token::l_square:
  case Token::l_brace:
  case Token::string:
  case Token::at_identifier:
  case Token::hash_identifier:
  case Token::kw_true:
  case Token::kw_false:
  case Token::kw_unit:
  case Token::kw_dense:
  case Token::kw_sparse:
  case Token::kw_array:
  case Token::kw_loc:
  case Token::integer:
  case Token::floatliteral:
  case Token::minus:
    return true;
  default:
    return startsType();
  }
}

// Has three outcomes: nullopt when no attribute starts here, with no token consumed; success with
// `attribute` set; or failure when one started but could not be parsed, in which case `attribute`
// is null.
tarn::OptionalParseResult Parser::parseOptionalAttribute(Attribute &attribute, Type type) {
  if (!startsAttribute())
    return std::nullopt;
  attribute = parseAttribute(type);
  return success(bool(attribute));
}

// Picks the parser from the current token alone and returns null on failure. `type` is the
// expected type and reaches only the literals, strings, elements and `#` attributes; arrays,
// dictionaries and `array<...>` ignore it. `allowTrailingType` matters only to parseExtendedAttr.
Attribute Parser::parseAttribute(Type type, bool allowTrailingType) {
  VEXOContext *ctx = getContext();
  switch (getToken().getKind()) {
  case Token::l_square:
    return parseArrayAttr();
  case Token::l_brace:
    return parseDictionaryAttr();
  case Token::string:
    return parseStringAttr(type);
  case Token::at_identifier:
    return parseSymbolRefAttr();
  case Token::kw_true:
    consumeToken();
    return BoolAttr::get(ctx, true);
  case Token::kw_false:
    consumeToken();
    return BoolAttr::get(ctx, false);
  case Token::kw_unit:
    consumeToken();
    return UnitAttr::get(ctx);
  case Token::kw_dense:
    return parseDenseElementsAttr(type);
  case Token::kw_sparse:
    return parseSparseElementsAttr(type);
  case Token::kw_array:
    return parseDenseArrayAttr();
  case Token::kw_loc: {
    LocationAttr loc;
    // A ParseResult tests true on failure, so `if (parseX(...))` is the error branch throughout
    // this code.
    if (parseLocation(loc))
      return nullptr;
    return loc;
  }
  case Token::integer:
    return parseDecOrHexAttr(type, /*negative=*/false);
  case Token::floatliteral:
    return parseFloatAttr(type, /*negative=*/false);
  // The minus is a token of its own, consumed here, so the literal parsers see an unsigned token
  // plus a flag. It may stand only before an integer or a float: `-true` is an error.
  case Token::minus:
    consumeToken();
    if (getToken().is(Token::integer))
      return parseDecOrHexAttr(type, /*negative=*/true);
    if (getToken().is(Token::floatliteral))
      return parseFloatAttr(type, /*negative=*/true);
    (void)emitWrongTokenError("expected constant integer or floating point value");
    return nullptr;
  case Token::hash_identifier:
    return parseExtendedAttr(type, allowTrailingType);
  default:
    break;
  }
  // Types come last, after the tokens that the switch claims. A type in attribute position is
  // wrapped in a TypeAttr.
  if (startsType()) {
    Type value = parseType();
    return value ? TypeAttr::get(value) : Attribute();
  }
  (void)emitWrongTokenError("expected attribute value");
  return nullptr;
}

// Picks a literal's type in the order written `: T`, expected type, fallback. A written type
// therefore overrides the expected one, and a NoneType counts as no expectation. The result is
// null only when a type after the colon failed to parse.
Type Parser::parseLiteralType(Type type, LiteralFallback fallback) {
  if (consumeIf(Token::colon))
    return parseType();
  if (type && !tarn::isa<NoneType>(type))
    return type;
  // Made only here: most literals name their type.
  return fallback == LiteralFallback::F64 ? Type(builder.getF64Type()) : Type(builder.getI64Type());
}

// Whether `value` (signed, as made above) fits an integer of `width` bits
// of the given signedness.
static bool fitsIntegerType(const tarn::APInt &value, unsigned width, IntegerType::SignednessSemantics signedness) {
  // For 8 bits, Signed admits -128 to 127 and Unsigned 0 to 255. Signless admits both ranges, -128
  // to 255, because the sign of the literal picks which test applies: 200 and -100 fit, 256 and
  // -129 do not.
  switch (signedness) {
  case IntegerType::Signed:
    return value.isSignedIntN(width);
  case IntegerType::Unsigned:
    return !value.isNegative() && value.isIntN(width);
  case IntegerType::Signless:
    return value.isNegative() ? value.isSignedIntN(width) : value.isIntN(width);
  }
  return false;
}

// The value of integer token `tok` when it fits an integer of `width` bits of
// the given signedness. A literal whose digits alone show it is too wide is
// refused before it is converted, since converting decimal digits costs
// time quadratic in their number.
static std::optional<tarn::APInt> getFittingIntegerTokenValue(const Token &tok, bool negative, unsigned width,
                                                              IntegerType::SignednessSemantics signedness) {
  // Only a cheap lower bound on the width, taken from the spelling. A literal that passes it can
  // still be out of range, so the exact check below remains necessary.
  if (getIntegerTokenMinBits(tok) > width)
    return std::nullopt;
  tarn::APInt value = getIntegerTokenValue(tok, negative);
  if (!fitsIntegerType(value, width, signedness))
    return std::nullopt;
  return value;
}

// The width and signedness of an integer-like type; index counts as a
// signless 64-bit integer.
static bool getIntegerKind(Type type, unsigned &width, IntegerType::SignednessSemantics &signedness) {
  // `width` and `signedness` are written only when the result is true; callers must not rely on
  // them otherwise.
  if (auto intType = tarn::dyn_cast<IntegerType>(type)) {
    width = intType.getWidth();
    signedness = intType.getSignedness();
    return true;
  }
  if (tarn::isa<IndexType>(type)) {
    width = IndexType::kInternalStorageBitWidth;
    signedness = IntegerType::Signless;
    return true;
  }
  return false;
}

// Whether a literal of `magnitude` (negated when `negative`) fits an integer
// of `width` bits, 1 to 64, of the given signedness: the ranges that
// fitsIntegerType checks, on one word.
static bool fitsIntegerWord(uint64_t magnitude, bool negative, unsigned width,
                            IntegerType::SignednessSemantics signedness) {
  // For width 8 these are 127 and 255. The shift by `width - 1` needs a width of at least 1, and
  // width 64 is handled apart because shifting a 64-bit word by 64 is undefined.
  uint64_t signedMax = (uint64_t(1) << (width - 1)) - 1;
  uint64_t unsignedMax = width == 64 ? UINT64_MAX : (uint64_t(1) << width) - 1;
  // The negative range reaches one further than the positive: for 8 bits a magnitude of 128 passes
  // as -128. A literal `-0` skips this branch and is treated as plain 0, so it fits unsigned types
  // too.
  if (negative && magnitude != 0)
    return signedness != IntegerType::Unsigned && magnitude <= signedMax + 1;
  return magnitude <= (signedness == IntegerType::Signed ? signedMax : unsignedMax);
}

// The magnitude of a decimal integer token of at most 18 digits (below
// 2^63), the literals that need no APInt; nothing for any other.
static std::optional<uint64_t> getSmallDecimalValue(const Token &tok) {
  StringRef digits = tok.getSpelling();
  // The largest value with 18 digits, 999999999999999999, is below 2^63, so the loop cannot
  // overflow. A hexadecimal spelling is recognized by its second character and left to the APInt
  // path, as its letters are not decimal digits.
  if (digits.size() > 18 || (digits.size() > 2 && digits[1] == 'x'))
    return std::nullopt;
  uint64_t magnitude = 0;
  for (char c : digits)
    magnitude = magnitude * 10 + uint64_t(c - '0');
  return magnitude;
}

// The one word of the integer attribute of `width` bits (1 to 64) that a
// literal of `magnitude` makes, negated when `negative`: the word that the
// context's table of integers keys it by.
static uint64_t getLiteralWord(uint64_t magnitude, bool negative, unsigned width) {
  // Subtracting from 0 wraps modulo 2^64, which gives the two's complement, and the mask then
  // keeps the low `width` bits. For 8 bits, -1 becomes 0xFF, the same word as 255, so `-1 : i8`
  // and `255 : i8` are one attribute. The range must be checked on the magnitude first, since the
  // mask would hide an overflow.
  uint64_t word = negative ? 0 - magnitude : magnitude;
  return width == 64 ? word : word & ((uint64_t(1) << width) - 1);
}

Attribute Parser::buildIntegerAttr(const Token &tok, bool negative, Type type, SMLoc loc,
                                   std::optional<uint64_t> decimal) {
  // Most literals are decimal, of at most 18 digits, for an integer type of
  // at most 64 bits: their value and range check need no APInt. The
  // attribute and the messages are those of the general path below, which
  // takes every other literal.
  if (auto intType = tarn::dyn_cast<IntegerType>(type)) {
    unsigned width = intType.getWidth();
    // `decimal` is empty for hexadecimal or longer literals. Width 0 is kept out because the range
    // check shifts by `width - 1`, and widths above 64 do not fit one word.
    if (decimal && width >= 1 && width <= 64) {
      if (!fitsIntegerWord(*decimal, negative, width, intType.getSignedness())) {
        (void)emitError(loc, "integer constant out of range for attribute");
        return nullptr;
      }
      // Remembered as the guess for the next literal. Storing it inside this branch means the type
      // has 1 to 64 bits, which getLiteralWord requires when parseDecOrHexAttr uses the guess.
      state.lastLiteralType = intType;
      uint64_t word = getLiteralWord(*decimal, negative, width);
      // The same attribute as IntegerAttr::get gives, looked up with the
      // hash of the key that parseDecOrHexAttr started, if it is this key.
      const ParserState::StartedLiteral &started = state.startedLiteral;
      // The started hash is valid only for exactly this type and word, so both are compared. After
      // `7 : i32`, an `8 : i64` starts a lookup for i32 that does not match here, and the ordinary
      // IntegerAttr::get below is used.
      if (intType == started.type && word == started.word)
        return detail::lookUpWordInteger(getContext(), intType, word, width, started.hash);
      return IntegerAttr::get(type, tarn::APInt(width, word));
    }
  }
  unsigned width = 0;
  IntegerType::SignednessSemantics signedness = IntegerType::Signless;
  // Reached by index, by integers wider than 64 bits or of width 0, by hexadecimal and long
  // literals, and by types that are no integer at all, which are refused here.
  if (!getIntegerKind(type, width, signedness)) {
    (void)emitError(loc, "integer literal not valid for specified type");
    return nullptr;
  }
  std::optional<tarn::APInt> value = getFittingIntegerTokenValue(tok, negative, width, signedness);
  if (!value) {
    (void)emitError(loc, "integer constant out of range for attribute");
    return nullptr;
  }
  // The APInt may be wider or narrower than the type, so it is brought to the exact width. The
  // range check has already passed, so truncation drops no significant bits: 255 for i8 keeps the
  // bits 0xFF.
  return IntegerAttr::get(type, value->sextOrTrunc(width));
}

Attribute Parser::parseDecOrHexAttr(Type type, bool negative) {
  // The token and its location are copied before anything is consumed: the value can be converted
  // only once the type after it is known, and range errors should point at the literal, not at the
  // type.
  Token tok = getToken();
  SMLoc loc = getLoc();
  std::optional<uint64_t> decimal = getSmallDecimalValue(tok);
  // In a large function nearly every new integer misses the cache in the
  // context's table of integers, and the type that completes the key comes
  // after the literal (`7 : i32`). The load of the slot is started here, for
  // the type of the last literal, so that it runs while the type is read.
  // Only a hint: another type, or a value out of range, changes nothing.
  // Reading and printing 800,000 distinct constants takes about 5% longer
  // without it (the table's misses grow with the input).
  state.startedLiteral.type = IntegerType();
  // Without a small decimal value or an earlier integer type there is no guess. The started type
  // then stays null, as reset above, and buildIntegerAttr finds no match and takes the plain
  // lookup.
  if (decimal && state.lastLiteralType) {
    IntegerType guess = state.lastLiteralType;
    // The word is cut to the guessed width without a range check. That is harmless, because
    // buildIntegerAttr checks the range against the real type before it compares the started key.
    uint64_t word = getLiteralWord(*decimal, negative, guess.getWidth());
    state.startedLiteral = {guess, word, detail::startWordInteger(getContext(), guess, word, guess.getWidth())};
  }
  consumeToken(Token::integer);
  // Must follow the consumption of the literal, since an optional `: T` is read from the current
  // token.
  Type literalType = parseLiteralType(type, LiteralFallback::I64);
  if (!literalType)
    return nullptr;
  // Integer types first: telling a float type costs a test per float kind.
  if (tarn::isa<IntegerType>(literalType))
    return buildIntegerAttr(tok, negative, literalType, loc, decimal);
  if (auto floatType = tarn::dyn_cast<FloatType>(literalType)) {
    // For a float type an integer token is taken as a bit pattern, so only the `0x` form is
    // accepted: `0x3F800000 : f32` is 1.0, while `1 : f32` is an error and has to be written `1.0
    // : f32`.
    if (!tok.getSpelling().starts_with("0x")) {
      (void)emitError(loc, "unexpected decimal integer literal for a floating point value");
      return nullptr;
    }
    // The initial 0.0 only constructs the APFloat; the value used comes from parseFloatFromToken,
    // in the semantics of the literal's type.
    tarn::APFloat value(0.0);
    if (parseFloatFromToken(tok, negative, floatType.getFloatSemantics(), value))
      return nullptr;
    return FloatAttr::get(literalType, value);
  }
  // Index arrives here, along with types that are neither integer nor float; buildIntegerAttr
  // reports the latter.
  return buildIntegerAttr(tok, negative, literalType, loc, decimal);
}

// Counterpart of parseDecOrHexAttr for tokens with a float spelling. No integer type is accepted,
// so `1.0 : i32` is an error rather than a conversion, and a bare `1.0` becomes f64.
Attribute Parser::parseFloatAttr(Type type, bool negative) {
  Token tok = getToken();
  SMLoc loc = getLoc();
  consumeToken(Token::floatliteral);
  Type literalType = parseLiteralType(type, LiteralFallback::F64);
  if (!literalType)
    return nullptr;
  auto floatType = tarn::dyn_cast<FloatType>(literalType);
  if (!floatType) {
    (void)emitError(loc, "floating point value not valid for specified type");
    return nullptr;
  }
  tarn::APFloat value(0.0);
  if (parseFloatFromToken(tok, negative, floatType.getFloatSemantics(), value))
    return nullptr;
  return FloatAttr::get(literalType, value);
}

// A type is read after the string only if the caller expects none. With an expected type the colon
// is left unread for the caller, and that type is not attached to the string.
Attribute Parser::parseStringAttr(Type type) {
  // The text is copied out before the token is consumed, because getToken() then refers to the
  // next one.
  std::string value = getToken().getStringValue();
  consumeToken(Token::string);
  if (!type && consumeIf(Token::colon)) {
    Type stringType = parseType();
    if (!stringType)
      return nullptr;
    return StringAttr::get(value, stringType);
  }
  return StringAttr::get(getContext(), value);
}

// Reads `@root` and then each `::@name`, so `@a::@b::@c` gives root `a` with nested `b` and `c`.
// The loop looks at the character right after a colon, before consuming it: in `@a : i32` that is
// a space, so the colon stays for whoever reads the type.
Attribute Parser::parseSymbolRefAttr() {
  std::string root = getToken().getSymbolReference();
  consumeToken(Token::at_identifier);
  tarn::SmallVector<FlatSymbolRefAttr, 2> nested;
  // `::` is two colons with nothing between them.
  while (getToken().is(Token::colon) && getToken().getEndPointer() < state.lex.getBufferEnd() &&
         *getToken().getEndPointer() == ':') {
    // The lexer delivers `::` as two colon tokens, hence two calls. From here on the parser is
    // committed, and anything but another `@name` is an error.
    consumeToken(Token::colon);
    consumeToken(Token::colon);
    if (getToken().isNot(Token::at_identifier)) {
      (void)emitWrongTokenError("expected nested symbol reference identifier");
      return nullptr;
    }
    nested.push_back(FlatSymbolRefAttr::get(getContext(), getToken().getSymbolReference()));
    consumeToken(Token::at_identifier);
  }
  return SymbolRefAttr::get(getContext(), root, nested);
}

// Each bracket level counts towards the nesting limit, since elements recurse through
// parseAttribute. Elements get no expected type, so in `[1, 2.0]` the first becomes i64 and the
// second f64.
Attribute Parser::parseArrayAttr() {
  if (enterNesting())
    return nullptr;
  tarn::SmallVector<Attribute, 4> elements;
  auto parseElement = [&]() -> ParseResult {
    Attribute element = parseAttribute();
    if (!element)
      return failure();
    elements.push_back(element);
    return success();
  };
  ParseResult result = parseCommaSeparatedList(Delimiter::Square, parseElement, "in attribute list");
  // Left before the result is tested, so the depth is balanced on failure as well as on success.
  exitNesting();
  if (failed(result))
    return nullptr;
  return ArrayAttr::get(getContext(), elements);
}

Attribute Parser::parseDictionaryAttr() {
  NamedAttrList attributes;
  if (parseAttributeDict(attributes))
    return nullptr;
  return DictionaryAttr::get(getContext(), attributes.getAttrs());
}

// Appends the entries of one `{...}` to `attributes`, which may already hold others.
// `checkDuplicates` compares names within this dictionary only; names used elsewhere are the
// business of `isTaken`. On failure the entries parsed so far remain in the list.
ParseResult Parser::parseAttributeDict(NamedAttrList &attributes, bool checkDuplicates,
                                       tarn::function_ref<bool(StringAttr)> isTaken,
                                       tarn::SmallVectorImpl<SMLoc> *entryLocs) {
  if (enterNesting())
    return failure();
  // A repeated name: a dictionary of a few entries is scanned; past
  // kScanLimit entries a set of the names seen answers.
  constexpr size_t kScanLimit = 8;
  // Entries from this index on belong to this dictionary. An index is kept rather than an
  // iterator, because push_back may move the storage; the iterators are recomputed at each check.
  size_t first = attributes.size();
  tarn::DenseMap<const void *, bool> seen;
  // Answers whether the name was already seen, and past the limit also records it. It must
  // therefore be called once per entry, before that entry is appended. Names are compared as
  // StringAttr handles, not by their characters.
  auto repeats = [&](StringAttr nameAttr) {
    auto begin = attributes.begin() + first, end = attributes.end();
    if (size_t(end - begin) < kScanLimit) {
      for (auto it = begin; it != end; ++it)
        if (it->getName() == nameAttr)
          return true;
      return false;
    }
    // The set is filled when the ninth entry arrives: eight names are then in the list and are
    // copied in. Later entries find the set filled and only insert themselves, so checking a
    // dictionary of n entries takes about n steps instead of n squared.
    if (seen.empty())
      for (auto it = begin; it != end; ++it)
        seen.insert({it->getName().getAsOpaquePointer(), true});
    // `second` is false when the key was present before, which is exactly the case of a repeated
    // name.
    return !seen.insert({nameAttr.getAsOpaquePointer(), true}).second;
  };
  auto parseElement = [&]() -> ParseResult {
    SMLoc nameLoc = getLoc();
    std::string name;
    if (getToken().is(Token::string))
      name = getToken().getStringValue();
    else if (getToken().isKeyword())
      name = getTokenSpelling().str();
    else
      return emitWrongTokenError("expected attribute name");
    // A quoted name can be empty, as in `{"" = 1}`; a keyword cannot.
    if (name.empty())
      return emitError(nameLoc, "expected valid attribute name");
    consumeToken();
    StringAttr nameAttr = StringAttr::get(getContext(), name);
    bool repeated = checkDuplicates && repeats(nameAttr);
    // Checked before the value is parsed, so the error points at the second occurrence of the name
    // and its value is never read.
    if (repeated || (isTaken && isTaken(nameAttr)))
      return emitError(nameLoc) << "attribute '" << name << "' occurs more than once in the attribute list";
    // A name without `=` stands for a unit attribute, so `{flag}` means the same as `{flag =
    // unit}`.
    Attribute value = UnitAttr::get(getContext());
    if (consumeIf(Token::equal)) {
      value = parseAttribute();
      if (!value)
        return failure();
    }
    attributes.push_back(NamedAttribute(nameAttr, value));
    // Pushed together with the entry, so the locations appended by this call line up one to one
    // with the attributes it appended.
    if (entryLocs)
      entryLocs->push_back(nameLoc);
    return success();
  };
  ParseResult result = parseCommaSeparatedList(Delimiter::Braces, parseElement, "in attribute dictionary");
  exitNesting();
  return result;
}

//===----------------------------------------------------------------------===//
// Dense and sparse elements, dense arrays
//===----------------------------------------------------------------------===//

namespace {
// A nested list of scalar tokens, `[[1, 2], [3, 4]]` or a lone scalar.
struct ElementsLiteral {
  // Keeps the raw token instead of a value: the element type is written after the closing `>`, so
  // conversion has to wait until the whole literal has been read.
  struct Element {
    Token token;
    bool negative;
  };
  // Flattened with the last dimension varying fastest: `[[1, 2], [3, 4]]` is stored as 1, 2, 3, 4
  // with shape {2, 2}.
  std::vector<Element> elements;
  tarn::SmallVector<int64_t, 4> shape;
  // A lone scalar has an empty shape and one element; it is exempt from the shape checks and
  // supplies the value for the whole type.
  bool isScalar = false;
  bool isEmpty = true; // `dense<>`
};

std::string formatShape(tarn::ArrayRef<int64_t> shape) {
  std::string text = "[";
  for (size_t i = 0; i < shape.size(); ++i)
    text += (i ? ", " : "") + std::to_string(shape[i]);
  return text + "]";
}
} // namespace

// Parses a literal list into `literal`, checking that sibling lists agree.
static ParseResult parseElementsLiteral(Parser &parser, ElementsLiteral &literal) {
  tarn::SmallVector<int64_t, 4> shape;
  bool first = true;
  // Recurses through its `self` parameter, as a lambda cannot name itself. Each list writes its
  // own length followed by the shape of its children. For `[[1, 2], [3, 4]]` both inner lists
  // yield {2}, the outer one counts 2 children, and the result is {2, 2}. A scalar leaves its
  // shape empty.
  auto parseList = [&](auto &self, tarn::SmallVectorImpl<int64_t> &listShape) -> ParseResult {
    if (parser.getToken().is(Token::l_square)) {
      if (parser.enterNesting())
        return failure();
      int64_t count = 0;
      tarn::SmallVector<int64_t, 4> childShape;
      bool firstChild = true;
      auto parseChild = [&]() -> ParseResult {
        tarn::SmallVector<int64_t, 4> thisShape;
        SMLoc loc = parser.getLoc();
        if (self(self, thisShape))
          return failure();
        // Siblings must have equal shapes, so `[[1, 2], [3]]` fails on {1} against {2}, and `[1,
        // [2]]` on {1} against {}. The separate flag is needed because an empty `childShape` may
        // mean either no child yet or a scalar child.
        if (!firstChild && tarn::ArrayRef<int64_t>(thisShape) != tarn::ArrayRef<int64_t>(childShape))
          return parser.emitError(loc, "tensor literal is invalid; ranks are not consistent between elements");
        childShape = thisShape;
        firstChild = false;
        ++count;
        return success();
      };
      ParseResult result = parser.parseCommaSeparatedList(Parser::Delimiter::Square, parseChild);
      parser.exitNesting();
      if (failed(result))
        return failure();
      listShape.push_back(count);
      listShape.append(childShape.begin(), childShape.end());
      return success();
    }
    bool negative = parser.consumeIf(Token::minus);
    const Token &tok = parser.getToken();
    if (!tok.isAny(Token::integer, Token::floatliteral, Token::string, Token::kw_true, Token::kw_false) ||
        (negative && tok.isAny(Token::string, Token::kw_true, Token::kw_false)))
      return parser.emitWrongTokenError("expected element literal of primitive type");
    // `tok` refers to the parser's current token, so it has to be copied into the list before
    // consumeToken() replaces it.
    literal.elements.push_back({tok, negative});
    parser.consumeToken();
    return success();
  };
  (void)first;
  literal.isEmpty = false;
  // Has to be decided before parseList runs, while the current token is still the first one of the
  // literal.
  literal.isScalar = parser.getToken().isNot(Token::l_square);
  if (parseList(parseList, shape))
    return failure();
  literal.shape = shape;
  return success();
}

// Converts the literal's elements to the element type of `type`.
static Attribute buildElementsAttr(Parser &parser, const ElementsLiteral &literal, ShapedType type, SMLoc loc) {
  // Does not compare shapes; callers do that first. A scalar literal arrives with a single
  // element, which is handed on as the only value for `type`. The element type selects the branch,
  // and one unsuitable token makes the whole attribute fail.
  Type elementType = type.getElementType();
  unsigned width = 0;
  IntegerType::SignednessSemantics signedness = IntegerType::Signless;
  if (getIntegerKind(elementType, width, signedness)) {
    // One-bit elements are handled apart because they may also be written `true` and `false`,
    // which wider integers reject.
    if (width == 1) {
      std::vector<char> bits;
      for (const ElementsLiteral::Element &element : literal.elements) {
        const Token &tok = element.token;
        SMLoc elementLoc = SMLoc::getFromPointer(tok.getLocPointer());
        if (tok.isAny(Token::kw_true, Token::kw_false)) {
          bits.push_back(tok.is(Token::kw_true));
          continue;
        }
        if (tok.isNot(Token::integer)) {
          (void)parser.emitError(elementLoc, "expected i1 elements: true, false, 0 or 1");
          return nullptr;
        }
        // For signless i1 the range is -1 to 1. Both 1 and -1 set the single bit, so each is
        // stored as true below.
        std::optional<tarn::APInt> value = getFittingIntegerTokenValue(tok, element.negative, 1, signedness);
        if (!value) {
          (void)parser.emitError(elementLoc, "integer constant out of range for attribute");
          return nullptr;
        }
        bits.push_back(!value->isZero());
      }
      // The bits are gathered as chars and copied because std::vector<bool> packs its elements and
      // offers no contiguous bool array for an ArrayRef to view.
      tarn::SmallVector<bool, 16> values(bits.begin(), bits.end());
      return DenseElementsAttr::get(type, tarn::ArrayRef<bool>(values));
    }
    std::vector<tarn::APInt> values;
    values.reserve(literal.elements.size());
    for (const ElementsLiteral::Element &element : literal.elements) {
      const Token &tok = element.token;
      SMLoc elementLoc = SMLoc::getFromPointer(tok.getLocPointer());
      if (tok.isNot(Token::integer)) {
        (void)parser.emitError(elementLoc, "expected integer elements, but parsed a non-integer literal");
        return nullptr;
      }
      std::optional<tarn::APInt> value = getFittingIntegerTokenValue(tok, element.negative, width, signedness);
      if (!value) {
        (void)parser.emitError(elementLoc, "integer constant out of range for attribute");
        return nullptr;
      }
      // The values are all brought to the element width, whatever width the digits of each token
      // produced.
      values.push_back(value->sextOrTrunc(width));
    }
    return DenseElementsAttr::get(type, tarn::ArrayRef<tarn::APInt>(values));
  }
  if (auto floatType = tarn::dyn_cast<FloatType>(elementType)) {
    std::vector<tarn::APFloat> values;
    values.reserve(literal.elements.size());
    for (const ElementsLiteral::Element &element : literal.elements) {
      const Token &tok = element.token;
      // Unlike a single float attribute, no `0x` spelling is demanded of integer tokens here; they
      // go to parseFloatFromToken as they are.
      if (!tok.isAny(Token::integer, Token::floatliteral)) {
        (void)parser.emitError(SMLoc::getFromPointer(tok.getLocPointer()), "expected floating point elements");
        return nullptr;
      }
      tarn::APFloat value(0.0);
      if (parser.parseFloatFromToken(tok, element.negative, floatType.getFloatSemantics(), value))
        return nullptr;
      values.push_back(value);
    }
    return DenseElementsAttr::get(type, tarn::ArrayRef<tarn::APFloat>(values));
  }
  // An empty list does not count as strings, so it falls through to the unsupported-type error
  // below.
  bool allStrings = !literal.elements.empty();
  for (const ElementsLiteral::Element &element : literal.elements)
    allStrings &= element.token.is(Token::string);
  if (allStrings) {
    // Owns the unescaped text that the StringRefs below point into. The views are made only after
    // the last push_back, since a reallocation would leave them dangling, and `storage` has to
    // outlive the call to get.
    std::vector<std::string> storage;
    storage.reserve(literal.elements.size());
    for (const ElementsLiteral::Element &element : literal.elements)
      storage.push_back(element.token.getStringValue());
    std::vector<StringRef> values(storage.begin(), storage.end());
    return DenseElementsAttr::get(type, tarn::ArrayRef<StringRef>(values));
  }
  parser.emitError(loc) << "dense elements of type " << elementType << " are not supported";
  return nullptr;
}

// The shaped type after `>`: `: T` when written, else the expected type.
static ShapedType parseElementsType(Parser &parser, Type expected, SMLoc typeLoc) {
  Type type = expected;
  if (parser.consumeIf(Token::colon)) {
    // The location moves to the written type, so the errors below point at it rather than at the
    // location the caller passed for an expected type.
    typeLoc = parser.getLoc();
    type = parser.parseType();
    if (!type)
      return nullptr;
  } else if (!type) {
    (void)parser.emitWrongTokenError("expected ':' and a shaped type after the elements literal");
    return nullptr;
  }
  auto shaped = tarn::dyn_cast<ShapedType>(type);
  if (!shaped) {
    parser.emitError(typeLoc) << "elements literal must be a shaped type, but found " << type;
    return nullptr;
  }
  // A dynamic dimension would leave the element count unknown, and the callers need it to compare
  // shapes and check bounds.
  if (!shaped.hasStaticShape()) {
    (void)parser.emitError(typeLoc, "elements literal type must have static shape");
    return nullptr;
  }
  return shaped;
}

Attribute Parser::parseDenseElementsAttr(Type type) {
  SMLoc loc = getLoc();
  consumeToken(Token::kw_dense);
  if (parseToken(Token::less, "expected '<' after 'dense'"))
    return nullptr;
  ElementsLiteral literal;
  // For `dense<>` the literal is not parsed at all, so `isEmpty` keeps its initial true.
  if (getToken().isNot(Token::greater) && parseElementsLiteral(*this, literal))
    return nullptr;
  if (parseToken(Token::greater, "expected '>' to close the elements literal"))
    return nullptr;
  ShapedType shaped = parseElementsType(*this, type, getLoc());
  if (!shaped)
    return nullptr;
  int64_t numElements = shaped.getNumElements();
  // Covers `dense<>` as well as lists without scalars such as `dense<[]>`. Only the element count
  // is compared here, not the shape: `[]` has shape {0}, yet it is accepted for a type of shape
  // 0x3, which also has no elements.
  if (literal.isEmpty || literal.elements.empty()) {
    if (numElements != 0) {
      emitError(loc) << "empty elements literal does not match type " << Type(shaped);
      return nullptr;
    }
    return DenseElementsAttr::get(shaped, tarn::ArrayRef<Attribute>());
  }
  // A list must match the type's shape exactly, not just in element count: `[1, 2, 3, 4]` does not
  // fit a 2x2 type. A scalar skips the test and fits every shape.
  if (!literal.isScalar && tarn::ArrayRef<int64_t>(literal.shape) != shaped.getShape()) {
    emitError(loc) << "inferred shape of elements literal (" << formatShape(literal.shape) << ") does not match type ("
                   << formatShape(shaped.getShape()) << ")";
    return nullptr;
  }
  return buildElementsAttr(*this, literal, shaped, loc);
}

// sparse<indices, values> : T, where indices is an N x rank list.
Attribute Parser::parseSparseElementsAttr(Type type) {
  consumeToken(Token::kw_sparse);
  if (parseToken(Token::less, "expected '<' after 'sparse'"))
    return nullptr;
  ElementsLiteral indices, values;
  SMLoc indicesLoc = getLoc();
  if (parseElementsLiteral(*this, indices) || parseToken(Token::comma, "expected ','"))
    return nullptr;
  SMLoc valuesLoc = getLoc();
  if (parseElementsLiteral(*this, values) || parseToken(Token::greater, "expected '>'"))
    return nullptr;
  ShapedType shaped = parseElementsType(*this, type, getLoc());
  if (!shaped)
    return nullptr;
  int64_t rank = shaped.getRank();
  // The flat list holds `rank` coordinates per entry, so four numbers at rank 2 make two entries.
  // The divisor is at least 1 so that a rank of 0 does not divide by zero.
  int64_t count = indices.elements.empty() ? 0 : int64_t(indices.elements.size()) / std::max<int64_t>(rank, 1);
  // The shape must be {N, rank}. A literal without any scalars may deviate, so `[]` with shape {0}
  // passes as zero entries.
  if (indices.isScalar || indices.shape.size() != 2 || indices.shape[1] != rank) {
    if (!indices.elements.empty()) {
      emitError(indicesLoc) << "sparse indices must be a list of " << rank << "-element index lists";
      return nullptr;
    }
  }
  // The indices are converted like an ordinary dense i64 literal of shape {count, rank}, so
  // non-integer tokens and oversized values are reported by buildElementsAttr.
  auto indexType = RankedTensorType::get({count, rank}, builder.getI64Type());
  Attribute indicesAttr = buildElementsAttr(*this, indices, tarn::cast<ShapedType>(Type(indexType)), indicesLoc);
  if (!indicesAttr)
    return nullptr;
  // Each listed index names an element of the shape, coordinate by
  // coordinate.
  auto indexValues = tarn::cast<DenseIntElementsAttr>(indicesAttr);
  tarn::ArrayRef<int64_t> shape = shaped.getShape();
  // Coordinate `d` of entry `n` sits at `n * rank + d` in the flat list: at rank 2 the second
  // entry occupies positions 2 and 3. The first coordinate that is negative or not below its
  // dimension ends the parse, and the message prints the whole index.
  for (int64_t n = 0; n < count; ++n) {
    for (int64_t d = 0; d < rank; ++d) {
      int64_t index = indexValues.getElementAPInt(n * rank + d).getSExtValue();
      if (index >= 0 && index < shape[size_t(d)])
        continue;
      InFlightDiagnostic diag = emitError(indicesLoc);
      diag << "sparse index [";
      for (int64_t k = 0; k < rank; ++k)
        diag << (k ? ", " : "") << indexValues.getElementAPInt(n * rank + k).getSExtValue();
      diag << "] lies outside the shape " << formatShape(shape);
      return nullptr;
    }
  }
  // A list must supply one value per index entry, while a lone scalar is accepted for any number
  // of entries.
  if (!values.isScalar && (values.shape.size() != 1 || values.shape[0] != count)) {
    emitError(valuesLoc) << "expected " << count << " sparse values";
    return nullptr;
  }
  // The values form a one-dimensional tensor of their own, with the element type of the full type
  // but not its shape.
  auto valuesType = RankedTensorType::get({count}, shaped.getElementType());
  Attribute valuesAttr = buildElementsAttr(*this, values, tarn::cast<ShapedType>(Type(valuesType)), valuesLoc);
  if (!valuesAttr)
    return nullptr;
  return SparseElementsAttr::get(shaped, tarn::cast<DenseElementsAttr>(indicesAttr),
                                 tarn::cast<DenseElementsAttr>(valuesAttr));
}

// Converts the collected tokens to the C++ type `T`, which also selects the DenseArrayAttrImpl
// that is built. `T` has to correspond to the parsed element type; parseDenseArrayAttr makes that
// choice.
template <typename T>
static Attribute buildDenseArray(Parser &parser, const std::vector<ElementsLiteral::Element> &elements) {
  tarn::SmallVector<T, 8> values;
  for (const ElementsLiteral::Element &element : elements) {
    const Token &tok = element.token;
    SMLoc loc = SMLoc::getFromPointer(tok.getLocPointer());
    // Only bool takes the keywords. For the other types they fall through to the checks below and
    // are reported as not being numbers.
    if constexpr (std::is_same_v<T, bool>) {
      if (tok.isAny(Token::kw_true, Token::kw_false)) {
        values.push_back(tok.is(Token::kw_true));
        continue;
      }
    }
    if constexpr (std::is_floating_point_v<T>) {
      tarn::APFloat value(0.0);
      // The semantics match `T`, so that the conversion further down reads a float out of a single
      // and a double out of a double precision value.
      const tarn::fltSemantics &semantics =
          std::is_same_v<T, float> ? tarn::APFloat::IEEEsingle() : tarn::APFloat::IEEEdouble();
      if (!tok.isAny(Token::integer, Token::floatliteral)) {
        (void)parser.emitError(loc, "expected floating point value");
        return nullptr;
      }
      if (parser.parseFloatFromToken(tok, element.negative, semantics, value))
        return nullptr;
      values.push_back(std::is_same_v<T, float> ? T(value.convertToFloat()) : T(value.convertToDouble()));
    } else {
      if (tok.isNot(Token::integer)) {
        (void)parser.emitError(loc, "expected integer value");
        return nullptr;
      }
      // A bool occupies a byte but stands for i1, so its width is 1 and not derived from sizeof.
      constexpr unsigned width = std::is_same_v<T, bool> ? 1 : sizeof(T) * 8;
      std::optional<tarn::APInt> value = getFittingIntegerTokenValue(tok, element.negative, width, IntegerType::Signless);
      if (!value) {
        (void)parser.emitError(loc, "integer constant out of range for attribute");
        return nullptr;
      }
      // Signless values above the signed maximum wrap: 255 for int8_t is stored as -1, with the
      // same bits. For bool, the one-bit value 1 sign-extends to -1, which converts to true.
      values.push_back(T(value->sextOrTrunc(width).getSExtValue()));
    }
  }
  return detail::DenseArrayAttrImpl<T>::get(parser.getContext(), tarn::ArrayRef<T>(values));
}

// array<i32: 1, 2, 3> or array<i32>.
Attribute Parser::parseDenseArrayAttr() {
  consumeToken(Token::kw_array);
  if (parseToken(Token::less, "expected '<' after 'array'"))
    return nullptr;
  // Kept for the unsupported-type error, which is emitted only after the whole array has been
  // read.
  SMLoc typeLoc = getLoc();
  Type elementType = parseType();
  if (!elementType)
    return nullptr;
  std::vector<ElementsLiteral::Element> elements;
  // Without a colon the list stays empty, which is how `array<i32>` denotes an array of no
  // elements.
  if (consumeIf(Token::colon)) {
    auto parseElement = [&]() -> ParseResult {
      bool negative = consumeIf(Token::minus);
      if (!getToken().isAny(Token::integer, Token::floatliteral, Token::kw_true, Token::kw_false))
        return emitWrongTokenError("expected integer or float value");
      // The sign is accepted before any element here, even a keyword; whether the token suits the
      // element type is decided in buildDenseArray.
      elements.push_back({getToken(), negative});
      consumeToken();
      return success();
    };
    if (parseCommaSeparatedList(Delimiter::None, parseElement))
      return nullptr;
  }
  if (parseToken(Token::greater, "expected '>' to close the array"))
    return nullptr;
  // Only signless i1, i8, i16, i32 and i64 as well as f32 and f64 have a matching C++ type.
  // Others, such as `si32` or `index`, reach the error at the end.
  if (elementType.isSignlessInteger(1))
    return buildDenseArray<bool>(*this, elements);
  if (elementType.isSignlessInteger(8))
    return buildDenseArray<int8_t>(*this, elements);
  if (elementType.isSignlessInteger(16))
    return buildDenseArray<int16_t>(*this, elements);
  if (elementType.isSignlessInteger(32))
    return buildDenseArray<int32_t>(*this, elements);
  if (elementType.isSignlessInteger(64))
    return buildDenseArray<int64_t>(*this, elements);
  if (elementType.isF32())
    return buildDenseArray<float>(*this, elements);
  if (elementType.isF64())
    return buildDenseArray<double>(*this, elements);
  emitError(typeLoc) << "unsupported element type " << elementType << " for a dense array";
  return nullptr;
}

//===----------------------------------------------------------------------===//
// Dialect attributes and aliases
//===----------------------------------------------------------------------===//

Attribute Parser::parseExtendedAttr(Type type, bool allowTrailingType) {
  // With no expected type, `: T` after the body goes to the hook.
  Type attrType = type;
  // Reads `: T` only if no type was expected and the caller allows it; otherwise it succeeds
  // without touching the colon. It writes `attrType`, which the hook's lambda captures by
  // reference, so the hook sees the type only if this has run first.
  auto parseTrailingType = [&]() -> ParseResult {
    if (attrType || !allowTrailingType || !consumeIf(Token::colon))
      return success();
    attrType = parseType();
    return success(bool(attrType));
  };
  return parseExtendedSymbol<Attribute>(state.attributeAliases, parseTrailingType,
                                        [&](Dialect &dialect, DialectAsmParser &parser) {
                                          return dialect.parseAttribute(parser, attrType);
                                        });
}

// Uses the same alias table that parseExtendedAttr passes on, which is how a name defined here can
// be used as an attribute later. The value is parsed without an expected type, so a bare integer
// gets the i64 default.
ParseResult Parser::parseAttributeAliasDef() {
  return parseAliasDef<Attribute>(state.attributeAliases, "attribute", [&] { return parseAttribute(); });
}

//===----------------------------------------------------------------------===//
// Locations
//===----------------------------------------------------------------------===//

ParseResult Parser::parseLocation(LocationAttr &location) {
  // Requires the current token to be `loc`. This handles the keyword and the parentheses; what
  // stands between them belongs to parseLocationInstance.
  consumeToken(Token::kw_loc);
  if (parseToken(Token::l_paren, "expected '(' in location") || parseLocationInstance(location))
    return failure();
  return parseToken(Token::r_paren, "expected ')' in location");
}

// Parses a location without the surrounding `loc(...)`. It calls itself for the parts of a fused
// location, which are therefore written bare, as in `fused["a":1:2, unknown]`.
ParseResult Parser::parseLocationInstance(LocationAttr &location) {
  VEXOContext *ctx = getContext();
  if (getToken().is(Token::kw_unknown)) {
    consumeToken();
    location = UnknownLoc::get(ctx);
    return success();
  }
  if (getToken().is(Token::string)) {
    std::string filename = getToken().getStringValue();
    consumeToken();
    if (parseToken(Token::colon, "expected ':' after the file name in a location"))
      return failure();
    // A token of another kind and a number above 4294967295 both end in the same error, so the
    // later casts to unsigned lose nothing. The column below follows the same rule.
    std::optional<uint64_t> line = getToken().is(Token::integer) ? getToken().getUInt64IntegerValue() : std::nullopt;
    if (!line || *line > UINT32_MAX)
      return emitWrongTokenError("expected line number in a location");
    consumeToken();
    if (parseToken(Token::colon, "expected ':' after the line number in a location"))
      return failure();
    std::optional<uint64_t> column =
        getToken().is(Token::integer) ? getToken().getUInt64IntegerValue() : std::nullopt;
    if (!column || *column > UINT32_MAX)
      return emitWrongTokenError("expected column number in a location");
    consumeToken();
    location = FileLineColLoc::get(ctx, filename, unsigned(*line), unsigned(*column));
    return success();
  }
  if (getToken().is(Token::kw_fused)) {
    consumeToken();
    // Stays null when no `<...>` follows `fused`, and is passed to FusedLoc::get in that state.
    Attribute metadata;
    if (consumeIf(Token::less)) {
      metadata = parseAttribute();
      if (!metadata || parseToken(Token::greater, "expected '>' after fused location metadata"))
        return failure();
    }
    // Entered only after the metadata, so the early returns above need no exitNesting(). From here
    // on the list is parsed and the level left before the result is tested.
    if (enterNesting())
      return failure();
    tarn::SmallVector<Location, 4> locations;
    auto parseElement = [&]() -> ParseResult {
      LocationAttr element;
      if (parseLocationInstance(element))
        return failure();
      locations.push_back(element);
      return success();
    };
    ParseResult result = parseCommaSeparatedList(Delimiter::Square, parseElement, "in fused location");
    exitNesting();
    if (failed(result))
      return failure();
    location = LocationAttr(FusedLoc::get(ctx, locations, metadata));
    return success();
  }
  // A `#` name goes through the general attribute parser and may yield any attribute, so its kind
  // is checked before it is treated as a location. The start is saved first so that the error
  // points at the name.
  if (getToken().is(Token::hash_identifier)) {
    SMLoc loc = getLoc();
    Attribute attr = parseAttribute();
    if (!attr)
      return failure();
    if (!LocationAttr::classof(attr))
      return emitError(loc, "expected location, but found another attribute");
    location = LocationAttr(attr.getImpl());
    return success();
  }
  return emitWrongTokenError("expected location instance");
}

// A missing `loc` is success and leaves `location` as it was, so callers tell the two cases apart
// by whether the optional holds a value.
ParseResult Parser::parseOptionalLocationSpecifier(std::optional<Location> &location) {
  if (getToken().isNot(Token::kw_loc))
    return success();
  LocationAttr loc;
  if (parseLocation(loc))
    return failure();
  // Assigned only after a successful parse; on failure the caller's optional is unchanged.
  location = Location(loc);
  return success();
}
