// Damaged files: every single-byte change and every truncation of a sample
// bytecode file is either read (and then verifies and prints without harm)
// or refused with a diagnostic. Nothing crashes, nothing is half-appended,
// and a read that reports an error never claims success.
#include "BytecodeTestUtils.h"

#include "vexo/IR/BuiltinTypes.h"
#include "vexo/IR/Verifier.h"

#include <gtest/gtest.h>

using namespace vexo;
using namespace vexo::bctest;
using namespace tarn;

namespace {

// A small module with a bit of everything: blocks with arguments, a use
// ahead of its definition, successors, properties in both forms, builtin
// attributes of several kinds and one stored as text.
std::string buildSampleFile(VEXOContext *context) {
  Builder b(context);
  Type i32 = b.getI32Type(), f32 = b.getF32Type();
  Location loc = FileLineColLoc::get(context, "m.vexo", 2, 3);
  Location fused = FusedLoc::get(context, {loc, FileLineColLoc::get(context, "m.vexo", 4, 1)}, b.getUnitAttr());

  auto create = [&](Block *block, StringRef name, TypeRange types, ValueRange operands,
                    ArrayRef<NamedAttribute> attrs, ArrayRef<Block *> successors, unsigned regions) {
    OperationState state(loc, name);
    state.addTypes(types);
    state.addOperands(operands);
    state.addAttributes(attrs);
    state.addSuccessors(successors);
    for (unsigned i = 0; i < regions; ++i)
      state.addRegion();
    Operation *op = Operation::create(state);
    if (block)
      block->push_back(op);
    return op;
  };

  ModuleOp module = ModuleOp::create(loc, "m");
  Operation *func = create(module.getBody(), "test.func", {}, {}, {}, {}, 1);
  func->setLoc(fused);
  Region &body = func->getRegion(0);
  auto *entry = new Block(), *exit = new Block();
  body.push_back(entry);
  body.push_back(exit);
  entry->addArgument(i32, loc);
  exit->addArgument(f32, fused);

  Operation *def = create(nullptr, "test.def", {i32},
                          {}, {b.getNamedAttr("dense", DenseElementsAttr::get(VectorType::get({2}, i32),
                                                                              ArrayRef<int32_t>({1, 2}))),
                               b.getNamedAttr("list", b.getArrayAttr({b.getF32FloatAttr(0.5f), b.getStringAttr("s")})),
                               b.getNamedAttr("type", b.getTypeAttr(b.getFunctionType({i32}, {f32})))},
                          {}, 0);
  create(entry, "test.use", {f32}, {def->getResult(0), entry->getArgument(0)}, {}, {}, 0);
  entry->push_back(def);
  Operation *props = create(entry, PropsOp::getOperationName(), {f32}, {def->getResult(0)}, {}, {}, 0);
  props->getProperties<PropsOp::Properties>() = {b.getI32IntegerAttr(4), {1, 0}, b.getDenseI32ArrayAttr({7})};
  Operation *dict = create(entry, DictPropsOp::getOperationName(), {}, {}, {}, {}, 0);
  dict->getProperties<DictPropsOp::Properties>().value = b.getBoolAttr(false);
  create(entry, "test.br", {}, {props->getResult(0)}, {}, {exit}, 0);
  create(exit, "test.return", {}, {exit->getArgument(0)}, {}, {}, 0);

  FailureOr<std::string> bytes = writeToString(module, kBytecodeCurrentVersion);
  module->destroy();
  EXPECT_TRUE(succeeded(bytes));
  return succeeded(bytes) ? *bytes : std::string();
}

class MutationChecker {
public:
  // Reads `bytes`; checks that the outcome agrees with the diagnostics and
  // that what was read can be verified, printed and destroyed.
  void check(const std::string &bytes, const std::string &what) {
    ctx.diagnostics.clear();
    Block block;
    LogicalResult result = readBytecodeFile(bytes, &block, ParserConfig(ctx.get()));
    bool reportedError = false;
    for (const CapturedDiagnostic &diag : ctx.diagnostics.getDiagnostics())
      reportedError |= diag.severity == DiagnosticSeverity::Error;
    if (failed(result)) {
      ++refused;
      EXPECT_TRUE(reportedError) << what << ": refused without a diagnostic";
      EXPECT_TRUE(block.empty()) << what << ": a refused file appended operations";
      return;
    }
    ++accepted;
    EXPECT_FALSE(reportedError) << what << ": read although an error was reported";
    for (Operation &op : block) {
      (void)verify(&op);
      std::string text;
      raw_string_ostream os(text);
      op.print(os, OpPrintingFlags().printGenericOpForm().enableDebugInfo());
    }
  }

  BytecodeTestContext ctx;
  unsigned accepted = 0, refused = 0;
};

TEST(BytecodeMutationTest, EveryTruncationIsRefused) {
  MutationChecker checker;
  std::string sample = buildSampleFile(checker.ctx.get());
  ASSERT_FALSE(sample.empty());
  for (size_t length = 0; length < sample.size(); ++length)
    checker.check(sample.substr(0, length), "truncated to " + std::to_string(length));
  // Every section is length-prefixed, so no prefix is a whole file.
  EXPECT_EQ(checker.accepted, 0u);
  checker.check(sample, "the whole file");
  EXPECT_EQ(checker.accepted, 1u);
}

TEST(BytecodeMutationTest, EverySingleByteChangeIsReadOrRefused) {
  MutationChecker checker;
  std::string sample = buildSampleFile(checker.ctx.get());
  ASSERT_FALSE(sample.empty());
  for (size_t position = 0; position < sample.size(); ++position) {
    std::string mutated = sample;
    for (unsigned value = 0; value < 256; ++value) {
      if (char(value) == sample[position])
        continue;
      mutated[position] = char(value);
      checker.check(mutated, "byte " + std::to_string(position) + " set to " + std::to_string(value));
      if (testing::Test::HasFailure())
        return;
    }
  }
  // Both outcomes occur: the test covers more than the header.
  EXPECT_GT(checker.accepted, 0u);
  EXPECT_GT(checker.refused, 0u);
}

} // namespace
