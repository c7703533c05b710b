// shunt-verify end to end: planted jury slips, each in a small grading
// directory, and planted set-up slips in contestant directories, each with
// the exact lines the tool prints and its exit status; the demo contest
// passes clean.
#include <fcntl.h>
#include <grp.h>
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <climits>
#include <cstdlib>
#include <functional>
#include <string>
#include <utility>
#include <vector>

#include "tests/support/e2e.h"
#include "tests/support/files.h"
#include "tools/solver.h"

namespace {

using e2e::Crlf;

// A user that owns nothing here: root may open any file, so a refused
// permission shows only to another user.
constexpr int kNobody = 65534;

using e2e::RunTool;
using e2e::ToolRun;

// Runs program with args in the fixture's root, as uid when it is not -1.
ToolRun RunAs(const e2e::Fixture& f, const std::string& program,
              const std::vector<std::string>& args, int uid) {
  // The standard input has to be spelled out here because it comes before uid in the parameter
  // list; /dev/null gives the program an empty one.
  return e2e::RunTool(f, program, args, "/dev/null", uid);
}

// The expected outputs come from the solver, so a changed train in a slip gets a matching answer
// without moves written by hand. The text is ready to be a file: moves with CR LF line ends, "NEM"
// and CR LF for a train like 4 3 2 1, or nothing at all for no cars.
std::string Answer(const std::vector<int>& cars) {
  return shunting::AnswerText(cars);
}

// The reports name programs by their resolved path, so expectations have to resolve links too.
// When realpath fails, for instance because the file does not exist, the path is kept as given.
// The buffer realpath allocated is copied into the string before it is freed, and freeing a null
// pointer does nothing.
std::string RealPath(const std::string& path) {
  char* real = realpath(path.c_str(), nullptr);
  std::string text = real != nullptr ? real : path;
  free(real);
  return text;
}

// The grading program as shunt-verify names it: the one beside it.
std::string Grader() { return RealPath(SHUNT_BINARY); }

// The program of that name built beside the grading program.
std::string Beside(const std::string& name) {
  // Everything up to and including the last slash is kept and the name put behind it. Without a
  // slash, rfind gives npos, which wraps to 0 when 1 is added, so the name alone would be left.
  std::string grader = Grader();
  return grader.substr(0, grader.rfind('/') + 1) + name;
}

// shunt-compare as shunt-verify names it: the one beside it, or its name
// when none is built there.
std::string Compare() {
  // The search starts from shunt-verify's own resolved place, not from the grading program's,
  // since that is the directory the tool looks in.
  std::string verify = RealPath(SHUNT_VERIFY_BINARY);
  std::string beside =
      verify.substr(0, verify.rfind('/') + 1) + "shunt-compare";
  // F_OK asks whether the file exists, not whether it may be run. The bare name is what a report
  // shows when nothing is built there.
  return access(beside.c_str(), F_OK) == 0 ? beside : "shunt-compare";
}

// A copy of the grading program with its last byte changed: as long as the
// grading program, but damaged.
std::string DamagedCopy() {
  // Turning one bit of the last byte changes exactly that byte and leaves the length alone. Both
  // matter to the reports: equal length makes the file a damaged copy rather than another program,
  // and the expected text says that 1 byte differs.
  std::string bytes = *test_files::ReadFile(SHUNT_BINARY);
  bytes.back() = static_cast<char>(bytes.back() ^ 0x20);
  return bytes;
}

// The placeholders of an expected report: {grader} and {compare}, the paths
// of the programs beside shunt-verify; {size}, the grading program's size.
std::string Expected(const std::string& out) {
  // Text without placeholders comes back unchanged, so every expected report can pass through
  // here. The size is that of the built grading program; a test that compares with another program
  // has to fill in {size} itself, as the sum task's test does.
  std::string text = e2e::ReplaceAll(out, "{grader}", Grader());
  text = e2e::ReplaceAll(text, "{compare}", Compare());
  return e2e::ReplaceAll(
      text, "{size}",
      std::to_string(test_files::ReadFile(SHUNT_BINARY)->size()));
}

// What shunt-verify says of a grading directory with no program that can
// grade the task: how to link each kind.
std::string LinkHint(const std::string& ln, const std::string& path) {
  // The placeholders are left in the text for the caller to replace. The command is passed in
  // because it depends on the slip: ln -s where nothing has the task's name yet, ln -sf where a
  // file that cannot be started is in the way.
  return "link the task's grading program here: " + ln + " {grader} " + path +
         " for the shunting task, " + ln + " {compare} " + path +
         " for answers compared with the expected output, or put the jury's "
         "own program there";
}

// A consistent grading directory of one test, the program linked in.
void CleanJury(e2e::Fixture& f) {
  // This is the starting point most slips are written over: time limit 5, one test of the train 3
  // 1 2, and an answer that shunts it. A slip can then be put down to the one file it changes.
  f.Write({{"jury/verseny.dat", e2e::TaskList("SHUNT", "5", 1)},
           {"jury/SHUNT.be1", "3\r\n3 1 2\r\n"},
           {"jury/SHUNT.ki1", Answer({3, 1, 2})}});
  // The link's name is more than a label: the grading program takes the task from the name it is
  // started by, so it has to be SHUNT here.
  f.Symlink(SHUNT_BINARY, "jury/SHUNT");
}

// Copies demo/<source> into the fixture's relative; by default source is
// the graded-files fixture's directory of that name.
void CopyDemo(e2e::Fixture& f, const std::string& relative,
              const std::string& source = "") {
  // With relative "jury" and no source this copies demo/fixture/jury; with source "jury" it copies
  // demo/jury to the same place. The directory in the fixture is named by relative in both cases,
  // so the tests can use the same arguments for either.
  f.CopyTree(SHUNT_SOURCE_DIR "/demo/" +
                 (source.empty() ? "fixture/" + relative : source),
             relative);
}

// Removing a link leaves the program it points to untouched. The ASSERT leaves just this helper
// when it fails: the test is marked as failed but goes on.
void Remove(e2e::Fixture& f, const std::string& relative) {
  ASSERT_EQ(unlink(f.Path(relative).c_str()), 0) << relative;
}

// What the grading program itself makes of a slip, to hold each line to
// the truth: run in cont/ (as the fixture's user), the message it gives a
// test in row 1, or its exit status. test 0: not graded here; -1: the
// result file holds no test at all.
struct Graded {
  // The default object has test 0, which makes ExpectGraded return at once. Slips that give no
  // Graded are therefore checked against the tool's report alone.
  Graded() = default;
  // The defaults let a slip name as much as it needs: {1, "HELYES"} for a verdict, {-1} for a
  // result file without tests, {2, "", 100} for a run that stops. The link and the result file are
  // named just by slips that change the task's name.
  Graded(int test, std::string message = "", int status = 0,
         const char* link = "SHUNT", const char* result = "cont/SHUNT.grd")
      : test(test),
        message(std::move(message)),
        status(status),
        link(link),
        result(result) {}

