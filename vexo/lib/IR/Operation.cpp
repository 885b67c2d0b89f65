// Operation: creation in one allocation, destruction, operands, attributes,
// properties, cloning and walking.
#include "vexo/IR/Operation.h"

#include "vexo/IR/Dialect.h"
#include "vexo/IR/IRMapping.h"
#include "vexo/IR/OpDefinition.h"

#include "tarn/ErrorHandling.h"
#include "tarn/SmallVector.h"

#include <cstdlib>
#include <new>

using namespace vexo;

static_assert(sizeof(detail::OpResultImpl) % alignof(Operation) == 0, "results must keep the op aligned");
static_assert(sizeof(Operation) % 8 == 0, "properties follow the op with 8-byte alignment");
static_assert(sizeof(Operation) <= 80, "the op header is ten words");

Operation::Operation(Location location, OperationName name, unsigned numResults, unsigned numSuccessors,
                     unsigned numRegions, unsigned propertiesSize, unsigned operandCapacity, unsigned numOperands)
    : numResults(numResults), numSuccessors(numSuccessors), numOperands(numOperands),
      operandCapacity(operandCapacity), numRegions(numRegions), knownVerified(false),
      propertiesWords(propertiesSize / 8), operands(nullptr), location(location), name(name) {}

Operation::~Operation() = default;

namespace {
// Creates the op and everything inline; `applyAttrs` then sets attributes.
Operation *allocateOperation(Location location, OperationName name, TypeRange resultTypes, unsigned numOperands,
                             unsigned numSuccessors, unsigned numRegions) {
  unsigned propertiesSize = name.getPropertiesStorageSize();
  if (numRegions > Operation::kMaxRegions || propertiesSize > Operation::kMaxPropertiesSize || propertiesSize % 8)
    tarn::report_fatal_error("operation '" + name.getStringRef() + "' has too many regions or too large properties");
  size_t prefix = resultTypes.size() * sizeof(detail::OpResultImpl);
  size_t size = prefix + sizeof(Operation) + propertiesSize + numSuccessors * sizeof(BlockOperand) +
                numRegions * sizeof(Region) + numOperands * sizeof(OpOperand);
  char *memory = static_cast<char *>(std::malloc(size));
  if (!memory)
    tarn::report_fatal_error("out of memory creating an operation");
  (void)location;
  return reinterpret_cast<Operation *>(memory + prefix);
}
} // namespace

Operation *Operation::create(Location location, OperationName name, TypeRange resultTypes, ValueRange operands,
                             NamedAttrList &&attributes, PropertyRef properties, BlockRange successors,
                             unsigned numRegions) {
  unsigned numResults = unsigned(resultTypes.size());
  unsigned numOperands = unsigned(operands.size());
  unsigned numSuccessors = unsigned(successors.size());
  void *place = allocateOperation(location, name, resultTypes, numOperands, numSuccessors, numRegions);
  Operation *op = new (place) Operation(location, name, numResults, numSuccessors, numRegions,
                                        name.getPropertiesStorageSize(), numOperands, numOperands);
  for (unsigned i = 0; i < numResults; ++i)
    new (op->getResultImpl(i)) detail::OpResultImpl(resultTypes[i], i);
  if (op->propertiesWords) {
    const void *initial = nullptr;
    if (properties) {
      if (properties.getTypeID() != name.getPropertiesTypeID())
        tarn::report_fatal_error("operation '" + name.getStringRef() + "' created with properties of another op");
      initial = properties.getData();
    }
    name.initOpProperties(op->getPropertiesData(), initial);
  }
  BlockOperand *successorStorage = op->getSuccessorStorage();
  for (unsigned i = 0; i < numSuccessors; ++i)
    new (&successorStorage[i]) BlockOperand(op, successors[i]);
  Region *regionStorage = op->getRegionStorage();
  for (unsigned i = 0; i < numRegions; ++i)
    new (&regionStorage[i]) Region(op);
  op->operands = op->getInlineOperandStorage();
  for (unsigned i = 0; i < numOperands; ++i)
    new (&op->operands[i]) OpOperand(op, operands[i]);
  op->applyAttributes(std::move(attributes));
  return op;
}

Operation *Operation::create(Location location, OperationName name, TypeRange resultTypes, ValueRange operands,
                             DictionaryAttr attributes, PropertyRef properties, BlockRange successors,
                             unsigned numRegions) {
  return create(location, name, resultTypes, operands, NamedAttrList(attributes), properties, successors, numRegions);
}

