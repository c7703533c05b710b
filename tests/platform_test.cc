// How the program meets Linux: its own name and directory, names found
// ignoring letter case, which files count as opened, exit statuses, and a
// result file that is complete or absent.
#include "grading/platform.h"

#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

#include "grading/fault_file_system.h"
#include "tests/e2e.h"
#include "tests/verdicts.h"

namespace {

using e2e::Crlf;
using e2e::Fixture;
using e2e::TaskList;
using e2e::TimeFile;

const std::string kRight = "  1\r\n 1.1 HELYES\r\n12 \r\n";

// A task of one test the contestant got right in 12 ticks, its files named
// after task.
void OneCorrectTest(Fixture& f, const std::string& task = "SHUNT") {
  f.Write(
      {{"jury/verseny.dat", TaskList(task, "5", 1)},
       {"jury/" + task + ".be1", "3\r\n3 1 2\r\n"},
       {"jury/" + task + ".ki1", "B1\r\n"},
       {"cont/" + task + ".exe", ""},
       {"cont/" + task + ".st1", TimeFile(12)},
       {"cont/" + task + ".ki1", Crlf({"B1", "B2", "B3", "K2", "K3", "K1"})}});
}

// Sets PATH for one scope.
class ScopedPath {
 public:
  explicit ScopedPath(const char* value) {
    const char* old = getenv("PATH");
    had_ = old != nullptr;
    if (had_) old_ = old;
    if (value != nullptr)
      setenv("PATH", value, 1);
    else
      unsetenv("PATH");
  }
  ~ScopedPath() {
    if (had_)
      setenv("PATH", old_.c_str(), 1);
    else
      unsetenv("PATH");
  }

