// shunt-standings: collects every contestant's result files into the
// standings of the contest.
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <ctime>
#include <string>
#include <vector>

#include "common/file_writes.h"
#include "common/program_info.h"
#include "common/stop_capture.h"
#include "grading/task_list.h"
#include "standings/contest.h"
#include "standings/csv.h"
#include "standings/html_page.h"
#include "standings/json.h"
#include "standings/run_log.h"
#include "standings/scoring.h"
#include "standings/shown_text.h"
#include "standings/table.h"

namespace {

// Printed by --help and after a wrong call. The exit statuses named here are the ones main
// returns, so change both together.
constexpr const char kUsage[] =
    R"(usage: shunt-standings [options] JURY_DIR CONTESTANT_DIR...

Reads every task of JURY_DIR/verseny.dat and each contestant directory's
result file of each task (TASK.grd, letter case ignored), and prints
the standings: rank, contestant (the directory's name), each task's
score, total. A task's score is the points times the values verseny.dat
lists for its tests, summed. A missing or damaged result file scores 0
for that task and draws a warning on standard error.

How each test's run ended is read from its time file (TASK.stN) and,
with --runs, from the runner's records: ok, run error, time limit,
memory limit, output limit, process limit, cannot start or not run.
The grading program's verdicts stand; the outcome is shown beside them.

  --runs FILE        the runner's --log file, matched to each contestant
                     by the directory's resolved path; the last record of
                     a test wins; may be given again. In a contest of
                     several tasks, the task whose time files agree with
                     the log; --runs TASK=FILE names it
  --csv FILE         also write the standings to FILE as CSV (UTF-8)
  --csv-tests FILE   also write one CSV record per contestant and test:
                     contestant, task, test, points, message, outcome,
                     milliseconds
  --details          print each contestant's tests after the standings
  --html FILE        also write a self-contained page to FILE: the
                     standings, each task's contestant x test grid and a
                     section per contestant
  --title TEXT       the page's title (default: the jury directory's name)
  --json             print JSON on standard output instead of the table
  -h, --help         show this help and exit
  --version          show the version and exit

Exit status: 0 when the standings were written (warnings or not),
1 when verseny.dat, a contestant directory, a log or an output file is
unusable, 2 for a wrong call.
)";

// Returns the exit status for a wrong call so that main can report and leave in one statement.
int Usage(const std::string& problem) {
  fprintf(stderr, "shunt-standings: %s\n%s", problem.c_str(), kUsage);
  return 2;
}

void Say(const std::string& text) {
  // The text is converted and its control characters made visible before the line feed is added,
  // so a path holding such characters cannot break the line or steer the terminal, while the
  // closing line feed stays real.
  std::string line = "shunt-standings: " +
                     standings::ShowControls(standings::NameToUtf8(text)) +
                     "\n";
  fwrite(line.data(), 1, line.size(), stderr);
}

// Writes bytes to path whole, so a reader never sees half a page.
bool WriteWhole(const std::string& path, const std::string& bytes,
                std::string* error) {
  // An empty answer means success, anything else is the reason; *error is touched only on failure.
  std::string failure = common::WriteWhole(path, bytes);
  if (failure.empty()) return true;
  *error = failure + ": choose a file in a writable directory";
  return false;
}

bool WriteStdout(const std::string& bytes) {
  // fwrite may only fill the buffer, so the flush is what brings a full disk or a closed pipe to
  // light.
  return fwrite(bytes.data(), 1, bytes.size(), stdout) == bytes.size() &&
         fflush(stdout) == 0;
}

