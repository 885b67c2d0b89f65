// Target environments and ABI: the closed capability and extension sets,
// the defaults, the lookups around an operation and the model choices.
#include "spirv/TargetAndABI.h"

#include "vexo/IR/Block.h"
#include "vexo/IR/Builders.h"
#include "vexo/IR/Operation.h"
#include "vexo/IR/SymbolTable.h"
#include "vexo/Interfaces/FunctionInterfaces.h"

#include "tarn/SmallVector.h"

using namespace vexo;
using namespace vexo::spirv;

//===----------------------------------------------------------------------===//
// TargetEnv
//===----------------------------------------------------------------------===//

TargetEnv::TargetEnv(TargetEnvAttr targetAttr) : targetAttr(targetAttr) {
  for (Extension extension : targetAttr.getExtensions())
    if (symbolizeExtension(uint32_t(extension)))
      givenExtensions.insert(extension);
  for (Extension extension : getImpliedExtensions(targetAttr.getVersion()))
    givenExtensions.insert(extension);
  for (Capability capability : targetAttr.getCapabilities()) {
    if (!symbolizeCapability(uint32_t(capability)))
      continue;
    givenCapabilities.insert(capability);
    for (Capability implied : getRecursiveImpliedCapabilities(capability))
      givenCapabilities.insert(implied);
  }
}

std::optional<Capability> TargetEnv::allows(tarn::ArrayRef<Capability> alternatives) const {
  for (Capability capability : alternatives)
    if (allows(capability))
      return capability;
  return std::nullopt;
}

std::optional<Extension> TargetEnv::allows(tarn::ArrayRef<Extension> alternatives) const {
  for (Extension extension : alternatives)
    if (allows(extension))
      return extension;
  return std::nullopt;
}

//===----------------------------------------------------------------------===//
// Attribute names and construction
//===----------------------------------------------------------------------===//

tarn::StringRef spirv::getInterfaceVarABIAttrName() { return "spirv.interface_var_abi"; }
tarn::StringRef spirv::getEntryPointABIAttrName() { return "spirv.entry_point_abi"; }
tarn::StringRef spirv::getTargetEnvAttrName() { return "spirv.target_env"; }
tarn::StringRef spirv::getLoopControlAttrName() { return "spirv.loop_control"; }
tarn::StringRef spirv::getSelectionControlAttrName() { return "spirv.selection_control"; }

InterfaceVarABIAttr spirv::getInterfaceVarABIAttr(unsigned descriptorSet, unsigned binding,
                                                  std::optional<StorageClass> storageClass, VEXOContext *context) {
  return InterfaceVarABIAttr::get(descriptorSet, binding, storageClass, context);
}

EntryPointABIAttr spirv::getEntryPointABIAttr(VEXOContext *context, tarn::ArrayRef<int> workgroupSize,
                                              std::optional<int> subgroupSize, std::optional<int> targetWidth) {
  DenseI32ArrayAttr workgroupSizeAttr;
  if (!workgroupSize.empty())
    workgroupSizeAttr = DenseI32ArrayAttr::get(context, workgroupSize);
  return EntryPointABIAttr::get(context, workgroupSizeAttr, subgroupSize, targetWidth);
}

ResourceLimitsAttr spirv::getDefaultResourceLimits(VEXOContext *context) {
  Builder builder(context);
  return ResourceLimitsAttr::get(context, /*maxComputeSharedMemorySize=*/16384,
                                 /*maxComputeWorkgroupInvocations=*/128,
                                 /*maxComputeWorkgroupSize=*/builder.getI32ArrayAttr({128, 128, 64}),
                                 /*subgroupSize=*/32, /*minSubgroupSize=*/std::nullopt,
                                 /*maxSubgroupSize=*/std::nullopt, /*cooperativeMatrixPropertiesKhr=*/ArrayAttr(),
                                 /*cooperativeMatrixPropertiesNv=*/ArrayAttr());
}

TargetEnvAttr spirv::getDefaultTargetEnv(VEXOContext *context) {
  VerCapExtAttr triple = VerCapExtAttr::get(Version::V_1_0, {Capability::Shader}, {}, context);
  return TargetEnvAttr::get(triple, getDefaultResourceLimits(context), ClientAPI::Unknown, Vendor::Unknown,
                            DeviceType::Unknown, TargetEnvAttr::kUnknownDeviceID);
}

