#include "tools/jury_check.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <memory>
#include <optional>
#include <tuple>
#include <vector>

#include "common/stop_capture.h"
#include "common/task_entries.h"
#include "compare/compare_flags.h"
#include "grading/file_system.h"
#include "grading/library_texts.h"
#include "grading/number_token.h"
#include "grading/task_list.h"
#include "grading/text_reader.h"
#include "shunting_check/train.h"
#include "shunting_check/validator.h"
#include "tools/grader_kind.h"
#include "tools/raw_text.h"
#include "tools/solver.h"
#include "tools/task_list_layout.h"

namespace verify {

namespace {

// Jury files are small; one beyond this is read by the grading program as
// it is, and only the byte-level explanations are left out.
constexpr size_t kRawLimit = 64 << 20;

std::string Seconds(double s) {
  char text[32];
  snprintf(text, sizeof text, "%g", s);
  return text;
}

// A stop of the grading program, and what it costs: no contestant gets a
// result file.
// A jury file of test t the grading program cannot open: what it gives
// the test (verdict); the fix follows.
std::string MissingJuryFile(int t, const std::string& verdict) {
  return "missing or unreadable: the grading program gives test " +
         std::to_string(t) + " " + Message(verdict);
}

std::string StopsIt(const common::Stop& stop) {
  std::string line = "stops the grading program: " + stop.line +
                     ", and no contestant gets a result file";
  if (stop.status == 106) line += "; correct the number that does not convert";
  return line;
}

// A train read by the grading program's reader: whether it fits (at most
// 1000 cars) and the train.
struct TrainRead {
  bool fits = false;
  shunting::Train train;
};

// Reads the train from file as the grading program does; the stop when
// the reader stops on it.
std::optional<common::Stop> ReadTrainOf(testlib::TextFile& file,
                                        TrainRead* read) {
  return common::RunCapturingStopInto(read, [&file](TrainRead* r) {
    r->fits = shunting::ReadTrain(file, &r->train);
  });
}

// Reads file's first line as the grading program does; the stop when the
// reader stops on it (*line is then empty).
std::optional<common::Stop> FirstLineOf(testlib::TextFile& file,
                                        std::string* line) {
  return common::RunCapturingStop(
      [&file](std::string* reply) { *reply = testlib::ReadLine(file); }, line);
}

std::string Unix2dos(const std::string& name) {
  return "convert it to CR LF line ends (unix2dos " + name + ")";
}

// What the grading program takes from a task list, in a few words, for
// comparing two readings of it.
std::string ListSummary(const std::string& bytes, const std::string& name,
                        const std::string& task) {
  testlib::TextFile list;
  if (!OpenBytes(list, bytes, name)) return "";
  const common::TaskList read = common::LoadTaskList(list);
  const common::TaskLookup found = common::FindTask(read, task);
  switch (found.result) {
    case common::Lookup::kNone:
      return "no entry for " + task;
    case common::Lookup::kRefused:
      return found.entry->name + " with " + Count(found.entry->tests, "test") +
             " and " + Count(found.entry->rows, "row");
    case common::Lookup::kStopped:
      return "a number that stops it (" + read.stop->line + ")";
    case common::Lookup::kFound:
      break;
  }
  const common::TaskEntry& e = *found.entry;
  return e.name + " with time limit " + Seconds(e.time_limit) + ", " +
         Count(e.tests, "test") + " and " + Count(e.rows, "row");
}

// A task-name line that would be the task's but for spaces or tabs beside
// the name, as the grading program reads lines (up to a carriage return,
// a line feed after it belonging to the line end).
std::vector<std::string> SpacedNames(const std::string& bytes,
                                     const std::string& task) {
  std::vector<std::string> names;
  size_t start = 0;
  while (start <= bytes.size()) {
    size_t cr = bytes.find('\r', start);
    size_t end = cr == std::string::npos ? bytes.size() : cr;
    std::string line = bytes.substr(start, end - start);
    size_t first = line.find_first_not_of(" \t");
    size_t last = line.find_last_not_of(" \t");
    if (first != std::string::npos && (first > 0 || last + 1 < line.size()) &&
        testlib::UpperAscii(line.substr(first, last - first + 1)) == task &&
        std::find(names.begin(), names.end(), line) == names.end())
      names.push_back(line);
    if (cr == std::string::npos) break;
    start = cr + 1;
    if (start < bytes.size() && bytes[start] == '\n') ++start;
  }
  return names;
}

// True when the task list, read by the grading program's reader with the
// name line as the task's, has an entry of that name.
bool IsEntryName(const std::string& bytes, const std::string& line) {
  testlib::TextFile list;
  if (!OpenBytes(list, bytes, "verseny.dat")) return false;
  const common::Lookup found =
      common::FindTask(common::LoadTaskList(list), line).result;
  return found == common::Lookup::kFound || found == common::Lookup::kRefused;
}

// Reads a train from bytes; null when the reader stops or refuses it.
std::unique_ptr<shunting::Train> TrainOf(const std::string& bytes,
                                         const std::string& name) {
  testlib::TextFile input;
  auto read = std::make_unique<TrainRead>();
  if (!OpenBytes(input, bytes, name) || ReadTrainOf(input, read.get()) ||
      !read->fits)
    return nullptr;
  return std::make_unique<shunting::Train>(read->train);
}

// How the train as read differs from the train as meant.
std::string TrainDifference(const shunting::Train& read,
                            const shunting::Train* meant) {
  if (meant == nullptr) return "a train its writer did not mean";
  if (read.n != meant->n)
    return "N as " + std::to_string(read.n) + ", not " +
           std::to_string(meant->n);
  bool all_zero = true, meant_zero = true;
  for (int32_t i = 1; i <= read.n; ++i) {
    all_zero = all_zero && read.values[i] == 0;
    meant_zero = meant_zero && meant->values[i] == 0;
  }
  if (all_zero && !meant_zero) return "every car as 0";
  for (int32_t i = 1; i <= read.n; ++i)
    if (read.values[i] != meant->values[i])
      return "car " + std::to_string(i) + " as " +
             std::to_string(read.values[i]) + ", not " +
             std::to_string(meant->values[i]);
  return "the same cars";
}

std::string Joined(const std::vector<std::string>& tokens, size_t from) {
  std::string text;
  for (size_t i = from; i < tokens.size(); ++i)
    text += (i > from ? " " : "") + tokens[i];
  return text;
}

// The byte-level findings of a test input the reader has read as train.
// True when the reading differs from what its writer meant, so that the
// expected output is not worth comparing with it.
bool CheckInputBytes(const std::string& name, const std::string& bytes,
                     const shunting::Train& train, Report& report) {
  LineEnds ends = CountLineEnds(bytes);
  if (ends.lone_lf > 0) {
    auto meant = TrainOf(WithCrLf(bytes), name);
    std::string difference = TrainDifference(train, meant.get());
    if (difference != "the same cars") {
      report.Problem(name, DescribeLineEnds(ends) +
                               ": the grading program reads " + difference +
                               "; " + Unix2dos(name));
      return true;
    }
    report.Warning(name, DescribeLineEnds(ends) +
                             ": the grading program reads the same cars, "
                             "but " +
                             Unix2dos(name));
  }

  InputTokens tokens = SplitInput(bytes);
  const long n = std::max<int32_t>(train.n, 0);
  const long values = static_cast<long>(tokens.after.size());
  if (values < n) {
    std::string skipped;
    if (!tokens.rest_of_count_line.empty())
      skipped = " (" + Shown(Joined(tokens.rest_of_count_line, 0), 20) +
                " after N on its line is skipped)";
    std::string missing =
        values + 1 == n
            ? "car " + std::to_string(n)
            : "cars " + std::to_string(values + 1) + " to " + std::to_string(n);
    report.Problem(
        name,
        "N is " + std::to_string(n) + " but " +
            (values == 0 ? std::string("no value") : Count(values, "value")) +
            " follow" + (values <= 1 ? "s" : "") + " its line" + skipped +
            ": the grading program reads " + missing + " as 0; " +
            (values == 0 ? std::string("write the cars on the lines "
                                       "after N")
                         : "write every car's value on the lines "
                           "after N, or make N " +
                               std::to_string(values)));
  } else if (values > n) {
    std::string read =
        n == 0 ? std::string("none of them")
               : "the first " + std::to_string(n) + " and never the rest";
    report.Problem(
        name, "N is " + std::to_string(train.n) + " but " +
                  Count(values, "value") +
                  " follow its line: the grading program reads " + read + " (" +
                  Shown(Joined(tokens.after, static_cast<size_t>(n)), 20) +
                  "); make N " + std::to_string(values) + ", or remove them");
  }

  // The reader keeps a car's low 8 bits; its whole number shows what the
  // writer meant.
  long outside = 0, first_outside = 0, first_negative = 0;
  int32_t outside_value = 0, negative_value = 0;
  std::string outside_token;
  for (long i = 0; i < std::min(n, values); ++i) {
    const std::string& token = tokens.after[static_cast<size_t>(i)];
    int64_t parsed;
    if (!testlib::ParseInteger(token, 32, &parsed)) continue;
    const int32_t v = static_cast<int32_t>(parsed);
    if (v < -128 || v > 127) {
      if (outside++ == 0) {
        first_outside = i + 1;
        outside_value = v;
        outside_token = token;
      }
    } else if (v < 0 && first_negative == 0) {
      first_negative = i + 1;
      negative_value = v;
    }
  }
  if (outside > 0) {
    std::string more;
    if (outside > 1)
      more = " (and " + Count(outside - 1, "more car") + " outside 0..127)";
    report.Problem(
        name, "car " + std::to_string(first_outside) + " is " + outside_token +
                  (outside_token != std::to_string(outside_value)
                       ? " (" + std::to_string(outside_value) + ")"
                       : std::string()) +
                  more +
                  ": the grading program keeps a car's low 8 "
                  "bits and reads it as " +
                  std::to_string(static_cast<int8_t>(outside_value)) +
                  "; keep values in 0..127");
  } else if (first_negative > 0) {
    report.Warning(name, "car " + std::to_string(first_negative) + " is " +
                             std::to_string(negative_value) +
                             ": a car below 0 can never leave, so no move "
                             "list shunts this train; keep values in 0..127 "
                             "unless that is the test's point");
  }
  return false;
}

enum class Finding { kNone, kWarning, kProblem };

// The byte-level findings of an expected output whose first line the
// reader has read as first.
Finding CheckExpectedBytes(const std::string& name, const std::string& bytes,
                           const std::string& first, Report& report) {
  LineEnds ends = CountLineEnds(bytes);
  if (ends.lone_lf == 0) return Finding::kNone;
  testlib::TextFile meant;
  std::string meant_first;
  if (OpenBytes(meant, WithCrLf(bytes), name)) FirstLineOf(meant, &meant_first);
  if (meant_first == "NEM" && first != "NEM") {
    report.Problem(name, DescribeLineEnds(ends) +
                             ": the grading program reads the first line "
                             "as " +
                             Shown(first, 20) +
                             ", not \"NEM\", so it replays the contestants' "
                             "moves and no \"NEM\" answer scores; " +
                             Unix2dos(name));
    return Finding::kProblem;
  }
  report.Warning(name, DescribeLineEnds(ends) +
                           ": the grading program reads only the first "
                           "line, and it still " +
                           (first == "NEM" ? "is \"NEM\"" : "asks for moves") +
                           ", but " + Unix2dos(name));
  return Finding::kWarning;
}

void CheckTest(const std::string& dir, const std::string& task, int t,
               Report& report) {
  const char suffix = testlib::kTestSuffixes[t - 1];
  const std::string input_name = task + ".be" + suffix;
  const std::string expected_name = task + ".ki" + suffix;
  const std::string solve =
      "shunt-solve " + dir + input_name + " > " + dir + expected_name;

  auto train = std::make_unique<shunting::Train>();
  bool have_train = false, input_misread = false;
  testlib::TextFile input;
  if (!testlib::OpenText(input, dir, input_name, /*contestant=*/false)) {
    report.Problem(input_name,
                   MissingJuryFile(t, testlib::kNoTestInputVerdict) +
                       "; write the test's input there");
  } else {
    std::optional<std::string> bytes = ReadableBytes(input.fd, kRawLimit);
    auto read = std::make_unique<TrainRead>();
    if (std::optional<common::Stop> stop = ReadTrainOf(input, read.get())) {
      report.Problem(input_name, StopsIt(*stop));
    } else {
      *train = read->train;
      if (read->fits)
        have_train = true;
      else
        report.Problem(input_name,
                       std::to_string(train->n) +
                           " cars, more than 1000: the grading program gives "
                           "test " +
                           std::to_string(t) + " " +
                           Message("TEST ERROR: Test input has more than "
                                   "1000 cars") +
                           "; a train has at most 1000 cars");
    }
    if (have_train && bytes)
      input_misread = CheckInputBytes(input_name, *bytes, *train, report);
  }

  testlib::TextFile expected;
  if (!testlib::OpenText(expected, dir, expected_name, /*contestant=*/false)) {
    report.Problem(expected_name,
                   MissingJuryFile(t, testlib::kNoTestOutputVerdict) +
                       "; write it: " + solve);
    return;
  }
  std::optional<std::string> bytes = ReadableBytes(expected.fd, kRawLimit);
  std::string first;
  if (std::optional<common::Stop> stop = FirstLineOf(expected, &first)) {
    report.Problem(expected_name, StopsIt(*stop));
    return;
  }
  Finding line_ends =
      bytes ? CheckExpectedBytes(expected_name, *bytes, first, report)
            : Finding::kNone;
  // A misread input, or a "NEM" cut by its line end, has been reported;
  // comparing the answer with the train would say the same again.
  if (!have_train || input_misread || line_ends == Finding::kProblem) return;

  bool solvable = shunting::Solve(train->values, train->n, nullptr);
  if (first == "NEM") {
    if (solvable)
      report.Problem(expected_name,
                     "\"NEM\", but the train can be shunted: a contestant who "
                     "shunts it is judged wrong; write the moves: " +
                         solve);
    return;
  }
  if (!solvable) {
    report.Problem(expected_name, "first line " + Shown(first) +
                                      " asks for moves, but no move list can "
                                      "shunt the train: no contestant can "
                                      "score; write \"NEM\": " +
                                      solve);
    return;
  }
  if (line_ends != Finding::kNone) return;
  // The grading program reads only the first line, so a wrong list here
  // costs no contestant a point; it does give away a stale or hand-edited
  // answer.
  // The verdict, or nothing when the file cannot be opened again.
  std::string verdict;
  if (std::optional<common::Stop> stop = common::RunCapturingStop(
          [&](std::string* reply) {
            testlib::TextFile moves;
            if (testlib::OpenText(moves, dir, expected_name, false))
              *reply = shunting::Replay(moves, train->values, train->n);
          },
          &verdict)) {
    report.Warning(expected_name, "its moves cannot be read: " + stop->line);
    return;
  }
  if (verdict.empty()) {
    report.Warning(expected_name, "its moves cannot be read again");
    return;
  }
  if (verdict != shunting::kCorrect)
    report.Warning(expected_name, "its moves are judged " + Message(verdict));
}

// A test of a task that is not the shunting task, or whose grading program
// is not known: both files must be there, since the library opens both
// before the check; their contents are the check's own business, but lines
// ended by line feeds alone are not lines to the library's line reader.
void CheckTestFiles(const std::string& dir, const std::string& task, int t,
                    std::optional<Grader> grader, Report& report) {
  const char suffix = testlib::kTestSuffixes[t - 1];
  const struct {
    std::string name;
    const char* missing;
    const char* what;
  } files[] = {
      {task + ".be" + suffix, testlib::kNoTestInputVerdict, "the test's input"},
      {task + ".ki" + suffix, testlib::kNoTestOutputVerdict,
       "the test's expected output"},
  };
  for (const auto& file : files) {
    testlib::TextFile text;
    if (!testlib::OpenText(text, dir, file.name, /*contestant=*/false)) {
      report.Problem(file.name, MissingJuryFile(t, file.missing) + "; write " +
                                    file.what + " there");
      continue;
    }
    // shunt-compare reads tokens, and any whitespace parts them.
    if (grader == Grader::kCompare) continue;
    std::optional<LineEnds> ends = ReadLineEnds(text.fd, kRawLimit);
    if (!ends || ends->lone_lf == 0) continue;
    report.Warning(file.name,
                   DescribeLineEnds(*ends) +
                       ": a check that reads lines with the library's reader "
                       "takes the text up to a carriage return for a line "
                       "(numbers read the same); " +
                       Unix2dos(file.name));
  }
}

// The names in dir, in byte order.
std::vector<std::string> Entries(const std::string& dir) {
  std::vector<std::string> names;
  testlib::Fs().ListAt(testlib::kCurrentDir, dir.empty() ? "." : dir, &names);
  std::sort(names.begin(), names.end());
  return names;
}

// "BE1", "KIA", "GRD", "ST3", "CMP": the extensions of the task's own
// files, which are data, whatever their mode says (a copy from a DOS disk
// makes every file executable).
bool IsDataExtension(const std::string& upper_extension) {
  const std::string& e = upper_extension;
  if (e == "GRD" || e == "CMP") return true;
  return e.size() == 3 &&
         (e.compare(0, 2, "BE") == 0 || e.compare(0, 2, "KI") == 0 ||
          e.compare(0, 2, "ST") == 0);
}

// The files in dir that a grading program for the task may be: the task's
// name alone or with an extension, data files left out. misnamed: started
// by that name, the program would grade another task.
struct ProgramFile {
  std::string name;
  bool executable = false;
  bool misnamed = false;
};

std::vector<ProgramFile> ProgramFiles(const std::string& dir,
                                      const std::string& task) {
  const std::string upper = testlib::UpperAscii(task);
  std::vector<ProgramFile> files;
  for (const std::string& name : Entries(dir)) {
    const std::string upper_name = testlib::UpperAscii(name);
    if (upper_name.compare(0, upper.size() + 1, upper + ".") != 0 &&
        upper_name != upper)
      continue;
    if (upper_name != upper &&
        IsDataExtension(upper_name.substr(upper.size() + 1)))
      continue;
    struct stat st;
    const std::string path = dir + name;
    bool executable = stat(path.c_str(), &st) == 0 && S_ISREG(st.st_mode) &&
                      (st.st_mode & 0111) != 0;
    if (common::TaskFromProgramName(name) != upper) {
      if (executable) files.push_back({name, true, true});
      continue;
    }
    if (!executable && upper_name != upper) continue;
    files.push_back({name, executable, false});
  }
  return files;
}

// How to put a grading program under the task's name, for a task whose
// kind is not known yet.
std::string LinkHint(const std::string& ln, const std::string& path,
                     const KnownGraders& known) {
  const std::string shunt = known.shunt.empty() ? "shunt" : known.shunt;
  const std::string compare =
      known.compare.empty() ? "shunt-compare" : known.compare;
  return "link the task's grading program here: " + ln + " " + shunt + " " +
         path + " for the shunting task, " + ln + " " + compare + " " + path +
         " for answers compared with the expected output, or put the jury's "
         "own program there";
}

std::optional<Grader> CheckProgram(const std::string& dir,
                                   const TaskEntry& entry,
                                   const KnownGraders& known, Report& report) {
  const std::string upper = testlib::UpperAscii(entry.name);
  std::optional<Grader> grader;
  std::vector<std::string> misnamed;
  bool found = false;
  for (const ProgramFile& file : ProgramFiles(dir, entry.name)) {
    const std::string path = dir + file.name;
    if (file.misnamed) {
      misnamed.push_back(file.name);
      continue;
    }
    found = true;
    Identified id = IdentifyGrader(path, known);
    const std::string program =
        id.grader == Grader::kShunt ? known.shunt : known.compare;
    if (!file.executable) {
      std::string fix =
          id.grader == Grader::kOwn || id.damaged
              ? LinkHint("ln -sf", path, known)
              : "link the grading program here: ln -sf " + program + " " + path;
      report.Problem(file.name,
                     "not an executable file, so the grading program "
                     "cannot be started by this name; " +
                         fix);
      continue;
    }
    if (known.shunt.empty() && known.compare.empty()) {
      report.Warning(file.name,
                     "cannot tell which grading program it is: neither shunt "
                     "nor shunt-compare lies beside shunt-verify; name them "
                     "with --grader FILE and --compare FILE");
    } else if (id.damaged) {
      report.Warning(file.name,
                     "as long as " + id.like + " (" +
                         Count(static_cast<long>(id.size), "byte") + "), but " +
                         Count(static_cast<long>(id.differing), "byte") +
                         (id.differing == 1 ? " differs" : " differ") +
                         ": a damaged copy of it, which grades as no one can "
                         "foresee; link it here instead: ln -sf " +
                         id.like + " " + path);
    } else if (id.unreadable) {
      report.Warning(file.name,
                     "cannot tell which grading program it is: it, or a "
                     "grading program beside shunt-verify, cannot be read; "
                     "checked as the jury's own program");
    }
    if (!grader) grader = id.grader;
  }
  if (found) return grader;
  for (const std::string& name : misnamed) {
    report.Problem(name,
                   "started by this name, the grading program grades "
                   "the task " +
                       common::TaskFromProgramName(name) + ", not " + upper +
                       " (only an extension of three letters is "
                       "dropped); name it " +
                       entry.name + " or " + entry.name + ".exe");
    if (!grader) grader = IdentifyGrader(dir + name, known).grader;
  }
  if (misnamed.empty())
    report.Problem(entry.name,
                   "no grading program in " + (dir.empty() ? "./" : dir) +
                       " under the task's name: the grading program takes "
                       "the task from its own name and reads verseny.dat "
                       "beside it; " +
                       LinkHint("ln -s", dir + entry.name, known));
  return grader;
}

// The flag file of a task graded by shunt-compare, read as shunt-compare
// reads it; its words, empty when there is none. For a task graded by
// shunt a flag file is read by nothing.
std::string CheckFlagFile(const std::string& dir, const TaskEntry& entry,
                          std::optional<Grader> grader, Report& report) {
  const std::string name = compare::FlagFileName(entry.name);
  testlib::TextFile file;
  if (!testlib::OpenText(file, dir, name, /*contestant=*/false)) return "";
  const std::string shown = file.path.substr(file.path.rfind('/') + 1);
  if (grader == Grader::kShunt) {
    report.Warning(shown,
                   "flags of shunt-compare, but shunt grades this task and "
                   "never reads them; remove it, or link shunt-compare as "
                   "the grading program");
    return "";
  }
  if (grader != Grader::kCompare) return "";
  std::optional<std::string> bytes = ReadableBytes(file.fd, kRawLimit);
  if (!bytes) {
    report.Problem(shown,
                   "cannot be read: shunt-compare stops at it and no "
                   "contestant gets a result file; make it a readable file "
                   "or remove it");
    return "";
  }
  compare::CompareFlags flags;
  std::string why;
  if (!compare::ParseCompareFlags(*bytes, &flags, &why)) {
    report.Problem(shown, why +
                              ": shunt-compare judges no answer and gives "
                              "every test \"TEST ERROR: " +
                              shown + ": ...\"; correct the flags");
    return "";
  }
  std::string words;
  for (const std::string& w : flags.words)
    words += (words.empty() ? "" : " ") + w;
  return words;
}

// A result file in the grading directory: the grading program was started
// there, where no contestant's files are.
void CheckResultFiles(const std::string& dir, const TaskEntry& entry,
                      Report& report) {
  const std::string result = testlib::UpperAscii(entry.name) + ".GRD";
  for (const std::string& name : Entries(dir))
    if (testlib::UpperAscii(name) == result)
      report.Problem(name,
                     "a result file in the grading directory: the "
                     "grading program was started here, not in a "
                     "contestant's directory; remove it, and start "
                     "the grading program in each contestant's "
                     "directory");
}

// Test files the grading program never opens: suffixes beyond the listed
// count, and test numbers written out where a suffix belongs (SHUNT.be10
// for test 10's SHUNT.bea).
void CheckUnlistedTests(const std::string& dir, const TaskEntry& entry,
                        Report& report) {
  const std::string prefix = testlib::UpperAscii(entry.name) + ".";
  for (const std::string& name : Entries(dir)) {
    const std::string upper_name = testlib::UpperAscii(name);
    if (upper_name.compare(0, prefix.size(), prefix) != 0) continue;
    const std::string ext = upper_name.substr(prefix.size());
    if (ext.size() < 3 ||
        (ext.compare(0, 2, "BE") != 0 && ext.compare(0, 2, "KI") != 0))
      continue;
    const std::string what = ext[0] == 'B' ? "input" : "expected output";
    const std::string kind = ext[0] == 'B' ? "be" : "ki";
    const std::string rest = ext.substr(2);
    if (rest.size() == 1) {
      const char* at =
          strchr(testlib::kTestSuffixes,
                 rest[0] >= 'A' && rest[0] <= 'Z' ? rest[0] + 32 : rest[0]);
      if (at == nullptr || *at == '\0') continue;
      int t = static_cast<int>(at - testlib::kTestSuffixes) + 1;
      if (t <= entry.tests) continue;
      report.Problem(name, "test " + std::to_string(t) + "'s " + what +
                               ", but verseny.dat lists " +
                               Count(entry.tests, "test") +
                               ": the grading program never reads it; list " +
                               Count(t, "test") + " there, or remove it");
      continue;
    }
    if (rest.size() > 2 ||
        rest.find_first_not_of("0123456789") != std::string::npos)
      continue;
    int t = std::stoi(rest);
    if (t < 1 || t > testlib::kMaxTests) continue;
    report.Problem(name,
                   "not a test file's name: the grading program "
                   "never reads it; test " +
                       std::to_string(t) + "'s " + what + " is " + entry.name +
                       "." + kind + testlib::kTestSuffixes[t - 1] +
                       " (tests 10 to 20 take the letters a to k)");
  }
}

// A stop in the values of an entry whose row ran short: the reader took
// the rest from the lines after it. Empty when the stop is a number that
// does not convert on its own row.
std::string ShortRowStop(const ListLayout& layout, const common::Stop& stop) {
  if (!layout.stopped_in_rows) return "";
  long on_its_line = 0;
  int row = RunOverRow(layout.stop_entry, &on_its_line);
  if (row < 0) return "";
  const EntryRows& e = layout.stop_entry;
  const std::vector<ValueAt>& values =
      e.rows[static_cast<size_t>(row - 1)].values;
  return e.name + "'s row " + std::to_string(row) + " lists " +
         (on_its_line == 0 ? std::string("no value")
                           : Count(on_its_line, "value")) +
         " on line " + std::to_string(values[0].line) + " for its " +
         Count(e.tests, "test") +
         ": the grading program takes the rest from the lines after it, "
         "reads " +
         Shown(layout.stop_token, 20) + " on line " +
         std::to_string(layout.stop_line) +
         " as a value and stops: " + stop.line +
         ", and no contestant gets a result file; write " +
         Count(e.tests, "value") + " on that row";
}

// The values rows of the task's entry, as the reader takes them from the
// bytes: a row that runs short takes its last values from the lines after
// it, and past the end of the file they read as 0, so the collector counts
// those tests as worth nothing; a row with more values than tests has the
// rest skipped.
void CheckValueRows(const std::string& bytes, const std::string& task,
                    const common::TaskEntry& listed, Report& report) {
  ListLayout layout = LayoutOfTaskList(bytes, task);
  if (!layout.found) return;
  const EntryRows& e = layout.entry;
  // The layout follows the reader; where they differ, the reader is right
  // and the layout says nothing.
  if (e.tests != listed.tests ||
      static_cast<int>(e.rows.size()) != std::max<int>(listed.rows, 0))
    return;
  for (size_t i = 0; i < e.rows.size(); ++i)
    for (size_t k = 0; k < e.rows[i].values.size(); ++k)
      if (e.rows[i].values[k].value !=
          listed.Value(static_cast<int>(i + 1), static_cast<int>(k + 1)))
        return;
  for (size_t i = 0; i < e.rows.size(); ++i) {
    const std::vector<ValueAt>& values = e.rows[i].values;
    for (size_t k = 0; k < values.size(); ++k) {
      if (values[k].line != 0) continue;
      long on_its_line = 0;
      int row = RunOverRow(e, &on_its_line);
      const std::string test = "test " + std::to_string(k + 1);
      const std::string value_of =
          test + "'s value" +
          (e.rows.size() > 1 ? " in row " + std::to_string(i + 1) : "");
      std::string what;
      if (row > 0 && e.rows[static_cast<size_t>(row - 1)].values[0].line != 0)
        what = e.name + "'s row " + std::to_string(row) + " lists " +
               Count(on_its_line, "value") + " on line " +
               std::to_string(
                   e.rows[static_cast<size_t>(row - 1)].values[0].line) +
               " for its " + Count(e.tests, "test") +
               ": the grading program takes the rest from the lines after "
               "it and reads " +
               value_of + " as 0, past the end of the file";
      else
        what = "the file ends before " + e.name + "'s " + value_of +
               ": the grading program reads it as 0";
      report.Problem(
          "verseny.dat",
          what + ", so the standings count " + test +
              " as worth nothing; write " + Count(e.tests, "value") +
              (e.rows.size() > 1
                   ? " on each of its " +
                         Count(static_cast<long>(e.rows.size()), "row")
                   : std::string(" on its row")));
      return;
    }
  }
  for (size_t i = 0; i < e.rows.size(); ++i) {
    const RowAt& row = e.rows[i];
    if (row.skipped.empty() || row.values.empty() ||
        row.values.front().line != row.values.back().line)
      continue;
    const long listed =
        static_cast<long>(row.values.size() + row.skipped.size());
    report.Warning("verseny.dat",
                   e.name + "'s row " + std::to_string(i + 1) + " lists " +
                       Count(listed, "value") + " on line " +
                       std::to_string(row.skipped_line) + " for its " +
                       Count(e.tests, "test") +
                       ": the grading program reads the first " +
                       std::to_string(e.tests) + " and skips the rest (" +
                       Shown(Joined(row.skipped, 0), 20) + "); list " +
                       Count(listed, "test") + ", or remove the rest");
  }
}

}  // namespace

bool CheckTaskList(const std::string& dir, const std::string& task,
                   Report& report, TaskEntry* entry) {
  testlib::TextFile list;
  if (!testlib::OpenText(list, dir, "verseny.dat", /*contestant=*/false)) {
    report.Problem("verseny.dat",
                   "missing or unreadable: the grading program writes \"" +
                       std::string(testlib::kNoTaskListLine) +
                       "\" and stops with exit status 1, grading nobody; "
                       "put the task list in " +
                       (dir.empty() ? std::string("./") : dir));
    return false;
  }
  const std::string upper = testlib::UpperAscii(task);
  std::optional<std::string> bytes = ReadableBytes(list.fd, kRawLimit);
  if (bytes) {
    LineEnds ends = CountLineEnds(*bytes);
    if (ends.lone_lf > 0) {
      std::string read = ListSummary(*bytes, list.path, upper);
      std::string meant = ListSummary(WithCrLf(*bytes), list.path, upper);
      if (read != meant) {
        report.Problem("verseny.dat", DescribeLineEnds(ends) +
                                          ": the grading program reads " +
                                          read + ", not " + meant + "; " +
                                          Unix2dos("verseny.dat"));
        return false;
      }
      report.Warning("verseny.dat", DescribeLineEnds(ends) +
                                        ": the grading program reads it as "
                                        "meant, but " +
                                        Unix2dos("verseny.dat"));
    }
  }

  const common::TaskList read = common::LoadTaskList(list);
  const common::TaskLookup found = common::FindTask(read, upper);
  if (found.result == common::Lookup::kStopped) {
    const common::Stop& stop = *read.stop;
    std::string short_row =
        bytes ? ShortRowStop(LayoutOfTaskList(*bytes, upper), stop) : "";
    report.Problem("verseny.dat",
                   short_row.empty() ? StopsIt(stop) : short_row);
    return false;
  }
  if (found.result == common::Lookup::kNone) {
    if (bytes) {
      for (const std::string& line : SpacedNames(*bytes, upper)) {
        if (!IsEntryName(*bytes, line)) continue;
        report.Problem("verseny.dat",
                       "the task name line " + Shown(line) +
                           " has spaces or tabs beside the name: the grading "
                           "program finds no entry for " +
                           upper +
                           " and writes every result file with no test; write "
                           "the name alone on its line");
        return false;
      }
    }
    report.Problem("verseny.dat",
                   "no entry for task " + upper +
                       ": the grading program writes every result file with "
                       "no test; add an entry for " +
                       upper);
    return false;
  }
  const common::TaskEntry& listed = *found.entry;
  if (found.result == common::Lookup::kRefused) {
    for (const auto& [count, most, noun] :
         {std::tuple(listed.tests, testlib::kMaxTests, "test"),
          std::tuple(listed.rows, testlib::kMaxRows, "row")})
      if (count > most)
        report.Problem("verseny.dat",
                       listed.name + " lists " + Count(count, noun) +
                           ", more than " + std::to_string(most) +
                           ": the grading program stops with exit status 1, "
                           "grading nobody; a task has at most " +
                           Count(most, noun));
    return false;
  }
  const std::string& name = listed.name;
  *entry = {name, listed.tests, listed.rows, listed.time_limit};
  if (name != upper)
    report.Problem("verseny.dat",
                   "the task name line " + Shown(name) +
                       " is not in upper case: the grading program names "
                       "every file after it, the result file " +
                       name + ".grd, not " + upper + ".grd; write " + upper);
  if (entry->tests <= 0)
    report.Problem("verseny.dat", entry->name +
                                      " lists no test: the grading program "
                                      "judges nothing; give the number of "
                                      "tests");
  // The check writes its verdict into row 1; the result file shows only the
  // listed rows.
  if (entry->rows <= 0)
    report.Problem("verseny.dat",
                   entry->name +
                       " lists no row, so no verdict would be written: the "
                       "result file shows only the listed rows; list 1 row "
                       "(its values one per test)");
  if (bytes && entry->tests > 0) CheckValueRows(*bytes, upper, listed, report);
  if (entry->time_limit <= 0)
    report.Problem(
        "verseny.dat",
        entry->name + "'s time limit " + Seconds(entry->time_limit) +
            " is not above 0: the grading program judges every run " +
            (entry->time_limit == 0 ? "of a tick or more " : "") +
            "over the time limit (" + Message(testlib::kTimeLimitVerdict) +
            "); write the limit in seconds (5, 2.5)");
  return true;
}

std::optional<Grader> CheckJuryDir(const std::string& dir,
                                   const TaskEntry& entry,
                                   const KnownGraders& known, Report& report,
                                   std::string* flags) {
  std::optional<Grader> grader = CheckProgram(dir, entry, known, report);
  // shunt and shunt-compare give their verdict in row 1 alone; the
  // jury's own check may score any row.
  if ((grader == Grader::kShunt || grader == Grader::kCompare) &&
      entry.rows > 1)
    report.Warning(
        "verseny.dat",
        entry.name + " lists " + Count(entry.rows, "row") + ", but " +
            GraderName(*grader) + " scores in row 1 alone: " +
            (entry.rows == 2 ? std::string("row 2 gets no point, and its")
                             : "rows 2 to " + std::to_string(entry.rows) +
                                   " get no point, and their") +
            " values count for nothing; list 1 row");
  *flags = CheckFlagFile(dir, entry, grader, report);
  CheckResultFiles(dir, entry, report);
  for (int t = 1; t <= entry.tests; ++t) {
    if (grader == Grader::kShunt)
      CheckTest(dir, entry.name, t, report);
    else
      CheckTestFiles(dir, entry.name, t, grader, report);
  }
  CheckUnlistedTests(dir, entry, report);
  return grader;
}

std::optional<Grader> FindGrader(const std::string& dir, const TaskEntry& entry,
                                 const KnownGraders& known) {
  for (const ProgramFile& file : ProgramFiles(dir, entry.name))
    if (!file.misnamed && file.executable)
      return IdentifyGrader(dir + file.name, known).grader;
  return std::nullopt;
}

}  // namespace verify
