// The region check of result-type inference.
#include "vexo/Interfaces/InferTypeOpInterface.h"

using namespace vexo;

tarn::LogicalResult detail::verifyInferredResultTypes(Operation *op, InferReturnTypesFn inferFn) {
  tarn::SmallVector<Type, 4> inferred;
  // The inference hooks fail without a message (a builder turns their
  // failure into a fatal error); here the failure is the op's, and says so.
  if (tarn::failed(inferFn(op->getContext(), op->getLoc(), op->getOperands(), op->getAttrDictionary(),
                           op->getPropertiesStorage(), op->getRegions(), inferred)))
    return op->emitOpError() << "failed to infer result type(s)";
  TypeRange actual = op->getResultTypes();
  if (TypeRange(inferred) == actual)
    return tarn::success();
  InFlightDiagnostic diag = op->emitOpError() << "inferred type(s) ";
  diag.appendRange(inferred, ", ");
  diag << " are incompatible with return type(s) of operation ";
  diag.appendRange(actual, ", ");
  return diag;
}
