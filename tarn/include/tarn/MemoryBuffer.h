// MemoryBuffer: the whole contents of an input (a file, standard input or
// text given by the program) in memory, with the name it is reported under.
// The contents are always followed by a NUL byte, so that a lexer may read
// one byte past the end.
#ifndef TARN_MEMORYBUFFER_H
#define TARN_MEMORYBUFFER_H

#include "tarn/LogicalResult.h"
#include "tarn/StringRef.h"

#include <memory>
#include <string>

namespace tarn {

class MemoryBuffer {
public:
  MemoryBuffer(std::string initContents, std::string initIdentifier)
      : contents(std::move(initContents)), identifier(std::move(initIdentifier)) {}
  MemoryBuffer(const MemoryBuffer &) = delete;
  MemoryBuffer &operator=(const MemoryBuffer &) = delete;

  // A buffer holding a copy of `data`.
  static std::unique_ptr<MemoryBuffer> getMemBufferCopy(StringRef data, StringRef identifier = "");
  // Reads the file at `path`, or standard input when `path` is "-" (named
  // "<stdin>"). On failure `error` holds the system's reason, such as
  // "No such file or directory".
  static FailureOr<std::unique_ptr<MemoryBuffer>> getFileOrSTDIN(StringRef path, std::string &error);
  static FailureOr<std::unique_ptr<MemoryBuffer>> getFile(StringRef path, std::string &error);

  const char *getBufferStart() const { return contents.data(); }
  const char *getBufferEnd() const { return contents.data() + contents.size(); }
  size_t getBufferSize() const { return contents.size(); }
  StringRef getBuffer() const { return StringRef(contents); }
  StringRef getBufferIdentifier() const { return StringRef(identifier); }

private:
  std::string contents;
  std::string identifier;
};

} // namespace tarn

#endif
