/*
 * Turns the command line into an Options for main.cc, or into a message saying which argument is
 * wrong and what to give instead. ParseOptions walks the options with getopt_long, checks each
 * value through the small parsers and fills the fields as it goes, then takes the directories that
 * remain. It stops at the first fault, so after an error or a request for help the Options may be
 * partly filled and are not for use. Nothing is opened or looked up here: whether a directory or
 * task exists is found out later.
 */
#include "runner/options.h"

#include <getopt.h>

#include <cerrno>
#include <cmath>
#include <cstdlib>

namespace runner {

namespace {

// Starts above any character's value, so a long option cannot be mistaken for 'j' or for the ':'
// and '?' that getopt_long returns for faults.
enum Option {
  kTask = 256,
  kLog,
  kFiles,
  kBinary,
  kCpuLimit,
  kWallLimit,
  kMemory,
  kProcesses,
  kOutputLimit,
  kScratch,
  kNoCgroup,
  kUidBase,
  kHelp,
  kVersion,
};

bool ParseSeconds(const char* text, double* value) {
  char* end = nullptr;
  // strtod sets errno on a range error but does not clear it on success, so an old value would
  // look like a failure.
  errno = 0;
  double v = strtod(text, &end);
  // end == text means no number was found, as in an empty value; *end catches a tail, as in
  // "2.5s". "inf" and "nan" do parse, and NaN would pass v <= 0, hence isfinite.
  if (errno != 0 || end == text || *end != '\0' || !std::isfinite(v) || v <= 0)
    return false;
  *value = v;
  return true;
}

// A decimal whole number from low to high, both included. "0x10" is refused, because base 10 stops
// at the x; too large a number sets errno.
bool ParseCount(const char* text, int64_t low, int64_t high, int64_t* value) {
  char* end = nullptr;
  errno = 0;
  long long v = strtoll(text, &end, 10);
  if (errno != 0 || end == text || *end != '\0' || v < low || v > high)
    return false;
  *value = v;
  return true;
}

// A name in the program's working directory: no path, nothing special.
bool PlainName(const std::string& name) {
  return !name.empty() && name != "." && name != ".." &&
         name.find('/') == std::string::npos;
}

bool EqualIgnoringCase(std::string a, std::string b) {
  // Changes its own copies, taken by value. Only the letters a to z are folded; other bytes must
  // match exactly.
  for (std::string* s : {&a, &b})
    for (char& c : *s)
      if (c >= 'a' && c <= 'z') c = static_cast<char>(c - 'a' + 'A');
  return a == b;
}

// With a null flag, getopt_long returns the last field. "jobs" returns 'j', so both spellings
// share one case below. The row of zeros ends the table and must stay last.
const struct option kLong[] = {
    {"task", required_argument, nullptr, kTask},
    {"jobs", required_argument, nullptr, 'j'},
    {"log", required_argument, nullptr, kLog},
    {"files", required_argument, nullptr, kFiles},
    {"binary", no_argument, nullptr, kBinary},
    {"cpu-limit", required_argument, nullptr, kCpuLimit},
    {"wall-limit", required_argument, nullptr, kWallLimit},
    {"memory", required_argument, nullptr, kMemory},
    {"processes", required_argument, nullptr, kProcesses},
    {"output-limit", required_argument, nullptr, kOutputLimit},
    {"scratch", required_argument, nullptr, kScratch},
    {"no-cgroup", no_argument, nullptr, kNoCgroup},
    {"uid-base", required_argument, nullptr, kUidBase},
    {"help", no_argument, nullptr, kHelp},
    {"version", no_argument, nullptr, kVersion},
    {nullptr, 0, nullptr, 0},
};

// The option as it was given, "--name value", to begin a fault's message.
std::string Given(int option, const std::string& value) {
  // Gives the full name even where getopt_long accepted a shortened one. The null test passes over
  // the closing row.
  for (const struct option& o : kLong)
    if (o.name != nullptr && o.val == option)
      return std::string("--") + o.name + " " + value;
  return value;
}

}  // namespace

// The defaults and ranges in this text are set elsewhere, in the options' fields, the checks below
// and main.cc, and must be changed together with them. The wall-clock default, for one, is worked
// out in main.cc: a CPU limit of 1.5 s gives 2 x 1.5 + 1 = 4 s.
const char* UsageText() {
  return R"(usage: shunt-run [options] JURY_DIR CONTESTANT_DIR...

Runs each contestant's TASK.exe on every test of the task, each run in
a bubblewrap sandbox, and leaves in the contestant's directory what
the grading program reads: TASK.kiN (the program's output) and TASK.stN
(its time file). The task's time limit and test count come from
JURY_DIR/verseny.dat; the inputs are JURY_DIR/TASK.beN. A directory
without TASK.exe, or whose TASK.exe is a link, has a second hard link or
is not a regular file, is not run: its TASK.kiN and TASK.stN are removed.

  --task NAME         the task (default: the grading program linked in
                      JURY_DIR under the task's name, e.g. JURY_DIR/SHUNT)
  -j, --jobs N        runs at once, each as its own user (default 1:
                      timing is fairest alone)
  --log FILE          one JSON object per run: contestant, test,
                      cpu_seconds, wall_seconds, ticks, status, exit_code,
                      signal, peak_kib, output_bytes, limit, error
  --files IN,OUT      the program reads its input from the file IN and
                      writes its answer to the file OUT (found ignoring
                      letter case) in its working directory, instead of
                      standard input and output; standard output is then
                      discarded
  --binary            keep the answer's bytes as written (default: DOS text
                      mode, a line feed not after a carriage return is
                      stored as CR LF)
  --cpu-limit SECONDS CPU time after which a run is stopped (default: the
                      task's time limit); the ticks always follow the
                      task's limit
  --wall-limit SECONDS wall-clock backstop (default: 2 x the CPU limit
                      + 1 s); a run stopped there counts as over the limit
  --memory MIB        memory of the whole run, shared memory and the
                      files it writes included (default 256); each
                      process's address space may be twice that (without
                      a cgroup: that much)
  --processes N       processes and threads of one run (default 64);
                      more are refused, a run that reaches it is stopped
  --output-limit MIB  the program's output; more is cut and the run
                      stopped (default 64)
  --scratch MIB       the run's writable space beside its program, gone
                      with the run (default: the output limit + 64)
  --no-cgroup         count the runs without cgroups even where they can
                      be made: a run may then start no second process
  --uid-base N        the program of parallel slot k runs as user N + k
                      (default 60000); used when shunt-run runs as root,
                      otherwise the program runs as the caller
  --help              this text
  --version           the version

A run stopped at a limit records status -9; a program ended by signal N
records -N, one that ended by itself its exit code. Exit status: 0 when
every run was made, 1 on the runner's own failure (bubblewrap missing,
user namespaces refused, no such task, an unreadable directory), 2 on a
wrong call.
)";
}