Operation *Operation::create(const OperationState &state) {
  PropertyRef properties = state.getRawProperties();
  // Properties of another class (a state filled for another op) are left
  // to `setProperties`, which reports them.
  bool matches = properties && properties.getTypeID() == state.name.getPropertiesTypeID();
  Operation *op = create(state.location, state.name, TypeRange(tarn::ArrayRef<Type>(state.types)),
                         ValueRange(tarn::ArrayRef<Value>(state.operands)), NamedAttrList(),
                         matches ? properties : PropertyRef(), BlockRange(tarn::ArrayRef<Block *>(state.successors)),
                         unsigned(state.regions.size()));
  if (state.propertiesAttr)
    (void)op->setPropertiesFromAttribute(state.propertiesAttr, {});
  if (properties && !matches)
    (void)state.setProperties(op, {});
  op->applyAttributes(NamedAttrList(state.attributes.getAttrs()));
  for (unsigned i = 0, e = unsigned(state.regions.size()); i < e; ++i)
    if (state.regions[i])
      op->getRegion(i).takeBody(*state.regions[i]);
  return op;
}

void Operation::applyAttributes(NamedAttrList &&attributes) {
  if (attributes.empty()) {
    if (!discardableAttrs)
      discardableAttrs = DictionaryAttr::getWithSorted(getContext(), {});
    return;
  }
  tarn::SmallVector<NamedAttribute, 8> discardables(discardableAttrs ? discardableAttrs.getValue()
                                                                     : tarn::ArrayRef<NamedAttribute>());
  OperationName::Impl *info = name.getImpl();
  for (const NamedAttribute &attr : attributes) {
    if (info->getInherentAttr(this, attr.getName().getValue()).has_value()) {
      info->setInherentAttr(this, attr.getName(), attr.getValue());
      continue;
    }
    if (attr.getValue())
      discardables.push_back(attr);
  }
  discardableAttrs = DictionaryAttr::get(getContext(), discardables);
}

void Operation::destroy() {
  if (block)
    tarn::report_fatal_error("destroying an operation that is still in a block");
  // Uses left by the caller are dropped so that nothing points at freed
  // memory.
  for (unsigned i = 0; i < numResults; ++i)
    getResult(i).dropAllUses();
  Region *regionStorage = getRegionStorage();
  for (unsigned i = 0; i < numRegions; ++i)
    regionStorage[i].dropAllReferences();
  for (unsigned i = 0; i < numRegions; ++i)
    regionStorage[i].~Region();
  for (unsigned i = 0; i < numOperands; ++i)
    operands[i].~OpOperand();
  BlockOperand *successorStorage = getSuccessorStorage();
  for (unsigned i = 0; i < numSuccessors; ++i)
    successorStorage[i].~BlockOperand();
  if (propertiesWords)
    name.destroyOpProperties(getPropertiesData());
  if (operandsOnHeap())
    std::free(operands);
  char *memory = reinterpret_cast<char *>(this) - numResults * sizeof(detail::OpResultImpl);
  for (unsigned i = 0; i < numResults; ++i)
    getResultImpl(i)->~OpResultImpl();
  this->~Operation();
  std::free(memory);
}

void Operation::erase() {
  if (block)
    block->getOperations().erase(this);
  else
    destroy();
}

void Operation::remove() {
  if (block)
    block->getOperations().remove(this);
}

//===----------------------------------------------------------------------===//
// Position
//===----------------------------------------------------------------------===//

Region *Operation::getParentRegion() const { return block ? block->getParent() : nullptr; }
Operation *Operation::getParentOp() const { return block ? block->getParentOp() : nullptr; }

bool Operation::isAncestor(Operation *other) {
  for (; other; other = other->getParentOp())
    if (other == this)
      return true;
  return false;
}
bool Operation::isProperAncestor(Operation *other) { return other != this && isAncestor(other); }

bool Operation::isBeforeInBlock(Operation *other) {
  if (!block->isOpOrderValid())
    block->recomputeOpOrder();
  return orderIndex < other->orderIndex;
}

void Operation::moveBefore(Operation *existingOp) {
  moveBefore(existingOp->getBlock(), Block::iterator(existingOp, &existingOp->getBlock()->getOperations()));
}
void Operation::moveBefore(Block *destination, Block::iterator iterator) {
  if (block == destination && iterator.getNodePtr() == this)
    return;
  remove();
  destination->getOperations().insert(iterator, this);
}
void Operation::moveAfter(Operation *existingOp) {
  moveBefore(existingOp->getBlock(),
             std::next(Block::iterator(existingOp, &existingOp->getBlock()->getOperations())));
}
void Operation::moveAfter(Block *destination, Block::iterator iterator) {
  moveBefore(destination, std::next(iterator));
}

//===----------------------------------------------------------------------===//
// Operands
//===----------------------------------------------------------------------===//

