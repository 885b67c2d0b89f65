// Diagnostics: rendering of streamed arguments, the engine and handlers.
#include "vexo/IR/Diagnostics.h"

#include "vexo/IR/BuiltinAttributes.h"
#include "vexo/IR/Operation.h"
#include "vexo/IR/VEXOContext.h"

#include "tarn/APInt.h"
#include "tarn/SourceMgr.h"
#include "tarn/raw_ostream.h"

#include <algorithm>
#include <atomic>
#include <cctype>
#include <mutex>

using namespace vexo;

// Builds diagnostics piece by piece, routes them to handlers and prints or checks them. An
// InFlightDiagnostic gathers streamed text and notes until it is reported, then hands them to its
// engine. The engine offers the diagnostic to registered handlers, newest first, until one returns
// success, and prints errors that none took. Scoped handlers tie a registration to an object's
// lifetime and either capture diagnostics, show them with their source line, or compare them with
// expectations written in the source text.
tarn::StringRef vexo::getSeverityName(DiagnosticSeverity severity) {
  switch (severity) {
  case DiagnosticSeverity::Note:
    return "note";
  case DiagnosticSeverity::Warning:
    return "warning";
  case DiagnosticSeverity::Error:
    return "error";
  case DiagnosticSeverity::Remark:
    return "remark";
  }
  return "error";
}

//===----------------------------------------------------------------------===//
// Diagnostic
//===----------------------------------------------------------------------===//

Diagnostic &Diagnostic::operator<<(const tarn::Twine &text) {
  message += text.str();
  return *this;
}
// Kept apart from appendUnsigned because one 64-bit type cannot hold both ranges: the largest
// uint64_t, 18446744073709551615, would print as -1 here.
Diagnostic &Diagnostic::appendInteger(int64_t value) {
  message += std::to_string(value);
  return *this;
}
Diagnostic &Diagnostic::appendUnsigned(uint64_t value) {
  message += std::to_string(value);
  return *this;
}
Diagnostic &Diagnostic::operator<<(double value) {
  tarn::raw_string_ostream os(message);
  os << value;
  return *this;
}
// Read as signed, so an 8-bit value with all bits set prints as -1.
Diagnostic &Diagnostic::operator<<(const tarn::APInt &value) {
  tarn::raw_string_ostream os(message);
  value.print(os, /*isSigned=*/true);
  return *this;
}
Diagnostic &Diagnostic::operator<<(Type type) {
  tarn::raw_string_ostream os(message);
  // Tested before printing, so a message about a missing type can still be written. The marker has
  // no quotes, unlike a real type, which appears as 'i32'.
  if (!type) {
    os << "<<NULL TYPE>>";
    return *this;
  }
  os << '\'';
  type.print(os);
  os << '\'';
  return *this;
}
// Printed without the quotes that a type gets.
Diagnostic &Diagnostic::operator<<(Attribute attr) {
  tarn::raw_string_ostream os(message);
  attr.print(os);
  return *this;
}
Diagnostic &Diagnostic::operator<<(Location location) {
  tarn::raw_string_ostream os(message);
  location.print(os);
  return *this;
}
Diagnostic &Diagnostic::operator<<(OperationName name) { return *this << name.getStringRef(); }
// Writes only the operation's name, not its operands or regions.
Diagnostic &Diagnostic::operator<<(Operation &op) { return *this << op.getName(); }
// The pointer is followed at once and must not be null.
Diagnostic &Diagnostic::operator<<(Operation *op) { return *this << *op; }
Diagnostic &Diagnostic::operator<<(Value value) {
  if (!value)
    return *this << "<<NULL VALUE>>";
  if (auto result = tarn::dyn_cast<OpResult>(value))
    return *this << "result #" << result.getResultNumber() << " of '" << result.getOwner()->getName() << "'";
  // A value is either an operation's result or a block argument, so the cast holds once the test
  // above has failed. The type brings its own quotes, as in "block argument #1 of type 'i32'".
  auto argument = tarn::cast<BlockArgument>(value);
  return *this << "block argument #" << argument.getArgNumber() << " of type " << argument.getType();
}

// Each note has its own allocation, so the returned reference stays valid when later notes make
// the vector grow. Without a location the note takes that of its parent.
Diagnostic &Diagnostic::attachNote(std::optional<Location> noteLoc) {
  notes.push_back(std::make_unique<Diagnostic>(noteLoc ? *noteLoc : loc, DiagnosticSeverity::Note));
  return *notes.back();
}

