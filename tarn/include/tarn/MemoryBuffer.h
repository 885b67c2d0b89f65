// MemoryBuffer: the whole contents of an input (a file, standard input or
// text given by the program) in memory, with the name it is reported under.
// The contents are always followed by a NUL byte, so that a lexer may read
// one byte past the end.
#ifndef TARN_MEMORYBUFFER_H
#define TARN_MEMORYBUFFER_H

#include "tarn/LogicalResult.h"
#include "tarn/StringRef.h"

#include <cstdint>
#include <memory>
#include <string>

namespace tarn {

class MemoryBuffer {
public:
  MemoryBuffer(std::string initContents, std::string initIdentifier)
      : contents(std::move(initContents)), identifier(std::move(initIdentifier)), data(contents) {}
  MemoryBuffer(const MemoryBuffer &) = delete;
  MemoryBuffer &operator=(const MemoryBuffer &) = delete;
  ~MemoryBuffer();

  // A buffer holding a copy of `data`.
  static std::unique_ptr<MemoryBuffer> getMemBufferCopy(StringRef data, StringRef identifier = "");
  // Reads the file at `path`, or standard input when `path` is "-" (named
  // "<stdin>"). On failure `error` holds the system's reason, such as
  // "No such file or directory". A large regular file is mapped read-only
  // instead of read; anything else (standard input, pipes, devices) is read.
  static FailureOr<std::unique_ptr<MemoryBuffer>> getFileOrSTDIN(StringRef path, std::string &error);
  static FailureOr<std::unique_ptr<MemoryBuffer>> getFile(StringRef path, std::string &error);

  const char *getBufferStart() const { return data.data(); }
  const char *getBufferEnd() const { return data.data() + data.size(); }
  size_t getBufferSize() const { return data.size(); }
  StringRef getBuffer() const { return data; }
  StringRef getBufferIdentifier() const { return StringRef(identifier); }

  // Whether the contents are a read-only mapping of the file.
  bool isMapped() const { return mapping != nullptr; }

  // Tells the buffer that the bytes before `position` have been read: a
  // mapped buffer gives the memory of the pages wholly before it back to
  // the system, a step at a time. The contents stay readable (a page read
  // again is read again from the file), so a diagnostic that quotes a line
  // still can. Does nothing for a buffer held in memory.
  void releaseBefore(const char *position) const {
    if (reinterpret_cast<uintptr_t>(position) >= nextRelease)
      releasePagesBefore(position);
  }

private:
  MemoryBuffer(void *mapping, size_t mappingSize, size_t size, std::string initIdentifier);
  void releasePagesBefore(const char *position) const;

  std::string contents;
  std::string identifier;
  StringRef data;
  // The mapping, when the contents are one; null otherwise.
  void *mapping = nullptr;
  size_t mappingSize = 0;
  // The pages before `released` have been given back; the next release is
  // made once the reader has passed `nextRelease` (never for a buffer in
  // memory).
  mutable size_t released = 0;
  mutable uintptr_t nextRelease = UINTPTR_MAX;
};

} // namespace tarn

#endif
