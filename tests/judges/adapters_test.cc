// The three judge interfaces, run as their judge systems run them, on one
// table of answers and on the faults that belong to the judge: exit
// status, standard output and error, feedback files, byte for byte.
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <string>
#include <vector>

#include "tests/support/e2e.h"
#include "tests/support/judge_run.h"

namespace {

using judges_test::AnswerCase;
using judges_test::ProgramRun;
using judges_test::RunProgram;

// The table stores no verdict of its own, so the expected one comes from comparing the whole
// message. A row whose message differs from kCorrect by a single byte is expected to be rejected
// by all three judges.
bool IsCorrect(const AnswerCase& c) {
  return c.message == judges_test::kCorrect;
}
// Only Polygon's expectations tell a format error from a wrong answer. The Kattis and CMS tests
// expect the same status or score for both and leave the difference to the message.
bool IsFormatError(const AnswerCase& c) {
  return c.message == judges_test::kFormatError;
}

// Lays out every answer of the table in a folder of its own, t0, t1, ...,
// and hands each to check with its folder and its place in the table.
template <typename Check>
void ForEachAnswer(e2e::Fixture& f, Check check) {
  // The folder name is built before i++ runs, so check gets the number that is in the name: the
  // fourth row is laid out in t3 and passed as 3. Separate folders keep one row's files from being
  // read by the next.
  int i = 0;
  for (const AnswerCase& c : judges_test::AnswerTable()) {
    SCOPED_TRACE(c.name);
    const std::string dir = "t" + std::to_string(i);
    judges_test::LayOut(f, dir, c);
    check(c, dir, i++);
  }
}

// Kattis runs a validator with the input, the answer and the feedback directory as arguments and
// the submission's output on standard input, so dir/out goes to RunProgram separately and is not
// in args. Exit 42 accepts and 43 rejects.
TEST(Kattis, AnswerTable) {
  e2e::Fixture f;
  ForEachAnswer(f, [&](const AnswerCase& c, const std::string& dir, int i) {
    // The directory has to exist before the run, because the validator reports a missing one as a
    // judge error instead of creating it.
    f.MakeDir(dir + "/fb");
    // Every other run passes the directory without its "/" and a flag.
    std::vector<std::string> args = {dir + "/in", dir + "/ans", dir + "/fb/"};
    // Rows t1, t3 and so on take this form. The expectations below are the same for both forms, so
    // neither the missing "/" nor the flag may change the verdict or the names of the feedback
    // files.
    if (i % 2 == 1)
      args = {dir + "/in", dir + "/ans", dir + "/fb", "case_sensitive"};
    ProgramRun run = RunProgram(f, SHUNT_KATTIS_BINARY, args, dir + "/out");
    EXPECT_TRUE(processes::OutcomeIs(run, IsCorrect(c) ? 42 : 43, "", ""));
    EXPECT_EQ(f.Read(dir + "/fb/judgemessage.txt"), c.message + "\n");
    EXPECT_EQ(f.Read(dir + "/fb/teammessage.txt"), c.message + "\n");
    // The whole listing is compared, so an extra file left in the feedback directory fails the
    // test as well as a missing one.
    EXPECT_EQ(f.List(dir + "/fb"), (std::vector<std::string>{
                                       "judgemessage.txt", "teammessage.txt"}));
  });
}

// Every answer as the Batch task type calls the checker (three arguments)
// and as BatchAndOutput does (a fourth, batch or outputonly): the same
// verdict each way.
TEST(Cms, AnswerTable) {
  e2e::Fixture f;
  ForEachAnswer(f, [&](const AnswerCase& c, const std::string& dir, int) {
    for (const char* source : {"", "batch", "outputonly"}) {
      SCOPED_TRACE(source);
      std::vector<std::string> args = {dir + "/in", dir + "/ans", dir + "/out"};
      // The empty source stands for the call with three arguments and is left out of args. Passing
      // it on as an empty string would be a wrong call, which the next test expects to end with
      // exit 2.
      if (*source != '\0') args.push_back(source);
      ProgramRun run = RunProgram(f, SHUNT_CMS_BINARY, args);
      // The exit status is 0 for a rejected answer too: the score on standard output carries the
      // verdict and standard error carries the text. A status other than 0 would mean that the
      // evaluation itself failed.
      EXPECT_TRUE(processes::OutcomeIs(run, 0, IsCorrect(c) ? "1.0\n" : "0.0\n",
                                       c.message + "\n"));
    }
  });
}

// A fourth argument CMS never passes, or a fifth, is a wrong call: the
// usage and exit 2, nothing on standard output, so CMS logs a failed
// evaluation instead of taking a verdict.
TEST(Cms, OtherFourthArgumentsAreWrongCalls) {
  e2e::Fixture f;
  // The three files make a right answer, so only the arguments can be the reason for exit 2.
  f.Write("in", "1\n1\n");
  f.Write("ans", "B1\nK1\n");
  f.Write("out", "B1\nK1\n");
  // The words must match exactly, including case, and an empty fourth argument is not the same as
  // none. In the row with five arguments the fourth is a valid one, so it is the count that is
  // refused.
  const std::vector<std::vector<std::string>> calls = {
      {"in", "ans", "out", "Batch"},
      {"in", "ans", "out", "output_only"},
      {"in", "ans", "out", ""},
      {"in", "ans", "out", "batch", "batch"},
      {"in", "ans"},
  };
  for (const std::vector<std::string>& args : calls) {
    SCOPED_TRACE(args.size() > 3 ? args[3] : "two arguments");
    ProgramRun run = RunProgram(f, SHUNT_CMS_BINARY, args);
    EXPECT_EQ(run.status, 2);
    EXPECT_EQ(run.out, "");
    EXPECT_EQ(run.err.rfind("usage: shunt-cms INPUT CORRECT_OUTPUT "
                            "CONTESTANT_OUTPUT [batch|outputonly]\n",
                            0),
              0u)
        << run.err;
  }
}

TEST(Polygon, AnswerTable) {
  e2e::Fixture f;
  ForEachAnswer(f, [&](const AnswerCase& c, const std::string& dir, int) {
    // Polygon's statuses are 0 for accepted, 1 for a wrong answer, 2 for a format error and 3 for
    // a judge failure. A row that is neither correct nor a format error falls through to 1.
    const int status = IsCorrect(c) ? 0 : IsFormatError(c) ? 2 : 1;
    const std::string line =
        std::string(IsCorrect(c)       ? "ok "
                    : IsFormatError(c) ? "wrong output format "
                                       : "wrong answer ") +
        c.message + "\n";
    // Here the contestant's output comes before the answer, the reverse of the order the CMS
    // checker takes. Swapping them would judge the jury's answer against the contestant's.
    ProgramRun run = RunProgram(f, SHUNT_POLYGON_BINARY,
                                {dir + "/in", dir + "/out", dir + "/ans"});
    EXPECT_TRUE(processes::OutcomeIs(run, status, "", line));
    // A fourth argument names a report file. It gets the same line as standard error, which must
    // still be written.
    run =
        RunProgram(f, SHUNT_POLYGON_BINARY,
                   {dir + "/in", dir + "/out", dir + "/ans", dir + "/report"});
    EXPECT_EQ(run.status, status);
    EXPECT_EQ(run.err, line);
    EXPECT_EQ(f.Read(dir + "/report"), line);
  });
}

// The -appes argument turns the report into XML. Its declared encoding, windows-1251, has no á, é
// or ű, so they are written as the decimal numbers of their code points: á is U+00E1, hence 225,
// and ű is U+0171, hence 369. The last case shows that text quoted from the test input is escaped
// too, "<&>" becoming "&lt;&amp;&gt;".
TEST(Polygon, XmlReportNamesAccentedLettersByReference) {
  e2e::Fixture f;
  struct {
    std::string input, answer, output, report;
    int status;
  } cases[] = {
      {"1\n5\n", "B1\nK1\n", "B1\nK1\n",
       "<result outcome = \"accepted\">HELYES</result>", 0},
      {"1\n5\n", "B1\nK1\n", "B4\n",
       "<result outcome = \"wrong-answer\">HIBA: Hib&#225;s "
       "l&#233;p&#233;s</result>",
       1},
      {"1\n5\n", "B1\nK1\n", judges_test::kUnreadable,
       "<result outcome = \"presentation-error\">HIBA: Output "
       "form&#225;tum hiba</result>",
       2},
      {"1\n5\n", "B1\nK1\n", "K1\n",
       "<result outcome = \"wrong-answer\">HIBA: Hib&#225;s tolat&#225;si "
       "m&#369;velet</result>",
       1},
      {"2\n<&>\n", "B1\nK1\n", "",
       "<result outcome = \"fail\">test input in: car 1, \"&lt;&amp;&gt;\", "
       "is not a number; a test input is the car count on its line, then "
       "that many integers</result>",
       3},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.report);
    f.Write("in", c.input);
    f.Write("ans", c.answer);
    // A directory stands in for an output that cannot be read. That is the contestant's format
    // error with status 2, whereas an unreadable jury file is a failure with status 3.
    if (c.output == judges_test::kUnreadable) {
      f.MakeDir("dir");
    } else {
      f.Write("out", c.output);
    }
    ProgramRun run =
        RunProgram(f, SHUNT_POLYGON_BINARY,
                   {"in", c.output == judges_test::kUnreadable ? "dir" : "out",
                    "ans", "report.xml", "-appes"});
    EXPECT_EQ(run.status, c.status);
    EXPECT_EQ(
        f.Read("report.xml"),
        "<?xml version=\"1.0\" encoding=\"windows-1251\"?>" + c.report + "\n");
  }
}

