// Output streams: raw_ostream with a write buffer, and its string, vector,
// file descriptor and null forms. outs() and errs() are standard output and
// error; errs() is unbuffered and flushes outs() before each write, so that
// the two interleave in program order. Each concrete stream flushes its
// buffer when destroyed.
#ifndef TARN_RAW_OSTREAM_H
#define TARN_RAW_OSTREAM_H

#include "tarn/StringRef.h"

#include <cstdint>
#include <string>
#include <type_traits>

namespace tarn {

template <typename T> class SmallVectorImpl;

class raw_ostream {
public:
  raw_ostream(const raw_ostream &) = delete;
  raw_ostream &operator=(const raw_ostream &) = delete;
  virtual ~raw_ostream();

  raw_ostream &write(const char *data, size_t size) {
    if (size <= size_t(bufEnd - bufCur)) {
      if (size)
        std::memcpy(bufCur, data, size);
      bufCur += size;
      return *this;
    }
    return writeSlow(data, size);
  }
  raw_ostream &write(char c) {
    if (bufCur < bufEnd) {
      *bufCur++ = c;
      return *this;
    }
    return writeSlow(&c, 1);
  }

  raw_ostream &operator<<(char c) { return write(c); }
  raw_ostream &operator<<(unsigned char c) { return write(char(c)); }
  raw_ostream &operator<<(signed char c) { return write(char(c)); }
  raw_ostream &operator<<(StringRef s) { return write(s.data(), s.size()); }
  raw_ostream &operator<<(const char *s) { return *this << StringRef(s); }
  raw_ostream &operator<<(const std::string &s) { return write(s.data(), s.size()); }
  raw_ostream &operator<<(std::string_view s) { return write(s.data(), s.size()); }
  raw_ostream &operator<<(unsigned long long n);
  raw_ostream &operator<<(long long n);
  raw_ostream &operator<<(unsigned long n) { return *this << (unsigned long long)n; }
  raw_ostream &operator<<(long n) { return *this << (long long)n; }
  raw_ostream &operator<<(unsigned n) { return *this << (unsigned long long)n; }
  raw_ostream &operator<<(int n) { return *this << (long long)n; }
  raw_ostream &operator<<(bool) = delete; // Say what a bool means instead.
  raw_ostream &operator<<(double d);
  raw_ostream &operator<<(const void *p);

  raw_ostream &indent(unsigned n);
  raw_ostream &write_hex(unsigned long long n);
  // Writes `s` with C-style escapes for quotes, backslashes and unprintable
  // bytes (\XX hexadecimal).
  raw_ostream &write_escaped(StringRef s, bool useHexEscapes = false);

  // Bytes written so far, buffered ones included.
  uint64_t tell() const { return written + uint64_t(bufCur - bufStart); }
  void flush() {
    if (bufCur != bufStart)
      flushBuffer();
  }
  // Makes every write that reaches this stream's device flush `other` first.
  void tie(raw_ostream *other) { tiedTo = other; }

protected:
  explicit raw_ostream(bool initUnbuffered = false) : unbuffered(initUnbuffered) {}
  // Writes bytes to the underlying device.
  virtual void writeImpl(const char *data, size_t size) = 0;
  void setBufferSize(size_t size);

private:
  raw_ostream &writeSlow(const char *data, size_t size);
  raw_ostream &writeDecimal(unsigned long long n, bool negative);
  void flushBuffer();
  void writeToDevice(const char *data, size_t size);

  char *bufStart = nullptr, *bufCur = nullptr, *bufEnd = nullptr;
  uint64_t written = 0;
  raw_ostream *tiedTo = nullptr;
  bool unbuffered;
};

// Writes into a std::string it does not own. Unbuffered, so the string is
// always up to date.
class raw_string_ostream : public raw_ostream {
public:
  explicit raw_string_ostream(std::string &initTarget) : raw_ostream(true), target(initTarget) {}
  std::string &str() { return target; }

private:
  void writeImpl(const char *data, size_t size) override { target.append(data, size); }
  std::string &target;
};

// Appends to a SmallVector<char> it does not own. Unbuffered, like
// raw_string_ostream.
class raw_svector_ostream : public raw_ostream {
public:
  explicit raw_svector_ostream(SmallVectorImpl<char> &initTarget) : raw_ostream(true), target(initTarget) {}
  StringRef str() const;

private:
  void writeImpl(const char *data, size_t size) override;
  SmallVectorImpl<char> &target;
};

// Writes to a file descriptor, or to a file it opens and closes.
class raw_fd_ostream : public raw_ostream {
public:
  raw_fd_ostream(int fd, bool shouldClose, bool unbuffered = false);
  // Opens `path` for writing ("-" is standard output); on failure `error`
  // holds the reason and has_error() is true, otherwise `error` is cleared.
  raw_fd_ostream(StringRef path, std::string &error);
  ~raw_fd_ostream() override;
  bool has_error() const { return failedWrite; }
  void close();

private:
  void writeImpl(const char *data, size_t size) override;
  int fd = -1;
  bool shouldClose = false;
  bool failedWrite = false;
};

// Drops everything.
class raw_null_ostream : public raw_ostream {
public:
  raw_null_ostream() : raw_ostream(true) {}

private:
  void writeImpl(const char *, size_t) override {}
};

raw_ostream &outs();
raw_ostream &errs();
raw_ostream &nulls();

} // namespace tarn

#endif
