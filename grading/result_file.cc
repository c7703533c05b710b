// The result file that carries the verdicts to the collector.
#include "grading/result_file.h"

#include <fcntl.h>

#include <cerrno>
#include <climits>
#include <cstdlib>
#include <string>
#include <vector>

#include "grading/file_system.h"
#include "grading/name_lookup.h"
#include "grading/signals.h"
#include "grading/stop.h"
#include "grading/task_record.h"
#include "grading/test_loop.h"
#include "grading/testlib.h"
#include "grading/text_writer.h"

namespace testlib {

namespace {

// Set while the result file is being written, so a failure can take back
// everything it wrote.
struct Publication {
  std::string target;     // the result file's entry
  std::string temporary;  // empty until created
};

[[noreturn]] void Fail(const Publication& pub, int err,
                       const std::string& place) {
  // A partial file, or an earlier run's verdict left in place, would be
  // read by the collector as this run's result.
  if (!pub.temporary.empty()) {
    Fs().Remove(pub.temporary);
    SetSignalTemporary(nullptr);
  }
  Fs().Remove(pub.target);
  IoStop(ExitStatusForErrno(err), place + " " + pub.target);
}

// The longest name a directory entry may have.
constexpr size_t kNameMax = NAME_MAX;

int CreateTemporary(Publication& pub) {
  static const char kChars[] = "abcdefghijklmnopqrstuvwxyz0123456789";
  for (int attempt = 0; attempt < 100; ++attempt) {
    unsigned char bytes[8];
    Fs().Random(bytes, sizeof bytes);
    // The temporary must fit wherever the result file's own name fits, so
    // a long name gives up its tail to the random part.
    std::string name = pub.target.substr(0, kNameMax - 1 - sizeof bytes) + ".";
    for (unsigned char b : bytes) name += kChars[b % 36];
    // A signal between the creation and the recording of the name would
    // leave the file behind, so the two happen with the signals held.
    BlockSignals(true);
    // 0666 lets the umask decide, as for any file the jury creates, so a
    // collector running as another user can read the result.
    int fd = Fs().Open(name, O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW, 0666);
    if (fd >= 0) {
      pub.temporary = name;
      SetSignalTemporary(name.c_str());
    }
    BlockSignals(false);
    if (fd == -EEXIST) continue;
    return fd;
  }
  return -EEXIST;
}

void WriteBody(OutFile& out) {
  for (int i = 1; i <= Task.row_count; ++i) {
    for (int j = 1; j <= TestCount; ++j) WriteNumber(out, Task.points[i][j], 3);
    WriteLineEnd(out);
  }
  for (int j = 1; j <= TestCount; ++j) {
    for (int i = 1; i <= Task.row_count; ++i) {
      WriteNumber(out, j, 2);
      WriteText(out, ".");
      WriteNumber(out, i, 1);
      WriteText(out, " ");
      WriteText(out, Task.messages[i][j]);
      WriteLineEnd(out);
    }
  }
  for (int j = 1; j <= TestCount; ++j) {
    WriteNumber(out, Task.run_times[j], 0);
    WriteText(out, " ");
  }
  WriteLineEnd(out);
}

// What the rename of the result file is synced through, opened before the
// rename so that a failure to open it stops the run before anything is
// published.
struct DirectorySync {
  int fd = -1;
  // fd is a file in the directory, not the directory: the whole file system
  // is synced (syncfs).
  bool whole_file_system = false;
};

// Opens the current directory to be synced after the rename. A directory
// that may be written and searched but not read cannot be opened; its file
// system can be synced instead, through the temporary, which the rename
// puts in place. Any other failure is the stop, with the temporary and any
// earlier result removed.
DirectorySync OpenDirectorySync(const Publication& pub) {
  DirectorySync sync;
  sync.fd = Fs().Open(".", O_RDONLY | O_DIRECTORY, 0);
  if (sync.fd == -EACCES || sync.fd == -EPERM) {
    sync.whole_file_system = true;
    sync.fd = Fs().Open(pub.temporary, O_RDONLY | O_NOFOLLOW | O_NONBLOCK, 0);
    if (sync.fd < 0)
      sync.fd = Fs().Open(pub.temporary, O_WRONLY | O_NOFOLLOW | O_NONBLOCK, 0);
  }
  if (sync.fd < 0) Fail(pub, -sync.fd, "creating");
  return sync;
}

// Syncs the directory that now holds the result file, so the rename
// survives a crash. The result is published by then: a failure here is
// reported, but never takes it back.
void SyncDirectory(const Publication& pub, DirectorySync& sync) {
  int err = sync.whole_file_system ? Fs().SyncFileSystem(sync.fd)
                                   : Fs().Sync(sync.fd);
  Fs().Close(sync.fd);
  sync.fd = -1;
  // Some file systems cannot sync a directory at all; the rename is then as
  // durable as they make anything.
  if (err < 0 && err != -EINVAL && err != -ENOTSUP)
    IoStop(ExitStatusForErrno(-err), "creating " + pub.target);
}

// Fail, with the descriptor for the directory's sync closed first.
[[noreturn]] void FailHolding(const Publication& pub, DirectorySync& sync,
                              int err, const std::string& place) {
  Fs().Close(sync.fd);
  sync.fd = -1;
  Fail(pub, err, place);
}

}  // namespace

void WriteResultFile() {
  Publication pub;
  const std::string name = TaskName + ".grd";
  pub.target = FindEntry("", name);
  // Listed before anything is created, so a listing that fails leaves the
  // directory as it was.
  const std::vector<std::string> spellings = EntriesIgnoringCase("", name);
  OutFile out;
  out.fd = CreateTemporary(pub);
  if (out.fd < 0) Fail(pub, -out.fd, "creating");
  WriteBody(out);
  FlushOut(out);
  if (out.error != 0) {
    Fs().Close(out.fd);
    Fail(pub, out.error, "writing");
  }
  // Which file this is, so the one finally in place can be told from one
  // another process put there.
  FileInfo written;
  int err = Fs().Stat(out.fd, &written);
  if (err == 0) err = Fs().Sync(out.fd);
  if (err < 0) {
    Fs().Close(out.fd);
    Fail(pub, -err, "writing");
  }
  err = Fs().Close(out.fd);
  if (err < 0) Fail(pub, -err, "closing");
  DirectorySync sync = OpenDirectorySync(pub);
  // Every other spelling of the name goes, so exactly one result file
  // remains for the collector, whichever spelling it looks for.
  for (const std::string& other : spellings) {
    if (other == pub.target) continue;
    err = Fs().Remove(other);
    if (err < 0 && err != -ENOENT) FailHolding(pub, sync, -err, "creating");
  }
  // rename replaces whatever held the name, a link included, and never
  // writes through it; a directory there refuses it (EISDIR).
  err = Fs().Rename(pub.temporary, pub.target);
  if (err < 0) FailHolding(pub, sync, -err, "creating");
  BlockSignals(true);
  SetSignalTemporary(nullptr);
  BlockSignals(false);
  pub.temporary.clear();
  // A process of the contestant's may have put its own file under the
  // temporary's name between the close and the rename: then that file, not
  // this run's verdict, would now be the result.
  FileInfo placed;
  err = Fs().StatAt(kCurrentDir, pub.target, &placed);
  if (err < 0) FailHolding(pub, sync, -err, "creating");
  if (placed.device != written.device || placed.inode != written.inode)
    FailHolding(pub, sync, EPERM, "creating");
  SyncDirectory(pub, sync);
}

void Finish() {
  if (CurrentTest == TestCount) CloseTestFiles();
  WriteResultFile();
  Exit(0);
}

}  // namespace testlib
