// shunt-gen: trains of the kind asked, read back with the grading
// program's reader, the same bytes for the same seed, and the options no
// train can meet.
#include <gtest/gtest.h>

#include <algorithm>
#include <memory>
#include <set>
#include <string>
#include <vector>

#include "grading/text_reader.h"
#include "shunting_check/train.h"
#include "tests/support/e2e.h"
#include "tools/solver.h"

namespace {

using e2e::RunTool;
using e2e::ToolRun;

// Reads a generated input back with the grading program's reader.
std::vector<int> ReadBack(e2e::Fixture& f, const std::string& bytes) {
  // The file name is fixed, so a second call with the same fixture replaces the earlier input. The
  // directory is passed apart from the name because OpenText takes the two separately.
  f.Write("jury/gen.be1", bytes);
  testlib::TextFile input;
  EXPECT_TRUE(testlib::OpenText(input, f.Path("jury/"), "gen.be1", false));
  auto train = std::make_unique<shunting::Train>();
  EXPECT_TRUE(shunting::ReadTrain(input, train.get()));
  // ReadTrain leaves off behind the last value, so the rest of that line has to be skipped before
  // AtEnd can tell whether anything follows the train.
  testlib::SkipLine(input);
  EXPECT_TRUE(testlib::AtEnd(input)) << "more after the last car's line";
  // Cars are stored from index 1: car 1 is values[1] and the copy stops before values[1 + n]. For
  // n = 0 both ends meet and the result is empty.
  return std::vector<int>(train->values + 1, train->values + 1 + train->n);
}

// The 13 cases run with four seeds, 52 trains in all. Several leave the generator no slack: 128
// distinct cars over 0..127 must use every value once, as must 256 over -128..127, and 5..5 allows
// a single value. An unsolvable train of 3 cars must hold a car below 0, since four falling cars
// do not fit in it.
TEST(ShuntGen, WritesTrainsOfTheKindAsked) {
  struct {
    const char* kind;
    int n, lo, hi;
    bool distinct;
  } cases[] = {
      {"solvable", 1000, 0, 127, false},    {"solvable", 128, 0, 127, true},
      {"solvable", 0, 0, 127, false},       {"solvable", 30, 5, 5, false},
      {"unsolvable", 1000, 0, 127, false},  {"unsolvable", 128, 0, 127, true},
      {"unsolvable", 256, -128, 127, true}, {"unsolvable", 3, -5, 5, false},
      {"unsolvable", 2, -2, 0, true},       {"random", 500, -128, 127, false},
      {"near", 1000, 0, 127, false},        {"near", 4, 0, 3, true},
      {"near", 6, 10, 13, false},
  };
  for (const auto& c : cases) {
    for (int seed = 1; seed <= 4; ++seed) {
      e2e::Fixture f;
      std::vector<std::string> args = {"--n",      std::to_string(c.n),
                                       "--seed",   std::to_string(seed),
                                       "--kind",   c.kind,
                                       "--min",    std::to_string(c.lo),
                                       "--max",    std::to_string(c.hi),
                                       "--answer", "answer"};
      if (c.distinct) args.push_back("--distinct");
      ToolRun run = RunTool(f, SHUNT_GEN_BINARY, args);
      const std::string what = std::string(c.kind) +
                               " n=" + std::to_string(c.n) + " seed " +
                               std::to_string(seed);
      ASSERT_EQ(run.status, 0) << what << run.err;
      std::vector<int> cars = ReadBack(f, run.out);
      ASSERT_EQ(static_cast<int>(cars.size()), c.n) << what;
      std::set<int> seen;
      for (int v : cars) {
        EXPECT_GE(v, c.lo) << what;
        EXPECT_LE(v, c.hi) << what;
        // For a value met before, insert gives false in second; that fails the check just where
        // distinct values were asked for.
        EXPECT_TRUE(seen.insert(v).second || !c.distinct) << what << " " << v;
      }
      // The solver judges the cars read back, not what the tool claims. A near train must still be
      // solvable as it stands, since it takes an exchange of neighbours to spoil it. A random
      // train may be either, so for it the answer file below is the one thing compared.
      const std::string answer = shunting::AnswerText(cars);
      const std::string kind = c.kind;
      if (kind == "solvable") {
        EXPECT_NE(answer, "NEM\r\n") << what;
      } else if (kind == "unsolvable") {
        EXPECT_EQ(answer, "NEM\r\n") << what;
      } else if (kind == "near") {
        EXPECT_NE(answer, "NEM\r\n") << what;
      }
      EXPECT_EQ(f.Read("answer"), answer) << what;
    }
  }
}

TEST(ShuntGen, IsDeterministicPerSeedAndWritesTwentyCarsALine) {
  e2e::Fixture f;
  auto gen = [&](const char* seed) {
    return RunTool(f, SHUNT_GEN_BINARY, {"--n", "45", "--seed", seed}).out;
  };
  const std::string first = gen("7");
  EXPECT_EQ(gen("7"), first);
  EXPECT_NE(gen("8"), first);
  // "45", then lines of 20, 20 and 5 cars, each line ended with CR LF.
  std::vector<int> per_line;
  size_t at = 0;
  // Here at is the start of the current line and end its CR. For "45" the CR is at 2, so the next
  // line starts at 4. When no CR LF is left, at stands behind the last one found, which is the end
  // of the text if the last line was ended too.
  for (size_t end; (end = first.find("\r\n", at)) != std::string::npos;
       at = end + 2) {
    std::string line = first.substr(at, end - at);
    EXPECT_EQ(line.find('\n'), std::string::npos);
    // A line of 20 cars has 19 spaces, so spaces plus one is the number of cars; a space left at
    // the line's end would show as one car too many.
    per_line.push_back(
        static_cast<int>(std::count(line.begin(), line.end(), ' ')) + 1);
    if (per_line.size() == 1) {
      EXPECT_EQ(line, "45");
    }
  }
  EXPECT_EQ(at, first.size()) << "the last line has no line end";
  EXPECT_EQ(per_line, (std::vector<int>{1, 20, 20, 5}));

  // An empty train is still a valid input: its count line stands alone, and its answer is a file
  // of no bytes, not "NEM", because nothing has to be moved.
  ToolRun empty = RunTool(f, SHUNT_GEN_BINARY, {"--n", "0", "--answer", "a"});
  EXPECT_EQ(empty.out, "0\r\n");
  EXPECT_EQ(f.Read("a"), "");
}

// Each command line breaks one rule, and the message must be the one for that rule. For example,
// 0..5 holds 6 values, so 7 distinct cars cannot be drawn from it, and 5..7 holds 3 values where
// four falling cars need 4.
TEST(ShuntGen, RejectsOptionsNoTrainCanMeet) {
  struct {
    std::vector<std::string> args;
    const char* problem;
  } cases[] = {
      {{}, "--n from 0 to 1000 is needed"},
      {{"--n", "1001"}, "--n above 1000"},
      {{"--n", "12x"}, "bad value 12x for --n"},
      {{"--n", "5", "--kind", "sorted"}, "bad value sorted for --kind"},
      {{"--n", "5", "--min", "6", "--max", "5"},
       "the values must lie in -128..127 with --min not above --max"},
      {{"--n", "5", "--max", "128"},
       "the values must lie in -128..127 with --min not above --max"},
      {{"--n", "7", "--min", "0", "--max", "5", "--distinct"},
       "--distinct needs at least N values between --min and --max"},
      {{"--n", "5", "--kind", "solvable", "--min", "-1"},
       "a solvable train has no value below 0: use --min 0 or more"},
      {{"--n", "3", "--kind", "unsolvable"},
       "every such train is solvable: an unsolvable one needs a value below "
       "0, or 4 cars and 4 values"},
      {{"--n", "9", "--kind", "unsolvable", "--max", "2"},
       "every such train is solvable: an unsolvable one needs a value below "
       "0, or 4 cars and 4 values"},
      {{"--n", "3", "--kind", "near"},
       "a near train needs 4 cars, 4 values and no value below 0"},
      {{"--n", "9", "--kind", "near", "--min", "5", "--max", "7"},
       "a near train needs 4 cars, 4 values and no value below 0"},
      {{"--n", "9", "--kind", "near", "--min", "-1"},
       "a near train needs 4 cars, 4 values and no value below 0"},
      {{"--n", "5", "--frob"}, "unknown option --frob"},
      {{"--n"}, "--n needs a value"},
      {{"--n", "5", "--per-line", "0"}, "bad value 0 for --per-line"},
  };
  e2e::Fixture f;
  for (const auto& c : cases) {
    ToolRun run = RunTool(f, SHUNT_GEN_BINARY, c.args);
    EXPECT_TRUE(processes::RefusedCommandLine(
        run, std::string("shunt-gen: ") + c.problem))
        << c.problem;
    EXPECT_NE(run.err.find("usage: shunt-gen"), std::string::npos);
  }
}

// The 8 bytes the runner writes, for a jury without one; and the README's
// octal printf, which every POSIX shell's printf writes the same.
TEST(ShuntGen, WritesTimeFilesAsTheRunnerDoes) {
  // The pairs cover a zero, negative numbers in either place and 2147483647, the largest 32-bit
  // number, so that both fields are tested as signed and at full width.
  struct {
    int32_t ticks, status;
  } cases[] = {{12, 0}, {150, -1}, {0, 0}, {-7, 2147483647}};
  e2e::Fixture f;
  for (const auto& c : cases) {
    ToolRun run = RunTool(
        f, SHUNT_GEN_BINARY,
        {"--time-file", std::to_string(c.ticks), std::to_string(c.status)});
    EXPECT_EQ(run.status, 0) << run.err;
    EXPECT_EQ(run.out, e2e::TimeFile(c.ticks, c.status)) << c.ticks;
  }
  // Octal 014 is 12, lowest byte first, and four bytes of octal 377 are -1. The shell writes two
  // time files in a row, 16 bytes.
  ToolRun sh = RunTool(f, "/bin/sh",
                       {"-c",
                        "printf '\\014\\000\\000\\000\\000\\000\\000\\000'"
                        "; printf '\\014\\000\\000\\000\\377\\377\\377"
                        "\\377'"});
  EXPECT_EQ(sh.out, e2e::TimeFile(12, 0) + e2e::TimeFile(12, -1));
  // Too few numbers, one too many, a number one above the 32-bit range and a fraction all get the
  // same message.
  e2e::ExpectRefused(f, SHUNT_GEN_BINARY,
                     {{"--time-file"},
                      {"--time-file", "12"},
                      {"--time-file", "12", "0", "1"},
                      {"--time-file", "2147483648", "0"},
                      {"--time-file", "1.5", "0"}},
                     "shunt-gen: --time-file needs TICKS and STATUS, each a "
                     "32-bit number");
}

TEST(JuryTools, HelpAndVersion) {
  e2e::Fixture f;
  const struct {
    const char* program;
    const char* name;
  } tools[] = {{SHUNT_GEN_BINARY, "shunt-gen"},
               {SHUNT_SOLVE_BINARY, "shunt-solve"},
               {SHUNT_VERIFY_BINARY, "shunt-verify"}};
  for (const auto& t : tools) {
    ToolRun help = RunTool(f, t.program, {"--help"});
    EXPECT_EQ(help.status, 0) << t.name;
    // Searching backwards from position 0 can match at 0 alone, so this asks whether the help
    // starts with the usage line, without a search through the rest.
    EXPECT_EQ(help.out.rfind(std::string("usage: ") + t.name, 0), 0u)
        << help.out;
    ToolRun version = RunTool(f, t.program, {"--version"});
    EXPECT_EQ(version.status, 0) << t.name;
    EXPECT_EQ(version.out, std::string(t.name) + " " SHUNT_VERSION "\n");
  }
}

}  // namespace
