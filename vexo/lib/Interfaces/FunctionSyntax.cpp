// The text syntax of function signatures and function attributes.
#include "vexo/Interfaces/FunctionImplementation.h"

#include "vexo/IR/Builders.h"
#include "vexo/IR/Operation.h"
#include "vexo/IR/Region.h"

using namespace vexo;
using tarn::failure;
using tarn::ParseResult;
using tarn::success;

ParseResult function_interface_impl::parseFunctionSignatureWithArguments(
    OpAsmParser &parser, bool allowVariadic, tarn::SmallVectorImpl<OpAsmParser::Argument> &arguments,
    bool &isVariadic, tarn::SmallVectorImpl<Type> &resultTypes, tarn::SmallVectorImpl<DictionaryAttr> &resultAttrs) {
  isVariadic = false;
  // Either every argument is named (a definition) or none is.
  std::optional<bool> named;
  auto parseArgument = [&]() -> ParseResult {
    tarn::SMLoc loc = parser.getCurrentLocation();
    if (isVariadic)
      return parser.emitError(loc, "variadic arguments must be at the end of the argument list");
    if (allowVariadic && succeeded(parser.parseOptionalEllipsis())) {
      isVariadic = true;
      return success();
    }
    OpAsmParser::Argument argument;
    tarn::OptionalParseResult namedArgument = parser.parseOptionalArgument(argument, /*allowType=*/true,
                                                                           /*allowAttrs=*/true);
    bool isNamed = namedArgument.has_value();
    if (named && *named != isNamed)
      return parser.emitError(loc, isNamed ? "expected a type without a name, like the other arguments"
                                           : "expected an SSA name and a type, like the other arguments");
    named = isNamed;
    if (isNamed) {
      if (failed(*namedArgument))
        return failure();
    } else {
      if (parser.parseType(argument.type))
        return failure();
      NamedAttrList attrs;
      if (parser.parseOptionalAttrDict(attrs))
        return failure();
      if (!attrs.empty())
        argument.attrs = attrs.getDictionary(parser.getContext());
      std::optional<Location> sourceLoc;
      if (parser.parseOptionalLocationSpecifier(sourceLoc))
        return failure();
      argument.sourceLoc = sourceLoc;
    }
    arguments.push_back(argument);
    return success();
  };
  if (parser.parseCommaSeparatedList(AsmParser::Delimiter::Paren, parseArgument, "in argument list"))
    return failure();

  if (failed(parser.parseOptionalArrow()))
    return success();
  auto parseResult = [&]() -> ParseResult {
    Type type;
    if (parser.parseType(type))
      return failure();
    NamedAttrList attrs;
    if (parser.parseOptionalAttrDict(attrs))
      return failure();
    resultTypes.push_back(type);
    resultAttrs.push_back(attrs.empty() ? DictionaryAttr() : attrs.getDictionary(parser.getContext()));
    return success();
  };
  if (succeeded(parser.parseOptionalLParen())) {
    if (succeeded(parser.parseOptionalRParen()))
      return success();
    if (parser.parseCommaSeparatedList(parseResult))
      return failure();
    return parser.parseRParen();
  }
  Type type;
  if (parser.parseType(type))
    return failure();
  resultTypes.push_back(type);
  resultAttrs.push_back(DictionaryAttr());
  return success();
}

void function_interface_impl::printFunctionAttributes(OpAsmPrinter &printer, Operation *op,
                                                      tarn::ArrayRef<tarn::StringRef> elided) {
  tarn::SmallVector<tarn::StringRef, 8> ignored{"sym_name", "function_type", "arg_attrs", "res_attrs"};
  ignored.append(elided.begin(), elided.end());
  printer.printOptionalAttrDictWithKeyword(op, ignored);
}

// An array of the dictionaries, or null when every one is empty.
static ArrayAttr buildAttrArray(Builder &builder, tarn::ArrayRef<DictionaryAttr> dictionaries) {
  bool anyNonEmpty = false;
  for (DictionaryAttr dict : dictionaries)
    anyNonEmpty |= dict && !dict.empty();
  if (!anyNonEmpty)
    return nullptr;
  tarn::SmallVector<Attribute, 8> elements;
  for (DictionaryAttr dict : dictionaries)
    elements.push_back(dict ? dict : builder.getDictionaryAttr({}));
  return builder.getArrayAttr(elements);
}

void call_interface_impl::addArgAndResultAttrs(Builder &builder, OperationState &state,
                                               tarn::ArrayRef<OpAsmParser::Argument> arguments,
                                               tarn::ArrayRef<DictionaryAttr> resultAttrs, StringAttr argAttrsName,
                                               StringAttr resAttrsName) {
  tarn::SmallVector<DictionaryAttr, 8> argDicts;
  for (const OpAsmParser::Argument &argument : arguments)
    argDicts.push_back(argument.attrs);
  if (ArrayAttr args = buildAttrArray(builder, argDicts))
    state.addAttribute(argAttrsName, args);
  if (ArrayAttr results = buildAttrArray(builder, resultAttrs))
    state.addAttribute(resAttrsName, results);
}

void call_interface_impl::addArgAndResultAttrs(Builder &builder, OperationState &state,
                                               tarn::ArrayRef<OpAsmParser::Argument> arguments,
                                               tarn::ArrayRef<DictionaryAttr> resultAttrs,
                                               tarn::StringRef argAttrsName, tarn::StringRef resAttrsName) {
  addArgAndResultAttrs(builder, state, arguments, resultAttrs, builder.getStringAttr(argAttrsName),
                       builder.getStringAttr(resAttrsName));
}

// The attributes of entry `index` of `array`, empty when there are none.
static tarn::ArrayRef<NamedAttribute> getEntryAttrs(ArrayAttr array, unsigned index) {
  if (!array || index >= array.size())
    return {};
  auto dict = tarn::dyn_cast<DictionaryAttr>(array[index]);
  return dict ? dict.getValue() : tarn::ArrayRef<NamedAttribute>();
}

void call_interface_impl::printFunctionSignature(OpAsmPrinter &printer, TypeRange argTypes, ArrayAttr argAttrs,
                                                 bool isVariadic, TypeRange resultTypes, ArrayAttr resultAttrs,
                                                 Region *body, bool printEmptyResult) {
  tarn::raw_ostream &os = printer.getStream();
  bool named = body && !body->empty();
  os << '(';
  for (unsigned i = 0; i < argTypes.size(); ++i) {
    if (i)
      os << ", ";
    if (named && i < body->front().getNumArguments()) {
      printer.printRegionArgument(body->front().getArgument(i), getEntryAttrs(argAttrs, i));
      continue;
    }
    printer.printType(argTypes[i]);
    printer.printOptionalAttrDict(getEntryAttrs(argAttrs, i));
  }
  if (isVariadic)
    os << (argTypes.size() ? ", ..." : "...");
  os << ')';

  if (resultTypes.empty()) {
    if (printEmptyResult)
      os << " -> ()";
    return;
  }
  os << " -> ";
  bool bare = resultTypes.size() == 1 && getEntryAttrs(resultAttrs, 0).empty() &&
              !tarn::isa<FunctionType>(resultTypes[0]);
  if (bare) {
    printer.printType(resultTypes[0]);
    return;
  }
  os << '(';
  for (unsigned i = 0; i < resultTypes.size(); ++i) {
    if (i)
      os << ", ";
    printer.printType(resultTypes[i]);
    printer.printOptionalAttrDict(getEntryAttrs(resultAttrs, i));
  }
  os << ')';
}
