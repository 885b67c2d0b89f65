// Several threads sharing one context: parsing text and reading bytecode,
// one of them failing every other round (every valid input must still
// succeed, with no error of its own); each with a diagnostic handler of its
// own; and verifying, printing and writing one module at once. Under the
// thread sanitizer, as CI builds this test, all without a data race.
#include "spirv/SPIRVDialect.h"
#include "spirv/SPIRVOps.h"

#include "vexo/AsmParser/AsmParser.h"
#include "vexo/Bytecode/BytecodeReader.h"
#include "vexo/Bytecode/BytecodeWriter.h"
#include "vexo/IR/Block.h"
#include "vexo/IR/BuiltinAttributes.h"
#include "vexo/IR/BuiltinDialect.h"
#include "vexo/IR/Diagnostics.h"
#include "vexo/IR/DialectRegistry.h"
#include "vexo/IR/VEXOContext.h"
#include "vexo/IR/Verifier.h"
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

  // A thread that prints a module of its own, which each print verifies
  // again (its verified marks cleared first), until `printing` turns false;
  // `go` turns true once it has parsed the module.
  std::thread startPrinting(std::atomic<bool> &go, std::atomic<bool> &printing, std::atomic<unsigned> &failures) {
    return std::thread([this, &go, &printing, &failures] {
      Block block;
      if (tarn::failed(parseSourceString(kValidModule, &block, ParserConfig(&context))))
        ++failures;
      go = true;
      while (printing.load()) {
        block.front().walk([](Operation *op) { op->setKnownVerified(false); });
        std::string text;
        tarn::raw_string_ostream os(text);
        block.front().print(os);
      }
    });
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

// Each thread parses a faulty module of its own under a handler of its own,
// while another thread prints IR that it has not verified (the printer
// verifies it first, dropping what that verification says): every parse
// sees exactly its one error, from its own file.
TEST_F(SharedContextTest, EachThreadsHandlerTakesItsOwnDiagnostics) {
  constexpr unsigned kThreads = 8, kRounds = 25;
  std::atomic<bool> go{false}, parsing{true};
  std::atomic<unsigned> wrong{0};
  std::vector<std::thread> threads;
  for (unsigned t = 0; t < kThreads; ++t)
    threads.emplace_back([&, t] {
      std::string file = "bad" + std::to_string(t) + ".vexo";
      while (!go.load())
        std::this_thread::yield();
      for (unsigned round = 0; round < kRounds; ++round) {
        CapturingDiagnosticHandler capture(&context);
        Block block;
        bool failed = tarn::failed(parseSourceString(kInvalidModule, &block, ParserConfig(&context), file));
        const std::vector<CapturedDiagnostic> &diags = capture.getDiagnostics();
        if (!failed || diags.size() != 1 || diags[0].file != file || diags[0].line != 3 ||
            diags[0].message != "use of undeclared SSA value name")
          ++wrong;
      }
    });
  std::thread printer = startPrinting(go, parsing, wrong);
  for (std::thread &thread : threads)
    thread.join();
  parsing = false;
  printer.join();
  EXPECT_EQ(wrong.load(), 0u);
}

// A thread with no handler of its own: what it emits goes to a handler that
// another thread installed (here, around all of them), and never to the
// handler with which a printing thread drops its verification's
// diagnostics.
TEST_F(SharedContextTest, HandlerlessThreadsReportToOtherThreadsHandlers) {
  std::atomic<unsigned> reportedErrors{0};
  ScopedDiagnosticHandler count(&context, [&](Diagnostic &diag) {
    if (diag.getSeverity() == DiagnosticSeverity::Error)
      ++reportedErrors;
    return tarn::success();
  });
  constexpr unsigned kRounds = 100;
  std::atomic<bool> go{false}, parsing{true};
  std::atomic<unsigned> invalidSuccesses{0};
  std::thread parser([&] {
    while (!go.load())
      std::this_thread::yield();
    for (unsigned round = 0; round < kRounds; ++round) {
      Block block;
      if (tarn::succeeded(parseSourceString(kInvalidModule, &block, ParserConfig(&context), "bad.vexo")))
        ++invalidSuccesses;
    }
  });
  std::thread printer = startPrinting(go, parsing, invalidSuccesses);
  parser.join();
  parsing = false;
  printer.join();
  EXPECT_EQ(invalidSuccesses.load(), 0u);
  EXPECT_EQ(reportedErrors.load(), kRounds);
}

// A handler that a thread left registered when it ended still belongs to
// that thread alone: threads started after it, which may be given its
// thread id again, report to the handler around them, never to it.
TEST_F(SharedContextTest, AHandlerLeftByAnEndedThreadTakesNoLaterThreadsDiagnostics) {
  std::atomic<unsigned> toAll{0}, toEnded{0};
  ScopedDiagnosticHandler all(&context, [&](Diagnostic &) {
    ++toAll;
    return tarn::success();
  });
  DiagnosticEngine::HandlerID left = 0;
  std::thread::id endedID;
  std::thread ended([&] {
    endedID = std::this_thread::get_id();
    left = context.getDiagEngine().registerHandler(
        [&](Diagnostic &) {
          ++toEnded;
          return tarn::success();
        },
        DiagnosticEngine::HandlerThreads::OwnOnly);
  });
  ended.join();
  constexpr unsigned kLaterThreads = 16;
  unsigned reusedIDs = 0;
  for (unsigned t = 0; t < kLaterThreads; ++t) {
    std::thread later([&] {
      if (std::this_thread::get_id() == endedID)
        ++reusedIDs;
      emitError(UnknownLoc::get(&context)) << "from a later thread";
    });
    later.join();
  }
  context.getDiagEngine().eraseHandler(left);
  EXPECT_EQ(toEnded.load(), 0u) << reusedIDs << " later threads had the ended thread's id";
  EXPECT_EQ(toAll.load(), kLaterThreads);
}

// Parsing an attribute at the start of a text holds back its diagnostics
// until it knows whether they are errors of the attribute: another thread's
// errors, emitted meanwhile, are none of them.
TEST_F(SharedContextTest, AttributeParsesHoldOnlyTheirOwnThreadsErrors) {
  std::atomic<unsigned> reportedErrors{0};
  ScopedDiagnosticHandler count(&context, [&](Diagnostic &diag) {
    if (diag.getSeverity() == DiagnosticSeverity::Error)
      ++reportedErrors;
    return tarn::success();
  });
  std::atomic<bool> parsing{true};
  std::thread emitter([&] {
    Location loc = FileLineColLoc::get(&context, "other.vexo", 1, 1);
    while (parsing.load())
      emitError(loc) << "another thread's error";
  });
  // Parses until the other thread has reported a good number of errors.
  unsigned failures = 0, rounds = 0;
  for (; rounds < 2000 || (reportedErrors.load() < 20000 && rounds < 2000000); ++rounds) {
    size_t numRead = 0;
    if (!parseAttribute("7 : i32 and more", &context, &numRead) || numRead != 7)
      ++failures;
  }
  parsing = false;
  emitter.join();
  EXPECT_EQ(failures, 0u);
  EXPECT_GE(reportedErrors.load(), 20000u);
}

// A module of several functions with chains of ops in one block (which the
// verifier orders by their position) and a branch to a second block.
std::string readOnlyModule() {
  std::string text = "spirv.module Logical GLSL450 {\n";
  for (int f = 0; f < 4; ++f) {
    text += "  spirv.func @f" + std::to_string(f) + "(%a: i32, %b: i32) -> i32 \"None\" {\n";
    std::string previous = "%a";
    for (int i = 0; i < 60; ++i) {
      std::string name = "%v" + std::to_string(i);
      text += "    " + name + " = spirv." + (i % 2 ? "IAdd " : "IMul ") + previous + ", %b : i32\n";
      previous = name;
    }
    text += "    spirv.Branch ^bb1\n  ^bb1:\n";
    text += "    %r = spirv.ISub " + previous + ", %v0 : i32\n    spirv.ReturnValue %r : i32\n  }\n";
  }
  return text + "}\n";
}

// Verification, printing (the default flags, which verify first, and the
// generic form) and bytecode writing of one module that nothing changes are
// safe from several threads at once. Each round reads a freshly parsed
// module, so that the threads race to set its first verified marks and op
// numbering; every thread's text and bytes equal what one thread alone
// makes of another copy.
TEST_F(SharedContextTest, ThreadsVerifyPrintAndWriteOneModuleAtOnce) {
  std::string text = readOnlyModule();
  std::string expectedCustom, expectedGeneric, expectedBytes;
  {
    Block block;
    ASSERT_TRUE(tarn::succeeded(parseSourceString(text, &block, ParserConfig(&context))));
    ASSERT_TRUE(tarn::succeeded(verify(&block.front())));
    tarn::raw_string_ostream custom(expectedCustom), generic(expectedGeneric), bytes(expectedBytes);
    block.front().print(custom);
    block.front().print(generic, OpPrintingFlags().printGenericOpForm());
    ASSERT_TRUE(tarn::succeeded(writeBytecodeToFile(&block, bytes)));
    bytes.flush();
  }
  ASSERT_NE(expectedCustom, expectedGeneric);

  constexpr unsigned kThreads = 6, kRounds = 10;
  std::atomic<unsigned> mismatches{0};
  for (unsigned round = 0; round < kRounds; ++round) {
    Block block;
    ASSERT_TRUE(tarn::succeeded(parseSourceString(text, &block, ParserConfig(&context))));
    std::atomic<bool> go{false};
    std::vector<std::thread> threads;
    for (unsigned t = 0; t < kThreads; ++t)
      threads.emplace_back([&, t] {
        while (!go.load())
          std::this_thread::yield();
        // The threads start with different steps, so that each step meets
        // the others while the module is still fresh.
        for (unsigned step = 0; step < 4; ++step) {
          std::string out;
          tarn::raw_string_ostream os(out);
          switch ((step + t) % 4) {
          case 0:
            if (tarn::failed(verify(&block.front())))
              ++mismatches;
            continue;
          case 1:
            block.front().print(os);
            if (out != expectedCustom)
              ++mismatches;
            continue;
          case 2:
            block.front().print(os, OpPrintingFlags().printGenericOpForm());
            if (out != expectedGeneric)
              ++mismatches;
            continue;
          default:
            if (tarn::failed(writeBytecodeToFile(&block, os)))
              ++mismatches;
            os.flush();
            if (out != expectedBytes)
              ++mismatches;
          }
        }
      });
    go = true;
    for (std::thread &thread : threads)
      thread.join();
  }
  EXPECT_EQ(mismatches.load(), 0u);
}

// Threads verifying one module whose function returns a value it does not
// declare, below a fault of its body: the verification of each reports the
// returns' fault alone, to its own handler, as the function's check of its
// returns comes before its body.
TEST_F(SharedContextTest, ThreadsVerifyingOneBrokenModuleEachReportItsFirstFault) {
  constexpr const char *kBrokenModule = R"(spirv.module Logical GLSL450 {
  spirv.func @f() "None" {
    %0 = "spirv.Constant"() : () -> i32
    spirv.ReturnValue %0 : i32
  }
}
)";
  Block block;
  ASSERT_TRUE(tarn::succeeded(parseSourceString(kBrokenModule, &block, ParserConfig(&context), "broken.vexo")));
  constexpr unsigned kThreads = 6, kRounds = 20;
  std::atomic<bool> go{false};
  std::atomic<unsigned> wrong{0};
  std::vector<std::thread> threads;
  for (unsigned t = 0; t < kThreads; ++t)
    threads.emplace_back([&] {
      while (!go.load())
        std::this_thread::yield();
      for (unsigned round = 0; round < kRounds; ++round) {
        CapturingDiagnosticHandler capture(&context);
        bool failed = tarn::failed(verify(&block.front()));
        const std::vector<CapturedDiagnostic> &diags = capture.getDiagnostics();
        if (!failed || diags.size() != 1 || diags[0].line != 4 ||
            diags[0].message != "'spirv.ReturnValue' op returns 1 value but enclosing function requires 0 results")
          ++wrong;
      }
    });
  go = true;
  for (std::thread &thread : threads)
    thread.join();
  EXPECT_EQ(wrong.load(), 0u);
}

} // namespace
