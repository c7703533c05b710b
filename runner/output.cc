#include "runner/output.h"

#include <dirent.h>
#include <fcntl.h>
#include <stdio.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <utility>

#include "common/file_writes.h"
#include "runner/jury.h"

namespace runner {

namespace {

std::string ErrnoText(int err) { return strerror(err); }

// Opens the directory name of dir_fd for listing, never through a link. A
// directory its owner closed to itself is opened up first: the runner
// removes what the contestant planted, whatever its permissions.
int OpenDirAt(int dir_fd, const std::string& name) {
  const int flags = O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC;
  int fd = openat(dir_fd, name.c_str(), flags);
  if (fd < 0 && errno == EACCES && fchmodat(dir_fd, name.c_str(), 0700, 0) == 0)
    fd = openat(dir_fd, name.c_str(), flags);
  return fd;
}

// The names in the directory dir_fd (without "." and ".."). False, with
// errno set, when it cannot be read.
bool ListDir(int dir_fd, std::vector<std::string>* names) {
  names->clear();
  // A descriptor of its own: closedir closes it, and it starts at the
  // first entry whatever the caller's descriptor read before.
  int fd = openat(dir_fd, ".", O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  if (fd < 0) return false;
  DIR* d = fdopendir(fd);
  if (d == nullptr) {
    int err = errno;
    close(fd);
    errno = err;
    return false;
  }
  errno = 0;
  while (struct dirent* e = readdir(d)) {
    if (strcmp(e->d_name, ".") != 0 && strcmp(e->d_name, "..") != 0)
      names->push_back(e->d_name);
    errno = 0;
  }
  int err = errno;
  closedir(d);
  errno = err;
  return err == 0;
}

// Empties the directory name of dir_fd and removes it. A tree is taken
// apart from the top: the entries of each subdirectory that is not empty
// are moved up into the top directory, so a chain of any depth goes with
// two descriptors open, and the top directory is emptied pass by pass.
std::string RemoveTreeAt(int dir_fd, const std::string& name) {
  int top = OpenDirAt(dir_fd, name);
  if (top < 0) return errno == ENOENT ? "" : ErrnoText(errno);
  std::string failure;
  unsigned long lifted = 0;  // names the lifted entries take
  std::vector<std::string> names, inner;
  for (;;) {
    if (!ListDir(top, &names)) {
      failure = ErrnoText(errno);
      break;
    }
    if (names.empty()) break;
    bool progress = false;
    int last_err = 0;
    for (const std::string& n : names) {
      if (unlinkat(top, n.c_str(), 0) == 0 ||
          unlinkat(top, n.c_str(), AT_REMOVEDIR) == 0) {
        progress = true;
        continue;
      }
      if (errno == ENOENT) continue;
      if (errno != ENOTEMPTY && errno != EEXIST) {
        last_err = errno;
        continue;
      }
      int sub = OpenDirAt(top, n);
      if (sub < 0 || !ListDir(sub, &inner)) {
        last_err = errno;
        if (sub >= 0) close(sub);
        continue;
      }
      for (const std::string& x : inner) {
        for (;;) {
          std::string to = ".shunt-run-removed." + std::to_string(lifted++);
          if (renameat2(sub, x.c_str(), top, to.c_str(), RENAME_NOREPLACE) ==
              0) {
            progress = true;
            break;
          }
          if (errno == EEXIST) continue;
          // Moving a directory to another parent rewrites its "..": its
          // owner needs to be allowed to write it.
          if (errno == EACCES && fchmodat(sub, x.c_str(), 0700, 0) == 0)
            continue;
          last_err = errno;
          break;
        }
      }
      close(sub);
    }
    if (!progress) {
      failure = ErrnoText(last_err != 0 ? last_err : EBUSY);
      break;
    }
  }
  close(top);
  if (failure.empty() && unlinkat(dir_fd, name.c_str(), AT_REMOVEDIR) != 0 &&
      errno != ENOENT)
    failure = ErrnoText(errno);
  return failure;
}

}  // namespace

std::string TimeFileBytes(int32_t ticks, int32_t status) {
  std::string bytes(8, '\0');
  uint32_t t = static_cast<uint32_t>(ticks), s = static_cast<uint32_t>(status);
  for (int i = 0; i < 4; ++i) {
    bytes[i] = static_cast<char>(t >> (8 * i));
    bytes[4 + i] = static_cast<char>(s >> (8 * i));
  }
  return bytes;
}

bool SameNameIgnoringCase(const std::string& a, const std::string& b) {
  if (a.size() != b.size()) return false;
  for (size_t i = 0; i < a.size(); ++i) {
    char x = a[i], y = b[i];
    if (x >= 'a' && x <= 'z') x = static_cast<char>(x - 'a' + 'A');
    if (y >= 'a' && y <= 'z') y = static_cast<char>(y - 'a' + 'A');
    if (x != y) return false;
  }
  return true;
}

std::string RemoveEntryAt(int dir_fd, const std::string& name) {
  if (unlinkat(dir_fd, name.c_str(), 0) == 0 || errno == ENOENT) return "";
  int err = errno;
  struct stat st;
  if (fstatat(dir_fd, name.c_str(), &st, AT_SYMLINK_NOFOLLOW) != 0)
    return errno == ENOENT ? "" : ErrnoText(errno);
  if (!S_ISDIR(st.st_mode)) return ErrnoText(err);
  return RemoveTreeAt(dir_fd, name);
}

ContestantDir::~ContestantDir() {
  if (fd_ >= 0) close(fd_);
}

ContestantDir::ContestantDir(ContestantDir&& other) noexcept
    : fd_(std::exchange(other.fd_, -1)), path_(std::move(other.path_)) {}

ContestantDir& ContestantDir::operator=(ContestantDir&& other) noexcept {
  if (this != &other) {
    if (fd_ >= 0) close(fd_);
    fd_ = std::exchange(other.fd_, -1);
    path_ = std::move(other.path_);
  }
  return *this;
}

std::string ContestantDir::Open(const std::string& path) {
  path_ = path;
  if (fd_ >= 0) close(fd_);
  fd_ = open(path.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  return fd_ < 0 ? ErrnoText(errno) : "";
}

std::string ContestantDir::ResolvedPath() const {
  char buf[4096];
  std::string link = "/proc/self/fd/" + std::to_string(fd_);
  ssize_t n = readlink(link.c_str(), buf, sizeof buf);
  if (n <= 0 || static_cast<size_t>(n) >= sizeof buf) return path_;
  return std::string(buf, static_cast<size_t>(n));
}

bool ContestantDir::Variants(const std::string& name,
                             std::vector<std::string>* found,
                             std::string* failure) const {
  found->clear();
  std::vector<std::string> names;
  if (!ListDir(fd_, &names)) {
    *failure = Failed(".", "cannot be listed (" + ErrnoText(errno) + ")");
    return false;
  }
  for (const std::string& n : names)
    if (SameNameIgnoringCase(n, name)) found->push_back(n);
  std::sort(found->begin(), found->end());
  return true;
}

std::string ContestantDir::Clear(const std::string& name) const {
  std::vector<std::string> found;
  std::string failure;
  if (!Variants(name, &found, &failure)) return failure;
  for (const std::string& n : found) {
    std::string err = RemoveEntryAt(fd_, n);
    if (!err.empty()) return Failed(n, "cannot be removed (" + err + ")");
  }
  return "";
}

std::string ContestantDir::TemporaryName(const std::string& name) {
  // One fixed name a file: a runner stopped half-way leaves at most one,
  // and the next run replaces it.
  return "." + name + ".shunt-run";
}

std::string ContestantDir::Failed(const std::string& name,
                                  const std::string& what) const {
  return (name == "." ? path_ : PathIn(path_, name)) + ": " + what;
}

int ContestantDir::CreateTemporary(const std::string& name,
                                   std::string* failure) const {
  std::string temp = TemporaryName(name);
  std::string err = RemoveEntryAt(fd_, temp);
  if (!err.empty()) {
    *failure = Failed(temp, "cannot be removed (" + err + ")");
    return -1;
  }
  int fd = openat(fd_, temp.c_str(),
                  O_RDWR | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0666);
  if (fd < 0)
    *failure = Failed(name, "cannot be written (" + ErrnoText(errno) + ")");
  return fd;
}

std::string ContestantDir::Publish(const std::string& name, int temp_fd,
                                   bool keep, FileOwner owner) const {
  std::string temp = TemporaryName(name);
  int err = 0;
  if (keep && owner.uid >= 0 &&
      fchown(temp_fd, static_cast<uid_t>(owner.uid),
             static_cast<gid_t>(owner.gid)) != 0)
    err = errno;
  if (close(temp_fd) != 0 && err == 0) err = errno;
  if (!keep || err != 0) {
    unlinkat(fd_, temp.c_str(), 0);
    if (err != 0)
      return Failed(name, "cannot be written (" + ErrnoText(err) + ")");
    return Clear(name);
  }
  // The grading program takes the exact name first, then the first other
  // letter case: none but the exact name may stay, and the rename replaces
  // anything at it but a directory.
  std::vector<std::string> found;
  std::string failure;
  if (!Variants(name, &found, &failure)) {
    unlinkat(fd_, temp.c_str(), 0);
    return failure;
  }
  for (const std::string& n : found) {
    struct stat st;
    if (n == name && (fstatat(fd_, n.c_str(), &st, AT_SYMLINK_NOFOLLOW) != 0 ||
                      !S_ISDIR(st.st_mode)))
      continue;
    std::string removed = RemoveEntryAt(fd_, n);
    if (!removed.empty()) {
      unlinkat(fd_, temp.c_str(), 0);
      return Failed(n, "cannot be removed (" + removed + ")");
    }
  }
  if (renameat(fd_, temp.c_str(), fd_, name.c_str()) != 0) {
    err = errno;
    unlinkat(fd_, temp.c_str(), 0);
    return Failed(name, "cannot be written (" + ErrnoText(err) + ")");
  }
  // Not synced: a run costs a millisecond more with two syncs, on every
  // one of a contest's runs, and what a crash of the machine cuts short is
  // run again anyway. The rename alone keeps the grading program from ever
  // seeing a file half written.
  return "";
}

void ContestantDir::Discard(const std::string& name, int temp_fd) const {
  close(temp_fd);
  unlinkat(fd_, TemporaryName(name).c_str(), 0);
}

std::string ContestantDir::WriteWhole(const std::string& name,
                                      const std::string& bytes,
                                      FileOwner owner) const {
  std::string failure;
  int fd = CreateTemporary(name, &failure);
  if (fd < 0) return failure;
  int err = common::WriteAll(fd, bytes.data(), bytes.size());
  if (err != 0) {
    close(fd);
    unlinkat(fd_, TemporaryName(name).c_str(), 0);
    return Failed(name, "cannot be written (" + ErrnoText(err) + ")");
  }
  return Publish(name, fd, /*keep=*/true, owner);
}

int ContestantDir::OpenProgram(const std::string& name, std::string* entry_name,
                               std::string* refusal) const {
  refusal->clear();
  std::string& found = *entry_name;
  found = name;
  struct stat st;
  if (fstatat(fd_, name.c_str(), &st, AT_SYMLINK_NOFOLLOW) != 0) {
    std::vector<std::string> variants;
    std::string failure;
    if (errno != ENOENT || !Variants(name, &variants, &failure) ||
        variants.empty()) {
      *refusal = "no " + name;
      return -1;
    }
    found = variants.front();
  }
  // A descriptor of the entry itself, link or not, so that what is checked
  // is what is run.
  int entry = openat(fd_, found.c_str(), O_PATH | O_NOFOLLOW | O_CLOEXEC);
  if (entry < 0 || fstat(entry, &st) != 0) {
    *refusal = found + " cannot be opened (" + ErrnoText(errno) + ")";
    if (entry >= 0) close(entry);
    return -1;
  }
  if (S_ISLNK(st.st_mode))
    *refusal = found + " is a symbolic link";
  else if (!S_ISREG(st.st_mode))
    *refusal = found + " is not a regular file";
  else if (st.st_nlink != 1)
    *refusal = found + " has a second hard link";
  if (!refusal->empty()) {
    close(entry);
    return -1;
  }
  std::string self = "/proc/self/fd/" + std::to_string(entry);
  int fd = open(self.c_str(), O_RDONLY | O_CLOEXEC);
  if (fd < 0) *refusal = found + " cannot be read (" + ErrnoText(errno) + ")";
  close(entry);
  return fd;
}

}  // namespace runner