// Faults of the jury's files or of the set-up: the interface's judge error
// and the reason, never a verdict.
struct Fault {
  const char* name;
  std::string input;   // the bytes of f/in
  std::string answer;  // the bytes of f/ans
  // The paths passed to the judge, which need not be the files written from input and answer:
  // f/none gives a file that is missing, and f, the folder itself, one that cannot be read.
  const char* input_arg;
  const char* answer_arg;
  // The reason without its prefix or line end. Each test adds its own interface's prefix, such as
  // "shunt-cms: " or "FAIL ", so one table serves all three.
  std::string reason;
};

const std::string kFix =
    "; a test input is the car count on its line, then that many integers";

std::vector<Fault> Faults() {
  // The count line and the number of cars agree at 1001, so the limit of 1000 is the only rule
  // this input breaks.
  std::string many = "1001\n";
  for (int i = 0; i < 1001; ++i) many += "1\n";
  return {
      {"a car that is no number", "3\n1 x 2\n", "B1\n", "f/in", "f/ans",
       "test input f/in: car 2, \"x\", is not a number" + kFix},
      {"a count that is no number", "three\n1 2 3\n", "B1\n", "f/in", "f/ans",
       "test input f/in: the car count \"three\" is not a number" + kFix},
      {"a number too long for the reader",
       "1\n000000000000000000000000000000001\n", "B1\n", "f/in", "f/ans",
       "test input f/in: car 1, \"00000000000000000000000000000000...\", is "
       "not a number" +
           kFix},
      {"more than 1000 cars", many, "B1\n", "f/in", "f/ans",
       "test input f/in: 1001 cars, more than the check's 1000; split the "
       "test"},
      {"fewer cars than counted", "3\n1 2\n", "B1\n", "f/in", "f/ans",
       "test input f/in: ends after 2 of 3 cars" + kFix},
      {"a missing test input", "", "B1\n", "f/none", "f/ans",
       "test input f/none: cannot be opened (No such file or directory); "
       "check the path passed"},
      {"a missing answer", "1\n1\n", "", "f/in", "f/none",
       "answer file f/none: cannot be opened (No such file or directory); "
       "check the path passed"},
      {"an answer that cannot be read", "1\n1\n", "", "f/in", "f",
       "answer file f: cannot be read (Is a directory); check the path "
       "passed"},
  };
}

