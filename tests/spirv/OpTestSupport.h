// Shared by the operation tests: an operation's four availability answers,
// asked through the interfaces as a client would, as plain comparable values,
// an operation class's result-type rule run on its own, a function body to
// build operations in, and an operation written to bytecode and read back.
#ifndef TESTS_SPIRV_OPTESTSUPPORT_H
#define TESTS_SPIRV_OPTESTSUPPORT_H

#include "ConstraintTestSupport.h"

#include "spirv/SPIRVAvailability.h"
#include "spirv/SPIRVEnums.h"
#include "spirv/SPIRVOps.h"

#include "vexo/Bytecode/BytecodeReader.h"
#include "vexo/Bytecode/BytecodeWriter.h"
#include "vexo/IR/Builders.h"

#include "vexo/IR/BuiltinAttributes.h"
#include "vexo/IR/Operation.h"
#include "vexo/IR/OperationSupport.h"
#include "vexo/IR/Region.h"

#include "tarn/ArrayRef.h"
#include "tarn/SmallVector.h"

#include <optional>
#include <string>
#include <vector>

namespace vexo::spirv::test {

using CapabilityLists = std::vector<std::vector<Capability>>;
using ExtensionLists = std::vector<std::vector<Extension>>;

// A list of alternatives lists as nested vectors, for comparison.
template <typename T> std::vector<std::vector<T>> toLists(const tarn::SmallVector<tarn::ArrayRef<T>, 1> &lists) {
  std::vector<std::vector<T>> out;
  for (tarn::ArrayRef<T> alternatives : lists)
    out.emplace_back(alternatives.begin(), alternatives.end());
  return out;
}

struct Requirements {
  std::optional<Version> minVersion, maxVersion;
  CapabilityLists capabilities;
  ExtensionLists extensions;
};

inline Requirements requirementsOf(Operation *op) {
  Requirements r;
  r.minVersion = QueryMinVersionInterface(op).getMinVersion();
  r.maxVersion = QueryMaxVersionInterface(op).getMaxVersion();
  r.capabilities = toLists(QueryCapabilityInterface(op).getCapabilities());
  r.extensions = toLists(QueryExtensionInterface(op).getExtensions());
  return r;
}

// The result-type rule of `OpT` on `operands`, with nothing else given.
template <typename OpT> tarn::LogicalResult inferOn(ValueRange operands, tarn::SmallVectorImpl<Type> &inferred) {
  VEXOContext *context = operands.empty() ? nullptr : operands.front().getContext();
  return OpT::inferReturnTypes(context, std::nullopt, operands, DictionaryAttr(), PropertyRef(), RegionRange(),
                               inferred);
}

// A test that builds operations into the body of one "spirv.func": `b`
// inserts before its return.
class FunctionBodyTest : public ::testing::Test, public IRFixture<> {
protected:
  FunctionBodyTest() : b(getContext()) {
    Operation *module = parse("spirv.module Logical GLSL450 {\n"
                              "  spirv.func @f() \"None\" {\n"
                              "    spirv.Return\n"
                              "  }\n"
                              "}");
    auto function = tarn::cast<FuncOp>(find(module, "spirv.func"));
    b.setInsertionPoint(&function.getBody().front().back());
  }

  Location loc() { return UnknownLoc::get(getContext()); }

  // A value of the type written as `text`, defined before the insertion point.
  Value value(const std::string &text) { return value(type(text)); }
  Value value(Type type) { return UndefOp::create(b, loc(), type).getResult(); }

  OpBuilder b;
};

// Writes `op` as bytecode of `version` and reads it into `into`.
inline tarn::LogicalResult writeAndReadBack(Operation *op, int64_t version, Block &into) {
  std::string bytes;
  tarn::raw_string_ostream os(bytes);
  BytecodeWriterConfig config;
  config.setDesiredBytecodeVersion(version);
  if (tarn::failed(writeBytecodeToFile(op, os, config)))
    return tarn::failure();
  os.flush();
  return readBytecodeFile(bytes, &into, ParserConfig(op->getContext()));
}

} // namespace vexo::spirv::test

#endif // TESTS_SPIRV_OPTESTSUPPORT_H