// A --runs value: TASK=FILE when the part before the first "=" names a
// task of the contest, else the whole value is the file.
standings::RunLog LogOption(const std::string& value,
                            const standings::Contest& contest) {
  standings::RunLog log;
  log.path = value;
  // With a task SUM, "sum=a=b.log" gives task SUM and file "a=b.log", as only the first equals
  // sign splits. If no task matches, or the value begins with the sign, the whole value stays the
  // path. A file whose own name starts like that can be given as ./sum=x.
  size_t eq = value.find('=');
  if (eq != std::string::npos && eq > 0)
    for (const standings::Task& t : contest.tasks)
      if (testlib::UpperAscii(t.name) ==
          testlib::UpperAscii(value.substr(0, eq))) {
        log.task = t.name;
        log.path = value.substr(eq + 1);
      }
  return log;
}

// The jury directory's own name: the contest's, as a jury names it.
std::string DefaultTitle(const std::string& jury_dir) {
  std::string name;
  // realpath turns "." or a link into a full path, so "." inside /srv/finals still gives "finals".
  // It allocates the result, which has to be freed here; if it fails, the argument serves as
  // given.
  if (char* real = realpath(jury_dir.c_str(), nullptr)) {
    name = real;
    free(real);
  } else {
    name = jury_dir;
  }
  while (name.size() > 1 && name.back() == '/') name.pop_back();
  // A lone "/" has no last part and is kept whole; otherwise the name is what follows the last
  // slash.
  size_t slash = name.rfind('/');
  if (slash != std::string::npos && name.size() > 1)
    name = name.substr(slash + 1);
  return standings::NameToUtf8(name);
}

// When the page was made, in UTC; SOURCE_DATE_EPOCH, as reproducible
// builds set it, stands for the clock, so a page can be made again byte
// for byte.
std::string MadeAt() {
  time_t now = time(nullptr);
  if (const char* epoch = getenv("SOURCE_DATE_EPOCH")) {
    char* end = nullptr;
    long long v = strtoll(epoch, &end, 10);
    // The whole value must be a number from 0 up: "12x" or an empty value leaves the clock's time
    // in place, and 0 gives "1970-01-01 00:00 UTC".
    if (end != epoch && *end == '\0' && v >= 0) now = static_cast<time_t>(v);
  }
  struct tm tm;
  char buf[64];
  // A time that gmtime_r cannot express gives an empty string, and FormatHtml then leaves the time
  // out.
  if (gmtime_r(&now, &tm) == nullptr ||
      strftime(buf, sizeof buf, "%Y-%m-%d %H:%M UTC", &tm) == 0)
    return "";
  return buf;
}

}  // namespace

