// Operation: the generic IR node. One allocation holds, in this order, the
// results (in reverse, just before the object), the Operation itself, its
// operands, its properties, its regions and, for an op with successors,
// their count and the successors. Operands move to a separate array when
// they outgrow the inline space; the inline space then holds the array's
// address (an op made without operands reserves one word for it).
//
// Attributes come in two kinds: inherent ones, kept in the properties and
// reached through the registered name's hooks, and discardable ones, kept in
// a sorted dictionary. When an op is made from an OperationState, the
// state's properties are taken first, then each attribute-list entry with an
// inherent name is applied through `setInherentAttr` (so the entry wins,
// and a value of the wrong kind leaves the attribute null for verification
// to report), and the remaining entries are kept, sorted, as discardables
// (the last of repeated names wins).
//
// An op lives in its context's memory and refers to the context's types
// and attributes: every op must be erased (or its process end) before its
// context is destroyed. A top-level op is erased by whoever owns it, an
// OwningOpRef or its creator, once; an op in a block by its block.
#ifndef VEXO_IR_OPERATION_H
#define VEXO_IR_OPERATION_H

#include "vexo/IR/Block.h"
#include "vexo/IR/Diagnostics.h"
#include "vexo/IR/OperationSupport.h"
#include "vexo/IR/Region.h"
#include "vexo/IR/Visitors.h"

#include "tarn/ArrayRef.h"
#include "tarn/Twine.h"

#include <atomic>
#include <cstdint>
#include <optional>
#include <string>

namespace vexo {
class IRMapping;

class alignas(8) Operation {
public:
  // Creates an op from its parts; `regions` are moved in.
  static Operation *create(Location location, OperationName name, TypeRange resultTypes, ValueRange operands,
                           NamedAttrList &&attributes, PropertyRef properties, BlockRange successors,
                           unsigned numRegions);
  static Operation *create(Location location, OperationName name, TypeRange resultTypes, ValueRange operands,
                           DictionaryAttr attributes, PropertyRef properties, BlockRange successors,
                           unsigned numRegions);
  // Creates an op from a state, taking its regions.
  static Operation *create(const OperationState &state);
  // The form for readers that hold the parts in arrays and the discardable
  // attributes as one dictionary: `discardableAttrs` (null for none) become
  // the op's as they are, so no name in them may be inherent to the op.
  // Otherwise the op is the one the general form makes from the same parts.
  static Operation *createFromArrays(Location location, OperationName name, tarn::ArrayRef<Type> resultTypes,
                                     tarn::ArrayRef<Value> operands, DictionaryAttr discardableAttrs,
                                     PropertyRef properties, tarn::ArrayRef<Block *> successors, unsigned numRegions);
  // The same for an op without successors or regions whose properties (if
  // it has any) are the defaults: nearly every op of a function, which a
  // reader makes by the thousand. Fewer parts to pass and to test per op.
  static Operation *createFromArrays(Location location, OperationName name, tarn::ArrayRef<Type> resultTypes,
                                     tarn::ArrayRef<Value> operands, DictionaryAttr discardableAttrs);

  // Unlinks (when in a block) and destroys the op with its regions. The
  // results should have no uses left: uses left become null operands,
  // which the verifier reports. An op that an OwningOpRef owns is erased by
  // the handle (debug builds end the process when it is erased otherwise).
  void erase();
  // Destroys an op that is in no block.
  void destroy();
  // Unlinks the op from its block without destroying it.
  void remove();

  // A deep copy: operands are mapped through `mapper` (unmapped ones kept),
  // results and nested values and blocks are recorded in it.
  Operation *clone(IRMapping &mapper);
  Operation *clone();
  Operation *cloneWithoutRegions(IRMapping &mapper);
  Operation *cloneWithoutRegions();

  OperationName getName() const { return name; }
  bool isRegistered() const { return name.isRegistered(); }
  std::optional<RegisteredOperationName> getRegisteredInfo() const { return name.getRegisteredInfo(); }
  Location getLoc() const { return location; }
  void setLoc(Location loc) { location = loc; }
  VEXOContext *getContext() const { return location.getContext(); }
  // The op's dialect; for an unregistered op, its prefix's loaded dialect
  // or null.
  Dialect *getDialect() const { return name.getDialect(); }

