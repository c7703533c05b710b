// The readers of a contestant's output that never stop the run: whole
// tokens of any length, 64-bit integers and finite reals, and every other
// token a bad one. Checked as scripts of reads over real files.
#include <gtest/gtest.h>

#include <cerrno>
#include <cstdint>
#include <cstdio>
#include <optional>
#include <string>

#include "common/stop_capture.h"
#include "grading/testlib.h"
#include "grading/text_reader.h"
#include "tests/support/e2e.h"
#include "tests/support/fault_file_system.h"
#include "tests/support/read_scripts.h"

namespace testlib {
namespace {

using read_scripts::kBlock;
using read_scripts::kEndMark;

// Runs ops on the file: T ReadToken, I TryReadInteger, R TryReadReal.
// Results are joined by spaces: a token as [bytes] (one over 40 bytes as
// [N bytes of c] when all its bytes are c), a number as its value, "end"
// and "bad".
std::string RunScript(TextFile& file, const std::string& ops) {
  std::string result;
  auto add = [&result](const std::string& text) {
    if (!result.empty()) result += ' ';
    result += text;
  };
  for (char op : ops) {
    int64_t integer = 77;
    double real = 77;
    ReadResult read = ReadResult::kNumber;
    if (op == 'T') {
      std::string token = ReadToken(file);
      if (token.size() > 40 &&
          token.find_first_not_of(token[0]) == std::string::npos) {
        add("[" + std::to_string(token.size()) + " bytes of " + token[0] + "]");
      } else {
        add("[" + token + "]");
      }
      continue;
    }
    read =
        op == 'I' ? TryReadInteger(file, &integer) : TryReadReal(file, &real);
    if (read == ReadResult::kEnd) {
      add("end");
    } else if (read == ReadResult::kBad) {
      add("bad");
    } else if (op == 'I') {
      add(std::to_string(integer));
    } else {
      char text[40];
      snprintf(text, sizeof text, "%.17g", real);
      add(text);
    }
    // The value is written only for a number.
    if (read != ReadResult::kNumber && (integer != 77 || real != 77))
      add("(value written)");
  }
  return result;
}

// RunScript where a stop is a value: these readers never stop, so one is
// a failure.
std::string RunScriptNoStop(TextFile& file, const std::string& ops) {
  std::string got;
  std::optional<common::Stop> stop = common::RunCapturingStop(
      [&](std::string* reply) { *reply = RunScript(file, ops); }, &got);
  if (stop) ADD_FAILURE() << "the run stopped with " << stop->status;
  return got;
}

TEST(TokenReader, ReadScripts) {
  const std::string zeros(100000, '0');
  // A first token long enough that the next one starts at offset.
  auto starting_at = [](size_t offset) {
    return std::string(offset - 1, 'x') + " ";
  };
  const read_scripts::Case kCases[] = {
      {"empty", "", "IRT", "end end []"},
      {"blanks only", " \r\n\t\x01\x1F", "I", "end"},
      {"numbers among blanks", "\r\n 42\t-7\x01$1F\n", "IIII", "42 -7 31 end"},
      {"garbage is bad, and consumed", "abc 5", "II", "bad 5"},
      {"12abc", "12abc 3", "II", "bad 3"},
      {"4000000000", "4000000000", "I", "4000000000"},
      {"the 64-bit range", "9223372036854775807 -9223372036854775808", "II",
       "9223372036854775807 -9223372036854775808"},
      {"over 64 bits", "9223372036854775808 -9223372036854775809 1", "III",
       "bad bad 1"},
      {"$ hex over 64 bits", "$FFFFFFFFFFFFFFFF $ffffffff $10000000000000000",
       "III", "-1 4294967295 bad"},
      {"$ hex signed", "-$1 +$7fffffffffffffff -$8000000000000000", "III",
       "-1 9223372036854775807 -9223372036854775808"},
      {"a lone sign or $", "+ - $ -$", "IIII", "bad bad bad bad"},
      {"1,5", "1,5", "RI", "bad end"},
      {"nan and inf", "nan inf NaN -inf infinity", "RRRRR",
       "bad bad bad bad bad"},
      // ReadReal's exponents go from -63 to 63; the value may go as far as
      // a double's.
      {"1e400", "1e400 -1e400 1e308 1E64 1e-64", "RRRRR",
       "bad bad bad bad bad"},
      {"the range of doubles",
       "1" + std::string(308, '0') + " 1" + std::string(309, '0') +
           " 2e38 -1E63 1e-63",
       "RRRRR",
       "1e+308 bad 2e+38 -1.0000000000000001e+63 1.0000000000000001e-63"},
      {"below the smallest double reads as +0",
       "0." + std::string(400, '0') + "1 -." + std::string(400, '0') + "1",
       "RR", "0 0"},
      {"the grammar of ReadReal", "5 2.5 .5 5. . -2.5E-1 1e$A +5", "RRRRRRRR",
       "5 2.5 0.5 5 0 -0.25 10000000000 5"},
      {"not ReadReal's grammar", "E1 1E 1E1.5 1.2.3 0x10 1e+ $10", "RRRRRRR",
       "bad bad bad bad bad bad bad"},
      {"an integer is a real", "4000000000", "R", "4000000000"},
      {"a real is no integer", "2.5 7", "II", "bad 7"},
      {"bytes above 0x7F belong to a token", "1\xA0 2", "II", "bad 2"},
      {"0x1A ends the file", "12" + kEndMark + " 34", "IIT", "12 end []"},
      {"0x1A before a token", " " + kEndMark + "5", "IR", "end end"},
      {"long integer token", zeros + "7 8", "II", "7 8"},
      {"long real token", zeros + "1.5" + zeros, "R", "1.5"},
      {"long real, a digit far out decides",
       // 1 + 2^-53 is a tie that rounds to 1; any further digit not zero
       // makes it round up.
       "1.00000000000000011102230246251565404236316680908203125" +
           std::string(1000, '0') + "1 " +
           "1.00000000000000011102230246251565404236316680908203125" +
           std::string(1000, '0'),
       "RR", "1.0000000000000002 1"},
      {"long exponent", "1e" + zeros + "3", "R", "1000"},
      {"long garbage is one bad token", std::string(200000, 'x') + " 9", "II",
       "bad 9"},
      {"long tokens read whole",
       std::string(100000, 'a') + "\r\n" + std::string(70000, 'b'), "TTT",
       "[100000 bytes of a] [70000 bytes of b] []"},
      {"tokens", "  ab\tcd\r\n\x7F\xFF", "TTTT", "[ab] [cd] [\x7F\xFF] []"},
      {"number across the block", starting_at(kBlock - 3) + "123456 7", "TII",
       "[65532 bytes of x] 123456 7"},
      {"real across the block", starting_at(kBlock - 2) + "2.5E-1", "TR",
       "[65533 bytes of x] 0.25"},
      {"bad across the block", starting_at(kBlock - 1) + "12ab 3", "TII",
       "[65534 bytes of x] bad 3"},
  };
  e2e::Fixture f;
  read_scripts::RunTable(f, "cont/", /*contestant=*/true, kCases,
                         [](TextFile& file, const char* ops) {
                           return RunScriptNoStop(file, ops);
                         });
}

// A read that fails is the end for ReadToken (the token as far as it was
// read) and a bad token for the number readers, and never a stop.
TEST(TokenReader, FailedReadIsNoStop) {
  e2e::Fixture f;
  f.Write("cont/out.txt", "12 " + std::string(kBlock, '3') + " 4");
  for (const char* ops : {"IIII", "RRR", "TTT"}) {
    FaultFileSystem faults;
    ScopedFileSystem install(&faults);
    faults.Fail(FaultFileSystem::Op::kRead, "out.txt", 2, EIO);
    TextFile file;
    ASSERT_TRUE(OpenText(file, f.Path("cont/"), "out.txt", true));
    std::string got = RunScriptNoStop(file, ops);
    std::string want = ops[0] == 'I'   ? "12 bad bad bad"
                       : ops[0] == 'R' ? "12 bad bad"
                                       : "[12] [65533 bytes of 3] []";
    EXPECT_EQ(got, want) << ops;
  }
}

}  // namespace
}  // namespace testlib
