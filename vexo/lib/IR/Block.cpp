// Blocks and their operation lists.
#include "vexo/IR/Block.h"

#include "IntrusiveListImpl.h"

#include "vexo/IR/OpDefinition.h"
#include "vexo/IR/Operation.h"
#include "vexo/IR/Region.h"

#include "tarn/ErrorHandling.h"

using namespace vexo;

//===----------------------------------------------------------------------===//
// OpList
//===----------------------------------------------------------------------===//

void OpList::destroy(Operation *op) { op->destroy(); }

// Leaves the operation order valid: taking one out of 0, 1, 2 leaves 0, 2, which still sorts
// correctly.
void OpList::noteRemoved(Operation *) { clearParentVerified(); }

// A new operation has no index that fits between its neighbours, so the block's numbering is given
// up along with the parent's verified state.
void OpList::noteInserted(Operation *) {
  clearParentVerified();
  getOwner()->invalidateOpOrder();
}

// Instantiates the list's members here, where the template's implementation header and the full
// Operation and Block types are included.
template class vexo::detail::IntrusiveList<OpList, Operation, Block>;

//===----------------------------------------------------------------------===//
// Block
//===----------------------------------------------------------------------===//

Block::Block() : operations(this) {}

// The order matters. Operations first let go of what they use, so they can then be destroyed front
// to back even if an earlier one defines a value for a later one. The arguments follow once no
// operation here refers to them; uses left elsewhere are dropped before each is deleted.
Block::~Block() {
  dropAllReferences();
  destroyDroppedOps();
  for (BlockArgument argument : arguments) {
    argument.dropAllUses();
    delete argument.getImpl();
  }
  // Branches that still name this block forget it.
  while (firstUse)
    firstUse->drop();
}

// Expects that dropAllReferences has already run. The whole chain is taken off the list at once,
// so next must be read before the operation holding it is destroyed.
void Block::destroyDroppedOps() {
  for (Operation *op = operations.takeAll(); op;) {
    Operation *next = op->next;
    op->block = nullptr;
    op->destroyDropped();
    op = next;
  }
}

Operation *Block::getParentOp() const { return parent ? parent->getParentOp() : nullptr; }
// False for a block in no region, where there is no front block to compare with.
bool Block::isEntryBlock() const { return parent && &parent->front() == this; }

void Block::insertBefore(Block *block) {
  block->getParent()->getBlocks().insert(Region::iterator(block, &block->getParent()->getBlocks()), this);
}
// The list inserts before a position, hence the step to the next one; after the last block that is
// the end. The given block must be in a region.
void Block::insertAfter(Block *block) {
  BlockList &list = block->getParent()->getBlocks();
  list.insert(std::next(Region::iterator(block, &list)), this);
}
// Also takes a block that is in no region yet, and can move one from another region, as the target
// list comes from the given block.
void Block::moveBefore(Block *block) {
  if (parent)
    parent->getBlocks().remove(this);
  insertBefore(block);
}
void Block::erase() {
  if (!parent)
    tarn::report_fatal_error("erasing a block that is in no region");
  parent->getBlocks().erase(this);
}

BlockArgument Block::addArgument(Type type, Location loc) {
  auto *impl = new detail::BlockArgumentImpl(type, this, unsigned(arguments.size()), loc);
  arguments.push_back(BlockArgument(impl));
  return arguments.back();
}

// Later arguments move up and are renumbered: inserting at 1 among three turns old 1 and 2 into 2
// and 3. An index equal to the count appends.
BlockArgument Block::insertArgument(unsigned index, Type type, Location loc) {
  auto *impl = new detail::BlockArgumentImpl(type, this, index, loc);
  arguments.insert(arguments.begin() + index, BlockArgument(impl));
  for (unsigned i = index + 1; i < arguments.size(); ++i)
    arguments[i].getImpl()->setIndex(i);
  return arguments[index];
}