  // Position.
  Block *getBlock() const { return block; }
  Region *getParentRegion() const;
  // The op owning the region of this op's block; null when none.
  Operation *getParentOp() const;
  template <typename OpTy> OpTy getParentOfType();
  template <template <typename> class Trait> Operation *getParentWithTrait();
  bool isAncestor(Operation *other);
  bool isProperAncestor(Operation *other);
  Operation *getNextNode() const { return next; }
  Operation *getPrevNode() const { return prev; }
  // Whether this op comes before `other` in the same block. The block
  // numbers its ops on the first call after a change; threads may ask at
  // once about a block that nothing changes.
  bool isBeforeInBlock(Operation *other);
  // The op's number in its block's numbering of its ops, meaningful only
  // while that numbering is valid (`Block::isOpOrderValid`): the numbers
  // then rise along the block, 0, 1, 2, ... as the block was numbered or
  // filled by appending, with gaps where ops were removed since. Reading it
  // changes nothing.
  unsigned getOrderIndex() const { return orderIndex.load(std::memory_order_relaxed); }
  void moveBefore(Operation *existingOp);
  void moveBefore(Block *block, Block::iterator iterator);
  void moveAfter(Operation *existingOp);
  void moveAfter(Block *block, Block::iterator iterator);

  // Operands.
  unsigned getNumOperands() const { return unsigned(counts & kOperandCountMask); }
  Value getOperand(unsigned i) const { return getOperandStorage()[i].get(); }
  void setOperand(unsigned i, Value value) { getOperandStorage()[i].set(value); }
  void setOperands(ValueRange values);
  // Replaces [start, start+length) with `values`, growing or shrinking.
  void setOperands(unsigned start, unsigned length, ValueRange values);
  void insertOperands(unsigned index, ValueRange values);
  void eraseOperand(unsigned index) { eraseOperands(index, 1); }
  void eraseOperands(unsigned index, unsigned count = 1);
  OperandRange getOperands() const { return OperandRange(getOperandStorage(), getNumOperands()); }
  tarn::MutableArrayRef<OpOperand> getOpOperands() {
    return tarn::MutableArrayRef<OpOperand>(getOperandStorage(), getNumOperands());
  }
  OpOperand &getOpOperand(unsigned i) { return getOperandStorage()[i]; }
  TypeRange getOperandTypes() const { return getOperands().getTypes(); }
  using operand_iterator = OperandRange::iterator;
  operand_iterator operand_begin() const { return getOperands().begin(); }
  operand_iterator operand_end() const { return getOperands().end(); }
  // Clears every operand of this op and the ops inside it.
  void dropAllReferences();
  void dropAllDefinedValueUses();

  // Results.
  unsigned getNumResults() const { return unsigned(counts >> kResultCountShift); }
  OpResult getResult(unsigned i) const { return OpResult(getResultImpl(i)); }
  ResultRange getResults() const {
    unsigned count = getNumResults();
    return ResultRange(count ? getFirstResult() : nullptr, count);
  }
  ResultRange getOpResults() const { return getResults(); }
  TypeRange getResultTypes() const { return getResults().getTypes(); }
  using result_iterator = ResultRange::iterator;
  result_iterator result_begin() const { return getResults().begin(); }
  result_iterator result_end() const { return getResults().end(); }
  bool use_empty() const { return getResults().use_empty(); }
  bool hasOneUse() const { return getResults().hasOneUse(); }
  std::vector<Operation *> getUsers() const { return getResults().getUsers(); }
  void replaceAllUsesWith(ValueRange values) { getResults().replaceAllUsesWith(values); }
  void replaceAllUsesWith(Operation *op) { getResults().replaceAllUsesWith(op); }
  void replaceUsesWithIf(ValueRange values, tarn::function_ref<bool(OpOperand &)> shouldReplace) {
    getResults().replaceUsesWithIf(values, shouldReplace);
  }

  // Regions.
  unsigned getNumRegions() const { return getShape() & kRegionCountMask; }
  tarn::MutableArrayRef<Region> getRegions() {
    return tarn::MutableArrayRef<Region>(getRegionStorage(), getNumRegions());
  }
  Region &getRegion(unsigned i) { return getRegionStorage()[i]; }

  // Successors.
  unsigned getNumSuccessors() const { return hasSuccessors() ? unsigned(*getSuccessorCount()) : 0; }
  Block *getSuccessor(unsigned i) { return getSuccessorStorage()[i].get(); }
  void setSuccessor(Block *successor, unsigned i) { getSuccessorStorage()[i].set(successor); }
  SuccessorRange getSuccessors() { return SuccessorRange(getSuccessorStorage(), getNumSuccessors()); }
  tarn::MutableArrayRef<BlockOperand> getBlockOperands() {
    return tarn::MutableArrayRef<BlockOperand>(getSuccessorStorage(), getNumSuccessors());
  }