//===----------------------------------------------------------------------===//
// InFlightDiagnostic
//===----------------------------------------------------------------------===//

InFlightDiagnostic &InFlightDiagnostic::operator=(InFlightDiagnostic &&other) noexcept {
  // Without this test, a self-move would report the diagnostic and then empty it.
  if (this == &other)
    return *this;
  // A diagnostic still pending in the target is sent out before it is replaced, so assignment
  // loses none.
  report();
  owner = other.owner;
  impl = std::move(other.impl);
  // Emptying the source leaves it nothing to report, so the diagnostic goes out once, through its
  // new holder.
  other.owner = nullptr;
  other.impl.reset();
  return *this;
}

// With nothing in flight, because it was reported or abandoned, callers still get a Diagnostic
// they can stream into, and its text goes nowhere.
Diagnostic &InFlightDiagnostic::attachNote(std::optional<Location> noteLoc) {
  if (impl)
    return impl->attachNote(noteLoc);
  // Made afresh for each such note, so that what is written to it does not
  // pile up.
  thread_local std::optional<Diagnostic> discarded;
  // The reference lasts until the next such call on the same thread, which destroys this note and
  // builds another.
  discarded.emplace(noteLoc ? *noteLoc : Location(), DiagnosticSeverity::Note);
  return *discarded;
}

// Can be called repeatedly: the first call clears `impl`, so later ones return at once. Without an
// owner the diagnostic is dropped.
void InFlightDiagnostic::report() {
  if (!impl)
    return;
  if (owner)
    owner->emit(std::move(*impl));
  impl.reset();
  owner = nullptr;
}

// Discards the diagnostic without telling any handler; a later report finds nothing to do.
void InFlightDiagnostic::abandon() {
  impl.reset();
  owner = nullptr;
}

//===----------------------------------------------------------------------===//
// DiagnosticEngine
//===----------------------------------------------------------------------===//

namespace {
// The calling thread's number, which no other thread of the process ever
// has. A thread id may be given again to a thread started after the one
// that had it ended; a handler that the ended thread left registered must
// not take the new thread's diagnostics as its own.
uint64_t currentThreadNumber() {
  static std::atomic<uint64_t> nextThreadNumber{1};
  // Runs once per thread, on its first call: the first thread to ask gets 1, the next 2. Relaxed
  // order is enough, as only the uniqueness of the number matters and fetch_add ensures that by
  // itself.
  thread_local const uint64_t number = nextThreadNumber.fetch_add(1, std::memory_order_relaxed);
  return number;
}
} // namespace

struct DiagnosticEngine::Impl {
  struct Handler {
    HandlerID id;
    uint64_t thread; // the number of the thread that registered it
    HandlerThreads threads;
    HandlerTy handle;
  };
  // Recursive because `emit` holds it while handlers run: a handler that emits a diagnostic of its
  // own locks it again on the same thread, where a plain mutex would deadlock.
  std::recursive_mutex mutex;
  // Kept in order of registration; `emit` walks it backwards so that the newest handler is asked
  // first.
  std::vector<Handler> handlers;
  // Only ever counts up, so the id of an erased handler does not come to name a later one.
  HandlerID nextID = 1;
};

DiagnosticEngine::DiagnosticEngine() : impl(std::make_unique<Impl>()) {}
// Defined here because destroying the unique_ptr needs the full definition of Impl.
DiagnosticEngine::~DiagnosticEngine() = default;

// Records the calling thread as the handler's own, so a handler must be registered on the thread
// whose diagnostics it is to receive first.
DiagnosticEngine::HandlerID DiagnosticEngine::registerHandler(HandlerTy handler, HandlerThreads threads) {
  std::lock_guard<std::recursive_mutex> lock(impl->mutex);
  HandlerID id = impl->nextID++;
  impl->handlers.push_back({id, currentThreadNumber(), threads, std::move(handler)});
  return id;
}

// An id that is not registered is ignored. The loop ends right after the erase, which invalidates
// its iterator.
void DiagnosticEngine::eraseHandler(HandlerID id) {
  std::lock_guard<std::recursive_mutex> lock(impl->mutex);
  for (auto it = impl->handlers.begin(); it != impl->handlers.end(); ++it)
    if (it->id == id) {
      impl->handlers.erase(it);
      return;
    }
}

