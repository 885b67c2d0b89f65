// FunctionOpInterface: an op that is a function (a symbol with a function
// or graph type, a body region, and per-argument and per-result attribute
// dictionaries in "arg_attrs" and "res_attrs").
//
// Its check (`function_interface_impl::verifyTrait`) runs, in order: the
// op's `verifyType`; the length of "arg_attrs"; each element a
// dictionary; each name dialect-prefixed ("arguments may only have dialect
// attributes"); the dialect's `verifyRegionArgAttribute(op, 0, i, attr)`;
// the same for "res_attrs" through `verifyRegionResultAttribute`; one
// region; the op's `verifyBody`. `getArgAttrDict` out of range (or with no
// array) gives an empty dictionary, since `verifyType` runs before the
// length check.
#ifndef VEXO_INTERFACES_FUNCTIONINTERFACES_H
#define VEXO_INTERFACES_FUNCTIONINTERFACES_H

#include "vexo/IR/Builders.h"
#include "vexo/IR/OpDefinition.h"
#include "vexo/IR/SymbolTable.h"
#include "vexo/Interfaces/CallInterfaces.h"

namespace vexo {
class FunctionOpInterface;

namespace detail {
struct FunctionOpInterfaceTraits {
  struct Concept {
    virtual ~Concept() = default;
    virtual Type getFunctionType(Operation *op) const = 0;
    virtual void setFunctionTypeAttr(Operation *op, TypeAttr type) const = 0;
    virtual Type cloneTypeWith(Operation *op, TypeRange inputs, TypeRange results) const = 0;
    virtual tarn::LogicalResult verifyType(Operation *op) const = 0;
    virtual tarn::LogicalResult verifyBody(Operation *op) const = 0;
  };
  template <typename ConcreteOp> struct Model : Concept {
    Type getFunctionType(Operation *op) const override { return Type(ConcreteOp(op).getFunctionType()); }
    void setFunctionTypeAttr(Operation *op, TypeAttr type) const override {
      if constexpr (requires(ConcreteOp o) { o.setFunctionTypeAttr(type); })
        ConcreteOp(op).setFunctionTypeAttr(type);
      else
        op->setAttr("function_type", type);
    }
    Type cloneTypeWith(Operation *op, TypeRange inputs, TypeRange results) const override {
      if constexpr (requires(ConcreteOp o) { o.cloneTypeWith(inputs, results); })
        return ConcreteOp(op).cloneTypeWith(inputs, results);
      else
        return cloneFunctionLikeType(getFunctionType(op), inputs, results);
    }
    tarn::LogicalResult verifyType(Operation *op) const override {
      if constexpr (requires(ConcreteOp o) { o.verifyType(); })
        return ConcreteOp(op).verifyType();
      else
        return tarn::success();
    }
    tarn::LogicalResult verifyBody(Operation *op) const override {
      if constexpr (requires(ConcreteOp o) { o.verifyBody(); })
        return ConcreteOp(op).verifyBody();
      else
        return tarn::success();
    }
  };
  // The same kind of type (function or graph) with other inputs and results.
  static Type cloneFunctionLikeType(Type type, TypeRange inputs, TypeRange results);
};
} // namespace detail

class FunctionOpInterface : public OpInterface<FunctionOpInterface, detail::FunctionOpInterfaceTraits> {
public:
  using OpInterface::OpInterface;
  template <typename ConcreteOp> struct Trait;

  // A FunctionType or a GraphType.
  Type getFunctionType() { return getImpl()->getFunctionType(getOperation()); }
  void setFunctionTypeAttr(TypeAttr type) { getImpl()->setFunctionTypeAttr(getOperation(), type); }
  Type cloneTypeWith(TypeRange inputs, TypeRange results) {
    return getImpl()->cloneTypeWith(getOperation(), inputs, results);
  }
  tarn::LogicalResult verifyType() { return getImpl()->verifyType(getOperation()); }
  tarn::LogicalResult verifyBody() { return getImpl()->verifyBody(getOperation()); }

  tarn::ArrayRef<Type> getArgumentTypes();
  tarn::ArrayRef<Type> getResultTypes();
  unsigned getNumArguments() { return unsigned(getArgumentTypes().size()); }
  unsigned getNumResults() { return unsigned(getResultTypes().size()); }
  Region &getFunctionBody() { return getOperation()->getRegion(0); }
  bool isExternal() { return getFunctionBody().empty(); }
  Block &front() { return getFunctionBody().front(); }
  BlockArgument getArgument(unsigned i) { return front().getArgument(i); }

  ArrayAttr getArgAttrsAttr() { return getOperation()->getAttrOfType<ArrayAttr>("arg_attrs"); }
  ArrayAttr getResAttrsAttr() { return getOperation()->getAttrOfType<ArrayAttr>("res_attrs"); }
  // The dictionary of argument `index`: empty when absent.
  DictionaryAttr getArgAttrDict(unsigned index);
  DictionaryAttr getResultAttrDict(unsigned index);
  Attribute getArgAttr(unsigned index, tarn::StringRef name);
  Attribute getResultAttr(unsigned index, tarn::StringRef name);
  void setArgAttr(unsigned index, tarn::StringRef name, Attribute value);
  void setResultAttr(unsigned index, tarn::StringRef name, Attribute value);
};

namespace function_interface_impl {
// The dictionaries of argument / result `index` (empty when out of range
// or absent).
DictionaryAttr getArgAttrDict(FunctionOpInterface op, unsigned index);
DictionaryAttr getResultAttrDict(FunctionOpInterface op, unsigned index);
tarn::ArrayRef<NamedAttribute> getArgAttrs(FunctionOpInterface op, unsigned index);
tarn::ArrayRef<NamedAttribute> getResultAttrs(FunctionOpInterface op, unsigned index);
void setArgAttrs(FunctionOpInterface op, unsigned index, tarn::ArrayRef<NamedAttribute> attributes);
void setResultAttrs(FunctionOpInterface op, unsigned index, tarn::ArrayRef<NamedAttribute> attributes);
tarn::LogicalResult verifyTrait(FunctionOpInterface op);
} // namespace function_interface_impl

template <typename ConcreteOp> struct FunctionOpInterface::Trait : public OpInterface::Trait<ConcreteOp> {
  static tarn::LogicalResult verifyTrait(Operation *op) {
    return function_interface_impl::verifyTrait(FunctionOpInterface(op));
  }
};

} // namespace vexo

#endif
