// Diagnostics: messages with a location, a severity and attached notes.
//
// An InFlightDiagnostic is reported exactly once, as soon as it is reported
// (`report()`) or destroyed; `abandon()` drops it. It converts to a failed
// LogicalResult, ParseResult or FailureOr, so `return emitError(loc) <<
// "...";` fails a hook. Streaming renders at once: a Type prints quoted
// (`'i32'`), an Attribute bare in full form (`1 : i32`), an OperationName
// or Operation as its bare name, null handles as `<<NULL TYPE>>` and
// `<<NULL ATTRIBUTE>>`.
//
// The engine offers the diagnostic to its handlers, the last registered
// first, until one answers success. Unhandled errors print to standard
// error. Only `emitOpError` adds the prefix `'NAME' op `.
//
// Handlers belong to the thread that registered them, so that threads
// sharing a context each see their own diagnostics: a diagnostic goes first
// to the handlers of the thread that emits it, and only one that none of
// them handled (a thread without handlers, say, under one handler
// installed around its workers) goes on to the other threads' handlers,
// except those registered with `HandlerThreads::OwnOnly`.
#ifndef VEXO_IR_DIAGNOSTICS_H
#define VEXO_IR_DIAGNOSTICS_H

#include "vexo/IR/Location.h"
#include "vexo/IR/Types.h"

#include "tarn/LogicalResult.h"
#include "tarn/STLExtras.h"
#include "tarn/StringRef.h"
#include "tarn/Twine.h"

#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace tarn {
class raw_ostream;
class SourceMgr;
class APInt;
} // namespace tarn

namespace vexo {
class Attribute;
class Operation;
class OperationName;
class Type;
class Value;
class VEXOContext;

enum class DiagnosticSeverity { Note, Warning, Error, Remark };

// The word of a severity: "error", "warning", "note", "remark".
tarn::StringRef getSeverityName(DiagnosticSeverity severity);

class Diagnostic {
public:
  Diagnostic(Location initLoc, DiagnosticSeverity initSeverity) : loc(initLoc), severity(initSeverity) {}
  Diagnostic(Diagnostic &&) = default;
  Diagnostic &operator=(Diagnostic &&) = default;

  DiagnosticSeverity getSeverity() const { return severity; }
  Location getLocation() const { return loc; }
  void setLocation(Location newLoc) { loc = newLoc; }

  Diagnostic &operator<<(tarn::StringRef text) {
    message.append(text.data(), text.size());
    return *this;
  }
  Diagnostic &operator<<(const char *text) { return *this << tarn::StringRef(text); }
  Diagnostic &operator<<(const std::string &text) { return *this << tarn::StringRef(text); }
  Diagnostic &operator<<(const tarn::Twine &text);
  Diagnostic &operator<<(char c) {
    message.push_back(c);
    return *this;
  }
  Diagnostic &operator<<(int value) { return appendInteger(int64_t(value)); }
  Diagnostic &operator<<(long value) { return appendInteger(int64_t(value)); }
  Diagnostic &operator<<(long long value) { return appendInteger(int64_t(value)); }
  Diagnostic &operator<<(unsigned value) { return appendUnsigned(uint64_t(value)); }
  Diagnostic &operator<<(unsigned long value) { return appendUnsigned(uint64_t(value)); }
  Diagnostic &operator<<(unsigned long long value) { return appendUnsigned(uint64_t(value)); }
  Diagnostic &operator<<(double value);
  Diagnostic &operator<<(bool) = delete; // Say what the flag means instead.
  Diagnostic &operator<<(const tarn::APInt &value);
  Diagnostic &operator<<(Type type);
  Diagnostic &operator<<(Attribute attr);
  Diagnostic &operator<<(Location loc);
  Diagnostic &operator<<(OperationName name);
  Diagnostic &operator<<(Operation &op);
  Diagnostic &operator<<(Operation *op);
  Diagnostic &operator<<(Value value);
  // Any other attribute or type handle class.
  template <typename T>
    requires(std::is_base_of_v<Attribute, T> && !std::is_same_v<Attribute, T>)
  Diagnostic &operator<<(const T &attr) {
    return *this << Attribute(attr);
  }
  template <typename T>
    requires(std::is_base_of_v<Type, T> && !std::is_same_v<Type, T>)
  Diagnostic &operator<<(const T &type) {
    return *this << Type(type);
  }

  // Streams the elements of `range` joined by `delimiter`.
  template <typename Range> Diagnostic &appendRange(const Range &range, const char *delimiter = ", ") {
    bool first = true;
    for (const auto &element : range) {
      if (!first)
        *this << delimiter;
      first = false;
      *this << element;
    }
    return *this;
  }
  template <typename... Args> Diagnostic &append(Args &&...args) {
    (*this << ... << std::forward<Args>(args));
    return *this;
  }

  std::string str() const { return message; }
  tarn::StringRef getMessage() const { return message; }

