// shunt-verify: checks a grading directory's test set for one task before
// the contest, the way the grading program will read it, and the
// contestants' directories before they are graded.
//
//   shunt-verify [--grader FILE] [--compare FILE] JURY_DIR TASK
//   shunt-verify --contestants JURY_DIR TASK DIR...
//
// Prints one line per finding, "<file>: <what is wrong>", and exits with 1
// when there is any but warnings; see kHelp.
#include <sys/stat.h>
#include <unistd.h>

#include <climits>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

#include "common/program_info.h"
#include "tools/contestant_check.h"
#include "tools/jury_check.h"
#include "tools/verify_report.h"

namespace {

constexpr char kUsage[] =
    "usage: shunt-verify [--grader FILE] [--compare FILE] JURY_DIR TASK\n"
    "       shunt-verify --contestants JURY_DIR TASK DIR...\n"
    "       shunt-verify --help | --version\n";

constexpr char kHelp[] =
    "\n"
    "Checks, before a contest is graded, what the grading program will make\n"
    "of its files. Every file is read by the grading program's own reader.\n"
    "One line per finding, \"<file>: <what>\", saying what the grading\n"
    "program will do with it and how to fix it. A line with \"warning:\"\n"
    "costs no contestant a point; any other line does.\n"
    "\n"
    "shunt-verify JURY_DIR TASK\n"
    "  The grading directory. For every task: verseny.dat and the task's\n"
    "  entry (line ends, a name with spaces or not in upper case, counts, a\n"
    "  time limit not above 0, a values row shorter or longer than the test\n"
    "  count); the grading program under the task's name and which it is:\n"
    "  shunt (a link to or a copy of the one built and installed beside\n"
    "  shunt-verify, or --grader FILE), shunt-compare (likewise, or\n"
    "  --compare FILE), or the jury's own program, with a warning for one\n"
    "  exactly as long as either but of other bytes (a damaged copy); a\n"
    "  result file left there; every test's input and expected output\n"
    "  present; test files beyond the listed count. For a task graded by\n"
    "  shunt or shunt-compare, a warning for rows beyond row 1, the only\n"
    "  one they score in. For a task graded by shunt-compare, its flag\n"
    "  file TASK.cmp. For a task graded by shunt, the trains (line ends,\n"
    "  fewer or more values than N, values outside 0..127) and each\n"
    "  expected output's first line against its train. A set with no\n"
    "  finding but warnings prints \"TASK: test set consistent (N tests)\"\n"
    "  (with the grading program's kind for another task) and exits 0;\n"
    "  otherwise it exits 1.\n"
    "\n"
    "shunt-verify --contestants JURY_DIR TASK DIR...\n"
    "  Each contestant's directory, as the grading program will open its\n"
    "  files when started by the user running this check (run it as the\n"
    "  user who will grade): a directory that user may not write; TASK.exe\n"
    "  missing, a link, not a regular file or not writable; time files\n"
    "  missing, links, with several links, not writable or not 8 bytes;\n"
    "  outputs that are links, have several links, are not readable or end\n"
    "  lines with line feeds alone (not for a task graded by shunt-compare,\n"
    "  which takes any whitespace between tokens); result files in another\n"
    "  letter case; temporary result files left behind. Nothing in the\n"
    "  directories is written. One summary line per directory. Exit status\n"
    "  1 when anything would cost a point without the contestant's fault,\n"
    "  0 otherwise.\n"
    "\n"
    "Exit status 2 for a wrong call.\n";

int Usage() {
  fputs(kUsage, stderr);
  return 2;
}

// The program of that name built or installed beside this tool; empty
// when there is none.
std::string BesideTool(const std::string& name) {
  char self[PATH_MAX];
  // The link names the running binary itself, so the right directory is found even when the tool
  // was started through a symbolic link or from PATH. readlink adds no terminating zero, hence the
  // string is built from n.
  ssize_t n = readlink("/proc/self/exe", self, sizeof self - 1);
  if (n <= 0) return "";
  std::string path(self, static_cast<size_t>(n));
  size_t slash = path.rfind('/');
  if (slash == std::string::npos) return "";
  path = path.substr(0, slash + 1) + name;
  struct stat st;
  // stat follows links, so a link to a regular file counts as the program, while a directory of
  // that name does not.
  return stat(path.c_str(), &st) == 0 && S_ISREG(st.st_mode) ? path : "";
}

// Resolves links and relative parts. When realpath fails, as it does for a file that does not
// exist, the path comes back as it was given.
std::string Absolute(const std::string& path) {
  // With a null buffer realpath allocates the result, which must be released with free once it is
  // copied.
  char* real = realpath(path.c_str(), nullptr);
  if (real == nullptr) return path;
  std::string text = real;
  free(real);
  return text;
}

}  // namespace

