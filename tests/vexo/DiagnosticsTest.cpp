// Diagnostics: severity, location, text and notes; handler order, by thread
// too; the op
// prefix only from emitOpError; rendering of streamed handles; checking
// diagnostics against the expectations written in a source text.
#include "TestDialect.h"

#include "vexo/Parser/Parser.h"

#include "tarn/MemoryBuffer.h"
#include "tarn/SourceMgr.h"
#include "tarn/raw_ostream.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <future>
#include <thread>
#include <unistd.h>

using namespace vexo;

namespace {

// Each test gets its own context, so handlers and loaded dialects don't carry over. `b` and `file`
// are built from `context`, so it has to stay declared before them: members are initialised in
// declaration order and destroyed in reverse.
class DiagnosticsTest : public ::testing::Test {
protected:
  DiagnosticsTest() { context.loadDialect<test::TestDialect>(); }
  VEXOContext context;
  Builder b{&context};
  Location file = FileLineColLoc::get(&context, "f.ir", 3, 5);
};

// The streamed diagnostic itself is the return value: it converts to a failed result, and the
// message has reached the handlers by the time the caller looks at that result.
tarn::LogicalResult failingHook(Location loc) { return emitError(loc) << "hook failed"; }

TEST_F(DiagnosticsTest, SeverityLocationTextAndNotes) {
  CapturingDiagnosticHandler handler(&context);
  {
    // Keeping the diagnostic in a named variable holds it open past this statement, so a note can
    // still be attached. The closing brace of the block reports it, ahead of the warning and the
    // remark below.
    InFlightDiagnostic diag = emitError(file) << "bad " << b.getI32Type() << " and " << b.getI32IntegerAttr(1);
    diag.attachNote(FileLineColLoc::get(&context, "f.ir", 1, 1)) << "declared here";
    EXPECT_TRUE(handler.getDiagnostics().empty()); // reported when it dies
  }
  emitWarning(file) << "careful";
  // The space is streamed as a character, not as its integer code, which gives "42 -7".
  emitRemark(file) << 42 << ' ' << -7;
  ASSERT_EQ(handler.getDiagnostics().size(), 3u);
  // The reference points into the handler's own list, so nothing more may be emitted while it is
  // in use.
  const CapturedDiagnostic &error = handler.getDiagnostics()[0];
  EXPECT_EQ(error.severity, DiagnosticSeverity::Error);
  EXPECT_EQ(error.file, "f.ir");
  EXPECT_EQ(error.line, 3u);
  EXPECT_EQ(error.column, 5u);
  // A streamed type is put in quotes, while an attribute is printed bare with its type after the
  // value.
  EXPECT_EQ(error.message, "bad 'i32' and 1 : i32");
  ASSERT_EQ(error.notes.size(), 1u);
  EXPECT_EQ(error.notes[0].severity, DiagnosticSeverity::Note);
  EXPECT_EQ(error.notes[0].line, 1u);
  EXPECT_EQ(error.notes[0].message, "declared here");
  EXPECT_EQ(handler.getDiagnostics()[1].severity, DiagnosticSeverity::Warning);
  EXPECT_EQ(handler.getDiagnostics()[2].message, "42 -7");
}

// Five errors are started under this handler and four arrive: the abandoned one is missing, and
// reporting "first" a second time adds nothing.
TEST_F(DiagnosticsTest, ReportedOnceAndConvertsToFailure) {
  CapturingDiagnosticHandler handler(&context);
  EXPECT_TRUE(tarn::failed(failingHook(file)));
  InFlightDiagnostic diag = emitError(file) << "first";
  // An explicit report() sends the diagnostic at once and makes it inactive. The text, the note,
  // the second report() and the destructor that follow have no further effect.
  diag.report();
  diag << " ignored";
  diag.attachNote() << "late note, dropped";
  diag.report();
  EXPECT_FALSE(diag.isActive());
  InFlightDiagnostic dropped = emitError(file) << "dropped";
  // abandon() drops the error without reporting it, and a note attached afterwards must neither
  // revive it nor be reported by itself.
  dropped.abandon();
  dropped.attachNote(file) << "note of a dropped error";
  tarn::ParseResult parse = emitError(file) << "as parse result";
  // A ParseResult is true when parsing failed, the reverse of the usual reading of a bool.
  EXPECT_TRUE(bool(parse));
  tarn::FailureOr<int> value = emitError(file) << "as failure-or";
  EXPECT_TRUE(tarn::failed(value));
  EXPECT_EQ(handler.getMessages(),
            (std::vector<std::string>{"hook failed", "first", "as parse result", "as failure-or"}));
  // Index 1 is "first", whose note came after report() and so must not show up in the captured
  // copy.
  EXPECT_TRUE(handler.getDiagnostics()[1].notes.empty());
}

TEST_F(DiagnosticsTest, LastRegisteredHandlerRunsFirst) {
  std::vector<std::string> order;
  // Returning success marks the diagnostic as handled, which ends the walk through the handlers.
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
  // "x" yields "inner" and then "outer", because inner declines it. "y" yields a single "outer",
  // because inner was unregistered at the end of its block.
  EXPECT_EQ(order, (std::vector<std::string>{"inner", "outer", "outer"}));
}

// A diagnostic goes to the handlers of the thread that emits it first, even
// past newer handlers of another thread; one they leave unhandled goes on to
// the other threads' handlers, save those for their own thread only.
TEST_F(DiagnosticsTest, HandlersTakeTheirOwnThreadsDiagnosticsFirst) {
  // Handlers run one at a time, under the engine's lock.
  std::vector<std::string> seen;
  // Builds a handler that logs "name: text" and then either takes the diagnostic or passes it on,
  // as `handles` says. `name` and `handles` are captured by value because the returned lambda
  // outlives this call; `seen` is shared by reference.
  auto record = [&seen](std::string name, bool handles) {
    return [&seen, name, handles](Diagnostic &diag) {
      seen.push_back(name + ": " + diag.str());
      return tarn::success(handles);
    };
  };
  using HandlerThreads = ScopedDiagnosticHandler::HandlerThreads;
  // The two promises fix the interleaving: "a" is not emitted until the worker's handlers are
  // registered, and the worker does not emit until both handlers of the main thread are in place.
  std::promise<void> registered, mainReady;
  std::thread worker([&] {
    ScopedDiagnosticHandler all(&context, record("worker", true));
    // Newer than `all`, so it comes first for the worker's own diagnostic, but it is passed over
    // for "a" and "b", which come from the main thread.
    ScopedDiagnosticHandler own(&context, record("worker own", true), HandlerThreads::OwnOnly);
    registered.set_value();
    mainReady.get_future().wait();
    emitError(file) << "from the worker";
  });
  registered.get_future().wait();
  // The main thread has no handler yet, so this falls through to the worker's general handler and
  // is logged as "worker: a".
  emitError(file) << "a";
  // Runs first for "b" as the emitting thread's own handler, then declines, so "worker: b"
  // follows.
  ScopedDiagnosticHandler declines(&context, record("main declines", false));
  emitError(file) << "b";
  {
    // At this point the newest handler of all, yet the worker's diagnostic must still go to
    // "worker own" first and stop there.
    ScopedDiagnosticHandler handles(&context, record("main", true));
    mainReady.set_value();
    // Joining destroys the worker's handlers and makes its entry in `seen` visible here, so "c"
    // can reach none but the main thread's handlers. The newer of those takes it, and "main
    // declines" does not see it.
    worker.join();
    emitError(file) << "c";
  }
  EXPECT_EQ(seen, (std::vector<std::string>{"worker: a", "main declines: b", "worker: b",
                                            "worker own: from the worker", "main: c"}));
}

TEST_F(DiagnosticsTest, OnlyEmitOpErrorAddsThePrefix) {
  ModuleOp module = ModuleOp::create(file);
  CapturingDiagnosticHandler handler(&context);
  // The prefix quotes the op name, but a streamed operation name is written without quotes.
  module->emitOpError() << "needs " << module->getName();
  module->emitError() << "plain";
  module->emitOpError("with text").report();
  emitError(module->getLoc()) << *module.getOperation();
  EXPECT_EQ(handler.getMessages(), (std::vector<std::string>{"'builtin.module' op needs builtin.module", "plain",
                                                             "'builtin.module' op with text", "builtin.module"}));
  // The module was created outside any block, so nothing else frees it.
  module->erase();
}

TEST_F(DiagnosticsTest, NullHandlesRenderAsMarkers) {
  CapturingDiagnosticHandler handler(&context);
  // Default-constructed handles have no storage behind them, so streaming must test for null
  // before printing.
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
  // rfind with position 0 can match at the very start and nowhere else, so this is a prefix test.
  EXPECT_EQ(out.rfind("input.ir:2:3: error: unexpected word\n", 0), 0u) << out;
  EXPECT_NE(out.find("  second line\n"), std::string::npos) << out;
  // Column 3 puts the caret after two spaces.
  EXPECT_NE(out.find("  ^"), std::string::npos) << out;
  // Emptying the string leaves the next report alone in it, so the check below can compare the
  // whole output and show that an unknown location brings no source excerpt.
  out.clear();
  emitError(UnknownLoc::get(&context)) << "nowhere";
  EXPECT_EQ(out, "<unknown>: error: nowhere\n");
}

// Runs `emit` under an ExpectedDiagnosticHandler over `text` (buffer
// "input.ir", or lines `firstLine`.. of it when `chunk` names a slice) and
// returns whether verify() succeeded and what it printed.
struct VerifyRun {
  bool ok;
  std::string out;
};
// `sliceFrom` is a byte offset into `text` and `firstLine` the number of the line that starts
// there; the two must agree, or expectations are matched against the wrong lines. The defaults
// check the whole buffer.
template <typename Emit>
VerifyRun verifyExpectations(VEXOContext &context, const std::string &text, Emit emit, unsigned sliceFrom = 0,
                             unsigned firstLine = 1) {
  tarn::SourceMgr sourceMgr;
  unsigned id = sourceMgr.AddNewSourceBuffer(text, "input.ir");
  std::string out;
  tarn::raw_string_ostream os(out);
  tarn::StringRef whole = sourceMgr.getMemoryBuffer(id)->getBuffer();
  ExpectedDiagnosticHandler handler(sourceMgr, &context, os, id, whole.drop_front(sliceFrom), firstLine);
  emit();
  // Must come after emit(): an expectation counts as missed if no diagnostic has matched it by
  // now.
  bool ok = tarn::succeeded(handler.verify());
  return {ok, out};
}

TEST_F(DiagnosticsTest, ExpectationsMatchByLineSeverityAndSubstring) {
  auto at = [&](unsigned line) { return FileLineColLoc::get(&context, "input.ir", line, 1); };
  std::string text = "op1 // expected-error {{bad 'i32'}}\n"
                     "// expected-warning@+1 {{careful}}\n"
                     "op3\n"
                     "op4\n"
                     "// expected-note@-1 {{declared}} expected-remark@-1 {{fyi}}\n";
  VerifyRun run = verifyExpectations(context, text, [&] {
    InFlightDiagnostic error = emitError(at(1)) << "very bad 'i32' here";
    error.attachNote(at(4)) << "declared here";
    error.report();
    emitWarning(at(3)) << "be careful";
    emitRemark(at(4)) << "fyi";
  });
  EXPECT_TRUE(run.ok);
  EXPECT_EQ(run.out, "");

  // Nothing expected and nothing produced verifies too.
  EXPECT_TRUE(verifyExpectations(context, "op\n", [] {}).ok);
}

TEST_F(DiagnosticsTest, MissedAndUnexpectedDiagnosticsAreEachReported) {
  auto at = [&](unsigned line, unsigned column = 1) { return FileLineColLoc::get(&context, "input.ir", line, column); };
  std::string text = "op1 // expected-error {{wanted}}\n"
                     "op2 // expected-error {{twice}}\n"
                     "op3 // expected-error {{as error}}\n";
  VerifyRun run = verifyExpectations(context, text, [&] {
    emitError(at(1)) << "something else"; // wrong text
    emitError(at(2, 2)) << "twice";       // matches
    emitError(at(2, 3)) << "twice";       // one expectation, one diagnostic
    emitWarning(at(3)) << "as error";     // wrong severity
    emitError(FileLineColLoc::get(&context, "other.ir", 1, 1)) << "elsewhere";
    emitError(UnknownLoc::get(&context)) << "nowhere";
  });
  EXPECT_FALSE(run.ok);
  std::vector<std::string> reports;
  // Keeps the header line of each report and skips the quoted source and caret lines. When no
  // newline is left, find() gives npos and `line` is the whole rest; the min() then stops
  // drop_front from going one past the end.
  for (tarn::StringRef rest = run.out; !rest.empty();) {
    tarn::StringRef line = rest.substr(0, rest.find('\n'));
    rest = rest.drop_front(std::min(rest.size(), line.size() + 1));
    if (line.starts_with("input.ir:") || line.starts_with("other.ir:") || line.starts_with("<unknown>"))
      reports.push_back(line.str());
  }
  EXPECT_EQ(reports, (std::vector<std::string>{
                         "input.ir:1:1: error: unexpected error: something else",
                         "input.ir:2:3: error: unexpected error: twice",
                         "input.ir:3:1: error: unexpected warning: as error",
                         "other.ir:1:1: error: unexpected error: elsewhere",
                         "<unknown>: error: unexpected error: nowhere",
                         "input.ir:1:8: error: expected error \"wanted\" was not produced",
                         "input.ir:3:8: error: expected error \"as error\" was not produced",
                     }))
      << run.out;
  // The reports show the source line under the location.
  EXPECT_NE(run.out.find("op1 // expected-error {{wanted}}\n       ^"), std::string::npos) << run.out;
}

TEST_F(DiagnosticsTest, MalformedExpectationsAreDiagnosed) {
  struct Case {
    const char *text;
    const char *report;
  } cases[] = {
      {"// expected-error text\n", "input.ir:1:4: error: malformed expectation: '{{' must follow 'expected-error'"},
      {"// expected-note {{open\n",
       "input.ir:1:4: error: malformed expectation: the text after '{{' has no closing '}}'"},
      {"// expected-error@x {{t}}\n",
       "input.ir:1:4: error: malformed expectation: bad line offset '@x' (write @+N or @-N)"},
      {"// expected-error@+ {{t}}\n",
       "input.ir:1:4: error: malformed expectation: bad line offset '@+' (write @+N or @-N)"},
      {"// expected-error@2 {{t}}\n",
       "input.ir:1:4: error: malformed expectation: bad line offset '@2' (write @+N or @-N)"},
      {"// expected-error {{ }}\n",
       "input.ir:1:4: error: malformed expectation: the text between '{{' and '}}' is empty"},
      {"op\n// expected-error@+1 {{t}}\n",
       "input.ir:2:4: error: malformed expectation: line 3 lies outside the checked lines 1-2"},
      {"// expected-warning@-1 {{t}}\n",
       "input.ir:1:4: error: malformed expectation: line 0 lies outside the checked lines 1-1"},
  };
  for (const Case &c : cases) {
    // Nothing is emitted, so a failed run can come from the expectation text alone.
    VerifyRun run = verifyExpectations(context, c.text, [] {});
    EXPECT_FALSE(run.ok) << c.text;
    EXPECT_EQ(run.out.rfind(std::string(c.report) + "\n", 0), 0u) << c.text << run.out;
  }
  // Words that only look alike are ordinary text.
  VerifyRun plain = verifyExpectations(context, "// unexpected-error expected-errors expected-\n", [] {});
  EXPECT_TRUE(plain.ok) << plain.out;
}

TEST_F(DiagnosticsTest, ExpectationsOfASliceUseItsLineNumbers) {
  // Lines 3 and 4 of the buffer are the checked text; line 1 holds an
  // expectation of another slice, which is not read.
  std::string text = "// expected-error {{other chunk}}\n"
                     "// -----\n"
                     "op // expected-error {{here}}\n"
                     "// expected-note@-1 {{also here}}\n";
  size_t sliceFrom = text.find("op //");
  auto at = [&](unsigned line) { return FileLineColLoc::get(&context, "input.ir", line, 1); };
  VerifyRun run = verifyExpectations(
      context, text,
      [&] {
        emitError(at(3)) << "here";
        emitRemark(at(3)) << "not expected";
      },
      unsigned(sliceFrom), 3);
  EXPECT_FALSE(run.ok);
  EXPECT_EQ(run.out.rfind("input.ir:3:1: error: unexpected remark: not expected\n", 0), 0u) << run.out;
  EXPECT_NE(run.out.find("input.ir:4:4: error: expected note \"also here\" was not produced"), std::string::npos)
      << run.out;
  EXPECT_EQ(run.out.find("other chunk"), std::string::npos) << run.out;

  // The expectation on line 1 belongs to another slice: a diagnostic there
  // is unexpected here.
  VerifyRun outside = verifyExpectations(
      context, text,
      [&] {
        emitError(at(1)) << "other chunk";
        InFlightDiagnostic error = emitError(at(3)) << "here";
        error.attachNote(at(3)) << "also here";
      },
      unsigned(sliceFrom), 3);
  EXPECT_FALSE(outside.ok);
  EXPECT_EQ(outside.out.rfind("input.ir:1:1: error: unexpected error: other chunk\n", 0), 0u) << outside.out;
  EXPECT_EQ(outside.out.find("was not produced"), std::string::npos) << outside.out;
  VerifyRun offsetOut = verifyExpectations(
      context, "a\nb\n// expected-error@-3 {{x}}\n", [] {}, 2, 2);
  EXPECT_EQ(
      offsetOut.out.rfind("input.ir:3:4: error: malformed expectation: line 0 lies outside the checked lines 2-3\n", 0),
      0u)
      << offsetOut.out;
}

// A large file is mapped, and the parser gives back the pages it has read;
// a note about the first line, emitted megabytes later, still quotes it.
TEST_F(DiagnosticsTest, AMappedInputStillQuotesLinesAlreadyRead) {
  context.allowUnregisteredDialects(true);
  std::string text = "%x = \"x.a\"() : () -> i32\n";
  while (text.size() < 3 * 1024 * 1024)
    text += "\"x.b\"() : () -> ()\n";
  text += "%x = \"x.a\"() : () -> i32\n";
  // A mapping pads the last page with zero bytes after the text, but a size that is an exact
  // multiple of the page size leaves no such room. The extra newline avoids that size.
  if (text.size() % size_t(::sysconf(_SC_PAGESIZE)) == 0)
    text += "\n";
  // mkstemp writes the chosen name into this array, so it can't be a pointer to a string literal.
  char path[] = "/tmp/vexo-mapped-input-XXXXXX";
  int fd = ::mkstemp(path);
  ASSERT_GE(fd, 0);
  ASSERT_EQ(::write(fd, text.data(), text.size()), ssize_t(text.size()));
  ::close(fd);
  std::string error;
  // The file can be unlinked straight after this, before the result is checked: an existing
  // mapping keeps the contents alive, and a failed assertion below leaves no file behind.
  auto buffer = tarn::MemoryBuffer::getFile(path, error);
  ::unlink(path);
  ASSERT_TRUE(tarn::succeeded(buffer)) << error;
  // With a buffer read into memory there would be no pages to give back, and the test would pass
  // without exercising that path.
  ASSERT_TRUE((*buffer)->isMapped());

  tarn::SourceMgr sourceMgr;
  unsigned id = sourceMgr.AddNewSourceBuffer(std::move(*buffer));
  // The source manager now owns the buffer, so this pointer is valid as long as `sourceMgr` is.
  const tarn::MemoryBuffer *input = sourceMgr.getMemoryBuffer(id);
  std::string out;
  tarn::raw_string_ostream os(out);
  SourceMgrDiagnosticHandler handler(sourceMgr, &context, os);
  ParserConfig config(&context);
  config.setInputBuffer(input);
  Block block;
  EXPECT_TRUE(tarn::failed(parseSourceString(input->getBuffer(), &block, config, input->getBufferIdentifier())));
  EXPECT_NE(out.find("error: redefinition of SSA value '%x'"), std::string::npos) << out.substr(0, 2000);
  EXPECT_NE(out.find(":1:1: note: previously defined here\n%x = \"x.a\"() : () -> i32\n^"), std::string::npos)
      << out.substr(0, 2000);
  // Comparing the full text touches each page again, including those given back during the parse,
  // and they must read the same as what was written.
  EXPECT_EQ(input->getBuffer(), text);
}

} // namespace