namespace {
thread_local detail::DiagnosticGate *threadGate = nullptr;
} // namespace

// Returns the gate it replaces, so that a caller can put it back afterwards and gates can nest.
// Null means no gate.
detail::DiagnosticGate *detail::setThreadDiagnosticGate(DiagnosticGate *gate) {
  DiagnosticGate *previous = threadGate;
  threadGate = gate;
  return previous;
}

void DiagnosticEngine::emit(Diagnostic &&diag) {
  // The gate is asked before the lock is taken, and what it drops reaches no handler and is not
  // printed.
  if (threadGate && threadGate->drop(diag))
    return;
  uint64_t self = currentThreadNumber();
  // Held until the end, so handlers of one engine do not run on two threads at once, and errors
  // printed below do not mix.
  std::lock_guard<std::recursive_mutex> lock(impl->mutex);
  // With one thread, this first pass is every handler, newest first.
  for (auto it = impl->handlers.rbegin(); it != impl->handlers.rend(); ++it)
    if (it->thread == self && tarn::succeeded(it->handle(diag)))
      return;
  // Reached when no handler of this thread returned success. Handlers of other threads take part
  // only if they were registered with OwnAndUnhandled.
  for (auto it = impl->handlers.rbegin(); it != impl->handlers.rend(); ++it)
    if (it->thread != self && it->threads == HandlerThreads::OwnAndUnhandled && tarn::succeeded(it->handle(diag)))
      return;
  // Warnings, remarks and notes that nobody handled vanish here; only errors are printed as a last
  // resort.
  if (diag.getSeverity() != DiagnosticSeverity::Error)
    return;
  printDiagnostic(tarn::errs(), diag);
  tarn::errs().flush();
}

namespace {
InFlightDiagnostic emitAt(Location loc, DiagnosticSeverity severity, const tarn::Twine &message) {
  // The engine is found through the location's context, so the location must not be null.
  InFlightDiagnostic diag = loc.getContext()->getDiagEngine().emit(loc, severity);
  if (!message.isTriviallyEmpty())
    diag << message;
  return diag;
}

// The file location a diagnostic points at: the location itself or the
// first file location inside a fused one.
std::optional<FileLineColLoc> findFileLoc(Location loc) {
  if (auto file = tarn::dyn_cast<FileLineColLoc>(loc))
    return file;
  // Searches depth first: a fused location holding an unknown one, then a nested fused one with
  // a:3:1, then b:5:2, gives a:3:1.
  if (auto fused = tarn::dyn_cast<FusedLoc>(loc))
    for (Location nested : fused.getLocations())
      if (auto file = findFileLoc(nested))
        return file;
  return std::nullopt;
}

void printLocationPrefix(tarn::raw_ostream &os, Location loc) {
  if (auto file = findFileLoc(loc)) {
    // Line 0 is a whole file (bytecode, say, whose messages give the byte
    // offset themselves).
    os << file->getFilename().getValue();
    if (file->getLine() != 0)
      os << ':' << file->getLine() << ':' << file->getColumn();
    return;
  }
  os << "<unknown>";
}
} // namespace

InFlightDiagnostic vexo::emitError(Location loc) { return emitAt(loc, DiagnosticSeverity::Error, {}); }
InFlightDiagnostic vexo::emitError(Location loc, const tarn::Twine &message) {
  return emitAt(loc, DiagnosticSeverity::Error, message);
}
InFlightDiagnostic vexo::emitWarning(Location loc) { return emitAt(loc, DiagnosticSeverity::Warning, {}); }
InFlightDiagnostic vexo::emitWarning(Location loc, const tarn::Twine &message) {
  return emitAt(loc, DiagnosticSeverity::Warning, message);
}
InFlightDiagnostic vexo::emitRemark(Location loc) { return emitAt(loc, DiagnosticSeverity::Remark, {}); }
InFlightDiagnostic vexo::emitRemark(Location loc, const tarn::Twine &message) {
  return emitAt(loc, DiagnosticSeverity::Remark, message);
}

// Writes lines such as `f:3:7: error: text`, then each note in the same form by calling itself, so
// notes of notes would be printed too.
void vexo::printDiagnostic(tarn::raw_ostream &os, const Diagnostic &diag) {
  printLocationPrefix(os, diag.getLocation());
  os << ": " << getSeverityName(diag.getSeverity()) << ": " << diag.getMessage() << "\n";
  for (const auto &note : diag.getNotes())
    printDiagnostic(os, *note);
}

