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
    // Whether the op reads its properties into existing storage too
    // (`static readPropertiesInPlace(DialectBytecodeReader&, Properties&)`),
    // which the bytecode reader prefers: no operation state per op.
    virtual bool readsPropertiesInPlace() const = 0;
    // Reads into `properties`, default properties of the op's own class made
    // by its hooks; the same reads as `readProperties`. Only for an op that
    // `readsPropertiesInPlace`.
    virtual tarn::LogicalResult readPropertiesInPlace(DialectBytecodeReader &reader, void *properties) const = 0;
  };
  template <typename ConcreteOp> struct Model : Concept {
    tarn::LogicalResult readProperties(DialectBytecodeReader &reader, OperationState &state) const override {
      return ConcreteOp::readProperties(reader, state);
    }
    static constexpr bool kInPlace = requires(DialectBytecodeReader &reader, typename ConcreteOp::Properties &prop) {
      ConcreteOp::readPropertiesInPlace(reader, prop);
    };
    bool readsPropertiesInPlace() const override { return kInPlace; }
    tarn::LogicalResult readPropertiesInPlace(DialectBytecodeReader &reader, void *properties) const override {
      if constexpr (kInPlace)
        return ConcreteOp::readPropertiesInPlace(reader, *static_cast<typename ConcreteOp::Properties *>(properties));
      (void)reader;
      (void)properties;
      return tarn::failure();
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
