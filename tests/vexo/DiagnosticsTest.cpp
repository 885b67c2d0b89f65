// Diagnostics: severity, location, text and notes; handler order; the op
// prefix only from emitOpError; rendering of streamed handles.
#include "TestDialect.h"

#include "tarn/SourceMgr.h"
#include "tarn/raw_ostream.h"

#include <gtest/gtest.h>

using namespace vexo;

namespace {

class DiagnosticsTest : public ::testing::Test {
protected:
  DiagnosticsTest() { context.loadDialect<test::TestDialect>(); }
  VEXOContext context;
  Builder b{&context};
  Location file = FileLineColLoc::get(&context, "f.ir", 3, 5);
};

tarn::LogicalResult failingHook(Location loc) { return emitError(loc) << "hook failed"; }

TEST_F(DiagnosticsTest, SeverityLocationTextAndNotes) {
  CapturingDiagnosticHandler handler(&context);
  {
    InFlightDiagnostic diag = emitError(file) << "bad " << b.getI32Type() << " and " << b.getI32IntegerAttr(1);
    diag.attachNote(FileLineColLoc::get(&context, "f.ir", 1, 1)) << "declared here";
    EXPECT_TRUE(handler.getDiagnostics().empty()); // reported when it dies
  }
  emitWarning(file) << "careful";
  emitRemark(file) << 42 << ' ' << -7;
  ASSERT_EQ(handler.getDiagnostics().size(), 3u);
  const CapturedDiagnostic &error = handler.getDiagnostics()[0];
  EXPECT_EQ(error.severity, DiagnosticSeverity::Error);
  EXPECT_EQ(error.file, "f.ir");
  EXPECT_EQ(error.line, 3u);
  EXPECT_EQ(error.column, 5u);
  EXPECT_EQ(error.message, "bad 'i32' and 1 : i32");
  ASSERT_EQ(error.notes.size(), 1u);
  EXPECT_EQ(error.notes[0].severity, DiagnosticSeverity::Note);
  EXPECT_EQ(error.notes[0].line, 1u);
  EXPECT_EQ(error.notes[0].message, "declared here");
  EXPECT_EQ(handler.getDiagnostics()[1].severity, DiagnosticSeverity::Warning);
  EXPECT_EQ(handler.getDiagnostics()[2].message, "42 -7");
}

TEST_F(DiagnosticsTest, ReportedOnceAndConvertsToFailure) {
  CapturingDiagnosticHandler handler(&context);
  EXPECT_TRUE(tarn::failed(failingHook(file)));
  InFlightDiagnostic diag = emitError(file) << "first";
  diag.report();
  diag << " ignored";
  diag.attachNote() << "late note, dropped";
  diag.report();
  EXPECT_FALSE(diag.isActive());
  InFlightDiagnostic dropped = emitError(file) << "dropped";
  dropped.abandon();
  dropped.attachNote(file) << "note of a dropped error";
  tarn::ParseResult parse = emitError(file) << "as parse result";
  EXPECT_TRUE(bool(parse));
  tarn::FailureOr<int> value = emitError(file) << "as failure-or";
  EXPECT_TRUE(tarn::failed(value));
  EXPECT_EQ(handler.getMessages(),
            (std::vector<std::string>{"hook failed", "first", "as parse result", "as failure-or"}));
  EXPECT_TRUE(handler.getDiagnostics()[1].notes.empty());
}

TEST_F(DiagnosticsTest, LastRegisteredHandlerRunsFirst) {
  std::vector<std::string> order;
  ScopedDiagnosticHandler outer(&context, [&](Diagnostic &) {
    order.push_back("outer");
    return tarn::success();
  });
  {
    ScopedDiagnosticHandler inner(&context, [&](Diagnostic &) {
      order.push_back("inner");
      return tarn::failure(); // passes it on
    });
    emitError(file) << "x";
  }
  emitError(file) << "y";
  EXPECT_EQ(order, (std::vector<std::string>{"inner", "outer", "outer"}));
}

TEST_F(DiagnosticsTest, OnlyEmitOpErrorAddsThePrefix) {
  ModuleOp module = ModuleOp::create(file);
  CapturingDiagnosticHandler handler(&context);
  module->emitOpError() << "needs " << module->getName();
  module->emitError() << "plain";
  module->emitOpError("with text").report();
  emitError(module->getLoc()) << *module.getOperation();
  EXPECT_EQ(handler.getMessages(), (std::vector<std::string>{"'builtin.module' op needs builtin.module", "plain",
                                                             "'builtin.module' op with text", "builtin.module"}));
  module->erase();
}

TEST_F(DiagnosticsTest, NullHandlesRenderAsMarkers) {
  CapturingDiagnosticHandler handler(&context);
  emitError(file) << Type() << " " << Attribute();
  EXPECT_EQ(handler.getMessages(), std::vector<std::string>{"<<NULL TYPE>> <<NULL ATTRIBUTE>>"});
}

TEST_F(DiagnosticsTest, SourceManagerHandlerPrintsLineAndCaret) {
  tarn::SourceMgr sourceMgr;
  sourceMgr.AddNewSourceBuffer("first line\n  second line\n", "input.ir");
  std::string out;
  tarn::raw_string_ostream os(out);
  SourceMgrDiagnosticHandler handler(sourceMgr, &context, os);
  emitError(FileLineColLoc::get(&context, "input.ir", 2, 3)) << "unexpected word";
  EXPECT_EQ(out.rfind("input.ir:2:3: error: unexpected word\n", 0), 0u) << out;
  EXPECT_NE(out.find("  second line\n"), std::string::npos) << out;
  EXPECT_NE(out.find("  ^"), std::string::npos) << out;
  out.clear();
  emitError(UnknownLoc::get(&context)) << "nowhere";
  EXPECT_EQ(out, "<unknown>: error: nowhere\n");
}

} // namespace
