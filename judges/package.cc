// shunt-package: writes a task of a grading directory as a problem package
// that a judge system imports: the Kattis format (legacy, or the current
// 2023-07 layout), which DOMjudge reads as well, or CMS's own task format.
//
//   shunt-package [options] JURY_DIR TASK OUT_DIR
//
// Reads JURY_DIR's task list and every test of TASK with the grading
// program's own readers, checks that each expected output agrees with the
// solver, and writes OUT_DIR/<task in lower case>/. Nothing is written
// unless every test can be carried over; the package appears whole, by one
// rename, or not at all.
#include <dirent.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <charconv>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <memory>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "common/file_writes.h"
#include "common/program_info.h"
#include "common/stop_capture.h"
#include "common/task_entries.h"
#include "compare/compare_flags.h"
#include "grading/task_list.h"
#include "grading/text_reader.h"
#include "judges/embedded_sources.h"
#include "judges/judge_core.h"
#include "judges/statement.h"
#include "shunting_check/train.h"
#include "tools/grader_kind.h"
#include "tools/solver.h"

namespace {

constexpr char kUsage[] =
    R"(usage: shunt-package [options] JURY_DIR TASK OUT_DIR

Writes OUT_DIR/<task> (the task's name in lower case), a problem package
of TASK in JURY_DIR for a judge system: the statement, every test (LF line
ends, answers from the solver), the input and output validators and
reference submissions as C++ sources, and the task's limits. JURY_DIR is a
grading directory: verseny.dat and the task's .be/.ki files.

  --format legacy|2023-07  the Kattis problem format's layout (default
                           legacy); DOMjudge imports either
  --cms                    CMS's own task format instead (task.yaml,
                           input/, output/, the checker check/checker
                           copied from shunt-cms beside this program)
  --memory MIB             the memory limit the package carries (default
                           256, the runner's)
  --output-limit MIB       the output limit the package carries (default
                           64, the runner's)
  --help                   this text
  --version                the version

A task graded by shunt-compare (a flag file TASK.cmp, or the grading
program JURY_DIR/TASK a link to shunt-compare or a copy of it) is
exported for the judge's own token comparison with the task's flags, its
answers the jury's expected outputs; CMS has no such comparison.

The time limit is the task's own from verseny.dat. Exit 0 when written; 1,
with every problem listed on standard error, when the test set cannot be
carried over (nothing is written then); 2 for wrong arguments.
)";

enum class Layout { kLegacy, k2023, kCms };

struct Options {
  Layout layout = Layout::kLegacy;
  // The runner's defaults, so a package judges as the runner runs.
  int64_t memory_mib = 256;
  int64_t output_mib = 64;
  std::string jury, task, out;
};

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
      "grading/number_token.cc", "common/file_writes.h",
      "common/file_writes.cc", "common/program_info.h",
      "common/program_info.cc", "judges/judge_core.h", "judges/judge_core.cc",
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
  // Writes the package in the options' layout into dir, which exists and
  // is empty.
  bool Write(const std::string& dir, const Options& options);

  const std::vector<std::string>& problems() const { return problems_; }
  const std::vector<Test>& tests() const { return tests_; }

 private:
  void Problem(const std::string& file, const std::string& what) {
    problems_.push_back(jury_ + file + ": " + what);
  }
  bool ReadTest(int t);
  bool ReadCompareTest(int t);
  bool FindKind();
  bool WriteCompareKattis(const std::string& dir, const Options& options);
  bool Put(const std::string& dir, const std::string& path,
           const std::string& text, bool executable = false);
  bool WriteKattis(const std::string& dir, const Options& options);
  bool WriteCms(const std::string& dir, const Options& options);
  // problem.yaml, the statement (its TeX and its page) and the time limit
  // where DOMjudge reads it.
  bool PutProblem(const std::string& dir, const std::string& yaml,
                  const std::string& tex, const std::string& limit,
                  bool current);
  bool PutTests(const std::string& dir);
  bool PutPrograms(const std::string& dir, bool current_layout);
  std::string Uuid() const;

  std::string jury_;
  std::string task_;  // the task list's spelling once it is read
  // Graded by shunt-compare, with these flags, rather than by shunt.
  bool compare_ = false;
  compare::CompareFlags flags_;
  double time_limit_ = 0;
  int row_count_ = 0;
  int16_t values_[testlib::kMaxTests + 1] = {};  // row 1's, by test
  std::vector<Test> tests_;
  std::vector<std::string> problems_;
};

