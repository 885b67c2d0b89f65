// Regions and their block lists.
#include "vexo/IR/Region.h"

#include "IntrusiveListImpl.h"

#include "vexo/IR/IRMapping.h"
#include "vexo/IR/Operation.h"

#include "tarn/ErrorHandling.h"

using namespace vexo;

// Keeps the blocks of a region, ties them to the operation that holds it, and answers nesting
// questions by climbing parent links. Teardown runs in two phases, first cutting references and
// then freeing blocks, while cloning builds empty blocks, fills them, and finally remaps operands
// through one shared mapping.
template class vexo::detail::IntrusiveList<BlockList, Block, Region>;

void BlockList::noteChanged() {
  // A region without a container has no parent operation, so there is no verified mark to clear.
  if (Operation *parent = getOwner()->getParentOp())
    parent->clearKnownVerified();
}

Region::Region() : blocks(this) {}
Region::Region(Operation *container) : blocks(this), container(container) {}
Region::~Region() {
  // Blocks may use each other's values in any order, so all references go before the first block
  // is deleted.
  dropAllReferences();
  destroyDroppedBlocks();
}

void Region::destroyDroppedBlocks() {
  for (Block *block = blocks.takeAll(); block;) {
    // The link is read before the delete, since it lives inside the block being freed.
    Block *next = block->next;
    block->parent = nullptr;
    block->destroyDroppedOps();
    delete block;
    block = next;
  }
}

VEXOContext *Region::getContext() const { return container ? container->getContext() : nullptr; }
Location Region::getLoc() const {
  if (!container)
    tarn::report_fatal_error("the location of a region that is in no operation");
  return container->getLoc();
}

unsigned Region::getRegionNumber() const {
  // The index is the distance from the container's first region, so the container must not be
  // null: the third region yields 2.
  return unsigned(this - container->getRegions().data());
}

Region *Region::getParentRegion() const { return container ? container->getParentRegion() : nullptr; }

// A region counts as its own ancestor, and a null argument gives false.
bool Region::isAncestor(Region *other) const {
  for (; other; other = other->getParentRegion())
    if (other == this)
      return true;
  return false;
}

Block *Region::findAncestorBlockInRegion(Block &block) {
  Block *current = &block;
  while (current->getParent() != this) {
    Operation *parentOp = current->getParentOp();
    // Reaching the top or a detached operation means the block is not nested in this region.
    if (!parentOp || !parentOp->getBlock())
      return nullptr;
    current = parentOp->getBlock();
  }
  return current;
}

Operation *Region::findAncestorOpInRegion(Operation &op) {
  Operation *current = &op;
  while (current->getParentRegion() != this) {
    current = current->getParentOp();
    if (!current)
      return nullptr;
  }
  return current;
}

void Region::takeBody(Region &other) {
  blocks.clear();
  blocks.splice(blocks.end(), other.blocks);
}

void Region::dropAllReferences() {
  for (Block &block : blocks)
    block.dropAllReferences();
}

void Region::cloneInto(Region *dest, IRMapping &mapper) { cloneInto(dest, dest->end(), mapper); }

void Region::cloneInto(Region *dest, iterator destPos, IRMapping &mapper) {
  if (empty())
    return;
  // Blocks and arguments first, so that branches and uses in any order map.
  tarn::SmallVector<Block *, 4> newBlocks;
  for (Block &block : *this) {
    Block *newBlock = new Block();
    mapper.map(&block, newBlock);
    for (BlockArgument argument : block.getArguments())
      mapper.map(Value(argument), Value(newBlock->addArgument(argument.getType(), argument.getLoc())));
    // Inserting before the same position each time keeps the source order.
    dest->getBlocks().insert(destPos, newBlock);
    newBlocks.push_back(newBlock);
  }
  size_t index = 0;
  for (Block &block : *this) {
    Block *newBlock = newBlocks[index++];
    for (Operation &op : block)
      newBlock->push_back(op.clone(mapper));
  }
  // Operands that referred to values defined later now have a mapping.
  for (Block *newBlock : newBlocks)
    for (Operation &op : *newBlock)
      op.walk([&](Operation *nested) {
        // Values without a mapping, such as unmapped ones defined outside the region, keep their
        // original operand.
        for (OpOperand &operand : nested->getOpOperands())
          if (Value mapped = mapper.lookupOrNull(operand.get()))
            operand.set(mapped);
      });
}
