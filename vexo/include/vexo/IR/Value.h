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
// The storage of a value: its use list, and its type with a tag in the type
// pointer's three low bits (type storage is 8-byte aligned). The tag tells
// what the value is: the number of an inline result, an out-of-line result,
// or a block argument.
class ValueImpl : public UseListHead<OpOperand> {
public:
  enum class Kind : uint32_t { OpResult, BlockArgument };
  Type getType() const { return Type(reinterpret_cast<const TypeStorage *>(typeAndTag & ~kTagMask)); }
  void setType(Type newType) { typeAndTag = pack(newType, getTag()); }
  Kind getKind() const { return getTag() == kBlockArgumentTag ? Kind::BlockArgument : Kind::OpResult; }
  // The op whose result this is; null for a block argument.
  Operation *getDefiningOp() const;

  // Results 0 to kInlineResults-1 carry their number in the tag.
  static constexpr unsigned kInlineResults = 6;
  static constexpr unsigned kOutOfLineResultTag = 6;
  static constexpr unsigned kBlockArgumentTag = 7;

protected:
  static constexpr uintptr_t kTagMask = 7;
  ValueImpl(Type type, unsigned tag) : typeAndTag(pack(type, tag)) {}
  unsigned getTag() const { return unsigned(typeAndTag & kTagMask); }
  static uintptr_t pack(Type type, unsigned tag) { return reinterpret_cast<uintptr_t>(type.getImpl()) | tag; }

  uintptr_t typeAndTag;
};
static_assert(alignof(TypeStorage) > ValueImpl::kBlockArgumentTag, "type storage leaves the tag bits free");

// A result. The first kInlineResults results of an op are 16 bytes each,
// stored in reverse just before the op; later ones are OutOfLineOpResults
// (24 bytes, with their number), stored in reverse before those:
//   [result N-1] ... [result 6] [result 5] ... [result 0] [Operation]
class OpResultImpl : public ValueImpl {
public:
  unsigned getResultNumber() const;
  Operation *getOwner() const;
  // Result `i` of the op whose result 0 is `first`.
  static OpResultImpl *getAt(const OpResultImpl *first, size_t i);

protected:
  OpResultImpl(Type type, unsigned tag) : ValueImpl(type, tag) {}

private:
  static OpResultImpl *getOutOfLineAt(const OpResultImpl *first, size_t i);
};

class OutOfLineOpResult : public OpResultImpl {
public:
  OutOfLineOpResult(Type type, unsigned initNumber) : OpResultImpl(type, kOutOfLineResultTag), number(initNumber) {}
  unsigned getNumber() const { return number; }

private:
  uint32_t number;
};

// An inline result.
class InlineOpResult : public OpResultImpl {
public:
  InlineOpResult(Type type, unsigned number) : OpResultImpl(type, number) {}
};
static_assert(sizeof(InlineOpResult) == 16 && sizeof(OutOfLineOpResult) == 24, "result sizes the layout assumes");

inline unsigned OpResultImpl::getResultNumber() const {
  unsigned tag = getTag();
  return tag < kInlineResults ? tag : static_cast<const OutOfLineOpResult *>(this)->getNumber();
}
inline Operation *ValueImpl::getDefiningOp() const {
  const char *self = reinterpret_cast<const char *>(this);
  unsigned tag = getTag();
  if (tag < kInlineResults)
    return reinterpret_cast<Operation *>(
        const_cast<char *>(self + sizeof(InlineOpResult) + sizeof(InlineOpResult) * tag));
  if (tag == kBlockArgumentTag)
    return nullptr;
  size_t outOfLine = static_cast<const OutOfLineOpResult *>(this)->getNumber() - kInlineResults + 1;
  return reinterpret_cast<Operation *>(
      const_cast<char *>(self + sizeof(OutOfLineOpResult) * outOfLine + sizeof(InlineOpResult) * kInlineResults));
}
inline Operation *OpResultImpl::getOwner() const { return getDefiningOp(); }
inline OpResultImpl *OpResultImpl::getAt(const OpResultImpl *first, size_t i) {
  if (i < kInlineResults) [[likely]]
    return const_cast<InlineOpResult *>(static_cast<const InlineOpResult *>(first)) - i;
  return getOutOfLineAt(first, i);
}

class BlockArgumentImpl : public ValueImpl {
public:
  BlockArgumentImpl(Type type, Block *initOwner, unsigned initIndex, Location initLoc)
      : ValueImpl(type, kBlockArgumentTag), owner(initOwner), loc(initLoc), index(initIndex) {}
  Block *getOwner() const { return owner; }
  Location getLoc() const { return loc; }
  void setLoc(Location newLoc) { loc = newLoc; }
  unsigned getIndex() const { return index; }
  void setIndex(unsigned newIndex) { index = newIndex; }

private:
  Block *owner;
  Location loc;
  uint32_t index;
};
} // namespace detail

class Value {
public:
  using use_iterator = ValueUseIterator<OpOperand>;
  using user_iterator = ValueUserIterator<OpOperand>;
  using use_range = tarn::iterator_range<use_iterator>;
  using user_range = tarn::iterator_range<user_iterator>;

  constexpr Value(std::nullptr_t = nullptr) : impl(nullptr) {}
  Value(detail::ValueImpl *initImpl) : impl(initImpl) {}

  explicit operator bool() const { return impl != nullptr; }
  bool operator==(Value other) const { return impl == other.impl; }
  bool operator!=(Value other) const { return impl != other.impl; }

  Type getType() const { return impl->getType(); }
  // Changing the type of a value changes what its owner must verify.
  void setType(Type type);
  VEXOContext *getContext() const { return getType().getContext(); }

  // The operation that defines this value; null for a block argument.
  Operation *getDefiningOp() const;
  template <typename OpTy> OpTy getDefiningOp() const { return tarn::dyn_cast_or_null<OpTy>(getDefiningOp()); }
  Location getLoc() const;
  Region *getParentRegion() const;
  // The block of the defining op, or the block that owns the argument. Inline
  // (in Operation.h, which defines Operation): the verifier asks it for
  // every operand.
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
  static void noteOwnerChanged(Operation *owner);
  // The position of this operand among its owner's operands.
  unsigned getOperandNumber() const;
  void assign(Value newValue) { set(newValue); }
};

inline bool Value::hasOneUse() const {
  return impl->firstUse && !impl->firstUse->getNextOperandUsingThisValue();
}

class BlockArgument : public Value {
public:
  BlockArgument() = default;
  BlockArgument(detail::BlockArgumentImpl *initImpl) : Value(initImpl) {}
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
  OpResult(detail::OpResultImpl *initImpl) : Value(initImpl) {}
  static bool classof(Value value) { return value.getImpl()->getKind() == detail::ValueImpl::Kind::OpResult; }
  static OpResult castFrom(Value value) { return OpResult(static_cast<detail::OpResultImpl *>(value.getImpl())); }
  Operation *getOwner() const { return getImpl()->getOwner(); }
  unsigned getResultNumber() const { return getImpl()->getResultNumber(); }
  detail::OpResultImpl *getImpl() const { return static_cast<detail::OpResultImpl *>(impl); }
};

inline detail::UseListHead<OpOperand> *OpOperand::getUseList(Value value) { return value.getImpl(); }
inline Operation *Value::getDefiningOp() const { return impl->getDefiningOp(); }

} // namespace vexo

#endif
