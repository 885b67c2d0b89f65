#include "tarn/raw_ostream.h"
#include "tarn/SmallVector.h"
#include "tarn/StringExtras.h"

#include <cerrno>
#include <charconv>
#include <cstdio>
#include <fcntl.h>
#include <unistd.h>

namespace tarn {

raw_ostream::~raw_ostream() { delete[] bufStart; }

void raw_ostream::setBufferSize(size_t size) {
  flush();
  delete[] bufStart;
  bufStart = size ? new char[size] : nullptr;
  bufCur = bufStart;
  bufEnd = bufStart ? bufStart + size : nullptr;
}

void raw_ostream::writeToDevice(const char *data, size_t size) {
  if (tiedTo)
    tiedTo->flush();
  written += size;
  writeImpl(data, size);
}

void raw_ostream::flushBuffer() {
  size_t n = size_t(bufCur - bufStart);
  bufCur = bufStart;
  writeToDevice(bufStart, n);
}

raw_ostream &raw_ostream::writeSlow(const char *data, size_t size) {
  if (unbuffered) {
    writeToDevice(data, size);
    return *this;
  }
  if (!bufStart) {
    setBufferSize(64 * 1024);
    if (size <= size_t(bufEnd - bufCur))
      return write(data, size);
  }
  flush();
  if (size >= size_t(bufEnd - bufStart)) {
    writeToDevice(data, size);
    return *this;
  }
  std::memcpy(bufCur, data, size);
  bufCur += size;
  return *this;
}

// Numbers are printed for every value name and type, so they are formatted
// straight into the buffer when it has room (and through a small array
// otherwise); the text is what std::to_chars gives.
raw_ostream &raw_ostream::writeDecimal(unsigned long long n, bool negative) {
  if (kMaxDecimalSize <= size_t(bufEnd - bufCur)) {
    bufCur += tarn::writeDecimal(bufCur, n, negative);
    return *this;
  }
  char buf[kMaxDecimalSize];
  return write(buf, tarn::writeDecimal(buf, n, negative));
}
raw_ostream &raw_ostream::operator<<(unsigned long long n) { return writeDecimal(n, false); }
raw_ostream &raw_ostream::operator<<(long long n) {
  // The magnitude in unsigned arithmetic, so that the most negative value
  // does not overflow.
  return n < 0 ? writeDecimal(0 - (unsigned long long)n, true) : writeDecimal((unsigned long long)n, false);
}
raw_ostream &raw_ostream::operator<<(double d) {
  char buf[64];
  auto res = std::to_chars(buf, buf + sizeof(buf), d);
  return write(buf, size_t(res.ptr - buf));
}
raw_ostream &raw_ostream::operator<<(const void *p) {
  *this << "0x";
  return write_hex((unsigned long long)(uintptr_t)p);
}

raw_ostream &raw_ostream::indent(unsigned n) {
  static const char spaces[] = "                                        ";
  // A usual indentation with room in the buffer: a copy of fixed size,
  // cheaper than one of `n` bytes; the blanks past `n` lie beyond the
  // buffer's end of text and are written over by what comes next.
  if (n <= 40 && 40 <= size_t(bufEnd - bufCur)) {
    std::memcpy(bufCur, spaces, 40);
    bufCur += n;
    return *this;
  }
  while (n) {
    unsigned chunk = n < 40 ? n : 40;
    write(spaces, chunk);
    n -= chunk;
  }
  return *this;
}

raw_ostream &raw_ostream::write_hex(unsigned long long n) {
  char buf[24];
  auto res = std::to_chars(buf, buf + sizeof(buf), n, 16);
  return write(buf, size_t(res.ptr - buf));
}

raw_ostream &raw_ostream::write_escaped(StringRef s, bool useHexEscapes) {
  static const char hex[] = "0123456789ABCDEF";
  for (unsigned char c : s) {
    switch (c) {
    case '\\': *this << '\\' << '\\'; continue;
    case '"': *this << '\\' << '"'; continue;
    case '\t': if (!useHexEscapes) { *this << '\\' << 't'; continue; } break;
    case '\n': if (!useHexEscapes) { *this << '\\' << 'n'; continue; } break;
    default: break;
    }
    if (c >= 0x20 && c < 0x7f) {
      *this << char(c);
      continue;
    }
    *this << '\\' << hex[c >> 4] << hex[c & 15];
  }
  return *this;
}

raw_fd_ostream::raw_fd_ostream(int fd, bool shouldClose, bool unbuffered)
    : raw_ostream(unbuffered), fd(fd), shouldClose(shouldClose) {}

StringRef raw_svector_ostream::str() const { return StringRef(target.data(), target.size()); }
void raw_svector_ostream::writeImpl(const char *data, size_t size) { target.append(data, data + size); }

raw_fd_ostream::raw_fd_ostream(StringRef path, std::string &error) : raw_ostream(false) {
  error.clear();
  if (path == "-") {
    fd = 1;
    return;
  }
  std::string p = path.str();
  fd = ::open(p.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0666);
  if (fd < 0) {
    error = std::strerror(errno);
    failedWrite = true;
    return;
  }
  shouldClose = true;
}

raw_fd_ostream::~raw_fd_ostream() { close(); }

void raw_fd_ostream::close() {
  if (fd >= 0)
    flush();
  if (!shouldClose || fd < 0)
    return;
  if (::close(fd) != 0)
    failedWrite = true;
  fd = -1;
  shouldClose = false;
}

void raw_fd_ostream::writeImpl(const char *data, size_t size) {
  if (fd < 0) {
    failedWrite = true;
    return;
  }
  while (size) {
    ssize_t n = ::write(fd, data, size);
    if (n < 0) {
      if (errno == EINTR)
        continue;
      failedWrite = true;
      return;
    }
    data += n;
    size -= size_t(n);
  }
}

raw_ostream &outs() {
  static raw_fd_ostream stream(1, false);
  return stream;
}
namespace {
// Standard error, tied to standard output. Reaching outs() while being
// constructed makes outs() outlive it at exit.
struct TiedErrorStream : raw_fd_ostream {
  TiedErrorStream() : raw_fd_ostream(2, false, /*unbuffered=*/true) { tie(&outs()); }
};
} // namespace

raw_ostream &errs() {
  static TiedErrorStream stream;
  return stream;
}
raw_ostream &nulls() {
  static raw_null_ostream stream;
  return stream;
}

} // namespace tarn
