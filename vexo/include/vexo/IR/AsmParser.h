// The parser interfaces that dialects and operations read their custom
// syntax with: AsmParser (types, attributes, keywords, punctuation, lists),
// DialectAsmParser (handed to a dialect's type and attribute hooks) and
// OpAsmParser (handed to an op's `parse`, adding SSA operands, regions and
// successors), plus FieldParser and KeywordSwitch.
//
// A required form (`parseX`) reports an error at the current token when the
// input does not match; an optional form (`parseOptionalX`) only says
// whether it matched. Messages that dialect code relies on are fixed:
// "expected valid keyword", "expected valid keyword or string", "expected
// integer value", "integer value too large", "expected valid '@'-identifier
// for symbol name", "invalid kind of attribute specified", "invalid kind of
// type specified: expected builtin.vector, but found 'f32'" and "number of
// operands and types do not match: got N operands and M types".
//
// Integer literals read as attributes take the expected type, or i64 when
// there is none (float literals f64); `true` and `false` are i1 BoolAttrs.
#ifndef VEXO_IR_ASMPARSER_H
#define VEXO_IR_ASMPARSER_H

#include "vexo/IR/Attributes.h"
#include "vexo/IR/Block.h"
#include "vexo/IR/BuiltinAttributes.h"
#include "vexo/IR/Diagnostics.h"
#include "vexo/IR/Location.h"
#include "vexo/IR/OperationSupport.h"
#include "vexo/IR/Types.h"

#include "tarn/APInt.h"
#include "tarn/ArrayRef.h"
#include "tarn/LogicalResult.h"
#include "tarn/STLExtras.h"
#include "tarn/SmallVector.h"
#include "tarn/SourceMgr.h"
#include "tarn/StringRef.h"
#include "tarn/Twine.h"

#include <climits>
#include <cstdint>
#include <optional>
#include <string>
#include <type_traits>

namespace tarn {
class APFloat;
struct fltSemantics;
} // namespace tarn

namespace vexo {
class Builder;
class Region;

namespace detail {
class Parser;
class OperationParser;
} // namespace detail

class AsmParser {
public:
  using ParseResult = tarn::ParseResult;
  using OptionalParseResult = tarn::OptionalParseResult;
  using SMLoc = tarn::SMLoc;

  // The brackets around a list. The optional forms accept an absent list.
  enum class Delimiter {
    None,
    Paren,
    Square,
    LessGreater,
    Braces,
    OptionalParen,
    OptionalSquare,
    OptionalLessGreater,
    OptionalBraces,
  };

  AsmParser(detail::Parser &initImpl, SMLoc initNameLoc) : impl(initImpl), nameLoc(initNameLoc) {}
  AsmParser(const AsmParser &) = delete;
  AsmParser &operator=(const AsmParser &) = delete;

  //===--------------------------------------------------------------------===//
  // Context, positions and errors
  //===--------------------------------------------------------------------===//

  VEXOContext *getContext() const;
  Builder &getBuilder() const;
  // The start of the current token.
  SMLoc getCurrentLocation();
  // The op name, or the start of the dialect type or attribute being read.
  SMLoc getNameLoc() const { return nameLoc; }
  InFlightDiagnostic emitError(SMLoc loc, const tarn::Twine &message = {});
  // The file:line:column location of `loc`.
  Location getEncodedSourceLoc(SMLoc loc);

  //===--------------------------------------------------------------------===//
  // Punctuation: "expected '<'" and the like
  //===--------------------------------------------------------------------===//

#define VEXO_ASM_PUNCTUATION(X)                                                                                  \
  X(Arrow, "->")                                                                                                 \
  X(Colon, ":")                                                                                                  \
  X(Comma, ",")                                                                                                  \
  X(Ellipsis, "...")                                                                                             \
  X(Equal, "=")                                                                                                  \
  X(Greater, ">")                                                                                                \
  X(LBrace, "{")                                                                                                 \
  X(LParen, "(")                                                                                                 \
  X(LSquare, "[")                                                                                                \
  X(Less, "<")                                                                                                   \
  X(Minus, "-")                                                                                                  \
  X(Plus, "+")                                                                                                   \
  X(Question, "?")                                                                                               \
  X(RBrace, "}")                                                                                                 \
  X(RParen, ")")                                                                                                 \
  X(RSquare, "]")                                                                                                \
  X(Star, "*")                                                                                                   \
  X(VerticalBar, "|")
// For each: `parseX` reads it ("expected 'X'" otherwise), `parseOptionalX`
// reads it if it comes next, `isAtX` tells whether it comes next without
// reading it.
#define VEXO_DECLARE_PUNCTUATION(NAME, SPELLING)                                                                 \
  ParseResult parse##NAME();                                                                                     \
  ParseResult parseOptional##NAME();                                                                             \
  bool isAt##NAME();
  VEXO_ASM_PUNCTUATION(VEXO_DECLARE_PUNCTUATION)
#undef VEXO_DECLARE_PUNCTUATION

