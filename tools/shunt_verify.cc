// shunt-verify: checks a grading directory's test set for one task before
// the contest, the way the grading program will read it, and the
// contestants' directories before they are graded.
//
//   shunt-verify [--grader FILE] JURY_DIR TASK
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

#include "tools/contestant_check.h"
#include "tools/jury_check.h"
#include "tools/stop_capture.h"
#include "tools/verify_report.h"

namespace {

constexpr char kUsage[] =
    "usage: shunt-verify [--grader FILE] JURY_DIR TASK\n"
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
    "  The grading directory: verseny.dat and the task's entry (line ends,\n"
    "  a name with spaces or not in upper case, counts, a time limit not\n"
    "  above 0); the grading program under the task's name, compared byte\n"
    "  for byte with the grading program built and installed beside\n"
    "  shunt-verify (or --grader FILE); a result file left there; every\n"
    "  test's input (line ends, fewer or more values than N, values outside\n"
    "  0..127) and expected output (line ends, its first line against the\n"
    "  train); test files beyond the listed count. A set with no finding but\n"
    "  warnings prints \"TASK: test set consistent (N tests)\" and exits 0;\n"
    "  otherwise it exits 1.\n"
    "\n"
    "shunt-verify --contestants JURY_DIR TASK DIR...\n"
    "  Each contestant's directory, as the grading program will open its\n"
    "  files when started by the user running this check (run it as the\n"
    "  user who will grade): a directory that user may not write; TASK.exe\n"
    "  missing, a link, not a regular file or not writable; time files\n"
    "  missing, links, with several links, not writable or not 8 bytes;\n"
    "  outputs that are links, have several links, are not readable or end\n"
    "  lines with line feeds alone; result files in another letter case;\n"
    "  temporary result files left behind. Nothing in the directories is\n"
    "  written. One summary line per directory. Exit status 1 when anything\n"
    "  would cost a point without the contestant's fault, 0 otherwise.\n"
    "\n"
    "Exit status 2 for a wrong call.\n";

int Usage() {
  fputs(kUsage, stderr);
  return 2;
}

// The grading program built or installed beside this tool; empty when
// there is none.
std::string GraderBesideTool() {
  char self[PATH_MAX];
  ssize_t n = readlink("/proc/self/exe", self, sizeof self - 1);
  if (n <= 0) return "";
  std::string path(self, static_cast<size_t>(n));
  size_t slash = path.rfind('/');
  if (slash == std::string::npos) return "";
  path = path.substr(0, slash + 1) + "shunt";
  struct stat st;
  return stat(path.c_str(), &st) == 0 && S_ISREG(st.st_mode) ? path : "";
}

std::string Absolute(const std::string& path) {
  char* real = realpath(path.c_str(), nullptr);
  if (real == nullptr) return path;
  std::string text = real;
  free(real);
  return text;
}

}  // namespace

int main(int argc, char** argv) {
  std::vector<std::string> args(argv + 1, argv + argc);
  if (args.size() == 1 && args[0] == "--help") {
    printf("%s%s", kUsage, kHelp);
    return 0;
  }
  if (args.size() == 1 && args[0] == "--version") {
    printf("shunt-verify %s\n", SHUNT_VERSION);
    return 0;
  }
  bool contestants = false;
  std::string grader;
  bool grader_given = false;
  while (!args.empty() && args[0].rfind("--", 0) == 0) {
    if (args[0] == "--contestants") {
      contestants = true;
      args.erase(args.begin());
    } else if (args[0] == "--grader" && args.size() >= 2 && !args[1].empty()) {
      grader = Absolute(args[1]);
      grader_given = true;
      args.erase(args.begin(), args.begin() + 2);
    } else {
      return Usage();
    }
  }
  if (args.size() < 2 || (!contestants && args.size() != 2) ||
      (contestants && args.size() < 3))
    return Usage();
  for (const std::string& a : args)
    if (a.empty()) return Usage();
  if (!grader_given) grader = GraderBesideTool();

  std::string dir = args[0];
  if (dir.back() != '/') dir += '/';
  tools::StopCapture capture;
  verify::Report report;
  verify::TaskEntry entry;
  bool listed = verify::CheckTaskList(dir, args[1], report, &entry);
  if (contestants) {
    if (listed)
      for (size_t i = 2; i < args.size(); ++i)
        verify::CheckContestant(args[i], entry, report);
    return report.problems() > 0 ? 1 : 0;
  }
  if (listed) verify::CheckJuryDir(dir, entry, grader, report);
  if (report.problems() > 0) return 1;
  printf("%s: test set consistent (%s)\n", entry.name.c_str(),
         verify::Count(entry.tests, "test").c_str());
  return 0;
}
