// A test fixture that builds operations at the end of a function body, before
// its return, inside a module of a given addressing and memory model, with
// values of any type to use as operands.
#ifndef TESTS_SPIRV_MODELFUNCTIONFIXTURE_H
#define TESTS_SPIRV_MODELFUNCTIONFIXTURE_H

#include "ConstraintTestSupport.h"

#include "spirv/SPIRVOps.h"

#include "vexo/IR/Builders.h"

#include "tarn/StringRef.h"

#include <string>
#include <vector>

namespace vexo::spirv::test {

class ModelFunctionFixture : public IRFixture<> {
protected:
  // `models` is the module's header after its name: "Logical GLSL450".
  explicit ModelFunctionFixture(const std::string &models) : b(getContext()) {
    Operation *module = parse("spirv.module " + models + " {\n"
                              "  spirv.func @f() \"None\" {\n"
                              "    spirv.Return\n"
                              "  }\n"
                              "}");
    auto function = tarn::cast<FuncOp>(find(module, "spirv.func"));
    b.setInsertionPoint(&function.getBody().front().back());
  }

  Location loc() { return UnknownLoc::get(getContext()); }
  // A value of the type written as `text`, defined before the insertion point.
  Value value(const std::string &text) { return UndefOp::create(b, loc(), type(text)).getResult(); }
  static std::vector<Value> values(OperandRange range) { return std::vector<Value>(range.begin(), range.end()); }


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

  OpBuilder b;
};

} // namespace vexo::spirv::test

#endif // TESTS_SPIRV_MODELFUNCTIONFIXTURE_H