  //===--------------------------------------------------------------------===//
  // Keywords and strings
  //===--------------------------------------------------------------------===//

  // Any bare identifier: "expected valid keyword".
  ParseResult parseKeyword(tarn::StringRef *keyword);
  // Exactly `keyword`: "expected '<keyword>'" followed by `message`.
  ParseResult parseKeyword(tarn::StringRef keyword, const tarn::Twine &message = {});
  ParseResult parseOptionalKeyword(tarn::StringRef keyword);
  ParseResult parseOptionalKeyword(tarn::StringRef *keyword);
  // A keyword that is one of `allowed`.
  ParseResult parseOptionalKeyword(tarn::StringRef *keyword, tarn::ArrayRef<tarn::StringRef> allowed);
  // A keyword, or a string giving its contents: "expected valid keyword or
  // string".
  ParseResult parseKeywordOrString(std::string *result);
  ParseResult parseOptionalKeywordOrString(std::string *result);
  ParseResult parseString(std::string *string);
  ParseResult parseOptionalString(std::string *string);

  //===--------------------------------------------------------------------===//
  // Numbers
  //===--------------------------------------------------------------------===//

  // An integer that fits in IntT: "expected integer value", "integer value
  // too large". A bool also takes `true` and `false`.
  template <typename IntT> ParseResult parseInteger(IntT &result) {
    SMLoc loc = getCurrentLocation();
    OptionalParseResult parsed = parseOptionalInteger(result);
    if (!parsed.has_value())
      return emitError(loc, "expected integer value");
    return *parsed;
  }
  template <typename IntT> OptionalParseResult parseOptionalInteger(IntT &result) {
    static_assert(std::is_integral_v<IntT>, "parseOptionalInteger needs an integer type");
    SMLoc loc = getCurrentLocation();
    if constexpr (std::is_same_v<IntT, bool>) {
      if (succeeded(parseOptionalKeyword("true"))) {
        result = true;
        return tarn::success();
      }
      if (succeeded(parseOptionalKeyword("false"))) {
        result = false;
        return tarn::success();
      }
    }
    tarn::APInt value;
    OptionalParseResult parsed = parseOptionalInteger(value);
    if (!parsed.has_value() || failed(*parsed))
      return parsed;
    constexpr unsigned width = std::is_same_v<IntT, bool> ? 1 : sizeof(IntT) * CHAR_BIT;
    bool fits = std::is_signed_v<IntT> ? value.isSignedIntN(width) : !value.isNegative() && value.isIntN(width);
    if (!fits) {
      ParseResult error = emitError(loc, "integer value too large");
      return error;
    }
    result = IntT(value.getSExtValue());
    return tarn::success();
  }
  // An integer with an optional `-`, as a signed value wide enough for it.
  OptionalParseResult parseOptionalInteger(tarn::APInt &result);
  // A float literal, an integer or a hexadecimal bit pattern.
  ParseResult parseFloat(double &result);
  ParseResult parseFloat(const tarn::fltSemantics &semantics, tarn::APFloat &result);

  //===--------------------------------------------------------------------===//
  // Types
  //===--------------------------------------------------------------------===//

