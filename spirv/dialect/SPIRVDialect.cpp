#include "spirv/SPIRVDialect.h"
#include "spirv/SPIRVEnumAttrs.h"

#include "vexo/IR/DialectImplementation.h"

#include "tarn/ErrorHandling.h"

using namespace vexo;
using namespace vexo::spirv;

VEXO_DEFINE_EXPLICIT_TYPE_ID(vexo::spirv::SPIRVDialect)

SPIRVDialect::SPIRVDialect(VEXOContext *context)
    : Dialect(getDialectNamespace(), context, TypeID::get<SPIRVDialect>()) {
  initialize();
}

SPIRVDialect::~SPIRVDialect() = default;

void SPIRVDialect::initialize() {
  registerAttributes();
  registerTypes();
  registerOperations();
  // Operations of this namespace that no class defines are kept (in the
  // generic form) rather than refused.
  allowUnknownOperations();
}

// The attribute classes (target and ABI attributes, the enum attributes in
// the declaration order of their enumerations, then the parameter-struct
// attributes) register here once their units exist.
void SPIRVDialect::registerAttributes() {
  // The 44 enum attributes, in the declaration order of their enumerations.
  [this]<typename... AttrTs>(AttributeClassList<AttrTs...>) { addAttributes<AttrTs...>(); }(EnumAttributeClasses());
}

// The operation classes register here through the list that qyt generates
// from the operation definitions, in byte-wise order of class name.
void SPIRVDialect::registerOperations() {}

// Dispatches on the mnemonic; the enum attributes read and write their
// bodies themselves.
Attribute SPIRVDialect::parseAttribute(DialectAsmParser &parser, Type type) const {
  if (type) {
    parser.emitError(parser.getNameLoc()) << "unexpected type";
    return {};
  }
  tarn::StringRef mnemonic;
  if (tarn::failed(parser.parseOptionalKeyword(&mnemonic)))
    return {};
  Attribute result;
  if (parseEnumAttribute(mnemonic, parser, type, result).has_value())
    return result;
  parser.emitError(parser.getNameLoc(), "unknown SPIR-V attribute kind: ") << mnemonic;
  return {};
}

void SPIRVDialect::printAttribute(Attribute attr, DialectAsmPrinter &printer) const {
  if (printEnumAttribute(attr, printer))
    return;
  tarn::report_fatal_error("printing an attribute that the SPIR-V dialect does not define");
}

std::string SPIRVDialect::getAttributeName(Decoration decoration) { return getDecorationString(decoration); }