  // Attaches a note at `noteLoc` (this diagnostic's location by default).
  Diagnostic &attachNote(std::optional<Location> noteLoc = std::nullopt);
  const std::vector<std::unique_ptr<Diagnostic>> &getNotes() const { return notes; }

private:
  Diagnostic &appendInteger(int64_t value);
  Diagnostic &appendUnsigned(uint64_t value);

  Location loc;
  DiagnosticSeverity severity;
  std::string message;
  std::vector<std::unique_ptr<Diagnostic>> notes;
};

class DiagnosticEngine;

class [[nodiscard]] InFlightDiagnostic {
public:
  InFlightDiagnostic() = default;
  InFlightDiagnostic(DiagnosticEngine *initOwner, Diagnostic &&diag) : owner(initOwner), impl(std::move(diag)) {}
  InFlightDiagnostic(InFlightDiagnostic &&other) noexcept : owner(other.owner), impl(std::move(other.impl)) {
    other.owner = nullptr;
    other.impl.reset();
  }
  InFlightDiagnostic &operator=(InFlightDiagnostic &&other) noexcept;
  ~InFlightDiagnostic() { report(); }

  template <typename T> InFlightDiagnostic &operator<<(T &&value) & {
    if (isActive())
      *impl << std::forward<T>(value);
    return *this;
  }
  template <typename T> InFlightDiagnostic &&operator<<(T &&value) && {
    if (isActive())
      *impl << std::forward<T>(value);
    return std::move(*this);
  }
  template <typename Range> InFlightDiagnostic &appendRange(const Range &range, const char *delimiter = ", ") {
    if (isActive())
      impl->appendRange(range, delimiter);
    return *this;
  }
  template <typename... Args> InFlightDiagnostic &append(Args &&...args) & {
    if (isActive())
      impl->append(std::forward<Args>(args)...);
    return *this;
  }
  template <typename... Args> InFlightDiagnostic &&append(Args &&...args) && {
    if (isActive())
      impl->append(std::forward<Args>(args)...);
    return std::move(*this);
  }

  // A note on a diagnostic that was already reported or dropped goes
  // nowhere.
  Diagnostic &attachNote(std::optional<Location> noteLoc = std::nullopt);
  // The diagnostic being built, if still active.
  Diagnostic *getUnderlyingDiagnostic() { return impl ? &*impl : nullptr; }

  // Reports now (once); later text is dropped.
  void report();
  // Drops the diagnostic without reporting it.
  void abandon();
  bool isActive() const { return impl.has_value(); }

  // A diagnostic is always a failure.
  operator tarn::LogicalResult() const { return tarn::failure(); }
  operator tarn::ParseResult() const { return tarn::ParseResult(tarn::failure()); }
  template <typename T> operator tarn::FailureOr<T>() const { return tarn::failure(); }

private:
  DiagnosticEngine *owner = nullptr;
  std::optional<Diagnostic> impl;
};

class DiagnosticEngine {
public:
  using HandlerID = uint64_t;
  // A handler answers success when it handled the diagnostic.
  using HandlerTy = std::function<tarn::LogicalResult(Diagnostic &)>;
  // Whether a handler also takes the diagnostics of other threads that
  // their own handlers left unhandled.
  enum class HandlerThreads { OwnAndUnhandled, OwnOnly };

  DiagnosticEngine();
  ~DiagnosticEngine();

  // Registers `handler` for the calling thread.
  HandlerID registerHandler(HandlerTy handler, HandlerThreads threads = HandlerThreads::OwnAndUnhandled);
  void eraseHandler(HandlerID id);