  // Attributes. `getAttr` looks at the inherent attributes first (on an op
  // with properties, an inherent name answers even when null), then at the
  // discardables; `setAttr` routes inherent names to the properties.
  Attribute getAttr(StringAttr name);
  Attribute getAttr(tarn::StringRef name);
  template <typename AttrT> AttrT getAttrOfType(tarn::StringRef attrName) {
    return tarn::dyn_cast_or_null<AttrT>(getAttr(attrName));
  }
  template <typename AttrT> AttrT getAttrOfType(StringAttr attrName) {
    return tarn::dyn_cast_or_null<AttrT>(getAttr(attrName));
  }
  bool hasAttr(tarn::StringRef attrName) { return bool(getAttr(attrName)); }
  template <typename AttrT> bool hasAttrOfType(tarn::StringRef attrName) {
    return bool(getAttrOfType<AttrT>(attrName));
  }
  void setAttr(StringAttr name, Attribute value);
  void setAttr(tarn::StringRef name, Attribute value);
  // Removes a discardable attribute, or clears an inherent one; returns the
  // old value.
  Attribute removeAttr(StringAttr name);
  Attribute removeAttr(tarn::StringRef name);
  // Inherent attributes and discardables, sorted by name.
  DictionaryAttr getAttrDictionary();
  tarn::ArrayRef<NamedAttribute> getAttrs() { return getAttrDictionary().getValue(); }
  // The same attributes in the same order into `attrs`, without uniquing a
  // dictionary of them (for a printer that only reads them).
  void getAttrsInDictionaryOrder(tarn::SmallVectorImpl<NamedAttribute> &attrs);
  // Replaces every attribute: inherent names go to the properties.
  void setAttrs(DictionaryAttr newAttrs);
  void setAttrs(tarn::ArrayRef<NamedAttribute> newAttrs);

  // Engaged exactly for an inherent name, even when the value is null.
  std::optional<Attribute> getInherentAttr(tarn::StringRef name);
  void setInherentAttr(StringAttr name, Attribute value);

  Attribute getDiscardableAttr(tarn::StringRef attrName) { return discardableAttrs.get(attrName); }
  Attribute getDiscardableAttr(StringAttr attrName) { return discardableAttrs.get(attrName); }
  void setDiscardableAttr(StringAttr name, Attribute value);
  void setDiscardableAttr(tarn::StringRef name, Attribute value);
  Attribute removeDiscardableAttr(StringAttr name);
  Attribute removeDiscardableAttr(tarn::StringRef name);
  DictionaryAttr getDiscardableAttrDictionary() const { return discardableAttrs; }
  tarn::ArrayRef<NamedAttribute> getDiscardableAttrs() const { return discardableAttrs.getValue(); }
  void setDiscardableAttrs(DictionaryAttr newAttrs);
  void setDiscardableAttrs(tarn::ArrayRef<NamedAttribute> newAttrs);

  // Properties.
  // The inline properties; empty for an op without properties.
  PropertyRef getPropertiesStorage() {
    return getPropertiesWords() ? PropertyRef(getPropertiesData(), name.getPropertiesTypeID()) : PropertyRef();
  }
  template <typename PropertiesT> PropertiesT &getProperties() { return *getPropertiesStorage().as<PropertiesT>(); }
  unsigned getPropertiesStorageSize() const { return getPropertiesWords() * 8; }
  // The properties as a dictionary (null when there are none to show).
  Attribute getPropertiesAsAttribute();
  tarn::LogicalResult setPropertiesFromAttribute(Attribute attr, EmitErrorFn emitError = {});
  // Copies properties of this op's type into this op.
  void copyProperties(PropertyRef source);
  tarn::hash_code hashProperties();

  // Traits and interfaces.
  template <template <typename> class Trait> bool hasTrait() { return name.hasTrait<Trait>(); }
  template <template <typename> class Trait> bool mightHaveTrait() { return name.mightHaveTrait<Trait>(); }

