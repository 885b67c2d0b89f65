// SSA values: the results of operations and the arguments of blocks. A
// Value is a pointer-sized handle; each value keeps the intrusive list of its
// uses (OpOperand). Operation results live inside their operation's single
// allocation, just before it, so a result finds its owner by arithmetic.
#ifndef VEXO_IR_VALUE_H
#define VEXO_IR_VALUE_H

#include "vexo/IR/Location.h"
#include "vexo/IR/Types.h"
#include "vexo/IR/UseDefLists.h"

#include "tarn/Casting.h"
#include "tarn/Hashing.h"
#include "tarn/STLExtras.h"

#include <cstdint>

namespace tarn {
class raw_ostream;
}

namespace vexo {
class Block;
class Operation;
class OpOperand;
class Region;
class Value;

namespace detail {
// The storage of a value: its type, its use list and what it is.
class ValueImpl : public UseListHead<OpOperand> {
public:
  enum class Kind : uint32_t { OpResult, BlockArgument };
  Type getType() const { return type; }
  void setType(Type newType) { type = newType; }
  Kind getKind() const { return kind; }
  unsigned getIndex() const { return index; }

protected:
  ValueImpl(Type type, Kind kind, unsigned index) : type(type), kind(kind), index(index) {}
  Type type;
  Kind kind;
  uint32_t index;
};

// A result, stored in reverse order just before its operation.
class OpResultImpl : public ValueImpl {
public:
  OpResultImpl(Type type, unsigned index) : ValueImpl(type, Kind::OpResult, index) {}
  Operation *getOwner() const {
    return reinterpret_cast<Operation *>(const_cast<OpResultImpl *>(this) + index + 1);
  }
};

class BlockArgumentImpl : public ValueImpl {
public:
  BlockArgumentImpl(Type type, Block *owner, unsigned index, Location loc)
      : ValueImpl(type, Kind::BlockArgument, index), owner(owner), loc(loc) {}
  Block *getOwner() const { return owner; }
  Location getLoc() const { return loc; }
  void setLoc(Location newLoc) { loc = newLoc; }
  void setIndex(unsigned newIndex) { index = newIndex; }

private:
  Block *owner;
  Location loc;
};
} // namespace detail

class Value {
public:
  using use_iterator = ValueUseIterator<OpOperand>;
  using user_iterator = ValueUserIterator<OpOperand>;
  using use_range = tarn::iterator_range<use_iterator>;
  using user_range = tarn::iterator_range<user_iterator>;

  constexpr Value(std::nullptr_t = nullptr) : impl(nullptr) {}
  Value(detail::ValueImpl *impl) : impl(impl) {}

  explicit operator bool() const { return impl != nullptr; }
  bool operator==(Value other) const { return impl == other.impl; }
  bool operator!=(Value other) const { return impl != other.impl; }

  Type getType() const { return impl->getType(); }
  void setType(Type type) { impl->setType(type); }
  VEXOContext *getContext() const { return getType().getContext(); }

  // The operation that defines this value; null for a block argument.
  Operation *getDefiningOp() const;
  template <typename OpTy> OpTy getDefiningOp() const { return tarn::dyn_cast_or_null<OpTy>(getDefiningOp()); }
  Location getLoc() const;
  Region *getParentRegion() const;
  Block *getParentBlock() const;

  use_iterator use_begin() const { return use_iterator(impl->firstUse); }
  use_iterator use_end() const { return use_iterator(); }
  use_range getUses() const { return {use_begin(), use_end()}; }
  user_iterator user_begin() const { return user_iterator(use_begin()); }
  user_iterator user_end() const { return user_iterator(use_end()); }
  user_range getUsers() const { return {user_begin(), user_end()}; }
  bool use_empty() const { return impl->firstUse == nullptr; }
  bool hasOneUse() const;

  void replaceAllUsesWith(Value newValue) const;
  void replaceAllUsesExcept(Value newValue, Operation *exceptedUser) const;
  void replaceUsesWithIf(Value newValue, tarn::function_ref<bool(OpOperand &)> shouldReplace) const;
  void dropAllUses() const;

  // The value as the text printer names it.
  void print(tarn::raw_ostream &os) const;
  void dump() const;

  detail::ValueImpl *getImpl() const { return impl; }
  const void *getAsOpaquePointer() const { return impl; }
  static Value getFromOpaquePointer(const void *pointer) {
    return Value(static_cast<detail::ValueImpl *>(const_cast<void *>(pointer)));
  }
  friend tarn::hash_code hash_value(Value value) { return tarn::hash_value(value.impl); }

protected:
  detail::ValueImpl *impl;
};

tarn::raw_ostream &operator<<(tarn::raw_ostream &os, Value value);

// A use of a value by an operation.
class OpOperand : public IROperand<OpOperand, Value> {
public:
  using IROperand::IROperand;
  static detail::UseListHead<OpOperand> *getUseList(Value value);
  // The position of this operand among its owner's operands.
  unsigned getOperandNumber() const;
  void assign(Value value) { set(value); }
};

inline bool Value::hasOneUse() const {
  return impl->firstUse && !impl->firstUse->getNextOperandUsingThisValue();
}

class BlockArgument : public Value {
public:
  BlockArgument() = default;
  BlockArgument(detail::BlockArgumentImpl *impl) : Value(impl) {}
  static bool classof(Value value) { return value.getImpl()->getKind() == detail::ValueImpl::Kind::BlockArgument; }
  static BlockArgument castFrom(Value value) {
    return BlockArgument(static_cast<detail::BlockArgumentImpl *>(value.getImpl()));
  }
  Block *getOwner() const { return getImpl()->getOwner(); }
  unsigned getArgNumber() const { return getImpl()->getIndex(); }
  Location getLoc() const { return getImpl()->getLoc(); }
  void setLoc(Location loc) { getImpl()->setLoc(loc); }
  detail::BlockArgumentImpl *getImpl() const { return static_cast<detail::BlockArgumentImpl *>(impl); }
};

class OpResult : public Value {
public:
  OpResult() = default;
  OpResult(detail::OpResultImpl *impl) : Value(impl) {}
  static bool classof(Value value) { return value.getImpl()->getKind() == detail::ValueImpl::Kind::OpResult; }
  static OpResult castFrom(Value value) { return OpResult(static_cast<detail::OpResultImpl *>(value.getImpl())); }
  Operation *getOwner() const { return getImpl()->getOwner(); }
  unsigned getResultNumber() const { return getImpl()->getIndex(); }
  detail::OpResultImpl *getImpl() const { return static_cast<detail::OpResultImpl *>(impl); }
};

inline detail::UseListHead<OpOperand> *OpOperand::getUseList(Value value) { return value.getImpl(); }
inline Operation *Value::getDefiningOp() const {
  if (auto result = tarn::dyn_cast<OpResult>(*this))
    return result.getOwner();
  return nullptr;
}

} // namespace vexo

#endif
