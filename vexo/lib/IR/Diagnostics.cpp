// Diagnostics: rendering of streamed arguments, the engine and handlers.
#include "vexo/IR/Diagnostics.h"

#include "vexo/IR/BuiltinAttributes.h"
#include "vexo/IR/Operation.h"
#include "vexo/IR/VEXOContext.h"

#include "tarn/APInt.h"
#include "tarn/SourceMgr.h"
#include "tarn/raw_ostream.h"

#include <mutex>

using namespace vexo;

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
Diagnostic &Diagnostic::operator<<(const tarn::APInt &value) {
  tarn::raw_string_ostream os(message);
  value.print(os, /*isSigned=*/true);
  return *this;
}
Diagnostic &Diagnostic::operator<<(Type type) {
  tarn::raw_string_ostream os(message);
  if (!type) {
    os << "<<NULL TYPE>>";
    return *this;
  }
  os << '\'';
  type.print(os);
  os << '\'';
  return *this;
}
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
Diagnostic &Diagnostic::operator<<(Operation &op) { return *this << op.getName(); }
Diagnostic &Diagnostic::operator<<(Operation *op) { return *this << *op; }
Diagnostic &Diagnostic::operator<<(Value value) {
  if (!value)
    return *this << "<<NULL VALUE>>";
  if (auto result = tarn::dyn_cast<OpResult>(value))
    return *this << "result #" << result.getResultNumber() << " of '" << result.getOwner()->getName() << "'";
  auto argument = tarn::cast<BlockArgument>(value);
  return *this << "block argument #" << argument.getArgNumber() << " of type " << argument.getType();
}

Diagnostic &Diagnostic::attachNote(std::optional<Location> noteLoc) {
  notes.push_back(std::make_unique<Diagnostic>(noteLoc ? *noteLoc : loc, DiagnosticSeverity::Note));
  return *notes.back();
}

//===----------------------------------------------------------------------===//
// InFlightDiagnostic
//===----------------------------------------------------------------------===//

InFlightDiagnostic &InFlightDiagnostic::operator=(InFlightDiagnostic &&other) noexcept {
  if (this == &other)
    return *this;
  report();
  owner = other.owner;
  impl = std::move(other.impl);
  other.owner = nullptr;
  other.impl.reset();
  return *this;
}

Diagnostic &InFlightDiagnostic::attachNote(std::optional<Location> noteLoc) {
  if (impl)
    return impl->attachNote(noteLoc);
  // Made afresh for each such note, so that what is written to it does not
  // pile up.
  thread_local std::optional<Diagnostic> discarded;
  discarded.emplace(noteLoc ? *noteLoc : Location(), DiagnosticSeverity::Note);
  return *discarded;
}

void InFlightDiagnostic::report() {
  if (!impl)
    return;
  if (owner)
    owner->emit(std::move(*impl));
  impl.reset();
  owner = nullptr;
}

void InFlightDiagnostic::abandon() {
  impl.reset();
  owner = nullptr;
}

//===----------------------------------------------------------------------===//
// DiagnosticEngine
//===----------------------------------------------------------------------===//

struct DiagnosticEngine::Impl {
  std::recursive_mutex mutex;
  std::vector<std::pair<HandlerID, HandlerTy>> handlers;
  HandlerID nextID = 1;
};

DiagnosticEngine::DiagnosticEngine() : impl(std::make_unique<Impl>()) {}
DiagnosticEngine::~DiagnosticEngine() = default;

DiagnosticEngine::HandlerID DiagnosticEngine::registerHandler(HandlerTy handler) {
  std::lock_guard<std::recursive_mutex> lock(impl->mutex);
  HandlerID id = impl->nextID++;
  impl->handlers.emplace_back(id, std::move(handler));
  return id;
}

void DiagnosticEngine::eraseHandler(HandlerID id) {
  std::lock_guard<std::recursive_mutex> lock(impl->mutex);
  for (auto it = impl->handlers.begin(); it != impl->handlers.end(); ++it)
    if (it->first == id) {
      impl->handlers.erase(it);
      return;
    }
}

