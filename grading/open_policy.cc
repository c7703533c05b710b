#include "grading/open_policy.h"

#include <fcntl.h>

#include <algorithm>
#include <cerrno>
#include <vector>

#include "grading/name_lookup.h"
#include "grading/stop.h"

namespace testlib {

bool MeansNotOpened(int err, Place place) {
  switch (err) {
    case ENOENT:
    case ENOTDIR:
    case ELOOP:
    case EACCES:
    case EPERM:
    case EROFS:
    case EISDIR:
    case ENXIO:
    case ENODEV:
    case EAGAIN:
      return true;
    case ETXTBSY:
      return place != Place::kContestantProgram;
    default:
      return false;
  }
}

int OpenExisting(const std::string& dir, const std::string& name, Place place,
                 bool binary, std::string* path, FileInfo* info) {
  // O_NONBLOCK keeps a FIFO from blocking the open; the descriptor is then
  // refused below for not being a regular file, so the flag never matters
  // for a read.
  int flags = (binary ? O_RDWR : O_RDONLY) | O_NONBLOCK | O_NOCTTY;
  if (place != Place::kGradingDir) flags |= O_NOFOLLOW;
  // The exact name is tried first, so a well-named file costs its open
  // alone; only a missing one is looked for in another letter case (the
  // exact name still wins when the listing has it: a dangling link).
  *path = dir + name;
  EntryAt at = Locate(dir, name);
  int fd = Fs().OpenAt(at.dir, at.name, flags, 0);
  if (fd == -ENOENT) {
    std::vector<std::string> found = EntriesIgnoringCase(dir, name);
    if (!found.empty() &&
        std::find(found.begin(), found.end(), name) == found.end()) {
      *path = dir + found.front();
      at = Locate(dir, found.front());
      fd = Fs().OpenAt(at.dir, at.name, flags, 0);
    }
  }
  if (fd < 0) {
    // A program still running is a program handed in.
    if (fd == -ETXTBSY && place == Place::kContestantProgram) return fd;
    if (!MeansNotOpened(-fd, place))
      IoStop(ExitStatusForErrno(-fd), "opening " + *path);
    return fd;
  }
  FileInfo got;
  int err = Fs().Stat(fd, &got);
  if (err < 0) {
    Fs().Close(fd);
    IoStop(ExitStatusForErrno(-err), "opening " + *path);
  }
  // A second name for a contestant's file may be a hard link to a jury
  // file: the jury's answer handed in, or a root-only file read out
  // through the run-time line.
  bool refused = !got.regular || (place == Place::kContestant && got.links > 1);
  if (refused) {
    Fs().Close(fd);
    return -ENOENT;
  }
  if (info != nullptr) *info = got;
  return fd;
}

bool OpenBinary(const std::string& name, int* fd, std::string* path) {
  *fd = OpenExisting("", name, Place::kContestant, /*binary=*/true, path);
  return *fd >= 0;
}

}  // namespace testlib
