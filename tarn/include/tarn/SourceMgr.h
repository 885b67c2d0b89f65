// Source locations and the source manager. An SMLoc is a pointer into a
// buffer that the SourceMgr owns; the manager turns it back into a buffer,
// a line and a column, and prints diagnostics as
//   FILE:LINE:COL: error: MESSAGE
//   the source line
//          ^
// Line and column numbers are 1-based; a column counts bytes. Line starts
// are computed once per buffer, on first use, and searched by bisection.
// A SourceMgr is not safe to use from several threads at once.
#ifndef TARN_SOURCEMGR_H
#define TARN_SOURCEMGR_H

#include "tarn/ArrayRef.h"
#include "tarn/MemoryBuffer.h"
#include "tarn/StringRef.h"

#include <memory>
#include <string>
#include <utility>
#include <vector>

namespace tarn {

class raw_ostream;
class Twine;

// A position in a source buffer; invalid when default-constructed.
class SMLoc {
public:
  SMLoc() = default;
  static SMLoc getFromPointer(const char *ptr) {
    SMLoc loc;
    loc.ptr = ptr;
    return loc;
  }
  bool isValid() const { return ptr != nullptr; }
  const char *getPointer() const { return ptr; }

  // Ordering is meaningful only between locations of one buffer.
  friend bool operator==(SMLoc a, SMLoc b) { return a.ptr == b.ptr; }
  friend bool operator!=(SMLoc a, SMLoc b) { return a.ptr != b.ptr; }
  friend bool operator<(SMLoc a, SMLoc b) { return a.ptr < b.ptr; }
  friend bool operator<=(SMLoc a, SMLoc b) { return a.ptr <= b.ptr; }
  friend bool operator>(SMLoc a, SMLoc b) { return a.ptr > b.ptr; }
  friend bool operator>=(SMLoc a, SMLoc b) { return a.ptr >= b.ptr; }

private:
  const char *ptr = nullptr;
};

// The half-open range [Start, End) of one buffer.
class SMRange {
public:
  SMRange() = default;
  SMRange(SMLoc start, SMLoc end) : Start(start), End(end) {}
  bool isValid() const { return Start.isValid(); }

  SMLoc Start, End;
};

// A diagnostic resolved against its buffer, ready to print.
class SMDiagnostic {
public:
  enum Kind { Error, Warning, Note, Remark };

  SMDiagnostic() = default;
  SMDiagnostic(std::string initFilename, unsigned initLine, unsigned initColumn, Kind initKind,
               std::string initMessage, std::string initLineText,
               std::vector<std::pair<unsigned, unsigned>> initRanges, unsigned initCaretColumn = 0)
      : filename(std::move(initFilename)), line(initLine), column(initColumn), kind(initKind),
        message(std::move(initMessage)), lineText(std::move(initLineText)), ranges(std::move(initRanges)),
        caretColumn(initCaretColumn ? initCaretColumn : initColumn) {}

  StringRef getFilename() const { return filename; }
  // 1-based; 0 when the diagnostic has no location.
  unsigned getLine() const { return line; }
  unsigned getColumn() const { return column; }
  Kind getKind() const { return kind; }
  StringRef getMessage() const { return message; }
  // The shown excerpt of the source line: at most a window around the
  // column (with "..." where it is cut), control bytes escaped as \xNN.
  StringRef getLineContents() const { return lineText; }
  // Byte ranges [first, second) of the excerpt to underline, 0-based.
  ArrayRef<std::pair<unsigned, unsigned>> getRanges() const { return ranges; }
  // The 1-based column of the caret within the excerpt.
  unsigned getCaretColumn() const { return caretColumn; }

  // "FILE:LINE:COL: KIND: MESSAGE", then the source line and a caret line
  // when there is a location and `showLine` is set.
  void print(raw_ostream &os, bool showLine = true) const;

private:
  std::string filename;
  unsigned line = 0, column = 0;
  Kind kind = Error;
  std::string message;
  std::string lineText;
  std::vector<std::pair<unsigned, unsigned>> ranges;
  unsigned caretColumn = 0;
};

// The word a diagnostic kind prints as: "error", "warning", "note", "remark".
StringRef getDiagKindName(SMDiagnostic::Kind kind);

class SourceMgr {
public:
  using DiagKind = SMDiagnostic::Kind;
  static constexpr DiagKind Error = SMDiagnostic::Error;
  static constexpr DiagKind Warning = SMDiagnostic::Warning;
  static constexpr DiagKind Note = SMDiagnostic::Note;
  static constexpr DiagKind Remark = SMDiagnostic::Remark;
  static constexpr DiagKind DK_Error = Error;
  static constexpr DiagKind DK_Warning = Warning;
  static constexpr DiagKind DK_Note = Note;
  static constexpr DiagKind DK_Remark = Remark;

  SourceMgr();
  SourceMgr(const SourceMgr &) = delete;
  SourceMgr &operator=(const SourceMgr &) = delete;
  SourceMgr(SourceMgr &&) noexcept;
  SourceMgr &operator=(SourceMgr &&) noexcept;
  ~SourceMgr();

  // Takes ownership of a buffer and returns its id; ids start at 1, and 0
  // means "no buffer". `firstLine` is the number of the buffer's first line,
  // for a buffer cut from a larger file.
  unsigned AddNewSourceBuffer(std::unique_ptr<MemoryBuffer> buffer, unsigned firstLine = 1);
  unsigned AddNewSourceBuffer(std::string contents, std::string identifier, unsigned firstLine = 1);

  unsigned getNumBuffers() const { return unsigned(buffers.size()); }
  unsigned getMainFileID() const { return buffers.empty() ? 0 : 1; }
  const MemoryBuffer *getMemoryBuffer(unsigned id) const;
  // Frees the text of buffer `id` and keeps its identifier, for a caller
  // that no longer needs the text (to lower its memory). The buffer is then
  // empty: a diagnostic at one of its former lines prints without the line.
  void releaseBufferContents(unsigned id);

  // The id of the buffer that holds `loc` (its end included), or 0.
  unsigned FindBufferContainingLoc(SMLoc loc) const;
  // The 1-based line and column of `loc`, or (0, 0) when no buffer holds it.
  // `bufferId` may name the buffer when the caller knows it.
  std::pair<unsigned, unsigned> getLineAndColumn(SMLoc loc, unsigned bufferId = 0) const;
  unsigned FindLineNumber(SMLoc loc, unsigned bufferId = 0) const { return getLineAndColumn(loc, bufferId).first; }
  // The text of the line that holds `loc`, without its line break.
  StringRef getLineText(SMLoc loc, unsigned bufferId = 0) const;
  // The location of a 1-based line and column, or an invalid one when the
  // buffer has no such line or the column lies past its end.
  SMLoc FindLocForLineAndColumn(unsigned bufferId, unsigned line, unsigned column) const;

  SMDiagnostic GetMessage(SMLoc loc, DiagKind kind, const Twine &message, ArrayRef<SMRange> ranges = {}) const;
  // Prints the diagnostic for `loc` (see SMDiagnostic::print). A location
  // outside every buffer prints the "KIND: MESSAGE" line alone.
  void PrintMessage(raw_ostream &os, SMLoc loc, DiagKind kind, const Twine &message,
                    ArrayRef<SMRange> ranges = {}, bool showLine = true) const;

private:
  struct Buffer;
  const Buffer *bufferFor(SMLoc loc, unsigned bufferId) const;

  std::vector<std::unique_ptr<Buffer>> buffers;
  mutable unsigned lastFound = 0;
};

} // namespace tarn

#endif
