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
  Location loc = FileLineColLoc::get(context, "m", 2, 3);
  Location fused = FusedLoc::get(context, {loc, FileLineColLoc::get(context, "m", 4, 1)}, b.getUnitAttr());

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
  Operation *func = create(module.getBody(), "t.func", {}, {}, {}, {}, 1);
  func->setLoc(fused);
  Region &body = func->getRegion(0);
  auto *entry = new Block(), *exit = new Block();
  body.push_back(entry);
  body.push_back(exit);
  entry->addArgument(i32, loc);
  exit->addArgument(f32, fused);

  Operation *def = create(nullptr, "t.def", {i32},
                          {}, {b.getNamedAttr("d", DenseElementsAttr::get(VectorType::get({2}, i32),
                                                                              ArrayRef<int32_t>({1, 2}))),
                               b.getNamedAttr("l", b.getArrayAttr({b.getF32FloatAttr(0.5f), b.getStringAttr("s")})),
                               b.getNamedAttr("t", b.getTypeAttr(b.getFunctionType({i32}, {f32})))},
                          {}, 0);
  create(entry, "t.use", {f32}, {def->getResult(0), entry->getArgument(0)}, {}, {}, 0);
  entry->push_back(def);
  Operation *props = create(entry, PropsOp::getOperationName(), {f32}, {def->getResult(0)}, {}, {}, 0);
  props->getProperties<PropsOp::Properties>() = {b.getI32IntegerAttr(4), {1, 0}, b.getDenseI32ArrayAttr({7})};
  Operation *dict = create(entry, DictPropsOp::getOperationName(), {}, {}, {}, {}, 0);
  dict->getProperties<DictPropsOp::Properties>().value = b.getBoolAttr(false);
  create(entry, "t.br", {}, {props->getResult(0)}, {}, {exit}, 0);
  create(exit, "t.ret", {}, {exit->getArgument(0)}, {}, {}, 0);

  FailureOr<std::string> bytes = writeToString(module, kBytecodeCurrentVersion);
  module->destroy();
  EXPECT_TRUE(succeeded(bytes));
  return succeeded(bytes) ? *bytes : std::string();
}

// Reads damaged files in one context; counts the errors reported instead of
// keeping them, since most of the many reads fail.
class MutationChecker {
public:
  MutationChecker()
      : errorCounter(ctx.get(), [this](Diagnostic &diag) {
          errors += diag.getSeverity() == DiagnosticSeverity::Error;
          return success();
        }) {}

  // Reads `bytes`; checks that the outcome agrees with the diagnostics and
  // that what was read can be verified, printed and destroyed. `describe`
  // names the damage in a failure message.
  template <typename DescribeFn> void check(const std::string &bytes, DescribeFn describe) {
    errors = 0;
    Block block;
    LogicalResult result = readBytecodeFile(bytes, &block, ParserConfig(ctx.get()));
    if (failed(result)) {
      ++refused;
      if (errors == 0)
        ADD_FAILURE() << describe() << ": refused without a diagnostic";
      if (!block.empty())
        ADD_FAILURE() << describe() << ": a refused file appended operations";
      return;
    }
    ++accepted;
    if (errors != 0)
      ADD_FAILURE() << describe() << ": read although an error was reported";
    for (Operation &op : block) {
      bool verified = succeeded(verify(&op));
      raw_null_ostream os;
      op.print(os, OpPrintingFlags().printGenericOpForm(!verified).enableDebugInfo());
    }
  }

  BytecodeTestContext ctx;
  ScopedDiagnosticHandler errorCounter;
  unsigned errors = 0;
  unsigned accepted = 0, refused = 0;
};

TEST(BytecodeMutationTest, EveryTruncationIsRefused) {
  MutationChecker checker;
  std::string sample = buildSampleFile(checker.ctx.get());
  ASSERT_FALSE(sample.empty());
  for (size_t length = 0; length < sample.size(); ++length)
    checker.check(sample.substr(0, length), [&] { return "truncated to " + std::to_string(length); });
  // Every section is length-prefixed, so no prefix is a whole file.
  EXPECT_EQ(checker.accepted, 0u);
  checker.check(sample, [] { return std::string("the whole file"); });
  EXPECT_EQ(checker.accepted, 1u);
}

// Positions are split into shards, one test each, so that a parallel test
// run spreads them; together they cover every byte.
constexpr unsigned kNumShards = 4;

class BytecodeMutationShardTest : public testing::TestWithParam<unsigned> {};

TEST_P(BytecodeMutationShardTest, EverySingleByteChangeIsReadOrRefused) {
  MutationChecker checker;
  std::string sample = buildSampleFile(checker.ctx.get());
  ASSERT_FALSE(sample.empty());
  for (size_t position = GetParam(); position < sample.size(); position += kNumShards) {
    std::string mutated = sample;
    for (unsigned value = 0; value < 256; ++value) {
      if (char(value) == sample[position])
        continue;
      mutated[position] = char(value);
      checker.check(mutated, [&] { return "byte " + std::to_string(position) + " set to " + std::to_string(value); });
      if (testing::Test::HasFailure())
        return;
    }
  }
  // Both outcomes occur: the shard covers more than the header.
  EXPECT_GT(checker.accepted, 0u);
  EXPECT_GT(checker.refused, 0u);
}

INSTANTIATE_TEST_SUITE_P(Shards, BytecodeMutationShardTest, testing::Range(0u, kNumShards));

} // namespace