ParseResult ParseOptions(int argc, char** argv, Options* options,
                         std::string* error) {
  // In glibc 0, unlike 1, makes getopt start afresh, which also has it read the "+" again.
  optind = 0;
  // Silences getopt's own messages; the caller prints *error instead.
  opterr = 0;
  int c;
  int64_t n;
  // The "+" ends the options at the first directory, so anything after JURY_DIR is taken as a
  // contestant directory, even if it begins with "--". The ":" after it makes a missing value
  // return ':' and not '?', which gives it its own message.
  while ((c = getopt_long(argc, argv, "+:j:", kLong, nullptr)) != -1) {
    // optarg is null for options without a value, and a string cannot be made from null.
    std::string arg = optarg != nullptr ? optarg : "";
    switch (c) {
      case kTask:
        // The name is joined to directories to form file names, such as TASK.exe, so a slash in it
        // would lead elsewhere.
        if (!PlainName(arg)) {
          *error =
              Given(kTask, arg) + ": give the task's name, e.g. --task SHUNT";
          return ParseResult::kError;
        }
        options->task = arg;
        break;
      case 'j':
        if (!ParseCount(optarg, 1, 1024, &n)) {
          *error =
              "-j " + arg + ": give a number of runs at once from 1 to 1024";
          return ParseResult::kError;
        }
        options->jobs = static_cast<int>(n);
        break;
      case kLog:
        options->log_path = arg;
        break;
      case kFiles: {
        size_t comma = arg.find(',');
        // Without a comma, in is the whole value and out is empty, which PlainName refuses. With
        // several, the first one splits: "A,B,C" gives "A" and "B,C".
        std::string in = arg.substr(0, comma);
        std::string out =
            comma == std::string::npos ? "" : arg.substr(comma + 1);
        // The answer file is found ignoring letter case, so "data.txt,DATA.TXT" would name one
        // file for both and is refused.
        if (!PlainName(in) || !PlainName(out) || EqualIgnoringCase(in, out)) {
          *error = Given(kFiles, arg) +
                   ": give two different file names without a path, e.g. "
                   "--files SHUNT.BE,SHUNT.KI";
          return ParseResult::kError;
        }
        options->input_name = in;
        options->output_name = out;
        break;
      }
      case kBinary:
        options->keep_bytes = true;
        break;
      case kCpuLimit:
      case kWallLimit:
        // c picks the field to fill, and Given finds the matching name for the message.
        if (!ParseSeconds(optarg, c == kCpuLimit ? &options->cpu_limit
                                                 : &options->wall_limit)) {
          *error =
              Given(c, arg) + ": give a number of seconds above 0, e.g. 2.5";
          return ParseResult::kError;
        }
        break;
      case kMemory:
      case kOutputLimit:
      case kScratch:
        // The top, 1 << 20 MiB, is 2^40 bytes once main.cc shifts it by 20, well within 64 bits.
        // The lower bound of 1 keeps a given --scratch apart from the negative value that stands
        // for its default.
        if (!ParseCount(optarg, 1, 1 << 20,
                        c == kMemory        ? &options->memory_mib
                        : c == kOutputLimit ? &options->output_mib
                                            : &options->scratch_mib)) {
          *error =
              Given(c, arg) + ": give a whole number of MiB from 1 to 1048576";
          return ParseResult::kError;
        }
        break;
      case kNoCgroup:
        options->no_cgroup = true;
        break;
      case kProcesses:
        // Goes through n because the field is an int; the upper bound makes the cast lossless.
        if (!ParseCount(optarg, 1, 100000, &n)) {
          *error = Given(kProcesses, arg) + ": give a number from 1 to 100000";
          return ParseResult::kError;
        }
        options->processes = static_cast<int>(n);
        break;
      case kUidBase:
        // The bound leaves 2048 ids above the base. With at most 1024 slots, base plus slot still
        // fits the int that main.cc casts it to, and a base of at least 1 keeps the programs off
        // user 0.
        if (!ParseCount(optarg, 1, 0x7fffffffLL - 2048, &options->uid_base)) {
          *error = Given(kUidBase, arg) +
                   ": give a user id above 0 with room for every slot";
          return ParseResult::kError;
        }
        break;
      case kHelp:
        // Returns at once: later arguments are not looked at, so "--help" works without
        // directories, but a fault before it is reported first.
        return ParseResult::kHelp;
      case kVersion:
        return ParseResult::kVersion;
      case ':':
        *error = std::string(argv[optind - 1]) +
                 " needs a value; see shunt-run --help";
        return ParseResult::kError;
      default:
        *error = std::string("unknown option ") +
                 (optind > 0 && optind <= argc ? argv[optind - 1] : "?") +
                 "; see shunt-run --help";
        return ParseResult::kError;
    }
  }
  // optind now stands at the first argument that is no option; two must remain, the jury's
  // directory and one contestant's.
  if (argc - optind < 2) {
    *error = "give the jury directory and at least one contestant directory";
    return ParseResult::kError;
  }
  options->jury_dir = argv[optind];
  // Kept in the order given, repeats included; the contestant numbers used in main.cc and the
  // summary follow this order.
  for (int i = optind + 1; i < argc; ++i)
    options->contestant_dirs.push_back(argv[i]);
  return ParseResult::kRun;
}

}  // namespace runner