bool Exporter::Read() {
  const std::optional<common::TaskList> list = common::LoadTaskList(jury_);
  if (!list) {
    Problem("verseny.dat",
            "missing or unreadable; JURY_DIR must be the grading directory");
    return false;
  }
  const common::TaskLookup lookup = common::FindTask(*list, task_);
  switch (lookup.result) {
    case common::Lookup::kStopped:
      Problem("verseny.dat", "stops the grading program: " + list->stop->line);
      return false;
    case common::Lookup::kNone:
      Problem("verseny.dat", "no entry for task " + testlib::UpperAscii(task_));
      return false;
    case common::Lookup::kRefused:
      Problem("verseny.dat",
              lookup.entry->name + " lists more than 20 tests or 5 rows");
      return false;
    case common::Lookup::kFound:
      break;
  }
  const common::TaskEntry& entry = *lookup.entry;
  task_ = entry.name;
  time_limit_ = entry.time_limit;
  row_count_ = entry.rows;
  for (int t = 1; t <= entry.tests; ++t)
    values_[t] = entry.rows > 0 ? entry.Value(1, t) : 0;
  if (!(time_limit_ > 0) || !std::isfinite(time_limit_)) {
    Problem("verseny.dat",
            entry.name +
                " has no positive time limit; a judge system needs one, "
                "so give the task its limit in seconds");
    return false;
  }
  if (entry.tests <= 0) {
    Problem("verseny.dat", entry.name + " lists no test");
    return false;
  }
  if (!FindKind()) return false;
  bool ok = true;
  for (int t = 1; t <= entry.tests; ++t)
    ok = (compare_ ? ReadCompareTest(t) : ReadTest(t)) && ok;
  return ok;
}

// The path of a program beside this one.
std::string Beside(const std::string& name) {
  char self[4096];
  const ssize_t n = readlink("/proc/self/exe", self, sizeof self - 1);
  if (n <= 0) return name;
  const std::string here(self, static_cast<size_t>(n));
  return here.substr(0, here.rfind('/') + 1) + name;
}

// A task with a flag file, or whose grading program in the jury directory
// is shunt-compare (a link to it or a copy), is compared token by token;
// any other is the shunting task, as it has always been exported.
bool Exporter::FindKind() {
  std::string error;
  switch (compare::LoadCompareFlags(jury_, task_, &flags_, &error)) {
    case compare::FlagFile::kRead:
      compare_ = true;
      return true;
    case compare::FlagFile::kBad:
      problems_.push_back(error);
      return false;
    case compare::FlagFile::kAbsent:
      break;
  }
  verify::KnownGraders known;
  known.compare = Beside("shunt-compare");
  const verify::Identified grader =
      verify::IdentifyGrader(jury_ + task_, known);
  compare_ = !grader.unreadable && !grader.damaged &&
             grader.grader == verify::Grader::kCompare;
  return true;
}

// Appends what is left of an open file to bytes and closes it; false when
// a read failed.
bool ReadAndClose(std::FILE* file, std::string* bytes) {
  char buf[1 << 16];
  size_t got;
  while ((got = std::fread(buf, 1, sizeof buf, file)) > 0)
    bytes->append(buf, got);
  const bool failed = std::ferror(file);
  std::fclose(file);
  return !failed;
}

