// Operation: creation in one allocation, destruction, operands, attributes,
// properties, cloning and walking.
#include "vexo/IR/Operation.h"

#include "VEXOContextImpl.h"

#include "vexo/IR/Dialect.h"
#include "vexo/IR/IRMapping.h"
#include "vexo/IR/OpDefinition.h"
#include "vexo/IR/OwningOpRef.h"

#include "tarn/ErrorHandling.h"
#include "tarn/SmallVector.h"

#include <algorithm>
#include <cstdlib>
#include <mutex>
#include <new>

using namespace vexo;

// Lays out an operation and its parts in one block of memory, then edits, clones, walks and frees
// it. From low to high address a block holds the results, the header, the inline operand area, the
// properties, the regions and the successors. Creation computes that size and builds the parts in
// place, and destruction computes the same size again from counts packed in the header. Operands
// that outgrow their area move to a heap array, whose pointer then takes the area's first word.
// Attributes are split between inherent ones, reached through the name's hooks, and a discardable
// dictionary on the op.
static_assert(sizeof(Operation) == 64, "the op header is eight words");
// Operand space is counted in 8-byte words, so a partial word would make the properties and
// regions behind it start at the wrong place.
static_assert(sizeof(OpOperand) % 8 == 0 && alignof(OpOperand) <= 8, "operands fill whole words");
static_assert(sizeof(BlockOperand) % 8 == 0 && sizeof(Region) % 8 == 0, "op blocks are whole words");

namespace {
using detail::InlineOpResult;
using detail::OutOfLineOpResult;
constexpr unsigned kInlineResults = detail::ValueImpl::kInlineResults;
constexpr unsigned kOperandWords = sizeof(OpOperand) / 8;
static_assert(uint64_t(Operation::kMaxOperands) * kOperandWords < (uint64_t(1) << 23),
              "the inline operand area of the most operands fits its bits");

// The bytes of `numResults` results before an op.
size_t getResultsSize(unsigned numResults) {
  // The first kInlineResults results use the inline kind and those beyond it the out-of-line kind.
  // An op with kInlineResults + 2 results thus needs kInlineResults inline entries and two
  // out-of-line ones. Creation and destruction both use this sum to get between the block's start
  // and the op.
  unsigned numInline = std::min(numResults, kInlineResults);
  return numInline * sizeof(InlineOpResult) + (numResults - numInline) * sizeof(OutOfLineOpResult);
}

// A heap operand array: its capacity, then the operands.
struct HeapOperandsHeader {
  // Counted in operands, not bytes. It sits directly in front of the first operand, so the array
  // pointer alone is enough to find it.
  uint64_t capacity;
};
static_assert(sizeof(HeapOperandsHeader) % alignof(OpOperand) == 0, "heap operands stay aligned");
// Steps back one header from the first operand. This is the address malloc returned, so it is also
// the one to pass to free.
HeapOperandsHeader *getHeapHeader(OpOperand *operands) { return reinterpret_cast<HeapOperandsHeader *>(operands) - 1; }

// The bytes of an op's block, from the results to the last successor.
size_t getAllocationSize(unsigned numResults, size_t operandAreaWords, size_t propertiesSize, unsigned numSuccessors,
                         unsigned numRegions) {
  // The successor count takes a word of its own, but only when there are successors; otherwise
  // neither count nor array exists. The smallest op, with no results, operands, properties,
  // regions or successors, takes 0 + 64 + 8 = 72 bytes, the 8 being the operand area's minimum of
  // one word.
  size_t successorsSize = numSuccessors ? sizeof(uint64_t) + numSuccessors * sizeof(BlockOperand) : 0;
  return getResultsSize(numResults) + sizeof(Operation) + operandAreaWords * 8 + propertiesSize +
         numRegions * sizeof(Region) + successorsSize;
}

// What the general form of creation gives an op without attributes: the
// context's empty dictionary.
DictionaryAttr getEmptyDictionary(VEXOContext *context) {
  // The cached dictionary may not be set yet, in which case an empty one is requested from the
  // context.
  detail::VEXOContextImpl &impl = context->getImpl();
  return impl.emptyDictionary ? impl.emptyDictionary : DictionaryAttr::getWithSorted(context, {});
}

} // namespace

// Packs the sizes into two fields. Properties are stored in words, so 24 bytes become 3, which is
// why their size must be a multiple of 8. The operand area is recorded apart from the operand
// count and is at least one word, so that a pointer to heap operands fits even in an op created
// without operands.
Operation::Operation(Location location, OperationName name, unsigned numResults, unsigned numSuccessors,
                     unsigned numRegions, unsigned propertiesSize, unsigned numOperands)
    : shape(numRegions | ((propertiesSize / 8) << kPropertiesWordsShift)),
      counts(numOperands | (uint64_t(numOperands ? numOperands * kOperandWords : 1) << kOperandAreaShift) |
             (uint64_t(numResults) << kResultCountShift) | (numSuccessors ? kHasSuccessorsBit : 0)),
      location(location), name(name) {}

Operation::~Operation() = default;

