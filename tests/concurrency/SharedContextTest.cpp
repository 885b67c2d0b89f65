// Several threads parsing text and reading bytecode into one shared context,
// one of them failing every other round: every valid input must still
// succeed, with no error of its own, and (under the thread sanitizer, as CI
// builds this test) without a data race.
#include "spirv/SPIRVDialect.h"
#include "spirv/SPIRVOps.h"

#include "vexo/Bytecode/BytecodeReader.h"
#include "vexo/Bytecode/BytecodeWriter.h"
#include "vexo/IR/Block.h"
#include "vexo/IR/BuiltinDialect.h"
#include "vexo/IR/Diagnostics.h"
#include "vexo/IR/DialectRegistry.h"
#include "vexo/IR/VEXOContext.h"
#include "vexo/Dialect/UB/UBOps.h"
#include "vexo/Parser/Parser.h"

#include "tarn/raw_ostream.h"

#include <gtest/gtest.h>

#include <atomic>
#include <string>
#include <thread>
#include <vector>

using namespace vexo;

namespace {

constexpr const char *kValidModule = R"(spirv.module Logical GLSL450 {
  spirv.GlobalVariable @var : !spirv.ptr<f32, Private>
  spirv.func @f(%a: i32, %b: i32) -> i32 "None" {
    %0 = spirv.IAdd %a, %b : i32
    %1 = spirv.Constant 7 : i32
    %2 = spirv.IMul %0, %1 : i32
    spirv.ReturnValue %2 : i32
  }
}
)";

constexpr const char *kInvalidModule = R"(spirv.module Logical GLSL450 {
  spirv.func @f(%a: i32) -> i32 "None" {
    %0 = spirv.IAdd %a, %undefined : i32
    spirv.ReturnValue %0 : i32
  }
}
)";

// One context for all threads, with the dialects of the modules loaded
// before any thread starts.
class SharedContextTest : public ::testing::Test {
protected:
  SharedContextTest() : context(makeRegistry()) {
    for (tarn::StringRef name : context.getDialectRegistry().getDialectNames())
      context.getOrLoadDialect(name);
  }
  static DialectRegistry makeRegistry() {
    DialectRegistry registry;
    registry.insert<BuiltinDialect, ub::UBDialect, spirv::SPIRVDialect>();
    return registry;
  }

  VEXOContext context;
};

TEST_F(SharedContextTest, ConcurrentParsesCountOnlyTheirOwnErrors) {
  // One handler for the whole context takes every thread's diagnostics.
  std::atomic<unsigned> reportedErrors{0};
  ScopedDiagnosticHandler swallow(&context, [&](Diagnostic &diag) {
    if (diag.getSeverity() == DiagnosticSeverity::Error)
      ++reportedErrors;
    return tarn::success();
  });

  std::string bytecode;
  {
    Block block;
    ASSERT_TRUE(tarn::succeeded(parseSourceString(kValidModule, &block, ParserConfig(&context))));
    tarn::raw_string_ostream os(bytecode);
    ASSERT_TRUE(tarn::succeeded(writeBytecodeToFile(&block, os)));
    os.flush();
  }

  constexpr unsigned kThreads = 8, kRounds = 40;
  std::atomic<unsigned> validFailures{0}, invalidSuccesses{0};
  std::vector<std::thread> threads;
  for (unsigned t = 0; t < kThreads; ++t)
    threads.emplace_back([&, t] {
      for (unsigned round = 0; round < kRounds; ++round) {
        Block block;
        ParserConfig config(&context);
        if (t == 0 && round % 2 == 0) {
          if (tarn::succeeded(parseSourceString(kInvalidModule, &block, config, "bad.vexo")))
            ++invalidSuccesses;
          continue;
        }
        bool ok = round % 3 == 0 ? tarn::succeeded(readBytecodeFile(bytecode, &block, config, "good.vbc"))
                                 : tarn::succeeded(parseSourceString(kValidModule, &block, config, "good.vexo"));
        if (!ok || block.empty())
          ++validFailures;
      }
    });
  for (std::thread &thread : threads)
    thread.join();

  EXPECT_EQ(validFailures.load(), 0u);
  EXPECT_EQ(invalidSuccesses.load(), 0u);
  // Only the invalid module reported errors: one each time it was parsed.
  EXPECT_EQ(reportedErrors.load(), kRounds / 2);
}

// The dialect's ops are registered when first used: threads that start on
// a freshly loaded context race to register the same ops, while others list
// them and look them up by TypeID. Every parse must succeed and every op be
// registered once.
TEST_F(SharedContextTest, OpsRegisteredOnFirstUseFromManyThreadsAtOnce) {

  constexpr unsigned kThreads = 8;
  std::atomic<bool> go{false};
  std::atomic<unsigned> failures{0};
  std::vector<std::thread> threads;
  for (unsigned t = 0; t < kThreads; ++t)
    threads.emplace_back([&, t] {
      while (!go.load())
        std::this_thread::yield();
      if (t == 0) {
        if (!RegisteredOperationName::lookup(TypeID::get<spirv::IMulOp>(), &context))
          ++failures;
        return;
      }
      if (t == 1) {
        if (context.getRegisteredOperations().empty())
          ++failures;
        return;
      }
      Block block;
      if (tarn::failed(parseSourceString(kValidModule, &block, ParserConfig(&context), "good.vexo")) || block.empty())
        ++failures;
    });
  go = true;
  for (std::thread &thread : threads)
    thread.join();

  EXPECT_EQ(failures.load(), 0u);
  std::vector<RegisteredOperationName> ops = context.getRegisteredOperations();
  for (size_t i = 1; i < ops.size(); ++i)
    EXPECT_NE(ops[i - 1].getStringRef(), ops[i].getStringRef());
  EXPECT_EQ(RegisteredOperationName::lookup("spirv.IAdd", &context)->getTypeID(), TypeID::get<spirv::IAddOp>());
}

} // namespace
