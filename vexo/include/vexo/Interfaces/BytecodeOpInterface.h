// BytecodeOpInterface: an op whose properties go through its own bytecode
// hooks, `static readProperties(DialectBytecodeReader&, OperationState&)` and
// `writeProperties(DialectBytecodeWriter&)`. The bytecode reader and writer
// classes come with the bytecode library.
#ifndef VEXO_INTERFACES_BYTECODEOPINTERFACE_H
#define VEXO_INTERFACES_BYTECODEOPINTERFACE_H

#include "vexo/IR/OpDefinition.h"

namespace vexo {
class DialectBytecodeReader;
class DialectBytecodeWriter;

namespace detail {
struct BytecodeOpInterfaceTraits {
  struct Concept {
    virtual ~Concept() = default;
    virtual tarn::LogicalResult readProperties(DialectBytecodeReader &reader, OperationState &state) const = 0;
    virtual void writeProperties(Operation *op, DialectBytecodeWriter &writer) const = 0;
  };
  template <typename ConcreteOp> struct Model : Concept {
    tarn::LogicalResult readProperties(DialectBytecodeReader &reader, OperationState &state) const override {
      return ConcreteOp::readProperties(reader, state);
    }
    void writeProperties(Operation *op, DialectBytecodeWriter &writer) const override {
      ConcreteOp(op).writeProperties(writer);
    }
  };
};
} // namespace detail

class BytecodeOpInterface : public OpInterface<BytecodeOpInterface, detail::BytecodeOpInterfaceTraits> {
public:
  using OpInterface::OpInterface;
  void writeProperties(DialectBytecodeWriter &writer) { getImpl()->writeProperties(getOperation(), writer); }
  // Reads the properties of an op of this interface's class into `state`.
  static tarn::LogicalResult readProperties(OperationName name, DialectBytecodeReader &reader, OperationState &state) {
    auto *model = name.getInterface<BytecodeOpInterface>();
    return model ? model->readProperties(reader, state) : tarn::failure();
  }
};

} // namespace vexo

#endif