// Builds the shared wording for a part over its limit. `adding` picks the form for an existing op
// that is asked to take more, as setOperands does; without it the message describes an op that
// already has too many.
std::string Operation::getTooManyPartsMessage(tarn::StringRef opName, Part part, bool adding) {
  const char *what = part == Part::Results ? " results" : part == Part::Operands ? " operands" : " regions";
  return ("operation '" + opName + (adding ? "' cannot hold more than " : "' has more than ") +
          tarn::Twine(getMaxParts(part)) + what)
      .str();
}

// The part over its limit is named, as the parser and the bytecode reader
// name it; properties too large are the op definition's fault.
[[noreturn, gnu::cold, gnu::noinline]] static void reportTooManyParts(OperationName name, size_t numResults,
                                                                     size_t numOperands, size_t numRegions) {
  using Part = Operation::Part;
  // Parts are tested in the order results, operands, regions, and the first over its limit ends
  // the program with its message. Getting past the loop means the caller failed on the properties
  // size.
  for (auto [part, count] :
       {std::pair{Part::Results, numResults}, std::pair{Part::Operands, numOperands}, std::pair{Part::Regions, numRegions}})
    if (count > Operation::getMaxParts(part))
      tarn::report_fatal_error(tarn::StringRef(Operation::getTooManyPartsMessage(name.getStringRef(), part)));
  tarn::report_fatal_error("operation '" + name.getStringRef() + "' has properties too large to store");
}

// The number of operands that fit without new storage. On the heap it is read from the array's
// header; inline it is the area's words divided by the words per operand, rounded down, so an op's
// one-word minimum area may hold no operand at all.
unsigned Operation::getOperandCapacity() const {
  if (operandsOnHeap())
    return unsigned(getHeapHeader(getOperandStorage())->capacity);
  return unsigned(getOperandAreaWords() / kOperandWords);
}

// Inlined into each form, so that arrays index without the range kinds'
// dispatch and the parts are passed in registers.
template <typename TypesT, typename ValuesT>
[[gnu::always_inline]] inline Operation *
Operation::createParts(Location location, OperationName name, const TypesT &resultTypes, const ValuesT &operands,
                       PropertyRef properties, BlockRange successors, unsigned numRegions) {
  // Allocates the block and constructs each part in place, leaving the attributes to the caller.
  // The counts are narrowed to unsigned here, so the limit check below looks at the ranges' own
  // sizes for operands and results.
  unsigned numResults = unsigned(resultTypes.size());
  unsigned numOperands = unsigned(operands.size());
  unsigned numSuccessors = unsigned(successors.size());
  unsigned propertiesSize = name.getPropertiesStorageSize();
  // Checked before anything is allocated, since larger values would spill into neighbouring bits
  // of the packed header fields.
  if (numRegions > kMaxRegions || propertiesSize > kMaxPropertiesSize || propertiesSize % 8 ||
      operands.size() > kMaxOperands || resultTypes.size() > kMaxResults)
    reportTooManyParts(name, resultTypes.size(), operands.size(), numRegions);
  // Has to agree with the constructor's area size, because destruction computes the block size
  // from the recorded one.
  size_t operandAreaWords = numOperands ? size_t(numOperands) * kOperandWords : 1;
  // The lock-holding allocator is a temporary of the statement below, so it is gone before any
  // part is constructed.
  size_t size = getAllocationSize(numResults, operandAreaWords, propertiesSize, numSuccessors, numRegions);
  // The allocator is the context's of the name: the name's description is
  // at hand, where the location's storage may not be in the cache. `destroy`
  // frees through the same.
  char *memory = static_cast<char *>(detail::LockedOperationAllocator(name.getContext())->allocate(size));
  if (!memory)
    tarn::report_fatal_error("out of memory creating an operation");
  // The op starts after its results, not at the start of the block. It must be constructed first,
  // as the accessors used below find the other parts through its packed counts.
  Operation *op = new (memory + getResultsSize(numResults))
      Operation(location, name, numResults, numSuccessors, numRegions, propertiesSize, numOperands);
  unsigned numInline = std::min(numResults, kInlineResults);
  // Both loops use the result's overall index, so the out-of-line results go on counting from
  // kInlineResults rather than from 0.
  for (unsigned i = 0; i < numInline; ++i)
    new (op->getResultImpl(i)) InlineOpResult(resultTypes[i], i);
  for (unsigned i = numInline; i < numResults; ++i)
    new (op->getResultImpl(i)) OutOfLineOpResult(resultTypes[i], i);
  // A new op's operands are in its inline area.
  auto *operandStorage = reinterpret_cast<OpOperand *>(op->getInlineOperandArea());
  // Each operand is constructed with the op as its owner and the value it uses.
  for (unsigned i = 0; i < numOperands; ++i)
    new (&operandStorage[i]) OpOperand(op, operands[i]);
  if (propertiesSize) {
    const void *initial = nullptr;
    if (properties) {
      // The data is passed on as a bare pointer, so a different properties class would be read
      // with the wrong layout. The type IDs are compared first and a mismatch is fatal.
      if (properties.getTypeID() != name.getPropertiesTypeID())
        tarn::report_fatal_error("operation '" + name.getStringRef() + "' created with properties of another op");
      initial = properties.getData();
    }
    // Without given properties `initial` is null, and the name's initialization runs with no
    // source to copy from. This comes before any attributes are applied, because inherent
    // attributes are written into this storage.
    name.initOpProperties(op->getPropertiesData(), initial);
  }
  if (numRegions) {
    Region *regionStorage = op->getRegionStorage();
    for (unsigned i = 0; i < numRegions; ++i)
      new (&regionStorage[i]) Region(op);
  }
  if (numSuccessors) {
    *op->getSuccessorCount() = numSuccessors;
    // The count is written before the array is filled; it is the word in front of the first
    // successor.
    BlockOperand *successorStorage = op->getSuccessorStorage();
    for (unsigned i = 0; i < numSuccessors; ++i)
      new (&successorStorage[i]) BlockOperand(op, successors[i]);
  }
  return op;
}