//===----------------------------------------------------------------------===//
// Handlers
//===----------------------------------------------------------------------===//

ScopedDiagnosticHandler::ScopedDiagnosticHandler(VEXOContext *context, DiagnosticEngine::HandlerTy handler,
                                                 HandlerThreads threads)
    : context(context) {
  setHandler(std::move(handler), threads);
}

ScopedDiagnosticHandler::~ScopedDiagnosticHandler() {
  // No id is held when the object was built from a context alone and never given a handler.
  if (handlerID)
    context->getDiagEngine().eraseHandler(*handlerID);
}

// The old handler is erased first, so an object has at most one registered. The new one counts as
// the newest and belongs to the calling thread.
void ScopedDiagnosticHandler::setHandler(DiagnosticEngine::HandlerTy handler, HandlerThreads threads) {
  if (handlerID)
    context->getDiagEngine().eraseHandler(*handlerID);
  handlerID = context->getDiagEngine().registerHandler(std::move(handler), threads);
}

namespace {
// Copies everything into plain strings and numbers, so the record does not depend on the
// diagnostic or its location later. Without a file location the file, line and column keep their
// defaults.
CapturedDiagnostic capture(const Diagnostic &diag) {
  CapturedDiagnostic captured;
  captured.severity = diag.getSeverity();
  captured.message = diag.str();
  if (auto file = findFileLoc(diag.getLocation())) {
    captured.file = file->getFilename().getValue().str();
    captured.line = file->getLine();
    captured.column = file->getColumn();
  }
  for (const auto &note : diag.getNotes())
    captured.notes.push_back(capture(*note));
  return captured;
}
} // namespace

CapturingDiagnosticHandler::CapturingDiagnosticHandler(VEXOContext *context) : ScopedDiagnosticHandler(context) {
  // Registered in the body because the lambda needs `this`. Returning success for every diagnostic
  // keeps it from older handlers and from the error stream.
  setHandler([this](Diagnostic &diag) {
    diagnostics.push_back(capture(diag));
    return tarn::success();
  });
}

// Gives the top-level messages only; the text of notes stays in each diagnostic's `notes`.
std::vector<std::string> CapturingDiagnosticHandler::getMessages() const {
  std::vector<std::string> messages;
  for (const CapturedDiagnostic &diag : diagnostics)
    messages.push_back(diag.message);
  return messages;
}

namespace {
tarn::SourceMgr::DiagKind getDiagKind(DiagnosticSeverity severity) {
  switch (severity) {
  case DiagnosticSeverity::Warning:
    return tarn::SourceMgr::Warning;
  case DiagnosticSeverity::Note:
    return tarn::SourceMgr::Note;
  case DiagnosticSeverity::Remark:
    return tarn::SourceMgr::Remark;
  case DiagnosticSeverity::Error:
    break;
  }
  return tarn::SourceMgr::Error;
}

// Prints one diagnostic line with its source line and caret when the
// location's file is a buffer of `sourceMgr`, else as `LOC: SEVERITY: MSG`.
void printWithSource(tarn::SourceMgr &sourceMgr, tarn::raw_ostream &os, Location loc, DiagnosticSeverity severity,
                     tarn::StringRef message) {
  std::optional<FileLineColLoc> file = findFileLoc(loc);
  if (file) {
    tarn::StringRef filename = file->getFilename().getValue();
    // SourceMgr numbers its buffers from 1, so the last id equals the count.
    for (unsigned id = 1; id <= sourceMgr.getNumBuffers(); ++id) {
      const tarn::MemoryBuffer *buffer = sourceMgr.getMemoryBuffer(id);
      if (!buffer || buffer->getBufferIdentifier() != filename)
        continue;
      tarn::SMLoc smLoc = sourceMgr.FindLocForLineAndColumn(id, file->getLine(), file->getColumn());
      // The file is known but has no such line and column, so there is no source to show and the
      // plain form below is used.
      if (!smLoc.isValid())
        break;
      sourceMgr.PrintMessage(os, smLoc, getDiagKind(severity), message);
      return;
    }
  }
  printLocationPrefix(os, loc);
  os << ": " << getSeverityName(severity) << ": " << message << "\n";
}
} // namespace

