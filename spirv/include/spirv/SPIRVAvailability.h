// The four availability interfaces: any SPIR-V operation answers which
// versions, extensions and capabilities it needs, without the caller knowing
// its class. Each operation class provides getMinVersion, getMaxVersion,
// getExtensions and getCapabilities; the models below only forward to them.
#ifndef SPIRV_SPIRVAVAILABILITY_H
#define SPIRV_SPIRVAVAILABILITY_H

#include "spirv/SPIRVEnums.h"
#include "vexo/IR/OpDefinition.h"

#include "tarn/ArrayRef.h"
#include "tarn/SmallVector.h"

#include <optional>

namespace vexo::spirv {

// A requirement list: every element must be met, and an element is met by
// any one of its alternatives. The alternatives view constant tables.
using ExtensionRequirements = tarn::SmallVector<tarn::ArrayRef<Extension>, 1>;
using CapabilityRequirements = tarn::SmallVector<tarn::ArrayRef<Capability>, 1>;

namespace detail {
// Declares the concept and model of an interface with one query `Method`
// returning `Result`, forwarded to the operation class's member of the same
// name.
#define SPIRV_AVAILABILITY_INTERFACE_TRAITS(TraitsName, Result, Method)                                 \
  struct TraitsName {                                                                                  \
    struct Concept {                                                                                   \
      virtual ~Concept() = default;                                                                    \
      virtual Result Method(Operation *op) const = 0;                                                  \
    };                                                                                                 \
    template <typename ConcreteOp> struct Model : Concept {                                            \
      Result Method(Operation *op) const override { return ConcreteOp(op).Method(); }                  \
    };                                                                                                 \
  };
SPIRV_AVAILABILITY_INTERFACE_TRAITS(QueryMinVersionInterfaceTraits, std::optional<Version>, getMinVersion)
SPIRV_AVAILABILITY_INTERFACE_TRAITS(QueryMaxVersionInterfaceTraits, std::optional<Version>, getMaxVersion)
SPIRV_AVAILABILITY_INTERFACE_TRAITS(QueryExtensionInterfaceTraits, ExtensionRequirements, getExtensions)
SPIRV_AVAILABILITY_INTERFACE_TRAITS(QueryCapabilityInterfaceTraits, CapabilityRequirements, getCapabilities)
#undef SPIRV_AVAILABILITY_INTERFACE_TRAITS
} // namespace detail

// The lowest SPIR-V version in which the operation exists.
class QueryMinVersionInterface
    : public OpInterface<QueryMinVersionInterface, detail::QueryMinVersionInterfaceTraits> {
public:
  using OpInterface::OpInterface;
  std::optional<Version> getMinVersion() { return getImpl()->getMinVersion(getOperation()); }
};

// The highest SPIR-V version in which the operation exists.
class QueryMaxVersionInterface
    : public OpInterface<QueryMaxVersionInterface, detail::QueryMaxVersionInterfaceTraits> {
public:
  using OpInterface::OpInterface;
  std::optional<Version> getMaxVersion() { return getImpl()->getMaxVersion(getOperation()); }
};

// The extensions the operation needs, as lists of alternatives.
class QueryExtensionInterface
    : public OpInterface<QueryExtensionInterface, detail::QueryExtensionInterfaceTraits> {
public:
  using OpInterface::OpInterface;
  ExtensionRequirements getExtensions() { return getImpl()->getExtensions(getOperation()); }
};

// The capabilities the operation needs, as lists of alternatives.
class QueryCapabilityInterface
    : public OpInterface<QueryCapabilityInterface, detail::QueryCapabilityInterfaceTraits> {
public:
  using OpInterface::OpInterface;
  CapabilityRequirements getCapabilities() { return getImpl()->getCapabilities(getOperation()); }
};

} // namespace vexo::spirv

#endif // SPIRV_SPIRVAVAILABILITY_H
