// Reading SPIR-V enum values that stand inside hand-written operation (and
// type) syntax: as a quoted string (`"GLCompute"`) or as a bare keyword
// (`Logical`), optionally stored as the enum attribute in the operation state.
#ifndef SPIRV_SPIRVPARSINGUTILS_H
#define SPIRV_SPIRVPARSINGUTILS_H

#include "spirv/SPIRVEnumAttrs.h"
#include "spirv/SPIRVEnums.h"

#include "vexo/IR/AsmParser.h"
#include "vexo/IR/Builders.h"
#include "vexo/IR/BuiltinAttributes.h"
#include "vexo/IR/OperationSupport.h"

#include "tarn/LogicalResult.h"
#include "tarn/StringRef.h"

#include <optional>

namespace vexo::spirv {

// The name under which operation syntax stores an enumeration by default
// (see DefaultAttributeName).
template <typename EnumClass> constexpr tarn::StringRef attributeName() {
  return DefaultAttributeName<EnumClass>::value;
}

namespace detail {
// "expected <name> attribute specified as string".
tarn::ParseResult emitNotAString(AsmParser &parser, tarn::SMLoc loc, tarn::StringRef attrName);
// "invalid <name> attribute specification: <what>".
tarn::ParseResult emitInvalidSpecification(AsmParser &parser, tarn::SMLoc loc, tarn::StringRef attrName,
                                           Attribute what);
tarn::ParseResult emitInvalidSpecification(AsmParser &parser, tarn::SMLoc loc, tarn::StringRef attrName,
                                           tarn::StringRef what);
// "attribute 'NAME' occurs more than once in the attribute list".
tarn::ParseResult emitRepeated(AsmParser &parser, tarn::SMLoc loc, tarn::StringRef attrName);
// Appends `value` under `attrName` unless the list holds that name already,
// which is reported at `loc`: an operation's attribute is given once.
tarn::ParseResult appendUniqueAttribute(AsmParser &parser, tarn::SMLoc loc, NamedAttrList &attrs,
                                        tarn::StringRef attrName, Attribute value);
} // namespace detail

// Reads a quoted string naming a value of EnumClass (for a bit set, "None"
// or names joined by "|"). The messages name `attrName`. On failure one
// error is reported and `value` is left alone.
template <typename EnumClass>
tarn::ParseResult parseEnumStrAttr(EnumClass &value, OpAsmParser &parser,
                                   tarn::StringRef attrName = attributeName<EnumClass>()) {
  tarn::SMLoc loc = parser.getCurrentLocation();
  Attribute attr;
  NamedAttrList scratch;
  if (parser.parseAttribute(attr, parser.getBuilder().getNoneType(), attrName, scratch))
    return tarn::failure();
  auto text = tarn::dyn_cast<StringAttr>(attr);
  if (!text)
    return detail::emitNotAString(parser, loc, attrName);
  std::optional<EnumClass> parsed = symbolizeEnum<EnumClass>(text.getValue());
  if (!parsed)
    return detail::emitInvalidSpecification(parser, loc, attrName, attr);
  value = *parsed;
  return tarn::success();
}

// The same, and appends the EnumAttrClass attribute of the value to the
// state's attributes under `attrName`.
template <typename EnumAttrClass, typename EnumClass>
tarn::ParseResult parseEnumStrAttr(EnumClass &value, OpAsmParser &parser, OperationState &state,
                                   tarn::StringRef attrName = attributeName<EnumClass>()) {
  tarn::SMLoc loc = parser.getCurrentLocation();
  EnumClass parsed{};
  if (parseEnumStrAttr(parsed, parser, attrName) ||
      detail::appendUniqueAttribute(parser, loc, state.attributes, attrName,
                                    EnumAttrClass::get(parser.getContext(), parsed)))
    return tarn::failure();
  value = parsed;
  return tarn::success();
}

// Reads a bare keyword naming a value of EnumClass. ParserType is the
// operation parser or the dialect parser of type syntax.
template <typename EnumClass, typename ParserType>
tarn::ParseResult parseEnumKeywordAttr(EnumClass &value, ParserType &parser,
                                       tarn::StringRef attrName = attributeName<EnumClass>()) {
  tarn::SMLoc loc = parser.getCurrentLocation();
  tarn::StringRef keyword;
  if (parser.parseKeyword(&keyword))
    return tarn::failure();
  std::optional<EnumClass> parsed = symbolizeEnum<EnumClass>(keyword);
  if (!parsed)
    return detail::emitInvalidSpecification(parser, loc, attrName, keyword);
  value = *parsed;
  return tarn::success();
}

// The same, and appends the EnumAttrClass attribute of the value under
// `attrName`. The messages name the enumeration's default attribute name.
template <typename EnumAttrClass, typename EnumClass>
tarn::ParseResult parseEnumKeywordAttr(EnumClass &value, OpAsmParser &parser, OperationState &state,
                                       tarn::StringRef attrName = attributeName<EnumClass>()) {
  tarn::SMLoc loc = parser.getCurrentLocation();
  EnumClass parsed{};
  if (parseEnumKeywordAttr(parsed, parser, attributeName<EnumClass>()) ||
      detail::appendUniqueAttribute(parser, loc, state.attributes, attrName,
                                    EnumAttrClass::get(parser.getContext(), parsed)))
    return tarn::failure();
  value = parsed;
  return tarn::success();
}

// Runs the inherent attributes' checkers over what a hand-written parser
// collected in `state`, as the declarative parsers do after their
// dictionary: an entry with an inherent name but of the wrong kind is
// refused, reported at `loc` as an error of the operation, instead of being
// dropped when the operation is made.
tarn::ParseResult verifyParsedInherentAttrs(OpAsmParser &parser, OperationState &state, tarn::SMLoc loc);

// The optional attribute dictionary of a hand-written syntax (after the
// keyword `attributes` when `withKeyword`): no name twice, none that the
// syntax before it stored (the framework's reader refuses either at the
// entry), and inherent names checked.
tarn::ParseResult parseCheckedAttrDict(OpAsmParser &parser, OperationState &state, bool withKeyword = false);

} // namespace vexo::spirv

#endif // SPIRV_SPIRVPARSINGUTILS_H
