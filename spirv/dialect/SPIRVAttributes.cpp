// Storage, construction, accessors and invariant checks of the hand-written
// target and ABI attributes (VerCapExtAttr, TargetEnvAttr and
// InterfaceVarABIAttr), and the registration of all the dialect's attributes.
#include "spirv/SPIRVAttributes.h"
#include "spirv/SPIRVDialect.h"

#include "vexo/IR/AttributeSupport.h"
#include "vexo/IR/Builders.h"
#include "vexo/IR/BuiltinTypes.h"
#include "vexo/IR/Diagnostics.h"

#include "tarn/SmallVector.h"

#include <tuple>

using namespace vexo;
using namespace vexo::spirv;

namespace vexo::spirv::detail {

// Three attribute handles, all of them the key.
template <typename Derived, typename... Fields> struct HandleTupleStorage : public AttributeStorage {
  using KeyTy = std::tuple<Fields...>;
  // Takes the key whole. The derived structs inherit this constructor with their
  // using-declarations, which is what lets `construct` build them from a key alone.
  explicit HandleTupleStorage(const KeyTy &key) : key(key) {}
  // The tuples are compared field by field, so two keys match only if all their fields do. A null
  // handle counts as a value here: an ABI attribute without a storage class differs from one that
  // has it.
  bool operator==(const KeyTy &other) const { return key == other; }
  // Allocates room for the derived struct, not for this base, and builds it in place in the
  // allocator's memory. The result lives as long as that allocator, so nothing here deletes it.
  static Derived *construct(StorageUniquer::StorageAllocator &allocator, const KeyTy &key) {
    return new (allocator.allocate<Derived>()) Derived(key);
  }
  const KeyTy key;
};

// The field order (version, capabilities, extensions) has to match the argument order in
// `VerCapExtAttr::get`, `getChecked` and `verifyInvariants`. The two lists have the same type, so
// swapping them would still compile.
struct VerCapExtAttributeStorage final
    : HandleTupleStorage<VerCapExtAttributeStorage, IntegerAttr, ArrayAttr, ArrayAttr> {
  using HandleTupleStorage::HandleTupleStorage;
  IntegerAttr version() const { return std::get<0>(key); }
  ArrayAttr capabilities() const { return std::get<1>(key); }
  ArrayAttr extensions() const { return std::get<2>(key); }
};

// All three fields have the same type and only their position tells them apart: set, binding,
// storage class. The third is null when no storage class was given.
struct InterfaceVarABIAttributeStorage final
    : HandleTupleStorage<InterfaceVarABIAttributeStorage, IntegerAttr, IntegerAttr, IntegerAttr> {
  using HandleTupleStorage::HandleTupleStorage;
  IntegerAttr descriptorSet() const { return std::get<0>(key); }
  IntegerAttr binding() const { return std::get<1>(key); }
  IntegerAttr storageClass() const { return std::get<2>(key); }
};

// The key mixes two attribute handles with plain enum values and an integer. It has no named
// accessors; the getters of `TargetEnvAttr` pick fields by index, so a change of order here must
// be repeated there.
struct TargetEnvAttributeStorage final
    : HandleTupleStorage<TargetEnvAttributeStorage, VerCapExtAttr, ResourceLimitsAttr, ClientAPI, Vendor, DeviceType,
                         uint32_t> {
  using HandleTupleStorage::HandleTupleStorage;
};

} // namespace vexo::spirv::detail

namespace {

// Result of the two element readers below for an element they cannot read, so that iterating over
// a list yields a value instead of dereferencing an empty optional.
constexpr uint32_t kNamesNothing = 0xFFFFFFFF;

// Undoes the int32_t casts of the builders: a binding of 0xFFFFFFFF is stored as the i32 value -1,
// is zero-extended here and comes back as 4294967295. Sign extension plays no part.
uint32_t low32(IntegerAttr attr) { return uint32_t(attr.getValue().getZExtValue()); }

// A null attribute gives false, so the verifiers need no null check of their own. Signed or
// unsigned 32-bit types and `index` are refused as well.
bool isSignlessI32(IntegerAttr attr) {
  if (!attr)
    return false;
  auto type = tarn::dyn_cast<IntegerType>(attr.getType());
  return type && type.isSignless() && type.getWidth() == 32;
}

// Applied by `cap_iterator` at each dereference. It tolerates null and non-integer elements; in a
// list that passed `verifyInvariants` the fallback is not reached, because each element there is a
// known number.
Capability capabilityOf(Attribute element) {
  auto number = tarn::dyn_cast_or_null<IntegerAttr>(element);
  return Capability(number ? low32(number) : kNamesNothing);
}

// Extensions are stored by name, so the string is looked up again each time an iterator is
// dereferenced. Code that walks the list repeatedly may want to keep the results.
Extension extensionOf(Attribute element) {
  auto text = tarn::dyn_cast_or_null<StringAttr>(element);
  std::optional<Extension> extension = text ? symbolizeExtension(text.getValue()) : std::nullopt;
  return extension.value_or(Extension(kNamesNothing));
}

// The elements of a list; a null list (possible only through the
// attribute-based `get`) has none.
tarn::ArrayRef<Attribute> elementsOf(ArrayAttr list) { return list ? list.getValue() : tarn::ArrayRef<Attribute>(); }

} // namespace

