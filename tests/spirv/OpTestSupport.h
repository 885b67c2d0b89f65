// Shared by the operation tests: an operation's four availability answers,
// asked through the interfaces as a client would, as plain comparable values,
// and an operation class's result-type rule run on its own.
#ifndef TESTS_SPIRV_OPTESTSUPPORT_H
#define TESTS_SPIRV_OPTESTSUPPORT_H

#include "spirv/SPIRVAvailability.h"
#include "spirv/SPIRVEnums.h"

#include "vexo/IR/BuiltinAttributes.h"
#include "vexo/IR/Operation.h"
#include "vexo/IR/OperationSupport.h"
#include "vexo/IR/Region.h"

#include "tarn/ArrayRef.h"
#include "tarn/SmallVector.h"

#include <optional>
#include <vector>

namespace vexo::spirv::test {

using CapabilityLists = std::vector<std::vector<Capability>>;
using ExtensionLists = std::vector<std::vector<Extension>>;

// A list of alternatives lists as nested vectors, for comparison.
template <typename T> std::vector<std::vector<T>> toLists(const tarn::SmallVector<tarn::ArrayRef<T>, 1> &lists) {
  std::vector<std::vector<T>> out;
  for (tarn::ArrayRef<T> alternatives : lists)
    out.emplace_back(alternatives.begin(), alternatives.end());
  return out;
}

struct Requirements {
  std::optional<Version> minVersion, maxVersion;
  CapabilityLists capabilities;
  ExtensionLists extensions;
};

inline Requirements requirementsOf(Operation *op) {
  Requirements r;
  r.minVersion = QueryMinVersionInterface(op).getMinVersion();
  r.maxVersion = QueryMaxVersionInterface(op).getMaxVersion();
  r.capabilities = toLists(QueryCapabilityInterface(op).getCapabilities());
  r.extensions = toLists(QueryExtensionInterface(op).getExtensions());
  return r;
}

// The result-type rule of `OpT` on `operands`, with nothing else given.
template <typename OpT> tarn::LogicalResult inferOn(ValueRange operands, tarn::SmallVectorImpl<Type> &inferred) {
  VEXOContext *context = operands.empty() ? nullptr : operands.front().getContext();
  return OpT::inferReturnTypes(context, std::nullopt, operands, DictionaryAttr(), PropertyRef(), RegionRange(),
                               inferred);
}

} // namespace vexo::spirv::test

#endif // TESTS_SPIRV_OPTESTSUPPORT_H
