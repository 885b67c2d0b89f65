#include "tarn/SmallVector.h"
#include "tarn/raw_ostream.h"

#include <gtest/gtest.h>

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
