/*
 * Looks at a contestant's directory as the grading run will and reports what would spoil the
 * grading. CheckContestant runs one DirCheck and turns the growth of the shared report's counters
 * into a summary line. DirCheck tests the directory, then the program, and goes through the tests'
 * time files and outputs only if the program can be taken; stray result files are looked for
 * either way. Each file goes through OpenAsGrader, which leaves in an Opened either a descriptor
 * or the reason there is none, and the checks turn that reason into a report where one is due.
 */
#include "tools/contestant_check.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <optional>
#include <vector>

#include "grading/file_system.h"
#include "grading/library_texts.h"
#include "grading/name_lookup.h"
#include "grading/open_policy.h"
#include "grading/task_list.h"
#include "grading/text_reader.h"
#include "tools/raw_text.h"

namespace verify {

namespace {

// A contestant's output of this size is read whole for its line ends; a
// larger one is left to the grading program.
constexpr size_t kRawLimit = 64 << 20;

// A contestant's file as the grading program opens it: found ignoring
// letter case, never through a symbolic link, only a regular file, and a
// binary file with read and write access.
struct Opened {
  std::string name;  // the entry found, or the name looked for
  // At most one of missing, link, not_regular and err is set, and fd stays -1 with each of them,
  // so the checks can test them one by one.
  bool missing = false;
  bool link = false;
  bool not_regular = false;
  int err = 0;  // errno of a refused open
  int fd = -1;
  // The entry's own data from lstat, replaced by fstat's once the file is open. It stays zeroed
  // when lstat fails or finds a link.
  struct stat st = {};

  Opened() = default;
  Opened(const Opened&) = delete;
  Opened& operator=(const Opened&) = delete;
  ~Opened() {
    if (fd >= 0) close(fd);
  }
  bool ok() const { return fd >= 0; }
};

void OpenAsGrader(const std::string& dir, const std::string& name, bool binary,
                  Opened* file) {
  file->name = testlib::FindEntry(dir, name);
  struct stat st;
  // lstat looks at the entry itself; stat would follow a link and show its target as a plain
  // regular file. Only ENOENT counts as missing, so a directory that may not be searched shows up
  // as a refused open.
  if (lstat((dir + file->name).c_str(), &st) != 0) {
    if (errno == ENOENT)
      file->missing = true;
    else
      file->err = errno;
    return;
  }
  if (S_ISLNK(st.st_mode)) {
    file->link = true;
    return;
  }
  // Known before the open, whether or not the open itself refuses a file
  // of several links.
  file->st = st;
  std::string path;
  int fd = testlib::OpenExisting(dir, name, testlib::Place::kContestant, binary,
                                 &path);
  if (fd >= 0) {
    file->fd = fd;
    // The entry may have changed since lstat, so sizes are taken from the file that was really
    // opened.
    fstat(fd, &file->st);
  } else if (!S_ISREG(st.st_mode)) {
    file->not_regular = true;
  } else {
    // OpenExisting returns a negated errno on failure, so the sign is turned back for strerror.
    file->err = -fd;
  }
}

// Puts the lowest byte first on any host: 5B 01 00 00 gives 347. Widening to unsigned before the
// shift keeps a top byte of 80 or more from overflowing int, and FF FF FF FF comes out as -1.
int32_t LittleEndian32(const unsigned char* p) {
  return static_cast<int32_t>(
      static_cast<uint32_t>(p[0]) | static_cast<uint32_t>(p[1]) << 8 |
      static_cast<uint32_t>(p[2]) << 16 | static_cast<uint32_t>(p[3]) << 24);
}

// What a check of a contestant's file of test t says: what the grading
// program gives the test without the file (verdict), what it makes of a
// file it cannot take, and the fix.
struct TestWords {
  std::string gives, missing, rerun;
};

TestWords WordsOf(int t, const char* verdict) {
  const std::string test = "test " + std::to_string(t);
  const std::string gives = test + " " + Message(verdict);
  return {gives, "the grading program counts it as missing and gives " + gives,
          "run the contestant's program on " + test + " again"};
}

std::string Refused(int err, const char* access) {
  return std::string("may not be opened for ") + access + " by this user (" +
         strerror(err) + ")";
}

// Made for one Run over one directory. It holds the task entry and the report by reference, so
// both must outlive it, and dir is expected without a trailing slash because prefix_ adds one.
class DirCheck {
 public:
  DirCheck(const std::string& dir, const TaskEntry& entry,
           std::optional<Grader> grader, Report& report)
      : dir_(dir),
        prefix_(dir + "/"),
        entry_(entry),
        grader_(grader),
        report_(report) {}

