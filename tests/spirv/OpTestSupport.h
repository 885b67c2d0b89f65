// Shared by the operation tests: an operation's four availability answers,
// asked through the interfaces as a client would, as plain comparable values;
// an operation class's result-type rule run on its own; and the fixtures of a
// function body and of a graph body to build operations into, with their
// table-driven verify loop.
#ifndef TESTS_SPIRV_OPTESTSUPPORT_H
#define TESTS_SPIRV_OPTESTSUPPORT_H

#include "ConstraintTestSupport.h"

#include "spirv/SPIRVAvailability.h"
#include "spirv/SPIRVEnums.h"
#include "spirv/SPIRVOpsBase.h"
#include "spirv/SPIRVConstantOps.h.inc"
#include "spirv/SPIRVStructureOps.h.inc"

#include "vexo/IR/Builders.h"
#include "vexo/IR/BuiltinAttributes.h"
#include "vexo/IR/Operation.h"
#include "vexo/IR/OperationSupport.h"
#include "vexo/IR/Region.h"

#include "tarn/ArrayRef.h"
#include "tarn/SmallVector.h"

#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <vector>

namespace vexo::spirv::test {

using Strings = std::vector<std::string>;
using Values = std::vector<Value>;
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

// What the fixtures of an operation body share: the builder `b`, values to
// give the operations built, one operation of each class of a prefix, and
// the table-driven verify loop.
class BodyFixture : public ::testing::Test, public IRFixture<> {
protected:
  BodyFixture() : b(getContext()) {}

  Location loc() { return UnknownLoc::get(getContext()); }

  // A value of the type written as `text`, defined before the insertion point.
  Value value(const std::string &text) { return value(type(text)); }
  Value value(Type type) { return UndefOp::create(b, loc(), type).getResult(); }

  static Values values(OperandRange range) { return Values(range.begin(), range.end()); }

  // One operation of every registered class whose name starts with `prefix`,
  // without operands or results: availability looks at neither.
  std::vector<Operation *> oneOfEach(tarn::StringRef prefix) {
    std::vector<Operation *> ops;
    for (RegisteredOperationName name : getContext()->getRegisteredOperations()) {
      if (!name.getStringRef().starts_with(prefix))
        continue;
      OperationState state(loc(), name.getStringRef());
      ops.push_back(b.create(state));
    }
    return ops;
  }

  // For each case of `cases` (each with a `name`, a `build` that returns the
  // operation it built, and the `errors` that verifying it must report, in
  // order): builds, verifies and erases the operation.
  template <typename Cases> void expectVerifyErrors(const Cases &cases) {
    for (const auto &c : cases) {
      SCOPED_TRACE(c.name);
      Operation *op = c.build();
      if (!op) {
        ADD_FAILURE() << "the case built no operation";
        continue;
      }
      EXPECT_EQ(verifyErrors(op), c.errors);
      op->erase();
    }
  }

  OpBuilder b;
};

// A "spirv.module" of the addressing and memory model `models` holding
// `functions`, whose first "spirv.func" is the function a test builds into:
// the builder `b` inserts before the terminator of its entry block, so that
// what a test builds is inside a function body as the placement checks
// require.
class FunctionBodyFixture : public BodyFixture {
protected:
  explicit FunctionBodyFixture(const std::string &functions = returningFunction(""),
                               const std::string &models = "Logical GLSL450") {
    Operation *module = parse("spirv.module " + models + " {\n" + functions + "\n}");
    function = tarn::cast<FuncOp>(find(module, "spirv.func"));
    entry = &function.getBody().front();
    b.setInsertionPoint(&entry->back());
  }

  // "spirv.func @f" with `arguments` (written as in the text, "%arg0: i32"),
  // whose body only returns.
  static std::string returningFunction(const std::string &arguments) {
    return "spirv.func @f(" + arguments + ") \"None\" {\n  spirv.Return\n}";
  }

  FuncOp function;
  Block *entry = nullptr;
};

// A "spirv.module" holding "spirv.ARM.Graph @g", which hands back its one
// tensor argument: the builder `b` inserts before the graph's outputs, so
// that what a test builds stands in a graph as the TOSA operations require.
class GraphBodyFixture : public BodyFixture {
protected:
  GraphBodyFixture() {
    Operation *module = parse("spirv.module Logical Vulkan {\n"
                              "  spirv.ARM.Graph @g(%arg0: !spirv.arm.tensor<1xf32>) -> !spirv.arm.tensor<1xf32> {\n"
                              "    spirv.ARM.GraphOutputs %arg0 : !spirv.arm.tensor<1xf32>\n"
                              "  }\n"
                              "}");
    graph = find(module, "spirv.ARM.Graph");
    b.setInsertionPoint(&graph->getRegion(0).front().back());
  }

  Operation *graph = nullptr;
};

} // namespace vexo::spirv::test

#endif // TESTS_SPIRV_OPTESTSUPPORT_H