// The general form: `attributes` may mix inherent and discardable names, and applyAttributes sorts
// them out once the properties exist.
Operation *Operation::create(Location location, OperationName name, TypeRange resultTypes, ValueRange operands,
                             NamedAttrList &&attributes, PropertyRef properties, BlockRange successors,
                             unsigned numRegions) {
  Operation *op = createParts(location, name, resultTypes, operands, properties, successors, numRegions);
  // Most ops are made without attributes: what applyAttributes would give
  // them then is the context's empty dictionary.
  detail::VEXOContextImpl &impl = location.getContext()->getImpl();
  if (attributes.empty() && impl.emptyDictionary)
    op->discardableAttrs = impl.emptyDictionary;
  else
    op->applyAttributes(std::move(attributes));
  return op;
}

// Takes the dictionary as it is, without looking for inherent names in it. Inherent values
// therefore have to come in through `properties`.
Operation *Operation::createFromArrays(Location location, OperationName name, tarn::ArrayRef<Type> resultTypes,
                                       tarn::ArrayRef<Value> operands, DictionaryAttr discardableAttrs,
                                       PropertyRef properties, tarn::ArrayRef<Block *> successors,
                                       unsigned numRegions) {
  Operation *op = createParts(location, name, resultTypes, operands, properties, successors, numRegions);
  op->discardableAttrs = discardableAttrs ? discardableAttrs : getEmptyDictionary(name.getContext());
  return op;
}

Operation *Operation::createFromArrays(Location location, OperationName name, tarn::ArrayRef<Type> resultTypes,
                                       tarn::ArrayRef<Value> operands, DictionaryAttr discardableAttrs) {
  // The general form's parts, fixed: the compiler drops what they leave out.
  Operation *op = createParts(location, name, resultTypes, operands, PropertyRef(), BlockRange(), 0);
  op->discardableAttrs = discardableAttrs ? discardableAttrs : getEmptyDictionary(name.getContext());
  return op;
}

Operation *Operation::create(Location location, OperationName name, TypeRange resultTypes, ValueRange operands,
                             DictionaryAttr attributes, PropertyRef properties, BlockRange successors,
                             unsigned numRegions) {
  return create(location, name, resultTypes, operands, NamedAttrList(attributes), properties, successors, numRegions);
}

// Creates the op from a filled state. Attributes are held back if properties still have to be set
// after creation, since setting those could overwrite inherent attributes applied earlier.
Operation *Operation::create(const OperationState &state) {
  PropertyRef properties = state.getRawProperties();
  // Properties of another class (a state filled for another op) are left
  // to `setProperties`, which reports them.
  bool matches = properties && properties.getTypeID() == state.name.getPropertiesTypeID();
  // The attributes go on after the properties, which they may override;
  // when nothing is set from the properties in between, they go on with
  // the creation at once.
  bool propertiesLater = state.propertiesAttr || (properties && !matches);
  // The op gets as many empty regions as the state has entries; their bodies are moved in at the
  // end.
  Operation *op = create(state.location, state.name, TypeRange(tarn::ArrayRef<Type>(state.types)),
                         ValueRange(tarn::ArrayRef<Value>(state.operands)),
                         propertiesLater ? NamedAttrList() : NamedAttrList(state.attributes.getAttrs()),
                         matches ? properties : PropertyRef(), BlockRange(tarn::ArrayRef<Block *>(state.successors)),
                         unsigned(state.regions.size()));
  if (state.propertiesAttr)
    (void)op->setPropertiesFromAttribute(state.propertiesAttr, {});
  if (properties && !matches)
    (void)state.setProperties(op, {});
  // Without attributes the op already holds the empty dictionary.
  if (propertiesLater && !state.attributes.empty())
    op->applyAttributes(NamedAttrList(state.attributes.getAttrs()));
  // The blocks are moved, not copied, so the state's regions give up their bodies. A null entry
  // leaves the op's region at that index empty.
  for (unsigned i = 0, e = unsigned(state.regions.size()); i < e; ++i)
    if (state.regions[i])
      op->getRegion(i).takeBody(*state.regions[i]);
  return op;
}

