// Checks of branch operands against successor arguments.
#include "vexo/Interfaces/ControlFlowInterfaces.h"

using namespace vexo;

tarn::LogicalResult detail::verifyBranchSuccessorOperands(Operation *op, unsigned succNo,
                                                          const SuccessorOperands &operands) {
  Block *destination = op->getSuccessor(succNo);
  if (!destination)
    return op->emitOpError() << "successor #" << succNo << " is null";
  unsigned operandCount = operands.size();
  if (operandCount != destination->getNumArguments())
    return op->emitOpError() << "branch has " << operandCount << " operands for successor #" << succNo
                             << ", but target block has " << destination->getNumArguments();
  for (unsigned i = operands.getProducedOperandCount(); i < operandCount; ++i) {
    Value operand = operands[i];
    if (!operand || operand.getType() != destination->getArgument(i).getType())
      return op->emitOpError() << "type mismatch for bb argument #" << i << " of successor #" << succNo;
  }
  return tarn::success();
}

std::optional<BlockArgument> BranchOpInterface::getSuccessorBlockArgument(unsigned operandIndex) {
  Operation *op = getOperation();
  tarn::SmallVector<SuccessorOperands, 2> all = getAllSuccessorOperands();
  for (unsigned i = 0, e = unsigned(all.size()); i != e; ++i) {
    const SuccessorOperands &operands = all[i];
    for (unsigned j = 0; j < operands.size(); ++j)
      if (std::optional<unsigned> index = operands.getOperandIndex(j); index && *index == operandIndex)
        return op->getSuccessor(i)->getArgument(j);
  }
  return std::nullopt;
}