  InFlightDiagnostic emit(Location loc, DiagnosticSeverity severity) {
    return InFlightDiagnostic(this, Diagnostic(loc, severity));
  }
  // Offers `diag` to the calling thread's handlers, newest first, then to
  // the other threads' (see above).
  void emit(Diagnostic &&diag);

private:
  struct Impl;
  std::unique_ptr<Impl> impl;
};

namespace detail {
// Sees every diagnostic its thread emits, before any handler does, while it
// is the thread's gate: a check that must report before anything else found
// meanwhile (the verifier's, see Verifier.cpp) makes its report there first,
// and may drop what follows it.
class DiagnosticGate {
public:
  virtual ~DiagnosticGate() = default;
  // Whether `diag` is dropped.
  virtual bool drop(Diagnostic &diag) = 0;
};
// Makes `gate` (or none, for null) the calling thread's gate; returns the
// gate it replaces.
DiagnosticGate *setThreadDiagnosticGate(DiagnosticGate *gate);
} // namespace detail

// Diagnostics at a location, with no prefix.
InFlightDiagnostic emitError(Location loc);
InFlightDiagnostic emitError(Location loc, const tarn::Twine &message);
InFlightDiagnostic emitWarning(Location loc);
InFlightDiagnostic emitWarning(Location loc, const tarn::Twine &message);
InFlightDiagnostic emitRemark(Location loc);
InFlightDiagnostic emitRemark(Location loc, const tarn::Twine &message);

// Registers a handler for its lifetime, for the thread that makes it.
class ScopedDiagnosticHandler {
public:
  using HandlerThreads = DiagnosticEngine::HandlerThreads;
  explicit ScopedDiagnosticHandler(VEXOContext *initContext) : context(initContext) {}
  ScopedDiagnosticHandler(VEXOContext *context, DiagnosticEngine::HandlerTy handler,
                          HandlerThreads threads = HandlerThreads::OwnAndUnhandled);
  virtual ~ScopedDiagnosticHandler();
  ScopedDiagnosticHandler(const ScopedDiagnosticHandler &) = delete;
  ScopedDiagnosticHandler &operator=(const ScopedDiagnosticHandler &) = delete;

protected:
  void setHandler(DiagnosticEngine::HandlerTy handler, HandlerThreads threads = HandlerThreads::OwnAndUnhandled);
  VEXOContext *getContext() const { return context; }

private:
  VEXOContext *context;
  std::optional<DiagnosticEngine::HandlerID> handlerID;
};

// One diagnostic as captured for tests.
struct CapturedDiagnostic {
  DiagnosticSeverity severity;
  std::string file; // empty unless a file location
  unsigned line = 0, column = 0;
  std::string message;
  std::vector<CapturedDiagnostic> notes;
};

// Keeps every diagnostic (and its notes) emitted while it lives.
class CapturingDiagnosticHandler : public ScopedDiagnosticHandler {
public:
  explicit CapturingDiagnosticHandler(VEXOContext *context);
  const std::vector<CapturedDiagnostic> &getDiagnostics() const { return diagnostics; }
  // The messages only, in order.
  std::vector<std::string> getMessages() const;
  void clear() { diagnostics.clear(); }

private:
  std::vector<CapturedDiagnostic> diagnostics;
};

// Prints each diagnostic as `FILE:LINE:COL: error: MSG`, then the source
// line and a caret under the column when the file is in `sourceMgr`.
class SourceMgrDiagnosticHandler : public ScopedDiagnosticHandler {
public:
  SourceMgrDiagnosticHandler(tarn::SourceMgr &sourceMgr, VEXOContext *context, tarn::raw_ostream &os);
  SourceMgrDiagnosticHandler(tarn::SourceMgr &sourceMgr, VEXOContext *context);
  // Prints one diagnostic and its notes.
  void emitDiagnostic(Diagnostic &diag);

private:
  void emitOne(Location loc, DiagnosticSeverity severity, tarn::StringRef message);
  tarn::SourceMgr &sourceMgr;
  tarn::raw_ostream &os;
};

// Checks the diagnostics emitted while it lives against the expectations
// written in a source text, instead of printing them. The text (a slice of
// a buffer of `sourceMgr` whose first line is `firstLine`, the whole buffer
// by default) states each diagnostic it expects in a comment:
//
//   %x = foo.bar   // expected-error {{substring of the message}}
//   // expected-note@+1 {{on the line below}}
//   // expected-warning@-2 {{two lines above}}
//
// with the severities error, note, warning and remark. Without an offset the
// expectation concerns its own line; `@+N`/`@-N` name the line N below or
// above, which must lie inside the text. A diagnostic matches an
// expectation of its severity, file and line whose text is a substring of
// its message; each expectation matches one diagnostic, and the notes of a
// diagnostic are matched like diagnostics.
//
// `verify()` reports, through `os` in the `FILE:LINE:COL: error: MSG`
// form: every malformed expectation ("malformed expectation: ..."), every
// diagnostic that matched nothing ("unexpected error: MSG", at its own
// location) and every expectation that matched nothing ("expected error
// \"TEXT\" was not produced", at the expectation); it fails when it
// reported anything.
class ExpectedDiagnosticHandler : public ScopedDiagnosticHandler {
public:
  ExpectedDiagnosticHandler(tarn::SourceMgr &sourceMgr, VEXOContext *context, tarn::raw_ostream &os,
                            unsigned bufferID, tarn::StringRef text, unsigned firstLine);
  // Checks the whole buffer `bufferID`.
  ExpectedDiagnosticHandler(tarn::SourceMgr &sourceMgr, VEXOContext *context, tarn::raw_ostream &os,
                            unsigned bufferID = 1);
  ~ExpectedDiagnosticHandler() override;

  // Reports what does not match (see above); success when everything
  // expected appeared and nothing else did. Call it once, after the last
  // diagnostic.
  tarn::LogicalResult verify();

private:
  struct Impl;
  void handle(const Diagnostic &diag);
  std::unique_ptr<Impl> impl;
};

// Prints a diagnostic (and its notes) as `LOC: SEVERITY: MSG` lines.
void printDiagnostic(tarn::raw_ostream &os, const Diagnostic &diag);

} // namespace vexo

#endif