void Operation::growOperandStorage(unsigned newCapacity) {
  auto *storage = static_cast<OpOperand *>(std::malloc(newCapacity * sizeof(OpOperand)));
  if (!storage)
    tarn::report_fatal_error("out of memory growing operands");
  for (unsigned i = 0; i < numOperands; ++i) {
    new (&storage[i]) OpOperand(this);
    operands[i].transferTo(storage[i]);
    operands[i].~OpOperand();
  }
  if (operandsOnHeap())
    std::free(operands);
  operands = storage;
  operandCapacity = newCapacity;
}

void Operation::setOperands(ValueRange values) { setOperands(0, numOperands, values); }

void Operation::setOperands(unsigned start, unsigned length, ValueRange values) {
  if (start + length > numOperands)
    tarn::report_fatal_error("operand range out of bounds");
  // Copy first: `values` may be this op's own operands.
  tarn::SmallVector<Value, 8> newValues;
  newValues.reserve(numOperands - length + values.size());
  for (unsigned i = 0; i < start; ++i)
    newValues.push_back(operands[i].get());
  for (Value value : values)
    newValues.push_back(value);
  for (unsigned i = start + length; i < numOperands; ++i)
    newValues.push_back(operands[i].get());
  unsigned newCount = unsigned(newValues.size());
  if (newCount > operandCapacity)
    growOperandStorage(std::max(newCount, operandCapacity * 2));
  for (unsigned i = numOperands; i < newCount; ++i)
    new (&operands[i]) OpOperand(this);
  for (unsigned i = start; i < newCount; ++i)
    if (operands[i].get() != newValues[i])
      operands[i].set(newValues[i]);
  for (unsigned i = newCount; i < numOperands; ++i)
    operands[i].~OpOperand();
  numOperands = newCount;
}

void Operation::insertOperands(unsigned index, ValueRange values) { setOperands(index, 0, values); }
void Operation::eraseOperands(unsigned index, unsigned count) { setOperands(index, count, ValueRange()); }

void Operation::dropAllReferences() {
  for (unsigned i = 0; i < numOperands; ++i)
    operands[i].drop();
  for (Region &region : getRegions())
    region.dropAllReferences();
  for (BlockOperand &successor : getBlockOperands())
    successor.drop();
}

void Operation::dropAllDefinedValueUses() {
  for (unsigned i = 0; i < numResults; ++i)
    getResult(i).dropAllUses();
  for (Region &region : getRegions())
    for (Block &nested : region)
      nested.dropAllDefinedValueUses();
}

//===----------------------------------------------------------------------===//
// Attributes
//===----------------------------------------------------------------------===//

Attribute Operation::getAttr(tarn::StringRef attrName) {
  if (std::optional<Attribute> inherent = name.getImpl()->getInherentAttr(this, attrName))
    return *inherent;
  return discardableAttrs.get(attrName);
}
Attribute Operation::getAttr(StringAttr attrName) {
  if (std::optional<Attribute> inherent = name.getImpl()->getInherentAttr(this, attrName.getValue()))
    return *inherent;
  return discardableAttrs.get(attrName);
}