//===----------------------------------------------------------------------===//
// VerCapExtAttr
//===----------------------------------------------------------------------===//

VerCapExtAttr::cap_iterator::cap_iterator(const Attribute *it) : mapped_iterator(it, &capabilityOf) {}
VerCapExtAttr::ext_iterator::ext_iterator(const Attribute *it) : mapped_iterator(it, &extensionOf) {}

// Encodes the version and the capabilities as i32 numbers and the extensions as their names, then
// calls the attribute-based `get`. The lists keep the caller's order and duplicates, so the same
// capabilities in another order make a different attribute.
VerCapExtAttr VerCapExtAttr::get(Version version, tarn::ArrayRef<Capability> capabilities,
                                 tarn::ArrayRef<Extension> extensions, VEXOContext *context) {
  Builder builder(context);
  tarn::SmallVector<Attribute, 8> capabilityAttrs;
  for (Capability capability : capabilities)
    capabilityAttrs.push_back(builder.getI32IntegerAttr(int32_t(capability)));
  tarn::SmallVector<Attribute, 4> extensionAttrs;
  for (Extension extension : extensions)
    extensionAttrs.push_back(builder.getStringAttr(stringifyExtension(extension)));
  return get(builder.getI32IntegerAttr(int32_t(version)), builder.getArrayAttr(capabilityAttrs),
             builder.getArrayAttr(extensionAttrs));
}

// The context is taken from `version`, which therefore must not be null. Either list may be null
// and then reads as empty.
VerCapExtAttr VerCapExtAttr::get(IntegerAttr version, ArrayAttr capabilities, ArrayAttr extensions) {
  return Base::get(version.getContext(), version, capabilities, extensions);
}

Version VerCapExtAttr::getVersion() const { return Version(low32(getImpl()->version())); }

// The range holds pointers into the array attribute's own elements, not into the local `elements`,
// so it stays valid after the return. Numbers turn into `Capability` values only as the range is
// walked.
VerCapExtAttr::cap_range VerCapExtAttr::getCapabilities() const {
  tarn::ArrayRef<Attribute> elements = elementsOf(getCapabilitiesAttr());
  return {cap_iterator(elements.begin()), cap_iterator(elements.end())};
}
ArrayAttr VerCapExtAttr::getCapabilitiesAttr() const { return getImpl()->capabilities(); }

VerCapExtAttr::ext_range VerCapExtAttr::getExtensions() const {
  tarn::ArrayRef<Attribute> elements = elementsOf(getExtensionsAttr());
  return {ext_iterator(elements.begin()), ext_iterator(elements.end())};
}
ArrayAttr VerCapExtAttr::getExtensionsAttr() const { return getImpl()->extensions(); }

// Stops at the first violation and reports it through `emitError`. Null and empty lists pass, and
// duplicates are not looked for; a null version fails.
tarn::LogicalResult VerCapExtAttr::verifyInvariants(EmitErrorFn emitError, IntegerAttr version,
                                                    ArrayAttr capabilities, ArrayAttr extensions) {
  if (!isSignlessI32(version))
    return emitError() << "expected 32-bit integer for version";
  for (Attribute element : elementsOf(capabilities)) {
    auto number = tarn::dyn_cast<IntegerAttr>(element);
    // The readers cast the stored number to `Capability` without a check, so this lookup is what
    // keeps numbers outside the enumeration out of a verified list.
    if (!number || !symbolizeCapability(low32(number)))
      return emitError() << "unknown capability in capability list";
  }
  for (Attribute element : elementsOf(extensions)) {
    auto text = tarn::dyn_cast<StringAttr>(element);
    if (!text || !symbolizeExtension(text.getValue()))
      return emitError() << "unknown extension in extension list";
  }
  return tarn::success();
}

// The context is a separate argument, so a null `version` can reach `verifyInvariants` and be
// reported there, whereas `get` needs it non-null to find the context.
VerCapExtAttr VerCapExtAttr::getChecked(EmitErrorFn emitError, VEXOContext *context, IntegerAttr version,
                                        ArrayAttr capabilities, ArrayAttr extensions) {
  return Base::getChecked(emitError, context, version, capabilities, extensions);
}

