#include "spirv/SPIRVDialect.h"
#include "spirv/SPIRVAttributes.h"
#include "spirv/SPIRVOpRegistration.h"

#include "vexo/IR/DialectImplementation.h"
#include "vexo/Interfaces/GPUTargetAttrInterface.h"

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
  registerInlinerInterface();
  // Operations of this namespace that no class defines are kept (in the
  // generic form) rather than refused.
  allowUnknownOperations();
  // The GPU target-attribute interface is promised, not implemented here.
  declarePromisedInterface<gpu::TargetAttrInterface, TargetEnvAttr>();
}

// The operation classes register through the table that qyt generates from
// the operation definitions: each class when its op is first needed.
void SPIRVDialect::registerOperations() { registerSPIRVOperations(*this); }

std::string SPIRVDialect::getAttributeName(Decoration decoration) { return getDecorationString(decoration); }
