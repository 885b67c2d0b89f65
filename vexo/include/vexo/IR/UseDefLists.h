// Intrusive use lists. Every use (an operand of an operation, or a successor
// reference to a block) is a node threaded on the list of the value it
// uses, so that replace-all-uses and erase walk only the uses themselves.
#ifndef VEXO_IR_USEDEFLISTS_H
#define VEXO_IR_USEDEFLISTS_H

#include "tarn/STLExtras.h"

#include <cassert>
#include <cstddef>
#include <iterator>

namespace vexo {
class Operation;

namespace detail {
// The list head owned by a used object.
template <typename OperandType> struct UseListHead {
  OperandType *firstUse = nullptr;
};
} // namespace detail

// One use of an `IRValueT`. `DerivedT::getUseList(IRValueT)` gives the
// head of the list that the use belongs on.
template <typename DerivedT, typename IRValueT> class IROperand {
public:
  IROperand(Operation *initOwner) : owner(initOwner) {}
  IROperand(Operation *initOwner, IRValueT initValue) : value(initValue), owner(initOwner) { insertIntoCurrent(); }
  IROperand(const IROperand &) = delete;
  IROperand &operator=(const IROperand &) = delete;
  ~IROperand() { removeFromCurrent(); }

  IRValueT get() const { return value; }
  // Changing a use changes its owner, which must then verify again.
  void set(IRValueT newValue) {
    removeFromCurrent();
    value = newValue;
    insertIntoCurrent();
    DerivedT::noteOwnerChanged(owner);
  }
  // Clears the use.
  void drop() {
    removeFromCurrent();
    value = IRValueT();
    DerivedT::noteOwnerChanged(owner);
  }
  Operation *getOwner() const { return owner; }
  DerivedT *getNextOperandUsingThisValue() const { return nextUse; }
  bool is(IRValueT other) const { return value == other; }

  // Moves this use's list links to `other` (used when operand storage is
  // reallocated): `other` takes its place on the list.
  void transferTo(IROperand &other) {
    assert(!other.back && "destination already on a use list");
    other.value = value;
    other.owner = owner;
    other.nextUse = nextUse;
    other.back = back;
    if (back)
      *back = static_cast<DerivedT *>(&other);
    if (nextUse)
      nextUse->back = &other.nextUse;
    nextUse = nullptr;
    back = nullptr;
    value = IRValueT();
  }

protected:
  void removeFromCurrent() {
    if (!back)
      return;
    *back = nextUse;
    if (nextUse)
      nextUse->back = back;
    back = nullptr;
    nextUse = nullptr;
  }
  void insertIntoCurrent() {
    if (!value)
      return;
    DerivedT *&head = DerivedT::getUseList(value)->firstUse;
    nextUse = head;
    if (nextUse)
      nextUse->back = &nextUse;
    back = &head;
    head = static_cast<DerivedT *>(this);
  }

  IRValueT value{};
  DerivedT *nextUse = nullptr;
  DerivedT **back = nullptr;
  Operation *owner;

  template <typename, typename> friend class IROperand;
};

// Iterates the uses on one list; the next use is read before the current
// one is handed out, so a use may be changed while iterating.
template <typename OperandType> class ValueUseIterator {
public:
  using iterator_category = std::forward_iterator_tag;
  using value_type = OperandType;
  using difference_type = std::ptrdiff_t;
  using pointer = OperandType *;
  using reference = OperandType &;

  ValueUseIterator(OperandType *use = nullptr) : current(use) {}
  OperandType &operator*() const { return *current; }
  OperandType *operator->() const { return current; }
  ValueUseIterator &operator++() {
    current = current->getNextOperandUsingThisValue();
    return *this;
  }
  ValueUseIterator operator++(int) {
    ValueUseIterator copy = *this;
    ++*this;
    return copy;
  }
  bool operator==(const ValueUseIterator &rhs) const { return current == rhs.current; }
  bool operator!=(const ValueUseIterator &rhs) const { return current != rhs.current; }
  Operation *getUser() const { return current->getOwner(); }
  OperandType *getOperand() const { return current; }

private:
  OperandType *current;
};

// Iterates the users (owning operations) of the uses on one list.
template <typename OperandType> class ValueUserIterator {
public:
  using iterator_category = std::forward_iterator_tag;
  using value_type = Operation *;
  using difference_type = std::ptrdiff_t;
  using pointer = Operation **;
  using reference = Operation *;

  ValueUserIterator(ValueUseIterator<OperandType> initIt = {}) : it(initIt) {}
  Operation *operator*() const { return it->getOwner(); }
  Operation *operator->() const { return it->getOwner(); }
  ValueUserIterator &operator++() {
    ++it;
    return *this;
  }
  bool operator==(const ValueUserIterator &rhs) const { return it == rhs.it; }
  bool operator!=(const ValueUserIterator &rhs) const { return it != rhs.it; }

private:
  ValueUseIterator<OperandType> it;
};

} // namespace vexo

#endif
