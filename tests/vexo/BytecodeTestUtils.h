// Helpers of the bytecode tests: a context with the test dialect, writing
// to and reading from strings, and a structural description of IR that
// shows everything the bytecode must keep (names, types, attributes,
// properties, locations, value and block wiring) without relying on the
// operation printer.
#ifndef VEXO_TESTS_VEXO_BYTECODETESTUTILS_H
#define VEXO_TESTS_VEXO_BYTECODETESTUTILS_H

#include "BytecodeTestDialect.h"

#include "vexo/Bytecode/BytecodeReader.h"
#include "vexo/Bytecode/BytecodeWriter.h"
#include "vexo/IR/Block.h"
#include "vexo/IR/Builders.h"
#include "vexo/IR/BuiltinOps.h"
#include "vexo/IR/Diagnostics.h"
#include "vexo/IR/Operation.h"
#include "vexo/IR/VEXOContext.h"

#include "tarn/DenseMap.h"
#include "tarn/raw_ostream.h"

#include <memory>
#include <string>

namespace vexo::bctest {

struct BytecodeTestContext {
  BytecodeTestContext() : context(std::make_unique<VEXOContext>()), diagnostics(context.get()) {
    context->getOrLoadDialect<BytecodeTestDialect>();
    context->allowUnregisteredDialects();
  }
  VEXOContext *get() { return context.get(); }

  std::unique_ptr<VEXOContext> context;
  CapturingDiagnosticHandler diagnostics;
};

inline tarn::FailureOr<std::string> writeToString(Operation *op, int64_t version) {
  std::string bytes;
  tarn::raw_string_ostream os(bytes);
  if (tarn::failed(writeBytecodeToFile(op, os, BytecodeWriterConfig{version})))
    return tarn::failure();
  os.flush();
  return bytes;
}

// A structural description of `op` and everything nested in it. Values and
// blocks are numbered in order of appearance, so two IRs describe the same
// exactly when they are the same up to renaming.
class IRDescriber {
public:
  std::string describe(Operation *op) {
    std::string text;
    tarn::raw_string_ostream os(text);
    describeOp(os, op, 0);
    os.flush();
    return text;
  }

private:
  void describeOp(tarn::raw_ostream &os, Operation *op, unsigned indent) {
    os.indent(indent) << op->getName().getStringRef() << " @";
    op->getLoc().print(os);
    os << " (";
    for (Value operand : op->getOperands())
      os << " " << valueName(operand);
    os << " ) ->";
    for (Value result : op->getResults()) {
      os << " " << valueName(result) << ":";
      result.getType().print(os);
    }
    os << " succ[";
    for (Block *successor : op->getSuccessors())
      os << " " << blockName(successor);
    os << " ] attrs=";
    if (DictionaryAttr attrs = op->getDiscardableAttrDictionary())
      attrs.print(os);
    os << " props=";
    if (Attribute props = op->getPropertiesAsAttribute())
      props.print(os);
    os << "\n";
    for (Region &region : op->getRegions()) {
      os.indent(indent + 2) << "region\n";
      for (Block &block : region) {
        os.indent(indent + 4) << blockName(&block) << "(";
        for (BlockArgument arg : block.getArguments()) {
          os << " " << valueName(arg) << ":";
          arg.getType().print(os);
          os << "@";
          arg.getLoc().print(os);
        }
        os << " )\n";
        for (Operation &nested : block)
          describeOp(os, &nested, indent + 6);
      }
    }
  }

  // Numbers are given on first sight, use or definition.
  std::string valueName(Value value) {
    auto [it, inserted] = values.try_emplace(value.getAsOpaquePointer(), values.size());
    return "%" + std::to_string(it->second);
  }
  std::string blockName(Block *block) {
    auto [it, inserted] = blocks.try_emplace(block, blocks.size());
    return "^" + std::to_string(it->second);
  }

  tarn::DenseMap<const void *, uint64_t> values;
  tarn::DenseMap<Block *, uint64_t> blocks;
};

inline std::string describeIR(Operation *op) { return IRDescriber().describe(op); }

} // namespace vexo::bctest

#endif