// The bytes of a jury file, found as the grading program finds it: the
// exact name, else the first in byte order equal to it ignoring letter
// case. nullopt when there is none or it cannot be read.
std::optional<std::string> ReadJuryFile(const std::string& dir,
                                        const std::string& name) {
  std::string path = dir + name;
  struct stat st;
  if (stat(path.c_str(), &st) != 0) {
    path.clear();
    std::vector<std::string> matches;
    if (DIR* d = opendir(dir.empty() ? "." : dir.c_str())) {
      while (struct dirent* e = readdir(d))
        if (testlib::UpperAscii(e->d_name) == testlib::UpperAscii(name))
          matches.push_back(e->d_name);
      closedir(d);
    }
    if (matches.empty()) return std::nullopt;
    std::sort(matches.begin(), matches.end());
    path = dir + matches.front();
  }
  std::FILE* file = std::fopen(path.c_str(), "rb");
  if (file == nullptr) return std::nullopt;
  std::string bytes;
  if (!ReadAndClose(file, &bytes)) return std::nullopt;
  return bytes;
}

// Text as a Linux program reads and writes it: each CR LF as LF.
std::string LfLineEnds(const std::string& text) {
  std::string out;
  out.reserve(text.size());
  for (size_t i = 0; i < text.size(); ++i)
    if (!(text[i] == '\r' && i + 1 < text.size() && text[i + 1] == '\n'))
      out += text[i];
  return out;
}

bool Exporter::ReadCompareTest(int t) {
  const char suffix = testlib::kTestSuffixes[t - 1];
  const std::string input_name = task_ + ".be" + suffix;
  const std::string expected_name = task_ + ".ki" + suffix;
  std::optional<std::string> input = ReadJuryFile(jury_, input_name);
  std::optional<std::string> expected = ReadJuryFile(jury_, expected_name);
  if (!input) Problem(input_name, "missing or unreadable");
  if (!expected) Problem(expected_name, "missing or unreadable");
  if (!input || !expected) return false;
  Test test;
  test.number = t;
  // shunt-compare reads a CR LF as the LF it stands for, and 0x1A as a byte
  // like any other; so does the default validator once the CRs are gone.
  test.input = LfLineEnds(*input);
  test.answer = LfLineEnds(*expected);
  test.cars = static_cast<int32_t>(test.input.size());
  tests_.push_back(std::move(test));
  return true;
}

bool Exporter::ReadTest(int t) {
  const char suffix = testlib::kTestSuffixes[t - 1];
  const std::string input_name = task_ + ".be" + suffix;
  const std::string expected_name = task_ + ".ki" + suffix;
  // Each file read where a stop of the grading program's readers is a
  // value.
  struct InputRead {
    bool opened, fits;
    shunting::Train train;
  };
  auto input = std::make_unique<InputRead>();
  *input = {};
  if (std::optional<common::Stop> stop =
          common::RunCapturingStopInto(input.get(), [&](InputRead* r) {
            testlib::TextFile file;
            r->opened = testlib::OpenText(file, jury_, input_name, false);
            if (r->opened) r->fits = shunting::ReadTrain(file, &r->train);
          })) {
    Problem(input_name, "stops the grading program: " + stop->line);
    return false;
  }
  if (!input->opened) {
    Problem(input_name, "missing or unreadable");
    return false;
  }
  const shunting::Train* train = &input->train;
  if (!input->fits) {
    Problem(input_name,
            std::to_string(train->n) + " cars, more than 1000; split the test");
    return false;
  }
  std::string first;  // "\n" when the file cannot be opened
  if (std::optional<common::Stop> stop = common::RunCapturingStop(
          [&](std::string* line) {
            testlib::TextFile file;
            *line = testlib::OpenText(file, jury_, expected_name, false)
                        ? testlib::ReadLine(file)
                        : "\n";
          },
          &first)) {
    Problem(expected_name, "stops the grading program: " + stop->line);
    return false;
  }
  if (first == "\n") {
    Problem(expected_name, "missing or unreadable");
    return false;
  }
  Test test;
  test.number = t;
  test.no_answer = first == shunting::kNoAnswer;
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
                   const std::string& text, bool executable) {
  if (!MakeDirs(dir, path)) {
    problems_.push_back(dir + "/" + path + ": cannot create its directory (" +
                        std::strerror(errno) + ")");
    return false;
  }
  const std::string file = dir + "/" + path;
  if (std::string fault = common::WritePlain(file, text); !fault.empty()) {
    problems_.push_back(fault);
    return false;
  }
  if (executable) {
    const mode_t mask = umask(0);
    umask(mask);
    if (chmod(file.c_str(), 0777 & ~mask) != 0) {
      problems_.push_back(file + ": cannot be made executable (" +
                          std::strerror(errno) + ")");
      return false;
    }
  }
  return true;
}

