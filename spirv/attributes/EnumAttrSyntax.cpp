// The text form shared by every enum attribute class, and the dialect's
// dispatch over the classes by mnemonic (parsing) and by class (printing).
#include "spirv/SPIRVEnumAttrs.h"

#include <string>

namespace vexo::spirv {
namespace {

void emitKeywordListMessage(AsmParser &parser, tarn::SMLoc loc, const detail::EnumAttrSyntax &syntax) {
  InFlightDiagnostic diag = parser.emitError(loc);
  diag << "expected " << syntax.qualifiedEnumName << " to be one of: ";
  diag.appendRange(syntax.keywords(), ", ");
}

// The names between the brackets; `start` is where the first one begins,
// which is where an unknown name of a bit set is reported, whichever it is.
std::optional<uint32_t> parseNames(AsmParser &parser, const detail::EnumAttrSyntax &syntax, tarn::SMLoc start) {
  uint32_t accumulated = 0;
  do {
    // A bit set may hold bits that no flag names; they are written as one
    // number, which is read here like any other piece.
    uint32_t bits = 0;
    if (syntax.isBitEnum) {
      tarn::OptionalParseResult number = parser.parseOptionalInteger(bits);
      if (number.has_value()) {
        if (tarn::failed(*number))
          return std::nullopt;
        accumulated |= bits;
        continue;
      }
    }
    std::string word;
    if (parser.parseKeywordOrString(&word))
      return std::nullopt;
    std::optional<uint32_t> value = syntax.symbolize(word);
    if (!value) {
      emitKeywordListMessage(parser, start, syntax);
      return std::nullopt;
    }
    accumulated |= *value;
  } while (syntax.isBitEnum && tarn::succeeded(parser.parseOptionalVerticalBar()));
  return accumulated;
}


} // namespace

std::optional<uint32_t> detail::parseEnumAttrValue(AsmParser &parser, const EnumAttrSyntax &syntax) {
  if (parser.parseLess())
    return std::nullopt;
  std::optional<uint32_t> value = parseNames(parser, syntax, parser.getCurrentLocation());
  if (!value) {
    parser.emitError(parser.getCurrentLocation())
        << "failed to parse " << syntax.definitionName << " parameter 'value' which is to be a `"
        << syntax.qualifiedEnumName << "`";
    return std::nullopt;
  }
  if (parser.parseGreater())
    return std::nullopt;
  return value;
}

void detail::printEnumAttrValue(AsmPrinter &printer, const EnumAttrSyntax &syntax, uint32_t value,
                                tarn::StringRef names) {
  tarn::raw_ostream &os = printer.getStream();
  os << '<' << names;
  if (syntax.isBitEnum) {
    // Bits that no flag names print as one hexadecimal piece after the
    // flags, so that the text reads back to the same value.
    uint32_t named = syntax.symbolize(names).value_or(0);
    if (uint32_t unnamed = value & ~named) {
      if (!names.empty())
        os << '|';
      os << "0x";
      os.write_hex(unnamed);
    }
  }
  os << '>';
}

tarn::OptionalParseResult parseEnumAttribute(tarn::StringRef mnemonic, AsmParser &parser, Type type,
                                             Attribute &result) {
  return detail::parseOneOf(EnumAttributeClasses(), mnemonic, parser, type, result);
}

bool printEnumAttribute(Attribute attr, AsmPrinter &printer) {
  return detail::printOneOf(EnumAttributeClasses(), attr, printer);
}

} // namespace vexo::spirv
