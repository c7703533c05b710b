// Which files count as opened: only regular ones, never after blocking, no
// link among the contestant's, and what a refused open means.
#include "grading/open_policy.h"

#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <string>
#include <vector>

#include "tests/support/e2e.h"
#include "tests/support/layouts.h"
#include "tests/support/verdicts.h"

namespace {

using e2e::Fixture;
using e2e::kOneCorrectResult;
using e2e::OneCorrectTest;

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

// Files that are not regular, or that the contestant linked anywhere, count
// as missing; none of them may hang the run. The jury's own files may be
// links.
TEST(OpenPolicy, FilesThatAreNotRegular) {
  enum Kind { kFifo, kDirectory, kLinkToZero, kLinkToFile };
  const std::vector<Kind> all_kinds = {kFifo, kDirectory, kLinkToZero,
                                       kLinkToFile};
  const struct {
    const char* file;
    std::vector<Kind> kinds;  // each made in a run of its own
    int status;
    std::string out;
    std::string result;
  } kCases[] = {
      {"cont/SHUNT.st1", all_kinds, 0, "Testlib error: Time file not found\r\n",
       "  0\r\n 1.1 TEST ERROR: Time file not found\r\n-1 \r\n"},
      // A link to a file: the jury's expected output handed in as the
      // contestant's own.
      {"cont/SHUNT.ki1", all_kinds, 0, "",
       "  0\r\n 1.1 " + std::string(verdicts::kNoOutput) + "\r\n12 \r\n"},
      {"cont/SHUNT.exe", all_kinds, 0, "",
       "  0\r\n 1.1 " + std::string(verdicts::kNoExe) + "\r\n-1 \r\n"},
      {"jury/SHUNT.be1",
       {kFifo, kLinkToZero},
       0,
       "Testlib error:Test input not found\r\n",
       "  0\r\n 1.1 TEST ERROR: Test input not found\r\n12 \r\n"},
      {"jury/SHUNT.ki1",
       {kDirectory, kFifo},
       0,
       "Testlib error:Test outpout not found\r\n",
       "  0\r\n 1.1 TEST ERROR: Test output not found\r\n12 \r\n"},
      {"jury/verseny.dat",
       {kFifo},
       1,
       "verseny.dat file does not exist\r\n",
       "<missing>"},
      // Links in the grading directory are the jury's and are followed.
      {"jury/verseny.dat", {kLinkToFile}, 0, "", kOneCorrectResult},
      {"jury/SHUNT.be1", {kLinkToFile}, 0, "", kOneCorrectResult},
      {"jury/SHUNT.ki1", {kLinkToFile}, 0, "", kOneCorrectResult},
  };
  for (const auto& c : kCases) {
    for (Kind kind : c.kinds) {
      Fixture f;
      OneCorrectTest(f);
      // The file as it should be, kept elsewhere for a link to point to.
      std::string original = f.Read(c.file);
      std::string name = c.file + 5;
      f.Write("store/" + name, original);
      switch (kind) {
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
      std::string what = std::string(c.file) + " kind " + std::to_string(kind);
      ASSERT_FALSE(run.timed_out) << what;
      EXPECT_EQ(run.status, c.status) << what;
      EXPECT_EQ(run.out, c.out) << what;
      EXPECT_EQ(f.Read("cont/SHUNT.grd"), c.result) << what;
    }
  }
}

// A binary file that may not be written cannot be opened with read and
// write access, and counts as missing; a text file only has to be readable.
// Root is never refused, so the runs give up root's privileges.
TEST(OpenPolicy, ReadOnlyFiles) {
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
