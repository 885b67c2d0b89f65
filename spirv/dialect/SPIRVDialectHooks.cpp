// The dialect's verification hooks for its discardable attributes (on
// operations, function arguments and graph results) and the
// materialisation of folded constants.
#include "spirv/SPIRVAttributes.h"
#include "spirv/SPIRVDialect.h"
#include "spirv/SPIRVOpsBase.h"
#include "spirv/SPIRVConstantOps.h.inc"
#include "spirv/SPIRVGraphOps.h.inc"
#include "spirv/TargetAndABI.h"

#include "vexo/Dialect/UB/UBOps.h"
#include "vexo/IR/Diagnostics.h"
#include "vexo/IR/Operation.h"
#include "vexo/Interfaces/FunctionInterfaces.h"

using namespace vexo;
using namespace vexo::spirv;

// A poison value becomes `ub.poison` of the type, whatever the type; any
// other value a `spirv.Constant` when that operation can hold the type.
// Null tells the folder that the constant cannot be made.
Operation *SPIRVDialect::materializeConstant(OpBuilder &builder, Attribute value, Type type, Location loc) {
  if (tarn::isa<ub::PoisonAttr>(value))
    return ub::PoisonOp::create(builder, loc, type, tarn::cast<ub::PoisonAttrInterface>(value));
  if (ConstantOp::isBuildableWith(type))
    return ConstantOp::create(builder, loc, type, value).getOperation();
  return nullptr;
}

tarn::LogicalResult SPIRVDialect::verifyOperationAttribute(Operation *op, NamedAttribute attribute) {
  tarn::StringRef name = attribute.getName().getValue();
  Attribute value = attribute.getValue();
  if (name == getEntryPointABIAttrName()) {
    if (!tarn::isa<EntryPointABIAttr>(value))
      return op->emitError() << "'" << name << "' attribute must be an entry point ABI attribute";
    return tarn::success();
  }
  if (name == getTargetEnvAttrName()) {
    if (!tarn::isa<TargetEnvAttr>(value))
      return op->emitError() << "'" << name << "' must be a spirv::TargetEnvAttr";
    return tarn::success();
  }
  if (name == getLoopControlAttrName()) {
    if (!tarn::isa<LoopControlAttr>(value))
      return op->emitError() << "'" << name << "' must be a spirv::LoopControlAttr";
    return tarn::success();
  }
  if (name == getSelectionControlAttrName()) {
    if (!tarn::isa<SelectionControlAttr>(value))
      return op->emitError() << "'" << name << "' must be a spirv::SelectionControlAttr";
    return tarn::success();
  }
  return op->emitError() << "found unsupported '" << name << "' attribute on operation";
}

namespace {

// Checks one attribute of a function argument (or graph result) against the
// type of the value it is attached to.
tarn::LogicalResult verifyRegionAttribute(Location loc, Type valueType, NamedAttribute attribute) {
  tarn::StringRef name = attribute.getName().getValue();
  Attribute value = attribute.getValue();
  if (name == getInterfaceVarABIAttrName()) {
    auto abi = tarn::dyn_cast<InterfaceVarABIAttr>(value);
    if (!abi)
      return emitError(loc) << "'" << name << "' must be a spirv::InterfaceVarABIAttr";
    if (abi.getStorageClass() && !valueType.isIntOrIndexOrFloat())
      return emitError(loc) << "'" << name
                            << "' attribute cannot specify storage class when attaching to a non-scalar value";
    return tarn::success();
  }
  if (name == "spirv.decoration") {
    if (!tarn::isa<DecorationAttr>(value))
      return emitError(loc) << "'" << name << "' must be a spirv::DecorationAttr";
    return tarn::success();
  }
  return emitError(loc) << "found unsupported '" << name << "' attribute on region argument";
}

} // namespace

tarn::LogicalResult SPIRVDialect::verifyRegionArgAttribute(Operation *op, unsigned, unsigned argIndex,
                                                           NamedAttribute attribute) {
  auto function = tarn::dyn_cast<FunctionOpInterface>(op);
  if (!function)
    return tarn::success();
  tarn::ArrayRef<Type> argumentTypes = function.getArgumentTypes();
  if (argIndex >= argumentTypes.size())
    return op->emitError() << "argument attribute for argument #" << argIndex << ", which does not exist";
  return verifyRegionAttribute(op->getLoc(), argumentTypes[argIndex], attribute);
}

// Only the results of a `spirv.ARM.Graph` may carry the dialect's
// attributes, checked as argument attributes are.
tarn::LogicalResult SPIRVDialect::verifyRegionResultAttribute(Operation *op, unsigned, unsigned resultIndex,
                                                              NamedAttribute attribute) {
  auto graph = tarn::dyn_cast<GraphARMOp>(op);
  if (!graph)
    return op->emitError("cannot attach SPIR-V attributes to region result which is not part of a spirv::GraphARMOp "
                         "type");
  tarn::ArrayRef<Type> resultTypes = graph.getResultTypes();
  if (resultIndex >= resultTypes.size())
    return op->emitError() << "result attribute for result #" << resultIndex << ", which does not exist";
  return verifyRegionAttribute(op->getLoc(), resultTypes[resultIndex], attribute);
}
