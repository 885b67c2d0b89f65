#include "tarn/SmallVector.h"
#include "tarn/raw_ostream.h"

#include <gtest/gtest.h>

#include <charconv>
#include <climits>
#include <fstream>
#include <sstream>
#include <string>
#include <unistd.h>

using namespace tarn;

namespace {

// A buffered stream that records each write that reaches its device.
class RecordingStream : public raw_ostream {
public:
  explicit RecordingStream(std::vector<std::string> &writes, size_t bufferSize) : writes(writes) {
    setBufferSize(bufferSize);
  }
  ~RecordingStream() override { flush(); }

private:
  void writeImpl(const char *data, size_t size) override { writes.emplace_back(data, size); }
  std::vector<std::string> &writes;
};

std::string printed(auto &&...values) {
  std::string out;
  raw_string_ostream os(out);
  (os << ... << values);
  return out;
}

TEST(RawOstreamTest, FormatsValues) {
  EXPECT_EQ(printed(0, ' ', -1, ' ', INT_MIN, ' ', LLONG_MIN, ' ', ULLONG_MAX),
            "0 -1 -2147483648 -9223372036854775808 18446744073709551615");
  EXPECT_EQ(printed(uint8_t(65), int8_t(66)), "AB") << "8-bit integers are characters";
  EXPECT_EQ(printed(StringRef("ab\0c", 4)), std::string("ab\0c", 4));
  EXPECT_EQ(printed(std::string("x"), "y", std::string_view("z")), "xyz");
  EXPECT_EQ(printed(0.5, ' ', 1e100), "0.5 1e+100");

  std::string out;
  raw_string_ostream os(out);
  os.write_hex(0xBEEF);
  os << ' ';
  os.indent(3);
  os.write_escaped("a\"\\\n\t\x01");
  EXPECT_EQ(out, "beef    a\\\"\\\\\\n\\t\\01");
}

// Integers are formatted into the buffer when it has room for any integer
// and through a small array otherwise: both give std::to_chars's digits, at
// every count of digits and across the 32-bit boundary.
TEST(RawOstreamTest, IntegersMatchToCharsInAndOutOfTheBuffer) {
  std::vector<unsigned long long> values = {UINT32_MAX, uint64_t(UINT32_MAX) + 1, ULLONG_MAX};
  for (unsigned long long p = 1; p <= 10000000000000000000ULL; p *= 10) {
    values.insert(values.end(), {p - 1, p, p + 1});
    if (p > ULLONG_MAX / 10)
      break;
  }
  for (unsigned long long value : values) {
    char expected[24];
    std::string digits(expected, std::to_chars(expected, expected + sizeof(expected), value).ptr);
    long long negative = value > uint64_t(LLONG_MAX) ? LLONG_MIN : -(long long)value;
    std::string negativeDigits(expected, std::to_chars(expected, expected + sizeof(expected), negative).ptr);
    // A buffer of 64 bytes formats in place until fewer than 21 are left;
    // the string stream, unbuffered, always goes through the array.
    std::vector<std::string> writes;
    std::string direct;
    {
      RecordingStream buffered(writes, 64);
      raw_string_ostream unbuffered(direct);
      for (int i = 0; i < 8; ++i) {
        buffered << value << ' ' << negative << ' ';
        unbuffered << value << ' ' << negative << ' ';
      }
    }
    std::string expectedText;
    for (int i = 0; i < 8; ++i)
      expectedText += digits + ' ' + negativeDigits + ' ';
    std::string joined;
    for (const std::string &write : writes)
      joined += write;
    EXPECT_EQ(joined, expectedText) << value;
    EXPECT_EQ(direct, expectedText) << value;
  }
}

// Indentation of up to 40 blanks with 40 bytes of room is one copy of fixed
// size into the buffer; the blanks copied past the indentation must not show,
// whether the buffer then fills, is flushed or written over.
TEST(RawOstreamTest, IndentsInAndOutOfTheBuffer) {
  for (size_t bufferSize : {16, 41, 64, 200}) {
    std::vector<std::string> writes;
    std::string expected;
    {
      RecordingStream os(writes, bufferSize);
      for (unsigned n : {0u, 1u, 2u, 39u, 40u, 41u, 85u, 3u}) {
        os.indent(n);
        os << 'x' << n;
        expected += std::string(n, ' ') + 'x' + std::to_string(n);
      }
      EXPECT_EQ(os.tell(), expected.size()) << bufferSize;
    }
    std::string joined;
    for (const std::string &write : writes)
      joined += write;
    EXPECT_EQ(joined, expected) << bufferSize;
  }
}

TEST(RawOstreamTest, BuffersUntilFullOrFlushed) {
  std::vector<std::string> writes;
  {
    RecordingStream os(writes, 8);
    os << "abc" << 'd';
    EXPECT_TRUE(writes.empty()) << "small writes stay in the buffer";
    EXPECT_EQ(os.tell(), 4u) << "tell() counts buffered bytes";
    os << "efgh"; // overflows the 8-byte buffer by nothing: still buffered
    EXPECT_TRUE(writes.empty());
    os << "i";
    EXPECT_EQ(writes, (std::vector<std::string>{"abcdefgh"}));
    os << "0123456789"; // larger than the buffer: written straight through
    EXPECT_EQ(writes, (std::vector<std::string>{"abcdefgh", "i", "0123456789"}));
    os << "tail";
    os.flush();
    EXPECT_EQ(writes.back(), "tail");
    os.flush();
    EXPECT_EQ(writes.size(), 4u) << "an empty flush writes nothing";
    os << "end";
    EXPECT_EQ(writes.size(), 4u);
    EXPECT_EQ(os.tell(), 8u + 1 + 10 + 4 + 3);
  }
  EXPECT_EQ(writes.back(), "end") << "destruction flushes";
}

TEST(RawOstreamTest, TiedStreamIsFlushedFirst) {
  std::vector<std::string> writes;
  RecordingStream output(writes, 64);
  RecordingStream error(writes, 64);
  error.tie(&output);
  output << "result ";
  error << "diagnostic";
  error.flush();
  EXPECT_EQ(writes, (std::vector<std::string>{"result ", "diagnostic"}));
}

TEST(RawOstreamTest, StringAndVectorStreamsAreAlwaysCurrent) {
  std::string text;
  raw_string_ostream os(text);
  os << "now";
  EXPECT_EQ(text, "now");
  EXPECT_EQ(os.tell(), 3u);

  SmallVector<char, 4> bytes;
  raw_svector_ostream vs(bytes);
  vs << "longer than four" << 42;
  EXPECT_EQ(vs.str(), "longer than four42");
}

TEST(RawOstreamTest, FileStream) {
  char path[] = "/tmp/tarn-ostream-XXXXXX";
  int fd = ::mkstemp(path);
  ASSERT_GE(fd, 0);
  ::close(fd);
  {
    std::string error = "stale";
    raw_fd_ostream os(path, error);
    EXPECT_EQ(error, "");
    EXPECT_FALSE(os.has_error());
    for (int i = 0; i < 20000; ++i)
      os << i << '\n';
  }
  std::ifstream in(path);
  std::stringstream contents;
  contents << in.rdbuf();
  EXPECT_EQ(contents.str().substr(0, 8), "0\n1\n2\n3\n");
  EXPECT_EQ(contents.str().size(), 108890u);
  ::unlink(path);

  std::string error;
  raw_fd_ostream bad("/nonexistent/dir/out.vexo", error);
  EXPECT_TRUE(bad.has_error());
  EXPECT_EQ(error, "No such file or directory");
}

} // namespace