 private:
  bool had_;
  std::string old_;
};

// A run as another user that could not even start the program: the build
// lies where that user may not go.
bool CouldNotStart(const e2e::Run& run) {
  return run.status == 126 || run.status == 127;
}

std::string SelfExe() {
  char buf[4096];
  ssize_t n = readlink("/proc/self/exe", buf, sizeof buf);
  return n > 0 ? std::string(buf, static_cast<size_t>(n)) : "";
}

TEST(ProgramPath, SearchesPathLikeAShell) {
  Fixture f;
  f.Write("a/shunt", "");  // not executable: passed over
  f.MakeDir("b/shunt");    // a directory: passed over
  f.Write("c/shunt", "");
  chmod(f.Path("c/shunt").c_str(), 0755);
  f.Write("d/shunt", "");
  chmod(f.Path("d/shunt").c_str(), 0755);
  EXPECT_EQ(testlib::ProgramPath("/x/y/shunt"), "/x/y/shunt");
  EXPECT_EQ(testlib::ProgramPath("../jury/shunt"), "../jury/shunt");
  {
    std::string path = f.Path("a") + ":" + f.Path("b/") + ":" + f.Path("c") +
                       ":" + f.Path("d");
    ScopedPath scope(path.c_str());
    EXPECT_EQ(testlib::ProgramPath("shunt"), f.Path("c/shunt"));
  }
  {
    ScopedPath scope(f.Path("a").c_str());
    EXPECT_EQ(testlib::ProgramPath("shunt"), SelfExe());
  }
  {
    ScopedPath scope(nullptr);
    EXPECT_EQ(testlib::ProgramPath("shunt"), SelfExe());
  }
  EXPECT_EQ(testlib::ProgramPath(""), SelfExe());
  EXPECT_EQ(testlib::ProgramPath(nullptr), SelfExe());
  {
    // An empty element is the current directory.
    std::string path = f.Path("a") + "::" + f.Path("d");
    ScopedPath scope(path.c_str());
    char* cwd = getcwd(nullptr, 0);
    ASSERT_EQ(chdir(f.Path("c").c_str()), 0);
    std::string found = testlib::ProgramPath("shunt");
    ASSERT_EQ(chdir(cwd), 0);
    free(cwd);
    EXPECT_EQ(found, "./shunt");
  }
}

// The task's name comes from the name the program was started by (the
// link), not from the file it runs; an extension is dropped only when it is
// a "." and three bytes.
TEST(Platform, TaskNameFromProgramName) {
  // The longest name whose result file a directory can hold.
  const std::string longest(251, 'a');
  const struct {
    std::string link;
    std::string task;
  } kCases[] = {
      {"shunt", "SHUNT"},
      {"SHUNT.EXE", "SHUNT"},
      {"shunt.exe", "SHUNT"},
      {"Shunt.tar", "SHUNT"},
      {"shunt.x", "SHUNT.X"},
      {"shunt.ab", "SHUNT.AB"},
      {"shunt.e.x", "SHUNT"},
      {"x.shunt", "X.SHUNT"},
      {"ab\\cd.exe", "AB\\CD"},  // "\" is a byte of the name, no separator
      {"sh\xE1nt", "SH\xE1NT"},  // only ASCII letters change case
      {longest, std::string(251, 'A')},
  };
  for (const auto& c : kCases) {
    Fixture f;
    OneCorrectTest(f, c.task);
    e2e::Run run = f.Grade(c.link);
    EXPECT_EQ(run.status, 0) << c.link;
    EXPECT_EQ(run.out, "") << c.link;
    EXPECT_EQ(f.Read("cont/" + c.task + ".grd"), kRight) << c.link;
  }
}

// However argv[0] names the program, its directory is where the task list
// and the jury's files are found.
TEST(Platform, ProgramStartedThroughPathOrRelativePath) {
  const struct {
    const char* argv0;
    const char* path;  // PATH, with @ for the fixture's root
  } kCases[] = {
      {"shunt", "@/jury"},
      {"shunt", "@/nowhere:@/jury"},
      {"../jury/shunt", ""},
      {"shunt", "../jury"},  // a relative element, from the current directory
  };
  for (const auto& c : kCases) {
    Fixture f;
    OneCorrectTest(f);
    f.Symlink(SHUNT_BINARY, "jury/shunt");
    std::string path = e2e::ReplaceAll(c.path, "@", f.root());
    e2e::Run run = f.Exec(c.argv0, f.Path("jury/shunt"), "cont", path);
    EXPECT_EQ(run.status, 0) << c.argv0 << " " << path;
    EXPECT_EQ(run.out, "") << c.argv0 << " " << path;
    EXPECT_EQ(f.Read("cont/SHUNT.grd"), kRight) << c.argv0 << " " << path;
  }
}

TEST(FindEntry, LetterCase) {
  Fixture f;
  for (const char* name : {"Exact.txt", "exact.txt", "SHUNT.KI1", "shunt.ki1",
                           "Shunt.Ki1", "one.Be1",
                           "\xE1"
                           "b.txt"})
    f.Write(std::string("d/") + name, "");
  f.Symlink("nowhere", "d/dangling");
  f.Write("d/DANGLING", "");
  const std::string dir = f.Path("d/");
  const struct {
    const char* name;
    const char* entry;
  } kCases[] = {
      {"Exact.txt", "Exact.txt"},  // the exact name wins over the others
      {"exact.txt", "exact.txt"},
      {"EXACT.TXT", "Exact.txt"},  // else the first in byte order
      {"Shunt.ki1", "SHUNT.KI1"},
      {"ONE.BE1", "one.Be1"},
      {"one.be2", "one.be2"},  // no entry: the name itself
      {"\xC1"
       "b.txt",
       "\xC1"
       "b.txt"},                 // not an ASCII letter
      {"dangling", "dangling"},  // a dangling link is an entry all the same
  };
  for (const auto& c : kCases)
    EXPECT_EQ(testlib::FindEntry(dir, c.name), c.entry) << c.name;
}

// Which files count as opened: only regular ones, never after blocking,
// and no link at all among the contestant's.
TEST(OpenExisting, OnlyRegularFiles) {
  Fixture f;
  f.Write("d/file", "x");
  f.MakeDir("d/dir");
  f.MakeFifo("d/fifo");
  f.Symlink(f.Path("d/file"), "d/link");
  f.Symlink("/dev/zero", "d/zero");
  f.Symlink(f.Path("d/fifo"), "d/fifo-link");
  f.Symlink("missing", "d/dangling");
  const struct {
    const char* name;
    bool in_grading_dir;
    bool in_contestant_dir;
  } kCases[] = {
      {"file", true, true},        {"FILE", true, true},
      {"dir", false, false},       {"fifo", false, false},
      {"link", true, false},       {"zero", false, false},
      {"fifo-link", false, false}, {"dangling", false, false},
      {"none", false, false},
  };
  const std::string dir = f.Path("d/");
  for (const auto& c : kCases) {
    for (bool binary : {false, true}) {
      for (bool contestant : {false, true}) {
        std::string path;
        int fd = testlib::OpenExisting(dir, c.name,
                                       contestant ? testlib::Place::kContestant
                                                  : testlib::Place::kGradingDir,
                                       binary, &path);
        bool want = contestant ? c.in_contestant_dir : c.in_grading_dir;
        EXPECT_EQ(fd >= 0, want) << c.name << (binary ? " binary" : " text")
                                 << (contestant ? " contestant" : " jury");
        if (fd >= 0) close(fd);
      }
    }
  }
}

TEST(ExitStatusForErrno, Table) {
  for (const e2e::ErrnoStatus& c : e2e::kErrnoStatuses)
    EXPECT_EQ(testlib::ExitStatusForErrno(c.err), c.status)
        << "errno " << c.err;
}

// Files that are not regular, or that the contestant linked anywhere, count
// as missing; none of them may hang the run. The jury's own files may be
// links.
TEST(Platform, FilesThatAreNotRegular) {
  enum Kind { kFifo, kDirectory, kLinkToZero, kLinkToFile };
  const struct {
    const char* file;
    Kind kind;
    int status;
    std::string out;
    std::string result;
  } kCases[] = {
      {"cont/SHUNT.st1", kFifo, 0, "Testlib error: Time file not found\r\n",
       "  0\r\n 1.1 TEST ERROR: Time file not found\r\n-1 \r\n"},
      {"cont/SHUNT.st1", kDirectory, 0,
       "Testlib error: Time file not found\r\n",
       "  0\r\n 1.1 TEST ERROR: Time file not found\r\n-1 \r\n"},
      {"cont/SHUNT.st1", kLinkToZero, 0,
       "Testlib error: Time file not found\r\n",
       "  0\r\n 1.1 TEST ERROR: Time file not found\r\n-1 \r\n"},
      {"cont/SHUNT.st1", kLinkToFile, 0,
       "Testlib error: Time file not found\r\n",
       "  0\r\n 1.1 TEST ERROR: Time file not found\r\n-1 \r\n"},
      {"cont/SHUNT.ki1", kFifo, 0, "",
       "  0\r\n 1.1 " + std::string(verdicts::kNoOutput) + "\r\n12 \r\n"},
      {"cont/SHUNT.ki1", kDirectory, 0, "",
       "  0\r\n 1.1 " + std::string(verdicts::kNoOutput) + "\r\n12 \r\n"},
      {"cont/SHUNT.ki1", kLinkToZero, 0, "",
       "  0\r\n 1.1 " + std::string(verdicts::kNoOutput) + "\r\n12 \r\n"},
      // The jury's expected output handed in as the contestant's own.
      {"cont/SHUNT.ki1", kLinkToFile, 0, "",
       "  0\r\n 1.1 " + std::string(verdicts::kNoOutput) + "\r\n12 \r\n"},
      {"cont/SHUNT.exe", kFifo, 0, "",
       "  0\r\n 1.1 " + std::string(verdicts::kNoExe) + "\r\n-1 \r\n"},
      {"cont/SHUNT.exe", kDirectory, 0, "",
       "  0\r\n 1.1 " + std::string(verdicts::kNoExe) + "\r\n-1 \r\n"},
      {"cont/SHUNT.exe", kLinkToZero, 0, "",
       "  0\r\n 1.1 " + std::string(verdicts::kNoExe) + "\r\n-1 \r\n"},
      {"cont/SHUNT.exe", kLinkToFile, 0, "",
       "  0\r\n 1.1 " + std::string(verdicts::kNoExe) + "\r\n-1 \r\n"},
      {"jury/SHUNT.be1", kFifo, 0, "Testlib error:Test input not found\r\n",
       "  0\r\n 1.1 TEST ERROR: Test input not found\r\n12 \r\n"},
      {"jury/SHUNT.be1", kLinkToZero, 0,
       "Testlib error:Test input not found\r\n",
       "  0\r\n 1.1 TEST ERROR: Test input not found\r\n12 \r\n"},
      {"jury/SHUNT.ki1", kDirectory, 0,
       "Testlib error:Test outpout not found\r\n",
       "  0\r\n 1.1 TEST ERROR: Test output not found\r\n12 \r\n"},
      {"jury/SHUNT.ki1", kFifo, 0, "Testlib error:Test outpout not found\r\n",
       "  0\r\n 1.1 TEST ERROR: Test output not found\r\n12 \r\n"},
      {"jury/verseny.dat", kFifo, 1, "verseny.dat file does not exist\r\n",
       "<missing>"},
      // Links in the grading directory are the jury's and are followed.
      {"jury/verseny.dat", kLinkToFile, 0, "", kRight},
      {"jury/SHUNT.be1", kLinkToFile, 0, "", kRight},
      {"jury/SHUNT.ki1", kLinkToFile, 0, "", kRight},
  };
  for (const auto& c : kCases) {
    Fixture f;
    OneCorrectTest(f);
    // The file as it should be, kept elsewhere for a link to point to.
    std::string original = f.Read(c.file);
    std::string name = c.file + 5;
    f.Write("store/" + name, original);
    switch (c.kind) {
      case kFifo:
        f.MakeFifo(c.file);
        break;
      case kDirectory:
        unlink(f.Path(c.file).c_str());
        f.MakeDir(c.file);
        break;
      case kLinkToZero:
        f.Symlink("/dev/zero", c.file);
        break;
      case kLinkToFile:
        f.Symlink(std::string(c.file) == "cont/SHUNT.ki1"
                      ? f.Path("jury/SHUNT.ki1")
                      : f.Path("store/" + name),
                  c.file);
        break;
    }
    e2e::Run run = f.Grade("shunt", 10);
    std::string what = std::string(c.file) + " kind " + std::to_string(c.kind);
    ASSERT_FALSE(run.timed_out) << what;
    EXPECT_EQ(run.status, c.status) << what;
    EXPECT_EQ(run.out, c.out) << what;
    EXPECT_EQ(f.Read("cont/SHUNT.grd"), c.result) << what;
  }
}

// A binary file that may not be written cannot be opened with read and
// write access, and counts as missing; a text file only has to be readable.
// Root is never refused, so the runs give up root's privileges.
TEST(Platform, ReadOnlyFiles) {
  const struct {
    const char* file;
    std::string out;
    std::string result;
  } kCases[] = {
      {"cont/SHUNT.st1", "Testlib error: Time file not found\r\n",
       "  0\r\n 1.1 TEST ERROR: Time file not found\r\n-1 \r\n"},
      {"cont/SHUNT.exe", "",
       "  0\r\n 1.1 " + std::string(verdicts::kNoExe) + "\r\n-1 \r\n"},
      {"cont/SHUNT.ki1", "", kRight},
      {"jury/SHUNT.be1", "", kRight},
  };
  for (const auto& c : kCases) {
    Fixture f;
    OneCorrectTest(f);
    f.RunAsUser(65534, 65534);
    ASSERT_EQ(chmod(f.Path(c.file).c_str(), 0444), 0);
    e2e::Run run = f.Grade();
    if (CouldNotStart(run))
      GTEST_SKIP() << "uid 65534 cannot start " << SHUNT_BINARY;
    EXPECT_EQ(run.status, 0) << c.file;
    EXPECT_EQ(run.out, c.out) << c.file;
    EXPECT_EQ(f.Read("cont/SHUNT.grd"), c.result) << c.file;
  }
}

// A directory where the result file belongs, or one that may not be
// written: the run stops with the error's status and leaves nothing.
TEST(ResultFile, CannotBeCreated) {
  {
    Fixture f;
    OneCorrectTest(f);
    f.MakeDir("cont/SHUNT.grd");
    e2e::Run run = f.Grade();
    EXPECT_EQ(run.status, 5);
    EXPECT_EQ(run.out, "Runtime error 005 at creating SHUNT.grd\r\n");
    EXPECT_EQ(f.List("cont/SHUNT.grd"), std::vector<std::string>());
    EXPECT_EQ(f.List("cont"),
              (std::vector<std::string>{"SHUNT.exe", "SHUNT.grd", "SHUNT.ki1",
                                        "SHUNT.st1"}));
  }
  {
    Fixture f;
    OneCorrectTest(f);
    f.RunAsUser(65534, 65534);
    ASSERT_EQ(chmod(f.Path("cont").c_str(), 0555), 0);
    e2e::Run run = f.Grade();
    if (CouldNotStart(run))
      GTEST_SKIP() << "uid 65534 cannot start " << SHUNT_BINARY;
    EXPECT_EQ(run.status, 5);
    EXPECT_EQ(run.out, "Runtime error 005 at creating SHUNT.grd\r\n");
    EXPECT_EQ(f.List("cont"), (std::vector<std::string>{
                                  "SHUNT.exe", "SHUNT.ki1", "SHUNT.st1"}));
  }
}

// Whatever holds the result file's name is replaced: an entry in another
// letter case (so no second result file appears), a link (never written
// through), an old file of other permissions.
TEST(ResultFile, ReplacesWhatHoldsItsName) {
  const std::vector<std::string> kInputs = {"SHUNT.exe", "SHUNT.ki1",
                                            "SHUNT.st1"};
  auto with = [&kInputs](const std::string& result) {
    std::vector<std::string> names = kInputs;
    names.push_back(result);
    std::sort(names.begin(), names.end());
    return names;
  };
  {
    Fixture f;
    OneCorrectTest(f);
    f.Write("cont/shunt.GRD", "old\r\n");
    EXPECT_EQ(f.Grade().status, 0);
    EXPECT_EQ(f.Read("cont/shunt.GRD"), kRight);
    EXPECT_EQ(f.List("cont"), with("shunt.GRD"));
  }
  {
    // The entry "shunt" names the result shunt.grd; the upper-case one
    // already there is the one replaced.
    Fixture f;
    OneCorrectTest(f);
    f.Write("jury/verseny.dat", TaskList("shunt", "5", 1));
    f.Write("cont/SHUNT.grd", "old\r\n");
    EXPECT_EQ(f.Grade().status, 0);
    EXPECT_EQ(f.Read("cont/SHUNT.grd"), kRight);
    EXPECT_EQ(f.List("cont"), with("SHUNT.grd"));
  }
  for (const char* target : {"jury/target.txt", "missing.txt"}) {
    Fixture f;
    OneCorrectTest(f);
    f.Write("jury/target.txt", "jury's\r\n");
    f.Symlink(f.Path(target), "cont/SHUNT.grd");
    EXPECT_EQ(f.Grade().status, 0) << target;
    struct stat st;
    ASSERT_EQ(lstat(f.Path("cont/SHUNT.grd").c_str(), &st), 0);
    EXPECT_TRUE(S_ISREG(st.st_mode)) << target;
    EXPECT_EQ(f.Read("cont/SHUNT.grd"), kRight) << target;
    EXPECT_EQ(f.Read("jury/target.txt"), "jury's\r\n") << target;
    EXPECT_FALSE(f.Exists("missing.txt")) << target;
    EXPECT_EQ(f.List("cont"), with("SHUNT.grd")) << target;
  }
}

// A new result file's permissions are those of any new file: 0666 less
// the umask, whatever an earlier one had.
TEST(ResultFile, PermissionsFollowTheUmask) {
  for (mode_t mask : {022, 027, 0, 077}) {
    Fixture f;
    OneCorrectTest(f);
    f.Write("cont/SHUNT.grd", "old\r\n");
    chmod(f.Path("cont/SHUNT.grd").c_str(), 0600);
    mode_t old_mask = umask(mask);
    e2e::Run run = f.Grade();
    umask(old_mask);
    EXPECT_EQ(run.status, 0);
    struct stat st;
    ASSERT_EQ(stat(f.Path("cont/SHUNT.grd").c_str(), &st), 0);
    EXPECT_EQ(st.st_mode & 07777, 0666 & ~mask) << "umask " << mask;
  }
}

// A failure while the result file is written leaves no result file: not a
// partial one, not the temporary, and not an earlier run's verdict.
TEST(ResultFile, FailureLeavesNoResult) {
  using Op = testlib::FaultFileSystem::Op;
  const struct {
    Op op;
    int err;
    int status;
    const char* place;
  } kCases[] = {
      {Op::kOpen, EMFILE, 4, "creating"},
      {Op::kOpen, EACCES, 5, "creating"},
      {Op::kWrite, 0, 101, "writing"},  // a short write: the disk is full
      {Op::kWrite, ENOSPC, 101, "writing"},
      {Op::kWrite, EDQUOT, 101, "writing"},
      {Op::kWrite, EIO, 162, "writing"},
      {Op::kSync, EIO, 162, "writing"},
      {Op::kClose, EIO, 162, "closing"},
      {Op::kRename, EROFS, 150, "creating"},
  };
  for (const auto& c : kCases) {
    Fixture f;
    OneCorrectTest(f);
    f.Write("cont/SHUNT.grd", "old\r\n");
    testlib::FaultFileSystem fs;
    fs.Fail(c.op, ".grd", 1, c.err);
    e2e::Run run = f.GradeInProcess(nullptr, &fs);
    std::string what = std::string(c.place) + " errno " + std::to_string(c.err);
    EXPECT_EQ(run.status, c.status) << what;
    char code[8];
    snprintf(code, sizeof code, "%03d", c.status);
    EXPECT_EQ(run.out, std::string("Runtime error ") + code + " at " + c.place +
                           " SHUNT.grd\r\n")
        << what;
    EXPECT_EQ(f.List("cont"),
              (std::vector<std::string>{"SHUNT.exe", "SHUNT.ki1", "SHUNT.st1"}))
        << what;
  }
}

// The in-process run the fault cases rely on ends like the program's own.
TEST(ResultFile, InProcessRunMatchesTheProgram) {
  Fixture f;
  OneCorrectTest(f);
  e2e::Run run = f.GradeInProcess();
  EXPECT_EQ(run.status, 0);
  EXPECT_EQ(run.out, "");
  EXPECT_EQ(f.Read("cont/SHUNT.grd"), kRight);
  EXPECT_EQ(f.List("cont"),
            (std::vector<std::string>{"SHUNT.exe", "SHUNT.grd", "SHUNT.ki1",
                                      "SHUNT.st1"}));
}

}  // namespace
