/*
 * Parses and prints enum attributes for the tests by wrapping the attribute text in a one-line
 * source and reading it into a module the fixture owns. Full forms sit in the dictionary of an
 * unregistered op; stripped forms go through the eatest.wrap op, whose parser picks the attribute
 * class by mnemonic. Both routes meet in parseLine, which empties the module body, parses, fetches
 * the named attribute and rebases error columns. The context must outlive the module and the
 * diagnostic handler.
 */
#include "EnumAttrTestSupport.h"

#include "spirv/SPIRVDialect.h"

#include "vexo/IR/BuiltinDialect.h"
#include "vexo/IR/Dialect.h"
#include "vexo/IR/OpDefinition.h"
#include "vexo/IR/OpImplementation.h"
#include "vexo/IR/Operation.h"
#include "vexo/Parser/Parser.h"

#include "tarn/raw_ostream.h"

namespace vexo::spirv::test {
namespace {

// Reads the enum attribute of the class whose mnemonic is `mnemonic` the way
// generated operation parsers do.
template <typename... AttrTs>
tarn::ParseResult parseByMnemonic(AttributeClassList<AttrTs...>, tarn::StringRef mnemonic, AsmParser &parser,
                                  Attribute &result) {
  tarn::ParseResult parsed = tarn::failure();
  // The fold over || stops at the first class with this mnemonic. The lambda is followed by true,
  // so a class that matched but failed to parse still counts as found, and its own error is not
  // followed by the mnemonic error.
  bool found = ((mnemonic == AttrTs::mnemonic && ([&] {
                   AttrTs attr;
                   parsed = parser.parseCustomAttributeWithFallback(attr);
                   result = attr;
                 }(), true)) || ...);
  if (!found)
    return parser.emitError(parser.getNameLoc(), "no enum attribute has the mnemonic ") << mnemonic;
  return parsed;
}

template <typename... AttrTs> void printStrippedOf(AttributeClassList<AttrTs...>, Attribute attr, AsmPrinter &p) {
  ((tarn::isa<AttrTs>(attr) && (p.printStrippedAttrOrType(tarn::cast<AttrTs>(attr)), true)) || ...);
}

// "eatest.wrap <mnemonic> <attribute>": the attribute is kept as "value".
class WrapOp : public Op<WrapOp, OpTrait::ZeroRegions, OpTrait::ZeroResults, OpTrait::ZeroSuccessors,
                         OpTrait::ZeroOperands> {
public:
  using Op::Op;
  static constexpr tarn::StringLiteral getOperationName() { return "eatest.wrap"; }

  static tarn::ParseResult parse(OpAsmParser &parser, OperationState &state) {
    tarn::StringRef mnemonic;
    Attribute value;
    if (parser.parseKeyword(&mnemonic) || parseByMnemonic(EnumAttributeClasses(), mnemonic, parser, value))
      return tarn::failure();
    state.addAttribute("value", value);
    return tarn::success();
  }
  void print(OpAsmPrinter &printer) {
    Attribute value = getOperation()->getAttr("value");
    printer.getStream() << ' ';
    printStrippedOf(EnumAttributeClasses(), value, printer);
  }
};

class EnumAttrTestDialect : public Dialect {
public:
  explicit EnumAttrTestDialect(VEXOContext *context)
      : Dialect(getDialectNamespace(), context, TypeID::get<EnumAttrTestDialect>()) {
    addOperations<WrapOp>();
  }
  static constexpr tarn::StringLiteral getDialectNamespace() { return "eatest"; }
};

} // namespace

EnumAttrFixture::EnumAttrFixture() : diagnostics(&context) {
  context.loadDialect<BuiltinDialect, SPIRVDialect, EnumAttrTestDialect>();
  // parseFull writes its op as "test.op", which no loaded dialect registers.
  context.allowUnregisteredDialects();
  module = ModuleOp::create(UnknownLoc::get(&context));
}

// The destructor body runs before the members are destroyed, so the operation is erased while its
// context still exists.
EnumAttrFixture::~EnumAttrFixture() { module.getOperation()->erase(); }

ParsedAttr EnumAttrFixture::parseFull(const std::string &text) {
  const std::string prefix = "\"test.op\"() {v = ";
  // The prefix is 17 characters long, so the text starts at column 18, and an error there is
  // reported as 18 - 18 + 1 = 1.
  return parseLine(prefix + text + "} : () -> ()", prefix.size() + 1, "v");
}

ParsedAttr EnumAttrFixture::parseStripped(const std::string &mnemonic, const std::string &text) {
  const std::string prefix = "eatest.wrap " + mnemonic + " ";
  return parseLine(prefix + text, prefix.size() + 1, "value");
}

ParsedAttr EnumAttrFixture::parseLine(const std::string &line, size_t textColumn, tarn::StringRef attrName) {
  diagnostics.clear();
  // With the body emptied, front() below cannot pick up an operation from an earlier call.
  Block &body = *module.getBody();
  while (!body.empty())
    body.front().erase();
  ParsedAttr result;
  if (tarn::succeeded(parseSourceString(line, &body, ParserConfig(&context), "t.vexo")) && !body.empty())
    result.attr = body.front().getAttr(attrName);
  // The casts to int keep the subtraction signed: an error ahead of the attribute text gives zero
  // or a negative column instead of wrapping.
  for (const CapturedDiagnostic &diag : diagnostics.getDiagnostics())
    if (diag.severity == DiagnosticSeverity::Error)
      result.errors.push_back(std::to_string(int(diag.column) - int(textColumn) + 1) + ": " + diag.message);
  return result;
}

std::string EnumAttrFixture::printFull(Attribute attr) {
  std::string text;
  tarn::raw_string_ostream os(text);
  attr.print(os);
  return text;
}

std::string EnumAttrFixture::printStripped(Attribute attr) {
  std::string text;
  tarn::raw_string_ostream os(text);
  AsmPrinter printer(os);
  printStrippedOf(EnumAttributeClasses(), attr, printer);
  return text;
}

} // namespace vexo::spirv::test
