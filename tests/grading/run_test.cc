// Run, the whole entry of a grading program: the three slips a check's own
// main() could make (no program path, a loop that stops at a test the check
// never saw, no Finish) cannot happen. Each case runs Run in a child, as a
// grading program's main() does, and compares its result file, standard
// output and exit status.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdio>
#include <optional>
#include <ostream>
#include <string>

#include "grading/testlib.h"
#include "tests/support/e2e.h"
#include "tests/support/files.h"

namespace {

// What a run left: exit status, standard output and the result file.
struct Ran {
  int status = -1;
  std::string out;
  std::optional<std::string> result;  // cont/SUM.grd; none when not written
  bool operator==(const Ran&) const = default;
};

void PrintTo(const Ran& ran, std::ostream* os) {
  *os << "exit status " << ran.status << ", stdout "
      << ::testing::PrintToString(ran.out) << ", SUM.grd "
      << (ran.result ? ::testing::PrintToString(*ran.result) : "not written");
}

// Runs testlib::Run(argc, {argv0}, check) in a child whose working
// directory is the fixture's cont/, and reads what it left.
Ran RunInChild(e2e::Fixture& f, int argc, const std::string& argv0,
               void (*check)()) {
  const std::string out_path = f.Path("stdout.txt");
  fflush(nullptr);  // the child must not write the parent's buffers again
  pid_t pid = fork();
  if (pid == 0) {
    int out = open(out_path.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0666);
    if (out < 0 || dup2(out, 1) < 0 || chdir(f.Path("cont").c_str()) != 0)
      _exit(120);
    char* argv[] = {const_cast<char*>(argv0.c_str()), nullptr};
    testlib::Run(argc, argv, check);
  }
  Ran ran;
  int wait_status = 0;
  if (pid < 0 || waitpid(pid, &wait_status, 0) != pid) return ran;
  if (WIFEXITED(wait_status)) ran.status = WEXITSTATUS(wait_status);
  ran.out = test_files::ReadFile(out_path).value_or("<no stdout>");
  if (f.Exists("cont/SUM.grd"))
    ran.result =
        test_files::ReadFile(f.Path("cont/SUM.grd")).value_or("<unreadable>");
  return ran;
}

// Scores both rows of every test it is handed, and says how many rows the
// task has.
void JudgeBothRows() {
  testlib::SetPoints(1, 1);
  testlib::SetMessage(1, "judged");
  testlib::SetPoints(2, 2);
  testlib::SetMessage(2, "rows " + std::to_string(testlib::RowCount()));
}

// Judges nothing and returns: Run still writes the result file.
void JudgeNothing() {}

// Task SUM, three tests of two rows, limit 1 second; test 1 ran 20 ticks
// (1.1 seconds, over the limit), tests 2 and 3 ran 5.
void LayOut(e2e::Fixture& f) {
  f.Write("jury/verseny.dat", e2e::TaskList("SUM", "1", 3, 2));
  for (const char* suffix : {"1", "2", "3"}) {
    f.Write(std::string("jury/SUM.be") + suffix, "1 2\r\n");
    f.Write(std::string("jury/SUM.ki") + suffix, "3\r\n");
    f.Write(std::string("cont/SUM.ki") + suffix, "3\r\n");
  }
  f.Write("cont/SUM.exe", "");
  f.Write("cont/SUM.st1", e2e::TimeFile(20));
  f.Write("cont/SUM.st2", e2e::TimeFile(5));
  f.Write("cont/SUM.st3", e2e::TimeFile(5));
}

TEST(Run, OverTimeTestOneStillJudgesTheOthers) {
  e2e::Fixture f;
  LayOut(f);
  // Relative, as a jury starts it from a contestant's directory.
  EXPECT_EQ(RunInChild(f, 1, "../jury/SUM", JudgeBothRows),
            (Ran{0, "",
                 "  0  1  1\r\n"
                 "  0  2  2\r\n"
                 " 1.1 HIBA: Id\xF5limit t\xFAll\xE9p\xE9s\r\n"
                 " 1.2 \r\n"
                 " 2.1 judged\r\n"
                 " 2.2 rows 2\r\n"
                 " 3.1 judged\r\n"
                 " 3.2 rows 2\r\n"
                 "20 5 5 \r\n"}));
}

TEST(Run, ACheckThatReturnsStillGetsItsResultFile) {
  e2e::Fixture f;
  LayOut(f);
  f.Write("cont/SUM.st1", e2e::TimeFile(5));
  EXPECT_EQ(RunInChild(f, 1, f.Path("jury/SUM"), JudgeNothing),
            (Ran{0, "",
                 "  0  0  0\r\n  0  0  0\r\n"
                 " 1.1 \r\n 1.2 \r\n 2.1 \r\n 2.2 \r\n 3.1 \r\n 3.2 \r\n"
                 "5 5 5 \r\n"}));
}

TEST(Run, NoProgramFileNeverCallsTheCheck) {
  e2e::Fixture f;
  LayOut(f);
  unlink(f.Path("cont/SUM.exe").c_str());
  EXPECT_EQ(RunInChild(f, 1, f.Path("jury/SUM"), JudgeBothRows),
            (Ran{0, "",
                 "  0  0  0\r\n  0  0  0\r\n"
                 " 1.1 HIBA: nincs EXE \xE1llom\xE1ny!\r\n"
                 " 1.2 \r\n 2.1 \r\n 2.2 \r\n 3.1 \r\n 3.2 \r\n"
                 "-1 -1 -1 \r\n"}));
}

// With no argv[0] the program's own path is its file's: the test binary's,
// which has no task list beside it.
TEST(Run, NoArgumentsAtAllFindTheProgramItself) {
  e2e::Fixture f;
  LayOut(f);
  EXPECT_EQ(RunInChild(f, 0, "", JudgeBothRows),
            (Ran{1, "verseny.dat file does not exist\r\n", std::nullopt}));
}

}  // namespace
