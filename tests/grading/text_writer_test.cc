// The text writer: number widths, output held in 128-byte blocks until
// flushed, and a short write kept as a full disk.
#include "grading/file_system.h"
#include "grading/text_writer.h"

#include <fcntl.h>
#include <gtest/gtest.h>
#include <unistd.h>

#include <cerrno>
#include <cstdint>
#include <string>

#include "tests/support/fault_file_system.h"
#include "tests/support/e2e.h"

namespace testlib {
namespace {

TEST(WriteNumber, Widths) {
  static const struct {
    int64_t value;
    int width;
    const char* text;
  } kCases[] = {
      {7, 3, "  7"},
      {1234, 3, "1234"},
      {-1, 0, "-1"},
      {-5, 3, " -5"},
      {0, 0, "0"},
      {0, 1, "0"},
      {10, 2, "10"},
      {9, 2, " 9"},
      {-12, 2, "-12"},
      {999, 0, "999"},
      {INT32_MIN, 0, "-2147483648"},
  };
  for (const auto& c : kCases)
    EXPECT_EQ(FormatNumber(c.value, c.width), c.text)
        << "value " << c.value << " width " << c.width;
}

// What a disk file sees of a written file: blocks of 128 bytes, the rest
// only when flushed, whatever the line ends.
TEST(WriteNumber, OutputWaitsInBlocksOf128) {
  e2e::Fixture f;
  std::string path = f.Path("out.txt");
  OutFile out;
  out.fd = open(path.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0666);
  ASSERT_GE(out.fd, 0);
  WriteNumber(out, 7, 3);
  WriteLineEnd(out);
  EXPECT_EQ(f.Read("out.txt"), "");
  std::string text(200, 'x');
  WriteText(out, text);
  EXPECT_EQ(f.Read("out.txt").size(), 128u);
  FlushOut(out);
  EXPECT_EQ(f.Read("out.txt"), "  7\r\n" + text);
  EXPECT_EQ(out.error, 0);
  close(out.fd);
}

// A short write (a full disk) is kept as ENOSPC, and nothing after it is
// written.
TEST(WriteNumber, ShortWriteIsKept) {
  e2e::Fixture f;
  FaultFileSystem faults;
  ScopedFileSystem install(&faults);
  faults.Fail(FaultFileSystem::Op::kWrite, "out.txt", 1, 0);
  OutFile out;
  out.fd = faults.Open(f.Path("out.txt"), O_WRONLY | O_CREAT, 0666);
  ASSERT_GE(out.fd, 0);
  WriteText(out, std::string(130, 'x'));
  FlushOut(out);
  EXPECT_EQ(out.error, ENOSPC);
  EXPECT_EQ(f.Read("out.txt"), std::string(127, 'x'));
  faults.Close(out.fd);
}

}  // namespace
}  // namespace testlib