void DiagnosticEngine::emit(Diagnostic &&diag) {
  std::lock_guard<std::recursive_mutex> lock(impl->mutex);
  for (auto it = impl->handlers.rbegin(); it != impl->handlers.rend(); ++it)
    if (tarn::succeeded(it->second(diag)))
      return;
  if (diag.getSeverity() != DiagnosticSeverity::Error)
    return;
  printDiagnostic(tarn::errs(), diag);
  tarn::errs().flush();
}

namespace {
InFlightDiagnostic emitAt(Location loc, DiagnosticSeverity severity, const tarn::Twine &message) {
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

void vexo::printDiagnostic(tarn::raw_ostream &os, const Diagnostic &diag) {
  printLocationPrefix(os, diag.getLocation());
  os << ": " << getSeverityName(diag.getSeverity()) << ": " << diag.getMessage() << "\n";
  for (const auto &note : diag.getNotes())
    printDiagnostic(os, *note);
}

//===----------------------------------------------------------------------===//
// Handlers
//===----------------------------------------------------------------------===//

ScopedDiagnosticHandler::ScopedDiagnosticHandler(VEXOContext *context, DiagnosticEngine::HandlerTy handler)
    : context(context) {
  setHandler(std::move(handler));
}

ScopedDiagnosticHandler::~ScopedDiagnosticHandler() {
  if (handlerID)
    context->getDiagEngine().eraseHandler(*handlerID);
}

void ScopedDiagnosticHandler::setHandler(DiagnosticEngine::HandlerTy handler) {
  if (handlerID)
    context->getDiagEngine().eraseHandler(*handlerID);
  handlerID = context->getDiagEngine().registerHandler(std::move(handler));
}

namespace {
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
  setHandler([this](Diagnostic &diag) {
    diagnostics.push_back(capture(diag));
    return tarn::success();
  });
}

std::vector<std::string> CapturingDiagnosticHandler::getMessages() const {
  std::vector<std::string> messages;
  for (const CapturedDiagnostic &diag : diagnostics)
    messages.push_back(diag.message);
  return messages;
}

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

void SourceMgrDiagnosticHandler::emitDiagnostic(Diagnostic &diag) {
  emitOne(diag.getLocation(), diag.getSeverity(), diag.getMessage());
  for (const auto &note : diag.getNotes())
    emitOne(note->getLocation(), note->getSeverity(), note->getMessage());
  os.flush();
}

void SourceMgrDiagnosticHandler::emitOne(Location loc, DiagnosticSeverity severity, tarn::StringRef message) {
  std::optional<FileLineColLoc> file = findFileLoc(loc);
  if (file) {
    tarn::StringRef filename = file->getFilename().getValue();
    for (unsigned id = 1; id <= sourceMgr.getNumBuffers(); ++id) {
      const tarn::MemoryBuffer *buffer = sourceMgr.getMemoryBuffer(id);
      if (!buffer || buffer->getBufferIdentifier() != filename)
        continue;
      tarn::SMLoc smLoc = sourceMgr.FindLocForLineAndColumn(id, file->getLine(), file->getColumn());
      if (!smLoc.isValid())
        break;
      tarn::SourceMgr::DiagKind kind = tarn::SourceMgr::Error;
      if (severity == DiagnosticSeverity::Warning)
        kind = tarn::SourceMgr::Warning;
      else if (severity == DiagnosticSeverity::Note)
        kind = tarn::SourceMgr::Note;
      else if (severity == DiagnosticSeverity::Remark)
        kind = tarn::SourceMgr::Remark;
      sourceMgr.PrintMessage(os, smLoc, kind, message);
      return;
    }
  }
  printLocationPrefix(os, loc);
  os << ": " << getSeverityName(severity) << ": " << message << "\n";
}