// Lays out each judge fault's files in f/, beside a right answer f/out,
// and hands the fault to check.
template <typename Check>
void ForEachFault(e2e::Fixture& f, Check check) {
  // The contestant's output is right for every fault, so a judge that overlooked the fault would
  // tend to show up as an acceptance. It is written once, while f/in and f/ans are replaced for
  // each fault.
  f.Write("f/out", "B1\nK1\n");
  for (const Fault& fault : Faults()) {
    SCOPED_TRACE(fault.name);
    f.Write("f/in", fault.input);
    f.Write("f/ans", fault.answer);
    check(fault);
  }
}

TEST(Kattis, JudgeFaultsAreJudgeErrors) {
  e2e::Fixture f;
  ForEachFault(f, [&](const Fault& fault) {
    f.MakeDir("f/fb");
    ProgramRun run =
        RunProgram(f, SHUNT_KATTIS_BINARY,
                   {fault.input_arg, fault.answer_arg, "f/fb"}, "f/out");
    EXPECT_TRUE(processes::OutcomeIs(run, 1, "",
                                     "shunt-kattis: " + fault.reason + "\n"));
    // A judge error must leave no feedback behind, not even an empty message file.
    EXPECT_EQ(f.List("f/fb"), std::vector<std::string>{});
  });
  // The last fault leaves an empty f/ans, so valid files are put back. The only thing wrong below
  // is then the feedback directory: first one that does not exist, then a plain file in its place.
  f.Write("f/in", "1\n1\n");
  f.Write("f/ans", "B1\nK1\n");
  struct {
    const char* feedback;
    std::string err;
  } unwritable[] = {
      {"f/none",
       "shunt-kattis: feedback directory f/none/judgemessage.txt: "
       "cannot be written (No such file or directory); the "
       "directory must exist and be writable\n"},
      {"f/in",
       "shunt-kattis: feedback directory f/in/judgemessage.txt: "
       "cannot be written (Not a directory); the directory must "
       "exist and be writable\n"},
  };
  for (const auto& u : unwritable) {
    ProgramRun run = RunProgram(f, SHUNT_KATTIS_BINARY,
                                {"f/in", "f/ans", u.feedback}, "f/out");
    EXPECT_EQ(run.status, 1) << u.feedback;
    EXPECT_EQ(run.err, u.err);
  }
}

