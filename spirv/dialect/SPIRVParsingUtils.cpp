/*
 * Gives the dialect's parsers common error messages and a checked way to collect attributes. The
 * error helpers report at the location passed in and hand the diagnostic back as a failed result,
 * so a caller can return it directly. `parseCheckedAttrDict` reads a dictionary into the operation
 * state and then runs `verifyParsedInherentAttrs` on what was collected.
 */
#include "spirv/SPIRVParsingUtils.h"

#include "vexo/IR/Diagnostics.h"

using namespace vexo;

namespace vexo::spirv {
namespace detail {

tarn::ParseResult emitNotAString(AsmParser &parser, tarn::SMLoc loc, tarn::StringRef attrName) {
  return parser.emitError(loc) << "expected " << attrName << " attribute specified as string";
}

tarn::ParseResult emitInvalidSpecification(AsmParser &parser, tarn::SMLoc loc, tarn::StringRef attrName,
                                           Attribute what) {
  return parser.emitError(loc) << "invalid " << attrName << " attribute specification: " << what;
}

tarn::ParseResult emitInvalidSpecification(AsmParser &parser, tarn::SMLoc loc, tarn::StringRef attrName,
                                           tarn::StringRef what) {
  return parser.emitError(loc) << "invalid " << attrName << " attribute specification: " << what;
}

tarn::ParseResult emitRepeated(AsmParser &parser, tarn::SMLoc loc, tarn::StringRef attrName) {
  return parser.emitError(loc) << "attribute '" << attrName << "' occurs more than once in the attribute list";
}

tarn::ParseResult appendUniqueAttribute(AsmParser &parser, tarn::SMLoc loc, NamedAttrList &attrs,
                                        tarn::StringRef attrName, Attribute value) {
  // The lookup has to come before the append, since the list would otherwise hold two entries of
  // one name.
  if (attrs.get(attrName))
    return emitRepeated(parser, loc, attrName);
  attrs.append(attrName, value);
  return tarn::success();
}

} // namespace detail

tarn::ParseResult verifyParsedInherentAttrs(OpAsmParser &parser, OperationState &state, tarn::SMLoc loc) {
  // A callback, so that the diagnostic is created only if the verifier has something to report.
  auto emitError = [&]() -> InFlightDiagnostic {
    return parser.emitError(loc) << "'" << state.name.getStringRef() << "' op ";
  };
  return state.name.verifyInherentAttrs(state.attributes, emitError);
}

tarn::ParseResult parseCheckedAttrDict(OpAsmParser &parser, OperationState &state, bool withKeyword) {
  // Taken before the dictionary is read, so that a failed check points at its start rather than
  // behind it.
  tarn::SMLoc loc = parser.getCurrentLocation();
  if (withKeyword ? parser.parseOptionalAttrDictWithKeyword(state) : parser.parseOptionalAttrDict(state))
    return tarn::failure();
  return verifyParsedInherentAttrs(parser, state, loc);
}

} // namespace vexo::spirv
