// The recursive-descent parser of the textual IR. ParserState holds what
// one parse shares (the lexer, the current token, aliases, the nesting
// depth and the error count); Parser reads types, attributes and locations
// with one token of lookahead; OperationParser (OperationParser.cpp) adds
// operations, regions, blocks and SSA names.
#ifndef VEXO_LIB_ASMPARSER_PARSER_H
#define VEXO_LIB_ASMPARSER_PARSER_H

#include "Lexer.h"

#include "vexo/IR/AsmParser.h"
#include "vexo/IR/Builders.h"
#include "vexo/IR/BuiltinAttributes.h"
#include "vexo/IR/BuiltinTypes.h"
#include "vexo/IR/Diagnostics.h"
#include "vexo/IR/NestingLimits.h"
#include "vexo/Parser/Parser.h"

#include "tarn/DenseMap.h"
#include "tarn/SmallVector.h"
#include "tarn/SourceMgr.h"

#include <cstdint>
#include <algorithm>
#include <cstring>
#include <deque>
#include <string>
#include <utility>

namespace vexo {
namespace detail {

// Turns buffer positions into 1-based line and column numbers. Queries
// move a cursor forward or backward from the last one, so a parse that
// asks in source order pays for each byte once.
class LineTracker {
public:
  LineTracker(const char *bufferStart, const char *bufferEnd, unsigned firstLine)
      : start(bufferStart), end(bufferEnd), cursor(bufferStart), cursorLineStart(bufferStart), cursorLine(firstLine) {}

  // Whether `ptr` lies in the buffer (its end included); only such
  // positions have a line and column.
  bool contains(const char *ptr) const {
    auto address = [](const char *p) { return reinterpret_cast<uintptr_t>(p); };
    return address(ptr) >= address(start) && address(ptr) <= address(end);
  }
  std::pair<unsigned, unsigned> getLineAndColumn(const char *ptr);

private:
  const char *start, *end;
  const char *cursor, *cursorLineStart;
  unsigned cursorLine;
};

// Registered operations by the spelling of their custom-form name. The same
// few names come back line after line, and the context's registry hashes
// the whole name and takes its lock for every lookup; here a probe hashes
// two words. Direct-mapped: a name whose slot another took is looked up in
// the registry again. Only names found are kept, since a dialect loaded
// later may register a name not found now. The spellings point into the
// text, which outlives the parse.
class CustomOperationNameCache {
public:
  struct Entry {
    const char *data = nullptr;
    size_t size = 0;
    OperationName::Impl *impl = nullptr;
    // Whether the op is isolated from above (its trait list is scanned once).
    bool isolated = false;
  };