// A feedback directory the validator may not write. Root may write any
// directory, so as root the validator runs as nobody.
TEST(Kattis, ReadOnlyFeedbackDirectoryIsAJudgeError) {
  e2e::Fixture f;
  f.Write("f/in", "1\n1\n");
  f.Write("f/ans", "B1\nK1\n");
  f.Write("f/out", "B1\nK1\n");
  f.MakeDir("f/fb");
  chmod(f.Path("f/fb").c_str(), 0555);
  std::string program = SHUNT_KATTIS_BINARY;
  std::vector<std::string> args = {"f/in", "f/ans", "f/fb"};
  if (geteuid() == 0) {
    if (access("/usr/bin/setpriv", X_OK) != 0)
      GTEST_SKIP() << "running as root without setpriv to drop privileges";
    // The validator's path goes in front of its arguments, giving setpriv, its options, the
    // validator, then f/in f/ans f/fb. This has to happen before program is overwritten, or
    // setpriv would be told to start itself. It replaces itself with the validator, so the status
    // and output checked below are the validator's.
    args.insert(args.begin(),
                {"--reuid=65534", "--regid=65534", "--clear-groups", program});
    program = "/usr/bin/setpriv";
  }
  ProgramRun run = RunProgram(f, program, args, "f/out");
  EXPECT_TRUE(processes::OutcomeIs(
      run, 1, "",
      "shunt-kattis: feedback directory f/fb/judgemessage.txt: cannot be "
      "written (Permission denied); the directory must exist and be "
      "writable\n"));
  EXPECT_EQ(f.List("f/fb"), std::vector<std::string>{});
}