SourceMgrDiagnosticHandler::SourceMgrDiagnosticHandler(tarn::SourceMgr &sourceMgr, VEXOContext *context,
                                                       tarn::raw_ostream &os)
    : ScopedDiagnosticHandler(context), sourceMgr(sourceMgr), os(os) {
  setHandler([this](Diagnostic &diag) {
    emitDiagnostic(diag);
    return tarn::success();
  });
}

SourceMgrDiagnosticHandler::SourceMgrDiagnosticHandler(tarn::SourceMgr &sourceMgr, VEXOContext *context)
    : SourceMgrDiagnosticHandler(sourceMgr, context, tarn::errs()) {}

// Notes follow their diagnostic, each at its own location and with its own source line. Only
// direct notes are printed.
void SourceMgrDiagnosticHandler::emitDiagnostic(Diagnostic &diag) {
  emitOne(diag.getLocation(), diag.getSeverity(), diag.getMessage());
  for (const auto &note : diag.getNotes())
    emitOne(note->getLocation(), note->getSeverity(), note->getMessage());
  os.flush();
}

void SourceMgrDiagnosticHandler::emitOne(Location loc, DiagnosticSeverity severity, tarn::StringRef message) {
  printWithSource(sourceMgr, os, loc, severity, message);
}

//===----------------------------------------------------------------------===//
// Checking diagnostics against expectations
//===----------------------------------------------------------------------===//

namespace {
// One `expected-SEVERITY[@+N|@-N] {{TEXT}}` comment.
struct Expectation {
  DiagnosticSeverity severity;
  unsigned line;        // the line the diagnostic must point at
  std::string text;     // a substring of its message
  // Points into the scanned text itself, which must therefore stay alive until `verify` turns it
  // back into a source location.
  const char *position; // where the comment's keyword starts, for reports
  bool matched = false;
};

// A problem found in the expectations themselves.
struct MalformedExpectation {
  const char *position;
  std::string message;
};

constexpr tarn::StringRef kExpectedPrefix = "expected-";

// The cast matters: isalnum is undefined for negative values, which a plain char can hold for
// bytes outside ASCII.
bool isWordChar(char c) { return std::isalnum(static_cast<unsigned char>(c)) || c == '_' || c == '-'; }

// The severity named right after "expected-" in `rest`, and the length of
// its word; nullopt when `rest` names none (then it is ordinary text).
std::optional<std::pair<DiagnosticSeverity, size_t>> readSeverityWord(tarn::StringRef rest) {
  static constexpr std::pair<tarn::StringRef, DiagnosticSeverity> kWords[] = {
      {"error", DiagnosticSeverity::Error},
      {"note", DiagnosticSeverity::Note},
      {"warning", DiagnosticSeverity::Warning},
      {"remark", DiagnosticSeverity::Remark},
  };
  // The severity must end where its word ends: "error {{" and "error@+1" are accepted, while
  // "errors" is not, since an 's' follows.
  for (const auto &[word, severity] : kWords)
    if (rest.starts_with(word) && (rest.size() == word.size() || !isWordChar(rest[word.size()])))
      return std::make_pair(severity, word.size());
  return std::nullopt;
}
} // namespace

struct ExpectedDiagnosticHandler::Impl {
  tarn::SourceMgr &sourceMgr;
  tarn::raw_ostream &os;
  std::string bufferName;
  std::vector<Expectation> expectations;
  std::vector<MalformedExpectation> malformed;
  // Diagnostics (or notes) that matched no expectation, in the order seen.
  struct Unexpected {
    Location loc;
    DiagnosticSeverity severity;
    std::string message;
  };
  std::vector<Unexpected> unexpected;

  Impl(tarn::SourceMgr &sourceMgr, tarn::raw_ostream &os) : sourceMgr(sourceMgr), os(os) {}

  void collect(tarn::StringRef text, unsigned firstLine);
  void collectLine(tarn::StringRef line, unsigned lineNumber, unsigned firstLine, unsigned lastLine);
  void match(Location loc, DiagnosticSeverity severity, tarn::StringRef message);
};

