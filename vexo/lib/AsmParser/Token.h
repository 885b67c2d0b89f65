// Token: one lexed token of the textual IR, a kind and a view of its
// spelling in the source buffer (nothing is copied). The helpers decode the
// spelling of literals and identifiers on demand.
#ifndef VEXO_LIB_ASMPARSER_TOKEN_H
#define VEXO_LIB_ASMPARSER_TOKEN_H

#include "tarn/StringRef.h"

#include <cstdint>
#include <optional>
#include <string>

namespace vexo {

class Token {
public:
  enum Kind : uint8_t {
#define TOK_MARKER(NAME) NAME,
#define TOK_IDENTIFIER(NAME) NAME,
#define TOK_LITERAL(NAME) NAME,
#define TOK_PUNCTUATION(NAME, SPELLING) NAME,
#define TOK_KEYWORD(SPELLING) kw_##SPELLING,
#include "TokenKinds.def"
  };

  Token() = default;
  Token(Kind kind, tarn::StringRef spelling) : kind(kind), spelling(spelling) {}
  Token(Kind kind, tarn::StringRef spelling, uint32_t number)
      : kind(kind), number(number), spelling(spelling) {}

  Kind getKind() const { return kind; }
  bool is(Kind k) const { return kind == k; }
  bool isNot(Kind k) const { return kind != k; }
  template <typename... Ks> bool isAny(Ks... ks) const { return ((kind == ks) || ...); }

  tarn::StringRef getSpelling() const { return spelling; }
  const char *getLocPointer() const { return spelling.data(); }
  const char *getEndPointer() const { return spelling.data() + spelling.size(); }

  // A bare identifier or a keyword: what `parseKeyword` accepts.
  bool isKeyword() const;
  bool isCodeCompletion() const { return false; }

  // The value of a decimal or hexadecimal integer token, when it fits.
  std::optional<uint64_t> getUInt64IntegerValue() const;
  // The value of a float literal (decimal text), when it parses.
  std::optional<double> getFloatingPointValue() const;
  // The width of an inttype token (i32 gives 32), when it fits in 32 bits.
  std::optional<unsigned> getIntTypeBitwidth() const {
    return number ? std::optional<unsigned>(number) : std::nullopt;
  }
  // For a percent identifier `%N`, or a hint without digits and a number
  // `%vN` (N of at most eight digits, no leading zero): N + 1, found while
  // lexing; kUnnumberedName for any other name; 0 for other tokens.
  unsigned getNumberedName() const { return kind == percent_identifier ? number : 0; }
  static constexpr uint32_t kUnnumberedName = ~0u;
  // For an inttype token: true for `si`, false for `ui`, nothing for `i`.
  std::optional<bool> getIntTypeSignedness() const {
    if (spelling[0] == 'i')
      return std::nullopt;
    return spelling[0] == 's';
  }
  // The contents of a string token (or of a quoted @-identifier) with the
  // escapes decoded.
  std::string getStringValue() const;
  // The name of an @-identifier, unquoted and unescaped.
  std::string getSymbolReference() const;
  // The result number of a hash identifier made only of digits (`#1`).
  std::optional<unsigned> getHashIdentifierNumber() const;

  // The fixed spelling of a punctuation or keyword kind ("<", "dense").
  static tarn::StringRef getTokenSpelling(Kind kind);
  // The kind of a keyword spelling, or bare_identifier.
  static Kind getKeywordKind(tarn::StringRef spelling);

private:
  Kind kind = eof;
  // Found while lexing: the width of an inttype token (0 when too wide);
  // N + 1 for a percent identifier `%N` or `%vN` (see getNumberedName).
  uint32_t number = 0;
  tarn::StringRef spelling;
};

} // namespace vexo

#endif