  // Folding, as the folder does it (see `foldOperation`): the op's fold
  // hook, then, for an IsCommutative op, the fold that moves constant
  // operands last. `operands` holds one constant per operand, null where
  // unknown. Success with no results, or with the op's own results, means
  // the op was changed in place; the IR is otherwise left as it was.
  tarn::LogicalResult fold(tarn::ArrayRef<Attribute> operands, tarn::SmallVectorImpl<OpFoldResult> &results);
  // The same with the operand constants taken from the ConstantLike ops
  // that define the operands (`getOperandConstants`).
  tarn::LogicalResult fold(tarn::SmallVectorImpl<OpFoldResult> &results);

  // Walks this op and the ops nested in it (post-order unless asked). The
  // callback takes Operation* or an op class or interface (other ops are
  // passed over) and returns void or WalkResult.
  template <WalkOrder Order = WalkOrder::PostOrder, typename FnT> auto walk(FnT &&callback) {
    return detail::walkAs<Order>(this, std::forward<FnT>(callback));
  }

  // Diagnostics. Only emitOpError adds the prefix `'NAME' op `.
  InFlightDiagnostic emitError(const tarn::Twine &message = {});
  InFlightDiagnostic emitOpError(const tarn::Twine &message = {});
  InFlightDiagnostic emitWarning(const tarn::Twine &message = {});
  InFlightDiagnostic emitRemark(const tarn::Twine &message = {});

  // Printing; the text printer provides these.
  void print(tarn::raw_ostream &os, const OpPrintingFlags &flags = OpPrintingFlags());
  void dump();

  // Internal: the storage of result `i`.
  detail::OpResultImpl *getResultImpl(unsigned i) const { return detail::OpResultImpl::getAt(getFirstResult(), i); }
  void *getPropertiesData() { return getPropertiesAddress(); }
  // Whether verification has passed since the op was last changed; printers
  // consult it. Every change of an op (operands, attributes, properties
  // through the generated setters, result types, the ops and blocks of its
  // regions) clears it on the op and on its ancestors, whose verification
  // covered it. Threads that verify (or print) an op that nothing changes
  // may each set it at once.
  bool isKnownVerified() const { return getShape() & kKnownVerifiedBit; }
  void setKnownVerified(bool verified) {
    // Only the mark ever changes after creation, so a thread that sets it
    // writes back the counts it read; an op marked already is not written.
    uint32_t bits = getShape();
    if (bool(bits & kKnownVerifiedBit) != verified)
      shape.store(bits ^ kKnownVerifiedBit, std::memory_order_relaxed);
  }
  void clearKnownVerified() {
    for (Operation *op = this; op && op->isKnownVerified(); op = op->getParentOp())
      op->setKnownVerified(false);
  }

  // The most an op can have of each: creation refuses more (and growing
  // the operands past kMaxOperands), far beyond what any real op needs.
  static constexpr unsigned kMaxResults = (1u << 18) - 1;
  static constexpr unsigned kMaxOperands = (1u << 21) - 1;
  static constexpr unsigned kMaxRegions = (1u << 18) - 1;
  static constexpr unsigned kMaxPropertiesSize = ((1u << 13) - 1) * 8;

  // The parts counted against those limits, and the one message that
  // refuses more of a part than the limit: "operation 'NAME' has more than N
  // results" (operands, regions), or, where operands would be added to an
  // op, "operation 'NAME' cannot hold more than N operands". Creation, the
  // text parser and the bytecode reader all say it so.
  enum class Part { Results, Operands, Regions };
  static constexpr unsigned getMaxParts(Part part) {
    return part == Part::Results ? kMaxResults : part == Part::Operands ? kMaxOperands : kMaxRegions;
  }
  [[gnu::cold]] static std::string getTooManyPartsMessage(tarn::StringRef opName, Part part, bool adding = false);

private:

  Operation(Location location, OperationName name, unsigned numResults, unsigned numSuccessors,
            unsigned numRegions, unsigned propertiesSize, unsigned numOperands);
  ~Operation();
  // Frees the op and everything nested in it once no op inside its regions
  // holds a reference (an operand or successor) any more: the teardown of
  // `destroy`, which drops them all in one walk first.
  void destroyDropped();

