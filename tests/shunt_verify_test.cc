// shunt-verify: every planted fault of a test set found, the task list read
// as the grading program reads it, warnings that do not fail a set, a wrong
// call, and the demo contest passing.
#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "tests/e2e.h"
#include "tools/solver.h"

namespace {

using e2e::Crlf;
using e2e::RunTool;
using e2e::ToolRun;

// Runs the shunt-verify program on contest directories and checks its exit status and what it
// prints. Status 0 means a consistent set, with or without warnings, 1 means a fault in the set,
// and 2 a wrong call, which prints its usage to the error stream. Most tests write their own
// directory into a fresh fixture, so one case's files cannot affect the next; the last one reads
// the demo's jury directory.
TEST(ShuntVerify, FindsEveryPlantedFault) {
  e2e::Fixture f;
  const std::string nem = "NEM\r\n";
  // Twelve tests, numbered by one character: 1 to 9, then a, b and c. Tests 1, 2 and a are sound
  // and must leave no line in the output. In test 2 the cars 4 3 2 1 would each need a track of
  // their own, and there are three, so NEM is right; in test 5 the cars 1 2 are already in order,
  // so NEM is wrong.
  f.Write({
      {"jury/verseny.dat", e2e::TaskList("SHUNT", "5", 12)},
      {"jury/SHUNT.be1", "3\r\n3 1 2\r\n"},
      {"jury/SHUNT.ki1", shunting::AnswerText({3, 1, 2})},
      {"jury/SHUNT.be2", "4\r\n4 3 2 1\r\n"},
      {"jury/SHUNT.ki2", nem},
      {"jury/SHUNT.ki3", nem},           // no input
      {"jury/SHUNT.be4", "1\r\n5\r\n"},  // no expected output
      {"jury/SHUNT.be5", "2\r\n1 2\r\n"},
      {"jury/SHUNT.ki5", nem},
      {"jury/SHUNT.be6", "1\r\n-1\r\n"},
      {"jury/SHUNT.ki6", Crlf({"B1", "K1"})},
      {"jury/SHUNT.be7", "1001\r\n"},
      {"jury/SHUNT.ki7", nem},
      {"jury/SHUNT.be8", "3\r\n1 x 2\r\n"},
      {"jury/SHUNT.ki8", "B1\r\n"},
      {"jury/SHUNT.be9", "2\r\n2 1\r\n"},
      {"jury/SHUNT.ki9", Crlf({"B1", "B1", "K1", "K1"})},
      {"jury/shunt.BEa", "2\r\n1 1\r\n"},  // found ignoring letter case
      {"jury/Shunt.KiA", shunting::AnswerText({1, 1})},
      {"jury/SHUNT.beb", "1\r\n200\r\n"},  // 200 is -56
      {"jury/SHUNT.kib", "nem\r\n"},
      {"jury/SHUNT.bec", "4\n4 3 2 1\n"},  // reads as four cars of 0
      {"jury/SHUNT.kic", nem},
  });
  ToolRun run = RunTool(f, SHUNT_VERIFY_BINARY, {"jury", "SHUNT"});
  EXPECT_EQ(run.status, 1);
  EXPECT_EQ(run.err, "");
  // Findings come in test order, one line for each test that has one. The warning for ki9 stands
  // among the faults, and no closing "test set consistent" line follows, since the set has failed.
  EXPECT_EQ(run.out,
            "SHUNT.be3: missing or unreadable\n"
            "SHUNT.ki4: missing or unreadable\n"
            "SHUNT.ki5: \"NEM\", but the train can be shunted\n"
            "SHUNT.ki6: first line \"B1\" asks for moves, but no move list "
            "can shunt the train\n"
            "SHUNT.be7: 1001 cars, more than 1000\n"
            "SHUNT.be8: stops the grading program: Runtime error 106 at "
            "reading jury/SHUNT.be8\n"
            "SHUNT.ki9: warning: its moves are judged \"HIBA: Sorrendi hiba\"\n"
            "SHUNT.kib: first line \"nem\" asks for moves, but no move list "
            "can shunt the train\n"
            "SHUNT.kic: \"NEM\", but the train can be shunted\n");
}

TEST(ShuntVerify, ChecksTheTaskListAsTheGradingProgramReadsIt) {
  const std::string one_test = "3\r\n3 1 2\r\n";
  struct {
    std::string list;  // empty: no verseny.dat
    // Need not match the letter case of the entry: shunt finds SHUNT, and the messages then use
    // the entry's spelling.
    std::string task;
    int status;
    std::string out;
  } cases[] = {
      {"", "SHUNT", 1, "verseny.dat: missing or unreadable\n"},
      {e2e::TaskList("OTHER", "5", 1), "SHUNT", 1,
       "verseny.dat: no entry for task SHUNT\n"},
      {e2e::TaskList("SHUNT", "5", 21), "shunt", 1,
       "verseny.dat: SHUNT lists 21 tests, more than 20\n"},
      {e2e::TaskList("SHUNT", "5", 1, 6), "SHUNT", 1,
       "verseny.dat: SHUNT lists 6 rows, more than 5\n"},
      {e2e::TaskList("SHUNT", "5", 1, 0), "SHUNT", 1,
       "verseny.dat: SHUNT lists no row, so no verdict would be written\n"},
      {e2e::TaskList("SHUNT", "5", 0), "SHUNT", 1,
       "verseny.dat: SHUNT lists no test\n"},
      {e2e::TaskList("SHUNT", "5,0", 1), "SHUNT", 1,
       "verseny.dat: stops the grading program: Runtime error 106 at "
       "reading jury/verseny.dat\n"},
      // The entry's own spelling names the files; they are found anyway.
      {e2e::TaskList("Shunt", "5", 1), "shunt", 0,
       "Shunt: test set consistent (1 test)\n"},
      // A later entry written in lower case no longer matches.
      {"2\r\nshunt\r\n5\r\n1\r\n1\r\n1\r\nshunt\r\n5\r\n21\r\n1\r\n", "SHUNT",
       0, "shunt: test set consistent (1 test)\n"},
  };
  for (const auto& c : cases) {
    e2e::Fixture f;
    // An empty list must leave the file out altogether, since that row expects it to be reported
    // as missing.
    if (!c.list.empty()) f.Write("jury/verseny.dat", c.list);
    // Only test 1 gets files, even where the list claims 21 tests. The output is compared whole,
    // so a fault in the list must be the one line printed, with no complaints about absent test
    // files.
    f.Write("jury/SHUNT.be1", one_test);
    f.Write("jury/SHUNT.ki1", shunting::AnswerText({3, 1, 2}));
    // The slash at the end of the directory must not be doubled in messages: the runtime error row
    // expects jury/verseny.dat.
    ToolRun run = RunTool(f, SHUNT_VERIFY_BINARY, {"jury/", c.task});
    EXPECT_EQ(run.status, c.status) << c.out;
    EXPECT_EQ(run.out, c.out);
  }
}

TEST(ShuntVerify, AWrongModelAnswerIsOnlyAWarning) {
  e2e::Fixture f;
  // The cars 1 2 can be shunted, so asking for moves is right and only the move B4 is wrong, as
  // there is no track 4. Test 2 has no cars, so its empty expected output is a complete move list.
  f.Write({{"jury/verseny.dat", e2e::TaskList("SHUNT", "5", 2)},
           {"jury/SHUNT.be1", "2\r\n1 2\r\n"},
           {"jury/SHUNT.ki1", "B4\r\n"},
           {"jury/SHUNT.be2", "0\r\n"},
           {"jury/SHUNT.ki2", ""}});
  ToolRun run = RunTool(f, SHUNT_VERIFY_BINARY, {"jury", "SHUNT"});
  EXPECT_EQ(run.status, 0);
  EXPECT_EQ(run.out,
            "SHUNT.ki1: warning: its moves are judged \"HIBA: Hib\\xA0s "
            "l\\x82p\\x82s\"\n"
            "SHUNT: test set consistent (2 tests)\n");
}

TEST(ShuntVerify, RejectsAWrongCall) {
  e2e::Fixture f;
  // No argument, one too few, one too many, and the right number with an empty directory name.
  for (const auto& args : std::vector<std::vector<std::string>>{
           {}, {"jury"}, {"jury", "SHUNT", "x"}, {"", "SHUNT"}}) {
    ToolRun run = RunTool(f, SHUNT_VERIFY_BINARY, args);
    EXPECT_EQ(run.status, 2);
    EXPECT_EQ(run.out, "");
    // Compares the first line only, so the rest of the usage text may change freely.
    EXPECT_EQ(run.err.substr(0, run.err.find('\n')),
              "usage: shunt-verify DIR TASK");
  }
}

TEST(ShuntVerify, PassesTheDemoContest) {
  e2e::Fixture f;
  ToolRun run =
      RunTool(f, SHUNT_VERIFY_BINARY, {SHUNT_SOURCE_DIR "/demo/jury", "SHUNT"});
  EXPECT_EQ(run.status, 0) << run.out;
  // Searching backwards from position 0 can match only at the start, so this is a prefix test that
  // leaves the number of tests open.
  EXPECT_EQ(run.out.rfind("SHUNT: test set consistent (", 0), 0u) << run.out;
  // A single line means that no warning was printed either.
  EXPECT_EQ(std::count(run.out.begin(), run.out.end(), '\n'), 1) << run.out;
}

}  // namespace
