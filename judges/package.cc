// shunt-package: writes a problem package in the Kattis (legacy) format,
// which DOMjudge imports as well, from a grading directory.
//
//   shunt-package JURY_DIR TASK OUT_DIR
//
// Reads JURY_DIR's task list and every test of TASK with the grading
// program's own readers, checks that each expected output agrees with the
// solver, and writes OUT_DIR/<task in lower case>/. Nothing is written
// unless every test can be carried over; the package appears whole, by one
// rename, or not at all.
#include <dirent.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "grading/task_list.h"
#include "grading/text_reader.h"
#include "judges/embedded_sources.h"
#include "judges/judge_core.h"
#include "shunting_check/train.h"
#include "tools/solver.h"
#include "tools/stop_capture.h"

namespace {

constexpr char kUsage[] =
    "usage: shunt-package JURY_DIR TASK OUT_DIR\n"
    "\n"
    "Writes OUT_DIR/<task> (the task's name in lower case), a problem\n"
    "package in the Kattis legacy format for Kattis and DOMjudge: the\n"
    "statement, every test of TASK in JURY_DIR (LF line ends, answers from\n"
    "the solver), the input and output validators and reference submissions\n"
    "as C++ sources. JURY_DIR is a grading directory: verseny.dat and the\n"
    "task's .be/.ki files. Exit 0 when written; 1, with every problem listed\n"
    "on standard error, when the test set cannot be carried over (nothing is\n"
    "written then); 2 for wrong arguments.\n";

// The package's programs: where each goes and the project files it is
// made of.
struct Program {
  const char* path;
  std::vector<std::string> sources;
};

const Program kPrograms[] = {
    {"input_validators/train_format/train_format.cpp",
     {"grading/number_token.h", "grading/number_token.cc",
      "judges/package_sources/input_validator.cc"}},
    {"output_validators/shunting_check/shunting_check.cpp",
     {"shunting_check/track_replay.h", "shunting_check/track_replay.cc",
      "grading/code_page.h", "grading/code_page.cc", "grading/number_token.h",
      "grading/number_token.cc", "judges/judge_core.h", "judges/judge_core.cc",
      "judges/kattis.cc"}},
    {"submissions/accepted/solver.cpp",
     {"tools/solver.h", "tools/solver.cc",
      "judges/package_sources/reference_solution.cc"}},
    {"submissions/wrong_answer/two_tracks.cpp",
     {"judges/package_sources/two_tracks.cc"}},
    {"submissions/wrong_answer/lifo_tracks.cpp",
     {"judges/package_sources/lifo_tracks.cc"}},
    {"submissions/wrong_answer/always_nem.cpp",
     {"judges/package_sources/always_nem.cc"}},
};

// The version the build gives every program is set here for the judge's
// build, which has only the file.
constexpr char kProgramHeader[] =
    "// Written by shunt-package from the shunting task's own sources; one\n"
    "// file, built with the judge's C++ compiler alone (C++17).\n"
    "#define SHUNT_VERSION \"" SHUNT_VERSION "\"\n";

constexpr char kStatement[] = R"(\problemname{Railway shunting}

A train of $N$ cars arrives at a shunting yard, one car after the other.
Every car carries a number. The yard has three side tracks and an outgoing
track, and two kinds of move:
\begin{itemize}
\item \texttt{B1}, \texttt{B2}, \texttt{B3}: the next car of the incoming
  train moves to the back of side track 1, 2 or 3;
\item \texttt{K1}, \texttt{K2}, \texttt{K3}: the front car of side track 1,
  2 or 3 moves to the end of the outgoing train.
\end{itemize}
A side track is first in, first out: its cars leave it in the order in
which they came onto it. Every car must end up in the outgoing train, and
the numbers of the outgoing train must never decrease (equal numbers may
follow each other).

Decide whether the train can be shunted this way, and if it can, give a
list of moves that does it.

\section*{Input}
The first line holds $N$ ($0 \le N \le 1000$), the number of cars. The
following lines hold the $N$ numbers of the cars in the order of their
arrival, each an integer from $0$ to $127$, separated by spaces and line
ends.

\section*{Output}
If the train cannot be shunted, output the single word \texttt{NEM}
(Hungarian for ``no''). Otherwise output the moves, one per line, that take
every car through a side track to the outgoing train in an order that never
decreases. Any such list of moves is accepted.
)";