// Adds attributes to those the op has. A name for which the inherent hook returns an optional with
// a value goes to the properties, even if the attribute in it is null; the rest join the
// discardable dictionary. A null value for a discardable name is skipped and does not remove an
// existing entry.
void Operation::applyAttributes(NamedAttrList &&attributes) {
  if (attributes.empty()) {
    // An op fresh from createParts may have no dictionary yet. Other methods call through
    // `discardableAttrs` without a null test, so an empty one is stored rather than none.
    if (!discardableAttrs)
      discardableAttrs = DictionaryAttr::getWithSorted(getContext(), {});
    return;
  }
  // Starts from the existing entries, so new ones are added behind them.
  tarn::SmallVector<NamedAttribute, 8> discardables(discardableAttrs ? discardableAttrs.getValue()
                                                                     : tarn::ArrayRef<NamedAttribute>());
  OperationName::Impl *info = name.getImpl();
  for (const NamedAttribute &attr : attributes) {
    if (info->hooks->getInherentAttr(this, attr.getName().getValue()).has_value()) {
      info->hooks->setInherentAttr(this, attr.getName(), attr.getValue());
      continue;
    }
    if (attr.getValue())
      discardables.push_back(attr);
  }
  // All inherent, the common case (`spirv.Constant`'s value): the context's
  // empty dictionary, which is what the general call gives for no entries.
  if (discardables.empty()) {
    detail::VEXOContextImpl &impl = getContext()->getImpl();
    if (impl.emptyDictionary) {
      discardableAttrs = impl.emptyDictionary;
      return;
    }
  }
  discardableAttrs = DictionaryAttr::get(getContext(), discardables);
}

//===----------------------------------------------------------------------===//
// Ops that owning handles hold
//===----------------------------------------------------------------------===//

void detail::noteOpOwned(Operation *op) {
  // A null op is ignored. The block check runs in all builds, while the record of owned ops, which
  // catches a second owner, is kept only when NDEBUG is not defined.
  if (!op)
    return;
  if (op->getBlock())
    tarn::report_fatal_error("OwningOpRef given the operation '" + op->getName().getStringRef() +
                             "', which is in a block: the block owns it");
#ifndef NDEBUG
  VEXOContextImpl &impl = op->getName().getContext()->getImpl();
  std::lock_guard<std::mutex> lock(impl.ownedOpsMutex);
  if (!impl.ownedOps.insert(op).second)
    tarn::report_fatal_error("OwningOpRef given the operation '" + op->getName().getStringRef() +
                             "', which another OwningOpRef owns already");
  // The count mirrors the set's size and is changed under the same lock. It lets checkNotOwned
  // skip the lock when nothing is owned.
  ++impl.numOwnedOps;
#endif
}

void detail::noteOpDisowned(Operation *op) {
#ifndef NDEBUG
  if (!op)
    return;
  VEXOContextImpl &impl = op->getName().getContext()->getImpl();
  std::lock_guard<std::mutex> lock(impl.ownedOpsMutex);
  // The count drops only if the op was in the set, so disowning an unrecorded op leaves the two in
  // step.
  if (impl.ownedOps.erase(op))
    --impl.numOwnedOps;
#else
  (void)op;
#endif
}

#ifndef NDEBUG
// An op that a handle owns is erased by the handle; erasing it otherwise
// would have the handle erase freed memory later.
static void checkNotOwned(Operation *op, VEXOContext *context) {
  detail::VEXOContextImpl &impl = context->getImpl();
  // Read without the lock, so that erasing costs little while no handle owns an op. Only a nonzero
  // count leads to the locked lookup.
  if (!impl.numOwnedOps.load(std::memory_order_relaxed))
    return;
  std::lock_guard<std::mutex> lock(impl.ownedOpsMutex);
  if (impl.ownedOps.count(op))
    tarn::report_fatal_error("erasing the operation '" + op->getName().getStringRef() +
                             "', which an OwningOpRef owns: release() it from the handle first");
}
#endif

// Frees a detached op and all it contains. References are dropped in all regions before any is
// freed, because an op in one block may use values or blocks defined in another.
void Operation::destroy() {
  if (block)
    tarn::report_fatal_error("destroying an operation that is still in a block");
  // Every reference inside the regions goes in one walk; the nested ops
  // then free in any order, each without a walk of its own.
  unsigned numRegions = getNumRegions();
  Region *regionStorage = getRegionStorage();
  for (unsigned i = 0; i < numRegions; ++i)
    regionStorage[i].dropAllReferences();
  destroyDropped();
}

// Does the actual freeing. It expects the references inside the regions to be dropped already,
// which `destroy` does for the outermost op; the op's own operands and successors are released
// here.
void Operation::destroyDropped() {
#ifndef NDEBUG
  checkNotOwned(this, name.getContext());
#endif
  // Uses left by the caller, or by ops outside the op being destroyed, are
  // dropped so that nothing points at freed memory.
  unsigned resultCount = getNumResults();
  for (unsigned i = 0; i < resultCount; ++i)
    getResult(i).dropAllUses();
  // Read once: the packed counts are atomic, so each read is a load.
  unsigned numRegions = getNumRegions(), propertiesSize = getPropertiesStorageSize();
  // Read before the regions go: the count follows them.
  unsigned successorCount = getNumSuccessors();
  BlockOperand *successorStorage = getSuccessorStorage();
  Region *regionStorage = getRegionStorage();
  for (unsigned i = 0; i < numRegions; ++i) {
    regionStorage[i].destroyDroppedBlocks();
    regionStorage[i].~Region();
  }
  // Points at the heap array if the operands have moved there, so the destructors run on the live
  // operands in either case and must run before the array is freed.
  OpOperand *operandStorage = getOperandStorage();
  for (unsigned i = 0, e = getNumOperands(); i < e; ++i)
    operandStorage[i].~OpOperand();
  if (operandsOnHeap())
    std::free(getHeapHeader(operandStorage));
  for (unsigned i = 0; i < successorCount; ++i)
    successorStorage[i].~BlockOperand();
  if (propertiesSize)
    name.destroyOpProperties(getPropertiesData());
  // Results hold nothing to destroy once their uses are gone.
  char *memory = reinterpret_cast<char *>(this) - getResultsSize(resultCount);
  // Uses the recorded inline area, not the current operand count. An op created with two operands
  // and later grown to five on the heap still gives back a block sized for two.
  size_t size = getAllocationSize(resultCount, getOperandAreaWords(), propertiesSize, successorCount, numRegions);
  // Fetched before the destructor runs, because `name` is a member and must not be read
  // afterwards.
  VEXOContext *context = name.getContext();
  this->~Operation();
  detail::LockedOperationAllocator(context)->deallocate(memory, size);
}

