// shunt-compare run as a jury runs it: linked in a jury directory under a
// task's name, started from each contestant's directory, its result file,
// standard output and exit status compared byte for byte.
#include <gtest/gtest.h>
#include <unistd.h>

#include <optional>
#include <string>
#include <vector>

#include "grading/testlib.h"
#include "tests/support/e2e.h"
#include "tests/support/files.h"

namespace {

std::string Escape(const std::string& bytes) {
  return test_files::Escape(bytes, 400);
}

// Task SUM: three tests of two rows, limit 1 second, the jury's answers
// with DOS line ends; the program linked as jury/SUM.
void LayOutSum(e2e::Fixture& f) {
  f.Write("jury/verseny.dat", e2e::TaskList("SUM", "1", 3, 2));
  const char* answers[] = {"6\r\n", "-4000000000\r\n", "0\r\n"};
  for (int t = 1; t <= 3; ++t) {
    const std::string n = std::to_string(t);
    f.Write("jury/SUM.be" + n, "3\r\n1 2 3\r\n");
    f.Write("jury/SUM.ki" + n, answers[t - 1]);
  }
  ASSERT_EQ(symlink(SHUNT_COMPARE_BINARY, f.Path("jury/SUM").c_str()), 0);
}

// A contestant directory with a program file, a 5-tick time file for every
// test and the outputs given (none for nullopt).
void Contestant(e2e::Fixture& f, const std::string& name,
                const std::vector<std::optional<std::string>>& outputs) {
  f.MakeDir(name);
  f.Write(name + "/SUM.exe", "");
  for (size_t t = 1; t <= outputs.size(); ++t) {
    const std::string n = std::to_string(t);
    f.Write(name + "/SUM.st" + n, e2e::TimeFile(5));
    if (outputs[t - 1]) f.Write(name + "/SUM.ki" + n, *outputs[t - 1]);
  }
}

e2e::Run Grade(e2e::Fixture& f, const std::string& name) {
  return f.Exec("../jury/SUM", f.Path("jury/SUM"), name);
}

std::string TwoRowResult(const std::string& points,
                         const std::vector<std::string>& messages) {
  std::string result = points + "\r\n  0  0  0\r\n";
  for (size_t t = 1; t <= messages.size(); ++t) {
    result += " " + std::to_string(t) + ".1 " + messages[t - 1] + "\r\n";
    result += " " + std::to_string(t) + ".2 \r\n";
  }
  return result + "5 5 5 \r\n";
}

TEST(ShuntCompare, GradesEveryContestant) {
  e2e::Fixture f;
  LayOutSum(f);
  // Linux line ends, blanks around, a capital letter nowhere needed.
  Contestant(f, "anna", {"6\n", "  -4000000000", "0 \r\n\r\n"});
  // A wrong sum, no output, and garbage with 0x1A and NUL bytes.
  Contestant(f, "bela", {"7\r\n", std::nullopt, std::string("0\x1A\0zz", 5)});
  e2e::Run anna = Grade(f, "anna");
  EXPECT_EQ(anna.status, 0);
  EXPECT_EQ(anna.out, "");
  EXPECT_EQ(f.Read("anna/SUM.grd"),
            TwoRowResult("  1  1  1", {"HELYES", "HELYES", "HELYES"}));
  e2e::Run bela = Grade(f, "bela");
  EXPECT_EQ(bela.status, 0);
  EXPECT_EQ(bela.out, "");
  EXPECT_EQ(Escape(f.Read("bela/SUM.grd")),
            Escape(TwoRowResult(
                "  0  0  0",
                {testlib::FromUtf8("HIBA: 1. sor, 1. szó: 7, várt: 6"),
                 "HIBA: Nincs output \xE1llom\xE1ny",
                 testlib::FromUtf8("HIBA: 1. sor, 1. szó: 0??zz, várt: 0")})));
}

TEST(ShuntCompare, FlagsFromTheTasksFile) {
  e2e::Fixture f;
  LayOutSum(f);
  f.Write("jury/SUM.ki1", "3.14159265\r\n");
  f.Write("jury/sum.cmp", "float_absolute_tolerance 1e-3\r\n");
  Contestant(f, "anna", {"3.1416", "-4e9", "0"});
  Contestant(f, "bela", {"3.15", "-4000000000.5", "zero"});
  EXPECT_EQ(Grade(f, "anna").status, 0);
  EXPECT_EQ(f.Read("anna/SUM.grd"),
            TwoRowResult("  1  1  1", {"HELYES", "HELYES", "HELYES"}));
  EXPECT_EQ(Grade(f, "bela").status, 0);
  EXPECT_EQ(
      Escape(f.Read("bela/SUM.grd")),
      Escape(TwoRowResult(
          "  0  0  0",
          {testlib::FromUtf8("HIBA: 1. sor, 1. szó: 3.15, várt: 3.14159265"),
           testlib::FromUtf8(
               "HIBA: 1. sor, 1. szó: -4000000000.5, várt: -4000000000"),
           testlib::FromUtf8("HIBA: 1. sor, 1. szó: zero, várt: szám")})));
}

// Wrong flags are the jury's mistake: no contestant gets a verdict from
// them, every judged test says so, and so does standard output.
TEST(ShuntCompare, BadFlagFile) {
  e2e::Fixture f;
  LayOutSum(f);
  f.Write("jury/SUM.cmp", "float_tolerance\r\n");
  Contestant(f, "anna", {"6", "-4000000000", "0"});
  f.Write("anna/SUM.st2", e2e::TimeFile(100));  // over the limit
  e2e::Run run = Grade(f, "anna");
  EXPECT_EQ(run.status, 0);
  const std::string error =
      "SUM.cmp: float_tolerance needs a real number after it";
  EXPECT_EQ(run.out,
            "Testlib error: " + error + "\r\nTestlib error: " + error + "\r\n");
  std::string want =
      TwoRowResult("  0  0  0", {"TEST ERROR: " + error,
                                 "HIBA: Id\xF5limit t\xFAll\xE9p\xE9s",
                                 "TEST ERROR: " + error});
  want.replace(want.size() - 8, 8, "5 100 5 \r\n");
  EXPECT_EQ(f.Read("anna/SUM.grd"), want);
}

// Only the program's own name tells the task: arguments change nothing.
TEST(ShuntCompare, NoTaskListIsTheLibrarysStop) {
  e2e::Fixture f;
  Contestant(f, "anna", {"6"});
  ASSERT_EQ(symlink(SHUNT_COMPARE_BINARY, f.Path("jury/SUM").c_str()), 0);
  e2e::Run run = Grade(f, "anna");
  EXPECT_EQ(run.status, 1);
  EXPECT_EQ(run.out, "verseny.dat file does not exist\r\n");
  EXPECT_FALSE(f.Exists("anna/SUM.grd"));
}

}  // namespace
