// shunt-standings: collects every contestant's result files into the
// standings of the contest.
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

#include "standings/contest.h"
#include "standings/csv.h"
#include "standings/html_page.h"
#include "standings/json.h"
#include "standings/scoring.h"
#include "standings/shown_text.h"
#include "standings/table.h"
#include "tools/stop_capture.h"
#include "tools/whole_file.h"

namespace {

constexpr const char kUsage[] =
    "usage: shunt-standings [options] JURY_DIR CONTESTANT_DIR...\n"
    "\n"
    "Reads every task of JURY_DIR/verseny.dat and each contestant directory's\n"
    "result file of each task (TASK.grd, letter case ignored), and prints\n"
    "the standings: rank, contestant (the directory's name), each task's\n"
    "score, total. A task's score is the points times the values verseny.dat\n"
    "lists for its tests, summed. A missing or damaged result file scores 0\n"
    "for that task and draws a warning on standard error.\n"
    "\n"
    "  --csv FILE    also write the standings to FILE as CSV (UTF-8)\n"
    "  --html FILE   also write a self-contained page to FILE: the standings\n"
    "                and each task's contestant x test grid of verdicts\n"
    "  --json        print JSON on standard output instead of the table\n"
    "  -h, --help    show this help and exit\n"
    "  --version     show the version and exit\n"
    "\n"
    "Exit status: 0 when the standings were written (warnings or not),\n"
    "1 when verseny.dat, a contestant directory or an output file is\n"
    "unusable, 2 for a wrong call.\n";

int Usage(const std::string& problem) {
  fprintf(stderr, "shunt-standings: %s\n%s", problem.c_str(), kUsage);
  return 2;
}

void Say(const std::string& text) {
  std::string line = "shunt-standings: " +
                     standings::ShowControls(standings::NameToUtf8(text)) +
                     "\n";
  fwrite(line.data(), 1, line.size(), stderr);
}

// Writes bytes to path whole, so a reader never sees half a page.
bool WriteWhole(const std::string& path, const std::string& bytes,
                std::string* error) {
  std::string failure = tools::WriteFileWhole(path, bytes);
  if (failure.empty()) return true;
  *error = failure + ": choose a file in a writable directory";
  return false;
}

bool WriteStdout(const std::string& bytes) {
  return fwrite(bytes.data(), 1, bytes.size(), stdout) == bytes.size() &&
         fflush(stdout) == 0;
}

}  // namespace

int main(int argc, char** argv) {
  std::string csv_path, html_path;
  bool json = false;
  std::vector<std::string> operands;
  bool options_done = false;
  for (int k = 1; k < argc; ++k) {
    std::string arg = argv[k];
    if (options_done || arg.empty() || arg[0] != '-' || arg == "-") {
      operands.push_back(arg);
    } else if (arg == "--") {
      options_done = true;
    } else if (arg == "-h" || arg == "--help") {
      fputs(kUsage, stdout);
      return 0;
    } else if (arg == "--version") {
      puts("shunt-standings " SHUNT_VERSION);
      return 0;
    } else if (arg == "--json") {
      json = true;
    } else if (arg == "--csv" || arg == "--html") {
      if (k + 1 >= argc || argv[k + 1][0] == '\0')
        return Usage(arg + " needs a file name");
      (arg == "--csv" ? csv_path : html_path) = argv[++k];
    } else if (arg.rfind("--csv=", 0) == 0) {
      csv_path = arg.substr(6);
    } else if (arg.rfind("--html=", 0) == 0) {
      html_path = arg.substr(7);
    } else {
      return Usage("unknown option " + arg);
    }
  }
  if (operands.size() < 2)
    return Usage(operands.empty() ? "no jury directory given"
                                  : "no contestant directory given");

  standings::Contest contest;
  std::vector<std::string> warnings;
  std::string error;
  if (!standings::ReadTasks(operands[0], &contest.tasks, &warnings, &error)) {
    Say(error);
    return 1;
  }
  for (size_t k = 1; k < operands.size(); ++k) {
    struct stat st;
    if (stat(operands[k].c_str(), &st) != 0 || !S_ISDIR(st.st_mode)) {
      Say(operands[k] + ": not a directory: give each contestant's directory");
      return 1;
    }
  }
  contest.contestants.reserve(operands.size() - 1);
  try {
    // A failure that is not the file's (out of descriptors, a device
    // error) stops the grading library; here it ends the collector with
    // the library's own line, and no standings from part of the contest.
    tools::StopCapture capture;
    for (size_t k = 1; k < operands.size(); ++k)
      contest.contestants.push_back(
          standings::ReadContestant(operands[k], contest.tasks, &warnings));
  } catch (const tools::Stop& stop) {
    Say(stop.line + ": no standings written; mend the cause and run again");
    return 1;
  }
  standings::Rank(&contest);

  for (const std::string& w : warnings) Say("warning: " + w);

  // A file that cannot be written ends the run before the table, so a
  // script that goes on to publish the page sees the failure.
  if (!csv_path.empty() &&
      !WriteWhole(csv_path, standings::FormatCsv(contest), &error)) {
    Say(error);
    return 1;
  }
  if (!html_path.empty() &&
      !WriteWhole(html_path, standings::FormatHtml(contest), &error)) {
    Say(error);
    return 1;
  }
  if (!WriteStdout(json ? standings::FormatJson(contest)
                        : standings::FormatTable(contest)))
    return 1;
  return 0;
}