  ParseResult parseType(Type &result);
  OptionalParseResult parseOptionalType(Type &result);
  ParseResult parseColonType(Type &result);
  // A type of class TypeT: "invalid kind of type specified: expected
  // builtin.vector, but found 'f32'", at the type.
  template <typename TypeT> ParseResult parseType(TypeT &result) {
    SMLoc loc = getCurrentLocation();
    Type type;
    if (parseType(type))
      return tarn::failure();
    result = tarn::dyn_cast<TypeT>(type);
    if (!result)
      return emitWrongTypeKind(loc, getTypeClassName<TypeT>(), type);
    return tarn::success();
  }
  template <typename TypeT> ParseResult parseColonType(TypeT &result) {
    if (parseColon())
      return tarn::failure();
    return parseType(result);
  }
  // Zero or more comma-separated types; zero when the next token cannot
  // start a type.
  ParseResult parseTypeList(tarn::SmallVectorImpl<Type> &result);
  ParseResult parseColonTypeList(tarn::SmallVectorImpl<Type> &result);
  ParseResult parseOptionalColonTypeList(tarn::SmallVectorImpl<Type> &result);
  // `-> T` or `-> (T, ...)`.
  ParseResult parseArrowTypeList(tarn::SmallVectorImpl<Type> &result);
  ParseResult parseOptionalArrowTypeList(tarn::SmallVectorImpl<Type> &result);
  // `T` or `(T, ...)`, as the results of a function type.
  ParseResult parseFunctionResultTypes(tarn::SmallVectorImpl<Type> &result);
  // A dialect type in its stripped form (no `!ns.`) when TypeT is, or a full
  // type otherwise.
  template <typename TypeT> ParseResult parseCustomTypeWithFallback(TypeT &result) {
    SMLoc loc = getCurrentLocation();
    constexpr bool hasStrippedForm = requires(AsmParser &parser) { TypeT::parse(parser); };
    if (!hasStrippedForm || startsFullType()) {
      Type type;
      if (parseType(type))
        return tarn::failure();
      result = tarn::dyn_cast<TypeT>(type);
      if (!result)
        return emitWrongTypeKind(loc, getTypeClassName<TypeT>(), type);
      return tarn::success();
    }
    if constexpr (hasStrippedForm)
      result = tarn::dyn_cast_or_null<TypeT>(TypeT::parse(*this));
    return tarn::success(bool(result));
  }

  // Dimensions `4x?x8x`: integers, or `?` for kDynamic, each followed by an
  // `x` (glued or spaced); stops at the first other token and may read
  // nothing. Without `withTrailingX` the last dimension has no `x`.
  ParseResult parseDimensionList(tarn::SmallVectorImpl<int64_t> &dimensions, bool allowDynamic = true,
                                 bool withTrailingX = true);
  // The `x` between dimensions, also when glued to the next token.
  ParseResult parseXInDimensionList();

  // Marks `type` as being parsed until the reset is destroyed; fails when
  // the same type is already being parsed further out (a cyclic type).
  class CyclicParseReset {
  public:
    explicit CyclicParseReset(AsmParser *initParser) : parser(initParser) {}
    CyclicParseReset(CyclicParseReset &&other) noexcept : parser(other.parser) { other.parser = nullptr; }
    CyclicParseReset(const CyclicParseReset &) = delete;
    CyclicParseReset &operator=(const CyclicParseReset &) = delete;
    CyclicParseReset &operator=(CyclicParseReset &&) = delete;
    ~CyclicParseReset() {
      if (parser)
        parser->popCyclicParse();
    }

  private:
    AsmParser *parser;
  };
  tarn::FailureOr<CyclicParseReset> tryStartCyclicParse(Type type);

  //===--------------------------------------------------------------------===//
  // Attributes
  //===--------------------------------------------------------------------===//

  ParseResult parseAttribute(Attribute &result, Type type = {});
  // Parses and appends `name = attr` to `attrs`.
  ParseResult parseAttribute(Attribute &result, Type type, tarn::StringRef name, NamedAttrList &attrs);
  ParseResult parseAttribute(Attribute &result, tarn::StringRef name, NamedAttrList &attrs) {
    return parseAttribute(result, Type(), name, attrs);
  }
  // The same with the name already interned (an op's cached attribute
  // name), which saves looking it up again for every op.
  ParseResult parseAttribute(Attribute &result, Type type, StringAttr name, NamedAttrList &attrs);
  // An attribute of class AttrT: "invalid kind of attribute specified", at
  // the start of the attribute.
  template <typename AttrT> ParseResult parseAttribute(AttrT &result, Type type = {}) {
    SMLoc loc = getCurrentLocation();
    Attribute attr;
    if (parseAttribute(attr, type))
      return tarn::failure();
    return castParsedAttribute(attr, loc, result);
  }
  // `attr` as an AttrT in `result`, else "invalid kind of attribute
  // specified" at `loc`.
  template <typename AttrT> ParseResult castParsedAttribute(Attribute attr, SMLoc loc, AttrT &result) {
    result = tarn::dyn_cast<AttrT>(attr);
    if (!result)
      return emitError(loc, "invalid kind of attribute specified");
    return tarn::success();
  }
  template <typename AttrT>
  ParseResult parseAttribute(AttrT &result, Type type, tarn::StringRef name, NamedAttrList &attrs) {
    if (parseAttribute(result, type))
      return tarn::failure();
    attrs.append(name, result);
    return tarn::success();
  }
  template <typename AttrT> ParseResult parseAttribute(AttrT &result, tarn::StringRef name, NamedAttrList &attrs) {
    return parseAttribute(result, Type(), name, attrs);
  }