// The shortest decimal that reads back as the same double, never in
// exponent form, which YAML readers would take for a string.
std::string Decimal(double value) {
  char buf[400];
  auto [end, error] =
      std::to_chars(buf, buf + sizeof buf, value, std::chars_format::fixed);
  if (error != std::errc()) return "0";
  return std::string(buf, end);
}

// A YAML double-quoted scalar of plain text.
std::string Quoted(const std::string& text) {
  std::string out = "\"";
  for (char c : text) {
    if (c == '"' || c == '\\') out += '\\';
    out += c;
  }
  return out + "\"";
}

constexpr char kProblemName[] = "Railway shunting";

bool Exporter::PutTests(const std::string& dir) {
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
  return true;
}

bool Exporter::PutPrograms(const std::string& dir, bool current_layout) {
  for (const Program& program : kPrograms) {
    std::optional<std::string> source = judges::Bundle(program.sources);
    if (!source) {
      problems_.push_back(std::string(program.path) +
                          ": a source is missing from this build of "
                          "shunt-package; rebuild it");
      return false;
    }
    std::string path = program.path;
    // The current layout has one output validator, in output_validator/
    // itself.
    constexpr std::string_view kLegacyValidator = "output_validators/";
    if (current_layout && path.rfind(kLegacyValidator, 0) == 0)
      path = "output_validator/" + path.substr(path.rfind('/') + 1);
    if (!Put(dir, path, kProgramHeader + *source)) return false;
  }
  return true;
}

// The same task and tests always give the same uuid, so a judge system
// that keeps problems by uuid sees a second export as the same problem.
std::string Exporter::Uuid() const {
  uint64_t a = 0xcbf29ce484222325u, b = 0x84222325cbf29ce4u;
  auto mix = [&](std::string_view text) {
    for (unsigned char c : text) {
      a = (a ^ c) * 0x100000001b3u;
      b = (b ^ c) * 0x100000001b3u + 0x9e3779b97f4a7c15u;
    }
    a = (a ^ 0xff) * 0x100000001b3u;
    b = (b ^ 0xff) * 0x100000001b3u;
  };
  mix(task_);
  for (const Test& test : tests_) {
    mix(test.input);
    mix(test.answer);
  }
  auto finish = [](uint64_t x) {
    x ^= x >> 30;
    x *= 0xbf58476d1ce4e5b9u;
    x ^= x >> 27;
    x *= 0x94d049bb133111ebu;
    return x ^ (x >> 31);
  };
  uint64_t hi = finish(a), lo = finish(b ^ a);
  // Version 8 (a name-based id of the project's own), variant 10.
  hi = (hi & ~0xF000ull) | 0x8000ull;
  lo = (lo & ~(3ull << 62)) | (2ull << 62);
  char text[40];
  std::snprintf(text, sizeof text, "%08x-%04x-%04x-%04x-%012llx",
                static_cast<unsigned>(hi >> 32),
                static_cast<unsigned>((hi >> 16) & 0xFFFF),
                static_cast<unsigned>(hi & 0xFFFF),
                static_cast<unsigned>(lo >> 48),
                static_cast<unsigned long long>(lo & 0xFFFFFFFFFFFFull));
  return text;
}