struct Test {
  int number = 0;  // 1..20
  std::string input;
  std::string answer;
  int32_t cars = 0;
  bool no_answer = false;
};

std::string Lower(std::string s) {
  for (char& c : s)
    if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
  return s;
}

std::string TwoDigits(int n) { return (n < 10 ? "0" : "") + std::to_string(n); }

// The test input as the package writes it: the count on its line, then
// the cars, 20 to a line, LF line ends.
std::string InputText(const shunting::Train& train) {
  const int32_t n = train.n > 0 ? train.n : 0;
  std::string text = std::to_string(n) + "\n";
  for (int32_t i = 1; i <= n; ++i)
    text +=
        std::to_string(train.values[i]) + (i % 20 == 0 || i == n ? "\n" : " ");
  return text;
}

class Exporter {
 public:
  Exporter(std::string jury, std::string task)
      : jury_(std::move(jury)), task_(std::move(task)) {
    if (jury_.empty() || jury_.back() != '/') jury_ += '/';
  }

  // Reads the task list and every test; false with problems_ filled when
  // the set cannot be carried over.
  bool Read();
  // Writes the package into dir, which exists and is empty.
  bool Write(const std::string& dir);

  const std::vector<std::string>& problems() const { return problems_; }
  const std::vector<Test>& tests() const { return tests_; }

 private:
  void Problem(const std::string& file, const std::string& what) {
    problems_.push_back(jury_ + file + ": " + what);
  }
  bool ReadTest(int t);
  bool Put(const std::string& dir, const std::string& path,
           const std::string& text);

  std::string jury_;
  std::string task_;  // the task list's spelling once it is read
  double time_limit_ = 0;
  std::vector<Test> tests_;
  std::vector<std::string> problems_;
};

bool Exporter::Read() {
  tools::StopCapture capture;
  testlib::TextFile list;
  if (!testlib::OpenText(list, jury_, "verseny.dat", /*contestant=*/false)) {
    Problem("verseny.dat",
            "missing or unreadable; JURY_DIR must be the grading directory");
    return false;
  }
  std::string name = testlib::UpperAscii(task_);
  auto record = std::make_unique<testlib::TaskRecord>();
  testlib::TaskListResult found;
  try {
    found = testlib::ReadTaskList(list, &name, record.get());
  } catch (const tools::Stop& stop) {
    Problem("verseny.dat", "stops the grading program: " + stop.line);
    return false;
  }
  if (found.entry == testlib::TaskListEntry::kNone) {
    Problem("verseny.dat", "no entry for task " + name);
    return false;
  }
  if (found.entry == testlib::TaskListEntry::kTooLarge) {
    Problem("verseny.dat", found.name + " lists more than 20 tests or 5 rows");
    return false;
  }
  task_ = name;
  time_limit_ = record->time_limit;
  if (record->test_count <= 0) {
    Problem("verseny.dat", name + " lists no test");
    return false;
  }
  bool ok = true;
  for (int t = 1; t <= record->test_count; ++t) ok = ReadTest(t) && ok;
  return ok;
}

