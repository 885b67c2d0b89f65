// The dialect's attribute syntax: `#spirv.` followed by a mnemonic and its
// body. The enum and parameter-struct attributes read and write their bodies
// themselves; the bodies of "vce", "target_env" and "interface_var_abi" are
// read and written here.
#include "spirv/SPIRVAttributes.h"
#include "spirv/SPIRVDialect.h"

#include "vexo/IR/Builders.h"
#include "vexo/IR/DialectImplementation.h"

#include "tarn/ErrorHandling.h"
#include "tarn/SmallVector.h"

using namespace vexo;
using namespace vexo::spirv;

namespace {

//===----------------------------------------------------------------------===//
// Reading the hand-written bodies
//===----------------------------------------------------------------------===//

// `[a, b, ...]` or `[]`: hands each keyword with its position to `onKeyword`,
// whose failure ends the list. Reports only what the parser itself reports.
tarn::ParseResult parseKeywordList(DialectAsmParser &parser,
                                   tarn::function_ref<tarn::LogicalResult(tarn::SMLoc, tarn::StringRef)> onKeyword) {
  if (parser.parseLSquare())
    return tarn::failure();
  if (tarn::succeeded(parser.parseOptionalRSquare()))
    return tarn::success();
  auto parseElement = [&]() -> tarn::ParseResult {
    tarn::SMLoc loc = parser.getCurrentLocation();
    tarn::StringRef keyword;
    if (parser.parseKeyword(&keyword))
      return tarn::failure();
    return tarn::ParseResult(onKeyword(loc, keyword));
  };
  if (parser.parseCommaSeparatedList(parseElement))
    return tarn::failure();
  return parser.parseRSquare();
}

// A keyword list whose every word `toAttr` turns into an element; the first
// word it refuses is reported as `unknownMessage` followed by the word.
template <typename ToAttrFn>
ArrayAttr parseElementList(DialectAsmParser &parser, tarn::StringRef unknownMessage, ToAttrFn toAttr) {
  tarn::SmallVector<Attribute, 8> elements;
  tarn::SMLoc unknownLoc;
  tarn::StringRef unknownKeyword;
  bool sawUnknown = false;
  auto onKeyword = [&](tarn::SMLoc loc, tarn::StringRef keyword) -> tarn::LogicalResult {
    if (Attribute element = toAttr(keyword)) {
      elements.push_back(element);
      return tarn::success();
    }
    sawUnknown = true;
    unknownLoc = loc;
    unknownKeyword = keyword;
    return tarn::failure();
  };
  if (tarn::failed(parseKeywordList(parser, onKeyword))) {
    if (sawUnknown)
      parser.emitError(unknownLoc) << unknownMessage << unknownKeyword;
    return {};
  }
  return parser.getBuilder().getArrayAttr(elements);
}

// `<v1.0, [Shader, ...], [SPV_KHR_..., ...]>`
Attribute parseVerCapExtAttr(DialectAsmParser &parser) {
  Builder &builder = parser.getBuilder();
  if (parser.parseLess())
    return {};
  tarn::SMLoc versionLoc = parser.getCurrentLocation();
  tarn::StringRef versionKeyword;
  if (parser.parseKeyword(&versionKeyword) || parser.parseComma())
    return {};
  std::optional<Version> version = symbolizeVersion(versionKeyword);
  if (!version) {
    parser.emitError(versionLoc) << "unknown version: " << versionKeyword;
    return {};
  }

  ArrayAttr capabilities = parseElementList(parser, "unknown capability: ", [&](tarn::StringRef keyword) {
    std::optional<Capability> capability = symbolizeCapability(keyword);
    return capability ? Attribute(builder.getI32IntegerAttr(int32_t(*capability))) : Attribute();
  });
  if (!capabilities || parser.parseComma())
    return {};
  ArrayAttr extensions = parseElementList(parser, "unknown extension: ", [&](tarn::StringRef keyword) {
    return symbolizeExtension(keyword) ? Attribute(builder.getStringAttr(keyword)) : Attribute();
  });
  if (!extensions || parser.parseGreater())
    return {};
  return VerCapExtAttr::get(builder.getI32IntegerAttr(int32_t(*version)), capabilities, extensions);
}

// A keyword naming a value of EnumT, read at the current position; an
// unknown one is reported as `unknownMessage` followed by the keyword.
template <typename EnumT>
std::optional<EnumT> parseEnumKeyword(DialectAsmParser &parser, tarn::StringRef unknownMessage) {
  tarn::SMLoc loc = parser.getCurrentLocation();
  tarn::StringRef keyword;
  if (parser.parseKeyword(&keyword))
    return std::nullopt;
  std::optional<EnumT> value = EnumTraits<EnumT>::symbolize(keyword);
  if (!value)
    parser.emitError(loc) << unknownMessage << keyword;
  return value;
}

// `<#spirv.vce<...>, [api=API,] [Vendor[:DeviceType[:id]],] #spirv.resource_limits<...>>`.
// An unknown client API, vendor or device type fails the whole attribute.
Attribute parseTargetEnvAttr(DialectAsmParser &parser) {
  VerCapExtAttr triple;
  if (parser.parseLess() || parser.parseAttribute(triple) || parser.parseComma())
    return {};

  ClientAPI clientAPI = ClientAPI::Unknown;
  if (tarn::succeeded(parser.parseOptionalKeyword("api"))) {
    if (parser.parseEqual())
      return {};
    std::optional<ClientAPI> api = parseEnumKeyword<ClientAPI>(parser, "unknown client API: ");
    if (!api || parser.parseComma())
      return {};
    clientAPI = *api;
  }

  Vendor vendor = Vendor::Unknown;
  DeviceType deviceType = DeviceType::Unknown;
  uint32_t deviceID = TargetEnvAttr::kUnknownDeviceID;
  tarn::SMLoc vendorLoc = parser.getCurrentLocation();
  tarn::StringRef vendorKeyword;
  if (tarn::succeeded(parser.parseOptionalKeyword(&vendorKeyword))) {
    std::optional<Vendor> knownVendor = symbolizeVendor(vendorKeyword);
    if (!knownVendor) {
      parser.emitError(vendorLoc) << "unknown vendor: " << vendorKeyword;
      return {};
    }
    vendor = *knownVendor;
    if (tarn::succeeded(parser.parseOptionalColon())) {
      std::optional<DeviceType> knownType = parseEnumKeyword<DeviceType>(parser, "unknown device type: ");
      if (!knownType)
        return {};
      deviceType = *knownType;
      if (tarn::succeeded(parser.parseOptionalColon()) && parser.parseInteger(deviceID))
        return {};
    }
    if (parser.parseComma())
      return {};
  }

  ResourceLimitsAttr limits;
  if (parser.parseAttribute(limits) || parser.parseGreater())
    return {};
  return TargetEnvAttr::get(triple, limits, clientAPI, vendor, deviceType, deviceID);
}

// An unsigned 32-bit number; anything else is reported as `missingMessage`.
tarn::ParseResult parseABINumber(DialectAsmParser &parser, uint32_t &value, tarn::StringRef missingMessage) {
  tarn::SMLoc loc = parser.getCurrentLocation();
  tarn::OptionalParseResult parsed = parser.parseOptionalInteger(value);
  if (parsed.has_value() && tarn::succeeded(*parsed))
    return tarn::success();
  return parser.emitError(loc, missingMessage);
}

// `<(set, binding)>` or `<(set, binding), StorageClass>`
Attribute parseInterfaceVarABIAttr(DialectAsmParser &parser) {
  uint32_t descriptorSet = 0;
  uint32_t binding = 0;
  if (parser.parseLess() || parser.parseLParen() || parseABINumber(parser, descriptorSet, "missing descriptor set") ||
      parser.parseComma() || parseABINumber(parser, binding, "missing binding") || parser.parseRParen())
    return {};
  std::optional<StorageClass> storageClass;
  if (tarn::succeeded(parser.parseOptionalComma())) {
    storageClass = parseEnumKeyword<StorageClass>(parser, "unknown storage class: ");
    if (!storageClass)
      return {};
  }
  if (parser.parseGreater())
    return {};
  return InterfaceVarABIAttr::get(descriptorSet, binding, storageClass, parser.getContext());
}

//===----------------------------------------------------------------------===//
// Writing the hand-written bodies
//===----------------------------------------------------------------------===//

void print(VerCapExtAttr triple, DialectAsmPrinter &printer) {
  tarn::raw_ostream &os = printer.getStream();
  os << VerCapExtAttr::getKindName() << '<' << stringifyVersion(triple.getVersion()) << ", [";
  tarn::interleave(triple.getCapabilities(), [&](Capability capability) { os << stringifyCapability(capability); },
                   [&] { os << ", "; });
  os << "], [";
  // The stored texts; an element that is no string (only a triple built
  // from raw attributes has one) is written as the attribute it is.
  auto printExtension = [&](Attribute extension) {
    if (auto text = tarn::dyn_cast<StringAttr>(extension))
      os << text.getValue();
    else
      printer.printAttribute(extension);
  };
  ArrayAttr extensions = triple.getExtensionsAttr();
  tarn::interleave(extensions ? extensions.getValue() : tarn::ArrayRef<Attribute>(), printExtension,
                   [&] { os << ", "; });
  os << "]>";
}

// The vendor, device type and device id are written from the first part that
// is given on: a device type or id under an unknown vendor is written with
// the vendor `Unknown` (and an id under an unknown device type with the type
// `Unknown`), so that the text reads back to the same attribute.
void printDevice(TargetEnvAttr targetEnv, tarn::raw_ostream &os) {
  bool hasDeviceID = targetEnv.getDeviceID() != TargetEnvAttr::kUnknownDeviceID;
  bool hasDeviceType = targetEnv.getDeviceType() != DeviceType::Unknown || hasDeviceID;
  bool hasVendor = targetEnv.getVendorID() != Vendor::Unknown || hasDeviceType;
  if (!hasVendor)
    return;
  os << ", " << stringifyVendor(targetEnv.getVendorID());
  if (hasDeviceType)
    os << ':' << stringifyDeviceType(targetEnv.getDeviceType());
  if (hasDeviceID)
    os << ':' << targetEnv.getDeviceID();
}

void print(TargetEnvAttr targetEnv, DialectAsmPrinter &printer) {
  tarn::raw_ostream &os = printer.getStream();
  os << TargetEnvAttr::getKindName() << "<#spirv.";
  print(targetEnv.getTripleAttr(), printer);
  if (targetEnv.getClientAPI() != ClientAPI::Unknown)
    os << ", api=" << stringifyClientAPI(targetEnv.getClientAPI());
  printDevice(targetEnv, os);
  os << ", ";
  printer.printAttribute(targetEnv.getResourceLimits());
  os << '>';
}

void print(InterfaceVarABIAttr abi, DialectAsmPrinter &printer) {
  tarn::raw_ostream &os = printer.getStream();
  os << InterfaceVarABIAttr::getKindName() << "<(" << abi.getDescriptorSet() << ", " << abi.getBinding() << ')';
  if (std::optional<StorageClass> storageClass = abi.getStorageClass())
    os << ", " << stringifyStorageClass(*storageClass);
  os << '>';
}

} // namespace

