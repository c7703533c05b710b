// How the result file is published, seen from under the library: created
// exclusively under a name nobody could take first, synced before it is
// closed, closed before it is renamed into place, and its directory opened
// before the rename and synced after, through the file system when the
// directory may not be read.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <map>
#include <string>
#include <vector>

#include "tests/support/contests.h"
#include "tests/support/e2e.h"
#include "tests/support/fault_file_system.h"
#include "tests/support/files.h"
#include "tests/support/processes.h"

namespace {

using testlib::FaultFileSystem;

// Writes one line to log for every call on the result file, its temporary
// and the directory; the run happens in a child, so the log is a file.
// Random gives all zeros, then all ones, and so on: the temporary's name
// is known in advance.
class Recorder : public FaultFileSystem {
 public:
  explicit Recorder(std::string log) : log_(std::move(log)) {}

  int OpenAt(int dir, const std::string& name, int flags,
             unsigned mode) override {
    int fd = FaultFileSystem::OpenAt(dir, name, flags, mode);
    if (Watched(name)) {
      std::string how = (flags & O_CREAT) ? "create" : "open";
      if (flags & O_EXCL) how += " excl";
      if (flags & O_NOFOLLOW) how += " nofollow";
      Log(how + " " + name + (fd < 0 ? std::string(" ") + strerror(-fd) : ""));
      if (fd >= 0) names_[fd] = name;
    }
    return fd;
  }
  long Write(int fd, const void* buf, size_t size) override {
    if (names_.count(fd)) Log("write " + names_[fd]);
    return FaultFileSystem::Write(fd, buf, size);
  }
  int Sync(int fd) override {
    if (names_.count(fd)) Log("sync " + names_[fd]);
    return FaultFileSystem::Sync(fd);
  }
  int SyncFileSystem(int fd) override {
    Log("syncfs " + (names_.count(fd) ? names_[fd] : std::string("?")));
    return FaultFileSystem::SyncFileSystem(fd);
  }
  int Close(int fd) override {
    if (names_.count(fd)) {
      Log("close " + names_[fd]);
      names_.erase(fd);
    }
    return FaultFileSystem::Close(fd);
  }
  int Rename(const std::string& from, const std::string& to) override {
    Log("rename " + from + " " + to);
    return FaultFileSystem::Rename(from, to);
  }
  void Random(void* buf, size_t size) override {
    memset(buf, static_cast<int>(calls_++), size);
  }

 private:
  static bool Watched(const std::string& name) {
    return name == "." || name.find(".grd") != std::string::npos;
  }
  void Log(const std::string& line) {
    int fd = open(log_.c_str(), O_WRONLY | O_CREAT | O_APPEND, 0666);
    std::string text = line + "\n";
    if (fd >= 0 && write(fd, text.data(), text.size()) < 0) {
    }
    if (fd >= 0) close(fd);
  }