  void Run() {
    struct stat st;
    if (stat(dir_.c_str(), &st) != 0 || !S_ISDIR(st.st_mode)) {
      report_.Problem(dir_, "not a directory");
      return;
    }
    // The result file is created beside the contestant's files, as a
    // temporary renamed into place.
    if (faccessat(AT_FDCWD, dir_.c_str(), W_OK | X_OK, AT_EACCESS) != 0) {
      // The test goes by the effective user, the one file creation is judged by, and needs write
      // and search permission together. Run goes on after this problem, so the files are still
      // checked.
      report_.Problem(dir_, std::string("this user may not create files here "
                                        "(") +
                                strerror(errno) +
                                "): the grading program cannot write its "
                                "result file and stops with exit status 5; "
                                "let the grading user write the directory "
                                "(chmod u+w, or chown it to that user)");
    }
    if (CheckProgram()) {
      // Worked out over all tests before the loop, because how one output is reported depends on
      // the others.
      bool every_output_lone = EveryOutputEndsLinesWithLineFeeds();
      for (int t = 1; t <= entry_.tests; ++t) {
        CheckTimeFile(t);
        CheckOutput(t, every_output_lone);
      }
    }
    CheckResultFiles();
  }

 private:
  std::string Where(const Opened& file) const { return prefix_ + file.name; }

  // A contestant's file of a test that is there but not the grading
  // program's to take (a symbolic link, not a regular file, more than one
  // link): true once the problem is reported. kind names the file ("a time
  // file").
  bool ReportedNotTaken(const Opened& file, const std::string& kind,
                        const TestWords& words) {
    if (file.link) {
      report_.Problem(Where(file),
                      "a symbolic link: " + words.missing + "; " + words.rerun);
      return true;
    }
    if (file.not_regular) {
      report_.Problem(Where(file), "not a regular file: " + words.missing +
                                       "; " + words.rerun);
      return true;
    }
    // st comes from lstat even when the open was refused, so a file with several links gets this
    // reason and not a bare errno text. Callers therefore ask here before they look at ok().
    if (file.st.st_nlink > 1) {
      report_.Problem(Where(file),
                      "has " + std::to_string(file.st.st_nlink) +
                          " links: the grading program counts " + kind +
                          " with more than one link as missing and gives " +
                          words.gives + "; " + words.rerun);
      return true;
    }
    return false;
  }

  // False when the grading program will judge no test here.
  bool CheckProgram() {
    Opened exe;
    OpenAsGrader(prefix_, entry_.name + ".exe", /*binary=*/true, &exe);
    const std::string missing =
        "the grading program counts it as missing, judges no test and "
        "gives test 1 " +
        Message(testlib::kNoProgramVerdict);
    if (exe.missing) {
      // Only a warning, since the contestant may have handed in nothing; the other failures below
      // are problems because a file is there but cannot be taken.
      report_.Warning(
          Where(exe),
          "missing: the grading program judges no test, and test 1 gets " +
              Message(testlib::kNoProgramVerdict) +
              "; if the contestant handed in a program, put it here as " +
              entry_.name + ".exe (the grading program only opens it)");
      return false;
    }
    if (exe.link) {
      report_.Problem(Where(exe), "a symbolic link: " + missing +
                                      "; put the contestant's program "
                                      "itself here, not a link");
      return false;
    }
    if (exe.not_regular) {
      report_.Problem(Where(exe), "not a regular file: " + missing +
                                      "; put the contestant's program here "
                                      "as a file");
      return false;
    }
    // A program still running exists all the same: it was handed in.
    if (!exe.ok() && exe.err != ETXTBSY) {
      report_.Problem(Where(exe),
                      Refused(exe.err, "reading and writing") + ": " + missing +
                          "; let the grading user write it (chmod u+w, or "
                          "chown it to that user)");
      return false;
    }
    return true;
  }

