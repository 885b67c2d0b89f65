// parseAttribute and parseType: one attribute or type parsed from a string.
#include "Parser.h"

#include "vexo/AsmParser/AsmParser.h"
#include "vexo/IR/VEXOContext.h"

#include <algorithm>
#include <vector>

using namespace vexo;
using namespace tarn;

namespace {
// Parses the whole of `text` with `parse`; `what` names the result in the
// error about text left after it.
template <typename ResultT, typename ParseFn>
ResultT parseWhole(StringRef text, VEXOContext *context, const char *what, ParseFn parse) {
  ParserConfig config(context);
  vexo::detail::ParserState state(text, config, "<string>", 1);
  vexo::detail::ErrorCounter errors(context, state.errorCount);
  vexo::detail::Parser parser(state);
  parser.consumeToken();
  ResultT result = parse(parser);
  if (!result || state.errorCount)
    return ResultT();
  if (parser.getToken().isNot(Token::eof)) {
    (void)parser.emitError(Twine("unexpected text after the ") + what);
    return ResultT();
  }
  return result;
}

// Parses what `text` starts with. The parser lexes one token ahead, so the
// text after the result may already have been lexed, and found malformed:
// that is no error of the result's. Diagnostics are held back until the
// outcome is known, and the lexer's complaint about that token is dropped.
template <typename ResultT, typename ParseFn>
ResultT parsePrefix(StringRef text, VEXOContext *context, size_t &numRead, ParseFn parse) {
  numRead = 0;
  std::vector<Diagnostic> held;
  ResultT result;
  bool lookaheadIsMalformed = false;
  unsigned numErrors = 0;
  {
    ParserConfig config(context);
    vexo::detail::ParserState state(text, config, "<string>", 1);
    // This thread's diagnostics only: another thread's are no outcome of
    // this parse.
    ScopedDiagnosticHandler hold(
        context,
        [&](Diagnostic &diag) {
          if (diag.getSeverity() == DiagnosticSeverity::Error)
            ++numErrors;
          held.push_back(std::move(diag));
          return success();
        },
        ScopedDiagnosticHandler::HandlerThreads::OwnOnly);
    vexo::detail::Parser parser(state);
    parser.consumeToken();
    result = parse(parser);
    lookaheadIsMalformed = parser.getToken().is(Token::error);
    if (result)
      numRead = size_t(state.previousTokenEnd - text.data());
  }
  if (result && lookaheadIsMalformed && numErrors == 1) {
    auto isError = [](const Diagnostic &diag) { return diag.getSeverity() == DiagnosticSeverity::Error; };
    held.erase(std::find_if(held.begin(), held.end(), isError));
    numErrors = 0;
  }
  for (Diagnostic &diag : held)
    context->getDiagEngine().emit(std::move(diag));
  if (!result || numErrors) {
    numRead = 0;
    return ResultT();
  }
  return result;
}

template <typename ResultT, typename ParseFn>
ResultT parseSingle(StringRef text, VEXOContext *context, size_t *numRead, const char *what, ParseFn parse) {
  if (numRead)
    return parsePrefix<ResultT>(text, context, *numRead, parse);
  return parseWhole<ResultT>(text, context, what, parse);
}
} // namespace

Attribute vexo::parseAttribute(StringRef text, VEXOContext *context, size_t *numRead) {
  return parseSingle<Attribute>(text, context, numRead, "attribute",
                                [](vexo::detail::Parser &parser) { return parser.parseAttribute(); });
}

Type vexo::parseType(StringRef text, VEXOContext *context, size_t *numRead) {
  return parseSingle<Type>(text, context, numRead, "type", [](vexo::detail::Parser &parser) { return parser.parseType(); });
}