void Operation::setAttr(StringAttr attrName, Attribute value) {
  if (name.getImpl()->getInherentAttr(this, attrName.getValue()).has_value()) {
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
  if (std::optional<Attribute> inherent = name.getImpl()->getInherentAttr(this, attrName.getValue())) {
    setInherentAttr(attrName, Attribute());
    return *inherent;
  }
  return removeDiscardableAttr(attrName);
}
Attribute Operation::removeAttr(tarn::StringRef attrName) { return removeAttr(StringAttr::get(getContext(), attrName)); }

DictionaryAttr Operation::getAttrDictionary() {
  if (!propertiesWords || !isRegistered())
    return discardableAttrs;
  NamedAttrList attrs;
  name.getImpl()->populateInherentAttrs(this, attrs);
  if (attrs.empty())
    return discardableAttrs;
  attrs.append(discardableAttrs.getValue());
  return attrs.getDictionary(getContext());
}

void Operation::setAttrs(DictionaryAttr newAttrs) { setAttrs(newAttrs ? newAttrs.getValue() : tarn::ArrayRef<NamedAttribute>()); }

void Operation::setAttrs(tarn::ArrayRef<NamedAttribute> newAttrs) {
  if (propertiesWords && isRegistered()) {
    NamedAttrList inherent;
    name.getImpl()->populateInherentAttrs(this, inherent);
    for (const NamedAttribute &attr : inherent)
      setInherentAttr(attr.getName(), Attribute());
  }
  discardableAttrs = DictionaryAttr::getWithSorted(getContext(), {});
  applyAttributes(NamedAttrList(newAttrs));
}

std::optional<Attribute> Operation::getInherentAttr(tarn::StringRef attrName) {
  return name.getImpl()->getInherentAttr(this, attrName);
}
void Operation::setInherentAttr(StringAttr attrName, Attribute value) {
  name.getImpl()->setInherentAttr(this, attrName, value);
}

void Operation::setDiscardableAttr(StringAttr attrName, Attribute value) {
  if (!value) {
    removeDiscardableAttr(attrName);
    return;
  }
  NamedAttrList attrs(discardableAttrs);
  if (attrs.set(attrName, value) == value)
    return;
  discardableAttrs = attrs.getDictionary(getContext());
}
void Operation::setDiscardableAttr(tarn::StringRef attrName, Attribute value) {
  setDiscardableAttr(StringAttr::get(getContext(), attrName), value);
}
Attribute Operation::removeDiscardableAttr(StringAttr attrName) {
  Attribute old = discardableAttrs.get(attrName);
  if (!old)
    return old;
  NamedAttrList attrs(discardableAttrs);
  attrs.erase(attrName);
  discardableAttrs = DictionaryAttr::getWithSorted(getContext(), attrs.getAttrs());
  return old;
}
Attribute Operation::removeDiscardableAttr(tarn::StringRef attrName) {
  return removeDiscardableAttr(StringAttr::get(getContext(), attrName));
}
void Operation::setDiscardableAttrs(DictionaryAttr newAttrs) {
  discardableAttrs = newAttrs ? newAttrs : DictionaryAttr::getWithSorted(getContext(), {});
}
void Operation::setDiscardableAttrs(tarn::ArrayRef<NamedAttribute> newAttrs) {
  discardableAttrs = DictionaryAttr::get(getContext(), newAttrs);
}

//===----------------------------------------------------------------------===//
// Properties
//===----------------------------------------------------------------------===//

Attribute Operation::getPropertiesAsAttribute() {
  if (!propertiesWords)
    return Attribute();
  return name.getImpl()->getPropertiesAsAttr(this);
}

tarn::LogicalResult Operation::setPropertiesFromAttribute(Attribute attr, EmitErrorFn emitError) {
  if (!propertiesWords) {
    if (tarn::isa_and_nonnull<DictionaryAttr>(attr))
      return tarn::success();
    if (emitError)
      emitError() << "expected DictionaryAttr to set properties";
    return tarn::failure();
  }
  return name.setOpPropertiesFromAttribute(getPropertiesData(), attr, emitError);
}

void Operation::copyProperties(PropertyRef source) {
  if (!propertiesWords || !source)
    return;
  if (source.getTypeID() != name.getPropertiesTypeID())
    tarn::report_fatal_error("copying properties of another op type");
  name.copyOpProperties(getPropertiesData(), source.getData());
}

tarn::hash_code Operation::hashProperties() {
  if (!propertiesWords)
    return OpState::computePropertiesHash(EmptyProperties());
  return name.hashOpProperties(getPropertiesData());
}

//===----------------------------------------------------------------------===//
// Cloning
//===----------------------------------------------------------------------===//

Operation *Operation::cloneWithoutRegions(IRMapping &mapper) {
  tarn::SmallVector<Value, 8> newOperands;
  for (Value operand : getOperands())
    newOperands.push_back(mapper.lookupOrDefault(operand));
  tarn::SmallVector<Block *, 2> newSuccessors;
  for (Block *successor : getSuccessors())
    newSuccessors.push_back(mapper.lookupOrDefault(successor));
  Operation *copy = create(location, name, getResultTypes(), newOperands, NamedAttrList(discardableAttrs),
                           getPropertiesStorage(), newSuccessors, numRegions);
  if (propertiesWords && !isRegistered())
    copy->copyProperties(PropertyRef(getPropertiesData(), name.getPropertiesTypeID()));
  for (unsigned i = 0; i < numResults; ++i)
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
  for (unsigned i = 0; i < numRegions; ++i)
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
  if (order == WalkOrder::PreOrder)
    callback(op);
  for (Region &region : op->getRegions())
    for (Block &block : region)
      for (auto it = block.begin(), end = block.end(); it != end;) {
        Operation *nested = &*it;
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
    if (result.wasSkipped())
      return WalkResult::advance();
  }
  for (Region &region : op->getRegions())
    for (Block &block : region)
      for (auto it = block.begin(), end = block.end(); it != end;) {
        Operation *nested = &*it;
        ++it;
        if (walk(nested, callback, order).wasInterrupted())
          return WalkResult::interrupt();
      }
  if (order == WalkOrder::PostOrder)
    return callback(op);
  return WalkResult::advance();
}
