// Control-flow interfaces: BranchOpInterface (the operands a terminator
// forwards to each successor, checked against the successor's arguments in
// count and type), RegionBranchTerminatorOpInterface (a region terminator
// that forwards all its operands by default) and SelectLikeOpInterface.
#ifndef VEXO_INTERFACES_CONTROLFLOWINTERFACES_H
#define VEXO_INTERFACES_CONTROLFLOWINTERFACES_H

#include "vexo/IR/OpDefinition.h"

namespace vexo {

// The operands a branch passes to one successor: the first
// `producedOperandCount` successor arguments are made by the branch itself,
// the rest come from `forwardedOperands`.
class SuccessorOperands {
public:
  explicit SuccessorOperands(MutableOperandRange initForwardedOperands)
      : producedOperandCount(0), forwardedOperands(std::move(initForwardedOperands)) {}
  SuccessorOperands(unsigned initProducedOperandCount, MutableOperandRange initForwardedOperands)
      : producedOperandCount(initProducedOperandCount), forwardedOperands(std::move(initForwardedOperands)) {}

  unsigned size() const { return producedOperandCount + forwardedOperands.size(); }
  bool empty() const { return size() == 0; }
  unsigned getProducedOperandCount() const { return producedOperandCount; }
  bool isOperandProduced(unsigned index) const { return index < producedOperandCount; }
  // Null for a produced operand.
  Value operator[](unsigned index) const {
    if (isOperandProduced(index))
      return Value();
    return forwardedOperands[index - producedOperandCount].get();
  }
  OperandRange getForwardedOperands() const { return forwardedOperands; }
  const MutableOperandRange &getMutableForwardedOperands() const { return forwardedOperands; }
  void append(ValueRange values) { forwardedOperands.append(values); }
  void erase(unsigned subStart, unsigned subLen = 1) {
    forwardedOperands.erase(subStart - producedOperandCount, subLen);
  }
  // The index among the op's operands of forwarded operand `index`, if any.
  std::optional<unsigned> getOperandIndex(unsigned index) const {
    if (isOperandProduced(index))
      return std::nullopt;
    return forwardedOperands.getStart() + index - producedOperandCount;
  }

private:
  unsigned producedOperandCount;
  MutableOperandRange forwardedOperands;
};

namespace detail {
// "branch has N operands for successor #i, but target block has M" and
// "type mismatch for bb argument #j of successor #i".
tarn::LogicalResult verifyBranchSuccessorOperands(Operation *op, unsigned succNo, const SuccessorOperands &operands);

// The operands of every successor of `op`, in successor order. An op whose
// successors' operands are cheaper to find together than one at a time (a
// switch's cases, split by one sizes attribute) says so with its own
// getAllSuccessorOperands().
template <typename ConcreteOp> tarn::SmallVector<SuccessorOperands, 2> getAllSuccessorOperands(ConcreteOp op) {
  if constexpr (requires { op.getAllSuccessorOperands(); }) {
    return op.getAllSuccessorOperands();
  } else {
    tarn::SmallVector<SuccessorOperands, 2> operands;
    for (unsigned i = 0, e = op->getNumSuccessors(); i != e; ++i)
      operands.push_back(op.getSuccessorOperands(i));
    return operands;
  }
}

struct BranchOpInterfaceTraits {
  struct Concept {
    virtual ~Concept() = default;
    virtual SuccessorOperands getSuccessorOperands(Operation *op, unsigned index) const = 0;
    virtual tarn::SmallVector<SuccessorOperands, 2> getAllSuccessorOperands(Operation *op) const = 0;
    virtual Block *getSuccessorForOperands(Operation *op, tarn::ArrayRef<Attribute> operands) const = 0;
  };
  template <typename ConcreteOp> struct Model : Concept {
    SuccessorOperands getSuccessorOperands(Operation *op, unsigned index) const override {
      return ConcreteOp(op).getSuccessorOperands(index);
    }
    tarn::SmallVector<SuccessorOperands, 2> getAllSuccessorOperands(Operation *op) const override {
      return detail::getAllSuccessorOperands(ConcreteOp(op));
    }
    Block *getSuccessorForOperands(Operation *op, tarn::ArrayRef<Attribute> operands) const override {
      if constexpr (requires(ConcreteOp o) { o.getSuccessorForOperands(operands); })
        return ConcreteOp(op).getSuccessorForOperands(operands);
      else
        return nullptr;
    }
  };
};
} // namespace detail

class BranchOpInterface : public OpInterface<BranchOpInterface, detail::BranchOpInterfaceTraits> {
public:
  using OpInterface::OpInterface;
  template <typename ConcreteOp> struct Trait : public OpInterface::Trait<ConcreteOp> {
    static tarn::LogicalResult verifyTrait(Operation *op) {
      ConcreteOp concrete(op);
      if constexpr (requires { concrete.getAllSuccessorOperands(); }) {
        tarn::SmallVector<SuccessorOperands, 2> operands = concrete.getAllSuccessorOperands();
        for (unsigned i = 0, e = unsigned(operands.size()); i != e; ++i)
          if (tarn::failed(detail::verifyBranchSuccessorOperands(op, i, operands[i])))
            return tarn::failure();
      } else {
        for (unsigned i = 0, e = op->getNumSuccessors(); i != e; ++i)
          if (tarn::failed(detail::verifyBranchSuccessorOperands(op, i, concrete.getSuccessorOperands(i))))
            return tarn::failure();
      }
      return tarn::success();
    }
  };
  SuccessorOperands getSuccessorOperands(unsigned index) { return getImpl()->getSuccessorOperands(getOperation(), index); }
  // The operands of every successor, in successor order, found together.
  tarn::SmallVector<SuccessorOperands, 2> getAllSuccessorOperands() {
    return getImpl()->getAllSuccessorOperands(getOperation());
  }
  // The successor taken for these constant operands; null when unknown.
  Block *getSuccessorForOperands(tarn::ArrayRef<Attribute> operands) {
    return getImpl()->getSuccessorForOperands(getOperation(), operands);
  }
  // The block argument that operand `operandIndex` feeds, if any.
  std::optional<BlockArgument> getSuccessorBlockArgument(unsigned operandIndex);
};

namespace detail {
struct RegionBranchTerminatorOpInterfaceTraits {
  struct Concept {
    virtual ~Concept() = default;
    virtual MutableOperandRange getMutableSuccessorOperands(Operation *op) const = 0;
  };
  template <typename ConcreteOp> struct Model : Concept {
    MutableOperandRange getMutableSuccessorOperands(Operation *op) const override {
      if constexpr (requires(ConcreteOp o) { o.getMutableSuccessorOperands(); })
        return ConcreteOp(op).getMutableSuccessorOperands();
      else
        return MutableOperandRange(op);
    }
  };
};
} // namespace detail

// A region terminator; by default all its operands are forwarded.
class RegionBranchTerminatorOpInterface
    : public OpInterface<RegionBranchTerminatorOpInterface, detail::RegionBranchTerminatorOpInterfaceTraits> {
public:
  using OpInterface::OpInterface;
  MutableOperandRange getMutableSuccessorOperands() { return getImpl()->getMutableSuccessorOperands(getOperation()); }
  OperandRange getSuccessorOperands() { return getMutableSuccessorOperands(); }
};

namespace detail {
struct SelectLikeOpInterfaceTraits {
  struct Concept {
    virtual ~Concept() = default;
    virtual Value getCondition(Operation *op) const = 0;
    virtual Value getTrueValue(Operation *op) const = 0;
    virtual Value getFalseValue(Operation *op) const = 0;
  };
  template <typename ConcreteOp> struct Model : Concept {
    Value getCondition(Operation *op) const override { return ConcreteOp(op).getCondition(); }
    Value getTrueValue(Operation *op) const override { return ConcreteOp(op).getTrueValue(); }
    Value getFalseValue(Operation *op) const override { return ConcreteOp(op).getFalseValue(); }
  };
};
} // namespace detail

class SelectLikeOpInterface : public OpInterface<SelectLikeOpInterface, detail::SelectLikeOpInterfaceTraits> {
public:
  using OpInterface::OpInterface;
  Value getCondition() { return getImpl()->getCondition(getOperation()); }
  Value getTrueValue() { return getImpl()->getTrueValue(getOperation()); }
  Value getFalseValue() { return getImpl()->getFalseValue(getOperation()); }
};

} // namespace vexo

#endif