bool Exporter::ReadTest(int t) {
  const char suffix = testlib::kTestSuffixes[t - 1];
  const std::string input_name = task_ + ".be" + suffix;
  const std::string expected_name = task_ + ".ki" + suffix;
  auto train = std::make_unique<shunting::Train>();
  Test test;
  test.number = t;
  std::string reading = input_name;  // the file a stop is met in
  try {
    testlib::TextFile input;
    if (!testlib::OpenText(input, jury_, input_name, /*contestant=*/false)) {
      Problem(input_name, "missing or unreadable");
      return false;
    }
    if (!shunting::ReadTrain(input, train.get())) {
      Problem(input_name, std::to_string(train->n) +
                              " cars, more than 1000; split the test");
      return false;
    }
    testlib::TextFile expected;
    reading = expected_name;
    if (!testlib::OpenText(expected, jury_, expected_name, false)) {
      Problem(expected_name, "missing or unreadable");
      return false;
    }
    test.no_answer = testlib::ReadLine(expected) == shunting::kNoAnswer;
  } catch (const tools::Stop& stop) {
    Problem(reading, "stops the grading program: " + stop.line);
    return false;
  }
  for (int32_t i = 1; i <= train->n; ++i) {
    if (train->values[i] < 0) {
      Problem(input_name,
              "car " + std::to_string(i) + " reads as " +
                  std::to_string(train->values[i]) +
                  "; the package's input format takes values 0 to 127, "
                  "so write the train with such values");
      return false;
    }
  }
  std::vector<std::string> moves;
  const bool solvable = shunting::Solve(train->values, train->n, &moves);
  if (solvable && test.no_answer) {
    Problem(expected_name,
            "\"NEM\", but the train can be shunted; check the set with "
            "shunt-verify");
    return false;
  }
  if (!solvable && !test.no_answer) {
    Problem(expected_name,
            "asks for moves, but no move list can shunt the train; check "
            "the set with shunt-verify");
    return false;
  }
  test.cars = train->n > 0 ? train->n : 0;
  test.input = InputText(*train);
  if (test.no_answer) {
    test.answer = "NEM\n";
  } else {
    for (const std::string& move : moves) test.answer += move + "\n";
  }
  tests_.push_back(std::move(test));
  return true;
}

bool MakeDirs(const std::string& dir, const std::string& relative) {
  for (size_t at = relative.find('/'); at != std::string::npos;
       at = relative.find('/', at + 1)) {
    std::string path = dir + "/" + relative.substr(0, at);
    if (mkdir(path.c_str(), 0777) != 0 && errno != EEXIST) return false;
  }
  return true;
}

bool Exporter::Put(const std::string& dir, const std::string& path,
                   const std::string& text) {
  std::string fault;
  if (!MakeDirs(dir, path)) {
    problems_.push_back(dir + "/" + path + ": cannot create its directory (" +
                        std::strerror(errno) + ")");
    return false;
  }
  if (!judges::WriteWholeFile(dir + "/" + path, text, &fault)) {
    problems_.push_back(fault);
    return false;
  }
  return true;
}

bool Exporter::Write(const std::string& dir) {
  char limit[32];
  std::snprintf(limit, sizeof limit, "%g", time_limit_);
  std::string yaml = "# Written by shunt-package from the task " + task_ +
                     " (" + std::to_string(tests_.size()) +
                     " tests).\n# The grading directory allowed " + limit +
                     " s a run; Kattis derives its own time\n# limit from "
                     "the accepted submission's time.\nname: Railway "
                     "shunting\nvalidation: custom\n";
  if (!Put(dir, "problem.yaml", yaml) ||
      !Put(dir, "problem_statement/problem.en.tex", kStatement))
    return false;

  // The sample: the smallest train of three cars or more that asks for
  // moves, else the smallest.
  auto rank = [](const Test& test) {
    return std::make_pair(test.no_answer || test.cars < 3, test.cars);
  };
  const Test* sample = &tests_[0];
  for (const Test& test : tests_)
    if (rank(test) < rank(*sample)) sample = &test;
  const std::string sample_name = "data/sample/" + TwoDigits(sample->number);
  if (!Put(dir, sample_name + ".in", sample->input) ||
      !Put(dir, sample_name + ".ans", sample->answer))
    return false;
  for (const Test& test : tests_) {
    const std::string name = "data/secret/" + TwoDigits(test.number);
    if (!Put(dir, name + ".in", test.input) ||
        !Put(dir, name + ".ans", test.answer))
      return false;
  }
  for (const Program& program : kPrograms) {
    std::optional<std::string> source = judges::Bundle(program.sources);
    if (!source) {
      problems_.push_back(std::string(program.path) +
                          ": a source is missing from this build of "
                          "shunt-package; rebuild it");
      return false;
    }
    if (!Put(dir, program.path, kProgramHeader + *source)) return false;
  }
  return true;
}

