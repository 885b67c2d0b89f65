#include "tarn/MemoryBuffer.h"

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <sys/mman.h>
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

// Files from this size on are mapped: below it a read costs less than the
// mapping's system calls, and what it holds hardly counts.
constexpr size_t kMinMappedSize = 256 * 1024;
// Pages already read are given back in steps of this size, and the pages
// of the next step are mapped in at once (one system call instead of a
// fault per 64 KiB), so about two steps of the file are resident at a time.
constexpr size_t kReleaseStep = 256 * 1024;

// Maps in the pages of [from, to) of a mapping ahead of the reader. A hint:
// a kernel without it refuses, and the pages fault in as they are read.
void populate(void *mapping, size_t mappingSize, size_t from, size_t to) {
#ifdef MADV_POPULATE_READ
  size_t end = std::min(to, mappingSize);
  if (from < end)
    (void)::madvise(static_cast<char *>(mapping) + from, end - from, MADV_POPULATE_READ);
#else
  (void)mapping;
  (void)mappingSize;
  (void)from;
  (void)to;
#endif
}

size_t pageSize() {
  static const size_t size = size_t(::sysconf(_SC_PAGESIZE));
  return size;
}

} // namespace

MemoryBuffer::MemoryBuffer(void *mapping, size_t mappingSize, size_t size, std::string initIdentifier)
    : identifier(std::move(initIdentifier)), data(static_cast<const char *>(mapping), size), mapping(mapping),
      mappingSize(mappingSize), nextRelease(reinterpret_cast<uintptr_t>(mapping) + kReleaseStep) {}

MemoryBuffer::~MemoryBuffer() {
  if (mapping)
    ::munmap(mapping, mappingSize);
}

void MemoryBuffer::releasePagesBefore(const char *position) const {
  // Only whole pages before `position`, and never past the contents; a
  // position outside them (another text read with the same reader) is not
  // a position in this buffer.
  uintptr_t start = reinterpret_cast<uintptr_t>(data.data());
  uintptr_t at = reinterpret_cast<uintptr_t>(position);
  if (at < start || at > start + data.size())
    return;
  size_t offset = size_t(at - start);
  size_t upTo = offset / pageSize() * pageSize();
  if (upTo > released) {
    // A private read-only mapping: dropping a page loses nothing, it is
    // read again from the file when touched.
    (void)::madvise(static_cast<char *>(mapping) + released, upTo - released, MADV_DONTNEED);
    released = upTo;
  }
  nextRelease = at + kReleaseStep;
  populate(mapping, mappingSize, upTo, offset + kReleaseStep);
}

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
  bool haveInfo = ::fstat(fd, &info) == 0;
  if (haveInfo && S_ISDIR(info.st_mode)) {
    ::close(fd);
    error = std::strerror(EISDIR);
    return failure();
  }
  // A regular file of some size is mapped. The byte after the contents
  // must read as NUL: past the end of the file the last page is zero, so
  // a size that fills its last page exactly is read instead.
  if (haveInfo && S_ISREG(info.st_mode) && size_t(info.st_size) >= kMinMappedSize &&
      size_t(info.st_size) % pageSize() != 0) {
    size_t size = size_t(info.st_size);
    void *mapping = ::mmap(nullptr, size, PROT_READ, MAP_PRIVATE, fd, 0);
    if (mapping != MAP_FAILED) {
      ::close(fd);
      auto buffer = std::unique_ptr<MemoryBuffer>(new MemoryBuffer(mapping, size, size, std::move(name)));
      populate(mapping, size, 0, kReleaseStep);
      return buffer;
    }
    // A file system that cannot map: read it.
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