void ExpectedDiagnosticHandler::Impl::collect(tarn::StringRef text, unsigned firstLine) {
  // A last line without a newline still counts: "a\nb" and "a\nb\n" both give 2. With firstLine 10
  // the last line is then 11.
  size_t lineCount = text.count('\n') + (!text.empty() && !text.ends_with("\n") ? 1 : 0);
  unsigned lastLine = firstLine + unsigned(lineCount) - 1;
  unsigned lineNumber = firstLine;
  while (!text.empty()) {
    size_t end = text.find('\n');
    tarn::StringRef line = text.substr(0, end);
    collectLine(line, lineNumber++, firstLine, lastLine);
    // When no newline is left, this was the last line, and emptying the text ends the loop.
    text = end == tarn::StringRef::npos ? tarn::StringRef() : text.drop_front(end + 1);
  }
}

// Reads every expectation on one line, from left to right. Problems are recorded and not thrown,
// so a single run can report them all.
void ExpectedDiagnosticHandler::Impl::collectLine(tarn::StringRef line, unsigned lineNumber, unsigned firstLine,
                                                  unsigned lastLine) {
  size_t pos = 0;
  while ((pos = line.find(kExpectedPrefix, pos)) != tarn::StringRef::npos) {
    const char *start = line.data() + pos;
    // Keeps longer words out: in "unexpected-error" the letter 'n' comes before the prefix, so it
    // is ordinary text.
    bool wordStart = pos == 0 || !isWordChar(line[pos - 1]);
    tarn::StringRef rest = line.drop_front(pos + kExpectedPrefix.size());
    // Moved on before any `continue`, so each round makes progress whatever it finds.
    pos += kExpectedPrefix.size();
    std::optional<std::pair<DiagnosticSeverity, size_t>> word = readSeverityWord(rest);
    if (!wordStart || !word)
      continue;
    auto fail = [&](const std::string &message) { malformed.push_back({start, "malformed expectation: " + message}); };
    tarn::StringRef keyword = tarn::StringRef(start, kExpectedPrefix.size() + word->second);
    rest = rest.drop_front(word->second);
    int64_t target = lineNumber;
    if (rest.starts_with("@")) {
      // The offset runs up to a blank or a brace: from "@+2 {{x}}" it is "@+2", with "2" as its
      // digits.
      tarn::StringRef offset = rest.substr(0, rest.find_first_of(" \t{"));
      // The cap keeps the drop within bounds when there is only "@" or "@+".
      tarn::StringRef digits = offset.drop_front(std::min<size_t>(2, offset.size()));
      unsigned long long distance = 0;
      bool signOk = offset.size() > 2 && (offset[1] == '+' || offset[1] == '-');
      // Nine digits at most keep the distance small enough for the sums that follow. getAsInteger
      // returns true on failure.
      bool digitsOk = !digits.empty() && digits.size() <= 9 &&
                      std::all_of(digits.begin(), digits.end(), [](char c) { return c >= '0' && c <= '9'; });
      if (!signOk || !digitsOk || digits.getAsInteger(10, distance)) {
        fail("bad line offset '" + offset.str() + "' (write @+N or @-N)");
        // Goes on after the bad offset, so the rest of the line is still searched.
        pos = size_t(offset.end() - line.data());
        continue;
      }
      target += offset[1] == '+' ? int64_t(distance) : -int64_t(distance);
      rest = rest.drop_front(offset.size());
    }
    rest = rest.ltrim(" \t");
    if (!rest.starts_with("{{")) {
      fail("'{{' must follow '" + keyword.str() + "'");
      continue;
    }
    rest = rest.drop_front(2);
    size_t close = rest.find("}}");
    if (close == tarn::StringRef::npos) {
      fail("the text after '{{' has no closing '}}'");
      // An unclosed text swallows the rest of the line, so nothing after it can be read as another
      // expectation. The closing braces must be on the same line.
      break;
    }
    tarn::StringRef expectedText = rest.substr(0, close);
    // Continues after the closing braces, so a keyword quoted inside the expected text is not
    // taken for a second expectation.
    pos = size_t(rest.data() + close + 2 - line.data());
    // A blank text would fit nearly any message and check nothing. Trimming serves this test only;
    // the stored text keeps its spaces.
    if (expectedText.trim(" \t").empty()) {
      fail("the text between '{{' and '}}' is empty");
      continue;
    }
    // A diagnostic outside these lines belongs to text that was not scanned here, so the mistake
    // is reported at the comment itself.
    if (target < int64_t(firstLine) || target > int64_t(lastLine)) {
      fail("line " + std::to_string(target) + " lies outside the checked lines " + std::to_string(firstLine) + "-" +
           std::to_string(lastLine));
      continue;
    }
    expectations.push_back({word->first, unsigned(target), expectedText.str(), start});
  }
}