  const Entry *find(tarn::StringRef spelling) const {
    const Entry &entry = entries[slotOf(spelling)];
    if (entry.size != spelling.size() || !entry.impl || std::memcmp(entry.data, spelling.data(), spelling.size()) != 0)
      return nullptr;
    return &entry;
  }
  const Entry &insert(tarn::StringRef spelling, OperationName::Impl *impl, bool isolated) {
    Entry &entry = entries[slotOf(spelling)];
    entry = {spelling.data(), spelling.size(), impl, isolated};
    return entry;
  }

private:
  static constexpr unsigned kSlotBits = 8;
  static size_t slotOf(tarn::StringRef spelling) {
    // The first and last eight bytes tell dialect-prefixed names apart.
    uint64_t first = 0, last = 0;
    size_t size = spelling.size();
    std::memcpy(&first, spelling.data(), std::min<size_t>(size, 8));
    if (size > 8)
      std::memcpy(&last, spelling.data() + size - 8, 8);
    uint64_t hash = (first * 0x9E3779B97F4A7C15ull) ^ (last * 0xC2B2AE3D27D4EB4Full) ^ size;
    return size_t((hash * 0x165667B19E3779F9ull) >> (64 - kSlotBits));
  }
  Entry entries[1u << kSlotBits];
};

// A dialect symbol read from the text, with the nesting depth it was read
// at (the same spelling no deeper reads the same symbol).
template <typename SymbolT> struct ReadSymbol {
  SymbolT symbol;
  unsigned nestingDepth = 0;
};

// Symbols read, by spelling, with copies of the spellings: a table that
// outlives the text it was read from.
template <typename SymbolT> class SpellingMemory {
public:
  const ReadSymbol<SymbolT> *find(tarn::StringRef spelling) const {
    auto found = symbols.find(spelling);
    return found == symbols.end() ? nullptr : &found->second;
  }
  size_t size() const { return symbols.size(); }
  void remember(tarn::StringRef spelling, ReadSymbol<SymbolT> read) {
    auto found = symbols.find(spelling);
    if (found != symbols.end()) {
      found->second = read;
      return;
    }
    spellings.emplace_back(spelling.str());
    symbols[tarn::StringRef(spellings.back())] = read;
  }

private:
  tarn::DenseMap<tarn::StringRef, ReadSymbol<SymbolT>> symbols;
  std::deque<std::string> spellings;
};

// The symbols read by spelling: those that this parse and earlier ones
// read, when it may use them, else those this parse has read (keys in its
// text). A spelling met again no deeper than where it was read is the same
// symbol. One table is asked, so a spelling is hashed once: a parse that
// loses the shared table (by defining an alias) goes on with its own, which
// then holds only what it reads from there on.
template <typename SymbolT> struct ReadSymbols {
  tarn::DenseMap<tarn::StringRef, ReadSymbol<SymbolT>> &local;
  SpellingMemory<SymbolT> *shared;

  // The symbol read before from `spelling`, else null.
  SymbolT find(tarn::StringRef spelling, unsigned nestingDepth) {
    const ReadSymbol<SymbolT> *read;
    if (shared) {
      read = shared->find(spelling);
    } else {
      auto found = local.find(spelling);
      read = found == local.end() ? nullptr : &found->second;
    }
    if (!read || nestingDepth > read->nestingDepth)
      return SymbolT();
    return read->symbol;
  }
  // How many spellings the table asked holds.
  size_t size() const { return shared ? shared->size() : local.size(); }
  void remember(tarn::StringRef spelling, SymbolT symbol, unsigned nestingDepth) {
    if (shared)
      shared->remember(spelling, {symbol, nestingDepth});
    else
      local[spelling] = {symbol, nestingDepth};
  }
};

// The properties `<{...}>` of a generic-form op as read, with the
// registered op they were found to convert into without a word (no error,
// no unknown key): the same spelling for that op needs neither the parse
// nor the check again.
struct ReadProperties {
  DictionaryAttr dictionary;
  OperationName::Impl *checkedFor = nullptr;
  explicit operator bool() const { return bool(dictionary); }
};

} // namespace detail

struct TypeSpellings::Impl {
  detail::SpellingMemory<Type> dialectTypes, functionTypes;
  detail::SpellingMemory<detail::ReadProperties> properties;
};

namespace detail {

// What one parse shares between its nested parsers.
struct ParserState {
  ParserState(tarn::StringRef source, const ParserConfig &config, tarn::StringRef sourceName, unsigned firstLine);

  // The deepest nesting of regions, types and attributes accepted (regions
  // alone nest as deep as the bytecode and the inliner allow); deeper input
  // is refused with a diagnostic instead of overflowing the stack.
  static constexpr unsigned kMaxNestingDepth = kMaxRegionNestingDepth;

  Lexer lex;
  Token curToken;
  // Where the token before the current one ended: errors about a missing
  // token at the end of input point there.
  const char *previousTokenEnd;
  // Inside a dialect body, the end of the body stands for the token that
  // follows it in the text: errors about what is missing point there.
  const char *bodyEndLoc = nullptr;
  const ParserConfig &config;
  VEXOContext *context;
  StringAttr sourceName;
  LineTracker lines;

  // `#name = attr` and `!name = type` definitions, by name without prefix.
  tarn::DenseMap<tarn::StringRef, Attribute> attributeAliases;
  tarn::DenseMap<tarn::StringRef, Type> typeAliases;
  // Dialect types read so far, by their spelling in the text
  // (`!ns.rest<...>`): the same types come back op after op, and a
  // spelling met again is one lookup instead of a parse of its body.
  tarn::DenseMap<tarn::StringRef, ReadSymbol<Type>> dialectTypesBySpelling;
  // Function types that ended their line, by their spelling (the type of a
  // generic-form op stands at the end of its line, and ops of one kind
  // repeat it): a spelling met again is one lookup instead of a parse of
  // every type in it.
  tarn::DenseMap<tarn::StringRef, ReadSymbol<Type>> functionTypesBySpelling;
  // The properties of generic-form ops, by their spelling (`<{...}>`): ops
  // of one kind repeat a few of them.
  tarn::DenseMap<tarn::StringRef, ReadSymbol<ReadProperties>> propertiesBySpelling;

