// The text reader's DOS rules: line ends, the end mark and number tokens,
// checked on real files, one script of reads per case. The conversion of a
// token on its own is number_token_test's.
#include "grading/text_reader.h"

#include <fcntl.h>
#include <gtest/gtest.h>
#include <unistd.h>

#include <cerrno>
#include <cstdint>
#include <cstdio>
#include <optional>
#include <string>

#include "common/stop_capture.h"
#include "grading/file_system.h"
#include "tests/support/e2e.h"
#include "tests/support/fault_file_system.h"
#include "tests/support/read_scripts.h"

namespace testlib {
namespace {

using read_scripts::kBlock;
using read_scripts::kEndMark;

// A file system that fails the calls a test asks it to, for the life of
// one test, and what the library wrote to standard output in the scripts
// run under it.
class StopTrap {
 public:
  FaultFileSystem& faults() { return faults_; }
  const std::string& out() const { return out_; }
  std::string* mutable_out() { return &out_; }

 private:
  FaultFileSystem faults_;
  ScopedFileSystem install_fs_{&faults_};
  std::string out_;
};

// Runs ops on the file: L ReadLine, S SkipLine, I ReadInteger, R ReadReal,
// E AtEnd. Results are joined by spaces; a line shows as [bytes], a stop
// as "stop NNN" (and ends the script). The script runs where a stop is a
// value; *out, when given, receives the library's standard output.
std::string RunScript(TextFile& file, const std::string& ops,
                      std::string* out = nullptr) {
  std::string result;
  std::optional<common::Stop> stop = common::RunCapturingStop(
      [&file, &ops](std::string* result) {
        auto add = [result](const std::string& text) {
          if (!result->empty()) *result += ' ';
          *result += text;
        };
        for (char op : ops) {
          switch (op) {
            case 'L':
              add("[" + ReadLine(file) + "]");
              break;
            case 'S':
              SkipLine(file);
              add("-");
              break;
            case 'I':
              add(std::to_string(ReadInteger(file)));
              break;
            case 'R': {
              char text[32];
              snprintf(text, sizeof text, "%g", ReadReal(file));
              add(text);
              break;
            }
            case 'E':
              add(AtEnd(file) ? "end" : "more");
              break;
          }
        }
      },
      &result, out);
  if (stop)
    result +=
        (result.empty() ? "stop " : " stop ") + std::to_string(stop->status);
  return result;
}

std::string Lines(const std::string& first, const std::string& second) {
  return "[" + first + "] [" + second + "]";
}

TEST(TextReader, ReadScripts) {
  const std::string a255(255, 'a');
  const std::string b300(300, 'b');
  // A first line long enough that the next one starts at 'offset'.
  auto starting_at = [](size_t offset) {
    return std::string(offset - 2, 'x') + "\r\n";
  };
  const std::string x255(255, 'x');
  const read_scripts::Case kCases[] = {
      {"CR LF", "ab\r\ncd\r\n", "LLE", "[ab] [cd] end"},
      {"CR alone", "ab\rcd\r", "LLE", "[ab] [cd] end"},
      {"LF alone is a byte of the line", "ab\ncd\n", "LE", "[ab\ncd\n] end"},
      {"CR CR is an empty line", "ab\r\rcd", "LLLE", "[ab] [] [cd] end"},
      {"one LF only belongs to the line end", "ab\r\n\ncd", "LL",
       "[ab] [\ncd]"},
      {"LF CR", "ab\n\rcd", "LL", "[ab\n] [cd]"},
      {"no line end at the end", "K1", "ELE", "more [K1] end"},
      {"empty file", "", "ELIRE", "end [] 0 0 end"},
      {"0x1A mid-line ends the file", "ab" + kEndMark + "cd\r\n", "LELI",
       "[ab] end [] 0"},
      {"0x1A after a line", "K1\r\n\x1A", "LE", "[K1] end"},
      {"0x1A after CR is not skipped", "K1\r\x1A\n", "LEL", "[K1] end []"},
      {"0x1A stops a line skip", "abc\x1A\r\nx", "SE", "- end"},
      {"0x1A first", kEndMark + "5\r\n", "EIL", "end 0 []"},
      {"255 bytes", a255 + "\r\nx", "LL", Lines(a255, "x")},
      {"300 bytes keep 255", b300 + "\r\nx\r\n", "LLE",
       Lines(b300.substr(0, 255), "x") + " end"},
      {"300 bytes, LF alone", b300 + "\nx", "LE",
       "[" + b300.substr(0, 255) + "] end"},
      {"256 bytes", std::string(256, 'c') + "\rx", "LL",
       Lines(std::string(255, 'c'), "x")},
      {"line across the block", starting_at(kBlock - 3) + "abcdef\r\nend",
       "LLLE", "[" + x255 + "] [abcdef] [end] end"},
      {"CR LF split by the block", std::string(kBlock - 1, 'x') + "\r\nnext",
       "LL", Lines(x255, "next")},
      {"line end at the block's end", starting_at(kBlock) + "next", "LL",
       Lines(x255, "next")},
      {"0x1A at the block's start", starting_at(kBlock) + kEndMark + "5", "SEI",
       "- end 0"},
      {"number across the block", starting_at(kBlock - 2) + "123456 7", "SII",
       "- 123456 7"},
      {"number, rest of its line ignored", "12 ab\r\ncd\r\n", "ISL",
       "12 - [cd]"},
      {"number left its line end", "12\r\nab\r\n", "ILL", "12 [] [ab]"},
      {"0x7F belongs to a token",
       "\r\n \x7F"
       "42",
       "I", "stop 106"},
      {"numbers after blanks", "\r\n\r\n\t\x01\x1F 42\n-7\r$1F", "IIIE",
       "42 -7 31 end"},
      {"missing numbers read 0", "5", "III", "5 0 0"},
      {"0x1A stops the blank skip", "  \x1A 5", "IE", "0 end"},
      {"0x1A ends a token", "12" + kEndMark + "34", "IIE", "12 0 end"},
      {"tokens of 32 bytes", std::string(30, '0') + "1234", "II", "12 34"},
      {"token cut at 32 bytes is read on", std::string(32, '0') + "$1", "II",
       "0 1"},
      {"reals", "5 2.5 .5 5. . 1E1", "RRRRRR", "5 2.5 0.5 5 0 10"},
      {"real tokens of 64 bytes", "0." + std::string(62, '0') + "5", "RR",
       "0 5"},
      {"real then line", "2.5 seconds\r\nSHUNT\r\n", "RSL", "2.5 - [SHUNT]"},
      {"12abc", "12abc", "I", "stop 106"},
      {"above the range", "2147483648", "I", "stop 106"},
      {"hex above 32 bits", "$100000000", "I", "stop 106"},
      {"a lone sign", "+ 1", "I", "stop 106"},
      {"a lone $", "$", "I", "stop 106"},
      {"bytes above 0x7F belong to a token", "1\xA0", "I", "stop 106"},
      {"real out of range", "2e38", "R", "stop 106"},
      {"real exponent out of range", "1E64", "R", "stop 106"},
      {"real below range", "1e-40", "R", "0"},
  };
  e2e::Fixture f;
  StopTrap trap;
  read_scripts::RunTable(
      f, "jury/", /*contestant=*/false, kCases,
      [](TextFile& file, const char* ops) { return RunScript(file, ops); });
}

TEST(TextReader, StopLineNamesTheFile) {
  e2e::Fixture f;
  StopTrap trap;
  f.Write("jury/list.txt", "1\r\nfive\r\n");
  TextFile file;
  ASSERT_TRUE(OpenText(file, f.Path("jury/"), "list.txt", false));
  EXPECT_EQ(RunScript(file, "ISI", trap.mutable_out()), "1 - stop 106");
  EXPECT_EQ(trap.out(),
            "Runtime error 106 at reading " + f.Path("jury/list.txt") + "\r\n");
}

// A failed read is a stop with the errno's status, except for TryReadLine,
// which leaves the verdict to its caller.
TEST(TextReader, FailedReads) {
  e2e::Fixture f;
  f.Write("jury/in.txt", "K1\r\nK2\r\n");
  {
    StopTrap trap;
    trap.faults().Fail(FaultFileSystem::Op::kRead, "in.txt", 1, EIO);
    TextFile file;
    ASSERT_TRUE(OpenText(file, f.Path("jury/"), "in.txt", false));
    EXPECT_EQ(RunScript(file, "L", trap.mutable_out()), "stop 162");
    EXPECT_EQ(trap.out(),
              "Runtime error 162 at reading " + f.Path("jury/in.txt") + "\r\n");
  }
  for (const char* ops : {"E", "I", "S"}) {
    StopTrap trap;
    trap.faults().Fail(FaultFileSystem::Op::kRead, "in.txt", 1, EISDIR);
    TextFile file;
    ASSERT_TRUE(OpenText(file, f.Path("jury/"), "in.txt", false));
    EXPECT_EQ(RunScript(file, ops), "stop 5") << ops;
  }
  {
    // The second line runs past the first block, so its rest needs the
    // second read, which fails.
    f.Write("jury/in.txt", "K1\r\n" + std::string(kBlock, 'x') + "\r\nK2\r\n");
    StopTrap trap;
    trap.faults().Fail(FaultFileSystem::Op::kRead, "in.txt", 2, EIO);
    TextFile file;
    ASSERT_TRUE(OpenText(file, f.Path("jury/"), "in.txt", false));
    std::string line;
    EXPECT_TRUE(TryReadLine(file, &line));
    EXPECT_EQ(line, "K1");
    EXPECT_FALSE(TryReadLine(file, &line));
    EXPECT_EQ(trap.out(), "");
  }
}

}  // namespace
}  // namespace testlib