Attribute SPIRVDialect::parseAttribute(DialectAsmParser &parser, Type type) const {
  if (type) {
    (void)(parser.emitError(parser.getNameLoc()) << "unexpected type");
    return {};
  }
  tarn::StringRef mnemonic;
  if (tarn::failed(parser.parseOptionalKeyword(&mnemonic)))
    return {};
  Attribute result;
  if (parseEnumAttribute(mnemonic, parser, type, result).has_value() ||
      detail::parseOneOf(ParamAttributeClasses(), mnemonic, parser, type, result).has_value())
    return result;
  if (mnemonic == TargetEnvAttr::getKindName())
    return parseTargetEnvAttr(parser);
  if (mnemonic == VerCapExtAttr::getKindName())
    return parseVerCapExtAttr(parser);
  if (mnemonic == InterfaceVarABIAttr::getKindName())
    return parseInterfaceVarABIAttr(parser);
  parser.emitError(parser.getNameLoc(), "unknown SPIR-V attribute kind: ") << mnemonic;
  return {};
}

void SPIRVDialect::printAttribute(Attribute attr, DialectAsmPrinter &printer) const {
  if (printEnumAttribute(attr, printer) || detail::printOneOf(ParamAttributeClasses(), attr, printer))
    return;
  if (auto targetEnv = tarn::dyn_cast<TargetEnvAttr>(attr))
    return print(targetEnv, printer);
  if (auto triple = tarn::dyn_cast<VerCapExtAttr>(attr))
    return print(triple, printer);
  if (auto abi = tarn::dyn_cast<InterfaceVarABIAttr>(attr))
    return print(abi, printer);
  tarn::report_fatal_error("printing an attribute that the SPIR-V dialect does not define");
}
