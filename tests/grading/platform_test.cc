// How the program meets Linux: its own path, names found ignoring letter
// case, which files count as opened, and exit statuses.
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

#include "tests/support/fault_file_system.h"
#include "tests/support/e2e.h"
#include "tests/support/layouts.h"
#include "tests/support/verdicts.h"

namespace {

using e2e::Crlf;
using e2e::Fixture;
using e2e::kOneCorrectResult;
using e2e::OneCorrectTest;
using e2e::TaskList;
using e2e::TimeFile;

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
      {"jury/verseny.dat", kLinkToFile, 0, "", kOneCorrectResult},
      {"jury/SHUNT.be1", kLinkToFile, 0, "", kOneCorrectResult},
      {"jury/SHUNT.ki1", kLinkToFile, 0, "", kOneCorrectResult},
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
      {"cont/SHUNT.ki1", "", kOneCorrectResult},
      {"jury/SHUNT.be1", "", kOneCorrectResult},
  };
  for (const auto& c : kCases) {
    Fixture f;
    OneCorrectTest(f);
    f.RunAsUser(65534, 65534);
    ASSERT_EQ(chmod(f.Path(c.file).c_str(), 0444), 0);
    e2e::Run run = f.Grade();
    if (e2e::CouldNotStart(run))
      GTEST_SKIP() << "uid 65534 cannot start " << SHUNT_BINARY;
    EXPECT_EQ(run.status, 0) << c.file;
    EXPECT_EQ(run.out, c.out) << c.file;
    EXPECT_EQ(f.Read("cont/SHUNT.grd"), c.result) << c.file;
  }
}

}  // namespace