//===----------------------------------------------------------------------===//
// TargetEnvAttr
//===----------------------------------------------------------------------===//

TargetEnvAttr TargetEnvAttr::get(VerCapExtAttr triple, ResourceLimitsAttr limits, ClientAPI clientAPI,
                                 Vendor vendorID, DeviceType deviceType, uint32_t deviceID) {
  // The context comes from `triple`, so that handle must not be null.
  return Base::get(triple.getContext(), triple, limits, clientAPI, vendorID, deviceType, deviceID);
}

VerCapExtAttr TargetEnvAttr::getTripleAttr() const { return std::get<0>(getImpl()->key); }
ResourceLimitsAttr TargetEnvAttr::getResourceLimits() const { return std::get<1>(getImpl()->key); }
ClientAPI TargetEnvAttr::getClientAPI() const { return std::get<2>(getImpl()->key); }
Vendor TargetEnvAttr::getVendorID() const { return std::get<3>(getImpl()->key); }
DeviceType TargetEnvAttr::getDeviceType() const { return std::get<4>(getImpl()->key); }
uint32_t TargetEnvAttr::getDeviceID() const { return std::get<5>(getImpl()->key); }

//===----------------------------------------------------------------------===//
// InterfaceVarABIAttr
//===----------------------------------------------------------------------===//

InterfaceVarABIAttr InterfaceVarABIAttr::get(uint32_t descriptorSet, uint32_t binding,
                                             std::optional<StorageClass> storageClass, VEXOContext *context) {
  Builder builder(context);
  // No storage class becomes a null attribute rather than some number, which keeps "none" distinct
  // from the storage class whose value is 0. `getStorageClass` turns the null back into an empty
  // optional.
  IntegerAttr storageClassAttr = storageClass ? builder.getI32IntegerAttr(int32_t(*storageClass)) : IntegerAttr();
  return get(builder.getI32IntegerAttr(int32_t(descriptorSet)), builder.getI32IntegerAttr(int32_t(binding)),
             storageClassAttr);
}

InterfaceVarABIAttr InterfaceVarABIAttr::get(IntegerAttr descriptorSet, IntegerAttr binding,
                                             IntegerAttr storageClass) {
  // `descriptorSet` supplies the context and must not be null; `storageClass` may be.
  return Base::get(descriptorSet.getContext(), descriptorSet, binding, storageClass);
}

uint32_t InterfaceVarABIAttr::getDescriptorSet() const { return low32(getImpl()->descriptorSet()); }
uint32_t InterfaceVarABIAttr::getBinding() const { return low32(getImpl()->binding()); }

std::optional<StorageClass> InterfaceVarABIAttr::getStorageClass() const {
  if (IntegerAttr storageClass = getImpl()->storageClass())
    return StorageClass(low32(storageClass));
  return std::nullopt;
}

// Set and binding are required and may hold any 32-bit value. The storage class is optional, so it
// is looked up only when present.
tarn::LogicalResult InterfaceVarABIAttr::verifyInvariants(EmitErrorFn emitError, IntegerAttr descriptorSet,
                                                          IntegerAttr binding, IntegerAttr storageClass) {
  if (!isSignlessI32(descriptorSet))
    return emitError() << "expected 32-bit integer for descriptor set";
  if (!isSignlessI32(binding))
    return emitError() << "expected 32-bit integer for binding";
  if (storageClass && !symbolizeStorageClass(low32(storageClass)))
    return emitError() << "unknown storage class";
  return tarn::success();
}

InterfaceVarABIAttr InterfaceVarABIAttr::getChecked(EmitErrorFn emitError, VEXOContext *context,
                                                    IntegerAttr descriptorSet, IntegerAttr binding,
                                                    IntegerAttr storageClass) {
  return Base::getChecked(emitError, context, descriptorSet, binding, storageClass);
}

//===----------------------------------------------------------------------===//
// Registration
//===----------------------------------------------------------------------===//

// The hand-written three one by one, then the enum attributes in the
// declaration order of their enumerations and the parameter-struct
// attributes, together.
void SPIRVDialect::registerAttributes() {
  addAttribute<InterfaceVarABIAttr>();
  addAttribute<TargetEnvAttr>();
  addAttribute<VerCapExtAttr>();
  // Two parameter packs cannot be spelled out in one explicit argument list, so the lambda deduces
  // them from two unnamed arguments. Those objects only carry their types.
  [this]<typename... EnumAttrTs, typename... ParamAttrTs>(AttributeClassList<EnumAttrTs...>,
                                                          AttributeClassList<ParamAttrTs...>) {
    addAttributes<EnumAttrTs..., ParamAttrTs...>();
  }(EnumAttributeClasses(), ParamAttributeClasses());
}