  void CheckTimeFile(int t) {
    const char suffix = testlib::kTestSuffixes[t - 1];
    Opened time;
    OpenAsGrader(prefix_, entry_.name + ".st" + suffix, /*binary=*/true, &time);
    const TestWords words = WordsOf(t, testlib::kNoTimeFileVerdict);
    const std::string write =
        "write the 8 bytes: shunt-gen --time-file "
        "TICKS STATUS > " +
        Where(time);
    if (time.missing) {
      report_.Problem(Where(time), "missing: the grading program gives " +
                                       words.gives + "; " + words.rerun +
                                       " (the runner writes a time file for "
                                       "every run)");
    } else if (ReportedNotTaken(time, "a time file", words)) {
      return;
    } else if (!time.ok()) {
      report_.Problem(Where(time),
                      Refused(time.err, "reading and writing") + ": " +
                          words.missing +
                          "; let the grading user write it (chmod u+w, or "
                          "chown it to that user)");
    } else if (time.st.st_size < 8) {
      report_.Problem(Where(time),
                      Count(time.st.st_size, "byte") +
                          ", not 8: the grading program stops at it with "
                          "exit status 100 and writes no result file for "
                          "this contestant; " +
                          write);
    } else if (time.st.st_size > 8) {
      unsigned char bytes[8];
      if (pread(time.fd, bytes, sizeof bytes, 0) != sizeof bytes) return;
      int32_t ticks = LittleEndian32(bytes);
      int32_t status = LittleEndian32(bytes + 4);
      // Ticks run at 91/5 a second, so 182 make 10 seconds. The cast comes first so that a large
      // count times 5 cannot overflow. The limit is compared with the unrounded value: 19 ticks
      // are shown as 1.0 but are 1.044 seconds, over a limit of 1.
      double seconds = static_cast<double>(ticks) * 5 / 91;
      char shown[64];
      snprintf(shown, sizeof shown, "%.1f", seconds);
      report_.Problem(
          Where(time),
          Count(time.st.st_size, "byte") +
              ", not 8: the grading program reads only the first 8, as " +
              std::to_string(ticks) + " ticks (" + shown + " seconds" +
              (seconds > entry_.time_limit ? ", over the time limit" : "") +
              ") and status " + std::to_string(status) + "; " + write);
    }
  }

  // True when at least one output ends a line with a line feed alone and
  // none ends one with CR LF: then the outputs did not pass the runner's
  // text mode, and no right answer among them would score.
  bool EveryOutputEndsLinesWithLineFeeds() {
    bool lone = false;
    for (int t = 1; t <= entry_.tests; ++t) {
      Opened out;
      OpenAsGrader(prefix_, entry_.name + ".ki" + testlib::kTestSuffixes[t - 1],
                   /*binary=*/false, &out);
      if (!out.ok()) continue;
      std::optional<LineEnds> ends = ReadLineEnds(out.fd, kRawLimit);
      if (!ends) continue;
      // One CR LF settles it: two outputs with lone line feeds and a third with a CR LF give
      // false. Outputs without a line end leave lone as it was, so if none has one the result is
      // also false.
      if (ends->crlf > 0) return false;
      lone = lone || ends->lone_lf > 0;
    }
    return lone;
  }

