// The hand-written members of the control-flow operations.
#include "spirv/SPIRVOps.h"

using namespace vexo;
using namespace vexo::spirv;

//===----------------------------------------------------------------------===//
// spirv.Return and spirv.ReturnValue
//===----------------------------------------------------------------------===//

// The enclosing function checks its returns against its signature (FuncOp's
// body check), so a return checks nothing of its own.
tarn::LogicalResult ReturnOp::verify() { return tarn::success(); }

tarn::LogicalResult ReturnValueOp::verify() { return tarn::success(); }