  detail::OpResultImpl *getFirstResult() const {
    return reinterpret_cast<detail::InlineOpResult *>(const_cast<Operation *>(this)) - 1;
  }
  char *getInlineOperandArea() const { return reinterpret_cast<char *>(const_cast<Operation *>(this) + 1); }
  OpOperand *getOperandStorage() const {
    char *area = getInlineOperandArea();
    return operandsOnHeap() ? *reinterpret_cast<OpOperand **>(area) : reinterpret_cast<OpOperand *>(area);
  }
  char *getPropertiesAddress() const { return getInlineOperandArea() + getOperandAreaWords() * 8; }
  Region *getRegionStorage() const {
    return reinterpret_cast<Region *>(getPropertiesAddress() + getPropertiesStorageSize());
  }
  // The successor count, after the regions; only an op with successors
  // has one.
  uint64_t *getSuccessorCount() const { return reinterpret_cast<uint64_t *>(getRegionStorage() + getNumRegions()); }
  BlockOperand *getSuccessorStorage() const {
    uint64_t *afterRegions = getSuccessorCount();
    return reinterpret_cast<BlockOperand *>(hasSuccessors() ? afterRegions + 1 : afterRegions);
  }
  // What every form of creation does: the allocation, results, operands,
  // properties, successors and regions; the attributes are left unset.
  template <typename TypesT, typename ValuesT>
  static Operation *createParts(Location location, OperationName name, const TypesT &resultTypes,
                                const ValuesT &operands, PropertyRef properties, BlockRange successors,
                                unsigned numRegions);
  unsigned getOperandCapacity() const;
  uint32_t getShape() const { return shape.load(std::memory_order_relaxed); }
  unsigned getPropertiesWords() const { return getShape() >> kPropertiesWordsShift; }
  size_t getOperandAreaWords() const { return size_t((counts >> kOperandAreaShift) & kOperandAreaMask); }
  bool operandsOnHeap() const { return counts & kOperandsOnHeapBit; }
  bool hasSuccessors() const { return counts & kHasSuccessorsBit; }
  void setNumOperands(unsigned count) { counts = (counts & ~kOperandCountMask) | count; }
  void setOrderIndex(unsigned index) { orderIndex.store(index, std::memory_order_relaxed); }
  void growOperandStorage(unsigned newCapacity);
  void applyAttributes(NamedAttrList &&attributes);

  friend class OpList;
  friend class Block;