  void CheckOutput(int t, bool every_output_lone) {
    const char suffix = testlib::kTestSuffixes[t - 1];
    const std::string name = entry_.name + ".ki" + suffix;
    Opened out;
    OpenAsGrader(prefix_, name, /*binary=*/false, &out);
    const TestWords words = WordsOf(t, testlib::kNoOutputVerdict);
    // No output at all is the contestant's own: the runner writes one for
    // every answer.
    if (out.missing) return;
    if (ReportedNotTaken(out, "an output", words)) return;
    if (!out.ok()) {
      report_.Problem(Where(out), Refused(out.err, "reading") + ": " +
                                      words.missing +
                                      "; let the grading user read it (chmod "
                                      "u+r, or chown it to that user)");
      return;
    }
    if (grader_ == Grader::kCompare) return;
    std::optional<LineEnds> counted = ReadLineEnds(out.fd, kRawLimit);
    if (!counted || counted->lone_lf == 0) return;
    const LineEnds& ends = *counted;
    testlib::TextFile text;
    std::string first;
    // Reads the output once more through the grading program's own text reader, so the report
    // quotes the line as grading will see it.
    if (!testlib::OpenText(text, prefix_, name, /*contestant=*/true) ||
        !testlib::TryReadLine(text, &first))
      return;
    // A line feed inside the first line shows the mix-up directly: "B1\nK1\r\n" is read as one
    // line. If the first line is whole, the lone line feed comes later and the report gives its
    // line number.
    std::string read = first.find('\n') != std::string::npos
                           ? "the grading program reads " + Shown(first, 20) +
                                 " as the first line"
                           : "the grading program reads line " +
                                 std::to_string(ends.first_lone_line) +
                                 " and the one after it as one line";
    // A problem only when lone line feeds are the rule throughout; as soon as one output holds a
    // CR LF, even this one, it is a warning.
    if (every_output_lone) {
      report_.Problem(Where(out),
                      DescribeLineEnds(ends) +
                          ", as in every output here: " + read +
                          ", so no answer with a line end scores; run "
                          "the contestant's program again through the "
                          "runner's text mode (its default), or convert the "
                          "outputs (unix2dos)");
    } else {
      report_.Warning(Where(out), DescribeLineEnds(ends) + ": " + read +
                                      "; the runner's text mode (its "
                                      "default) would have written CR LF");
    }
  }

  void CheckResultFiles() {
    const std::string result = entry_.name + ".grd";
    const std::string upper = testlib::UpperAscii(result);
    std::vector<std::string> names;
    testlib::Fs().ListAt(testlib::kCurrentDir, prefix_.empty() ? "." : prefix_,
                         &names);
    // Directory order is not fixed, so the names are sorted to give the same report each time.
    std::sort(names.begin(), names.end());
    for (const std::string& name : names) {
      const std::string upper_name = testlib::UpperAscii(name);
      // With a result name of a.grd, A.GRD is reported here but a.grd itself is not. The next
      // branch takes that name in any case plus a dot and eight characters, such as
      // a.grd.0a1b2c3d; the eight are tested in the name as it stands, so capitals among them do
      // not match.
      if (upper_name == upper && name != result) {
        report_.Problem(prefix_ + name,
                        "a result file in another letter case than " + result +
                            ": removing " + result +
                            " before grading leaves it, so a failed run "
                            "would leave its verdict for the collector; "
                            "remove it before grading");
      } else if (upper_name.size() == upper.size() + 9 &&
                 upper_name.compare(0, upper.size() + 1, upper + ".") == 0 &&
                 name.find_first_not_of("abcdefghijklmnopqrstuvwxyz0123456789",
                                        upper.size() + 1) ==
                     std::string::npos) {
        report_.Warning(prefix_ + name,
                        "a temporary result file, left by a grading run that "
                        "was stopped while writing; nothing reads it, but "
                        "remove it");
      }
    }
  }

  const std::string dir_;
  const std::string prefix_;
  const TaskEntry& entry_;
  const std::optional<Grader> grader_;
  Report& report_;
};

}  // namespace

void CheckContestant(const std::string& dir, const TaskEntry& entry,
                     std::optional<Grader> grader, Report& report) {
  // Trailing slashes go, so "a//" becomes "a", but a lone "/" is kept.
  std::string shown = dir;
  while (shown.size() > 1 && shown.back() == '/') shown.pop_back();
  // The report may already hold findings from elsewhere, so only the difference counts: 3 problems
  // before and 5 after are 2 for this directory.
  const int problems = report.problems(), warnings = report.warnings();
  DirCheck(shown, entry, grader, report).Run();
  const int p = report.problems() - problems;
  const int w = report.warnings() - warnings;
  std::string summary;
  if (p > 0)
    summary = "not ready: " + Count(p, "problem") +
              (w > 0 ? ", " + Count(w, "warning") : "") +
              "; fix the problems before grading";
  else
    summary = "ready for grading" +
              (w > 0 ? " (" + Count(w, "warning") + ")" : std::string());
  printf("%s: %s\n", shown.c_str(), summary.c_str());
}

}  // namespace verify