  OptionalParseResult parseOptionalAttribute(Attribute &result, Type type = {});
  OptionalParseResult parseOptionalAttribute(ArrayAttr &result, Type type = {});
  OptionalParseResult parseOptionalAttribute(StringAttr &result, Type type = {});
  template <typename AttrT>
  OptionalParseResult parseOptionalAttribute(AttrT &result, Type type, tarn::StringRef name, NamedAttrList &attrs) {
    OptionalParseResult parsed = parseOptionalAttribute(result, type);
    if (parsed.has_value() && succeeded(*parsed))
      attrs.append(name, result);
    return parsed;
  }

  // `#...` or an alias: a full attribute that must be an AttrT ("invalid
  // kind of attribute specified" at its start); anything else is read by
  // `AttrT::parse(parser, type)` as the stripped body.
  template <typename AttrT> ParseResult parseCustomAttributeWithFallback(AttrT &result, Type type = {}) {
    SMLoc loc = getCurrentLocation();
    constexpr bool hasStrippedForm = requires(AsmParser &parser) { AttrT::parse(parser, type); };
    if (!hasStrippedForm || startsFullDialectAttribute()) {
      Attribute attr;
      if (parseCustomAttributeFullForm(attr, type))
        return tarn::failure();
      return castParsedAttribute(attr, loc, result);
    }
    Attribute attr;
    if constexpr (hasStrippedForm)
      attr = AttrT::parse(*this, type);
    if (!attr)
      return tarn::failure();
    return castParsedAttribute(attr, loc, result);
  }
  template <typename AttrT>
  ParseResult parseCustomAttributeWithFallback(AttrT &result, Type type, tarn::StringRef name, NamedAttrList &attrs) {
    if (parseCustomAttributeWithFallback(result, type))
      return tarn::failure();
    attrs.append(name, result);
    return tarn::success();
  }

  // `{name = value, flag, ...}` appended as written, or nothing.
  ParseResult parseOptionalAttrDict(NamedAttrList &result);
  // `attributes {...}`, or nothing.
  ParseResult parseOptionalAttrDictWithKeyword(NamedAttrList &result);
  // The attribute dictionary that ends an op's custom form, appended to
  // `state.attributes`. Each name is given once: an entry that repeats an
  // earlier one, or names an attribute that the syntax before it has set
  // (in `state.attributes` or as an inherent attribute in the state's
  // properties), is refused at the entry with "attribute 'x' occurs more
  // than once in the attribute list", so that the dictionary cannot
  // silently replace what the syntax said. An entry naming an inherent
  // attribute that the syntax after the dictionary sets is refused the same
  // way, at the entry, once the op's syntax has been read (see
  // `checkAttrDictEntriesNotRepeated`): the rule holds whatever the order
  // of dictionary and attribute in the syntax.
  ParseResult parseOptionalAttrDict(OperationState &state);
  ParseResult parseOptionalAttrDictWithKeyword(OperationState &state);
  // Run by the op parser after an op's `parse` hook succeeded: fails with
  // "attribute 'x' occurs more than once in the attribute list", at the
  // entry, when an inherent attribute that a dictionary of
  // `parseOptionalAttrDict(state)` gave is also held by the properties or
  // given once more in `state.attributes`. An entry that the hook took out
  // of `state.attributes` (to store it itself) is not a repeat.
  ParseResult checkAttrDictEntriesNotRepeated(const OperationState &state);

  // `@name` or `@"quoted name"`: "expected valid '@'-identifier for symbol
  // name".
  ParseResult parseSymbolName(StringAttr &result);
  ParseResult parseSymbolName(StringAttr &result, tarn::StringRef attrName, NamedAttrList &attrs);
  ParseResult parseOptionalSymbolName(StringAttr &result);
  ParseResult parseOptionalSymbolName(StringAttr &result, tarn::StringRef attrName, NamedAttrList &attrs);