  int test = 0;
  // Accented letters are single bytes here, as in the result file: \xF5 stands where the tool's
  // report prints ő. The two texts of one verdict therefore cannot be compared with each other
  // directly.
  std::string message;  // the result file's bytes
  // With any status but 0 the message is not looked at, since the run ended before its verdicts
  // could be relied on.
  int status = 0;
  // The name in jury/ the grading program is started by. It decides the task: started as SHUNT.sh,
  // it grades SHUNT.SH and writes SHUNT.SH.grd.
  const char* link = "SHUNT";
  // A path from the fixture's root, not from cont/. It differs from SHUNT.grd where the slip
  // changes the spelling of the task's name, as shunt in the task list gives shunt.grd.
  const char* result = "cont/SHUNT.grd";
};

// Runs the real grading program on the slip and compares its verdict with the one the report
// promises. The caller must have put the contestant's files in cont/ before. The ASSERTs end this
// helper only, so a caller's cleanup after it is still reached.
void ExpectGraded(e2e::Fixture& f, const Graded& g,
                  const std::string& grader = SHUNT_BINARY) {
  if (g.test == 0) return;
  const std::string program = f.Path(std::string("jury/") + g.link);
  // The slip may have removed the program, or put a damaged or other one in its place. Whatever
  // has the name goes, and a fresh link to grader takes its place. The result of unlink is ignored
  // because there may be nothing to remove.
  unlink(program.c_str());
  ASSERT_EQ(symlink(grader.c_str(), program.c_str()), 0) << program;
  e2e::Run run = f.Exec(program, program, "cont");
  EXPECT_EQ(run.status, g.status) << run.out;
  if (g.status != 0) return;
  const std::string result = f.Read(g.result);
  // Every verdict line of row 1 has the test number, ".1" and a space, so the absence of ".1 "
  // shows that no test was written at all.
  if (g.test < 0) {
    EXPECT_EQ(result.find(".1 "), std::string::npos)
        << test_files::Escape(result);
    return;
  }
  // Test numbers are padded to two places: test 1 gives " 1.1 HELYES" and test 10 would give "10.1
  // HELYES", both with CR LF. The line end is part of the search, so a longer message that merely
  // starts the same does not match.
  const std::string line = (g.test < 10 ? " " : "") + std::to_string(g.test) +
                           ".1 " + g.message + "\r\n";
  EXPECT_NE(result.find(line), std::string::npos) << test_files::Escape(result);
}

// One mistake in the jury's files, with the report it must cause. The files are written first and
// plant runs after them, so plant can remove or change what files put there.
struct Slip {
  const char* slip;
  std::vector<e2e::File> files;  // written over the clean set
  // Does what a list of files cannot: removing, linking, or setting the run bit. It is null for
  // slips that need none of this, and is tested before the call.
  std::function<void(e2e::Fixture&)> plant;
  std::string out;  // {grader} stands for the grading program's path
  // A report made of warnings alone still ends with 0 and the consistent line; one finding that is
  // no warning makes it 1, and the consistent line is missing.
  int status;
  Graded graded = {};  // a contestant in cont/ answers the clean test right
};

// Each slip is held against two programs: shunt-verify must print exactly the expected lines, and
// where graded is given, the grading program must do what those lines say. When a message is
// reworded, the second half still guards its claim, for instance that a lower-case task name gives
// shunt.grd.
TEST(ShuntVerify, ReportsEveryJurySlipWithWhatTheGraderMakesOfIt) {
  const std::string consistent = "SHUNT: test set consistent (1 test)\n";
  const Slip slips[] = {
      {"a clean set", {}, nullptr, consistent, 0, {1, "HELYES"}},
      {"task list with line feeds alone",
       {{"jury/verseny.dat", "1\nSHUNT\n5\n1\n1\n1\n"}},
       nullptr,
       "verseny.dat: lines end with line feeds alone: the grading program "
       "reads no entry for SHUNT, not SHUNT with time limit 5, 1 test and 1 "
       "row; convert it to CR LF line ends (unix2dos verseny.dat)\n",
       1,
       {-1}},
      {"task list with one line feed alone that changes nothing",
       {{"jury/verseny.dat", "1\r\nSHUNT\r\n5\r\n1\r\n1\r\n1\n"}},
       nullptr,
       "verseny.dat: warning: line 6 ends with a line feed alone, others "
       "with CR LF: the grading program reads it as meant, but convert it "
       "to CR LF line ends (unix2dos verseny.dat)\n" +
           consistent,
       0},
      {"a trailing space after the task name",
       {{"jury/verseny.dat", "1\r\nSHUNT \r\n5\r\n1\r\n1\r\n1\r\n"}},
       nullptr,
       "verseny.dat: the task name line \"SHUNT \" has spaces or tabs beside "
       "the name: the grading program finds no entry for SHUNT and writes "
       "every result file with no test; write the name alone on its line\n",
       1,
       {-1}},
      {"a task name in lower case",
       {{"jury/verseny.dat", e2e::TaskList("shunt", "5", 1)}},
       nullptr,
       "verseny.dat: the task name line \"shunt\" is not in upper case: the "
       "grading program names every file after it, the result file "
       "shunt.grd, not SHUNT.grd; write SHUNT\n",
       1,
       {1, "HELYES", 0, "SHUNT", "cont/shunt.grd"}},
      {"a time limit of 0",
       {{"jury/verseny.dat", e2e::TaskList("SHUNT", "0", 1)}},
       nullptr,
       "verseny.dat: SHUNT's time limit 0 is not above 0: the grading "
       "program judges every run of a tick or more over the time limit "
       "(\"HIBA: Időlimit túllépés\"); write the limit in seconds (5, 2.5)\n",
       1,
       {1, "HIBA: Id\xF5limit t\xFAll\xE9p\xE9s"}},
      {"a negative time limit",
       {{"jury/verseny.dat", e2e::TaskList("SHUNT", "-2.5", 1)}},
       nullptr,
       "verseny.dat: SHUNT's time limit -2.5 is not above 0: the grading "
       "program judges every run over the time limit (\"HIBA: Időlimit "
       "túllépés\"); write the limit in seconds (5, 2.5)\n",
       1},
      {"an input with line feeds alone",
       {{"jury/SHUNT.be1", "3\n3 1 2\n"}},
       nullptr,
       "SHUNT.be1: lines end with line feeds alone: the grading program "
       "reads every car as 0; convert it to CR LF line ends (unix2dos "
       "SHUNT.be1)\n",
       1},
      {"an input whose N line ends with a line feed alone",
       {{"jury/SHUNT.be1", "3\n3 1\r\n2\r\n"}},
       nullptr,
       "SHUNT.be1: line 1 ends with a line feed alone, others with CR LF: "
       "the grading program reads car 1 as 2, not 3; convert it to CR LF "
       "line ends (unix2dos SHUNT.be1)\n",
       1},
      {"an input with a line feed alone among the cars",
       {{"jury/SHUNT.be1", "3\r\n3 1\n2\r\n"}},
       nullptr,
       "SHUNT.be1: warning: line 2 ends with a line feed alone, others with "
       "CR LF: the grading program reads the same cars, but convert it to "
       "CR LF line ends (unix2dos SHUNT.be1)\n" +
           consistent,
       0},
      {"a value above 127",
       {{"jury/SHUNT.be1", "3\r\n3 1 200\r\n"}, {"jury/SHUNT.ki1", "NEM\r\n"}},
       nullptr,
       "SHUNT.be1: car 3 is 200: the grading program keeps a car's low 8 "
       "bits and reads it as -56; keep values in 0..127\n",
       1},
      {"a value of 128",
       {{"jury/SHUNT.be1", "3\r\n3 1 128\r\n"}, {"jury/SHUNT.ki1", "NEM\r\n"}},
       nullptr,
       "SHUNT.be1: car 3 is 128: the grading program keeps a car's low 8 "
       "bits and reads it as -128; keep values in 0..127\n",
       1},
      {"exactly one value more than N",
       {{"jury/SHUNT.be1", "3\r\n3 1 2 5\r\n"}},
       nullptr,
       "SHUNT.be1: N is 3 but 4 values follow its line: the grading program "
       "reads the first 3 and never the rest (\"5\"); make N 4, or remove "
       "them\n",
       1,
       {1, "HELYES"}},
      {"values beyond 8 bits",
       {{"jury/SHUNT.be1", "3\r\n300 1 -129\r\n"},
        {"jury/SHUNT.ki1", Answer({44, 1, 127})}},
       nullptr,
       "SHUNT.be1: car 1 is 300 (and 1 more car outside 0..127): the grading "
       "program keeps a car's low 8 bits and reads it as 44; keep values in "
       "0..127\n",
       1},
      {"a negative value",
       {{"jury/SHUNT.be1", "3\r\n3 1 -1\r\n"}, {"jury/SHUNT.ki1", "NEM\r\n"}},
       nullptr,
       "SHUNT.be1: warning: car 3 is -1: a car below 0 can never leave, so "
       "no move list shunts this train; keep values in 0..127 unless that "
       "is the test's point\n" +
           consistent,
       0},
      {"fewer values than N",
       {{"jury/SHUNT.be1", "3\r\n3 1\r\n"},
        {"jury/SHUNT.ki1", Answer({3, 1, 0})}},
       nullptr,
       "SHUNT.be1: N is 3 but 2 values follow its line: the grading program "
       "reads car 3 as 0; write every car's value on the lines after N, or "
       "make N 2\n",
       1},
      {"the cars on N's line",
       {{"jury/SHUNT.be1", "3 3 1 2\r\n"},
        {"jury/SHUNT.ki1", Answer({0, 0, 0})}},
       nullptr,
       "SHUNT.be1: N is 3 but no value follows its line (\"3 1 2\" after N "
       "on its line is skipped): the grading program reads cars 1 to 3 as "
       "0; write the cars on the lines after N\n",
       1},
      {"a negative N with cars after it",
       {{"jury/SHUNT.be1", "-1\r\n3 1 2\r\n"}, {"jury/SHUNT.ki1", ""}},
       nullptr,
       "SHUNT.be1: N is -1 but 3 values follow its line: the grading program "
       "reads none of them (\"3 1 2\"); make N 3, or remove them\n",
       1},
      {"a value in hexadecimal beyond 8 bits",
       {{"jury/SHUNT.be1", "2\r\n1 $1FF\r\n"},
        {"jury/SHUNT.ki1", Answer({1, -1})}},
       nullptr,
       "SHUNT.be1: car 2 is $1FF (511): the grading program keeps a car's low "
       "8 bits and reads it as -1; keep values in 0..127\n",
       1},
      {"values after the N-th",
       {{"jury/SHUNT.be1", "3\r\n3 1 2 4 5\r\n"}},
       nullptr,
       "SHUNT.be1: N is 3 but 5 values follow its line: the grading program "
       "reads the first 3 and never the rest (\"4 5\"); make N 5, or remove "
       "them\n",
       1},
      {"a NEM answer with a line feed alone",
       {{"jury/SHUNT.be1", "4\r\n4 3 2 1\r\n"},
        {"jury/SHUNT.ki1", "NEM\n"},
        {"cont/SHUNT.ki1", "NEM\r\n"}},
       nullptr,
       "SHUNT.ki1: lines end with line feeds alone: the grading program "
       "reads the first line as \"NEM\\x0A\", not \"NEM\", so it replays the "
       "contestants' moves and no \"NEM\" answer scores; convert it to CR LF "
       "line ends (unix2dos SHUNT.ki1)\n",
       1,
       {1, "HIBA: Hib\xA0s l\x82p\x82s"}},
      {"a move list with line feeds alone",
       {{"jury/SHUNT.ki1", "B1\nB2\nB2\nK2\nK2\nK1\n"}},
       nullptr,
       "SHUNT.ki1: warning: lines end with line feeds alone: the grading "
       "program reads only the first line, and it still asks for moves, but "
       "convert it to CR LF line ends (unix2dos SHUNT.ki1)\n" +
           consistent,
       0},
      {"test files beyond the listed count",
       {{"jury/SHUNT.be2", "1\r\n1\r\n"}, {"jury/shunt.KI2", Answer({1})}},
       nullptr,
       "SHUNT.be2: test 2's input, but verseny.dat lists 1 test: the "
       "grading program never reads it; list 2 tests there, or remove it\n"
       "shunt.KI2: test 2's expected output, but verseny.dat lists 1 test: "
       "the grading program never reads it; list 2 tests there, or remove "
       "it\n",
       1},
      {"test 10's files by their letter suffix, beyond the listed count",
       {{"jury/SHUNT.bea", "1\r\n1\r\n"}, {"jury/SHUNT.kia", Answer({1})}},
       nullptr,
       "SHUNT.bea: test 10's input, but verseny.dat lists 1 test: the "
       "grading program never reads it; list 10 tests there, or remove it\n"
       "SHUNT.kia: test 10's expected output, but verseny.dat lists 1 test: "
       "the grading program never reads it; list 10 tests there, or remove "
       "it\n",
       1},
      {"test 10 named by its number",
       {{"jury/SHUNT.be10", "1\r\n1\r\n"}},
       nullptr,
       "SHUNT.be10: not a test file's name: the grading program never reads "
       "it; test 10's input is SHUNT.bea (tests 10 to 20 take the letters a "
       "to k)\n",
       1},
      {"no grading program",
       {},
       [](e2e::Fixture& f) { Remove(f, "jury/SHUNT"); },
       "SHUNT: no grading program in jury/ under the task's name: the "
       "grading program takes the task from its own name and reads "
       "verseny.dat beside it; " +
           LinkHint("ln -s", "jury/SHUNT") + "\n",
       1},
      {"a link whose extension is not of three letters",
       {},
       [](e2e::Fixture& f) {
         // The well-named link has to go, or the tool would find a proper program and have no
         // cause to speak of the other one. The extension sh has two letters, so it stays part of
         // the task's name.
         Remove(f, "jury/SHUNT");
         f.Symlink(SHUNT_BINARY, "jury/SHUNT.sh");
       },
       "SHUNT.sh: started by this name, the grading program grades the task "
       "SHUNT.SH, not SHUNT (only an extension of three letters is "
       "dropped); name it SHUNT or SHUNT.exe\n",
       1,
       {-1, "", 0, "SHUNT.sh", "cont/SHUNT.SH.grd"}},
      // Another program is the jury's own check, whose trains are its own
      // business: the line feeds alone in this input would be a finding for
      // the shunting task.
      {"another program under the task's name",
       {{"jury/SHUNT.be1", "3\r\n3 1 2\r\n7\n"}},
       [](e2e::Fixture& f) {
         // With the link gone, SHUNT.EXE is the one program left under the task's name. Its
         // three-letter extension is dropped, in whichever letter case, so it still stands for
         // SHUNT.
         Remove(f, "jury/SHUNT");
         f.Write("jury/SHUNT.EXE", "#!/bin/sh\n");
         // Without the run bit this would be the slip of a program that cannot be started, which
         // is reported in other words.
         chmod(f.Path("jury/SHUNT.EXE").c_str(), 0755);
       },
       "SHUNT.be1: warning: line 3 ends with a line feed alone, others with "
       "CR LF: a check that reads lines with the library's reader takes the "
       "text up to a carriage return for a line (numbers read the same); "
       "convert it to CR LF line ends (unix2dos SHUNT.be1)\n"
       "SHUNT: test set consistent (1 test, graded by the jury's own "
       "program: only what every task shares was checked)\n",
       0},
      {"a copy of the grading program damaged in one byte",
       {{"jury/SHUNT.be1", "3\r\n3 1 128\r\n"}, {"jury/SHUNT.ki1", "NEM\r\n"}},
       [](e2e::Fixture& f) {
         // The link is removed before the write, since an ordinary write to a link's name goes
         // through to the file it points to, here the built grading program that the other tests
         // use.
         Remove(f, "jury/SHUNT");
         f.Write("jury/SHUNT", DamagedCopy());
         chmod(f.Path("jury/SHUNT").c_str(), 0755);
       },
       "SHUNT: warning: as long as {grader} ({size} bytes), but 1 byte "
       "differs: a damaged copy of it, which grades as no one can foresee; "
       "link it here instead: ln -sf {grader} jury/SHUNT\n"
       // Still a shunting task: its trains are checked.
       "SHUNT.be1: car 3 is 128: the grading program keeps a car's low 8 "
       "bits and reads it as -128; keep values in 0..127\n",
       1},
      {"a grading program that may not be started",
       {},
       [](e2e::Fixture& f) {
         // An empty file without the run bit gives the tool nothing to tell the intended program
         // by, so its advice has to name both programs that could be linked.
         Remove(f, "jury/SHUNT");
         f.Write("jury/SHUNT", "");
       },
       "SHUNT: not an executable file, so the grading program cannot be "
       "started by this name; " +
           LinkHint("ln -sf", "jury/SHUNT") + "\n",
       1},
      {"a copy of the grading program that may not be started",
       {},
       [](e2e::Fixture& f) {
         // The same bytes as the grading program, but no chmod after the write. Here the content
         // shows which program was meant, so the expected advice names that one alone.
         Remove(f, "jury/SHUNT");
         f.Write("jury/SHUNT", *test_files::ReadFile(SHUNT_BINARY));
       },
       "SHUNT: not an executable file, so the grading program cannot be "
       "started by this name; link the grading program here: ln -sf "
       "{grader} jury/SHUNT\n",
       1},
      {"flags of shunt-compare for the shunting task",
       {{"jury/SHUNT.cmp", "float_tolerance 1e-6\r\n"}},
       nullptr,
       "SHUNT.cmp: warning: flags of shunt-compare, but shunt grades this "
       "task and never reads them; remove it, or link shunt-compare as the "
       "grading program\n" +
           consistent,
       0},
      {"a result file in the grading directory",
       {{"jury/SHUNT.grd", "  0\r\n 1.1 \r\n-1 \r\n"}},
       nullptr,
       "SHUNT.grd: a result file in the grading directory: the grading "
       "program was started here, not in a contestant's directory; remove "
       "it, and start the grading program in each contestant's directory\n",
       1},
  };
  // Every slip gets a fixture of its own, so nothing planted by one can reach the next. The trace
  // adds the slip's description to a failure, which is the way to find it in the table.
  for (const Slip& s : slips) {
    SCOPED_TRACE(s.slip);
    e2e::Fixture f;
    CleanJury(f);
    // Written over the clean set: a file of the same name is replaced, the others stay. A slip in
    // a train that changes its answer therefore has to bring its own SHUNT.ki1.
    f.Write(s.files);
    if (s.plant) s.plant(f);
    ToolRun run = RunTool(f, SHUNT_VERIFY_BINARY, {"jury", "SHUNT"});
    // Status, output and error output are all compared in full. The empty last argument means that
    // findings belong on the standard output and nothing may appear on the other stream.
    EXPECT_TRUE(processes::OutcomeIs(run, s.status, Expected(s.out), ""));
    if (s.graded.test != 0) {
      // The contestant's files are added after the tool has run, so its report rests on the jury's
      // directory alone. Two bytes are enough for the program file because the grading program
      // opens it but does not run it.
      f.Write({{"cont/SHUNT.exe", "MZ"},
               {"cont/SHUNT.st1", e2e::TimeFile(12)},
               {"cont/SHUNT.ki1", Answer({3, 1, 2})}});
      // Writing the slip's files again puts its contestant files over the right answer just
      // written. The slip of the "NEM" answer with a line feed alone needs this: its
      // cont/SHUNT.ki1 must say "NEM", not moves, to show that even a right "NEM" fails there.
      f.Write(s.files);  // a slip's own contestant files
      ExpectGraded(f, s.graded);
    }
  }
}

// Twelve tests at once: each test's files are found ignoring letter case
// and checked in test order, one line per finding.
TEST(ShuntVerify, ChecksEveryListedTestInOrder) {
  e2e::Fixture f;
  const std::string nem = "NEM\r\n";
  // Tests 1, 2 and 10 are in order and must not appear in the report. The others have a fault
  // each, in places two. Tests 10 to 12 use the suffixes a, b and c. In test 9 both cars go onto
  // track 1, so 2 leaves before 1 and the outgoing train is out of order.
  f.Write({
      {"jury/verseny.dat", e2e::TaskList("SHUNT", "5", 12)},
      {"jury/SHUNT.be1", "3\r\n3 1 2\r\n"},
      {"jury/SHUNT.ki1", Answer({3, 1, 2})},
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
      {"jury/Shunt.KiA", Answer({1, 1})},
      {"jury/SHUNT.beb", "1\r\n200\r\n"},  // 200 is -56
      {"jury/SHUNT.kib", "nem\r\n"},
      {"jury/SHUNT.bec", "4\n4 3 2 1\n"},  // reads as four cars of 0
      {"jury/SHUNT.kic", nem},
  });
  f.Symlink(SHUNT_BINARY, "jury/SHUNT");
  ToolRun run = RunTool(f, SHUNT_VERIFY_BINARY, {"jury", "SHUNT"});
  // The 11 findings come by test number, and within a test the input before the expected output,
  // as for tests 6 and 11. An input that cannot be read as meant ends its test's check: test 12
  // reads as four cars of 0, which can be shunted, yet its "NEM" is not reported beside the line
  // ends. The two warnings would leave the status at 0; the other findings make it 1.
  EXPECT_TRUE(processes::OutcomeIs(
      run, 1,
      "SHUNT.be3: missing or unreadable: the grading program gives test "
      "3 \"TEST ERROR: Test input not found\"; write the test's input "
      "there\n"
      "SHUNT.ki4: missing or unreadable: the grading program gives test "
      "4 \"TEST ERROR: Test output not found\"; write it: shunt-solve "
      "jury/SHUNT.be4 > jury/SHUNT.ki4\n"
      "SHUNT.ki5: \"NEM\", but the train can be shunted: a contestant "
      "who shunts it is judged wrong; write the moves: shunt-solve "
      "jury/SHUNT.be5 > jury/SHUNT.ki5\n"
      "SHUNT.be6: warning: car 1 is -1: a car below 0 can never leave, "
      "so no move list shunts this train; keep values in 0..127 unless "
      "that is the test's point\n"
      "SHUNT.ki6: first line \"B1\" asks for moves, but no move list "
      "can shunt the train: no contestant can score; write \"NEM\": "
      "shunt-solve jury/SHUNT.be6 > jury/SHUNT.ki6\n"
      "SHUNT.be7: 1001 cars, more than 1000: the grading program gives "
      "test 7 \"TEST ERROR: Test input has more than 1000 cars\"; a "
      "train has at most 1000 cars\n"
      "SHUNT.be8: stops the grading program: Runtime error 106 at "
      "reading jury/SHUNT.be8, and no contestant gets a result file; "
      "correct the number that does not convert\n"
      "SHUNT.ki9: warning: its moves are judged \"HIBA: Sorrendi hiba\"\n"
      "SHUNT.beb: car 1 is 200: the grading program keeps a car's low 8 "
      "bits and reads it as -56; keep values in 0..127\n"
      "SHUNT.kib: first line \"nem\" asks for moves, but no move list "
      "can shunt the train: no contestant can score; write \"NEM\": "
      "shunt-solve jury/SHUNT.beb > jury/SHUNT.kib\n"
      "SHUNT.bec: lines end with line feeds alone: the grading program "
      "reads every car as 0; convert it to CR LF line ends (unix2dos "
      "SHUNT.bec)\n",
      ""));
}

// The test files are the same good ones in every case, so any finding comes from the task list.
// The cases cover what the grading program does with a list: finding none, finding no entry,
// stopping at a limit or at a number it cannot read, and taking a later entry for an earlier one.
TEST(ShuntVerify, ChecksTheTaskListAsTheGradingProgramReadsIt) {
  const std::string one_test = "3\r\n3 1 2\r\n";
  // Shared by two cases. In the second the entry with 21 tests is followed by a good one for the
  // same task, and the report is the same: the limit is applied as each matching entry is read, so
  // a later entry cannot make up for it.
  const std::string twenty_one =
      "verseny.dat: SHUNT lists 21 tests, more than 20: the grading program "
      "stops with exit status 1, grading nobody; a task has at most 20 "
      "tests\n";
  struct {
    std::string list;  // empty: no verseny.dat
    // The task as typed on the command line. Some cases give it in lower case, and the report
    // still speaks of SHUNT, so the letter case of this argument must not matter.
    std::string task;
    int status;
    // Compared as it stands, without placeholders. Where a later entry counts, the number of tests
    // shows which one was used: 2 in the first and 1 in the second gives a set of 1 test.
    std::string out;
  } cases[] = {
      {"", "SHUNT", 1,
       "verseny.dat: missing or unreadable: the grading program writes "
       "\"verseny.dat file does not exist\" and stops with exit status 1, "
       "grading nobody; put the task list in jury/\n"},
      {e2e::TaskList("OTHER", "5", 1), "SHUNT", 1,
       "verseny.dat: no entry for task SHUNT: the grading program writes "
       "every result file with no test; add an entry for SHUNT\n"},
      {e2e::TaskList("SHUNT", "5", 21), "shunt", 1, twenty_one},
      {e2e::TaskList("SHUNT", "5", 1, 6), "SHUNT", 1,
       "verseny.dat: SHUNT lists 6 rows, more than 5: the grading program "
       "stops with exit status 1, grading nobody; a task has at most 5 "
       "rows\n"},
      {e2e::TaskList("SHUNT", "5", 1, 0), "SHUNT", 1,
       "verseny.dat: SHUNT lists no row, so no verdict would be written: the "
       "result file shows only the listed rows; list 1 row (its values one "
       "per test)\n"},
      {e2e::TaskList("SHUNT", "5", 0), "SHUNT", 1,
       "verseny.dat: SHUNT lists no test: the grading program judges "
       "nothing; give the number of tests\n"
       "SHUNT.be1: test 1's input, but verseny.dat lists 0 tests: the "
       "grading program never reads it; list 1 test there, or remove it\n"
       "SHUNT.ki1: test 1's expected output, but verseny.dat lists 0 tests: "
       "the grading program never reads it; list 1 test there, or remove "
       "it\n"},
      {e2e::TaskList("SHUNT", "5,0", 1), "SHUNT", 1,
       "verseny.dat: stops the grading program: Runtime error 106 at "
       "reading jury/verseny.dat, and no contestant gets a result file; "
       "correct the number that does not convert\n"},
      // The entry's own spelling names the files; they are found anyway,
      // but the result file takes it too.
      {e2e::TaskList("Shunt", "5", 1), "shunt", 1,
       "verseny.dat: the task name line \"Shunt\" is not in upper case: the "
       "grading program names every file after it, the result file "
       "Shunt.grd, not SHUNT.grd; write SHUNT\n"},
      // A later entry in upper case matches again and counts.
      {"2\r\nSHUNT\r\n5\r\n21\r\n1\r\n1\r\nSHUNT\r\n5\r\n1\r\n1\r\n1\r\n",
       "SHUNT", 1, twenty_one},
      {"2\r\nSHUNT\r\n5\r\n2\r\n1\r\n1 1\r\nSHUNT\r\n5\r\n1\r\n1\r\n1\r\n",
       "SHUNT", 0, "SHUNT: test set consistent (1 test)\n"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.list);
    e2e::Fixture f;
    // An empty list stands for a missing file, not for a file of no bytes, so nothing is written.
    if (!c.list.empty()) f.Write("jury/verseny.dat", c.list);
    f.Write("jury/SHUNT.be1", one_test);
    f.Write("jury/SHUNT.ki1", Answer({3, 1, 2}));
    f.Symlink(SHUNT_BINARY, "jury/SHUNT");
    // The directory is given with a slash at its end, while the expected lines have
    // jury/verseny.dat with a single one. The tool must drop it before it joins names.
    ToolRun run = RunTool(f, SHUNT_VERIFY_BINARY, {"jury/", c.task});
    EXPECT_EQ(run.status, c.status);
    EXPECT_EQ(run.out, c.out);
  }
}

// The jury's own moves are replayed, but contestants are judged by their own moves, so wrong ones
// cost nobody a point and the status stays 0. "B4" names a fourth track where there are three.
// Test 2 shows that an empty answer is right for a train of no cars.
TEST(ShuntVerify, AWrongModelAnswerIsOnlyAWarning) {
  e2e::Fixture f;
  f.Write({{"jury/verseny.dat", e2e::TaskList("SHUNT", "5", 2)},
           {"jury/SHUNT.be1", "2\r\n1 2\r\n"},
           {"jury/SHUNT.ki1", "B4\r\n"},
           {"jury/SHUNT.be2", "0\r\n"},
           {"jury/SHUNT.ki2", ""}});
  f.Symlink(SHUNT_BINARY, "jury/SHUNT");
  ToolRun run = RunTool(f, SHUNT_VERIFY_BINARY, {"jury", "SHUNT"});
  EXPECT_EQ(run.status, 0);
  EXPECT_EQ(run.out,
            "SHUNT.ki1: warning: its moves are judged \"HIBA: Hibás lépés\"\n"
            "SHUNT: test set consistent (2 tests)\n");
}

TEST(ShuntVerify, RejectsAWrongCallAndHelps) {
  e2e::Fixture f;
  // All of these must end in the same one-line usage. Among them are an empty directory name, an
  // empty file name after --compare, an option without its value, and --contestants with no
  // contestant's directory after the task.
  e2e::ExpectRefused(
      f, SHUNT_VERIFY_BINARY,
      {{},
       {"jury"},
       {"jury", "SHUNT", "x"},
       {"", "SHUNT"},
       {"--contestants", "jury", "SHUNT"},
       {"--grader"},
       {"--compare", "", "jury", "SHUNT"},
       {"--frobnicate", "jury", "SHUNT"}},
      "usage: shunt-verify [--grader FILE] [--compare FILE] JURY_DIR TASK");
  ToolRun help = RunTool(f, SHUNT_VERIFY_BINARY, {"--help"});
  EXPECT_EQ(help.status, 0);
  // The usage line for refused calls does not mention --contestants, so finding it here shows that
  // the help says more than that line.
  EXPECT_NE(help.out.find("--contestants"), std::string::npos);
  ToolRun version = RunTool(f, SHUNT_VERIFY_BINARY, {"--version"});
  EXPECT_EQ(version.status, 0);
  // Just the start is compared, so this test does not depend on the version's number.
  EXPECT_EQ(version.out.rfind("shunt-verify ", 0), 0u);
}

// The comparison with the grading program is byte for byte: a copy of it
// passes like a link, and --grader names another build to compare with;
// then the same file is the jury's own program, or, exactly as long as the
// one named, a damaged copy of it.
TEST(ShuntVerify, ComparesTheProgramWithTheGraderNamed) {
  e2e::Fixture f;
  CleanJury(f);
  Remove(f, "jury/SHUNT");
  // Now a real file instead of a link. The extension exe has three letters and is dropped, so the
  // file still stands for the task SHUNT. Its bytes equal those of the built program, and the
  // report must not differ from a link's.
  f.Write("jury/SHUNT.exe", *test_files::ReadFile(SHUNT_BINARY));
  chmod(f.Path("jury/SHUNT.exe").c_str(), 0755);
  ToolRun copy = RunTool(f, SHUNT_VERIFY_BINARY, {"jury", "SHUNT"});
  EXPECT_EQ(copy.out, "SHUNT: test set consistent (1 test)\n");
  EXPECT_EQ(copy.status, 0);

  // These bytes differ in length from the program in jury/, so that program is not taken for a
  // copy of the one named. The jury's file has not changed: what it counts as depends on the
  // program it is compared with.
  f.Write("other-build", "not the same bytes");
  ToolRun other = RunTool(f, SHUNT_VERIFY_BINARY,
                          {"--grader", "other-build", "jury", "SHUNT"});
  EXPECT_EQ(other.out,
            "SHUNT: test set consistent (1 test, graded by the jury's own "
            "program: only what every task shares was checked)\n");
  EXPECT_EQ(other.status, 0);

  // Now the named program has the damaged bytes and the jury's copy the right ones. The tool can
  // see just that the lengths agree and one byte differs, so it warns of the jury's copy. The set
  // still counts as a shunting task: the last line is the plain one.
  f.Write("other-build", DamagedCopy());
  ToolRun damaged = RunTool(f, SHUNT_VERIFY_BINARY,
                            {"--grader", "other-build", "jury", "SHUNT"});
  // The report gives the resolved path of the named program, although the option had a relative
  // one.
  const std::string grader = RealPath(f.Path("other-build"));
  // Expected fills in {size} from the built grading program. That is right here because the
  // damaged copy has the same length.
  EXPECT_EQ(damaged.out, Expected("SHUNT.exe: warning: as long as " + grader +
                                  " ({size} bytes), but 1 byte differs: a "
                                  "damaged copy of it, which grades as no "
                                  "one can foresee; link it here instead: "
                                  "ln -sf " +
                                  grader +
                                  " jury/SHUNT.exe\n"
                                  "SHUNT: test set consistent (1 test)\n"));
  EXPECT_EQ(damaged.status, 0);
}

// Both of the demo's juries: the live contest's, each of its tasks with
// its own grading program, and the graded fixture's.
TEST(ShuntVerify, PassesTheDemoJury) {
  // Each entry pairs a source directory under demo/ with a task and the program that grades it.
  // The closing line differs by program: trains are checked for the shunting program, the flags
  // are shown for shunt-compare, and for another program the report says how little was checked.
  const struct {
    const char* source;
    const char* task;
    std::string grader;
    const char* out;
  } juries[] = {
      {"jury", "SHUNT", SHUNT_BINARY,
       "SHUNT: test set consistent (12 tests)\n"},
      {"jury", "ATLAG", Compare(),
       "ATLAG: test set consistent (6 tests, graded by shunt-compare with "
       "float_tolerance 1e-6)\n"},
      {"jury", "CIRCLE", Beside("demo-circle"),
       "CIRCLE: test set consistent (3 tests, graded by the jury's own "
       "program: only what every task shares was checked)\n"},
      {"fixture/jury", "SHUNT", SHUNT_BINARY,
       "SHUNT: test set consistent (10 tests)\n"},
  };
  for (const auto& jury : juries) {
    SCOPED_TRACE(std::string(jury.source) + " " + jury.task);
    e2e::Fixture f;
    CopyDemo(f, "jury", jury.source);
    // The demo's directories are copied without a program for the task, so it is linked in here,
    // under the task's name, as the set-up of a contest would do.
    f.Symlink(jury.grader, std::string("jury/") + jury.task);
    ToolRun run = RunTool(f, SHUNT_VERIFY_BINARY, {"jury", jury.task});
    EXPECT_EQ(run.out, jury.out);
    EXPECT_EQ(run.status, 0);
  }
}

// A sum task of three tests graded by shunt-compare (here a stand-in,
// named with --compare): its inputs are no trains, and a train's reading
// would find fault with every one.
void SumJury(e2e::Fixture& f) {
  // The tool knows a program by its bytes and does not run it here, so /bin/true can play
  // shunt-compare once --compare names it. This keeps the test independent of whether
  // shunt-compare was built.
  f.Write({{"jury/verseny.dat", e2e::TaskList("SUM", "1", 3)},
           {"bin/shunt-compare", *test_files::ReadFile("/bin/true")}});
  chmod(f.Path("bin/shunt-compare").c_str(), 0755);
  for (const char* t : {"1", "2", "3"}) {
    // The first number is 3 but four follow, which the shunting task's rules report as a value too
    // many. A silent report thus proves that those rules were not applied. The expected output 10
    // is the sum of the four.
    f.Write(std::string("jury/SUM.be") + t, "3\r\n1 2 3 4\r\n");
    f.Write(std::string("jury/SUM.ki") + t, "10\r\n");
  }
  // The target is the full path because a relative one would be looked up from jury/, where the
  // link lies, and not from the fixture's root.
  f.Symlink(f.Path("bin/shunt-compare"), "jury/SUM");
}

// Like Slip, but without a grading run: the program in jury/ does not grade here, so the report is
// the whole of what is compared.
struct TaskSlip {
  const char* slip;
  std::vector<e2e::File> files;  // written over the clean sum task
  std::function<void(e2e::Fixture&)> plant;
  std::string out;  // {cmp}: the stand-in's path; {grader}: shunt's
  int status;
};

// The same files are checked under different programs, and the program decides which rules apply.
// Linked to shunt, the sums are read as trains and every test has findings; under shunt-compare
// its flags file counts and line ends do not; for the jury's own program the flags file is left
// alone and line feeds alone earn a warning.
TEST(ShuntVerifyAnyTask, ChecksWhatEveryTaskSharesAndTrainsOnlyForShunt) {
  // The closing line says which kind of program was recognised, so it is checked in the clean
  // cases as well. Warnings are put in front of it.
  const std::string by_compare =
      "SUM: test set consistent (3 tests, graded by shunt-compare)\n";
  const std::string by_own =
      "SUM: test set consistent (3 tests, graded by the jury's own program: "
      "only what every task shares was checked)\n";
  // Removing comes first, because an ordinary write through the link would change
  // bin/shunt-compare too, and the file in jury/ would then equal the one it is compared with
  // whatever its bytes. The run bit is needed for the file to count as a program.
  auto replace_program = [](e2e::Fixture& f, const std::string& bytes) {
    Remove(f, "jury/SUM");
    f.Write("jury/SUM", bytes);
    chmod(f.Path("jury/SUM").c_str(), 0755);
  };
  const TaskSlip slips[] = {
      {"a task linked to shunt-compare", {}, nullptr, by_compare, 0},
      {"a copy of shunt-compare",
       {},
       [&](e2e::Fixture& f) {
         // The same bytes as the file named by --compare, but no link: the closing line must be
         // the one a link gets.
         replace_program(f, *test_files::ReadFile("/bin/true"));
       },
       by_compare,
       0},
      {"the jury's own program",
       {},
       [&](e2e::Fixture& f) { replace_program(f, "#!/bin/sh\nexit 0\n"); },
       by_own,
       0},
      {"a copy of shunt-compare damaged in one byte",
       {},
       [&](e2e::Fixture& f) {
         // Turning the lowest bit of the middle byte keeps the length and makes exactly one byte
         // differ, as the warning says. It still counts as shunt-compare, since the closing line
         // is by_compare.
         std::string bytes = *test_files::ReadFile("/bin/true");
         bytes[bytes.size() / 2] =
             static_cast<char>(bytes[bytes.size() / 2] ^ 1);
         replace_program(f, bytes);
       },
       "SUM: warning: as long as {cmp} ({size} bytes), but 1 byte differs: a "
       "damaged copy of it, which grades as no one can foresee; link it here "
       "instead: ln -sf {cmp} jury/SUM\n" +
           by_compare,
       0},
      {"shunt linked for a task that is no shunting task",
       {},
       [](e2e::Fixture& f) {
         // Putting shunt under the name SUM makes this a shunting task for the tool, whatever the
         // task is called. Its inputs are then read as trains, and "10" is replayed as a move,
         // which it is not.
         Remove(f, "jury/SUM");
         f.Symlink(SHUNT_BINARY, "jury/SUM");
       },
       "SUM.be1: N is 3 but 4 values follow its line: the grading program "
       "reads the first 3 and never the rest (\"4\"); make N 4, or remove "
       "them\n"
       "SUM.ki1: warning: its moves are judged \"HIBA: Hibás lépés\"\n"
       "SUM.be2: N is 3 but 4 values follow its line: the grading program "
       "reads the first 3 and never the rest (\"4\"); make N 4, or remove "
       "them\n"
       "SUM.ki2: warning: its moves are judged \"HIBA: Hibás lépés\"\n"
       "SUM.be3: N is 3 but 4 values follow its line: the grading program "
       "reads the first 3 and never the rest (\"4\"); make N 4, or remove "
       "them\n"
       "SUM.ki3: warning: its moves are judged \"HIBA: Hibás lépés\"\n",
       1},
      {"no grading program",
       {},
       [](e2e::Fixture& f) { Remove(f, "jury/SUM"); },
       "SUM: no grading program in jury/ under the task's name: the grading "
       "program takes the task from its own name and reads verseny.dat "
       "beside it; link the task's grading program here: ln -s {grader} "
       "jury/SUM for the shunting task, ln -s {cmp} jury/SUM for answers "
       "compared with the expected output, or put the jury's own program "
       "there\n",
       1},
      {"a flags file with the run bit, as a copy from a DOS disk leaves it",
       {{"jury/SUM.cmp", "float_tolerance 1e-6\n"}},
       [](e2e::Fixture& f) { chmod(f.Path("jury/SUM.cmp").c_str(), 0755); },
       "SUM: test set consistent (3 tests, graded by shunt-compare with "
       "float_tolerance 1e-6)\n",
       0},
      {"a flags file in another letter case",
       {{"jury/sum.CMP", "case_sensitive\r\nfloat_relative_tolerance .5\r\n"}},
       nullptr,
       "SUM: test set consistent (3 tests, graded by shunt-compare with "
       "case_sensitive float_relative_tolerance .5)\n",
       0},
      {"a flags file with a word shunt-compare does not know",
       {{"jury/SUM.cmp", "float_tol 1e-6\r\n"}},
       nullptr,
       "SUM.cmp: unknown flag float_tol; the flags are case_sensitive, "
       "space_change_sensitive, float_tolerance E, float_relative_tolerance E "
       "and float_absolute_tolerance E: shunt-compare judges no answer and "
       "gives every test \"TEST ERROR: SUM.cmp: ...\"; correct the flags\n",
       1},
      {"a tolerance without its number",
       {{"jury/SUM.cmp", "float_tolerance\r\n"}},
       nullptr,
       "SUM.cmp: float_tolerance needs a real number after it: shunt-compare "
       "judges no answer and gives every test \"TEST ERROR: SUM.cmp: ...\"; "
       "correct the flags\n",
       1},
      {"a flags file for the jury's own program, which may read it",
       {{"jury/SUM.cmp", "anything at all\r\n"}},
       [&](e2e::Fixture& f) { replace_program(f, "#!/bin/sh\nexit 0\n"); },
       by_own,
       0},
      {"a missing input and a missing expected output",
       {},
       [](e2e::Fixture& f) {
         // One file is missing from each of two tests. The findings must come by test number, so
         // test 2's output is named before test 3's input, and the file that is left of each pair
         // gets no finding.
         Remove(f, "jury/SUM.ki2");
         Remove(f, "jury/SUM.be3");
       },
       "SUM.ki2: missing or unreadable: the grading program gives test 2 "
       "\"TEST ERROR: Test output not found\"; write the test's expected "
       "output there\n"
       "SUM.be3: missing or unreadable: the grading program gives test 3 "
       "\"TEST ERROR: Test input not found\"; write the test's input there\n",
       1},
      {"line feeds alone, which shunt-compare takes as any whitespace",
       {{"jury/SUM.be1", "3\n1 2 3 4\n"}, {"jury/SUM.ki1", "10\n"}},
       nullptr,
       by_compare,
       0},
      {"line feeds alone for the jury's own program, which may read lines",
       {{"jury/SUM.ki1", "10\n"}},
       [&](e2e::Fixture& f) { replace_program(f, "#!/bin/sh\nexit 0\n"); },
       "SUM.ki1: warning: lines end with line feeds alone: a check that "
       "reads lines with the library's reader takes the text up to a "
       "carriage return for a line (numbers read the same); convert it to "
       "CR LF line ends (unix2dos SUM.ki1)\n" +
           by_own,
       0},
      {"a values row of 2 values for 3 tests",
       {{"jury/verseny.dat", "1\r\nSUM\r\n1\r\n3\r\n1\r\n1 1\r\n"}},
       nullptr,
       "verseny.dat: SUM's row 1 lists 2 values on line 6 for its 3 tests: "
       "the grading program takes the rest from the lines after it and reads "
       "test 3's value as 0, past the end of the file, so the standings "
       "count test 3 as worth nothing; write 3 values on its row\n",
       1},
      {"a short values row, the first of two",
       {{"jury/verseny.dat", "1\r\nSUM\r\n1\r\n3\r\n2\r\n1 1\r\n2 2 2\r\n"}},
       [&](e2e::Fixture& f) { replace_program(f, "#!/bin/sh\nexit 0\n"); },
       "verseny.dat: SUM's row 1 lists 2 values on line 6 for its 3 tests: "
       "the grading program takes the rest from the lines after it and reads "
       "test 1's value in row 2 as 0, past the end of the file, so the "
       "standings count test 1 as worth nothing; write 3 values on each of "
       "its 2 rows\n",
       1},
      {"a short values row before another task's entry",
       {{"jury/verseny.dat",
         "2\r\nSUM\r\n1\r\n3\r\n1\r\n1 1\r\nSHUNT\r\n5\r\n1\r\n1\r\n1\r\n"}},
       nullptr,
       "verseny.dat: SUM's row 1 lists 2 values on line 6 for its 3 tests: "
       "the grading program takes the rest from the lines after it, reads "
       "\"SHUNT\" on line 7 as a value and stops: Runtime error 106 at "
       "reading jury/verseny.dat, and no contestant gets a result file; "
       "write 3 values on that row\n",
       1},
      {"a values row spread over two lines, as the reader allows",
       {{"jury/verseny.dat", "1\r\nSUM\r\n1\r\n3\r\n1\r\n1 1\r\n1\r\n"}},
       nullptr,
       by_compare,
       0},
      {"two rows for shunt-compare, which scores in row 1 alone",
       {{"jury/verseny.dat", "1\r\nSUM\r\n1\r\n3\r\n2\r\n1 1 1\r\n1 1 1\r\n"}},
       nullptr,
       "verseny.dat: warning: SUM lists 2 rows, but shunt-compare scores in "
       "row 1 alone: row 2 gets no point, and its values count for nothing; "
       "list 1 row\n" +
           by_compare,
       0},
      {"two rows for the jury's own program, which may score both",
       {{"jury/verseny.dat", "1\r\nSUM\r\n1\r\n3\r\n2\r\n1 1 1\r\n1 1 1\r\n"}},
       [&](e2e::Fixture& f) { replace_program(f, "#!/bin/sh\nexit 0\n"); },
       by_own,
       0},
      {"a values row longer than the test count",
       {{"jury/verseny.dat", "1\r\nSUM\r\n1\r\n3\r\n1\r\n1 1 1 2\r\n"}},
       nullptr,
       "verseny.dat: warning: SUM's row 1 lists 4 values on line 6 for its 3 "
       "tests: the grading program reads the first 3 and skips the rest "
       "(\"2\"); list 4 tests, or remove the rest\n" +
           by_compare,
       0},
      {"test files beyond the listed count, by letter suffix",
       {{"jury/SUM.bea", "1\r\n"}, {"jury/sum.KIA", "1\r\n"}},
       nullptr,
       "SUM.bea: test 10's input, but verseny.dat lists 3 tests: the grading "
       "program never reads it; list 10 tests there, or remove it\n"
       "sum.KIA: test 10's expected output, but verseny.dat lists 3 tests: "
       "the grading program never reads it; list 10 tests there, or remove "
       "it\n",
       1},
      {"a result file in the grading directory",
       {{"jury/SUM.grd", "  0  0  0\r\n"}},
       nullptr,
       "SUM.grd: a result file in the grading directory: the grading program "
       "was started here, not in a contestant's directory; remove it, and "
       "start the grading program in each contestant's directory\n",
       1},
  };
  for (const TaskSlip& s : slips) {
    SCOPED_TRACE(s.slip);
    e2e::Fixture f;
    SumJury(f);
    f.Write(s.files);
    if (s.plant) s.plant(f);
    // The option has a path relative to the fixture's root, where the tool runs, while the reports
    // show the resolved path; so {cmp} is filled with RealPath below.
    ToolRun run = RunTool(f, SHUNT_VERIFY_BINARY,
                          {"--compare", "bin/shunt-compare", "jury", "SUM"});
    std::string out =
        e2e::ReplaceAll(s.out, "{cmp}", RealPath(f.Path("bin/shunt-compare")));
    out = e2e::ReplaceAll(out, "{grader}", Grader());
    // The size is that of /bin/true, the program compared with here. Expected would put in the
    // grading program's size, which is why this test replaces its placeholders itself.
    out = e2e::ReplaceAll(
        out, "{size}",
        std::to_string(test_files::ReadFile("/bin/true")->size()));
    EXPECT_TRUE(processes::OutcomeIs(run, s.status, out, ""));
  }
}

// A contestant's output with line feeds alone: shunt-compare takes any
// whitespace between tokens, so it is no finding for its task; a task of
// the jury's own program may read lines, so there it is the usual warning.
TEST(ShuntVerifyAnyTask, LineEndsOfOutputsCountOnlyWhereLinesAreRead) {
  // Both rounds use the same contestant files and differ in the program in jury/ alone, so a
  // difference in the report can come from nothing else.
  for (bool own : {false, true}) {
    SCOPED_TRACE(own ? "the jury's own program" : "shunt-compare");
    e2e::Fixture f;
    SumJury(f);
    if (own) {
      // The link is removed before the write so that bin/shunt-compare keeps its bytes and the
      // script does not match it.
      Remove(f, "jury/SUM");
      f.Write("jury/SUM", "#!/bin/sh\n");
      chmod(f.Path("jury/SUM").c_str(), 0755);
    }
    // One output of three ends with a line feed alone. The mixture matters: if all of them did,
    // the report would blame the way the runner was used and count problems, not give a warning
    // about one file.
    f.Write({{"cont/SUM.exe", "MZ"},
             {"cont/SUM.st1", e2e::TimeFile(1)},
             {"cont/SUM.st2", e2e::TimeFile(1)},
             {"cont/SUM.st3", e2e::TimeFile(1)},
             {"cont/SUM.ki1", "10\n"},
             {"cont/SUM.ki2", "10\r\n"},
             {"cont/SUM.ki3", "10\r\n"}});
    ToolRun run = RunTool(f, SHUNT_VERIFY_BINARY,
                          {"--compare", "bin/shunt-compare", "--contestants",
                           "jury", "SUM", "cont"});
    // The first line is shown with its line feed, because a reader that ends lines at a carriage
    // return takes "10" and the line feed together. The status is 0 in both rounds, as a warning
    // does not keep a directory from being graded.
    EXPECT_EQ(run.out,
              own ? "cont/SUM.ki1: warning: lines end with line feeds alone: "
                    "the grading program reads \"10\\x0A\" as the first "
                    "line; the runner's text mode (its default) would have "
                    "written CR LF\n"
                    "cont: ready for grading (1 warning)\n"
                  : "cont: ready for grading\n");
    EXPECT_EQ(run.status, 0);
  }
}

// A values row shorter than the test count, end to end: the grading
// program judges every test, and the collector counts the last one as
// worth nothing, as shunt-verify says.
TEST(ShuntVerifyAnyTask, AShortValuesRowMakesTheLastTestWorthNothing) {
  e2e::Fixture f;
  // The values row "1 1" is the last line of the list and there are 3 tests. For the third value
  // the reader runs into the end of the file, and a number read there is 0.
  f.Write({{"jury/verseny.dat", "1\r\nSHUNT\r\n5\r\n3\r\n1\r\n1 1\r\n"},
           {"cont/SHUNT.exe", "MZ"}});
  // All three answers are right, so a lost point can come from the values row alone and not from a
  // verdict.
  for (const char* t : {"1", "2", "3"}) {
    f.Write(std::string("jury/SHUNT.be") + t, "3\r\n3 1 2\r\n");
    f.Write(std::string("jury/SHUNT.ki") + t, Answer({3, 1, 2}));
    f.Write(std::string("cont/SHUNT.ki") + t, Answer({3, 1, 2}));
    f.Write(std::string("cont/SHUNT.st") + t, e2e::TimeFile(1));
  }
  f.Symlink(SHUNT_BINARY, "jury/SHUNT");
  // The check runs before the grading, since a result file must not be there when it looks, and so
  // that its prediction stands before the outcome it is held to.
  ToolRun run = RunTool(f, SHUNT_VERIFY_BINARY, {"jury", "SHUNT"});
  EXPECT_EQ(run.out,
            "verseny.dat: SHUNT's row 1 lists 2 values on line 6 for its 3 "
            "tests: the grading program takes the rest from the lines after "
            "it and reads test 3's value as 0, past the end of the file, so "
            "the standings count test 3 as worth nothing; write 3 values on "
            "its row\n");
  EXPECT_EQ(run.status, 1);

  e2e::Run graded = f.Exec(f.Path("jury/SHUNT"), f.Path("jury/SHUNT"), "cont");
  ASSERT_EQ(graded.status, 0) << graded.out;
  // Three fields of three places and CR LF make 11 bytes. All three tests count as solved in the
  // result file, so grading alone does not show the slip.
  EXPECT_EQ(f.Read("cont/SHUNT.grd").substr(0, 11), "  1  1  1\r\n");
  ToolRun standings = RunTool(f, SHUNT_STANDINGS_BINARY, {"jury", "cont"});
  EXPECT_EQ(standings.status, 0) << standings.err;
  // The values are 1, 1 and 0, so three solved tests bring 2 points. This is the loss the report
  // above announces.
  EXPECT_EQ(standings.out,
            "Rank  Contestant  SHUNT  Total\n"
            "   1  cont            2      2\n");
}

// A grading directory of two tests and a contestant's directory that
// answers both right, as the runner leaves it.
void CleanContest(e2e::Fixture& f) {
  // Test 1 is answered with moves and test 2 with "NEM", so slips can touch either kind of answer.
  // The times are in ticks, 18.2 to the second, so 12 and 3 ticks are well within the limit of 5
  // seconds.
  f.Write({{"jury/verseny.dat", e2e::TaskList("SHUNT", "5", 2)},
           {"jury/SHUNT.be1", "3\r\n3 1 2\r\n"},
           {"jury/SHUNT.ki1", Answer({3, 1, 2})},
           {"jury/SHUNT.be2", "4\r\n4 3 2 1\r\n"},
           {"jury/SHUNT.ki2", "NEM\r\n"},
           {"cont/SHUNT.exe", "MZ"},
           {"cont/SHUNT.st1", e2e::TimeFile(12)},
           {"cont/SHUNT.ki1", Answer({3, 1, 2})},
           {"cont/SHUNT.st2", e2e::TimeFile(3)},
           {"cont/SHUNT.ki2", "NEM\r\n"}});
  f.Symlink(SHUNT_BINARY, "jury/SHUNT");
}

// What a permission slip needs: the fixture handed to a user who is not
// root (root opens any file), and the tool and the grading program run as
// that user. They run from copies inside the fixture, which that user may
// reach wherever the build lies.
struct AsGrader {
  int uid = -1;  // the tool's user; -1: the caller, who is not root
  // The defaults are the programs where the build left them, which the caller can reach; HandOver
  // replaces both paths together.
  std::string tool = SHUNT_VERIFY_BINARY;
  std::string grader = SHUNT_BINARY;
};

// Call this after the slip has been planted, since it hands over the fixture as it is then, with
// the modes the slip has set. The caller must run the tool and the grading program by the paths
// returned, and the tool as the uid returned.
AsGrader HandOver(e2e::Fixture& f) {
  // A caller who is not root is already held to the file modes, so the slip shows without a change
  // of user and the defaults will do.
  if (geteuid() != 0) return {};
  AsGrader as{kNobody, f.Path("bin/shunt-verify"), f.Path("bin/shunt")};
  // The copies are made and given their run bit before RunAsUser, so they are part of the fixture
  // when it changes hands.
  f.Write("bin/shunt-verify", *test_files::ReadFile(SHUNT_VERIFY_BINARY));
  f.Write("bin/shunt", *test_files::ReadFile(SHUNT_BINARY));
  chmod(as.tool.c_str(), 0755);
  chmod(as.grader.c_str(), 0755);
  f.RunAsUser(kNobody, kNobody);
  return as;
}

// A hard link: both names stand for one file, and its link count becomes 2 whichever name is
// looked at. Both paths are resolved here against the fixture's root, unlike a symbolic link's
// target, which is read from the place of the link.
void MakeLink(e2e::Fixture& f, const std::string& from, const std::string& to) {
  ASSERT_EQ(link(f.Path(from).c_str(), f.Path(to).c_str()), 0) << to;
}

// A mistake in a contestant's directory, with the lines it must cause. As for the jury's slips,
// files come first and plant after them; the hand-over to another user comes last, so that plant
// still works with the test's own rights.
struct ContestantSlip {
  const char* slip;
  std::vector<e2e::File> files;  // written over the clean contest
  std::function<void(e2e::Fixture&)> plant;
  bool as_grader;  // the slip is a permission, seen only by another user
  // Compared as it stands: the lines name files relative to the fixture's root and no program's
  // path, so no placeholders are needed.
  std::string out;
  int status;
  // The test named here is the one the slip touches, which is test 2 in several slips; the other
  // test's verdict is not looked at.
  Graded graded = {};
};

// A problem is what would cost a point the contestant has earned or stop the grading, and makes
// the status 1. What may be the contestant's own doing, such as a missing program or one output
// with line feeds alone, is a warning and leaves the directory ready.
TEST(ShuntVerifyContestants, ReportsEverySlipThatCostsAPoint) {
  const std::string ready = "cont: ready for grading\n";
  const std::string one =
      "cont: not ready: 1 problem; fix the problems "
      "before grading\n";
  // The consequence is the same for every reason the program file cannot be opened, so the slips
  // put their own reason before it and their own advice after it.
  const std::string no_exe =
      "the grading program counts it as missing, judges no test and gives "
      "test 1 \"HIBA: nincs EXE állomány!\"";
  // In the slip of the 11-byte time file, dash has left \x0c as four characters, followed by seven
  // zero bytes. Those characters are hexadecimal 5C, 78, 30 and 63; read lowest byte first they
  // make 0x6330785C, or 1664120924 ticks. Divided by 18.2 that is the 91435215.6 seconds in the
  // report, and the next four bytes give status 0.
  const ContestantSlip slips[] = {
      {"a clean directory", {}, nullptr, false, ready, 0, {1, "HELYES"}},
      {"no program file",
       {},
       [](e2e::Fixture& f) { Remove(f, "cont/SHUNT.exe"); },
       false,
       "cont/SHUNT.exe: warning: missing: the grading program judges no "
       "test, and test 1 gets \"HIBA: nincs EXE állomány!\"; if the "
       "contestant handed in a program, put it here as SHUNT.exe (the "
       "grading program only opens it)\n"
       "cont: ready for grading (1 warning)\n",
       0,
       {1, "HIBA: nincs EXE \xE1llom\xE1ny!"}},
      {"a program file that is a symbolic link",
       {},
       [](e2e::Fixture& f) {
         // The link leads to a file that exists, so it is not a dangling one: the program counts
         // as missing just because it is reached by a symbolic link. The target is read from
         // cont/, hence the leading dots.
         Remove(f, "cont/SHUNT.exe");
         f.Write("elsewhere/prog", "MZ");
         f.Symlink("../elsewhere/prog", "cont/SHUNT.exe");
       },
       false,
       "cont/SHUNT.exe: a symbolic link: " + no_exe +
           "; put the contestant's program itself here, not a link\n" + one,
       1,
       {1, "HIBA: nincs EXE \xE1llom\xE1ny!"}},
      {"a program file that is a directory",
       {},
       [](e2e::Fixture& f) {
         // The directory is named shunt.EXE to show two things at once: the program file is looked
         // for ignoring letter case, and the report names it as it is spelled on the disk.
         Remove(f, "cont/SHUNT.exe");
         f.MakeDir("cont/shunt.EXE");
       },
       false,
       "cont/shunt.EXE: not a regular file: " + no_exe +
           "; put the contestant's program here as a file\n" + one,
       1,
       {1, "HIBA: nincs EXE \xE1llom\xE1ny!"}},
      {"a program file the grading user may not write",
       {},
       [](e2e::Fixture& f) { chmod(f.Path("cont/SHUNT.exe").c_str(), 0444); },
       true,
       "cont/SHUNT.exe: may not be opened for reading and writing by this "
       "user (Permission denied): " +
           no_exe +
           "; let the grading user write it (chmod u+w, or chown it to that "
           "user)\n" +
           one,
       1,
       {1, "HIBA: nincs EXE \xE1llom\xE1ny!"}},
      {"a directory the grading user may not write",
       {},
       [](e2e::Fixture& f) { chmod(f.Path("cont").c_str(), 0555); },
       true,
       "cont: this user may not create files here (Permission denied): the "
       "grading program cannot write its result file and stops with exit "
       "status 5; let the grading user write the directory (chmod u+w, or "
       "chown it to that user)\n" +
           one,
       1,
       {1, "", 5}},
      {"a directory the grading user may not enter",
       {},
       [](e2e::Fixture& f) { chmod(f.Path("cont").c_str(), 0); },
       true,
       "cont: this user may not create files here (Permission denied): the "
       "grading program cannot write its result file and stops with exit "
       "status 5; let the grading user write the directory (chmod u+w, or "
       "chown it to that user)\n"
       "cont/SHUNT.exe: may not be opened for reading and writing by this "
       "user (Permission denied): " +
           no_exe +
           "; let the grading user write it (chmod u+w, or chown it to that "
           "user)\n"
           "cont: not ready: 2 problems; fix the problems before grading\n",
       1},
      {"a missing time file",
       {},
       [](e2e::Fixture& f) { Remove(f, "cont/SHUNT.st2"); },
       false,
       "cont/SHUNT.st2: missing: the grading program gives test 2 \"TEST "
       "ERROR: Time file not found\"; run the contestant's program on test "
       "2 again (the runner writes a time file for every run)\n" +
           one,
       1,
       {2, "TEST ERROR: Time file not found"}},
      {"a time file written by printf '\\x0c...' under dash",
       {{"cont/SHUNT.st1", std::string("\\x0c") + std::string(7, '\0')}},
       nullptr,
       false,
       "cont/SHUNT.st1: 11 bytes, not 8: the grading program reads only the "
       "first 8, as 1664120924 ticks (91435215.6 seconds, over the time "
       "limit) and status 0; write the 8 bytes: shunt-gen --time-file TICKS "
       "STATUS > cont/SHUNT.st1\n" +
           one,
       1,
       {1, "HIBA: Id\xF5limit t\xFAll\xE9p\xE9s"}},
      {"a short time file",
       {{"cont/SHUNT.st2", std::string("\x03\0\0\0\0\0", 6)}},
       nullptr,
       false,
       "cont/SHUNT.st2: 6 bytes, not 8: the grading program stops at it "
       "with exit status 100 and writes no result file for this contestant; "
       "write the 8 bytes: shunt-gen --time-file TICKS STATUS > "
       "cont/SHUNT.st2\n" +
           one,
       1,
       {2, "", 100}},
      {"a time file that is a symbolic link",
       {{"times/st1", e2e::TimeFile(12)}},
       [](e2e::Fixture& f) { f.Symlink("../times/st1", "cont/SHUNT.st1"); },
       false,
       "cont/SHUNT.st1: a symbolic link: the grading program counts it as "
       "missing and gives test 1 \"TEST ERROR: Time file not found\"; run "
       "the contestant's program on test 1 again\n" +
           one,
       1,
       {1, "TEST ERROR: Time file not found"}},
      {"a time file with two links",
       {},
       [](e2e::Fixture& f) { MakeLink(f, "cont/SHUNT.st1", "cont/backup"); },
       false,
       "cont/SHUNT.st1: has 2 links: the grading program counts a time file "
       "with more than one link as missing and gives test 1 \"TEST ERROR: "
       "Time file not found\"; run the contestant's program on test 1 "
       "again\n" +
           one,
       1,
       {1, "TEST ERROR: Time file not found"}},
      {"a time file the grading user may not write",
       {},
       [](e2e::Fixture& f) { chmod(f.Path("cont/SHUNT.st2").c_str(), 0444); },
       true,
       "cont/SHUNT.st2: may not be opened for reading and writing by this "
       "user (Permission denied): the grading program counts it as missing "
       "and gives test 2 \"TEST ERROR: Time file not found\"; let the "
       "grading user write it (chmod u+w, or chown it to that user)\n" +
           one,
       1,
       {2, "TEST ERROR: Time file not found"}},
      {"an output that is a symbolic link to the jury's answer",
       {},
       [](e2e::Fixture& f) {
         // The jury's answer behind the link is right, so if links were followed the test would
         // score. The verdict that there is no output shows that they are not.
         Remove(f, "cont/SHUNT.ki2");
         f.Symlink("../jury/SHUNT.ki2", "cont/SHUNT.ki2");
       },
       false,
       "cont/SHUNT.ki2: a symbolic link: the grading program counts it as "
       "missing and gives test 2 \"HIBA: Nincs output állomány\"; run the "
       "contestant's program on test 2 again\n" +
           one,
       1,
       {2, "HIBA: Nincs output \xE1llom\xE1ny"}},
      {"an output hard-linked to the jury's answer",
       {},
       [](e2e::Fixture& f) {
         // With a hard link the output is a regular file with the right bytes, and nothing but its
         // link count of 2 gives it away. The missing time file with a second name in the same
         // directory is judged by the same count.
         Remove(f, "cont/SHUNT.ki2");
         MakeLink(f, "jury/SHUNT.ki2", "cont/SHUNT.ki2");
       },
       false,
       "cont/SHUNT.ki2: has 2 links: the grading program counts an output "
       "with more than one link as missing and gives test 2 \"HIBA: Nincs "
       "output állomány\"; run the contestant's program on test 2 again\n" +
           one,
       1,
       {2, "HIBA: Nincs output \xE1llom\xE1ny"}},
      {"an output the grading user may not read",
       {},
       [](e2e::Fixture& f) { chmod(f.Path("cont/SHUNT.ki1").c_str(), 0); },
       true,
       "cont/SHUNT.ki1: may not be opened for reading by this user "
       "(Permission denied): the grading program counts it as missing and "
       "gives test 1 \"HIBA: Nincs output állomány\"; let the grading user "
       "read it (chmod u+r, or chown it to that user)\n" +
           one,
       1,
       {1, "HIBA: Nincs output \xE1llom\xE1ny"}},
      {"one output with line feeds alone: the contestant's",
       {{"cont/SHUNT.ki2", "NEM\n"}},
       nullptr,
       false,
       "cont/SHUNT.ki2: warning: lines end with line feeds alone: the "
       "grading program reads \"NEM\\x0A\" as the first line; the runner's "
       "text mode (its default) would have written CR LF\n"
       "cont: ready for grading (1 warning)\n",
       0,
       {2, "HIBA: A megold\xE1s hib\xA0s"}},
      {"every output with line feeds alone: the runner's",
       {{"cont/SHUNT.ki1", "B1\nB2\nB2\nK2\nK2\nK1\n"},
        {"cont/SHUNT.ki2", "NEM\n"}},
       nullptr,
       false,
       "cont/SHUNT.ki1: lines end with line feeds alone, as in every output "
       "here: the grading program reads "
       "\"B1\\x0AB2\\x0AB2\\x0AK2\\x0AK2\\x0AK1\\x0A\""
       " as the first line, so no answer with a line end scores; run "
       "the contestant's program again through the runner's text mode (its "
       "default), or convert the outputs (unix2dos)\n"
       "cont/SHUNT.ki2: lines end with line feeds alone, as in every output "
       "here: the grading program reads \"NEM\\x0A\" as the first line, so no "
       "answer with a line end scores; run the contestant's program "
       "again through the runner's text mode (its default), or convert the "
       "outputs (unix2dos)\n"
       "cont: not ready: 2 problems; fix the problems before grading\n",
       1,
       {1, "HIBA: Hib\xA0s l\x82p\x82s"}},
      {"a result file in another letter case",
       {{"cont/shunt.grd", "  1  1\r\n"}},
       nullptr,
       false,
       "cont/shunt.grd: a result file in another letter case than "
       "SHUNT.grd: removing SHUNT.grd before grading leaves it, so a failed "
       "run would leave its verdict for the collector; remove it before "
       "grading\n" +
           one,
       1},
      {"a temporary result file left behind",
       {{"cont/SHUNT.grd.k3x9q0za", "  1"}},
       nullptr,
       false,
       "cont/SHUNT.grd.k3x9q0za: warning: a temporary result file, left by "
       "a grading run that was stopped while writing; nothing reads it, but "
       "remove it\n"
       "cont: ready for grading (1 warning)\n",
       0},
  };
  // Gathers the slips that could not be tried, so that the test can name them all at its end and
  // still check the others.
  std::string skipped;
  for (const ContestantSlip& s : slips) {
    SCOPED_TRACE(s.slip);
    e2e::Fixture f;
    CleanContest(f);
    f.Write(s.files);
    // The order of the next steps matters: the slip sets its modes, then the fixture goes to the
    // other user, then the tool runs. A slip planted after the hand-over would not be part of what
    // that user was given.
    if (s.plant) s.plant(f);
    AsGrader as;
    if (s.as_grader) as = HandOver(f);
    ToolRun run =
        RunAs(f, as.tool, {"--contestants", "jury", "SHUNT", "cont"}, as.uid);
    // 126: the user could not be taken on; 127: it may not run the tool.
    if (as.uid >= 0 && (run.status == 126 || run.status == 127)) {
      // With no such user to be had, the report would say nothing about the slip, so the grading
      // run is left out as well. Runs without a change of user are not excused: there the same
      // statuses are failures.
      skipped += std::string(" \"") + s.slip + "\"";
      continue;
    }
    EXPECT_TRUE(processes::OutcomeIs(run, s.status, s.out, ""));
    // The check only reads: the directory is as the slip left it.
    EXPECT_FALSE(f.Exists("cont/SHUNT.grd"));
    // The grading program is run from the copy the other user can reach, not from the build
    // directory. This comes after the check for a result file, because grading writes one.
    ExpectGraded(f, s.graded, as.grader);
  }
  // Skipping is left to the end, so a wrong report in a slip that did run has already been
  // recorded and is not hidden by the skip.
  if (!skipped.empty())
    GTEST_SKIP() << "not run: shunt-verify cannot run as uid " << kNobody
                 << " here, so these permission slips went unchecked:"
                 << skipped;
}

// A program file that is still running may not be opened for writing
// (ETXTBSY), yet it was handed in: the grading program judges the tests,
// and the check says nothing of it.
TEST(ShuntVerifyContestants, ARunningProgramFileWasHandedIn) {
  e2e::Fixture f;
  CleanContest(f);
  // A real program is needed here, one that keeps running by itself; the two bytes other tests use
  // could not be started.
  auto sleeper = test_files::ReadFile("/bin/sleep");
  if (!sleeper) GTEST_SKIP() << "no /bin/sleep to run as the program file";
  f.Write("cont/SHUNT.exe", *sleeper);
  chmod(f.Path("cont/SHUNT.exe").c_str(), 0755);
  const std::string exe = f.Path("cont/SHUNT.exe");
  pid_t pid = fork();
  if (pid == 0) {
    // The 20 seconds are far more than the checks need, and they bound the life of the child
    // should the test end before it is killed.
    execl(exe.c_str(), "SHUNT.exe", "20", static_cast<char*>(nullptr));
    // Reached when the program could not be started. _exit leaves at once, without the exit
    // handlers and buffered output the child has inherited from the test.
    _exit(127);
  }
  ASSERT_GT(pid, 0);
  // Wait until the kernel has the file as a running program.
  bool busy = false;
  // Up to 200 tries with 10 ms between them, about 2 seconds. The child may not have reached execl
  // yet, and until then the file opens like any other.
  for (int i = 0; i < 200 && !busy; ++i) {
    int fd = open(exe.c_str(), O_RDWR);
    // Other errors do not count as busy: just ETXTBSY shows that the file is being executed, which
    // is the state to be tested.
    busy = fd < 0 && errno == ETXTBSY;
    if (fd >= 0) close(fd);
    if (!busy) usleep(10000);
  }
  // The tool and the grading program both have to run while the child is alive, since the file can
  // be opened for writing again as soon as it ends.
  ToolRun run = RunTool(f, SHUNT_VERIFY_BINARY,
                        {"--contestants", "jury", "SHUNT", "cont"});
  ExpectGraded(f, {1, "HELYES"});
  // The child is ended and waited for before any ASSERT of this test can return, so neither a
  // running process nor a zombie is left behind. ExpectGraded can leave just itself.
  kill(pid, SIGKILL);
  waitpid(pid, nullptr, 0);
  // If the file was never busy, the runs above met an ordinary program file, and their good
  // results would prove nothing.
  ASSERT_TRUE(busy) << "the program file never ran";
  EXPECT_EQ(run.out, "cont: ready for grading\n");
  EXPECT_EQ(run.status, 0);
}

// Each directory gets its own lines and summary; the worst decides the exit
// status; one that is not there is said so.
TEST(ShuntVerifyContestants, SummarizesEachDirectory) {
  e2e::Fixture f;
  CleanContest(f);
  // The second directory has no outputs at all, and the report says nothing of that; its one
  // finding is the empty time file. The check looks for what went wrong in handing over, and a
  // program may well have written nothing.
  f.Write("cont2/SHUNT.exe", "MZ");
  f.Write("cont2/SHUNT.st1", e2e::TimeFile(1));
  f.Write("cont2/SHUNT.st2", "");
  // The slash after cont/ is dropped in the report, and the task is given in lower case. The ready
  // directory stands first and the missing one last, so a status taken from the first alone would
  // be 0.
  ToolRun run =
      RunTool(f, SHUNT_VERIFY_BINARY,
              {"--contestants", "jury/", "shunt", "cont/", "cont2", "nowhere"});
  EXPECT_EQ(run.out,
            "cont: ready for grading\n"
            "cont2/SHUNT.st2: 0 bytes, not 8: the grading program stops at it "
            "with exit status 100 and writes no result file for this "
            "contestant; write the 8 bytes: shunt-gen --time-file TICKS "
            "STATUS > cont2/SHUNT.st2\n"
            "cont2: not ready: 1 problem; fix the problems before grading\n"
            "nowhere: not a directory\n"
            "nowhere: not ready: 1 problem; fix the problems before grading\n");
  EXPECT_EQ(run.status, 1);
}

// The demo's contestants made only their own mistakes: Bela's "NEM" ended
// by a line feed alone, Cili's missing program. Copied first, as demo/run
// grades them, so their files are the grading user's.
TEST(ShuntVerifyContestants, PassesTheDemoContestants) {
  e2e::Fixture f;
  // With no source given these come from demo/fixture/, and so do the contestants' directories
  // below, which keep their path contestants/ and name.
  CopyDemo(f, "jury");
  for (const char* name : {"anna", "bela", "cili"})
    CopyDemo(f, std::string("contestants/") + name);
  ToolRun run = RunTool(f, SHUNT_VERIFY_BINARY,
                        {"--contestants", "jury", "SHUNT", "contestants/anna",
                         "contestants/bela", "contestants/cili"});
  // Bela's other outputs have proper line ends, so the one file is put down to the contestant and
  // gets a warning, not the runner's problem. Each warning is counted in its own directory's
  // summary.
  EXPECT_EQ(run.out,
            "contestants/anna: ready for grading\n"
            "contestants/bela/SHUNT.ki4: warning: lines end with line feeds "
            "alone: the grading program reads \"NEM\\x0A\" as the first "
            "line; the runner's text mode (its default) would have written CR "
            "LF\n"
            "contestants/bela: ready for grading (1 warning)\n"
            "contestants/cili/SHUNT.exe: warning: missing: the grading program "
            "judges no test, and test 1 gets \"HIBA: nincs EXE állomány!\"; if "
            "the contestant handed in a program, put it here as SHUNT.exe (the "
            "grading program only opens it)\n"
            "contestants/cili: ready for grading (1 warning)\n");
  // Warnings in two of the three directories leave the status at 0, so a script that grades when
  // this check passes would go on.
  EXPECT_EQ(run.status, 0);
}

}  // namespace
