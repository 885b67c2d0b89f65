// Values: use-list updates and position queries.
#include "vexo/IR/Value.h"

#include "vexo/IR/Operation.h"

using namespace vexo;

detail::OpResultImpl *detail::OpResultImpl::getOutOfLineAt(const OpResultImpl *first, size_t i) {
  // Just before the last inline result come the out-of-line ones.
  auto *lastInline = const_cast<InlineOpResult *>(static_cast<const InlineOpResult *>(first)) - (kInlineResults - 1);
  // Results lie at falling addresses: i == kInlineResults is one OutOfLineOpResult below the last
  // inline result, i == kInlineResults + 1 is two below. A smaller i must not come here.
  return reinterpret_cast<OutOfLineOpResult *>(lastInline) - (i - kInlineResults + 1);
}

Location Value::getLoc() const {
  if (Operation *op = getDefiningOp())
    return op->getLoc();
  // A value without a defining op has to be a block argument, which this cast relies on.
  return tarn::cast<BlockArgument>(*this).getLoc();
}

Region *Value::getParentRegion() const {
  Block *block = getParentBlock();
  // Null both for a value in no block and for a block in no region.
  return block ? block->getParent() : nullptr;
}

void Value::replaceAllUsesWith(Value newValue) const {
  // Setting a use to the value it already has would leave the list non-empty, and the loop below
  // would never end.
  if (newValue == *this)
    return;
  while (!use_empty())
    impl->firstUse->set(newValue);
}

void Value::replaceAllUsesExcept(Value newValue, Operation *exceptedUser) const {
  replaceUsesWithIf(newValue, [&](OpOperand &use) { return use.getOwner() != exceptedUser; });
}

void Value::replaceUsesWithIf(Value newValue, tarn::function_ref<bool(OpOperand &)> shouldReplace) const {
  if (newValue == *this)
    return;
  for (OpOperand *use = impl->firstUse; use;) {
    // Read before `set`, which moves the use to the list of `newValue`; following it afterwards
    // would walk that list instead.
    OpOperand *next = use->getNextOperandUsingThisValue();
    if (shouldReplace(*use))
      use->set(newValue);
    use = next;
  }
}

void Value::dropAllUses() const {
  // Each drop takes the head off the list, so the next use becomes `firstUse`.
  while (!use_empty())
    impl->firstUse->drop();
}

tarn::raw_ostream &vexo::operator<<(tarn::raw_ostream &os, Value value) {
  value.print(os);
  return os;
}

void OpOperand::noteOwnerChanged(Operation *owner) {
  if (owner)
    owner->clearKnownVerified();
}

void BlockOperand::noteOwnerChanged(Operation *owner) {
  if (owner)
    owner->clearKnownVerified();
}

void Value::setType(Type type) {
  impl->setType(type);
  // The owner (the defining op, or the op of the argument's block) and every
  // user check this type.
  if (Operation *op = getDefiningOp())
    op->clearKnownVerified();
  else if (Block *block = getParentBlock(); block && block->getParentOp())
    block->getParentOp()->clearKnownVerified();
  // An op that uses the value twice is visited twice, which merely clears its mark again.
  for (OpOperand *use = impl->firstUse; use; use = use->getNextOperandUsingThisValue())
    use->getOwner()->clearKnownVerified();
}
