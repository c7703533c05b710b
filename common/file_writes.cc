/*
 * Writes, copies and removes files through plain system calls, and looks a program up on PATH. In
 * the writers a step yields an errno, the first failure is kept while later steps are skipped, and
 * Why or Failed turns it into the returned text, empty on success. WriteWhole, WritePlain and
 * CopyFromFd send their bytes through WriteAll. RemoveTree hands its path to the recursive
 * RemoveAt and reports nothing.
 */
#include "common/file_writes.h"

#include <dirent.h>
#include <fcntl.h>
#include <sys/random.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>

namespace common {

std::string Why(const std::string& what, int err) {
  return what + ": " + strerror(err);
}

namespace {

std::string Failed(const std::string& path, int err) {
  return path + ": cannot be written (" + strerror(err) + ")";
}

std::string TemporaryName(const std::string& name) {
  unsigned char random[6] = {};
  if (getrandom(random, sizeof random, 0) != sizeof random) {
    // Any name will do while O_EXCL refuses one that exists.
    long salt = static_cast<long>(getpid());
    memcpy(random, &salt,
           sizeof random < sizeof salt ? sizeof random : sizeof salt);
  }
  char hex[16];
  // Six bytes make 12 hex digits and a terminating zero, 13 of the 16 places.
  snprintf(hex, sizeof hex, "%02x%02x%02x%02x%02x%02x", random[0], random[1],
           random[2], random[3], random[4], random[5]);
  // For "a.txt" this gives a name such as ".a.txt.0123456789ab.tmp".
  return "." + name + "." + hex + ".tmp";
}

// SyncDirectoryFd of dir (empty: the current directory).
int SyncDirectory(const std::string& dir) {
  int fd =
      open(dir.empty() ? "." : dir.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  if (fd < 0) return errno;
  int err = SyncDirectoryFd(fd);
  close(fd);
  return err;
}

// Every process that could change the tree has ended when it is removed,
// so nothing moves under the walk.
void RemoveAt(int dir_fd, const char* name) {
  struct stat st;
  // The link itself is examined, so a link to a directory takes the unlink branch below and its
  // target is left alone.
  if (fstatat(dir_fd, name, &st, AT_SYMLINK_NOFOLLOW) != 0) return;
  if (!S_ISDIR(st.st_mode)) {
    unlinkat(dir_fd, name, 0);
    return;
  }
  int fd =
      openat(dir_fd, name, O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC);
  if (fd >= 0) {
    // A program may have taken every permission from its directories
    // (which binds a remover that is not root).
    fchmod(fd, 0700);
    // On success the stream owns fd and closedir closes it; only when fdopendir fails is fd still
    // ours to close.
    if (DIR* d = fdopendir(fd)) {
      while (struct dirent* e = readdir(d)) {
        if (strcmp(e->d_name, ".") == 0 || strcmp(e->d_name, "..") == 0)
          continue;
        // Each name is resolved against the open directory, so no path is built up; one descriptor
        // stays open for each level of the descent.
        RemoveAt(dirfd(d), e->d_name);
      }
      closedir(d);
    } else {
      close(fd);
    }
  }
  // The children go first because only an empty directory can be removed. This is tried even when
  // the directory could not be opened, as an empty one may still go.
  unlinkat(dir_fd, name, AT_REMOVEDIR);
}

}  // namespace

int SyncDirectoryFd(int dir_fd) {
  return fsync(dir_fd) != 0 && errno != EINVAL ? errno : 0;
}

int WriteAll(int fd, const void* data, size_t size) {
  const char* p = static_cast<const char*>(data);
  while (size > 0) {
    // A write may take only part: if 4 of 10 bytes go, p moves on by 4 and the next round asks for
    // the other 6.
    ssize_t n = write(fd, p, size);
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) return n < 0 ? errno : ENOSPC;
    p += n;
    size -= static_cast<size_t>(n);
  }
  return 0;
}

std::string WriteWhole(const std::string& path, const std::string& bytes,
                       int owner_uid, int owner_gid) {
  // "out/a.txt" splits into "out/" and "a.txt". The slash stays with dir, so joining needs no
  // separator and "/a" keeps its root.
  size_t slash = path.rfind('/');
  // The temporary goes beside the file, so the rename stays in one
  // directory and one file system.
  std::string dir = slash == std::string::npos ? "" : path.substr(0, slash + 1);
  std::string name = slash == std::string::npos ? path : path.substr(slash + 1);
  std::string temp;
  int fd = -1;
  for (int attempt = 0; attempt < 16 && fd < 0; ++attempt) {
    temp = dir + TemporaryName(name);
    fd = open(temp.c_str(),
              O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0666);
    // Only a name already taken earns another attempt; any other error would meet the next name as
    // well.
    if (fd < 0 && errno != EEXIST) return Failed(path, errno);
  }
  if (fd < 0) return Failed(path, EEXIST);
  int err = 0;
  // The owner is set while the file still has its temporary name, so path never shows the new file
  // under the wrong owner.
  if (owner_uid >= 0 && fchown(fd, static_cast<uid_t>(owner_uid),
                               static_cast<gid_t>(owner_gid)) != 0)
    err = errno;
  if (err == 0) err = WriteAll(fd, bytes.data(), bytes.size());
  // The bytes reach the disk before the name does, so the name never
  // stands for a file cut short by a crash.
  if (err == 0 && fsync(fd) != 0) err = errno;
  // Some file systems report a failed write only at close, so its result counts, but it never
  // replaces an earlier errno.
  if (close(fd) != 0 && err == 0) err = errno;
  if (err == 0 && rename(temp.c_str(), path.c_str()) != 0) err = errno;
  if (err != 0) {
    unlink(temp.c_str());
    return Failed(path, err);
  }
  // The rename is already done here: a failure now is reported although path holds the new bytes.
  err = SyncDirectory(dir);
  return err == 0 ? "" : Failed(path, err);
}

std::string WritePlain(const std::string& path, const std::string& bytes) {
  int fd = open(path.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0666);
  if (fd < 0)
    return Failed(path, errno) + "; the directory must exist and be writable";
  int err = WriteAll(fd, bytes.data(), bytes.size());
  if (close(fd) != 0 && err == 0) err = errno;
  return err == 0 ? "" : Failed(path, err);
}

std::string CopyFromFd(int in, const std::string& what, const std::string& to,
                       mode_t mode, int uid) {
  int out = open(to.c_str(),
                 O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, mode);
  if (out < 0) return Why("cannot create " + to, errno);
  std::string failure;
  char buf[65536];
  for (off_t at = 0;;) {
    ssize_t n = pread(in, buf, sizeof buf, at);
    if (n < 0 && errno == EINTR) continue;
    if (n < 0) {
      failure = Why("cannot read " + what, errno);
      break;
    }
    if (n == 0) break;
    at += n;
    if (int err = WriteAll(out, buf, static_cast<size_t>(n)); err != 0) {
      failure = Why("cannot write " + to, err);
      break;
    }
  }
  // The mode is set again: the umask has taken bits from the one asked at
  // creation.
  if (failure.empty() && fchmod(out, mode) != 0)
    failure = Why("cannot set the mode of " + to, errno);
  // The hand-over follows the mode, which only the owner or a privileged process may change.
  if (failure.empty() && uid >= 0 &&
      fchown(out, static_cast<uid_t>(uid), static_cast<gid_t>(uid)) != 0)
    failure = Why("cannot hand over " + to, errno);
  if (close(out) != 0 && failure.empty())
    failure = Why("cannot write " + to, errno);
  if (!failure.empty()) unlink(to.c_str());
  return failure;
}

std::string CopyFile(const std::string& from, const std::string& to,
                     mode_t mode, int uid, bool follow_link) {
  int in = open(from.c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC |
                                  (follow_link ? 0 : O_NOFOLLOW));
  if (in < 0) return Why("cannot read " + from, errno);
  std::string failure = CopyFromFd(in, from, to, mode, uid);
  close(in);
  return failure;
}

void RemoveTree(const std::string& path) { RemoveAt(AT_FDCWD, path.c_str()); }

std::string FindOnPath(const std::string& name) {
  const char* path = getenv("PATH");
  if (path == nullptr) return "";
  std::string dirs = path;
  size_t start = 0;
  for (;;) {
    size_t end = dirs.find(':', start);
    // With "/bin::/usr/bin", start goes 0, 5, 6 and the pieces are "/bin", an empty one and
    // "/usr/bin".
    std::string dir =
        dirs.substr(start, end == std::string::npos ? end : end - start);
    if (dir.empty()) dir = ".";
    std::string candidate = dir + "/" + name;
    struct stat st;
    // Directories usually carry execute permission too, hence the test for a regular file.
    if (stat(candidate.c_str(), &st) == 0 && S_ISREG(st.st_mode) &&
        access(candidate.c_str(), X_OK) == 0)
      return candidate;
    if (end == std::string::npos) return "";
    start = end + 1;
  }
}

}  // namespace common