  //===--------------------------------------------------------------------===//
  // Lists
  //===--------------------------------------------------------------------===//

  // Elements separated by commas inside `delimiter`. A delimited list may be
  // empty; an undelimited one has at least one element. A missing closing
  // bracket reports "expected ',' or ']'" followed by " " and `context`.
  ParseResult parseCommaSeparatedList(Delimiter delimiter, tarn::function_ref<ParseResult()> parseElement,
                                      tarn::StringRef context = {});
  ParseResult parseCommaSeparatedList(tarn::function_ref<ParseResult()> parseElement) {
    return parseCommaSeparatedList(Delimiter::None, parseElement);
  }

  detail::Parser &getImpl() const { return impl; }

protected:
  // What `parseCustom...WithFallback` treats as a full form.
  bool startsFullDialectAttribute();
  bool startsFullType();
  ParseResult parseCustomAttributeFullForm(Attribute &result, Type type);
  InFlightDiagnostic emitWrongTypeKind(SMLoc loc, tarn::StringRef expectedClass, Type found);
  template <typename TypeT> static tarn::StringRef getTypeClassName() {
    if constexpr (requires { TypeT::name; })
      return TypeT::name;
    else
      return "type";
  }
  void popCyclicParse();

  detail::Parser &impl;
  SMLoc nameLoc;
  // The entries of the op's attribute dictionary that name an inherent
  // attribute, with where they stand, for `checkAttrDictEntriesNotRepeated`.
  tarn::SmallVector<std::pair<StringAttr, SMLoc>, 1> inherentDictEntries;
};

// The parser handed to a dialect's `parseType` and `parseAttribute` hooks,
// positioned after `!ns.` or `#ns.`.
class DialectAsmParser : public AsmParser {
public:
  using AsmParser::AsmParser;
  // The whole text of the dialect type or attribute, `!ns.` excluded.
  tarn::StringRef getFullSymbolSpec() const { return fullSpec; }
  void setFullSymbolSpec(tarn::StringRef spec) { fullSpec = spec; }

private:
  tarn::StringRef fullSpec;
};

// The parser handed to an op's `parse` hook.
class OpAsmParser : public AsmParser {
public:
  // An SSA use before its type is known: `%name` or `%name#number`.
  struct UnresolvedOperand {
    SMLoc location;
    tarn::StringRef name;
    unsigned number = 0;
    // N + 1 when the parser read `name` as `%N` or as a hint without digits
    // and a number `%vN` (digits, no leading zero), so that it need not read
    // the digits again; ~0u when it read another name; 0 when not known.
    unsigned numberedName = 0;
  };
  // A region or function argument: `%name: type {attrs} loc(...)`.
  struct Argument {
    UnresolvedOperand ssaName;
    Type type;
    DictionaryAttr attrs;
    std::optional<Location> sourceLoc;
  };

  OpAsmParser(detail::OperationParser &parser, SMLoc nameLoc, unsigned numResults);

  // The number of results bound by the op being parsed (`%0:2 = ...`).
  unsigned getNumResults() const { return numResults; }

  //===--------------------------------------------------------------------===//
  // Operands
  //===--------------------------------------------------------------------===//

  // "expected SSA operand".
  ParseResult parseOperand(UnresolvedOperand &result, bool allowResultNumber = true);
  OptionalParseResult parseOptionalOperand(UnresolvedOperand &result, bool allowResultNumber = true);
  // Undelimited: zero or more, stopping at a token that is not `%`.
  ParseResult parseOperandList(tarn::SmallVectorImpl<UnresolvedOperand> &result,
                               Delimiter delimiter = Delimiter::None, bool allowResultNumber = true,
                               int requiredOperandCount = -1);
  ParseResult parseOperandList(tarn::SmallVectorImpl<UnresolvedOperand> &result, int requiredOperandCount,
                               Delimiter delimiter = Delimiter::None) {
    return parseOperandList(result, delimiter, true, requiredOperandCount);
  }
  ParseResult parseTrailingOperandList(tarn::SmallVectorImpl<UnresolvedOperand> &result,
                                       Delimiter delimiter = Delimiter::None);