// `destroy` refuses an op that is still in a block, so such an op goes through its block's list
// instead.
void Operation::erase() {
  if (block)
    block->getOperations().erase(this);
  else
    destroy();
}

// Takes the op out of its block without destroying it, so the caller has to insert or destroy it.
// A detached op is left as it is.
void Operation::remove() {
  if (block)
    block->getOperations().remove(this);
}

//===----------------------------------------------------------------------===//
// Position
//===----------------------------------------------------------------------===//

Region *Operation::getParentRegion() const { return block ? block->getParent() : nullptr; }
Operation *Operation::getParentOp() const { return block ? block->getParentOp() : nullptr; }

// Climbs from `other` through the parent ops. An op counts as its own ancestor, and a null `other`
// gives false.
bool Operation::isAncestor(Operation *other) {
  for (; other; other = other->getParentOp())
    if (other == this)
      return true;
  return false;
}
bool Operation::isProperAncestor(Operation *other) { return other != this && isAncestor(other); }

// `existingOp` must be in a block, since the iterator is made from that block's list.
void Operation::moveBefore(Operation *existingOp) {
  moveBefore(existingOp->getBlock(), Block::iterator(existingOp, &existingOp->getBlock()->getOperations()));
}
void Operation::moveBefore(Block *destination, Block::iterator iterator) {
  // Moving an op before itself changes nothing. Going on would remove the very node the iterator
  // stands on and leave no valid place to insert.
  if (block == destination && iterator.getNodePtr() == this)
    return;
  remove();
  destination->getOperations().insert(iterator, this);
}
void Operation::moveAfter(Operation *existingOp) {
  moveBefore(existingOp->getBlock(),
             std::next(Block::iterator(existingOp, &existingOp->getBlock()->getOperations())));
}
// Inserts before the position that follows, so `iterator` must stand on an op and not at the
// block's end.
void Operation::moveAfter(Block *destination, Block::iterator iterator) {
  moveBefore(destination, std::next(iterator));
}

//===----------------------------------------------------------------------===//
// Operands
//===----------------------------------------------------------------------===//

void Operation::growOperandStorage(unsigned newCapacity) {
  auto *header = static_cast<HeapOperandsHeader *>(
      std::malloc(sizeof(HeapOperandsHeader) + size_t(newCapacity) * sizeof(OpOperand)));
  if (!header)
    tarn::report_fatal_error("out of memory growing operands");
  header->capacity = newCapacity;
  auto *storage = reinterpret_cast<OpOperand *>(header + 1);
  OpOperand *old = getOperandStorage();
  // Each new slot is constructed empty and takes over the old slot's use before the old slot is
  // destroyed. A byte copy would not do, as a use is tied to the operand object that holds it.
  for (unsigned i = 0, e = getNumOperands(); i < e; ++i) {
    new (&storage[i]) OpOperand(this);
    old[i].transferTo(storage[i]);
    old[i].~OpOperand();
  }
  // Tests the flag while it still describes the old storage: a previous heap array is freed, an
  // inline area stays part of the op's block.
  if (operandsOnHeap())
    std::free(getHeapHeader(old));
  // Written only now because inline operands occupied this same memory until the loop above had
  // moved them out. From here on the flag makes the area's first word a pointer.
  new (getInlineOperandArea()) OpOperand *(storage);
  counts |= kOperandsOnHeapBit;
}

void Operation::setOperands(ValueRange values) { setOperands(0, getNumOperands(), values); }