bool Exporter::WriteKattis(const std::string& dir, const Options& options) {
  if (compare_) return WriteCompareKattis(dir, options);
  const bool current = options.layout == Layout::k2023;
  const std::string limit = Decimal(time_limit_);
  const std::string memory = std::to_string(options.memory_mib);
  const std::string output = std::to_string(options.output_mib);
  std::string yaml = "# Written by shunt-package from the task " + task_ +
                     " (" + std::to_string(tests_.size()) + " tests).\n";
  if (current) {
    yaml += "problem_format_version: 2023-07-draft\nname: " +
            std::string(kProblemName) + "\nuuid: " + Uuid() +
            "\nlimits:\n  time_limit: " + limit + "\n  memory: " + memory +
            "\n  output: " + output + "\n";
  } else {
    // The legacy format has no time limit of its own: the Kattis tools
    // derive one from the accepted submission, DOMjudge takes .timelimit
    // and domjudge-problem.ini.
    yaml += "# The grading directory allows " + limit +
            " s a run: DOMjudge reads it from .timelimit\n"
            "# and domjudge-problem.ini; the Kattis tools derive their own.\n"
            "name: " +
            std::string(kProblemName) +
            "\nvalidation: custom\nlimits:\n  memory: " + memory +
            "\n  output: " + output + "\n";
  }
  return PutProblem(dir, yaml, judges::kStatementTex, limit, current) &&
         PutTests(dir) && PutPrograms(dir, current);
}

bool Exporter::PutProblem(const std::string& dir, const std::string& yaml,
                          const std::string& tex, const std::string& limit,
                          bool current) {
  std::string fault;
  auto blocks = judges::ParseStatement(tex, &fault);
  if (!blocks) {
    problems_.push_back(fault);
    return false;
  }
  const std::string html = judges::StatementHtml(*blocks);
  // DOMjudge shows a statement only from problem_statement/problem.html or
  // problem.html at the package's root; the current layout keeps its
  // statements in statement/, so there the page is at the root as well.
  const std::string statement_dir =
      current ? "statement/" : "problem_statement/";
  if (!Put(dir, "problem.yaml", yaml) ||
      !Put(dir, "domjudge-problem.ini", "timelimit = " + limit + "\n") ||
      !Put(dir, statement_dir + "problem.en.tex", tex) ||
      !Put(dir,
           current ? "statement/problem.en.html"
                   : "problem_statement/problem.html",
           html))
    return false;
  if (current) return Put(dir, "problem.html", html);
  // A name with a leading dot is outside both layouts' file names; only the
  // legacy one, which DOMjudge's importer has read it from since before
  // problem.yaml carried limits, has it.
  return Put(dir, ".timelimit", limit + "\n");
}

// Whether a 64-bit ELF program names an interpreter (PT_INTERP), as every
// dynamically linked one does.
bool HasInterpreter(const std::string& elf) {
  auto read = [&](size_t at, size_t bytes) -> uint64_t {
    uint64_t value = 0;
    for (size_t i = 0; i < bytes && at + i < elf.size(); ++i)
      value |= uint64_t{static_cast<unsigned char>(elf[at + i])} << (8 * i);
    return value;
  };
  if (elf.size() < 64 ||
      elf.compare(0, 4,
                  "\x7f"
                  "ELF") != 0 ||
      elf[4] != 2)
    return false;
  const uint64_t offset = read(0x20, 8), size = read(0x36, 2),
                 count = read(0x38, 2);
  for (uint64_t i = 0; i < count; ++i) {
    const uint64_t at = offset + i * size;
    if (at + 4 > elf.size()) break;
    if (read(at, 4) == 3) return true;
  }
  return false;
}

// A C++ string literal of any bytes, in pieces of a line each.
std::string CppLiteral(const std::string& bytes) {
  std::string out = "\"";
  size_t line = 0;
  for (unsigned char c : bytes) {
    if (line >= 72) {
      out += "\"\n    \"";
      line = 0;
    }
    if (c >= 0x20 && c < 0x7F && c != '"' && c != '\\' && c != '?') {
      out += static_cast<char>(c);
      line += 1;
    } else {
      char octal[8];
      std::snprintf(octal, sizeof octal, "\\%03o", c);
      out += octal;
      line += 4;
    }
  }
  return out + "\"";
}