TEST(Cms, JudgeFaultsAreFailedEvaluations) {
  e2e::Fixture f;
  ForEachFault(f, [&](const Fault& fault) {
    ProgramRun run = RunProgram(f, SHUNT_CMS_BINARY,
                                {fault.input_arg, fault.answer_arg, "f/out"});
    EXPECT_TRUE(
        processes::OutcomeIs(run, 1, "", "shunt-cms: " + fault.reason + "\n"));
  });
}

TEST(Polygon, JudgeFaultsFail) {
  e2e::Fixture f;
  ForEachFault(f, [&](const Fault& fault) {
    ProgramRun run =
        RunProgram(f, SHUNT_POLYGON_BINARY,
                   {fault.input_arg, "f/out", fault.answer_arg, "f/report"});
    EXPECT_TRUE(
        processes::OutcomeIs(run, 3, "", "FAIL " + fault.reason + "\n"));
    EXPECT_EQ(f.Read("f/report"), "FAIL " + fault.reason + "\n");
  });
  // With valid files and a right f/out, the report path is the only fault left. An accepted answer
  // still ends with 3 when its report cannot be written.
  f.Write("f/in", "1\n1\n");
  f.Write("f/ans", "B1\nK1\n");
  ProgramRun run = RunProgram(f, SHUNT_POLYGON_BINARY,
                              {"f/in", "f/out", "f/ans", "f/none/report"});
  EXPECT_EQ(run.status, 3);
  EXPECT_EQ(run.err,
            "FAIL report f/none/report: cannot be written (No such file or "
            "directory); the directory must exist and be writable\n");
}

TEST(Adapters, HelpVersionAndWrongArguments) {
  e2e::Fixture f;
  struct {
    const char* program;
    const char* name;
    std::vector<std::string> wrong;
    // Polygon's wrong call ends with 3 because 2 is already its format error verdict. For the
    // others 2 is free.
    int wrong_status;
  } programs[] = {
      {SHUNT_KATTIS_BINARY, "shunt-kattis", {"in", "ans"}, 2},
      {SHUNT_CMS_BINARY, "shunt-cms", {"in", "ans", "out", "more"}, 2},
      {SHUNT_POLYGON_BINARY,
       "shunt-polygon",
       {"in", "out", "ans", "r", "-x"},
       3},
      {SHUNT_PACKAGE_BINARY, "shunt-package", {"jury"}, 2},
  };
  for (const auto& p : programs) {
    SCOPED_TRACE(p.name);
    ProgramRun help = RunProgram(f, p.program, {"--help"});
    EXPECT_EQ(help.status, 0);
    EXPECT_EQ(help.out.rfind(std::string("usage: ") + p.name + " ", 0), 0u)
        << help.out;
    EXPECT_EQ(help.err, "");
    ProgramRun version = RunProgram(f, p.program, {"--version"});
    EXPECT_EQ(version.status, 0);
    // SHUNT_VERSION is joined to the literals beside it, so it must be defined as a quoted string.
    EXPECT_EQ(version.out, std::string(p.name) + " " SHUNT_VERSION "\n");
    ProgramRun wrong = RunProgram(f, p.program, p.wrong);
    EXPECT_EQ(wrong.status, p.wrong_status);
    EXPECT_EQ(wrong.out, "");
    // Help must begin with the usage, but after a wrong call it may stand anywhere in standard
    // error, which leaves room for a reason before it.
    EXPECT_NE(wrong.err.find(std::string("usage: ") + p.name + " "),
              std::string::npos)
        << wrong.err;
  }
}

}  // namespace
