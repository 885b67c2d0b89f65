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
class BlockList {
public:
  class iterator {
  public:
    using iterator_category = std::bidirectional_iterator_tag;
    using value_type = Block;
    using difference_type = std::ptrdiff_t;
    using pointer = Block *;
    using reference = Block &;
    iterator() = default;
    iterator(Block *block, const BlockList *list) : block(block), list(list) {}
    Block &operator*() const { return *block; }
    Block *operator->() const { return block; }
    iterator &operator++() {
      block = block->getNextNode();
      return *this;
    }
    iterator operator++(int) {
      iterator copy = *this;
      ++*this;
      return copy;
    }
    iterator &operator--() {
      block = block ? block->getPrevNode() : list->tail;
      return *this;
    }
    iterator operator--(int) {
      iterator copy = *this;
      --*this;
      return copy;
    }
    bool operator==(const iterator &rhs) const { return block == rhs.block; }
    bool operator!=(const iterator &rhs) const { return block != rhs.block; }
    operator Block *() const { return block; }
    Block *getNodePtr() const { return block; }

  private:
    Block *block = nullptr;
    const BlockList *list = nullptr;
  };
  using reverse_iterator = std::reverse_iterator<iterator>;

  explicit BlockList(Region *owner) : owner(owner) {}
  BlockList(const BlockList &) = delete;
  BlockList &operator=(const BlockList &) = delete;

  iterator begin() const { return iterator(head, this); }
  iterator end() const { return iterator(nullptr, this); }
  reverse_iterator rbegin() const { return reverse_iterator(end()); }
  reverse_iterator rend() const { return reverse_iterator(begin()); }
  bool empty() const { return head == nullptr; }
  size_t size() const;
  Block &front() const { return *head; }
  Block &back() const { return *tail; }
  iterator insert(iterator pos, Block *block);
  void push_back(Block *block) { insert(end(), block); }
  void push_front(Block *block) { insert(begin(), block); }
  void remove(Block *block);
  void erase(Block *block);
  void splice(iterator pos, BlockList &other, iterator first, iterator last);
  void splice(iterator pos, BlockList &other) { splice(pos, other, other.begin(), other.end()); }
  void clear();
  Region *getOwner() const { return owner; }

private:
  friend class iterator;
  Block *head = nullptr;
  Block *tail = nullptr;
  Region *owner;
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
  BlockList blocks;
  Operation *container = nullptr;
};

} // namespace vexo

#include "vexo/IR/Operation.h"

#endif
