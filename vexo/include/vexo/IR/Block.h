// Block: an ordered list of operations with typed arguments, in a region.
// Operations sit in an intrusive doubly linked list; successor references
// to a block (BlockOperand) form the block's intrusive use list, from which
// its predecessors are read.
#ifndef VEXO_IR_BLOCK_H
#define VEXO_IR_BLOCK_H

#include "vexo/IR/IntrusiveList.h"
#include "vexo/IR/TypeRange.h"
#include "vexo/IR/UseDefLists.h"
#include "vexo/IR/Value.h"

#include "tarn/ArrayRef.h"
#include "tarn/STLExtras.h"
#include "tarn/SmallVector.h"

#include <atomic>
#include <iterator>
#include <vector>

namespace vexo {
class Block;
class Operation;
class Region;
class WalkResult;

// A use of a block as a successor of a terminator.
class BlockOperand : public IROperand<BlockOperand, Block *> {
public:
  using IROperand::IROperand;
  static detail::UseListHead<BlockOperand> *getUseList(Block *block);
  static void noteOwnerChanged(Operation *owner);
  unsigned getOperandNumber() const;
};

// The operations of a block.
class OpList : public detail::IntrusiveList<OpList, Operation, Block> {
public:
  using IntrusiveList::IntrusiveList;

private:
  friend class detail::IntrusiveList<OpList, Operation, Block>;
  // Defined with Operation.
  static Operation *&nextOf(Operation *op);
  static Operation *&prevOf(Operation *op);
  static Block *&ownerOf(Operation *op);
  static void destroy(Operation *op);
  // Every change means the block's parent op must verify again (defined
  // with Operation).
  void clearParentVerified();
  // Appending keeps the op numbering valid (inline, defined with
  // Operation); an op linked before another one renumbers the block later.
  void noteAppended(Operation *op);
  void noteInserted(Operation *op);
  void noteRemoved(Operation *op);
  static constexpr const char *kAlreadyLinkedError = "inserting an operation that is already in a block";
  static constexpr const char *kNotLinkedHereError = "removing an operation from a block it is not in";
};

// The successors of a terminator (or of a block's terminator).
class SuccessorRange {
public:
  using iterator = detail::IndexedIterator<SuccessorRange, Block *>;
  using value_type = Block *;
  SuccessorRange() = default;
  SuccessorRange(BlockOperand *initOperands, size_t initCount) : operands(initOperands), count(initCount) {}
  explicit SuccessorRange(Block *block);
  explicit SuccessorRange(Operation *terminator);
  size_t size() const { return count; }
  bool empty() const { return count == 0; }
  Block *operator[](size_t i) const { return operands[i].get(); }
  iterator begin() const { return iterator(this, 0); }
  iterator end() const { return iterator(this, count); }
  BlockOperand *getBase() const { return operands; }

private:
  BlockOperand *operands = nullptr;
  size_t count = 0;
};

// A list of blocks (successor lists, arrays).
class BlockRange {
public:
  using iterator = detail::IndexedIterator<BlockRange, Block *>;
  using value_type = Block *;
  BlockRange() = default;
  BlockRange(tarn::ArrayRef<Block *> blocks) : base(blocks.data()), count(blocks.size()), isSuccessors(false) {}
  BlockRange(std::initializer_list<Block *> blocks)
      : base(blocks.begin()), count(blocks.size()), isSuccessors(false) {}
  BlockRange(const tarn::SmallVectorImpl<Block *> &blocks) : BlockRange(tarn::ArrayRef<Block *>(blocks)) {}
  BlockRange(SuccessorRange successors) : base(successors.getBase()), count(successors.size()), isSuccessors(true) {}
  size_t size() const { return count; }
  bool empty() const { return count == 0; }
  Block *operator[](size_t i) const {
    return isSuccessors ? static_cast<const BlockOperand *>(base)[i].get() : static_cast<Block *const *>(base)[i];
  }
  iterator begin() const { return iterator(this, 0); }
  iterator end() const { return iterator(this, count); }

private:
  const void *base = nullptr;
  size_t count = 0;
  bool isSuccessors = false;
};

// Iterates the blocks whose terminators branch to a block (one entry per
// successor use).
class PredecessorIterator {
public:
  using iterator_category = std::forward_iterator_tag;
  using value_type = Block *;
  using difference_type = std::ptrdiff_t;
  using pointer = Block **;
  using reference = Block *;
  PredecessorIterator(BlockOperand *initUse = nullptr) : use(initUse) {}
  Block *operator*() const;
  PredecessorIterator &operator++() {
    use = use->getNextOperandUsingThisValue();
    return *this;
  }
  bool operator==(const PredecessorIterator &rhs) const { return use == rhs.use; }
  bool operator!=(const PredecessorIterator &rhs) const { return use != rhs.use; }
  unsigned getSuccessorIndex() const { return use->getOperandNumber(); }

private:
  BlockOperand *use;
};

class Block : public detail::UseListHead<BlockOperand> {
public:
  using iterator = OpList::iterator;
  using reverse_iterator = OpList::reverse_iterator;
  using BlockArgListType = tarn::MutableArrayRef<BlockArgument>;
  using args_iterator = BlockArgument *;
  using pred_iterator = PredecessorIterator;
  using OpListType = OpList;

