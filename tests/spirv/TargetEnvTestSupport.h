// Shared by the target-environment, ABI-attribute and dialect-hook tests: a
// context with the builtin, SPIR-V and ub dialects loaded (unregistered
// operations allowed), with the errors it reports captured, and helpers that
// read attributes and operations from text and print attributes.
#ifndef TESTS_SPIRV_TARGETENVTESTSUPPORT_H
#define TESTS_SPIRV_TARGETENVTESTSUPPORT_H

#include "spirv/SPIRVAttributes.h"
#include "spirv/SPIRVDialect.h"
#include "spirv/TargetAndABI.h"

#include "vexo/Dialect/UB/UBOps.h"
#include "vexo/IR/Builders.h"
#include "vexo/IR/BuiltinDialect.h"
#include "vexo/IR/BuiltinOps.h"
#include "vexo/IR/Diagnostics.h"
#include "vexo/IR/Location.h"
#include "vexo/IR/Operation.h"
#include "vexo/IR/VEXOContext.h"
#include "vexo/Parser/Parser.h"

#include "tarn/raw_ostream.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace vexo::spirv::test {

class TargetEnvFixture : public ::testing::Test {
protected:
  TargetEnvFixture() : diagnostics(&context) {
    context.loadDialect<BuiltinDialect, SPIRVDialect, ub::UBDialect>();
    context.allowUnregisteredDialects();
    top = ModuleOp::create(UnknownLoc::get(&context));
  }
  ~TargetEnvFixture() override { top.getOperation()->erase(); }

  // The attribute written as `text` (null when it does not parse).
  Attribute parseAttr(const std::string &text) {
    Operation *op = parseOps("\"test.holder\"() {value = " + text + "} : () -> ()");
    return op ? op->getAttr("value") : Attribute();
  }

  // Parses `text` into the top-level module, replacing what it held; the
  // first operation read, or null on failure.
  Operation *parseOps(const std::string &text) {
    diagnostics.clear();
    Block &body = *top.getBody();
    while (!body.empty())
      body.front().erase();
    if (tarn::failed(parseSourceString(text, &body, ParserConfig(&context), "t.vexo")) || body.empty())
      return nullptr;
    return &body.front();
  }

  // The first operation named `name` inside what `parseOps` read.
  Operation *find(tarn::StringRef name) {
    Operation *found = nullptr;
    top.getOperation()->walk([&](Operation *op) {
      if (!found && op->getName().getStringRef() == name)
        found = op;
    });
    return found;
  }

  std::vector<std::string> errors() const {
    std::vector<std::string> messages;
    for (const CapturedDiagnostic &diag : diagnostics.getDiagnostics())
      if (diag.severity == DiagnosticSeverity::Error)
        messages.push_back(diag.message);
    return messages;
  }

  static std::string print(Attribute attr) {
    std::string text;
    tarn::raw_string_ostream os(text);
    attr.print(os);
    os.flush();
    return text;
  }

  IntegerAttr i32(int64_t value) { return b.getI32IntegerAttr(int32_t(value)); }
  IntegerAttr i64(int64_t value) { return b.getI64IntegerAttr(value); }
  ArrayAttr array(tarn::ArrayRef<Attribute> elements) { return b.getArrayAttr(elements); }
  StringAttr str(tarn::StringRef text) { return b.getStringAttr(text); }

  // A diagnostic callback at an unknown location, as checked construction
  // takes.
  auto errorAtUnknown() {
    return [this]() { return emitError(UnknownLoc::get(&context)); };
  }

  VEXOContext context;
  CapturingDiagnosticHandler diagnostics;
  Builder b{&context};
  ModuleOp top;
};

} // namespace vexo::spirv::test

#endif