  // "use of undeclared SSA value name", "use of value '%x' expects different
  // type than prior uses: 'i32' vs 'f32'".
  ParseResult resolveOperand(const UnresolvedOperand &operand, Type type, tarn::SmallVectorImpl<Value> &result);
  // One type for all operands; no count check.
  ParseResult resolveOperands(tarn::ArrayRef<UnresolvedOperand> operands, Type type,
                              tarn::SmallVectorImpl<Value> &result);
  // One type per operand: "number of operands and types do not match: got N
  // operands and M types" at `loc`.
  ParseResult resolveOperands(tarn::ArrayRef<UnresolvedOperand> operands, TypeRange types, SMLoc loc,
                              tarn::SmallVectorImpl<Value> &result);
  template <typename Operands, typename Types>
    requires(!std::is_convertible_v<Types, Type>)
  ParseResult resolveOperands(Operands &&operands, Types &&types, SMLoc loc, tarn::SmallVectorImpl<Value> &result) {
    // Contiguous ranges (what generated parsers pass) are viewed in place;
    // other ranges are copied into arrays first.
    if constexpr (std::is_convertible_v<Operands, tarn::ArrayRef<UnresolvedOperand>> &&
                  std::is_convertible_v<Types, tarn::ArrayRef<Type>>) {
      return resolveOperands(tarn::ArrayRef<UnresolvedOperand>(operands), TypeRange(tarn::ArrayRef<Type>(types)), loc,
                             result);
    } else {
      tarn::SmallVector<UnresolvedOperand, 4> operandList(operands.begin(), operands.end());
      tarn::SmallVector<Type, 4> typeList(types.begin(), types.end());
      return resolveOperands(tarn::ArrayRef<UnresolvedOperand>(operandList),
                             TypeRange(tarn::ArrayRef<Type>(typeList)), loc, result);
    }
  }

  //===--------------------------------------------------------------------===//
  // Arguments, regions and successors
  //===--------------------------------------------------------------------===//

  // `%name`, with `: type` when `allowType` and `{attrs}` when `allowAttrs`.
  ParseResult parseArgument(Argument &result, bool allowType = false, bool allowAttrs = false);
  OptionalParseResult parseOptionalArgument(Argument &result, bool allowType = false, bool allowAttrs = false);
  ParseResult parseArgumentList(tarn::SmallVectorImpl<Argument> &result, Delimiter delimiter = Delimiter::None,
                                bool allowType = false, bool allowAttrs = false);

  // A region whose entry block takes `arguments` (when any are given).
  ParseResult parseRegion(Region &region, tarn::ArrayRef<Argument> arguments = {},
                          bool enableNameShadowing = false);
  OptionalParseResult parseOptionalRegion(Region &region, tarn::ArrayRef<Argument> arguments = {},
                                          bool enableNameShadowing = false);
  OptionalParseResult parseOptionalRegion(std::unique_ptr<Region> &region, tarn::ArrayRef<Argument> arguments = {},
                                          bool enableNameShadowing = false);

  // `^bb1`.
  ParseResult parseSuccessor(Block *&dest);
  OptionalParseResult parseOptionalSuccessor(Block *&dest);
  // `^bb1` or `^bb1(%0, %1 : i32, i32)`.
  ParseResult parseSuccessorAndUseList(Block *&dest, tarn::SmallVectorImpl<Value> &operands);

  // `loc(...)`, or nothing.
  ParseResult parseOptionalLocationSpecifier(std::optional<Location> &result);

  // One whole generic-form op, inserted into `insertBlock` before
  // `insertPoint`; null on failure.
  Operation *parseGenericOperation(Block *insertBlock, Block::iterator insertPoint);
  // The rest of a generic op after its name: operands, successors,
  // properties, regions, attributes and the function type.
  ParseResult parseGenericOperationAfterOpName(OperationState &result);

