// Parses entry texts with the text parser's own type and attribute rules, so
// that whatever prints can be read back the same way as from a source file.
#include "TextEntries.h"

#include "../AsmParser/Parser.h"

using namespace vexo;
using namespace tarn;

namespace {
// Runs `parse` over `text` and answers its result when it consumed all of
// the text without reporting an error.
template <typename ResultT, typename ParseFn> ResultT parseWhole(StringRef text, VEXOContext *context, ParseFn parse) {
  ParserConfig config(context);
  vexo::detail::ParserState state(text, config, "<bytecode entry>", 1);
  vexo::detail::ErrorCounter errors(context, state.errorCount);
  vexo::detail::Parser parser(state);
  parser.consumeToken();
  ResultT result = parse(parser);
  if (!result || state.errorCount)
    return ResultT();
  if (parser.getToken().isNot(Token::eof)) {
    (void)parser.emitError("unexpected text after the entry");
    return ResultT();
  }
  return result;
}
} // namespace

Attribute vexo::bytecode::parseAttributeText(StringRef text, VEXOContext *context) {
  return parseWhole<Attribute>(text, context, [](vexo::detail::Parser &parser) { return parser.parseAttribute(); });
}

Type vexo::bytecode::parseTypeText(StringRef text, VEXOContext *context) {
  return parseWhole<Type>(text, context, [](vexo::detail::Parser &parser) { return parser.parseType(); });
}