  std::string log_;
  std::map<int, std::string> names_;
  unsigned calls_ = 0;
};

// The writes of the result's blocks, one line each.
std::string Writes(const std::string& name, size_t bytes) {
  std::string lines;
  for (size_t i = 0; i < (bytes + 127) / 128; ++i)
    lines += "write " + name + "\n";
  return lines;
}

// The temporary is created exclusively (a name already taken, even by a
// plain file, is never opened: the next name is tried), written, synced,
// closed, and only then renamed; the directory is opened before the rename
// (a failure to open it stops the run before anything is published) and
// synced after.
TEST(ResultPublication, ExclusiveThenSyncedThenClosedThenRenamed) {
  e2e::Fixture f;
  const std::vector<std::string> inputs = contests::LayOut(f, 2);
  // The first name the run will draw, taken already.
  f.Write("cont/SHUNT.grd.aaaaaaaa", "someone else's file\r\n");
  Recorder recorder(f.Path("log"));
  processes::Outcome run = processes::GradeInChild(
      f.Path("jury/SHUNT"), f.Path("cont"), recorder, f.Path("stdout"));
  EXPECT_EQ(run.status, 0);
  EXPECT_EQ(run.out, "");
  const std::string result = contests::AllRight(2);
  EXPECT_EQ(f.Read("cont/SHUNT.grd"), result);
  EXPECT_EQ(f.Read("cont/SHUNT.grd.aaaaaaaa"), "someone else's file\r\n");
  const std::string temp = "SHUNT.grd.bbbbbbbb";
  EXPECT_EQ(f.Read("log"),
            "create excl nofollow SHUNT.grd.aaaaaaaa File exists\n"
            "create excl nofollow " +
                temp + "\n" + Writes(temp, result.size()) + "sync " + temp +
                "\nclose " + temp + "\nopen .\nrename " + temp +
                " SHUNT.grd\nsync .\n"
                "close .\n");
}

// 11, from under the library: the directory may not be opened to be
// synced (a directory that may be written and searched but not read), so
// its file system is synced through the result file, opened as the
// temporary before the rename, and the result stays.
TEST(ResultPublication, UnreadableDirectorySyncedThroughItsFileSystem) {
  e2e::Fixture f;
  contests::LayOut(f, 2);
  Recorder recorder(f.Path("log"));
  recorder.FailExactly(FaultFileSystem::Op::kOpen, ".", 1, EACCES);
  processes::Outcome run = processes::GradeInChild(
      f.Path("jury/SHUNT"), f.Path("cont"), recorder, f.Path("stdout"));
  EXPECT_EQ(run.status, 0);
  EXPECT_EQ(run.out, "");
  EXPECT_EQ(f.Read("cont/SHUNT.grd"), contests::AllRight(2));
  const std::string log = f.Read("log");
  EXPECT_NE(log.find("close SHUNT.grd.aaaaaaaa\n"
                     "open . Permission denied\n"
                     "open nofollow SHUNT.grd.aaaaaaaa\n"
                     "rename SHUNT.grd.aaaaaaaa SHUNT.grd\n"
                     "syncfs SHUNT.grd.aaaaaaaa\n"
                     "close SHUNT.grd.aaaaaaaa\n"),
            std::string::npos)
      << log;
}

// The directory cannot be opened to be synced, for any reason but a
// refused read, or it may not be read and the temporary cannot be opened
// to sync its file system: the run stops before the rename, with the
// errno's status, and leaves neither the temporary nor a result. Before,
// the result was published first and the run stopped after it.
TEST(ResultPublication, NothingToSyncThroughStopsBeforePublishing) {
  using Op = FaultFileSystem::Op;
  const struct {
    const char* what;
    int directory_err;  // the open of the directory
    int reopen_err;     // the temporary's opens for syncfs; 0: they work
    int status;
  } kCases[] = {
      {"out of descriptors", EMFILE, 0, 4},
      {"device failure", EIO, 0, 162},
      {"directory gone", ENOENT, 0, 2},
      {"unreadable, temporary not reopened", EACCES, EMFILE, 4},
      {"unreadable, temporary refused", EPERM, EACCES, 5},
  };
  for (const auto& c : kCases) {
    SCOPED_TRACE(c.what);
    e2e::Fixture f;
    const std::vector<std::string> names = contests::LayOut(f, 2);
    f.Write("cont/SHUNT.grd", contests::kOldResult);
    Recorder recorder(f.Path("log"));
    recorder.FailExactly(Op::kOpen, ".", 1, c.directory_err);
    if (c.reopen_err != 0)
      recorder.FailFrom(Op::kOpen, ".grd.", 2, c.reopen_err);
    processes::Outcome run = processes::GradeInChild(
        f.Path("jury/SHUNT"), f.Path("cont"), recorder, f.Path("stdout"));
    EXPECT_EQ(run.status, c.status);
    char code[8];
    snprintf(code, sizeof code, "%03d", c.status);
    EXPECT_EQ(run.out, std::string("Runtime error ") + code +
                           " at creating SHUNT.grd\r\n");
    // No stale verdict either: the earlier result goes with the failure.
    EXPECT_EQ(contests::Names(f.Path("cont")), names);
    const std::string log = f.Read("log");
    EXPECT_EQ(log.find("rename"), std::string::npos) << log;
  }
}

}  // namespace