  Operation *prev = nullptr;
  Operation *next = nullptr;
  Block *block = nullptr;
  // The op's place in its block while the block's numbering is valid.
  // Atomic, as threads that check dominance in one block at once may each
  // number it (with the same numbers).
  std::atomic<unsigned> orderIndex{0};
  // The region count (the low 18 bits), the verified mark and the size of
  // the properties in words (the high 13 bits), packed so that the header
  // stays eight words: creation refuses more than kMaxRegions regions and
  // properties larger than kMaxPropertiesSize. Atomic, as threads verifying
  // one op at once each set the mark while others read the counts.
  std::atomic<uint32_t> shape;
  static constexpr uint32_t kRegionCountMask = kMaxRegions;
  static constexpr uint32_t kKnownVerifiedBit = 1u << 18;
  static constexpr unsigned kPropertiesWordsShift = 19;
  // The operand count (the low 21 bits), the size of the inline operand
  // area in words (the next 23: at least one, enough for kMaxOperands
  // operands), two flags (whether the operands live in a heap array whose
  // address the area holds, and whether the op has successors: their
  // count, which few ops need, is kept before them) and the result count
  // (the high 18 bits). Packed into one word for the same reason: creation
  // refuses more than kMaxOperands operands and kMaxResults results.
  uint64_t counts;
  static constexpr uint64_t kOperandCountMask = kMaxOperands;
  static constexpr unsigned kOperandAreaShift = 21;
  static constexpr uint64_t kOperandAreaMask = (uint64_t(1) << 23) - 1;
  static constexpr uint64_t kOperandsOnHeapBit = uint64_t(1) << 44;
  static constexpr uint64_t kHasSuccessorsBit = uint64_t(1) << 45;
  static constexpr unsigned kResultCountShift = 46;
  static_assert(kMaxResults == (uint64_t(-1) >> kResultCountShift), "the result count fills the high bits");
  Location location;
  OperationName name;
  DictionaryAttr discardableAttrs;
};

tarn::raw_ostream &operator<<(tarn::raw_ostream &os, Operation &op);

//===----------------------------------------------------------------------===//
// Inline definitions that need the complete Operation.
//===----------------------------------------------------------------------===//

inline Operation *&OpList::nextOf(Operation *op) { return op->next; }
inline Operation *&OpList::prevOf(Operation *op) { return op->prev; }
inline Block *&OpList::ownerOf(Operation *op) { return op->block; }
inline void OpList::clearParentVerified() {
  if (Region *region = getOwner()->parent)
    if (Operation *parentOp = region->getParentOp())
      parentOp->clearKnownVerified();
}
// A valid numbering goes on from the op before (an invalid one stays
// invalid).
inline void OpList::noteAppended(Operation *op) {
  clearParentVerified();
  if (getOwner()->opOrderValid.load(std::memory_order_relaxed))
    op->setOrderIndex(op->prev ? op->prev->getOrderIndex() + 1 : 0);
}
inline unsigned OpOperand::getOperandNumber() const {
  return unsigned(this - getOwner()->getOpOperands().data());
}
inline unsigned BlockOperand::getOperandNumber() const {
  return unsigned(this - getOwner()->getBlockOperands().data());
}
inline Block *PredecessorIterator::operator*() const { return use->getOwner()->getBlock(); }
inline Block *Value::getParentBlock() const {
  if (Operation *op = getDefiningOp())
    return op->getBlock();
  return tarn::cast<BlockArgument>(*this).getOwner();
}
// In place: the verifier asks it for most operands.
inline bool Operation::isBeforeInBlock(Operation *other) {
  if (!block->isOpOrderValid())
    block->recomputeOpOrder();
  return getOrderIndex() < other->getOrderIndex();
}

template <typename OpTy> OpTy Operation::getParentOfType() {
  for (Operation *op = getParentOp(); op; op = op->getParentOp())
    if (auto typed = tarn::dyn_cast<OpTy>(op))
      return typed;
  return OpTy();
}
template <template <typename> class Trait> Operation *Operation::getParentWithTrait() {
  for (Operation *op = getParentOp(); op; op = op->getParentOp())
    if (op->hasTrait<Trait>())
      return op;
  return nullptr;
}

template <typename OpT> std::vector<OpT> Block::getOps() {
  std::vector<OpT> result;
  for (Operation &op : *this)
    if (auto typed = tarn::dyn_cast<OpT>(&op))
      result.push_back(typed);
  return result;
}
template <typename OpT> std::vector<OpT> Region::getOps() {
  std::vector<OpT> result;
  for (Block &block : *this)
    for (Operation &op : block)
      if (auto typed = tarn::dyn_cast<OpT>(&op))
        result.push_back(typed);
  return result;
}

namespace detail {
template <typename T> struct FirstArgument;
template <typename R, typename A, typename... Rest> struct FirstArgument<R (*)(A, Rest...)> {
  using type = A;
};
template <typename R, typename C, typename A, typename... Rest> struct FirstArgument<R (C::*)(A, Rest...)> {
  using type = A;
};
template <typename R, typename C, typename A, typename... Rest>
struct FirstArgument<R (C::*)(A, Rest...) const> {
  using type = A;
};
template <typename FnT> struct CallbackArgument {
  using type = typename FirstArgument<decltype(&std::remove_cvref_t<FnT>::operator())>::type;
};
template <typename R, typename A> struct CallbackArgument<R (*)(A)> {
  using type = A;
};
template <typename R, typename A> struct CallbackArgument<R (&)(A)> {
  using type = A;
};

template <WalkOrder Order, typename FnT> auto walkAs(Operation *op, FnT &&callback) {
  using ArgT = std::remove_cvref_t<typename CallbackArgument<FnT>::type>;
  using RetT = decltype(callback(std::declval<typename CallbackArgument<FnT>::type>()));
  if constexpr (std::is_same_v<ArgT, Operation *>) {
    if constexpr (std::is_same_v<RetT, void>)
      return detail::walk(op, tarn::function_ref<void(Operation *)>(callback), Order);
    else
      return detail::walk(op, tarn::function_ref<WalkResult(Operation *)>(callback), Order);
  } else if constexpr (std::is_same_v<ArgT, Operation>) {
    auto wrapped = [&](Operation *nested) { return callback(*nested); };
    return walkAs<Order>(op, [&](Operation *nested) -> RetT { return wrapped(nested); });
  } else {
    if constexpr (std::is_same_v<RetT, void>) {
      auto filtered = [&](Operation *nested) {
        if (auto typed = tarn::dyn_cast<ArgT>(nested))
          callback(typed);
      };
      return detail::walk(op, tarn::function_ref<void(Operation *)>(filtered), Order);
    } else {
      auto filtered = [&](Operation *nested) -> WalkResult {
        if (auto typed = tarn::dyn_cast<ArgT>(nested))
          return callback(typed);
        return WalkResult::advance();
      };
      return detail::walk(op, tarn::function_ref<WalkResult(Operation *)>(filtered), Order);
    }
  }
}
} // namespace detail

} // namespace vexo

#endif