// The accepted submission of a task this package has no solution of: the
// jury's expected output for each test input, found by the input.
std::string AnswerTableProgram(const std::string& task,
                               const std::vector<Test>& tests) {
  std::string out =
      "// Written by shunt-package for the task " + task +
      ": not a solution, but the jury's\n"
      "// expected output for each test input, so that the package has an\n"
      "// accepted submission to judge with. Put the jury's solution here.\n"
      "#include <cstdio>\n#include <string>\n\n"
      "struct Test {\n  const char* input;\n  size_t input_size;\n"
      "  const char* answer;\n  size_t answer_size;\n};\n\n"
      "const Test kTests[] = {\n";
  for (const Test& test : tests)
    out += "    {" + CppLiteral(test.input) + ",\n     " +
           std::to_string(test.input.size()) + ", " + CppLiteral(test.answer) +
           ",\n     " + std::to_string(test.answer.size()) + "},\n";
  out +=
      "};\n\n"
      "int main() {\n"
      "  std::string input;\n"
      "  char buf[1 << 16];\n"
      "  size_t got;\n"
      "  while ((got = std::fread(buf, 1, sizeof buf, stdin)) > 0)\n"
      "    input.append(buf, got);\n"
      "  for (const Test& test : kTests)\n"
      "    if (input == std::string(test.input, test.input_size)) {\n"
      "      std::fwrite(test.answer, 1, test.answer_size, stdout);\n"
      "      return 0;\n"
      "    }\n"
      "  return 1;\n"
      "}\n";
  return out;
}

constexpr char kTextValidator[] =
    "// Written by shunt-package: the inputs of this task are in the jury's\n"
    "// own format, which the package does not know, so this validator\n"
    "// checks only what the package makes of every input: LF line ends, no\n"
    "// carriage return, no NUL byte. Put the jury's validator here.\n"
    "#include <cstdio>\n\n"
    "int main() {\n"
    "  int c;\n"
    "  while ((c = std::getchar()) != EOF)\n"
    "    if (c == '\\r' || c == 0) return 43;\n"
    "  return 42;\n"
    "}\n";

bool Exporter::WriteCompareKattis(const std::string& dir,
                                  const Options& options) {
  const bool current = options.layout == Layout::k2023;
  const std::string limit = Decimal(time_limit_);
  std::string flags;
  for (const std::string& word : flags_.words)
    flags += (flags.empty() ? "" : " ") + word;
  std::string yaml = "# Written by shunt-package from the task " + task_ +
                     " (" + std::to_string(tests_.size()) +
                     " tests), graded by shunt-compare.\n";
  const std::string limits =
      "  memory: " + std::to_string(options.memory_mib) +
      "\n  output: " + std::to_string(options.output_mib) + "\n";
  if (current) {
    yaml += "problem_format_version: 2023-07-draft\nname: " + task_ +
            "\nuuid: " + Uuid() + "\nlimits:\n  time_limit: " + limit + "\n" +
            limits;
  } else {
    yaml += "# The grading directory allows " + limit +
            " s a run: DOMjudge reads it from .timelimit\n"
            "# and domjudge-problem.ini; the Kattis tools derive their own.\n"
            "name: " +
            task_ + "\nvalidation: default\n" +
            (flags.empty() ? "" : "validator_flags: " + Quoted(flags) + "\n") +
            "limits:\n" + limits;
  }
  // What the comparison minds, in words.
  std::string rules =
      "The answer is compared with the jury's expected "
      "output token by token, ";
  rules +=
      flags_.case_sensitive ? "letter case counting" : "ignoring letter case";
  if (flags_.space_change_sensitive)
    rules += ", and the whitespace between the tokens must be the same";
  if (flags_.UsesFloats()) {
    rules +=
        ". Where the jury's token is a number, the answer's must be a "
        "number within ";
    if (flags_.float_absolute_tolerance >= 0)
      rules += Decimal(flags_.float_absolute_tolerance) + " of it";
    if (flags_.float_absolute_tolerance >= 0 &&
        flags_.float_relative_tolerance >= 0)
      rules += ", or ";
    if (flags_.float_relative_tolerance >= 0)
      rules += Decimal(flags_.float_relative_tolerance) + " times its size";
  }
  const std::string tex =
      "\\problemname{" + task_ + "}\n\nThe tests of the task " + task_ +
      ", written from its grading directory, with the jury's expected "
      "outputs as the answers. The task's own statement is the jury's; put "
      "it here in place of this text.\n\n\\section*{Input}\nAs the task's "
      "statement describes it.\n\n\\section*{Output}\nAs the task's "
      "statement describes it. " +
      rules + ".\n";
  if (!PutProblem(dir, yaml, tex, limit, current) || !PutTests(dir) ||
      !Put(dir, "input_validators/text/text.cpp", kTextValidator) ||
      !Put(dir, "submissions/accepted/expected_outputs.cpp",
           AnswerTableProgram(task_, tests_)))
    return false;
  // The current layout passes the flags per test group.
  if (current && !flags_.words.empty()) {
    std::string args = "output_validator_args: [";
    for (size_t i = 0; i < flags_.words.size(); ++i)
      args += (i ? ", " : "") + Quoted(flags_.words[i]);
    args += "]\n";
    if (!Put(dir, "data/sample/test_group.yaml", args) ||
        !Put(dir, "data/secret/test_group.yaml", args))
      return false;
  }
  return true;
}

