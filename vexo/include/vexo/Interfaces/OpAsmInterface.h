// OpAsmOpInterface: an op's hints for the names the printer gives its
// results (`%cst`, `%true`, `%cst42_i32`).
#ifndef VEXO_INTERFACES_OPASMINTERFACE_H
#define VEXO_INTERFACES_OPASMINTERFACE_H

#include "vexo/IR/OpDefinition.h"

namespace vexo {

using OpAsmSetValueNameFn = tarn::function_ref<void(Value, tarn::StringRef)>;
using OpAsmSetBlockNameFn = tarn::function_ref<void(Block *, tarn::StringRef)>;

namespace detail {
struct OpAsmOpInterfaceTraits {
  struct Concept {
    virtual ~Concept() = default;
    virtual void getAsmResultNames(Operation *op, OpAsmSetValueNameFn setNameFn) const = 0;
    virtual tarn::StringRef getDefaultDialect(Operation *op) const = 0;
  };
  template <typename ConcreteOp> struct Model : Concept {
    void getAsmResultNames(Operation *op, OpAsmSetValueNameFn setNameFn) const override {
      if constexpr (requires(ConcreteOp o) { o.getAsmResultNames(setNameFn); })
        ConcreteOp(op).getAsmResultNames(setNameFn);
    }
    tarn::StringRef getDefaultDialect(Operation *op) const override {
      if constexpr (requires { ConcreteOp::getDefaultDialect(); })
        return ConcreteOp::getDefaultDialect();
      else
        return tarn::StringRef();
      (void)op;
    }
  };
};
} // namespace detail

class OpAsmOpInterface : public OpInterface<OpAsmOpInterface, detail::OpAsmOpInterfaceTraits> {
public:
  using OpInterface::OpInterface;
  void getAsmResultNames(OpAsmSetValueNameFn setNameFn) { getImpl()->getAsmResultNames(getOperation(), setNameFn); }
  // The dialect whose prefix nested ops may omit: none by default.
  tarn::StringRef getDefaultDialect() { return getImpl()->getDefaultDialect(getOperation()); }
};

} // namespace vexo

#endif
