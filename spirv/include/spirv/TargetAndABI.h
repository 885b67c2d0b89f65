// Target environments and ABI of the SPIR-V dialect: `TargetEnv`, the
// queryable form of a target environment (its capabilities and extensions
// closed under their implications); the names of the dialect's discardable
// attributes; the defaults for IR without a target environment; the lookups
// of the target environment and entry-point ABI around an operation; and the
// addressing, execution and memory models that a target's capabilities give.
#ifndef SPIRV_TARGETANDABI_H
#define SPIRV_TARGETANDABI_H

#include "spirv/SPIRVAttributes.h"
#include "spirv/SPIRVEnums.h"

#include "tarn/ArrayRef.h"
#include "tarn/LogicalResult.h"
#include "tarn/SmallSet.h"
#include "tarn/StringRef.h"

#include <cstdint>
#include <optional>

namespace vexo {
class Operation;
class VEXOContext;
} // namespace vexo

namespace vexo::spirv {

// A target environment with the sets of what it allows: the listed
// extensions and those implied by its version, the listed capabilities and
// all they imply. List entries that name no capability or extension (only a
// triple built from raw attributes has them) allow nothing.
class TargetEnv {
public:
  explicit TargetEnv(TargetEnvAttr targetAttr);

  TargetEnvAttr getAttr() const { return targetAttr; }
  Version getVersion() const { return targetAttr.getVersion(); }
  Vendor getVendorID() const { return targetAttr.getVendorID(); }
  DeviceType getDeviceType() const { return targetAttr.getDeviceType(); }
  uint32_t getDeviceID() const { return targetAttr.getDeviceID(); }
  ResourceLimitsAttr getResourceLimits() const { return targetAttr.getResourceLimits(); }
  VEXOContext *getContext() const { return targetAttr.getContext(); }

  bool allows(Capability capability) const { return givenCapabilities.contains(capability); }
  bool allows(Extension extension) const { return givenExtensions.contains(extension); }
  // The first alternative, in list order, that the target allows; none for
  // an empty list.
  std::optional<Capability> allows(tarn::ArrayRef<Capability> alternatives) const;
  std::optional<Extension> allows(tarn::ArrayRef<Extension> alternatives) const;

private:
  TargetEnvAttr targetAttr;
  tarn::SmallSet<Extension, 4> givenExtensions;
  tarn::SmallSet<Capability, 8> givenCapabilities;
};

// The names of the dialect's discardable attributes.
tarn::StringRef getInterfaceVarABIAttrName();
tarn::StringRef getEntryPointABIAttrName();
tarn::StringRef getTargetEnvAttrName();
tarn::StringRef getLoopControlAttrName();
tarn::StringRef getSelectionControlAttrName();

InterfaceVarABIAttr getInterfaceVarABIAttr(unsigned descriptorSet, unsigned binding,
                                           std::optional<StorageClass> storageClass, VEXOContext *context);

// An empty `workgroupSize` leaves the workgroup size out.
EntryPointABIAttr getEntryPointABIAttr(VEXOContext *context, tarn::ArrayRef<int> workgroupSize = {},
                                       std::optional<int> subgroupSize = {}, std::optional<int> targetWidth = {});

// Whether interface variables need ABI attributes: the first of Shader and
// Kernel in the listed capabilities is Shader.
bool needsInterfaceVarABIAttrs(TargetEnvAttr targetAttr);

// The "spirv.entry_point_abi" of the nearest function-like operation that is
// `op` or encloses it; null when that function has none or there is none.
EntryPointABIAttr lookupEntryPointABI(Operation *op);
// The workgroup size of that entry-point ABI; null when it has none.
DenseI32ArrayAttr lookupLocalWorkGroupSize(Operation *op);

// 16384 bytes of shared memory, 128 invocations, a workgroup of at most
// [128, 128, 64], subgroups of 32; nothing else given.
ResourceLimitsAttr getDefaultResourceLimits(VEXOContext *context);
// SPIR-V 1.0 with Shader and no extension, the default limits, and no
// client API, vendor, device type or device id.
TargetEnvAttr getDefaultTargetEnv(VEXOContext *context);

// The "spirv.target_env" of the nearest enclosing symbol table (`op` itself
// included) that carries one; an attribute of that name of another kind is
// passed over. Null when there is none or `op` is null.
TargetEnvAttr lookupTargetEnv(Operation *op);
// `lookupTargetEnv`, else the default target environment of `op`'s context.
// Null only for a null `op`, which has no context to make a default in.
TargetEnvAttr lookupTargetEnvOrDefault(Operation *op);

// From the first of PhysicalStorageBufferAddresses and Kernel in the listed
// capabilities: PhysicalStorageBuffer64, Physical64 or Physical32 (as
// `use64bitAddress` asks), else Logical.
AddressingModel getAddressingModel(TargetEnvAttr targetAttr, bool use64bitAddress);
// From the first of Shader and Kernel in the listed capabilities:
// GLCompute / GLSL450 or Kernel / OpenCL; failure when neither is listed.
tarn::FailureOr<ExecutionModel> getExecutionModel(TargetEnvAttr targetAttr);
tarn::FailureOr<MemoryModel> getMemoryModel(TargetEnvAttr targetAttr);

} // namespace vexo::spirv

#endif // SPIRV_TARGETANDABI_H