void RemoveTree(const std::string& path) {
  struct stat st;
  if (lstat(path.c_str(), &st) != 0) return;
  if (S_ISDIR(st.st_mode)) {
    if (DIR* d = opendir(path.c_str())) {
      while (struct dirent* e = readdir(d)) {
        if (std::strcmp(e->d_name, ".") == 0 ||
            std::strcmp(e->d_name, "..") == 0)
          continue;
        RemoveTree(path + "/" + e->d_name);
      }
      closedir(d);
    }
    rmdir(path.c_str());
  } else {
    unlink(path.c_str());
  }
}

int Fail(const std::vector<std::string>& problems) {
  for (const std::string& problem : problems)
    std::fprintf(stderr, "shunt-package: %s\n", problem.c_str());
  return 1;
}

int Export(const std::string& jury, const std::string& task,
           const std::string& out) {
  // The name becomes a directory and the package's short name, which the
  // Kattis format restricts to lower-case letters and digits; anything else
  // (a "/" or "..") could also put the package elsewhere.
  const std::string name = Lower(task);
  bool plain = !name.empty();
  for (char c : name)
    plain = plain && ((c >= 'a' && c <= 'z') || (c >= '0' && c <= '9'));
  if (!plain)
    return Fail({"task name \"" + task +
                 "\": a package name is letters and digits only; give the "
                 "task such a name in verseny.dat"});
  Exporter exporter(jury, task);
  if (!exporter.Read()) return Fail(exporter.problems());

  const std::string target = out + "/" + name;
  struct stat st;
  if (lstat(target.c_str(), &st) == 0)
    return Fail({target + ": already exists; remove it or choose another "
                          "OUT_DIR"});
  std::string pattern = out + "/." + name + ".XXXXXX";
  std::vector<char> buf(pattern.begin(), pattern.end());
  buf.push_back('\0');
  if (mkdtemp(buf.data()) == nullptr)
    return Fail({out + ": cannot create a directory in it (" +
                 std::strerror(errno) + "); it must exist and be writable"});
  const std::string temp = buf.data();
  const mode_t mask = umask(0);
  umask(mask);
  if (chmod(temp.c_str(), 0777 & ~mask) != 0) {
    const int error = errno;
    RemoveTree(temp);
    return Fail(
        {temp + ": cannot be opened to others (" + std::strerror(error) + ")"});
  }
  bool ok = exporter.Write(temp);
  if (ok && rename(temp.c_str(), target.c_str()) != 0) {
    const int error = errno;
    RemoveTree(temp);
    return Fail(
        {target + ": cannot be created (" + std::strerror(error) + ")"});
  }
  if (!ok) {
    RemoveTree(temp);
    return Fail(exporter.problems());
  }
  std::printf("%s: %zu tests written\n", target.c_str(),
              exporter.tests().size());
  return 0;
}

}  // namespace

int main(int argc, char** argv) {
  int answered =
      judges::AnswerHelpOrVersion(argc, argv, "shunt-package", kUsage);
  if (answered >= 0) return answered;
  if (argc != 4) {
    std::fputs(kUsage, stderr);
    return 2;
  }
  return Export(argv[1], argv[2], argv[3]);
}
