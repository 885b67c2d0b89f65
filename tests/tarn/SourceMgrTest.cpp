#include "tarn/SourceMgr.h"
#include "tarn/Twine.h"
#include "tarn/raw_ostream.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <fstream>
#include <string>
#include <unistd.h>

using namespace tarn;

namespace {

class SourceMgrTest : public ::testing::Test {
protected:
  unsigned add(std::string text, std::string name = "input.vexo", unsigned firstLine = 1) {
    return mgr.AddNewSourceBuffer(std::move(text), std::move(name), firstLine);
  }
  SMLoc at(unsigned id, size_t offset) {
    return SMLoc::getFromPointer(mgr.getMemoryBuffer(id)->getBufferStart() + offset);
  }
  std::string message(SMLoc loc, SourceMgr::DiagKind kind, StringRef text, ArrayRef<SMRange> ranges = {}) {
    std::string out;
    raw_string_ostream os(out);
    mgr.PrintMessage(os, loc, kind, text, ranges);
    return out;
  }

  SourceMgr mgr;
};

TEST_F(SourceMgrTest, LineAndColumn) {
  unsigned id = add("first\nsecond line\n\nlast");
  EXPECT_EQ(id, 1u);
  struct Case {
    size_t offset;
    unsigned line, column;
  };
  const Case cases[] = {
      {0, 1, 1},  {4, 1, 5},  {5, 1, 6}, // the '\n' ends its own line
      {6, 2, 1},  {12, 2, 7}, {18, 3, 1}, {19, 4, 1}, {23, 4, 5}, // the end of the buffer
  };
  for (const Case &c : cases) {
    auto [line, column] = mgr.getLineAndColumn(at(id, c.offset));
    EXPECT_EQ(line, c.line) << "offset " << c.offset;
    EXPECT_EQ(column, c.column) << "offset " << c.offset;
  }
  EXPECT_EQ(mgr.getLineText(at(id, 8)), "second line");
  EXPECT_EQ(mgr.getLineText(at(id, 18)), "");
  EXPECT_EQ(mgr.getLineText(at(id, 20)), "last");
  EXPECT_EQ(mgr.FindLocForLineAndColumn(id, 2, 3), at(id, 8));
  EXPECT_EQ(mgr.FindLocForLineAndColumn(id, 4, 5), at(id, 23));
  EXPECT_FALSE(mgr.FindLocForLineAndColumn(id, 4, 6).isValid());
  EXPECT_FALSE(mgr.FindLocForLineAndColumn(id, 5, 1).isValid());
}

TEST_F(SourceMgrTest, FindsTheBufferOfALocation) {
  unsigned a = add("aaaa", "a.vexo");
  unsigned b = add("bb\nbb", "b.vexo", 40);
  EXPECT_EQ(mgr.FindBufferContainingLoc(at(b, 3)), b);
  EXPECT_EQ(mgr.FindBufferContainingLoc(at(a, 1)), a);
  EXPECT_EQ(mgr.getLineAndColumn(at(b, 4)), std::make_pair(41u, 2u)) << "numbered from the given first line";
  std::string elsewhere = "not managed";
  EXPECT_EQ(mgr.FindBufferContainingLoc(SMLoc::getFromPointer(elsewhere.data())), 0u);
  EXPECT_EQ(mgr.FindBufferContainingLoc(SMLoc()), 0u);
  EXPECT_EQ(mgr.getLineAndColumn(SMLoc()), std::make_pair(0u, 0u));
  EXPECT_EQ(mgr.getMemoryBuffer(b)->getBufferIdentifier(), "b.vexo");
  EXPECT_EQ(mgr.getMemoryBuffer(3), nullptr);
}

TEST_F(SourceMgrTest, PrintsMessageWithSourceLineAndCaret) {
  unsigned id = add("module {\n  %0 = spirv.Undef : i32\n}\n");
  EXPECT_EQ(message(at(id, 16), SourceMgr::Error, "unknown operation"),
            "input.vexo:2:8: error: unknown operation\n"
            "  %0 = spirv.Undef : i32\n"
            "       ^\n");
  EXPECT_EQ(message(at(id, 0), SourceMgr::Note, "see here"),
            "input.vexo:1:1: note: see here\n"
            "module {\n"
            "^\n");
  EXPECT_EQ(message(at(id, 8), SourceMgr::Warning, "at line end"),
            "input.vexo:1:9: warning: at line end\n"
            "module {\n"
            "        ^\n");
  EXPECT_EQ(message(at(id, 2), SourceMgr::Remark, "r"), "input.vexo:1:3: remark: r\nmodule {\n  ^\n");
}

TEST_F(SourceMgrTest, CaretKeepsTabsAndHandlesLineBreakKinds) {
  unsigned id = add("\tx\t= 1\r\nnext");
  EXPECT_EQ(message(at(id, 5), SourceMgr::Error, "bad"),
            "input.vexo:1:6: error: bad\n"
            "\tx\t= 1\n"
            "\t \t  ^\n")
      << "tabs are copied so that the caret lines up; '\\r' is not part of the line";
  EXPECT_EQ(mgr.getLineAndColumn(at(id, 8)), std::make_pair(2u, 1u));
}

TEST_F(SourceMgrTest, UnderlinesRangesOnTheLine) {
  unsigned id = add("%x = spirv.IAdd %a, %b : i32\n");
  SMRange operand(at(id, 16), at(id, 18));
  EXPECT_EQ(message(at(id, 5), SourceMgr::Error, "type mismatch", operand),
            "input.vexo:1:6: error: type mismatch\n"
            "%x = spirv.IAdd %a, %b : i32\n"
            "     ^          ~~\n");
}

// A huge line shows only a window around the column, cut with "..." at
// both ends, with the caret under the same byte and the column counted in
// the whole line.
TEST_F(SourceMgrTest, LongLineShowsAWindowAroundTheColumn) {
  std::string line = std::string(5000, 'a') + "X" + std::string(5000, 'b');
  unsigned id = add(line);
  std::string out = message(at(id, 5000), SourceMgr::Error, "here");
  std::string shown = "..." + std::string(512, 'a') + "X" + std::string(511, 'b') + "...";
  EXPECT_EQ(out, "input.vexo:1:5001: error: here\n" + shown + "\n" + std::string(515, ' ') + "^\n");

  // Near the start the window begins at the line's start.
  out = message(at(id, 3), SourceMgr::Error, "start");
  EXPECT_EQ(out, "input.vexo:1:4: error: start\n" + std::string(1024, 'a') + "...\n   ^\n");
}

// Control bytes of the line are shown escaped, and the caret and ranges move
// with them; tabs stay.
TEST_F(SourceMgrTest, ControlBytesAreEscaped) {
  unsigned id = add(std::string("a\x1b[2J\tb\x01" "c"));
  SMRange range(at(id, 6), at(id, 9));
  std::string out = message(at(id, 8), SourceMgr::Error, "bad", {range});
  EXPECT_EQ(out, "input.vexo:1:9: error: bad\na\\x1b[2J\tb\\x01c\n        \t~~~~~^\n");
}

// Bytes that are not part of a printable UTF-8 character (binary input, a
// stray continuation byte, an overlong form, a surrogate, a C1 control, a
// sequence cut short) are shown escaped; a printable character of several
// bytes is kept and takes one column, so the caret and ranges stay under
// their text.
TEST_F(SourceMgrTest, BytesThatAreNoPrintableCharacterAreEscaped) {
  const struct {
    std::string line;
    unsigned column; // 0-based byte offset of the caret
    std::string shown, caret;
  } cases[] = {
      {"\xff\xfe x", 3, "\\xff\\xfe x", "         ^"},
      {"a\x80" "b", 2, "a\\x80b", "     ^"},
      {"\xc0\xaf!", 2, "\\xc0\\xaf!", "        ^"},
      {"\xed\xa0\x80!", 3, "\\xed\\xa0\\x80!", "            ^"},
      {"\xc2\x85!", 2, "\\xc2\\x85!", "        ^"},
      {"x \xe2\x82", 0, "x \\xe2\\x82", "^"},
      {"\"h\xc3\xa9\" bad", 6, "\"h\xc3\xa9\" bad", "     ^"},
      {"\"h\xc3\xa9\" bad", 2, "\"h\xc3\xa9\" bad", "  ^"},
      {"\xe2\x82\xac\xf0\x9f\x98\x80\t!", 8, "\xe2\x82\xac\xf0\x9f\x98\x80\t!", "  \t^"},
  };
  for (const auto &c : cases) {
    SCOPED_TRACE(c.shown);
    unsigned id = add(c.line);
    EXPECT_EQ(message(at(id, c.column), SourceMgr::Error, "bad"),
              "input.vexo:1:" + std::to_string(c.column + 1) + ": error: bad\n" + c.shown + "\n" + c.caret + "\n");
  }
  // A range over a character of two bytes underlines one column.
  unsigned id = add("x = \"\xc3\xa9\" y");
  SMRange range(at(id, 4), at(id, 8));
  EXPECT_EQ(message(at(id, 9), SourceMgr::Error, "here", range),
            "input.vexo:1:10: error: here\nx = \"\xc3\xa9\" y\n    ~~~ ^\n");
}

TEST_F(SourceMgrTest, LocationOutsideEveryBufferPrintsTheMessageAlone) {
  EXPECT_EQ(message(SMLoc(), SourceMgr::Error, "no location"), "error: no location\n");
}

TEST_F(SourceMgrTest, ReleasedBufferKeepsItsNameAndNoLines) {
  unsigned first = add("one\ntwo\nthree\n", "first.vexo");
  unsigned second = add("other\nlines\n", "second.vexo");
  // Lines found before the release must not survive it.
  EXPECT_TRUE(mgr.FindLocForLineAndColumn(first, 3, 2).isValid());
  mgr.releaseBufferContents(first);
  mgr.releaseBufferContents(0);
  mgr.releaseBufferContents(7);
  ASSERT_EQ(mgr.getNumBuffers(), 2u);
  EXPECT_EQ(mgr.getMemoryBuffer(first)->getBufferSize(), 0u);
  EXPECT_EQ(mgr.getMemoryBuffer(first)->getBufferIdentifier(), "first.vexo");
  EXPECT_FALSE(mgr.FindLocForLineAndColumn(first, 2, 1).isValid());
  EXPECT_FALSE(mgr.FindLocForLineAndColumn(first, 3, 2).isValid());
  // The other buffers are untouched.
  SMLoc loc = mgr.FindLocForLineAndColumn(second, 2, 3);
  ASSERT_TRUE(loc.isValid());
  EXPECT_EQ(mgr.FindBufferContainingLoc(loc), second);
  EXPECT_EQ(mgr.getLineText(loc), "lines");
}

TEST_F(SourceMgrTest, ManyLinesAreFast) {
  std::string text;
  for (int i = 0; i < 200000; ++i)
    text += "%" + std::to_string(i) + " = spirv.Constant 1 : i32\n";
  unsigned id = add(text);
  size_t offset = text.rfind('%');
  // A quadratic line search would take minutes here.
  for (int i = 0; i < 200000; ++i)
    ASSERT_EQ(mgr.getLineAndColumn(at(id, offset + 1)).first, 200000u);
}

TEST(MemoryBufferTest, ReadsFilesAndReportsErrors) {
  char path[] = "/tmp/tarn-memorybuffer-XXXXXX";
  int fd = ::mkstemp(path);
  ASSERT_GE(fd, 0);
  std::string contents(100000, 'x');
  contents += "end";
  ASSERT_EQ(::write(fd, contents.data(), contents.size()), ssize_t(contents.size()));
  ::close(fd);

  std::string error;
  auto buffer = MemoryBuffer::getFileOrSTDIN(path, error);
  ASSERT_TRUE(succeeded(buffer)) << error;
  EXPECT_EQ((*buffer)->getBuffer(), contents);
  EXPECT_EQ((*buffer)->getBufferIdentifier(), path);
  EXPECT_EQ(*(*buffer)->getBufferEnd(), '\0') << "the contents are NUL-terminated";
  ::unlink(path);

  auto missing = MemoryBuffer::getFileOrSTDIN("/nonexistent/file.vexo", error);
  EXPECT_TRUE(failed(missing));
  EXPECT_EQ(error, "No such file or directory");
  auto directory = MemoryBuffer::getFile("/tmp", error);
  EXPECT_TRUE(failed(directory));
  EXPECT_EQ(error, "Is a directory");
}

// Large files are mapped instead of read, unless the size fills its last
// page (the byte after the contents would not be there to read as NUL).
// Either way the contents read the same, NUL-terminated, and stay readable
// after the pages read so far are given back.
TEST(MemoryBufferTest, MapsLargeFilesAndKeepsThemReadableAfterRelease) {
  size_t page = size_t(::sysconf(_SC_PAGESIZE));
  struct Case {
    size_t size;
    bool mapped;
  } cases[] = {{1000, false}, {3 * 1024 * 1024 + 17, true}, {128 * page, false}};
  for (const Case &c : cases) {
    SCOPED_TRACE(c.size);
    char path[] = "/tmp/tarn-memorybuffer-XXXXXX";
    int fd = ::mkstemp(path);
    ASSERT_GE(fd, 0);
    std::string contents;
    for (size_t i = 0; contents.size() < c.size; ++i)
      contents += std::to_string(i) + '\n';
    contents.resize(c.size);
    ASSERT_EQ(::write(fd, contents.data(), contents.size()), ssize_t(contents.size()));
    ::close(fd);

    std::string error;
    auto buffer = MemoryBuffer::getFile(path, error);
    ::unlink(path);
    ASSERT_TRUE(succeeded(buffer)) << error;
    const MemoryBuffer &b = **buffer;
    EXPECT_EQ(b.isMapped(), c.mapped);
    EXPECT_EQ(b.getBuffer(), contents);
    EXPECT_EQ(*b.getBufferEnd(), '\0');
    // Given back in steps, then all of it: what is read again is the file.
    for (size_t at = 0; at <= c.size; at += c.size / 7 + 1)
      b.releaseBefore(b.getBufferStart() + at);
    b.releaseBefore(b.getBufferEnd());
    EXPECT_EQ(b.getBuffer(), contents);
    EXPECT_EQ(*b.getBufferEnd(), '\0');
  }
}

} // namespace
