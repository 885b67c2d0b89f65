#include "tarn/SourceMgr.h"
#include "tarn/Twine.h"
#include "tarn/raw_ostream.h"

#include <algorithm>
#include <cstdint>
#include <cstring>
#include <vector>

namespace tarn {

struct SourceMgr::Buffer {
  std::unique_ptr<MemoryBuffer> memory;
  unsigned firstLine;
  // Offsets of the '\n' bytes, found on first use.
  mutable std::vector<size_t> newlines;
  mutable bool newlinesFound = false;

  bool contains(const char *ptr) const { return ptr >= memory->getBufferStart() && ptr <= memory->getBufferEnd(); }
  size_t offsetOf(SMLoc loc) const { return size_t(loc.getPointer() - memory->getBufferStart()); }

  const std::vector<size_t> &getNewlines() const {
    if (newlinesFound)
      return newlines;
    const char *start = memory->getBufferStart(), *end = memory->getBufferEnd();
    for (const char *p = start; p < end;) {
      const void *hit = std::memchr(p, '\n', size_t(end - p));
      if (!hit)
        break;
      const char *newline = static_cast<const char *>(hit);
      newlines.push_back(size_t(newline - start));
      p = newline + 1;
    }
    newlinesFound = true;
    return newlines;
  }
  // The 0-based index of the line holding byte `offset`.
  size_t lineIndexOf(size_t offset) const {
    const std::vector<size_t> &lines = getNewlines();
    return size_t(std::lower_bound(lines.begin(), lines.end(), offset) - lines.begin());
  }
  // The byte range [begin, end) of a 0-based line, without its line break.
  std::pair<size_t, size_t> lineBounds(size_t index) const {
    const std::vector<size_t> &lines = getNewlines();
    size_t begin = index == 0 ? 0 : lines[index - 1] + 1;
    size_t end = index < lines.size() ? lines[index] : memory->getBufferSize();
    if (end > begin && memory->getBufferStart()[end - 1] == '\r')
      --end;
    return {begin, end};
  }
};

SourceMgr::SourceMgr() = default;
SourceMgr::SourceMgr(SourceMgr &&) noexcept = default;
SourceMgr &SourceMgr::operator=(SourceMgr &&) noexcept = default;
SourceMgr::~SourceMgr() = default;

unsigned SourceMgr::AddNewSourceBuffer(std::unique_ptr<MemoryBuffer> buffer, unsigned firstLine) {
  auto entry = std::make_unique<Buffer>();
  entry->memory = std::move(buffer);
  entry->firstLine = firstLine;
  buffers.push_back(std::move(entry));
  return unsigned(buffers.size());
}

unsigned SourceMgr::AddNewSourceBuffer(std::string contents, std::string identifier, unsigned firstLine) {
  return AddNewSourceBuffer(std::make_unique<MemoryBuffer>(std::move(contents), std::move(identifier)), firstLine);
}

const MemoryBuffer *SourceMgr::getMemoryBuffer(unsigned id) const {
  if (id == 0 || id > buffers.size())
    return nullptr;
  return buffers[id - 1]->memory.get();
}

void SourceMgr::releaseBufferContents(unsigned id) {
  if (id == 0 || id > buffers.size())
    return;
  Buffer &buffer = *buffers[id - 1];
  buffer.memory = std::make_unique<MemoryBuffer>(std::string(), buffer.memory->getBufferIdentifier().str());
  std::vector<size_t>().swap(buffer.newlines);
  buffer.newlinesFound = false;
}

unsigned SourceMgr::FindBufferContainingLoc(SMLoc loc) const {
  if (!loc.isValid())
    return 0;
  // Diagnostics come in runs from one buffer: try the last hit first.
  if (lastFound && buffers[lastFound - 1]->contains(loc.getPointer()))
    return lastFound;
  for (size_t i = 0; i < buffers.size(); ++i) {
    if (buffers[i]->contains(loc.getPointer())) {
      lastFound = unsigned(i + 1);
      return lastFound;
    }
  }
  return 0;
}

const SourceMgr::Buffer *SourceMgr::bufferFor(SMLoc loc, unsigned bufferId) const {
  if (!loc.isValid())
    return nullptr;
  if (bufferId == 0)
    bufferId = FindBufferContainingLoc(loc);
  if (bufferId == 0 || bufferId > buffers.size())
    return nullptr;
  const Buffer *buffer = buffers[bufferId - 1].get();
  return buffer->contains(loc.getPointer()) ? buffer : nullptr;
}

std::pair<unsigned, unsigned> SourceMgr::getLineAndColumn(SMLoc loc, unsigned bufferId) const {
  const Buffer *buffer = bufferFor(loc, bufferId);
  if (!buffer)
    return {0, 0};
  size_t offset = buffer->offsetOf(loc);
  size_t index = buffer->lineIndexOf(offset);
  size_t lineBegin = buffer->lineBounds(index).first;
  return {unsigned(buffer->firstLine + index), unsigned(offset - lineBegin + 1)};
}

StringRef SourceMgr::getLineText(SMLoc loc, unsigned bufferId) const {
  const Buffer *buffer = bufferFor(loc, bufferId);
  if (!buffer)
    return StringRef();
  auto [begin, end] = buffer->lineBounds(buffer->lineIndexOf(buffer->offsetOf(loc)));
  return buffer->memory->getBuffer().slice(begin, end);
}

SMLoc SourceMgr::FindLocForLineAndColumn(unsigned bufferId, unsigned line, unsigned column) const {
  if (bufferId == 0 || bufferId > buffers.size() || column == 0)
    return SMLoc();
  const Buffer *buffer = buffers[bufferId - 1].get();
  if (line < buffer->firstLine || line - buffer->firstLine > buffer->getNewlines().size())
    return SMLoc();
  auto [begin, end] = buffer->lineBounds(line - buffer->firstLine);
  if (column - 1 > end - begin)
    return SMLoc();
  return SMLoc::getFromPointer(buffer->memory->getBufferStart() + begin + column - 1);
}

namespace {

// How much of a long source line a diagnostic shows: a window of this many
// bytes around the column, so that one error on a huge line does not echo
// the whole line (and a caret line as long) to the terminal.
constexpr size_t kMaxExcerptBytes = 1024;

bool isControlByte(unsigned char c) { return (c < 0x20 && c != '\t') || c == 0x7f; }

bool isContinuationByte(unsigned char c) { return (c & 0xc0) == 0x80; }

// The length of the well-formed UTF-8 sequence of a printable character
// that starts at `text[pos]` (a byte of 0x80 or above), or 0 when there is
// none: a stray or cut-off byte, an overlong form, a surrogate, a code point
// beyond U+10FFFF, or a C1 control (U+0080 to U+009F).
size_t printableUTF8Length(StringRef text, size_t pos) {
  unsigned char lead = static_cast<unsigned char>(text[pos]);
  size_t length = lead >= 0xc2 && lead <= 0xdf ? 2 : lead >= 0xe0 && lead <= 0xef ? 3 : lead >= 0xf0 && lead <= 0xf4 ? 4 : 0;
  if (length == 0 || pos + length > text.size())
    return 0;
  uint32_t codePoint = lead & (0x7f >> length);
  for (size_t i = 1; i < length; ++i) {
    unsigned char c = static_cast<unsigned char>(text[pos + i]);
    if (!isContinuationByte(c))
      return 0;
    codePoint = codePoint << 6 | (c & 0x3f);
  }
  static constexpr uint32_t smallest[] = {0, 0, 0x80, 0x800, 0x10000};
  if (codePoint < smallest[length] || codePoint > 0x10ffff || (codePoint >= 0xd800 && codePoint <= 0xdfff) ||
      codePoint < 0xa0)
    return 0;
  return length;
}

// The excerpt of `lineText` that a diagnostic at 0-based `column` shows,
// with the caret column and the ranges moved into it.
struct LineExcerpt {
  std::string text;
  unsigned caretColumn; // 1-based
  std::vector<std::pair<unsigned, unsigned>> ranges;
};

LineExcerpt excerptLine(StringRef lineText, size_t column, ArrayRef<std::pair<unsigned, unsigned>> ranges) {
  size_t begin = 0, end = lineText.size();
  if (end > kMaxExcerptBytes) {
    begin = column > kMaxExcerptBytes / 2 ? column - kMaxExcerptBytes / 2 : 0;
    end = std::min(lineText.size(), begin + kMaxExcerptBytes);
    begin = end - std::min(end, kMaxExcerptBytes);
  }
  static constexpr StringRef ellipsis = "...";
  LineExcerpt excerpt;
  // shown[i]: where byte begin + i of the line starts in the excerpt.
  std::vector<unsigned> shown(end - begin + 1);
  if (begin > 0)
    excerpt.text += ellipsis.str();
  static constexpr char hexDigits[] = "0123456789abcdef";
  // Control bytes and bytes that are not part of a printable UTF-8
  // character (binary input, a character cut by the window) are escaped.
  StringRef window = lineText.slice(0, end);
  for (size_t i = begin; i < end; ++i) {
    shown[i - begin] = unsigned(excerpt.text.size());
    unsigned char c = static_cast<unsigned char>(lineText[i]);
    size_t length = c >= 0x80 ? printableUTF8Length(window, i) : 1;
    if (isControlByte(c) || length == 0) {
      excerpt.text += "\\x";
      excerpt.text += hexDigits[c >> 4];
      excerpt.text += hexDigits[c & 15];
      continue;
    }
    // The bytes of one character all map to its start.
    excerpt.text.append(lineText.data() + i, length);
    for (size_t k = 1; k < length; ++k)
      shown[i + k - begin] = shown[i - begin];
    i += length - 1;
  }
  shown[end - begin] = unsigned(excerpt.text.size());
  if (end < lineText.size())
    excerpt.text += ellipsis.str();
  auto place = [&](size_t offset) { return shown[std::clamp(offset, begin, end) - begin]; };
  excerpt.caretColumn = place(column) + 1;
  for (const auto &range : ranges) {
    unsigned first = place(range.first), last = place(range.second);
    if (first < last)
      excerpt.ranges.emplace_back(first, last);
  }
  return excerpt;
}

} // namespace

SMDiagnostic SourceMgr::GetMessage(SMLoc loc, DiagKind kind, const Twine &message, ArrayRef<SMRange> ranges) const {
  const Buffer *buffer = bufferFor(loc, 0);
  if (!buffer)
    return SMDiagnostic("", 0, 0, kind, message.str(), "", {});
  size_t offset = buffer->offsetOf(loc);
  size_t index = buffer->lineIndexOf(offset);
  auto [begin, end] = buffer->lineBounds(index);
  const char *start = buffer->memory->getBufferStart();

  // The parts of the ranges that fall on the diagnostic's line.
  std::vector<std::pair<unsigned, unsigned>> lineRanges;
  for (const SMRange &range : ranges) {
    if (!range.Start.isValid() || !range.End.isValid() || !buffer->contains(range.Start.getPointer()) ||
        !buffer->contains(range.End.getPointer()))
      continue;
    size_t first = std::max(size_t(range.Start.getPointer() - start), begin);
    size_t last = std::min(size_t(range.End.getPointer() - start), end);
    if (first < last)
      lineRanges.emplace_back(unsigned(first - begin), unsigned(last - begin));
  }
  LineExcerpt excerpt = excerptLine(buffer->memory->getBuffer().slice(begin, end), offset - begin, lineRanges);
  return SMDiagnostic(buffer->memory->getBufferIdentifier().str(), unsigned(buffer->firstLine + index),
                      unsigned(offset - begin + 1), kind, message.str(), std::move(excerpt.text),
                      std::move(excerpt.ranges), excerpt.caretColumn);
}

void SourceMgr::PrintMessage(raw_ostream &os, SMLoc loc, DiagKind kind, const Twine &message,
                             ArrayRef<SMRange> ranges, bool showLine) const {
  GetMessage(loc, kind, message, ranges).print(os, showLine);
}

StringRef getDiagKindName(SMDiagnostic::Kind kind) {
  switch (kind) {
  case SMDiagnostic::Error: return "error";
  case SMDiagnostic::Warning: return "warning";
  case SMDiagnostic::Note: return "note";
  case SMDiagnostic::Remark: return "remark";
  }
  return "error";
}

void SMDiagnostic::print(raw_ostream &os, bool showLine) const {
  if (line != 0)
    os << filename << ':' << line << ':' << column << ": ";
  os << getDiagKindName(kind) << ": " << message << '\n';
  if (!showLine || line == 0)
    return;
  os << lineText << '\n';

  // The caret line keeps the source line's tabs, so that the caret stays
  // under its column however tabs are displayed; ranges are underlined. A
  // character of several UTF-8 bytes takes one column: `columnOf` maps a
  // byte offset of the line to its column.
  std::vector<unsigned> columns;
  if (std::any_of(lineText.begin(), lineText.end(), [](char c) { return static_cast<unsigned char>(c) >= 0x80; })) {
    columns.resize(lineText.size() + 1);
    unsigned starts = 0; // characters begun so far
    for (size_t i = 0; i < lineText.size(); ++i) {
      if (!isContinuationByte(static_cast<unsigned char>(lineText[i])))
        ++starts;
      columns[i] = starts ? starts - 1 : 0;
    }
    columns[lineText.size()] = starts;
  }
  auto columnOf = [&](size_t offset) -> size_t {
    if (columns.empty())
      return offset;
    return offset < columns.size() ? columns[offset] : columns.back() + (offset - lineText.size());
  };
  size_t width = columnOf(caretColumn - 1) + 1;
  for (const auto &range : ranges)
    width = std::max(width, columnOf(range.second));
  std::string marks(width, ' ');
  for (size_t i = 0; i < lineText.size() && columnOf(i) < width; ++i)
    if (lineText[i] == '\t')
      marks[columnOf(i)] = '\t';
  for (const auto &range : ranges)
    std::fill(marks.begin() + columnOf(range.first), marks.begin() + columnOf(range.second), '~');
  marks[columnOf(caretColumn - 1)] = '^';
  marks.erase(marks.find_last_not_of(' ') + 1);
  os << marks << '\n';
}

} // namespace tarn