  // Types met again and again, kept to skip the uniquer: integer types up
  // to 128 bits by signedness and width, and the last function type.
  Type integerTypes[3][129] = {};
  tarn::SmallVector<Type, 4> lastFunctionInputs, lastFunctionResults;
  Type lastFunctionType;
  // The type of the last literal of an integer type of at most 64 bits: the
  // guess for the next literal's type, whose `: T` follows the literal.
  IntegerType lastLiteralType;
  // The location whose lookup the last op started (the next line at its
  // column), with its hash: an op at that place is looked up with the hash
  // instead of hashing again.
  struct StartedLocation {
    bool started = false;
    unsigned line = 0, column = 0;
    uint64_t hash = 0;
  } startedLocation;
  // The key whose lookup the literal being read started (the last literal's
  // type and the literal's word), with its hash: the literal's attribute, if
  // it has that key, is looked up with the hash instead of hashing again.
  struct StartedLiteral {
    IntegerType type;
    uint64_t word = 0, hash = 0;
  } startedLiteral;
  // How often the properties of a generic-form op were looked up by their
  // spelling and found, or not: an op whose properties differ op after op
  // (a constant's value, a symbol's name) is not looked up for long.
  struct PropertiesLookups {
    unsigned found = 0, missed = 0;
    bool worthLookingUp() const { return missed < 16 + found; }
  };
  struct GenericOperationName {
    OperationName name;
    PropertiesLookups propertiesLookups;
  };
  // Operation names by their spelling in the text (quotes included).
  tarn::DenseMap<tarn::StringRef, GenericOperationName> operationNames;
  CustomOperationNameCache customOperationNames;

  // Where the `<` brackets inside the outermost dialect type or attribute
  // being read close, by position, found when its body was skipped: a
  // dialect symbol nested in it takes its body's end from here instead of
  // lexing its body once more at every level. `maxOpen` is the most
  // brackets open at once inside, its own counted, for the check of how
  // deep a body may nest. Sorted by `open`; emptied when the outermost
  // symbol is read.
  struct BodyEnd {
    const char *open;
    const char *end;
    size_t maxOpen;
  };
  tarn::SmallVector<BodyEnd, 16> bodyEnds;

  unsigned nestingDepth = 0;
  // The types being parsed by `tryStartCyclicParse`, outermost first.
  tarn::SmallVector<const void *, 4> cyclicParseStack;
  // Errors reported during the parse, from any source.
  unsigned errorCount = 0;
};

class Parser {
public:
  using Delimiter = AsmParser::Delimiter;

  explicit Parser(ParserState &state) : state(state), builder(state.context) {}
  virtual ~Parser() = default;

  ParserState &getState() { return state; }
  VEXOContext *getContext() const { return state.context; }
  Builder &getBuilder() { return builder; }

  //===--------------------------------------------------------------------===//
  // Tokens, locations and errors
  //===--------------------------------------------------------------------===//

  const Token &getToken() const { return state.curToken; }
  tarn::StringRef getTokenSpelling() const { return state.curToken.getSpelling(); }
  tarn::SMLoc getLoc() const { return tarn::SMLoc::getFromPointer(state.curToken.getLocPointer()); }
  Location getEncodedSourceLocation(tarn::SMLoc loc);
  // The location of an operation whose name is at `nameLoc`. Operations
  // mostly stand one per line at one indentation, so the lookup of the next
  // line's location at the same column is started too: it has reached the
  // cache by the time the next operation asks for it.
  Location getOperationLocation(tarn::SMLoc nameLoc);

  // Errors are not reported while the current token is a lexer error: the
  // lexer already said what is wrong there.
  InFlightDiagnostic emitError(const tarn::Twine &message = {});
  InFlightDiagnostic emitError(tarn::SMLoc loc, const tarn::Twine &message = {});
  // An error at the current token about what it should have been.
  InFlightDiagnostic emitWrongTokenError(const tarn::Twine &message = {});

  void consumeToken();
  void consumeToken(Token::Kind kind) {
    (void)kind;
    consumeToken();
  }
  bool consumeIf(Token::Kind kind) {
    if (getToken().isNot(kind))
      return false;
    consumeToken();
    return true;
  }
  // Continues lexing at `pointer` (inside the current buffer).
  void resetToken(const char *pointer);
  // Continues lexing after text read by other means, whose last token ends
  // at `end` (inside the current buffer).
  void resumeAfter(const char *end);
  tarn::ParseResult parseToken(Token::Kind kind, const tarn::Twine &message);