bool Exporter::WriteCms(const std::string& dir, const Options& options) {
  if (compare_) {
    // CMS's own comparison (white-diff) minds letter case and knows no
    // tolerance, so it would judge such a task otherwise.
    problems_.push_back(
        jury_ + task_ +
        ": graded by shunt-compare, whose comparison CMS has no checker for; "
        "export the task as a Kattis package instead");
    return false;
  }
  if (row_count_ < 1) {
    problems_.push_back(jury_ + "verseny.dat: " + task_ +
                        " lists no row of test values; CMS scores each "
                        "test by row 1's value");
    return false;
  }
  // The checker is shunt-cms, the one beside this program.
  const std::string checker_path = Beside("shunt-cms");
  std::string checker;
  {
    std::FILE* file = std::fopen(checker_path.c_str(), "rb");
    if (file == nullptr) {
      problems_.push_back(checker_path + ": cannot be read (" +
                          std::strerror(errno) +
                          "); shunt-cms must be installed beside "
                          "shunt-package");
      return false;
    }
    if (!ReadAndClose(file, &checker)) {
      problems_.push_back(checker_path + ": cannot be read whole");
      return false;
    }
  }
  // CMS runs the checker on its workers, which may lack this machine's
  // libraries: a program with an interpreter is linked dynamically.
  if (HasInterpreter(checker))
    std::fprintf(stderr,
                 "shunt-package: warning: %s is linked dynamically; CMS's "
                 "workers run check/checker only where its libraries are "
                 "installed (configure with -DSHUNT_STATIC=ON)\n",
                 checker_path.c_str());

  // Every value equal: Sum, each test worth the value. Otherwise GroupMin
  // with one group of one test for each, worth that test's value.
  bool equal = true;
  for (size_t i = 0; i < tests_.size(); ++i)
    equal = equal && values_[tests_[i].number] == values_[tests_[0].number];
  std::string scoring;
  if (equal) {
    scoring = "score_type: Sum\nscore_type_parameters: " +
              std::to_string(values_[tests_[0].number]) + "\n";
  } else {
    scoring = "score_type: GroupMin\nscore_type_parameters:\n";
    for (const Test& test : tests_)
      scoring += "  - [" + std::to_string(values_[test.number]) + ", 1]\n";
  }
  const std::string name = Lower(task_);
  std::string yaml =
      "# Written by shunt-package from the task " + task_ + " (" +
      std::to_string(tests_.size()) +
      " tests):\n"
      "# CMS's Batch task type, standard input and output, checked by\n"
      "# check/checker (shunt-cms).\n"
      "# Test i is input/input<i-1>.txt; each scores its verseny.dat value.\n"
      "name: " +
      name + "\ntitle: " + Quoted(kProblemName) +
      "\nprimary_language: en\ntime_limit: " + Decimal(time_limit_) +
      "\nmemory_limit: " + std::to_string(options.memory_mib) +
      "\ninfile: \"\"\noutfile: \"\"\ntoken_mode: disabled\nn_input: " +
      std::to_string(tests_.size()) + "\n" + scoring;
  std::string fault;
  auto blocks = judges::ParseStatement(judges::kStatementTex, &fault);
  if (!blocks) {
    problems_.push_back(fault);
    return false;
  }
  if (!Put(dir, "task.yaml", yaml) ||
      !Put(
          dir, "statement/statement.pdf",
          judges::TextPdf(kProblemName, judges::StatementLines(*blocks, 80))) ||
      !Put(dir, "check/checker", checker, /*executable=*/true))
    return false;
  for (size_t i = 0; i < tests_.size(); ++i) {
    const std::string index = std::to_string(i);
    if (!Put(dir, "input/input" + index + ".txt", tests_[i].input) ||
        !Put(dir, "output/output" + index + ".txt", tests_[i].answer))
      return false;
  }
  return true;
}