// Replaces `length` operands from `start` with `values`; inserting and erasing are the cases with
// zero length and with no values. With operands a, b, c, the call (1, 1, {x, y}) builds a, x, y,
// c: a fourth slot is added, then slots 1 to 3 are set to x, y and c.
void Operation::setOperands(unsigned start, unsigned length, ValueRange values) {
  // The op is about to change, so an earlier verification no longer counts. The other editing
  // methods clear the mark for the same reason.
  clearKnownVerified();
  unsigned oldCount = getNumOperands();
  if (start + length > oldCount)
    tarn::report_fatal_error("operand range out of bounds");
  // Copy first: `values` may be this op's own operands.
  OpOperand *operands = getOperandStorage();
  tarn::SmallVector<Value, 8> newValues;
  newValues.reserve(oldCount - length + values.size());
  for (unsigned i = 0; i < start; ++i)
    newValues.push_back(operands[i].get());
  for (Value value : values)
    newValues.push_back(value);
  for (unsigned i = start + length; i < oldCount; ++i)
    newValues.push_back(operands[i].get());
  if (newValues.size() > kMaxOperands)
    tarn::report_fatal_error(
        tarn::StringRef(getTooManyPartsMessage(name.getStringRef(), Part::Operands, /*adding=*/true)));
  unsigned newCount = unsigned(newValues.size());
  unsigned capacity = getOperandCapacity();
  // At least doubles the capacity, so repeated single inserts do not reallocate each time. A
  // capacity of 2 that needs 3 becomes 4; a capacity of 0 that needs 1 becomes 1.
  if (newCount > capacity) {
    growOperandStorage(std::max(newCount, capacity * 2));
    operands = getOperandStorage();
  }
  // Slots past the old count are raw memory, so they need constructing before the next loop reads
  // or sets them.
  for (unsigned i = oldCount; i < newCount; ++i)
    new (&operands[i]) OpOperand(this);
  // Slots before `start` keep their values, and a slot that already holds the right value is left
  // alone, which spares its use from being unlinked and linked again.
  for (unsigned i = start; i < newCount; ++i)
    if (operands[i].get() != newValues[i])
      operands[i].set(newValues[i]);
  // Surplus slots are destroyed so that their uses end. Erasing b from a, b, c sets slot 1 to c
  // and destroys slot 2; the storage keeps its capacity.
  for (unsigned i = newCount; i < oldCount; ++i)
    operands[i].~OpOperand();
  // Set last, because growOperandStorage relies on the old count to know how many operands to
  // move.
  setNumOperands(newCount);
}

void Operation::insertOperands(unsigned index, ValueRange values) { setOperands(index, 0, values); }
void Operation::eraseOperands(unsigned index, unsigned count) { setOperands(index, count, ValueRange()); }

// Clears what this op and its nested ops refer to: operands and successors. Uses of its own
// results stay, and dropAllDefinedValueUses handles those.
void Operation::dropAllReferences() {
  for (OpOperand &operand : getOpOperands())
    operand.drop();
  for (Region &region : getRegions())
    region.dropAllReferences();
  for (BlockOperand &successor : getBlockOperands())
    successor.drop();
}

void Operation::dropAllDefinedValueUses() {
  for (unsigned i = 0, e = getNumResults(); i < e; ++i)
    getResult(i).dropAllUses();
  for (Region &region : getRegions())
    for (Block &nested : region)
      nested.dropAllDefinedValueUses();
}

//===----------------------------------------------------------------------===//
// Attributes
//===----------------------------------------------------------------------===//

Attribute Operation::getAttr(tarn::StringRef attrName) {
  // The inherent hook is asked first, so an inherent name hides a discardable entry of the same
  // name. An inherent attribute that is unset comes back as null, without a look in the
  // dictionary.
  if (std::optional<Attribute> inherent = name.getImpl()->hooks->getInherentAttr(this, attrName))
    return *inherent;
  return discardableAttrs.get(attrName);
}
Attribute Operation::getAttr(StringAttr attrName) {
  if (std::optional<Attribute> inherent = name.getImpl()->hooks->getInherentAttr(this, attrName.getValue()))
    return *inherent;
  return discardableAttrs.get(attrName);
}

// Sends the value to wherever the name belongs. A null value removes a discardable attribute,
// while for an inherent one it is handed to the hook.
void Operation::setAttr(StringAttr attrName, Attribute value) {
  clearKnownVerified();
  if (name.getImpl()->hooks->getInherentAttr(this, attrName.getValue()).has_value()) {
    setInherentAttr(attrName, value);
    return;
  }
  if (value)
    setDiscardableAttr(attrName, value);
  else
    removeDiscardableAttr(attrName);
}
void Operation::setAttr(tarn::StringRef attrName, Attribute value) { setAttr(StringAttr::get(getContext(), attrName), value); }

Attribute Operation::removeAttr(StringAttr attrName) {
  clearKnownVerified();
  if (std::optional<Attribute> inherent = name.getImpl()->hooks->getInherentAttr(this, attrName.getValue())) {
    // The old value was fetched in the condition above, so it can still be returned after the
    // property is cleared.
    setInherentAttr(attrName, Attribute());
    return *inherent;
  }
  return removeDiscardableAttr(attrName);
}
Attribute Operation::removeAttr(tarn::StringRef attrName) { return removeAttr(StringAttr::get(getContext(), attrName)); }

// Combines inherent and discardable attributes. With no properties, or an unregistered name, the
// discardable dictionary is already the answer and nothing new is built.
DictionaryAttr Operation::getAttrDictionary() {
  if (!getPropertiesWords() || !isRegistered())
    return discardableAttrs;
  NamedAttrList attrs;
  name.getImpl()->hooks->populateInherentAttrs(this, attrs);
  if (attrs.empty())
    return discardableAttrs;
  // The discardable entries go in after the inherent ones, so they come last where a name occurs
  // in both.
  attrs.append(discardableAttrs.getValue());
  return attrs.getDictionary(getContext());
}

