// The dialect's answers to the framework's inliner. A body may be inlined
// only into a function or a structured loop or selection; a body that kills
// the invocation, or holds a structured construct one of whose blocks
// returns (which would then leave the construct rather than the function),
// is not. When a body of several blocks is spliced in, its returns become
// branches to the block that continues after the call.
#include "spirv/SPIRVDialect.h"
#include "spirv/SPIRVOpsBase.h"
#include "spirv/SPIRVControlFlowOps.h.inc"
#include "spirv/SPIRVStructureOps.h.inc"
#include "spirv/SPIRVStructuredControlFlowOps.h.inc"

#include "vexo/IR/Builders.h"
#include "vexo/Transforms/InliningUtils.h"

#include <memory>

using namespace vexo;
using namespace vexo::spirv;

namespace {

// Whether a block of the construct's own body ends in a return; blocks of
// constructs nested in it are not looked at.
bool hasReturnInBody(Operation *construct) {
  for (Block &block : construct->getRegion(0)) {
    if (block.empty())
      continue;
    Operation &terminator = block.back();
    if (tarn::isa<ReturnOp, ReturnValueOp>(terminator))
      return true;
  }
  return false;
}

class SPIRVInlinerInterface final : public DialectInlinerInterface {
public:
  using DialectInlinerInterface::DialectInlinerInterface;

  bool isLegalToInline(Operation *, Operation *, bool) const override { return true; }

  bool isLegalToInline(Region *dest, Region *, bool, IRMapping &) const override {
    Operation *owner = dest->getParentOp();
    return owner && tarn::isa<FuncOp, SelectionOp, LoopOp>(owner);
  }

  bool isLegalToInline(Operation *op, Region *, bool, IRMapping &) const override {
    if (tarn::isa<SelectionOp, LoopOp>(op) && hasReturnInBody(op))
      return false;
    return !tarn::isa<KillOp>(op);
  }

  void handleTerminator(Operation *op, Block *newDest) const override {
    if (!tarn::isa<ReturnOp, ReturnValueOp>(op))
      return;
    OpBuilder builder(op);
    BranchOp::create(builder, op->getLoc(), newDest, op->getOperands());
    op->erase();
  }

  // The call's one result, if any, takes the returned value; the inliner
  // erases the return itself.
  void handleTerminator(Operation *op, ValueRange valuesToReplace) const override {
    auto returnValue = tarn::dyn_cast<ReturnValueOp>(op);
    if (!returnValue || valuesToReplace.empty())
      return;
    valuesToReplace.front().replaceAllUsesWith(returnValue.getValue());
  }
};

} // namespace

void SPIRVDialect::registerInlinerInterface() { addInterface(std::make_unique<SPIRVInlinerInterface>(this)); }
