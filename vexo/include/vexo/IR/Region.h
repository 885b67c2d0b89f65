// Region: an ordered list of blocks owned by an operation. Regions are
// stored inline in their operation; a region made alone (in an
// OperationState) moves its blocks into the op when the op is created.
#ifndef VEXO_IR_REGION_H
#define VEXO_IR_REGION_H

#include "vexo/IR/Block.h"

#include <iterator>

namespace vexo {
class IRMapping;
class Operation;

// The blocks of a region, intrusively linked.
class BlockList : public detail::IntrusiveList<BlockList, Block, Region> {
public:
  using IntrusiveList::IntrusiveList;

private:
  friend class detail::IntrusiveList<BlockList, Block, Region>;
  static Block *&nextOf(Block *block) { return block->next; }
  static Block *&prevOf(Block *block) { return block->prev; }
  static Region *&ownerOf(Block *block) { return block->parent; }
  static void destroy(Block *block) { delete block; }
  // A region that gains or loses a block must verify again.
  void noteInserted(Block *) { noteChanged(); }
  void noteAppended(Block *) { noteChanged(); }
  void noteRemoved(Block *) { noteChanged(); }
  void noteChanged();
  static constexpr const char *kAlreadyLinkedError = "inserting a block that is already in a region";
  static constexpr const char *kNotLinkedHereError = "removing a block from a region it is not in";
};

class Region {
public:
  using iterator = BlockList::iterator;
  using reverse_iterator = BlockList::reverse_iterator;
  using BlockListType = BlockList;

  Region();
  explicit Region(Operation *container);
  ~Region();
  Region(const Region &) = delete;
  Region &operator=(const Region &) = delete;

  // The op holding this region; null for a region not yet in an op.
  Operation *getParentOp() const { return container; }
  VEXOContext *getContext() const;
  Location getLoc() const;
  // The region's index among its op's regions.
  unsigned getRegionNumber() const;
  // The region of the op holding this region's op, or null.
  Region *getParentRegion() const;
  bool isAncestor(Region *other) const;
  bool isProperAncestor(Region *other) const { return this != other && isAncestor(other); }
  // The ancestor of `block` (or `op`) that lies directly in this region.
  Block *findAncestorBlockInRegion(Block &block);
  Operation *findAncestorOpInRegion(Operation &op);

  BlockList &getBlocks() { return blocks; }
  const BlockList &getBlocks() const { return blocks; }
  iterator begin() const { return blocks.begin(); }
  iterator end() const { return blocks.end(); }
  reverse_iterator rbegin() const { return blocks.rbegin(); }
  reverse_iterator rend() const { return blocks.rend(); }
  bool empty() const { return blocks.empty(); }
  size_t size() const { return blocks.size(); }
  Block &front() const { return blocks.front(); }
  Block &back() const { return blocks.back(); }
  void push_back(Block *block) { blocks.push_back(block); }
  void push_front(Block *block) { blocks.push_front(block); }
  iterator insert(iterator pos, Block *block) { return blocks.insert(pos, block); }
  bool hasOneBlock() const { return !empty() && front().getNextNode() == nullptr; }
  // Ops of type OpT in the region's blocks.
  template <typename OpT> std::vector<OpT> getOps();

  // Moves every block of `other` into this (emptied) region.
  void takeBody(Region &other);
  // Clones the blocks into `dest` before `destPos`, mapping values and
  // blocks through `mapper`.
  void cloneInto(Region *dest, IRMapping &mapper);
  void cloneInto(Region *dest, iterator destPos, IRMapping &mapper);

  void dropAllReferences();

  // Used by Operation when it takes a region from an OperationState.
  void setContainer(Operation *op) { container = op; }

private:
  friend class Operation;

  // Frees the blocks, whose ops hold no reference any more (see
  // `Operation::destroyDropped`).
  void destroyDroppedBlocks();

  BlockList blocks;
  Operation *container = nullptr;
};

} // namespace vexo

#include "vexo/IR/Operation.h"

#endif