  // Runs `parseElement` for each element of a comma-separated list.
  tarn::ParseResult parseCommaSeparatedList(Delimiter delimiter, tarn::function_ref<tarn::ParseResult()> parseElement,
                                            tarn::StringRef context = {});
  tarn::ParseResult parseCommaSeparatedListUntil(Token::Kind rightToken,
                                                 tarn::function_ref<tarn::ParseResult()> parseElement,
                                                 bool allowEmptyList = true);
  // One element or more, separated by commas, with no brackets.
  tarn::ParseResult parseCommaSeparatedElements(tarn::function_ref<tarn::ParseResult()> parseElement);

  // Enters one level of nesting; fails with a diagnostic past the limit.
  tarn::ParseResult enterNesting();
  // Reports that nesting went deeper than the parser allows.
  tarn::ParseResult emitNestingTooDeep();
  void exitNesting() { --state.nestingDepth; }

  //===--------------------------------------------------------------------===//
  // Numbers and keywords
  //===--------------------------------------------------------------------===//

  tarn::OptionalParseResult parseOptionalInteger(tarn::APInt &result);
  tarn::ParseResult parseFloatFromToken(const Token &tok, bool negative, const tarn::fltSemantics &semantics,
                                        tarn::APFloat &result);

  //===--------------------------------------------------------------------===//
  // Types
  //===--------------------------------------------------------------------===//

  // Whether the current token can start a type.
  bool startsType() const;
  Type parseType();
  tarn::OptionalParseResult parseOptionalType(Type &type);
  tarn::ParseResult parseTypeListNoParens(tarn::SmallVectorImpl<Type> &types);
  tarn::ParseResult parseTypeListParens(tarn::SmallVectorImpl<Type> &types);
  // `T` or `(T, ...)`: the results of a function type.
  tarn::ParseResult parseFunctionResultTypes(tarn::SmallVectorImpl<Type> &types);
  // `(T, ...) -> results`.
  Type parseFunctionType();
  // `(inputs) -> results`, read token by token.
  Type parseFunctionTypeBody();
  tarn::ParseResult parseDimensionList(tarn::SmallVectorImpl<int64_t> &dimensions, bool allowDynamic,
                                       bool withTrailingX);
  tarn::ParseResult parseXInDimensionList();

  //===--------------------------------------------------------------------===//
  // Attributes and locations
  //===--------------------------------------------------------------------===//

  // Whether the current token can start an attribute.
  bool startsAttribute() const;
  // An attribute; with no expected type, a dialect attribute may be followed
  // by `: T` when `allowTrailingType` (T then goes to the dialect's hook).
  Attribute parseAttribute(Type type = {}, bool allowTrailingType = true);
  tarn::OptionalParseResult parseOptionalAttribute(Attribute &attribute, Type type = {});
  // `{name = value, flag}`; a repeated name is an error when
  // `checkDuplicates` is set, and so is a name for which `isTaken` answers
  // true (one given already outside the dictionary), both at the entry.
  // With `entryLocs`, the location of each entry's name is appended to it,
  // one for each entry appended to `attributes`.
  tarn::ParseResult parseAttributeDict(NamedAttrList &attributes, bool checkDuplicates = true,
                                       tarn::function_ref<bool(StringAttr)> isTaken = nullptr,
                                       tarn::SmallVectorImpl<tarn::SMLoc> *entryLocs = nullptr);
  // `@a::@b`.
  Attribute parseSymbolRefAttr();
  // `loc(...)` with the keyword already current.
  tarn::ParseResult parseLocation(LocationAttr &location);
  tarn::ParseResult parseLocationInstance(LocationAttr &location);
  tarn::ParseResult parseOptionalLocationSpecifier(std::optional<Location> &location);

  // The aliases `#name = attr` and `!name = type` at the top level.
  tarn::ParseResult parseAttributeAliasDef();
  tarn::ParseResult parseTypeAliasDef();

protected:
  // The types that earlier parses read, when this one may use them: none
  // once it has defined an alias. (The properties that they read go with
  // them.)
  TypeSpellings::Impl *getSharedTypeSpellings() const;

  ParserState &state;
  Builder builder;

private:
  // Out of the token loop: reports the lexer's message for an error token.
  [[gnu::noinline]] void reportLexerError();
  Type parseNonFunctionType();
  Type parseIntegerType();
  Type parseVectorType();
  Type parseTensorType();
  Type parseGraphType();
  Type parseExtendedType();

