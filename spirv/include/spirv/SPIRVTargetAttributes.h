// The target and ABI attributes of the SPIR-V dialect: the triple of a
// version with capabilities and extensions (`#spirv.vce<...>`), a target
// environment (`#spirv.target_env<...>`), the binding of a shader interface
// variable (`#spirv.interface_var_abi<...>`), and the parameter-struct
// attributes generated from spirv/defs/SPIRVParamAttrs.py (entry-point ABI,
// linkage, resource limits and the others).
#ifndef SPIRV_SPIRVTARGETATTRIBUTES_H
#define SPIRV_SPIRVTARGETATTRIBUTES_H

#include "spirv/SPIRVEnumAttrs.h"
#include "spirv/SPIRVEnums.h"

#include "vexo/IR/AsmParser.h"
#include "vexo/IR/Attributes.h"
#include "vexo/IR/BuiltinAttributes.h"
#include "vexo/IR/OpImplementation.h"
#include "vexo/IR/OperationSupport.h"

#include "tarn/ArrayRef.h"
#include "tarn/LogicalResult.h"
#include "tarn/STLExtras.h"
#include "tarn/StringRef.h"

#include <cstdint>
#include <optional>

// EntryPointABIAttr, LinkageAttributesAttr, CooperativeMatrixPropertiesKHRAttr,
// CacheControlLoadINTELAttr, CacheControlStoreINTELAttr, ResourceLimitsAttr
// and `ParamAttributeClasses`, their list in registration order.
#include "spirv/SPIRVParamAttrs.h.inc"

namespace vexo::spirv {

namespace detail {
struct VerCapExtAttributeStorage;
struct TargetEnvAttributeStorage;
struct InterfaceVarABIAttributeStorage;
} // namespace detail

// A SPIR-V version with a list of capabilities and a list of extensions, in
// the order given, repeats kept: the version as a signless i32, the
// capabilities as signless i32 numbers, the extensions as their keywords.
class VerCapExtAttr : public Attribute::AttrBase<VerCapExtAttr, Attribute, detail::VerCapExtAttributeStorage> {
public:
  using Base::Base;
  static constexpr tarn::StringLiteral name = "spirv.ver_cap_ext";

  // The lists converted element by element as they are read. An element
  // that is no integer reads as Capability(0xFFFFFFFF), one that names no
  // extension (or is no string) as Extension(0xFFFFFFFF): values that name
  // nothing, so that a triple built from raw attributes is safe to walk.
  class cap_iterator : public tarn::mapped_iterator<const Attribute *, Capability (*)(Attribute)> {
  public:
    explicit cap_iterator(const Attribute *it);
  };
  class ext_iterator : public tarn::mapped_iterator<const Attribute *, Extension (*)(Attribute)> {
  public:
    explicit ext_iterator(const Attribute *it);
  };
  using cap_range = tarn::iterator_range<cap_iterator>;
  using ext_range = tarn::iterator_range<ext_iterator>;

  // Nothing is validated.
  static VerCapExtAttr get(Version version, tarn::ArrayRef<Capability> capabilities,
                           tarn::ArrayRef<Extension> extensions, VEXOContext *context);
  static VerCapExtAttr get(IntegerAttr version, ArrayAttr capabilities, ArrayAttr extensions);

  static tarn::StringRef getKindName() { return "vce"; }

  Version getVersion() const;
  cap_range getCapabilities() const;
  ArrayAttr getCapabilitiesAttr() const;
  ext_range getExtensions() const;
  ArrayAttr getExtensionsAttr() const;

  // The check of checked construction: a signless i32 version, capability
  // numbers that name capabilities, extension strings that name extensions.
  static tarn::LogicalResult verifyInvariants(EmitErrorFn emitError, IntegerAttr version, ArrayAttr capabilities,
                                              ArrayAttr extensions);
  // `get` after `verifyInvariants`; null after a reported failure.
  static VerCapExtAttr getChecked(EmitErrorFn emitError, VEXOContext *context, IntegerAttr version,
                                  ArrayAttr capabilities, ArrayAttr extensions);
};

// A target environment: what the target supports (the triple), its resource
// limits, client API, vendor, device type and device id. `Unknown` as client
// API, vendor or device type, and `kUnknownDeviceID` as device id, mean that
// the part is not given. The text leaves out what is not given, except that
// a device type or id is written with the vendor (and device type) before
// it, `Unknown` where not given, so that every value reads back from its
// text; an unknown keyword in the text fails the whole attribute.
class TargetEnvAttr : public Attribute::AttrBase<TargetEnvAttr, Attribute, detail::TargetEnvAttributeStorage> {
public:
  using Base::Base;
  static constexpr tarn::StringLiteral name = "spirv.target_env";
  static constexpr uint32_t kUnknownDeviceID = 0x7FFFFFFF;

  // Nothing is validated.
  static TargetEnvAttr get(VerCapExtAttr triple, ResourceLimitsAttr limits, ClientAPI clientAPI = ClientAPI::Unknown,
                           Vendor vendorID = Vendor::Unknown, DeviceType deviceType = DeviceType::Unknown,
                           uint32_t deviceID = kUnknownDeviceID);

  static tarn::StringRef getKindName() { return "target_env"; }

  VerCapExtAttr getTripleAttr() const;
  Version getVersion() const { return getTripleAttr().getVersion(); }
  VerCapExtAttr::cap_range getCapabilities() const { return getTripleAttr().getCapabilities(); }
  ArrayAttr getCapabilitiesAttr() const { return getTripleAttr().getCapabilitiesAttr(); }
  VerCapExtAttr::ext_range getExtensions() const { return getTripleAttr().getExtensions(); }
  ArrayAttr getExtensionsAttr() const { return getTripleAttr().getExtensionsAttr(); }
  ClientAPI getClientAPI() const;
  Vendor getVendorID() const;
  DeviceType getDeviceType() const;
  uint32_t getDeviceID() const;
  ResourceLimitsAttr getResourceLimits() const;
};

// The descriptor set and binding of a shader interface variable, and the
// storage class when the variable has one of its own; each a signless i32.
class InterfaceVarABIAttr
    : public Attribute::AttrBase<InterfaceVarABIAttr, Attribute, detail::InterfaceVarABIAttributeStorage> {
public:
  using Base::Base;
  static constexpr tarn::StringLiteral name = "spirv.interface_var_abi";

  static InterfaceVarABIAttr get(uint32_t descriptorSet, uint32_t binding, std::optional<StorageClass> storageClass,
                                 VEXOContext *context);
  // `storageClass` may be null. Nothing is validated.
  static InterfaceVarABIAttr get(IntegerAttr descriptorSet, IntegerAttr binding, IntegerAttr storageClass);

  static tarn::StringRef getKindName() { return "interface_var_abi"; }

  uint32_t getDescriptorSet() const;
  uint32_t getBinding() const;
  std::optional<StorageClass> getStorageClass() const;

  // The check of checked construction: signless i32 descriptor set and
  // binding, and a storage class number (when given) that names one.
  static tarn::LogicalResult verifyInvariants(EmitErrorFn emitError, IntegerAttr descriptorSet, IntegerAttr binding,
                                              IntegerAttr storageClass);
  // `get` after `verifyInvariants`; null after a reported failure.
  static InterfaceVarABIAttr getChecked(EmitErrorFn emitError, VEXOContext *context, IntegerAttr descriptorSet,
                                        IntegerAttr binding, IntegerAttr storageClass);
};

} // namespace vexo::spirv

#endif // SPIRV_SPIRVTARGETATTRIBUTES_H