// Each expectation is used up by one diagnostic, so two equal diagnostics need two comments. The
// first unused one that fits wins: with "type" written before "type mismatch" on one line, a
// message containing both takes "type".
void ExpectedDiagnosticHandler::Impl::match(Location loc, DiagnosticSeverity severity, tarn::StringRef message) {
  if (std::optional<FileLineColLoc> file = findFileLoc(loc); file && file->getFilename().getValue() == bufferName) {
    for (Expectation &expectation : expectations) {
      if (!expectation.matched && expectation.severity == severity && expectation.line == file->getLine() &&
          message.contains(expectation.text)) {
        expectation.matched = true;
        return;
      }
    }
  }
  // Also reached by diagnostics from other files and by those without a file location.
  unexpected.push_back({loc, severity, message.str()});
}

// `text` should be a part of the buffer and `firstLine` the line it starts on, so that line
// numbers and positions agree with the source.
ExpectedDiagnosticHandler::ExpectedDiagnosticHandler(tarn::SourceMgr &sourceMgr, VEXOContext *context,
                                                     tarn::raw_ostream &os, unsigned bufferID, tarn::StringRef text,
                                                     unsigned firstLine)
    : ScopedDiagnosticHandler(context), impl(std::make_unique<Impl>(sourceMgr, os)) {
  if (const tarn::MemoryBuffer *buffer = sourceMgr.getMemoryBuffer(bufferID))
    impl->bufferName = buffer->getBufferIdentifier().str();
  // Collected before the handler is registered, so every diagnostic it receives is compared with
  // the full list.
  impl->collect(text, firstLine);
  setHandler([this](Diagnostic &diag) {
    handle(diag);
    return tarn::success();
  });
}

ExpectedDiagnosticHandler::ExpectedDiagnosticHandler(tarn::SourceMgr &sourceMgr, VEXOContext *context,
                                                     tarn::raw_ostream &os, unsigned bufferID)
    : ExpectedDiagnosticHandler(sourceMgr, context, os, bufferID,
                                sourceMgr.getMemoryBuffer(bufferID) ? sourceMgr.getMemoryBuffer(bufferID)->getBuffer()
                                                                    : tarn::StringRef(),
                                1) {}

ExpectedDiagnosticHandler::~ExpectedDiagnosticHandler() = default;

// Notes are matched on their own, so each needs its own `expected-note` comment or counts as
// unexpected.
void ExpectedDiagnosticHandler::handle(const Diagnostic &diag) {
  impl->match(diag.getLocation(), diag.getSeverity(), diag.getMessage());
  for (const auto &note : diag.getNotes())
    impl->match(note->getLocation(), note->getSeverity(), note->getMessage());
}

tarn::LogicalResult ExpectedDiagnosticHandler::verify() {
  // Read before the lists are cleared below; missing diagnostics can still turn it false.
  bool ok = impl->malformed.empty() && impl->unexpected.empty();
  for (const MalformedExpectation &problem : impl->malformed)
    impl->sourceMgr.PrintMessage(impl->os, tarn::SMLoc::getFromPointer(problem.position), tarn::SourceMgr::Error,
                                 problem.message);
  // Shown as an error whatever its severity, which appears in the text instead, as in "unexpected
  // warning: ...".
  for (const Impl::Unexpected &diag : impl->unexpected)
    printWithSource(impl->sourceMgr, impl->os, diag.loc, DiagnosticSeverity::Error,
                    "unexpected " + getSeverityName(diag.severity).str() + ": " + diag.message);
  for (const Expectation &expectation : impl->expectations) {
    if (expectation.matched)
      continue;
    ok = false;
    impl->sourceMgr.PrintMessage(impl->os, tarn::SMLoc::getFromPointer(expectation.position), tarn::SourceMgr::Error,
                                 "expected " + getSeverityName(expectation.severity).str() + " \"" + expectation.text +
                                     "\" was not produced");
  }
  // Cleared so that a later call does not repeat these reports. Expectations stay, along with
  // their matched marks.
  impl->malformed.clear();
  impl->unexpected.clear();
  impl->os.flush();
  return tarn::success(ok);
}
