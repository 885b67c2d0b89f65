#include "tarn/MemoryBuffer.h"

#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace tarn {

namespace {

// Reads all of `fd` into `out`; false with errno set on a read error.
bool readAll(int fd, std::string &out) {
  struct stat info;
  if (::fstat(fd, &info) == 0 && S_ISREG(info.st_mode) && info.st_size > 0)
    out.reserve(size_t(info.st_size));
  char chunk[64 * 1024];
  while (true) {
    ssize_t n = ::read(fd, chunk, sizeof(chunk));
    if (n == 0)
      return true;
    if (n < 0) {
      if (errno == EINTR)
        continue;
      return false;
    }
    out.append(chunk, size_t(n));
  }
}

FailureOr<std::unique_ptr<MemoryBuffer>> readDescriptor(int fd, std::string identifier, std::string &error) {
  std::string contents;
  if (!readAll(fd, contents)) {
    error = std::strerror(errno);
    return failure();
  }
  return std::make_unique<MemoryBuffer>(std::move(contents), std::move(identifier));
}

} // namespace

std::unique_ptr<MemoryBuffer> MemoryBuffer::getMemBufferCopy(StringRef data, StringRef identifier) {
  return std::make_unique<MemoryBuffer>(data.str(), identifier.str());
}

FailureOr<std::unique_ptr<MemoryBuffer>> MemoryBuffer::getFile(StringRef path, std::string &error) {
  std::string name = path.str();
  int fd = ::open(name.c_str(), O_RDONLY | O_CLOEXEC);
  if (fd < 0) {
    error = std::strerror(errno);
    return failure();
  }
  struct stat info;
  if (::fstat(fd, &info) == 0 && S_ISDIR(info.st_mode)) {
    ::close(fd);
    error = std::strerror(EISDIR);
    return failure();
  }
  auto result = readDescriptor(fd, name, error);
  ::close(fd);
  return result;
}

FailureOr<std::unique_ptr<MemoryBuffer>> MemoryBuffer::getFileOrSTDIN(StringRef path, std::string &error) {
  if (path == "-")
    return readDescriptor(0, "<stdin>", error);
  return getFile(path, error);
}

} // namespace tarn