//===----------------------------------------------------------------------===//
// Lookups
//===----------------------------------------------------------------------===//

namespace {

// The operation that owns the block holding `op`; null at the top.
Operation *enclosingOp(Operation *op) {
  Block *block = op->getBlock();
  return block ? block->getParentOp() : nullptr;
}

// The nearest function-like operation from `op` outward, `op` included.
Operation *nearestFunction(Operation *op) {
  for (; op; op = enclosingOp(op))
    if (tarn::isa<FunctionOpInterface>(op))
      return op;
  return nullptr;
}

} // namespace

EntryPointABIAttr spirv::lookupEntryPointABI(Operation *op) {
  Operation *function = nearestFunction(op);
  // `getAttr` answers with the inherent attribute of that name where the
  // operation has one, else with the discardable one.
  return function ? function->getAttrOfType<EntryPointABIAttr>(getEntryPointABIAttrName()) : EntryPointABIAttr();
}

DenseI32ArrayAttr spirv::lookupLocalWorkGroupSize(Operation *op) {
  EntryPointABIAttr abi = lookupEntryPointABI(op);
  return abi ? abi.getWorkgroupSize() : DenseI32ArrayAttr();
}

TargetEnvAttr spirv::lookupTargetEnv(Operation *op) {
  while (op) {
    Operation *table = SymbolTable::getNearestSymbolTable(op);
    if (!table)
      return {};
    if (auto targetEnv = table->getAttrOfType<TargetEnvAttr>(getTargetEnvAttrName()))
      return targetEnv;
    op = enclosingOp(table);
  }
  return {};
}

TargetEnvAttr spirv::lookupTargetEnvOrDefault(Operation *op) {
  if (!op)
    return {};
  if (TargetEnvAttr targetEnv = lookupTargetEnv(op))
    return targetEnv;
  return getDefaultTargetEnv(op->getContext());
}

//===----------------------------------------------------------------------===//
// Models from the listed capabilities
//===----------------------------------------------------------------------===//

namespace {

// The first listed capability that is one of `wanted`.
std::optional<Capability> firstListed(TargetEnvAttr targetAttr, std::initializer_list<Capability> wanted) {
  for (Capability capability : targetAttr.getCapabilities())
    for (Capability candidate : wanted)
      if (capability == candidate)
        return capability;
  return std::nullopt;
}

} // namespace

bool spirv::needsInterfaceVarABIAttrs(TargetEnvAttr targetAttr) {
  return firstListed(targetAttr, {Capability::Shader, Capability::Kernel}) == Capability::Shader;
}

AddressingModel spirv::getAddressingModel(TargetEnvAttr targetAttr, bool use64bitAddress) {
  std::optional<Capability> first =
      firstListed(targetAttr, {Capability::PhysicalStorageBufferAddresses, Capability::Kernel});
  if (first == Capability::PhysicalStorageBufferAddresses)
    return AddressingModel::PhysicalStorageBuffer64;
  if (first == Capability::Kernel)
    return use64bitAddress ? AddressingModel::Physical64 : AddressingModel::Physical32;
  return AddressingModel::Logical;
}

tarn::FailureOr<ExecutionModel> spirv::getExecutionModel(TargetEnvAttr targetAttr) {
  std::optional<Capability> first = firstListed(targetAttr, {Capability::Shader, Capability::Kernel});
  if (first == Capability::Shader)
    return ExecutionModel::GLCompute;
  if (first == Capability::Kernel)
    return ExecutionModel::Kernel;
  return tarn::failure();
}

tarn::FailureOr<MemoryModel> spirv::getMemoryModel(TargetEnvAttr targetAttr) {
  std::optional<Capability> first = firstListed(targetAttr, {Capability::Shader, Capability::Kernel});
  if (first == Capability::Shader)
    return MemoryModel::GLSL450;
  if (first == Capability::Kernel)
    return MemoryModel::OpenCL;
  return tarn::failure();
}
