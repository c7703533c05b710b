// The result file: its layout, whatever holds its name replaced, the
// permissions of a new file, and, when it cannot be written or published,
// no result file at all (not a partial one, not the temporary, not the
// earlier run's).

#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <ostream>
#include <string>
#include <vector>

#include "grading/task_record.h"
#include "grading/testlib.h"
#include "tests/support/e2e.h"
#include "tests/support/fault_file_system.h"
#include "tests/support/layouts.h"
#include "tests/support/verdicts.h"

namespace {

using e2e::CorrectTests;
using e2e::CorrectTestsResult;
using e2e::Fixture;
using e2e::kEarlierResult;
using e2e::kOneCorrectResult;
using e2e::OneCorrectTest;
using e2e::TaskList;
using e2e::TimeFile;
using e2e::WithEarlierResult;
using testlib::FaultFileSystem;
using Op = FaultFileSystem::Op;

// The largest task fits: 20 tests of 5 rows, all unscored here since the
// program file is missing.
TEST(ResultFile, TwentyTestsOfFiveRows) {
  Fixture f;
  f.Write("jury/verseny.dat", TaskList("SHUNT", "5", 20, 5));
  e2e::Run run = f.Grade();
  EXPECT_EQ(run.status, 0);
  std::string want;
  for (int i = 1; i <= 5; ++i) {
    for (int j = 1; j <= 20; ++j) want += "  0";
    want += "\r\n";
  }
  for (int j = 1; j <= 20; ++j) {
    for (int i = 1; i <= 5; ++i) {
      want += (j < 10 ? " " : "") + std::to_string(j) + "." +
              std::to_string(i) + " ";
      if (i == 1 && j == 1) want += verdicts::kNoExe;
      want += "\r\n";
    }
  }
  for (int j = 1; j <= 20; ++j) want += "-1 ";
  want += "\r\n";
  EXPECT_EQ(f.Read("cont/SHUNT.grd"), want);
}

// Verdicts the shunting check never gives, set through the library's own
// calls: negative and wide points, long messages, rows beyond the task's,
// raw bytes, and the message line of a two-digit test.
TEST(ResultFile, Layout) {
  Fixture f;
  f.Write("jury/verseny.dat", TaskList("SHUNT", "10", 10));
  f.Write("cont/SHUNT.exe", "");
  for (int t = 1; t <= 10; ++t) {
    std::string s(1, "123456789a"[t - 1]);
    f.Write({{"jury/SHUNT.be" + s, "0\r\n"},
             {"jury/SHUNT.ki" + s, "\r\n"},
             {"cont/SHUNT.ki" + s, ""},
             {"cont/SHUNT.st" + s, TimeFile(t * 10, t == 5 ? -1 : 0)}});
  }
  const std::string hundred = std::string(50, 'a') + std::string(50, 'b');
  e2e::Run run = f.GradeInProcess([&hundred] {
    switch (testlib::CurrentTest) {
      case 1:
        testlib::SetPoints(1, -5);
        testlib::SetMessage(1, hundred);
        break;
      case 2:
        testlib::SetPoints(1, 1234);
        testlib::SetMessage(1, std::string(80, 'c'));
        // Row 2 is beyond the task's rows: kept, never written.
        testlib::SetPoints(2, 7);
        testlib::SetMessage(2, "beyond");
        break;
      case 3:
        testlib::SetMessage(1, "\xE1\xA0\x82\xFB\r\n\x1A");
        break;
      case 10:
        testlib::SetPoints(1, 1);
        testlib::SetMessage(1, "ten");
        break;
    }
  });
  EXPECT_EQ(run.status, 0);
  EXPECT_EQ(run.out, "");
  EXPECT_EQ(f.Read("cont/SHUNT.grd"),
            " -51234  0  0  0  0  0  0  0  1\r\n"
            " 1.1 " +
                hundred.substr(0, 80) +
                "\r\n"
                " 2.1 " +
                std::string(80, 'c') +
                "\r\n"
                " 3.1 \xE1\xA0\x82\xFB\r\n\x1A\r\n"
                " 4.1 \r\n 5.1 \r\n 6.1 \r\n 7.1 \r\n 8.1 \r\n 9.1 \r\n"
                "10.1 ten\r\n"
                "10 20 30 40 999 60 70 80 90 100 \r\n");
}

// A failure while the result file is written or published. A result of one
// test fits in one 128-byte block, written when the file is closed; one of
// 20 tests takes several, the last partly filled.
struct WriteFailure {
  const char* name;  // the case's name in the test's
  int tests;         // 1 or 20
  Op op;
  const char* path;  // a part of the path, or the whole path when exact
  bool exact;
  int nth;  // the failing call, from 1; 0: the write at closing
  int err;  // 0 with kWrite: a short write
  int status;
  const char* place;  // the diagnostic's operation
};

constexpr WriteFailure kWriteFailures[] = {
    {"OneBlockOpenTooManyFiles", 1, Op::kOpen, ".grd", false, 1, EMFILE, 4,
     "creating"},
    {"OneBlockOpenAccessDenied", 1, Op::kOpen, ".grd", false, 1, EACCES, 5,
     "creating"},
    {"OneBlockShortWrite", 1, Op::kWrite, ".grd", false, 1, 0, 101, "writing"},
    {"OneBlockFullDisk", 1, Op::kWrite, ".grd", false, 1, ENOSPC, 101,
     "writing"},
    {"OneBlockQuota", 1, Op::kWrite, ".grd", false, 1, EDQUOT, 101, "writing"},
    {"OneBlockDeviceFailure", 1, Op::kWrite, ".grd", false, 1, EIO, 162,
     "writing"},
    {"OneBlockFailedFileSync", 1, Op::kSync, ".grd", false, 1, EIO, 162,
     "writing"},
    {"OneBlockDeviceFailureInClose", 1, Op::kClose, ".grd", false, 1, EIO, 162,
     "closing"},
    {"ReadOnlyFileSystemAtRename", 1, Op::kRename, ".grd", false, 1, EROFS, 150,
     "creating"},
    {"ShortBlockWrite", 20, Op::kWrite, ".grd", false, 1, 0, 101, "writing"},
    {"FullDiskAtABlock", 20, Op::kWrite, ".grd", false, 2, ENOSPC, 101,
     "writing"},
    {"ShortWriteAtClosing", 20, Op::kWrite, ".grd", false, 0, 0, 101,
     "writing"},
    {"FullDiskAtClosing", 20, Op::kWrite, ".grd", false, 0, ENOSPC, 101,
     "writing"},
    {"QuotaAtClosing", 20, Op::kWrite, ".grd", false, 0, EDQUOT, 101,
     "writing"},
    {"FullDiskInClose", 20, Op::kClose, ".grd", false, 1, ENOSPC, 101,
     "closing"},
    {"DeviceFailureInClose", 20, Op::kClose, ".grd", false, 1, EIO, 162,
     "closing"},
    {"FailedFileSync", 20, Op::kSync, ".grd", false, 1, EIO, 162, "writing"},
    {"ReadOnlyFileSystem", 20, Op::kOpen, ".grd", false, 1, EROFS, 150,
     "creating"},
    {"FailedRename", 20, Op::kRename, "SHUNT.grd", true, 1, EIO, 162,
     "creating"},
    {"FullDiskAtRename", 20, Op::kRename, "SHUNT.grd", true, 1, ENOSPC, 101,
     "creating"},
};

void PrintTo(const WriteFailure& c, std::ostream* os) { *os << c.name; }

class FailureLeavesNoResult : public testing::TestWithParam<WriteFailure> {};

TEST_P(FailureLeavesNoResult, StopsWithTheErrnosStatus) {
  const WriteFailure& c = GetParam();
  const size_t size = CorrectTestsResult(c.tests).size();
  // The 20 tests' result must end in a partly filled block for the cases
  // at closing to mean what they say.
  if (c.tests == 20) {
    ASSERT_GT(size, 2 * 128u);
    ASSERT_NE(size % 128, 0u);
  }
  const int nth = c.nth != 0 ? c.nth : static_cast<int>((size + 127) / 128);
  Fixture f;
  const std::vector<std::string> inputs = CorrectTests(f, c.tests);
  FaultFileSystem faults;
  if (c.exact)
    faults.FailExactly(c.op, c.path, nth, c.err);
  else
    faults.Fail(c.op, c.path, nth, c.err);
  e2e::Run run = f.GradeInProcess(nullptr, &faults);
  EXPECT_EQ(run.status, c.status);
  char code[8];
  snprintf(code, sizeof code, "%03d", c.status);
  EXPECT_EQ(run.out, std::string("Runtime error ") + code + " at " + c.place +
                         " SHUNT.grd\r\n");
  EXPECT_EQ(f.List("cont"), inputs);
}

INSTANTIATE_TEST_SUITE_P(ResultFile, FailureLeavesNoResult,
                         testing::ValuesIn(kWriteFailures),
                         [](const testing::TestParamInfo<WriteFailure>& info) {
                           return std::string(info.param.name);
                         });

// What takes the result file's place when it cannot be created: a
// directory of its name, or a contestant's directory that may not be
// written (seen only by a user other than root).
struct CreateFailure {
  const char* name;
  bool directory_in_place;  // else the directory is read-only
};

constexpr CreateFailure kCreateFailures[] = {
    {"DirectoryInPlaceOfTheResultFile", true},
    {"ContestantDirectoryNotWritable", false},
};

void PrintTo(const CreateFailure& c, std::ostream* os) { *os << c.name; }

class CannotBeCreated : public testing::TestWithParam<CreateFailure> {};

// The run stops with the error's status and leaves nothing beside what was
// there: no temporary, and a directory in the way stays as it was.
TEST_P(CannotBeCreated, StopsAndLeavesNothing) {
  const CreateFailure& c = GetParam();
  Fixture f;
  OneCorrectTest(f);
  std::vector<std::string> left = {"SHUNT.exe", "SHUNT.ki1", "SHUNT.st1"};
  if (c.directory_in_place) {
    f.MakeDir("cont/SHUNT.grd");
    left = WithEarlierResult(left);
  } else {
    f.RunAsUser(65534, 65534);
    ASSERT_EQ(chmod(f.Path("cont").c_str(), 0555), 0);
  }
  e2e::Run run = f.Grade();
  if (e2e::CouldNotStart(run))
    GTEST_SKIP() << "uid 65534 cannot start " << SHUNT_BINARY;
  EXPECT_EQ(run.status, 5);
  EXPECT_EQ(run.out, "Runtime error 005 at creating SHUNT.grd\r\n");
  EXPECT_EQ(f.List("cont"), left);
  if (c.directory_in_place) {
    EXPECT_EQ(f.List("cont/SHUNT.grd"), std::vector<std::string>());
  }
}

INSTANTIATE_TEST_SUITE_P(ResultFile, CannotBeCreated,
                         testing::ValuesIn(kCreateFailures),
                         [](const testing::TestParamInfo<CreateFailure>& info) {
                           return std::string(info.param.name);
                         });

// Once the result is in place, a failed sync of its directory is reported
// (the rename may not survive a crash) but never takes the result back. A
// directory that cannot be opened for its sync stops the run before the
// result is published (result_publication_test).
TEST(ResultFile, FailedDirectorySyncKeepsThePublishedResult) {
  const struct {
    const char* what;
    Op op;
    int err;
    const char* status;
  } kCases[] = {
      {"failed directory sync", Op::kSync, EIO, "162"},
  };
  e2e::Fixture f;
  const std::vector<std::string> inputs = CorrectTests(f, 20);
  for (const auto& c : kCases) {
    SCOPED_TRACE(c.what);
    f.Write("cont/SHUNT.grd", kEarlierResult);
    FaultFileSystem faults;
    faults.FailExactly(c.op, ".", 1, c.err);
    e2e::Run run = f.GradeInProcess(nullptr, &faults);
    EXPECT_EQ(run.status, atoi(c.status));
    EXPECT_EQ(run.out, std::string("Runtime error ") + c.status +
                           " at creating SHUNT.grd\r\n");
    EXPECT_EQ(f.Read("cont/SHUNT.grd"), CorrectTestsResult(20));
    EXPECT_EQ(f.List("cont"), WithEarlierResult(inputs));
  }
}

// A file system that cannot sync a directory publishes the result anyway.
TEST(ResultFile, DirectorySyncNotSupportedStillPublishes) {
  e2e::Fixture f;
  const std::vector<std::string> inputs = CorrectTests(f, 20);
  for (int err : {EINVAL, ENOTSUP}) {
    SCOPED_TRACE(strerror(err));
    f.Write("cont/SHUNT.grd", kEarlierResult);
    FaultFileSystem faults;
    faults.FailExactly(Op::kSync, ".", 1, err);
    e2e::Run run = f.GradeInProcess(nullptr, &faults);
    EXPECT_EQ(run.status, 0);
    EXPECT_EQ(run.out, "");
    EXPECT_EQ(f.Read("cont/SHUNT.grd"), CorrectTestsResult(20));
    EXPECT_EQ(f.List("cont"), WithEarlierResult(inputs));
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
    EXPECT_EQ(f.Read("cont/shunt.GRD"), kOneCorrectResult);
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
    EXPECT_EQ(f.Read("cont/SHUNT.grd"), kOneCorrectResult);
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
    EXPECT_EQ(f.Read("cont/SHUNT.grd"), kOneCorrectResult) << target;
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

// The in-process run the fault cases rely on ends like the program's own.
TEST(ResultFile, InProcessRunMatchesTheProgram) {
  Fixture f;
  OneCorrectTest(f);
  e2e::Run run = f.GradeInProcess();
  EXPECT_EQ(run.status, 0);
  EXPECT_EQ(run.out, "");
  EXPECT_EQ(f.Read("cont/SHUNT.grd"), kOneCorrectResult);
  EXPECT_EQ(f.List("cont"),
            (std::vector<std::string>{"SHUNT.exe", "SHUNT.grd", "SHUNT.ki1",
                                      "SHUNT.st1"}));
}

}  // namespace