// Goes in fixed steps: parse the arguments, read the tasks, check the directories, then, inside
// the capture, read the results and logs, rank, and write the outputs. Each step relies on the one
// before.
int main(int argc, char** argv) {
  std::string csv_path, html_path, tests_csv_path, title;
  // titled records that a title was given, so that an empty one is respected instead of being
  // replaced by the default.
  bool json = false, details = false, titled = false;
  std::vector<std::string> runs;
  std::vector<std::string> operands;
  bool options_done = false;
  for (int k = 1; k < argc; ++k) {
    std::string arg = argv[k];
    // Options and directories may be mixed. After "--" everything is a directory, even a name that
    // begins with a dash.
    if (options_done || arg.empty() || arg[0] != '-' || arg == "-") {
      operands.push_back(arg);
    } else if (arg == "--") {
      options_done = true;
    } else if (arg == "-h" || arg == "--help") {
      common::PrintUsage(kUsage);
      return 0;
    } else if (arg == "--version") {
      common::PrintVersion("shunt-standings");
      return 0;
    } else if (arg == "--json") {
      json = true;
    } else if (arg == "--details") {
      details = true;
    } else if (arg == "--csv" || arg == "--html" || arg == "--csv-tests" ||
               arg == "--runs") {
      if (k + 1 >= argc || argv[k + 1][0] == '\0')
        return Usage(arg + " needs a file name");
      // The value is taken whatever it begins with, and ++k keeps the loop from reading it again
      // as an argument. A repeated --csv, --html or --csv-tests keeps the last name, while --runs
      // collects them.
      std::string value = argv[++k];
      if (arg == "--runs")
        runs.push_back(value);
      else
        (arg == "--csv"    ? csv_path
         : arg == "--html" ? html_path
                           : tests_csv_path) = value;
    } else if (arg == "--title") {
      if (k + 1 >= argc) return Usage(arg + " needs a text");
      title = argv[++k];
      titled = true;
    } else if (arg.rfind("--title=", 0) == 0) {
      title = arg.substr(8);
      titled = true;
    } else if (arg.rfind("--runs=", 0) == 0) {
      runs.push_back(arg.substr(7));
    } else if (arg.rfind("--csv-tests=", 0) == 0) {
      tests_csv_path = arg.substr(12);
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
    // The directories are all checked before any result is read, so one mistyped name ends the run
    // early. stat follows links, so a link to a directory is accepted.
    if (stat(operands[k].c_str(), &st) != 0 || !S_ISDIR(st.st_mode)) {
      Say(operands[k] + ": not a directory: give each contestant's directory");
      return 1;
    }
  }
  // Every result file is opened by the grading library's rules. A failure
  // that is not the file's (out of descriptors, a device error) stops the
  // library; here it ends the collector with the library's own line, and
  // no standings from part of the contest. So the collection runs where a
  // stop is a value: it reads every file before it writes anything.
  auto collect = [&]() -> int {
    // Operand 0 is the jury directory, so there is one contestant fewer than there are operands.
    contest.contestants.reserve(operands.size() - 1);
    for (size_t k = 1; k < operands.size(); ++k)
      contest.contestants.push_back(
          standings::ReadContestant(operands[k], contest.tasks, &warnings));
    std::vector<standings::RunLog> logs;
    for (const std::string& r : runs) logs.push_back(LogOption(r, contest));
    // The order matters: outcomes depend on the records the logs bring, so the logs are applied
    // before ClassifyRuns. The formatters write contestants as the vector holds them, so Rank must
    // be done before any output.
    if (!standings::ApplyRunLogs(logs, &contest, &warnings, &error)) {
      Say(error);
      return 1;
    }
    standings::ClassifyRuns(&contest);
    standings::Rank(&contest);

    // Warnings from reading the tasks, results and logs were gathered on the way and come out
    // together, ahead of any output file.
    for (const std::string& w : warnings) Say("warning: " + w);

    // A file that cannot be written ends the run before the table, so a
    // script that goes on to publish the page sees the failure.
    if (!csv_path.empty() &&
        !WriteWhole(csv_path, standings::FormatCsv(contest), &error)) {
      Say(error);
      return 1;
    }
    if (!tests_csv_path.empty() &&
        !WriteWhole(tests_csv_path, standings::FormatTestsCsv(contest),
                    &error)) {
      Say(error);
      return 1;
    }
    if (!html_path.empty()) {
      standings::PageInfo page;
      page.title = titled ? title : DefaultTitle(operands[0]);
      page.made = MadeAt();
      if (!WriteWhole(html_path, standings::FormatHtml(contest, page),
                      &error)) {
        Say(error);
        return 1;
      }
    }
    std::string shown;
    // --details has no effect with --json, whose output lists the tests anyway.
    if (json) {
      shown = standings::FormatJson(contest);
    } else {
      shown = standings::FormatTable(contest);
      if (details) shown += "\n" + standings::FormatDetails(contest);
    }
    if (!WriteStdout(shown)) return 1;
    return 0;
  };
  // Starts as failure, so only a collect that finishes can make it 0.
  int status = 1;
  std::optional<common::Stop> stop =
      common::RunCapturingStopInto(&status, [&collect](int* s) {
        *s = collect();
        // Flushes every open output stream while still inside the capture. Only the status leaves
        // the callback, through s; contest and the other captured values are not used afterwards.
        fflush(nullptr);
      });
  if (stop) {
    Say(stop->line + ": no standings written; mend the cause and run again");
    return 1;
  }
  return status;
}
