// The region check of result-type inference.
#include "vexo/Interfaces/InferTypeOpInterface.h"

using namespace vexo;

tarn::LogicalResult detail::verifyInferredResultTypes(Operation *op, InferReturnTypesFn inferFn) {
  tarn::SmallVector<Type, 4> inferred;
  if (tarn::failed(inferFn(op->getContext(), op->getLoc(), op->getOperands(), op->getAttrDictionary(),
                           op->getPropertiesStorage(), op->getRegions(), inferred)))
    return tarn::failure();
  TypeRange actual = op->getResultTypes();
  if (TypeRange(inferred) == actual)
    return tarn::success();
  InFlightDiagnostic diag = op->emitOpError() << "inferred type(s) ";
  diag.appendRange(inferred, ", ");
  diag << " are incompatible with return type(s) of operation ";
  diag.appendRange(actual, ", ");
  return diag;
}