  detail::OperationParser &getOperationParser() const;

private:
  unsigned numResults;
};

// Reads a value of type T from an AsmParser: integers, std::optional of an
// integer, type and attribute classes, std::string (a keyword or a string)
// and vectors of these (comma-separated). Libraries specialise it for their
// own types.
template <typename T, typename = void> struct FieldParser;

template <typename IntT> struct FieldParser<IntT, std::enable_if_t<std::is_integral_v<IntT>>> {
  static tarn::FailureOr<IntT> parse(AsmParser &parser) {
    IntT value = 0;
    if (parser.parseInteger(value))
      return tarn::failure();
    return value;
  }
};

template <typename IntT> struct FieldParser<std::optional<IntT>, std::enable_if_t<std::is_integral_v<IntT>>> {
  static tarn::FailureOr<std::optional<IntT>> parse(AsmParser &parser) {
    IntT value = 0;
    tarn::OptionalParseResult parsed = parser.parseOptionalInteger(value);
    if (!parsed.has_value())
      return std::optional<IntT>();
    if (failed(*parsed))
      return tarn::failure();
    return std::optional<IntT>(value);
  }
};

template <typename TypeT> struct FieldParser<TypeT, std::enable_if_t<std::is_base_of_v<Type, TypeT>>> {
  static tarn::FailureOr<TypeT> parse(AsmParser &parser) {
    TypeT value;
    if (parser.parseType(value))
      return tarn::failure();
    return value;
  }
};

template <typename AttrT> struct FieldParser<AttrT, std::enable_if_t<std::is_base_of_v<Attribute, AttrT>>> {
  static tarn::FailureOr<AttrT> parse(AsmParser &parser) {
    AttrT value;
    if (parser.parseAttribute(value))
      return tarn::failure();
    return value;
  }
};

template <> struct FieldParser<std::string> {
  static tarn::FailureOr<std::string> parse(AsmParser &parser) {
    std::string value;
    if (parser.parseKeywordOrString(&value))
      return tarn::failure();
    return value;
  }
};

template <typename ElementT> struct FieldParser<tarn::SmallVector<ElementT>> {
  static tarn::FailureOr<tarn::SmallVector<ElementT>> parse(AsmParser &parser) {
    tarn::SmallVector<ElementT> elements;
    auto parseElement = [&]() -> tarn::ParseResult {
      tarn::FailureOr<ElementT> element = FieldParser<ElementT>::parse(parser);
      if (failed(element))
        return tarn::failure();
      elements.push_back(*element);
      return tarn::success();
    };
    if (parser.parseCommaSeparatedList(parseElement))
      return tarn::failure();
    return elements;
  }
};

// Dispatches on the next keyword (or string):
//   KeywordSwitch<FailureOr<Kind>>(parser)
//       .Case("a", Kind::A)
//       .Case("b", [&](StringRef keyword, SMLoc loc) { ... })
//       .Default([&](StringRef keyword, SMLoc loc) { ... });
// With no match and no default, converting the switch reports "unexpected
// keyword 'x'" (or "expected valid keyword or string" when none was there).
template <typename ResultT = tarn::ParseResult> class KeywordSwitch {
public:
  explicit KeywordSwitch(AsmParser &initParser, tarn::StringRef *keywordOut = nullptr)
      : parser(initParser), loc(initParser.getCurrentLocation()) {
    hasKeyword = succeeded(initParser.parseOptionalKeywordOrString(&keyword));
    if (keywordOut)
      *keywordOut = keyword;
  }

  template <typename ValueT> KeywordSwitch &Case(tarn::StringRef caseKeyword, ValueT &&value) {
    if (result || !hasKeyword || caseKeyword != tarn::StringRef(keyword))
      return *this;
    if constexpr (std::is_invocable_v<ValueT, tarn::StringRef, tarn::SMLoc>)
      result.emplace(std::forward<ValueT>(value)(tarn::StringRef(keyword), loc));
    else
      result.emplace(std::forward<ValueT>(value));
    return *this;
  }
  template <typename ValueT> KeywordSwitch &Default(ValueT &&value) {
    if (result)
      return *this;
    if (!hasKeyword) {
      result.emplace(parser.emitError(loc, "expected valid keyword or string"));
      return *this;
    }
    if constexpr (std::is_invocable_v<ValueT, tarn::StringRef, tarn::SMLoc>)
      result.emplace(std::forward<ValueT>(value)(tarn::StringRef(keyword), loc));
    else
      result.emplace(std::forward<ValueT>(value));
    return *this;
  }
  // Code completion is not offered; these only keep the interface.
  KeywordSwitch &CaseCompletion(tarn::StringRef) { return *this; }

  bool hasValue() const { return result.has_value(); }
  operator ResultT() {
    if (result)
      return std::move(*result);
    if (!hasKeyword)
      return parser.emitError(loc, "expected valid keyword or string");
    return parser.emitError(loc) << "unexpected keyword '" << keyword << "'";
  }

private:
  AsmParser &parser;
  tarn::SMLoc loc;
  std::string keyword;
  bool hasKeyword = false;
  std::optional<ResultT> result;
};

} // namespace vexo

#endif