// Fills a list with the same content as getAttrDictionary, but avoids creating a dictionary in the
// context unless a name occurs twice.
void Operation::getAttrsInDictionaryOrder(tarn::SmallVectorImpl<NamedAttribute> &attrs) {
  attrs.clear();
  if (getPropertiesWords() && isRegistered()) {
    NamedAttrList inherent;
    name.getImpl()->hooks->populateInherentAttrs(this, inherent);
    attrs.append(inherent.getAttrs().begin(), inherent.getAttrs().end());
  }
  bool merged = !attrs.empty();
  attrs.append(discardableAttrs.getValue().begin(), discardableAttrs.getValue().end());
  if (!merged)
    return;
  // Both runs come sorted: most often they follow each other already, and
  // a list in strictly ascending order has no name twice.
  auto outOfOrder = std::adjacent_find(attrs.begin(), attrs.end(),
                                       [](const NamedAttribute &a, const NamedAttribute &b) { return !(a < b); });
  // Inherent a, c followed by discardable d is in order and returns here. With discardable b the
  // pair c, b fails the test, and so does a repeated c, as neither is less than the other.
  if (outOfOrder == attrs.end())
    return;
  // A name both inherent and discardable is left to the dictionary, which
  // keeps the last one given.
  if (DictionaryAttr::sort(attrs)) {
    DictionaryAttr dictionary = getAttrDictionary();
    attrs.assign(dictionary.getValue().begin(), dictionary.getValue().end());
  }
}

void Operation::setAttrs(DictionaryAttr newAttrs) { setAttrs(newAttrs ? newAttrs.getValue() : tarn::ArrayRef<NamedAttribute>()); }

// Replaces all attributes. Inherent ones are first set to null, so one that `newAttrs` leaves out
// does not keep its old value.
void Operation::setAttrs(tarn::ArrayRef<NamedAttribute> newAttrs) {
  clearKnownVerified();
  if (getPropertiesWords() && isRegistered()) {
    NamedAttrList inherent;
    name.getImpl()->hooks->populateInherentAttrs(this, inherent);
    for (const NamedAttribute &attr : inherent)
      setInherentAttr(attr.getName(), Attribute());
  }
  // applyAttributes adds to the present dictionary, so without this reset the old discardable
  // entries would survive.
  discardableAttrs = DictionaryAttr::getWithSorted(getContext(), {});
  applyAttributes(NamedAttrList(newAttrs));
}

std::optional<Attribute> Operation::getInherentAttr(tarn::StringRef attrName) {
  return name.getImpl()->hooks->getInherentAttr(this, attrName);
}
void Operation::setInherentAttr(StringAttr attrName, Attribute value) {
  clearKnownVerified();
  name.getImpl()->hooks->setInherentAttr(this, attrName, value);
}

void Operation::setDiscardableAttr(StringAttr attrName, Attribute value) {
  clearKnownVerified();
  if (!value) {
    removeDiscardableAttr(attrName);
    return;
  }
  NamedAttrList attrs(discardableAttrs);
  // `set` returns the previous value. If that equals the new one the dictionary would come out the
  // same, so none is built.
  if (attrs.set(attrName, value) == value)
    return;
  discardableAttrs = attrs.getDictionary(getContext());
}
void Operation::setDiscardableAttr(tarn::StringRef attrName, Attribute value) {
  setDiscardableAttr(StringAttr::get(getContext(), attrName), value);
}
Attribute Operation::removeDiscardableAttr(StringAttr attrName) {
  clearKnownVerified();
  Attribute old = discardableAttrs.get(attrName);
  if (!old)
    return old;
  NamedAttrList attrs(discardableAttrs);
  attrs.erase(attrName);
  // Erasing an entry from a sorted list leaves it sorted, so the form that skips sorting is
  // enough.
  discardableAttrs = DictionaryAttr::getWithSorted(getContext(), attrs.getAttrs());
  return old;
}
Attribute Operation::removeDiscardableAttr(tarn::StringRef attrName) {
  return removeDiscardableAttr(StringAttr::get(getContext(), attrName));
}
void Operation::setDiscardableAttrs(DictionaryAttr newAttrs) {
  discardableAttrs = newAttrs ? newAttrs : DictionaryAttr::getWithSorted(getContext(), {});
}
// Replaces the whole dictionary without checking for inherent names; the properties are not
// touched.
void Operation::setDiscardableAttrs(tarn::ArrayRef<NamedAttribute> newAttrs) {
  clearKnownVerified();
  discardableAttrs = DictionaryAttr::get(getContext(), newAttrs);
}

//===----------------------------------------------------------------------===//
// Properties
//===----------------------------------------------------------------------===//

Attribute Operation::getPropertiesAsAttribute() {
  if (!getPropertiesWords())
    return Attribute();
  return name.getImpl()->hooks->getPropertiesAsAttr(this);
}

tarn::LogicalResult Operation::setPropertiesFromAttribute(Attribute attr, EmitErrorFn emitError) {
  // An op without properties accepts a dictionary and ignores its content. A null or other
  // attribute fails, with a message only if the caller gave an `emitError`.
  if (!getPropertiesWords()) {
    if (tarn::isa_and_nonnull<DictionaryAttr>(attr))
      return tarn::success();
    if (emitError)
      emitError() << "expected DictionaryAttr to set properties";
    return tarn::failure();
  }
  return name.setOpPropertiesFromAttribute(getPropertiesData(), attr, emitError);
}