bool Exporter::Write(const std::string& dir, const Options& options) {
  return options.layout == Layout::kCms ? WriteCms(dir, options)
                                        : WriteKattis(dir, options);
}

int Fail(const std::vector<std::string>& problems) {
  for (const std::string& problem : problems)
    std::fprintf(stderr, "shunt-package: %s\n", problem.c_str());
  return 1;
}

int Export(const Options& options) {
  const std::string& jury = options.jury;
  const std::string& task = options.task;
  const std::string& out = options.out;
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
    common::RemoveTree(temp);
    return Fail(
        {temp + ": cannot be opened to others (" + std::strerror(error) + ")"});
  }
  bool ok = exporter.Write(temp, options);
  if (ok && rename(temp.c_str(), target.c_str()) != 0) {
    const int error = errno;
    common::RemoveTree(temp);
    return Fail(
        {target + ": cannot be created (" + std::strerror(error) + ")"});
  }
  if (!ok) {
    common::RemoveTree(temp);
    return Fail(exporter.problems());
  }
  std::printf("%s: %zu tests written\n", target.c_str(),
              exporter.tests().size());
  return 0;
}

// A whole decimal number of MiB from 1 to 1 TiB.
bool ReadMib(const char* text, int64_t* value) {
  const char* end = text + std::strlen(text);
  auto [at, error] = std::from_chars(text, end, *value);
  return error == std::errc() && at == end && *value >= 1 &&
         *value <= (int64_t{1} << 20);
}

int WrongCall(const std::string& why) {
  std::fprintf(stderr, "shunt-package: %s\n", why.c_str());
  std::fputs(kUsage, stderr);
  return 2;
}

}  // namespace

int main(int argc, char** argv) {
  int answered =
      common::AnswerHelpOrVersion(argc, argv, "shunt-package", kUsage);
  if (answered >= 0) return answered;
  Options options;
  std::vector<std::string> operands;
  bool format_given = false, cms = false;
  for (int i = 1; i < argc; ++i) {
    const std::string arg = argv[i];
    const bool has_value = i + 1 < argc;
    if (arg == "--format" && has_value) {
      const std::string format = argv[++i];
      if (format == "legacy") {
        options.layout = Layout::kLegacy;
      } else if (format == "2023-07") {
        options.layout = Layout::k2023;
      } else {
        return WrongCall("--format " + format +
                         ": the layouts are legacy and 2023-07");
      }
      format_given = true;
    } else if (arg == "--cms") {
      cms = true;
    } else if ((arg == "--memory" || arg == "--output-limit") && has_value) {
      int64_t* value =
          arg == "--memory" ? &options.memory_mib : &options.output_mib;
      if (!ReadMib(argv[++i], value))
        return WrongCall(arg + " " + argv[i] +
                         ": give a whole number of MiB from 1 to 1048576");
    } else if (arg.size() > 1 && arg[0] == '-') {
      return WrongCall(arg + ": not an option here, or its value is missing");
    } else {
      operands.push_back(arg);
    }
  }
  if (cms && format_given)
    return WrongCall("--cms and --format: a package is one or the other");
  if (cms) options.layout = Layout::kCms;
  if (operands.size() != 3) {
    std::fputs(kUsage, stderr);
    return 2;
  }
  options.jury = operands[0];
  options.task = operands[1];
  options.out = operands[2];
  return Export(options);
}