  Block();
  ~Block();
  Block(const Block &) = delete;
  Block &operator=(const Block &) = delete;

  Region *getParent() const { return parent; }
  // The op that owns the region holding this block; null when none.
  Operation *getParentOp() const;
  bool isEntryBlock() const;
  Block *getNextNode() const { return next; }
  Block *getPrevNode() const { return prev; }

  // Links this (unlinked) block before or after `block` in its region.
  void insertBefore(Block *block);
  void insertAfter(Block *block);
  // Moves this block before `block`, maybe into another region.
  void moveBefore(Block *block);
  // Unlinks this block from its region and destroys it.
  void erase();

  // Arguments.
  BlockArgListType getArguments() { return BlockArgListType(arguments.data(), arguments.size()); }
  tarn::ArrayRef<BlockArgument> getArguments() const { return arguments; }
  TypeRange getArgumentTypes() const { return TypeRange(tarn::ArrayRef<BlockArgument>(arguments)); }
  args_iterator args_begin() { return arguments.begin(); }
  args_iterator args_end() { return arguments.end(); }
  bool args_empty() const { return arguments.empty(); }
  unsigned getNumArguments() const { return unsigned(arguments.size()); }
  BlockArgument getArgument(unsigned i) const { return arguments[i]; }
  BlockArgument addArgument(Type type, Location loc);
  BlockArgument insertArgument(unsigned index, Type type, Location loc);
  void addArguments(TypeRange types, tarn::ArrayRef<Location> locs);
  // Erases argument `index`, which must have no uses.
  void eraseArgument(unsigned index);
  void eraseArguments(unsigned start, unsigned count);
  void eraseArguments(tarn::function_ref<bool(BlockArgument)> shouldErase);

  // Operations.
  OpList &getOperations() { return operations; }
  const OpList &getOperations() const { return operations; }
  iterator begin() const { return operations.begin(); }
  iterator end() const { return operations.end(); }
  reverse_iterator rbegin() const { return operations.rbegin(); }
  reverse_iterator rend() const { return operations.rend(); }
  bool empty() const { return operations.empty(); }
  Operation &front() const { return operations.front(); }
  Operation &back() const { return operations.back(); }
  void push_back(Operation *op) { operations.push_back(op); }
  void push_front(Operation *op) { operations.push_front(op); }
  iterator insert(iterator pos, Operation *op) { return operations.insert(pos, op); }
  // The ops of type OpT in order.
  template <typename OpT> std::vector<OpT> getOps();

  // The last op when it is a terminator or may be one (unregistered);
  // null otherwise.
  Operation *getTerminator();
  bool mightHaveTerminator();

  // Control flow.
  SuccessorRange getSuccessors();
  unsigned getNumSuccessors();
  Block *getSuccessor(unsigned i);
  pred_iterator pred_begin() const { return pred_iterator(firstUse); }
  pred_iterator pred_end() const { return pred_iterator(nullptr); }
  tarn::iterator_range<pred_iterator> getPredecessors() const { return {pred_begin(), pred_end()}; }
  bool hasNoPredecessors() const { return firstUse == nullptr; }
  Block *getSinglePredecessor() const;
  Block *getUniquePredecessor() const;
  // Moves the ops from `splitBefore` on into a new block after this one.
  Block *splitBlock(iterator splitBefore);
  Block *splitBlock(Operation *splitBeforeOp);

  // Drops the operands of every op inside, so the ops may be destroyed in
  // any order.
  void dropAllReferences();
  void dropAllDefinedValueUses();

  // Op order, for `Operation::isBeforeInBlock`. Threads may number a block
  // that nothing changes at once: each writes the same numbers, and one
  // that sees the numbering valid sees the numbers of the thread that made
  // it so.
  bool isOpOrderValid() const { return opOrderValid.load(std::memory_order_acquire); }
  void invalidateOpOrder() { opOrderValid.store(false, std::memory_order_relaxed); }
  void recomputeOpOrder();

  // The block alone, for debugging: `^bb0(%arg0: T, ...):` when it has
  // arguments, then its ops one per line, indented, named in a fresh scope
  // (values from outside the block print as `<<UNKNOWN SSA VALUE>>`).
  void print(tarn::raw_ostream &os);
  // Prints to standard error.
  void dump();

  tarn::SmallVectorImpl<BlockArgument> &getArgumentStorage() { return arguments; }

private:
  friend class Region;
  friend class BlockList;
  friend class OpList;

  // Frees the ops, none of which holds a reference any more (see
  // `Operation::destroyDropped`).
  void destroyDroppedOps();

  Block *prev = nullptr;
  Block *next = nullptr;
  Region *parent = nullptr;
  OpList operations;
  tarn::SmallVector<BlockArgument, 2> arguments;
  // An empty block is numbered; ops appended keep the numbering (each one
  // past the op before), so a block built in order, as the readers build
  // theirs, never needs a numbering walk.
  std::atomic<bool> opOrderValid{true};
};

inline detail::UseListHead<BlockOperand> *BlockOperand::getUseList(Block *block) { return block; }

} // namespace vexo

#include "vexo/IR/Region.h"

#endif