// Does nothing if either side has no properties. A source of another properties class is fatal,
// because its data would be read with the wrong layout.
void Operation::copyProperties(PropertyRef source) {
  if (!getPropertiesWords() || !source)
    return;
  if (source.getTypeID() != name.getPropertiesTypeID())
    tarn::report_fatal_error("copying properties of another op type");
  name.copyOpProperties(getPropertiesData(), source.getData());
}

tarn::hash_code Operation::hashProperties() {
  // Ops without properties all hash as EmptyProperties, so they get the same value here.
  if (!getPropertiesWords())
    return OpState::computePropertiesHash(EmptyProperties());
  return name.hashOpProperties(getPropertiesData());
}

//===----------------------------------------------------------------------===//
// Cloning
//===----------------------------------------------------------------------===//

Operation *Operation::cloneWithoutRegions(IRMapping &mapper) {
  // Operands and successors go through the mapper, and those it does not know are kept. A clone
  // made with an empty mapper therefore still uses the original's operands.
  tarn::SmallVector<Value, 8> newOperands;
  for (Value operand : getOperands())
    newOperands.push_back(mapper.lookupOrDefault(operand));
  tarn::SmallVector<Block *, 2> newSuccessors;
  for (Block *successor : getSuccessors())
    newSuccessors.push_back(mapper.lookupOrDefault(successor));
  // The copy gets the same number of regions, all empty; `clone` fills them.
  Operation *copy = create(location, name, getResultTypes(), newOperands, NamedAttrList(discardableAttrs),
                           getPropertiesStorage(), newSuccessors, getNumRegions());
  if (getPropertiesWords() && !isRegistered())
    copy->copyProperties(PropertyRef(getPropertiesData(), name.getPropertiesTypeID()));
  // Recorded after creation so that ops cloned later with this mapper use the copy's results in
  // place of the original's.
  for (unsigned i = 0, e = getNumResults(); i < e; ++i)
    mapper.map(getResult(i), copy->getResult(i));
  mapper.map(this, copy);
  return copy;
}

Operation *Operation::cloneWithoutRegions() {
  IRMapping mapper;
  return cloneWithoutRegions(mapper);
}

Operation *Operation::clone(IRMapping &mapper) {
  Operation *copy = cloneWithoutRegions(mapper);
  // Runs after the results are mapped, so nested ops that refer to this op's results are pointed
  // at the copy's.
  for (unsigned i = 0; i < getNumRegions(); ++i)
    getRegion(i).cloneInto(&copy->getRegion(i), mapper);
  return copy;
}

Operation *Operation::clone() {
  IRMapping mapper;
  return clone(mapper);
}

//===----------------------------------------------------------------------===//
// Diagnostics
//===----------------------------------------------------------------------===//

InFlightDiagnostic Operation::emitError(const tarn::Twine &message) { return vexo::emitError(location, message); }
// Puts the op's name before the message, so "needs two operands" on an op named a.b reads "'a.b'
// op needs two operands".
InFlightDiagnostic Operation::emitOpError(const tarn::Twine &message) {
  InFlightDiagnostic diag = vexo::emitError(location);
  diag << "'" << name.getStringRef() << "' op " << message;
  return diag;
}
InFlightDiagnostic Operation::emitWarning(const tarn::Twine &message) { return vexo::emitWarning(location, message); }
InFlightDiagnostic Operation::emitRemark(const tarn::Twine &message) { return vexo::emitRemark(location, message); }

//===----------------------------------------------------------------------===//
// Walking
//===----------------------------------------------------------------------===//

void detail::walk(Operation *op, tarn::function_ref<void(Operation *)> callback, WalkOrder order) {
  // In pre-order the callback must leave `op` alive, as its regions are read afterwards. In
  // post-order nothing touches `op` after the call, so the callback may erase it.
  if (order == WalkOrder::PreOrder)
    callback(op);
  for (Region &region : op->getRegions())
    for (Block &block : region)
      for (auto it = block.begin(), end = block.end(); it != end;) {
        Operation *nested = &*it;
        // Steps on before the visit, so erasing `nested` does not break the loop. The op after it
        // must stay in place, since the iterator already stands there.
        ++it;
        walk(nested, callback, order);
      }
  if (order == WalkOrder::PostOrder)
    callback(op);
}

WalkResult detail::walk(Operation *op, tarn::function_ref<WalkResult(Operation *)> callback, WalkOrder order) {
  if (order == WalkOrder::PreOrder) {
    WalkResult result = callback(op);
    if (result.wasInterrupted())
      return result;
    // A skip leaves out the regions of `op` only. It is turned into an advance so that the walk
    // goes on with the next op. Nothing reads `op` after this point, so a pre-order callback that
    // erases it has to return skip or interrupt.
    if (result.wasSkipped())
      return WalkResult::advance();
  }
  for (Region &region : op->getRegions())
    for (Block &block : region)
      for (auto it = block.begin(), end = block.end(); it != end;) {
        Operation *nested = &*it;
        ++it;
        // Only an interrupt is passed up, and it ends the walk at each level. A skip returned in
        // post-order therefore acts as an advance for nested ops, their regions having been
        // visited already.
        if (walk(nested, callback, order).wasInterrupted())
          return WalkResult::interrupt();
      }
  if (order == WalkOrder::PostOrder)
    return callback(op);
  return WalkResult::advance();
}