void Block::addArguments(TypeRange types, tarn::ArrayRef<Location> locs) {
  if (types.size() != locs.size())
    tarn::report_fatal_error("a block argument needs one location per type");
  for (size_t i = 0; i < types.size(); ++i)
    addArgument(types[i], locs[i]);
}

void Block::eraseArgument(unsigned index) { eraseArguments(index, 1); }

// The range must lie within the arguments, and each must be unused, since a remaining operand
// would point at freed memory. Erasing two from index 1 of five turns old 3 and 4 into 1 and 2.
void Block::eraseArguments(unsigned start, unsigned count) {
  for (unsigned i = start; i < start + count; ++i) {
    if (!arguments[i].use_empty())
      tarn::report_fatal_error("erasing a block argument that still has uses");
    delete arguments[i].getImpl();
  }
  arguments.erase(arguments.begin() + start, arguments.begin() + start + count);
  for (unsigned i = start; i < arguments.size(); ++i)
    arguments[i].getImpl()->setIndex(i);
}

void Block::eraseArguments(tarn::function_ref<bool(BlockArgument)> shouldErase) {
  // Runs from the back, so an erasure shifts only arguments already visited. Counting one above
  // the index lets the unsigned counter stop at 0.
  for (unsigned i = unsigned(arguments.size()); i > 0; --i)
    if (shouldErase(arguments[i - 1]))
      eraseArguments(i - 1, 1);
}

Operation *Block::getTerminator() {
  if (empty())
    return nullptr;
  Operation &last = back();
  return last.mightHaveTrait<OpTrait::IsTerminator>() ? &last : nullptr;
}

bool Block::mightHaveTerminator() { return getTerminator() != nullptr; }

SuccessorRange Block::getSuccessors() {
  Operation *terminator = getTerminator();
  return terminator ? terminator->getSuccessors() : SuccessorRange();
}
unsigned Block::getNumSuccessors() { return unsigned(getSuccessors().size()); }
Block *Block::getSuccessor(unsigned i) { return getSuccessors()[i]; }

// Gives an empty range for a block without a terminator, whereas the constructor from an operation
// needs a non-null one.
SuccessorRange::SuccessorRange(Block *block) : SuccessorRange(block->getSuccessors()) {}
SuccessorRange::SuccessorRange(Operation *terminator) : SuccessorRange(terminator->getSuccessors()) {}

// Counts uses, not blocks: a conditional branch naming this block twice gives null here, but its
// block from getUniquePredecessor.
Block *Block::getSinglePredecessor() const {
  if (!firstUse || firstUse->getNextOperandUsingThisValue())
    return nullptr;
  return firstUse->getOwner()->getBlock();
}

Block *Block::getUniquePredecessor() const {
  Block *unique = nullptr;
  for (Block *pred : getPredecessors()) {
    if (unique && unique != pred)
      return nullptr;
    unique = pred;
  }
  return unique;
}

// Splitting a, b, c, d before c leaves a, b here and moves c, d to the new block, which has no
// arguments. Splitting at the end gives an empty block. No branch is added between the two, and
// this block must be in a region.
Block *Block::splitBlock(iterator splitBefore) {
  Block *newBlock = new Block();
  newBlock->insertAfter(this);
  newBlock->getOperations().splice(newBlock->end(), operations, splitBefore, end());
  return newBlock;
}
Block *Block::splitBlock(Operation *splitBeforeOp) { return splitBlock(iterator(splitBeforeOp, &operations)); }

void Block::dropAllReferences() {
  for (Operation &op : *this)
    op.dropAllReferences();
}

void Block::dropAllDefinedValueUses() {
  for (BlockArgument argument : arguments)
    argument.dropAllUses();
  for (Operation &op : *this)
    op.dropAllDefinedValueUses();
  dropAllReferences();
}

void Block::recomputeOpOrder() {
  unsigned index = 0;
  for (Operation &op : *this)
    op.setOrderIndex(index++);
  // Set last and with release order, so a thread that reads true with acquire order also sees the
  // indices written above.
  opOrderValid.store(true, std::memory_order_release);
}