int main(int argc, char** argv) {
  if (int answered = common::AnswerHelpOrVersion(argc, argv, "shunt-verify",
                                                 kUsage, kHelp);
      answered >= 0)
    return answered;
  std::vector<std::string> args(argv + 1, argv + argc);
  bool contestants = false;
  verify::KnownGraders known;
  // Kept per program, so that giving only --grader still leaves shunt-compare to be looked for
  // beside this tool.
  bool grader_given = false, compare_given = false;
  // Options are taken off the front until an argument does not start with "--". What is left is
  // JURY_DIR, TASK and any DIRs, so options after JURY_DIR are not recognised. An option lacking
  // its value falls through to the usage text.
  while (!args.empty() && args[0].rfind("--", 0) == 0) {
    if (args[0] == "--contestants") {
      contestants = true;
      args.erase(args.begin());
    } else if ((args[0] == "--grader" || args[0] == "--compare") &&
               args.size() >= 2 && !args[1].empty()) {
      (args[0] == "--grader" ? known.shunt : known.compare) = Absolute(args[1]);
      (args[0] == "--grader" ? grader_given : compare_given) = true;
      args.erase(args.begin(), args.begin() + 2);
    } else {
      return Usage();
    }
  }
  // The jury's check takes exactly two arguments; --contestants needs at least one DIR after them.
  if (args.size() < 2 || (!contestants && args.size() != 2) ||
      (contestants && args.size() < 3))
    return Usage();
  // This must come before dir.back() below, which needs a string that is not empty.
  for (const std::string& a : args)
    if (a.empty()) return Usage();
  if (!grader_given) known.shunt = BesideTool("shunt");
  if (!compare_given) known.compare = BesideTool("shunt-compare");

  std::string dir = args[0];
  // The checks expect a directory that ends in a slash, so that "jury" and "jury/" mean the same.
  if (dir.back() != '/') dir += '/';
  verify::Report report;
  verify::TaskEntry entry;
  // entry is set only when this returns true, so every later check that takes it depends on
  // listed.
  bool listed = verify::CheckTaskList(dir, args[1], report, &entry);
  if (contestants) {
    if (listed) {
      // FindGrader reports nothing, so a grading program that is missing is no finding here; the
      // empty result is passed on to each contestant's check.
      std::optional<verify::Grader> grader =
          verify::FindGrader(dir, entry, known);
      for (size_t i = 2; i < args.size(); ++i)
        verify::CheckContestant(args[i], entry, grader, report);
    }
    // Problems in the task list count here too. If the task is not listed, no contestant's
    // directory is looked at and the list alone decides the status.
    return report.problems() > 0 ? 1 : 0;
  }
  std::optional<verify::Grader> grader;
  std::string flags;
  if (listed) grader = verify::CheckJuryDir(dir, entry, known, report, &flags);
  // This also covers a task that is not listed: CheckTaskList has then reported why, and the unset
  // entry must not reach the summary below.
  if (report.problems() > 0) return 1;
  std::string graded;
  // An empty grader equals neither kind, so like a task graded by shunt it adds nothing to the
  // summary. With 10 tests and a flag word x, a shunt-compare task shows "10 tests, graded by
  // shunt-compare with x".
  if (grader == verify::Grader::kCompare)
    graded = ", graded by shunt-compare" +
             (flags.empty() ? std::string() : " with " + flags);
  else if (grader == verify::Grader::kOwn)
    graded =
        ", graded by the jury's own program: only what every task "
        "shares was checked";
  printf("%s: test set consistent (%s%s)\n", entry.name.c_str(),
         verify::Count(entry.tests, "test").c_str(), graded.c_str());
  return 0;
}
