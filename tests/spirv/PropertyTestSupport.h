// Shared by the tests of operation properties and attribute reads: a
// property conversion of an operation class as a plain callable, and the
// bytecode readers of BytecodeTestSupport.h.
#ifndef TESTS_SPIRV_PROPERTYTESTSUPPORT_H
#define TESTS_SPIRV_PROPERTYTESTSUPPORT_H

#include "BytecodeTestSupport.h"

#include "vexo/Bytecode/BytecodeImplementation.h"
#include "vexo/IR/Diagnostics.h"
#include "vexo/IR/Location.h"

#include "tarn/STLExtras.h"

#include <functional>

namespace vexo::spirv::test {

// A conversion of an attribute into properties that reports through the
// given diagnostic.
using Conversion = std::function<tarn::LogicalResult(Attribute, tarn::function_ref<InFlightDiagnostic()>)>;

// `OpT::setPropertiesFromAttr` into fresh properties.
template <typename OpT> Conversion conversionOf() {
  return [](Attribute attr, tarn::function_ref<InFlightDiagnostic()> emitError) {
    typename OpT::Properties prop;
    return OpT::setPropertiesFromAttr(prop, attr, emitError);
  };
}

// `OpT::setPropertiesFromParsedAttr` (the generic form's dictionary) into
// fresh properties.
template <typename OpT> Conversion parsedConversionOf() {
  return [](Attribute attr, tarn::function_ref<InFlightDiagnostic()> emitError) {
    typename OpT::Properties prop;
    return OpT::setPropertiesFromParsedAttr(prop, attr, emitError);
  };
}

} // namespace vexo::spirv::test

#endif // TESTS_SPIRV_PROPERTYTESTSUPPORT_H