  Attribute parseDecOrHexAttr(Type type, bool negative);
  Attribute parseFloatAttr(Type type, bool negative);
  Attribute parseStringAttr(Type type);
  Attribute parseArrayAttr();
  Attribute parseDictionaryAttr();
  Attribute parseDenseElementsAttr(Type type);
  Attribute parseSparseElementsAttr(Type type);
  Attribute parseDenseArrayAttr();
  Attribute parseExtendedAttr(Type type, bool allowTrailingType);
  // The type of a literal: `: T` when written, else `type`, else i64 or f64
  // as `fallback` says.
  enum class LiteralFallback { I64, F64 };
  Type parseLiteralType(Type type, LiteralFallback fallback);
  // An integer attribute of `type` from an integer token; `decimal` is its
  // magnitude when it is decimal and below 2^63.
  Attribute buildIntegerAttr(const Token &tok, bool negative, Type type, tarn::SMLoc loc,
                             std::optional<uint64_t> decimal);

  // `!ns.rest<...>` or `#ns.rest<...>` (the token is current), or an alias
  // `!name` / `#name` looked up in `aliases`. After the body,
  // `parseAfterBody` (when given) may read more; then `callHook` runs the
  // dialect's hook: "dialect 'x' is unknown" when no dialect has the
  // namespace, one "failed to parse dialect type/attribute" when the hook
  // fails without a word, and null whenever the hook reported an error.
  // With `readBefore`, symbols read are kept there by spelling (those
  // nested in another symbol only when their spelling is short), and a
  // spelling kept is not read again.
  template <typename ResultT>
  ResultT parseExtendedSymbol(const tarn::DenseMap<tarn::StringRef, ResultT> &aliases,
                              tarn::function_ref<tarn::ParseResult()> parseAfterBody,
                              tarn::function_ref<ResultT(Dialect &, DialectAsmParser &)> callHook,
                              ReadSymbols<ResultT> *readBefore = nullptr);
  // `!name = type` or `#name = attribute`, `kind` being "type" or
  // "attribute" in the messages.
  template <typename ValueT>
  tarn::ParseResult parseAliasDef(tarn::DenseMap<tarn::StringRef, ValueT> &aliases, tarn::StringRef kind,
                                  tarn::function_ref<ValueT()> parseValue);
  // Reads `ns.rest<...>` after `!` or `#` and hands the body to `parseBody`
  // with the lexer limited to it. Sets `bodyEnd` to the end of the text.
  template <typename ResultT>
  ResultT parseDialectSymbolBody(tarn::StringRef identifier, tarn::SMLoc startLoc, const char *bodyEnd,
                                 tarn::function_ref<ResultT(tarn::StringRef dialectNamespace,
                                                            tarn::SMLoc startLoc)> parseBody);
  // Skips a balanced `<...>` at the current token; gives the end pointer.
  // With `recordEnds`, adds where each `<` inside closes to `bodyEnds`.
  tarn::ParseResult skipBalancedBody(const char *&end, bool recordEnds);
  // The end of the body whose `<` is the current token, from `bodyEnds`,
  // when it is there and the body may nest as deep as it does from the
  // current depth; else null.
  const char *findRecordedBodyEnd() const;
};

// Where the bracketed body that opens at `open` (a `<`) likely ends, found
// from the characters alone: after its closing bracket, the brackets
// counted (those in strings and the `>` of `->` left out). Null where that
// is not clear (a comment, a string broken by the line, an unclosed body).
// A guess to look up spellings read before by: one that the text starts
// with lexes into the same tokens again, whatever the guess counted.
const char *guessBodyEnd(const char *open, const char *bufferEnd);

// The signed value of an integer token (decimal or 0x hexadecimal), as an
// APInt one bit wider than its magnitude needs, negated when `negative`.
tarn::APInt getIntegerTokenValue(const Token &tok, bool negative);

// A lower bound of the bits that the magnitude of integer token `tok` needs,
// read from its digits alone (leading zeros skipped), without converting it.
uint64_t getIntegerTokenMinBits(const Token &tok);

// Counts the errors reported on this thread while a parse runs, whoever
// reports them (the parser, a dialect hook, a type's checked constructor).
class ErrorCounter : public ScopedDiagnosticHandler {
public:
  ErrorCounter(VEXOContext *context, unsigned &count);
};

} // namespace detail
} // namespace vexo

#endif
