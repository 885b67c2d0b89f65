// The lexer of the textual IR: token kinds and spellings, literal decoding
// and the error tokens of malformed input.
#include "../../vexo/lib/AsmParser/Lexer.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

using namespace vexo;

namespace {

// Reads until the first end or error token and stores neither, so malformed text looks here like
// text that ends early. A case therefore fails through tokens it lacks, not through an error
// report.
std::vector<std::pair<Token::Kind, std::string>> lexAll(tarn::StringRef text) {
  Lexer lexer(text);
  std::vector<std::pair<Token::Kind, std::string>> tokens;
  while (true) {
    Token tok = lexer.lexToken();
    if (tok.isAny(Token::eof, Token::error))
      break;
    // The spelling is the raw source text, copied into a string the vector owns. For a string
    // token that includes the quotes and the undecoded escapes.
    tokens.push_back({tok.getKind(), tok.getSpelling().str()});
  }
  return tokens;
}

struct LexCase {
  const char *input;
  std::vector<std::pair<Token::Kind, std::string>> tokens;
};

TEST(ParserLexerTest, TokenKindsAndSpellings) {
  // The rows fix where one token stops and the next starts. A sign is a token of its own, so `-7`
  // gives `-` and `7`. A float needs a dot but no digit after it: `1.` is one token, while `3e5`
  // falls apart into `3` and `e5`. `i32x` is a plain name, since the letter after the digits keeps
  // it from being an integer type. A dash stays inside `%cst-1_si8`, but `#` ends `%x`.
  const LexCase cases[] = {
      {"v1.0 v9.9 arm.tensor SPV_KHR_16bit_storage PackedVectorFormat4x8Bit f_p_encoding GLSL450",
       {{Token::bare_identifier, "v1.0"},
        {Token::bare_identifier, "v9.9"},
        {Token::bare_identifier, "arm.tensor"},
        {Token::bare_identifier, "SPV_KHR_16bit_storage"},
        {Token::bare_identifier, "PackedVectorFormat4x8Bit"},
        {Token::bare_identifier, "f_p_encoding"},
        {Token::bare_identifier, "GLSL450"}}},
      {"i1 si8 ui16 i128 i32x index f32 f8E4M3FN dense x",
       {{Token::inttype, "i1"},
        {Token::inttype, "si8"},
        {Token::inttype, "ui16"},
        {Token::inttype, "i128"},
        {Token::bare_identifier, "i32x"},
        {Token::kw_index, "index"},
        {Token::kw_f32, "f32"},
        {Token::kw_f8E4M3FN, "f8E4M3FN"},
        {Token::kw_dense, "dense"},
        {Token::bare_identifier, "x"}}},
      {"%0 %x#1 %res:2 %cst-1_si8 ^bb0 @sym @\"quoted name\" #alias #spirv.opcode !spirv.arm.tensor",
       {{Token::percent_identifier, "%0"},
        {Token::percent_identifier, "%x"},
        {Token::hash_identifier, "#1"},
        {Token::percent_identifier, "%res"},
        {Token::colon, ":"},
        {Token::integer, "2"},
        {Token::percent_identifier, "%cst-1_si8"},
        {Token::caret_identifier, "^bb0"},
        {Token::at_identifier, "@sym"},
        {Token::at_identifier, "@\"quoted name\""},
        {Token::hash_identifier, "#alias"},
        {Token::hash_identifier, "#spirv.opcode"},
        {Token::exclamation_identifier, "!spirv.arm.tensor"}}},
      {"42 -7 0x2A 1.5 -0.0 1.0e+20 2.5E-3 1. 3e5",
       {{Token::integer, "42"},
        {Token::minus, "-"},
        {Token::integer, "7"},
        {Token::integer, "0x2A"},
        {Token::floatliteral, "1.5"},
        {Token::minus, "-"},
        {Token::floatliteral, "0.0"},
        {Token::floatliteral, "1.0e+20"},
        {Token::floatliteral, "2.5E-3"},
        {Token::floatliteral, "1."},
        {Token::integer, "3"},
        {Token::bare_identifier, "e5"}}},
      {"< > ( ) [ ] { } , = : -> * ? | + - ...",
       {{Token::less, "<"},       {Token::greater, ">"},   {Token::l_paren, "("},   {Token::r_paren, ")"},
        {Token::l_square, "["},   {Token::r_square, "]"},  {Token::l_brace, "{"},   {Token::r_brace, "}"},
        {Token::comma, ","},      {Token::equal, "="},     {Token::colon, ":"},     {Token::arrow, "->"},
        {Token::star, "*"},       {Token::question, "?"},  {Token::vertical_bar, "|"},
        {Token::plus, "+"},       {Token::minus, "-"},     {Token::ellipsis, "..."}}},
      // Glued dimension lists lex as integers and x-identifiers that the
      // parser splits; `0x4` is a hex literal to the lexer.
      {"4xf32 ?x?xf32 0x4xf32 16x8xf16",
       {{Token::integer, "4"},
        {Token::bare_identifier, "xf32"},
        {Token::question, "?"},
        {Token::bare_identifier, "x"},
        {Token::question, "?"},
        {Token::bare_identifier, "xf32"},
        {Token::integer, "0x4"},
        {Token::bare_identifier, "xf32"},
        {Token::integer, "16"},
        {Token::bare_identifier, "x8xf16"}}},
      {"a // a comment to the end of the line\n  b//c", {{Token::bare_identifier, "a"}, {Token::bare_identifier, "b"}}},
      {"\"a\\\"b\\\\c\\n\\t\\41\"", {{Token::string, "\"a\\\"b\\\\c\\n\\t\\41\""}}},
  };
  // The input is streamed after the comparison so that a failure names its row; the loop goes on
  // to the other rows.
  for (const LexCase &c : cases)
    EXPECT_EQ(lexAll(c.input), c.tokens) << c.input;
}

TEST(ParserLexerTest, DecodesLiteralsAndNames) {
  // One lexer serves the whole test, and nearly every expectation takes the next token from it.
  // The checks must stay in the order of the input: adding or dropping one shifts those after it.
  Lexer lexer("\"a\\\"b\\\\c\\n\\t\\41\" @\"x \\22y\" 18446744073709551615 18446744073709551616 0xFF 1.5e3 ui64 #12 #a1");
  // The escape `\41` is a character code in hexadecimal: 0x41 is 65, the letter A. In the symbol
  // name that follows, `\22` gives a double quote in the same way.
  EXPECT_EQ(lexer.lexToken().getStringValue(), "a\"b\\c\n\tA");
  EXPECT_EQ(lexer.lexToken().getSymbolReference(), "x \"y");
  // 18446744073709551615 is 2^64 - 1, the largest value that fits. The next literal is one more
  // and gives no value, yet it is still lexed as one token, so the later checks stay in step.
  EXPECT_EQ(lexer.lexToken().getUInt64IntegerValue(), std::optional<uint64_t>(UINT64_MAX));
  EXPECT_EQ(lexer.lexToken().getUInt64IntegerValue(), std::nullopt);
  EXPECT_EQ(lexer.lexToken().getUInt64IntegerValue(), std::optional<uint64_t>(255));
  EXPECT_EQ(lexer.lexToken().getFloatingPointValue(), std::optional<double>(1500.0));
  // Kept in a variable because two questions go to the same token; a second lexToken() call would
  // already return `#12`. A signedness of false means unsigned, as the `ui` prefix says.
  Token uint = lexer.lexToken();
  EXPECT_EQ(uint.getIntTypeBitwidth(), std::optional<unsigned>(64));
  EXPECT_EQ(uint.getIntTypeSignedness(), std::optional<bool>(false));
  EXPECT_EQ(lexer.lexToken().getHashIdentifierNumber(), std::optional<unsigned>(12));
  // `#a1` ends in a digit but is a name, not a number, so there is no value to return.
  EXPECT_EQ(lexer.lexToken().getHashIdentifierNumber(), std::nullopt);
}

TEST(ParserLexerTest, DecodesStringsRunByRun) {
  // The text between escapes is copied whole; escapes at either end, side
  // by side, and a hexadecimal escape followed by a hexadecimal digit.
  const std::pair<const char *, std::string> cases[] = {
      {"\"\"", ""},
      {"\"spirv.CompositeExtract\"", "spirv.CompositeExtract"},
      {"\"\\\\\"", "\\"},
      {"\"\\nab\\t\"", "\nab\t"},
      {"\"\\n\\n\\\"\\\\\"", "\n\n\"\\"},
      {"\"\\414\"", "A4"},
      {"\"a b\\22c d\\7e\"", "a b\"c d~"},
  };
  // A hexadecimal escape takes exactly two digits. In `\414` it reads `41`, giving A, and the
  // second 4 is ordinary text, hence "A4".
  for (const auto &[text, value] : cases) {
    Lexer lexer(text);
    Token tok = lexer.lexToken();
    ASSERT_TRUE(tok.is(Token::string)) << text;
    EXPECT_EQ(tok.getStringValue(), value) << text;
    // The end token right after the string shows that the token took in its closing quote and left
    // nothing behind.
    EXPECT_TRUE(lexer.lexToken().is(Token::eof)) << text;
  }
}

// The parser splits a glued dimension list this way. `4xf32` lexes as `4` and the name `xf32`;
// moving the lexer back to just after the `x` makes the same characters lex again as the type
// keyword `f32`.
TEST(ParserLexerTest, ResetPointerRelexesInsideAToken) {
  tarn::StringRef text = "4xf32";
  Lexer lexer(text);
  EXPECT_EQ(lexer.lexToken().getSpelling(), "4");
  Token x = lexer.lexToken();
  // The location points into the text being lexed, so adding 1 skips just the `x`. The pointer has
  // to come from this lexer's own buffer.
  lexer.resetPointer(x.getLocPointer() + 1);
  Token type = lexer.lexToken();
  EXPECT_TRUE(type.is(Token::kw_f32));
  EXPECT_TRUE(lexer.lexToken().is(Token::eof));
}

TEST(ParserLexerTest, ValueNamesComeWithTheirNumber) {
  // A name of a hint without digits and a number (none for `%N`) comes
  // with N + 1; any other value name with kUnnumberedName. Each input is
  // one name, perhaps followed by the tokens after it.
  constexpr uint32_t kOther = Token::kUnnumberedName;
  // `rest` holds the spellings of the following tokens joined without spaces, which shows where
  // the value name ended.
  struct ValueNameCase {
    const char *input;
    const char *spelling;
    uint32_t numberedName;
    const char *rest;
  };
  // Up to eight digits count as a number: `%12345678` gives 12345679, and nine digits give none. A
  // leading zero gives none either, though a single zero does, so `%v0` is 1 and `%v01` is
  // unnumbered. A dash belongs to the hint, so `%v-1` has hint `v-` and number 1, stored as 2. In
  // `%v1-2` the hint would contain a digit, so it is unnumbered. A name that starts with a digit
  // ends after its digits: `%12abc` is `%12`, then `abc`.
  const ValueNameCase cases[] = {
      {"%0", "%0", 1, ""},
      {"%12", "%12", 13, ""},
      {"%12345678", "%12345678", 12345679, ""},
      {"%123456789", "%123456789", kOther, ""},
      {"%01", "%01", kOther, ""},
      {"%12abc", "%12", 13, "abc"},
      {"%1-2", "%1", 2, "-2"},
      {"%v0", "%v0", 1, ""},
      {"%v12", "%v12", 13, ""},
      {"%arg1,", "%arg1", 2, ","},
      {"%v01", "%v01", kOther, ""},
      {"%v123456789", "%v123456789", kOther, ""},
      {"%v", "%v", kOther, ""},
      {"%v12a", "%v12a", kOther, ""},
      {"%v1_1", "%v1_1", kOther, ""},
      {"%v1.5", "%v1.5", kOther, ""},
      {"%v1-2", "%v1-2", kOther, ""},
      {"%x1y2:2", "%x1y2", kOther, ":2"},
      {"%v-1", "%v-1", 2, ""},
      {"%-1", "%-1", 2, ""},
      {"%.5", "%.5", 6, ""},
      {"%_$.-7)", "%_$.-7", 8, ")"},
      {"%$x", "%$x", kOther, ""},
      {"%cst-1_si8", "%cst-1_si8", kOther, ""},
      {"%v7#1", "%v7", 8, "#1"},
  };
  for (const ValueNameCase &c : cases) {
    Lexer lexer(c.input);
    Token name = lexer.lexToken();
    ASSERT_TRUE(name.is(Token::percent_identifier)) << c.input;
    EXPECT_EQ(name.getSpelling(), c.spelling) << c.input;
    EXPECT_EQ(name.getNumberedName(), c.numberedName) << c.input;
    std::string rest;
    for (Token tok = lexer.lexToken(); !tok.isAny(Token::eof, Token::error); tok = lexer.lexToken())
      rest += tok.getSpelling().str();
    EXPECT_EQ(rest, c.rest) << c.input;
  }
  // A name at the end of its view ends there, digits and all.
  tarn::StringRef whole = "%v123 %v4";
  // The view covers `%v12`, while the next character in memory is still the digit 3. The number
  // must come out as 12, stored as 13; reading past the view would make it 123.
  Lexer cut(whole.substr(0, 4));
  Token name = cut.lexToken();
  EXPECT_EQ(name.getSpelling(), "%v12");
  EXPECT_EQ(name.getNumberedName(), 13u);
  EXPECT_TRUE(cut.lexToken().is(Token::eof));
  // Other prefixed names take no dash and no number.
  EXPECT_EQ(lexAll("^bb-1 #a-b !x.y-z #12x"),
            (std::vector<std::pair<Token::Kind, std::string>>{{Token::caret_identifier, "^bb"},
                                                              {Token::minus, "-"},
                                                              {Token::integer, "1"},
                                                              {Token::hash_identifier, "#a"},
                                                              {Token::minus, "-"},
                                                              {Token::bare_identifier, "b"},
                                                              {Token::exclamation_identifier, "!x.y"},
                                                              {Token::minus, "-"},
                                                              {Token::bare_identifier, "z"},
                                                              {Token::hash_identifier, "#12"},
                                                              {Token::bare_identifier, "x"}}));
}

struct LexErrorCase {
  const char *input;
  const char *message;
  size_t column; // zero-based offset of the reported location
};

TEST(ParserLexerTest, MalformedInputGivesErrorTokens) {
  // The column shows which character gets the blame. An unterminated string is reported at its
  // opening quote, a bad escape at its backslash and a bad name at its prefix character. In `"bad
  // \q escape"` the quote, three letters and a space take offsets 0 to 4, so the backslash is at
  // 5. A line feed or carriage return ends a string just as the end of the input does.
  const LexErrorCase cases[] = {
      {"a \"unterminated", "expected '\"' in string literal", 2},
      {"\"line\nbreak\"", "expected '\"' in string literal", 0},
      {"\"bad \\q escape\"", "unknown escape in string literal", 5},
      {"\"carriage\rreturn\"", "expected '\"' in string literal", 0},
      {"\"a long run of text, then\\", "unknown escape in string literal", 25},
      {"\"\\n\\", "unknown escape in string literal", 3},
      {"a $", "unexpected character", 2},
      {"/ x", "unexpected character", 0},
      {"\x01\xff", "unexpected character", 0},
      {"% x", "invalid SSA name", 0},
      {"a %", "invalid SSA name", 2},
      {"%#1", "invalid SSA name", 0},
      {"^ x", "invalid block name", 0},
      {"^-1", "invalid block name", 0},
      {"#-", "invalid identifier", 0},
      {"! x", "invalid identifier", 0},
      {"@ x", "expected valid '@'-identifier for symbol name", 0},
      {"..", "unexpected character", 0},
  };
  for (const LexErrorCase &c : cases) {
    tarn::StringRef text = c.input;
    Lexer lexer(text);
    Token tok = lexer.lexToken();
    // Valid tokens before the fault are passed over. Stopping at the end token as well makes a row
    // without an error fail at the assertion below instead of looping on.
    while (!tok.isAny(Token::error, Token::eof))
      tok = lexer.lexToken();
    ASSERT_TRUE(tok.is(Token::error)) << c.input;
    EXPECT_EQ(lexer.getErrorMessage(), c.message) << c.input;
    // The lexer was built on `text`, so the error location and text.data() point into one buffer
    // and their difference is the offset.
    EXPECT_EQ(size_t(lexer.getErrorLoc() - text.data()), c.column) << c.input;
  }
}

TEST(ParserLexerTest, EndOfViewIsEndOfInput) {
  // A chunk of a larger buffer lexes only up to its end, even mid-token.
  tarn::StringRef whole = "abc def";
  Lexer lexer(whole.substr(0, 2));
  Token tok = lexer.lexToken();
  EXPECT_EQ(tok.getSpelling(), "ab");
  EXPECT_TRUE(lexer.lexToken().is(Token::eof));
  // The length 3 cuts off the closing quote, which still follows in memory. The lexer must report
  // an unterminated string rather than find that quote.
  Lexer strings(tarn::StringRef("\"ab\"", 3));
  EXPECT_TRUE(strings.lexToken().is(Token::error));
}

} // namespace
