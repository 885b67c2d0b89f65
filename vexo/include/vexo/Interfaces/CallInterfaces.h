// Call interfaces: CallOpInterface (a call and its callee, a symbol or a
// value), CallableOpInterface (something callable: its region and types)
// and ArgAndResultAttrsOpInterface (the "arg_attrs"/"res_attrs" arrays of
// per-argument and per-result dictionaries).
#ifndef VEXO_INTERFACES_CALLINTERFACES_H
#define VEXO_INTERFACES_CALLINTERFACES_H

#include "vexo/IR/OpDefinition.h"
#include "vexo/IR/SymbolTable.h"

namespace vexo {

// A callee: a symbol reference or an SSA value.
class CallInterfaceCallable {
public:
  // Leaves both members null, so the bool test is false. The other constructors fill one member
  // and there is no setter, so a callee never holds a symbol and a value at once.
  CallInterfaceCallable() = default;
  // Not explicit, like the next constructor, so a symbol or a value can be passed directly where a
  // callee is expected, as in setCalleeFromCallable.
  CallInterfaceCallable(SymbolRefAttr initSymbol) : symbol(initSymbol) {}
  CallInterfaceCallable(Value initValue) : value(initValue) {}
  explicit operator bool() const { return symbol || value; }
  // Any T other than Value asks about the symbol, whatever its attribute class: is<T>() is true
  // for a nested reference too. Use dyn_cast<T>() to test for a narrower symbol class.
  template <typename T> bool is() const {
    if constexpr (std::is_same_v<T, Value>)
      return bool(value);
    else
      return bool(symbol);
  }
  // Does no check: asking for the kind not held gives a null result, so test with is<T>() first.
  template <typename T> T get() const {
    if constexpr (std::is_same_v<T, Value>)
      return value;
    else
      return symbol;
  }
  // For Value this equals get<Value>(). For an attribute class the symbol is widened to Attribute
  // and then cast, so both a value callee (null symbol) and a symbol of another class give a null
  // T.
  template <typename T> T dyn_cast() const {
    if constexpr (std::is_same_v<T, Value>)
      return value;
    else
      return tarn::dyn_cast_or_null<T>(Attribute(symbol));
  }
  SymbolRefAttr getSymbol() const { return symbol; }
  Value getValue() const { return value; }

private:
  // At most one of these two is non-null; both are null for an empty callee.
  SymbolRefAttr symbol;
  Value value;
};

namespace detail {
// Dispatch for CallOpInterface: Concept is the virtual table and Model fills it for one op class
// by wrapping the Operation in ConcreteOp and calling the method of the same name. There is no
// fallback, so an op class must define all four methods.
struct CallOpInterfaceTraits {
  struct Concept {
    virtual ~Concept() = default;
    virtual CallInterfaceCallable getCallableForCallee(Operation *op) const = 0;
    virtual void setCalleeFromCallable(Operation *op, CallInterfaceCallable callee) const = 0;
    virtual OperandRange getArgOperands(Operation *op) const = 0;
    virtual MutableOperandRange getArgOperandsMutable(Operation *op) const = 0;
  };
  // Has no fields: the op arrives with each call, so nothing about a particular op may be kept
  // here.
  template <typename ConcreteOp> struct Model : Concept {
    CallInterfaceCallable getCallableForCallee(Operation *op) const override {
      return ConcreteOp(op).getCallableForCallee();
    }
    void setCalleeFromCallable(Operation *op, CallInterfaceCallable callee) const override {
      ConcreteOp(op).setCalleeFromCallable(callee);
    }
    OperandRange getArgOperands(Operation *op) const override { return ConcreteOp(op).getArgOperands(); }
    MutableOperandRange getArgOperandsMutable(Operation *op) const override {
      return ConcreteOp(op).getArgOperandsMutable();
    }
  };
};

struct CallableOpInterfaceTraits {
  struct Concept {
    virtual ~Concept() = default;
    virtual Region *getCallableRegion(Operation *op) const = 0;
    // The array is returned through a temporary ConcreteOp, so its storage must not belong to that
    // handle.
    virtual tarn::ArrayRef<Type> getArgumentTypes(Operation *op) const = 0;
    virtual tarn::ArrayRef<Type> getResultTypes(Operation *op) const = 0;
  };
  template <typename ConcreteOp> struct Model : Concept {
    Region *getCallableRegion(Operation *op) const override { return ConcreteOp(op).getCallableRegion(); }
    tarn::ArrayRef<Type> getArgumentTypes(Operation *op) const override { return ConcreteOp(op).getArgumentTypes(); }
    tarn::ArrayRef<Type> getResultTypes(Operation *op) const override { return ConcreteOp(op).getResultTypes(); }
  };
};

// Nothing to dispatch: the interface reads and writes the attributes by name on the Operation, so
// an op class needs no methods of its own for it.
struct ArgAndResultAttrsOpInterfaceTraits {
  struct Concept {
    virtual ~Concept() = default;
  };
  template <typename ConcreteOp> struct Model : Concept {};
};
} // namespace detail

// Each accessor but resolveCallable goes through getImpl() to the op class's Model, passing the
// wrapped Operation along.
class CallOpInterface : public OpInterface<CallOpInterface, detail::CallOpInterfaceTraits> {
public:
  using OpInterface::OpInterface;
  CallInterfaceCallable getCallableForCallee() { return getImpl()->getCallableForCallee(getOperation()); }
  void setCalleeFromCallable(CallInterfaceCallable callee) { getImpl()->setCalleeFromCallable(getOperation(), callee); }
  OperandRange getArgOperands() { return getImpl()->getArgOperands(getOperation()); }
  // For changing the arguments in place; getArgOperands is the read-only view.
  MutableOperandRange getArgOperandsMutable() { return getImpl()->getArgOperandsMutable(getOperation()); }
  // The callable op that a symbol callee names, found from this op; null
  // for a value callee or a missing symbol.
  Operation *resolveCallable(SymbolTableCollection *symbolTable = nullptr);
};

class CallableOpInterface : public OpInterface<CallableOpInterface, detail::CallableOpInterfaceTraits> {
public:
  using OpInterface::OpInterface;
  // Null when the region is empty (a declaration).
  Region *getCallableRegion() { return getImpl()->getCallableRegion(getOperation()); }
  // Asked separately from the region, so callers need not go through the entry block, which a
  // declaration lacks.
  tarn::ArrayRef<Type> getArgumentTypes() { return getImpl()->getArgumentTypes(getOperation()); }
  tarn::ArrayRef<Type> getResultTypes() { return getImpl()->getResultTypes(getOperation()); }
};

// Access to "arg_attrs" and "res_attrs" through the op's attributes.
class ArgAndResultAttrsOpInterface
    : public OpInterface<ArgAndResultAttrsOpInterface, detail::ArgAndResultAttrsOpInterfaceTraits> {
public:
  using OpInterface::OpInterface;
  // FunctionOpInterface spells the same two names as literals, so a change here must be made there
  // too.
  static tarn::StringRef getArgAttrsName() { return "arg_attrs"; }
  static tarn::StringRef getResAttrsName() { return "res_attrs"; }
  // Null when the attribute is absent or is not an array.
  ArrayAttr getArgAttrsAttr() { return getOperation()->getAttrOfType<ArrayAttr>(getArgAttrsName()); }
  ArrayAttr getResAttrsAttr() { return getOperation()->getAttrOfType<ArrayAttr>(getResAttrsName()); }
  // Replaces the whole array, so pass one dictionary per argument in order: with three arguments
  // and attributes on the second alone, it is an empty, a filled and an empty dictionary.
  void setArgAttrsAttr(ArrayAttr attrs) { getOperation()->setAttr(getArgAttrsName(), attrs); }
  void setResAttrsAttr(ArrayAttr attrs) { getOperation()->setAttr(getResAttrsName(), attrs); }
  // Clears the array; returns the old one.
  Attribute removeArgAttrsAttr() { return getOperation()->removeAttr(getArgAttrsName()); }
  Attribute removeResAttrsAttr() { return getOperation()->removeAttr(getResAttrsName()); }
};

} // namespace vexo

#endif
