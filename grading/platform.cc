#include "grading/platform.h"

#include <dirent.h>
#include <fcntl.h>
#include <signal.h>
#include <sys/random.h>
#include <sys/stat.h>
#include <time.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>

namespace testlib {

namespace {

// The operating system itself.
class RealFileSystem : public FileSystem {
 public:
  int Open(const std::string& path, int flags, unsigned mode) override;
  int OpenAt(int dir, const std::string& name, int flags,
             unsigned mode) override;
  long Read(int fd, void* buf, size_t size) override;
  long Write(int fd, const void* buf, size_t size) override;
  int Close(int fd) override;
  int Sync(int fd) override;
  int SyncFileSystem(int fd) override;
  int Stat(int fd, FileInfo* info) override;
  int StatAt(int dir, const std::string& name, FileInfo* info) override;
  int ListAt(int dir, const std::string& path,
             std::vector<std::string>* names) override;
  int Rename(const std::string& from, const std::string& to) override;
  int Remove(const std::string& path) override;
  void Random(void* buf, size_t size) override;
  int FindData(int fd, int64_t from, int64_t* data, int64_t* hole) override;
};

FileSystem* current_fs = nullptr;

}  // namespace

// Never destroyed: files still open when the program ends close through it
// while static objects are being torn down.
FileSystem& RealFs() {
  static RealFileSystem* real = new RealFileSystem;
  return *real;
}

int RealFileSystem::Open(const std::string& path, int flags, unsigned mode) {
  return OpenAt(AT_FDCWD, path, flags, mode);
}

int RealFileSystem::OpenAt(int dir, const std::string& name, int flags,
                           unsigned mode) {
  int fd;
  do {
    fd = openat(dir, name.c_str(), flags | O_CLOEXEC, mode);
  } while (fd < 0 && errno == EINTR);
  return fd < 0 ? -errno : fd;
}

long RealFileSystem::Read(int fd, void* buf, size_t size) {
  ssize_t n;
  do {
    n = read(fd, buf, size);
  } while (n < 0 && errno == EINTR);
  return n < 0 ? -errno : n;
}

long RealFileSystem::Write(int fd, const void* buf, size_t size) {
  ssize_t n;
  do {
    n = write(fd, buf, size);
  } while (n < 0 && errno == EINTR);
  return n < 0 ? -errno : n;
}

int RealFileSystem::Close(int fd) { return close(fd) < 0 ? -errno : 0; }

int RealFileSystem::Sync(int fd) { return fsync(fd) < 0 ? -errno : 0; }

int RealFileSystem::SyncFileSystem(int fd) {
  return syncfs(fd) < 0 ? -errno : 0;
}

namespace {

void FillInfo(const struct stat& st, FileInfo* info) {
  info->regular = S_ISREG(st.st_mode);
  info->size = st.st_size;
  info->may_have_holes = st.st_blocks * 512 < st.st_size;
  info->links = st.st_nlink;
  info->device = st.st_dev;
  info->inode = st.st_ino;
}

}  // namespace

int RealFileSystem::Stat(int fd, FileInfo* info) {
  struct stat st;
  if (fstat(fd, &st) < 0) return -errno;
  FillInfo(st, info);
  return 0;
}

int RealFileSystem::StatAt(int dir, const std::string& name, FileInfo* info) {
  struct stat st;
  if (fstatat(dir, name.c_str(), &st, AT_SYMLINK_NOFOLLOW) < 0) return -errno;
  FillInfo(st, info);
  return 0;
}

int RealFileSystem::ListAt(int dir, const std::string& path,
                           std::vector<std::string>* names) {
  int fd = OpenAt(dir, path, O_RDONLY | O_DIRECTORY | O_NONBLOCK, 0);
  if (fd < 0) return fd;
  DIR* d = fdopendir(fd);
  if (d == nullptr) {
    int err = errno;
    close(fd);
    return -err;
  }
  int err = 0;
  for (;;) {
    errno = 0;
    struct dirent* e = readdir(d);
    if (e == nullptr) {
      err = errno;
      break;
    }
    const char* n = e->d_name;
    if (n[0] == '.' && (n[1] == '\0' || (n[1] == '.' && n[2] == '\0')))
      continue;
    names->emplace_back(n);
  }
  closedir(d);
  return -err;
}

int RealFileSystem::Rename(const std::string& from, const std::string& to) {
  return rename(from.c_str(), to.c_str()) < 0 ? -errno : 0;
}

int RealFileSystem::Remove(const std::string& path) {
  return unlink(path.c_str()) < 0 ? -errno : 0;
}

void RealFileSystem::Random(void* buf, size_t size) {
  auto* p = static_cast<unsigned char*>(buf);
  while (size > 0) {
    ssize_t n = getrandom(p, size, 0);
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) {
      // No entropy source: the name need only be unlikely to be taken, and
      // exclusive creation catches the rest.
      struct timespec ts;
      clock_gettime(CLOCK_REALTIME, &ts);
      uint64_t x = static_cast<uint64_t>(ts.tv_nsec) ^
                   static_cast<uint64_t>(getpid()) << 32;
      for (size_t i = 0; i < size; ++i) {
        x = x * 6364136223846793005u + 1442695040888963407u;
        p[i] = static_cast<unsigned char>(x >> 56);
      }
      return;
    }
    p += n;
    size -= static_cast<size_t>(n);
  }
}

int RealFileSystem::FindData(int fd, int64_t from, int64_t* data,
                             int64_t* hole) {
  off_t start = lseek(fd, from, SEEK_DATA);
  if (start < 0) {
    // ENXIO: nothing but a hole from here on. Any other failure (a file
    // system that cannot tell) leaves the file to be read as it is.
    if (errno != ENXIO) return -errno;
    *data = -1;
    *hole = -1;
    return 0;
  }
  off_t end = lseek(fd, start, SEEK_HOLE);
  if (end < 0 || lseek(fd, start, SEEK_SET) != start) {
    int err = errno;
    lseek(fd, from, SEEK_SET);  // where the caller still reads from
    return -err;
  }
  *data = start;
  *hole = end;
  return 0;
}

namespace {
ExitHandler exit_handler = nullptr;
}  // namespace

void WriteStdoutLine(const std::string& text) {
  // One write per line, so lines stay whole when standard output is shared.
  std::string line = text + "\r\n";
  Fs().Write(1, line.data(), line.size());
}

void IoStop(int code, const std::string& place) {
  char number[8];
  snprintf(number, sizeof number, "%03d", code);
  WriteStdoutLine(std::string("Runtime error ") + number + " at " + place);
  Exit(code);
}

bool OpenBinary(const std::string& name, int* fd, std::string* path) {
  *fd = OpenExisting("", name, Place::kContestant, /*binary=*/true, path);
  return *fd >= 0;
}

void Exit(int status) {
  if (exit_handler != nullptr) exit_handler(status);
  exit(status);
}

ExitHandler SetExitHandler(ExitHandler handler) {
  ExitHandler previous = exit_handler;
  exit_handler = handler;
  return previous;
}

FileSystem& Fs() { return current_fs != nullptr ? *current_fs : RealFs(); }

FileSystem* SetFileSystem(FileSystem* fs) {
  FileSystem* previous = &Fs();
  current_fs = fs;
  return previous;
}

namespace {

uint64_t HashIgnoringCase(const char* p, size_t n) {
  uint64_t h = 1469598103934665603u;  // FNV-1a
  for (size_t i = 0; i < n; ++i) {
    unsigned char c = static_cast<unsigned char>(p[i]);
    if (c >= 'a' && c <= 'z') c = static_cast<unsigned char>(c - 'a' + 'A');
    h = (h ^ c) * 1099511628211u;
  }
  return h;
}

bool EqualIgnoringCase(const char* a, size_t n, const std::string& b) {
  if (n != b.size()) return false;
  for (size_t i = 0; i < n; ++i) {
    unsigned char x = static_cast<unsigned char>(a[i]);
    unsigned char y = static_cast<unsigned char>(b[i]);
    if (x >= 'a' && x <= 'z') x = static_cast<unsigned char>(x - 'a' + 'A');
    if (y >= 'a' && y <= 'z') y = static_cast<unsigned char>(y - 'a' + 'A');
    if (x != y) return false;
  }
  return true;
}

// One listing of a directory, indexed by name ignoring letter case. A
// contestant's directory may hold a million entries: the names sit in one
// block and the index is a table of offsets, so a lookup costs a few
// comparisons, not a pass over the directory.
class NameIndex {
 public:
  void Build(const std::vector<std::string>& names) {
    starts_.clear();
    text_.clear();
    for (const std::string& n : names) {
      starts_.push_back(static_cast<uint32_t>(text_.size()));
      text_ += n;
    }
    starts_.push_back(static_cast<uint32_t>(text_.size()));
    size_t slots = 16;
    while (slots < 2 * names.size()) slots *= 2;
    table_.assign(slots, 0);
    for (uint32_t i = 0; i + 1 < starts_.size(); ++i) {
      size_t at = Hash(i) & (slots - 1);
      while (table_[at] != 0) at = (at + 1) & (slots - 1);
      table_[at] = i + 1;
    }
  }
  // The names equal to name ignoring case, in byte order.
  std::vector<std::string> Find(const std::string& name) const {
    std::vector<std::string> found;
    if (table_.empty()) return found;
    size_t mask = table_.size() - 1;
    for (size_t at = HashIgnoringCase(name.data(), name.size()) & mask;
         table_[at] != 0; at = (at + 1) & mask) {
      uint32_t i = table_[at] - 1;
      if (EqualIgnoringCase(text_.data() + starts_[i], Size(i), name))
        found.emplace_back(text_.data() + starts_[i], Size(i));
    }
    std::sort(found.begin(), found.end());
    return found;
  }

 private:
  size_t Size(uint32_t i) const { return starts_[i + 1] - starts_[i]; }
  uint64_t Hash(uint32_t i) const {
    return HashIgnoringCase(text_.data() + starts_[i], Size(i));
  }

  std::string text_;
  std::vector<uint32_t> starts_;
  std::vector<uint32_t> table_;  // 1 + index into starts_, 0 for empty
};

// A directory resolved once for the run.
struct PinnedDir {
  std::string path;  // as the program names it: empty or ending in "/"
  int fd = kCurrentDir;
  bool listed = false;
  NameIndex index;
};

std::vector<PinnedDir>& Pinned() {
  static auto* pinned = new std::vector<PinnedDir>;
  return *pinned;
}

PinnedDir* FindPinned(const std::string& dir) {
  for (PinnedDir& p : Pinned())
    if (p.path == dir) return &p;
  return nullptr;
}

// How a name in dir is reached: through the pinned descriptor, or, for a
// directory never pinned (the jury tools'), by its path.
struct Where {
  int fd;
  std::string name;
};

Where Locate(const std::string& dir, const std::string& name) {
  if (PinnedDir* p = FindPinned(dir)) return {p->fd, name};
  return {kCurrentDir, dir + name};
}

// A listing that fails for any reason but a refused read is an I/O-error
// stop: the lookup could not be made, and "missing" would be a guess.
std::vector<std::string> ListOrStop(int fd, const std::string& dir) {
  std::vector<std::string> names;
  int err = Fs().ListAt(fd, dir.empty() ? "." : dir, &names);
  // A directory that is not there, or may not be read, holds no other
  // spelling.
  if (err < 0 && err != -EACCES && err != -EPERM && err != -ENOENT &&
      err != -ENOTDIR) {
    IoStop(ExitStatusForErrno(-err), "reading " + (dir.empty() ? "." : dir));
  }
  return names;
}

std::vector<std::string> Variants(const std::string& dir,
                                  const std::string& name) {
  if (PinnedDir* p = FindPinned(dir)) {
    if (!p->listed) {
      p->index.Build(ListOrStop(p->fd, "."));
      p->listed = true;
    }
    return p->index.Find(name);
  }
  NameIndex once;
  once.Build(ListOrStop(kCurrentDir, dir));
  return once.Find(name);
}

}  // namespace

int PinDirectory(const std::string& dir) {
  if (FindPinned(dir) != nullptr) return 0;
  PinnedDir pinned;
  pinned.path = dir;
  if (!dir.empty()) {
    // O_PATH needs no permission on the directory itself: one that may be
    // searched but not read still serves its files.
    int fd = Fs().Open(dir, O_PATH | O_DIRECTORY, 0);
    if (fd < 0) return fd;
    pinned.fd = fd;
  }
  // The current directory is pinned by the kernel already: renaming it
  // moves the run with it.
  Pinned().push_back(std::move(pinned));
  return 0;
}

void UnpinDirectories() {
  for (PinnedDir& p : Pinned())
    if (p.fd >= 0) Fs().Close(p.fd);
  Pinned().clear();
}

std::string FindEntry(const std::string& dir, const std::string& name) {
  Where at = Locate(dir, name);
  FileInfo info;
  if (Fs().StatAt(at.fd, at.name, &info) != -ENOENT) return name;
  // The directory is listed only on a miss, and a pinned one only once: a
  // well-named test set costs one lstat per file.
  std::vector<std::string> found = Variants(dir, name);
  return found.empty() ? name : found.front();
}

std::vector<std::string> EntriesIgnoringCase(const std::string& dir,
                                             const std::string& name) {
  return Variants(dir, name);
}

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
  Where at = Locate(dir, name);
  int fd = Fs().OpenAt(at.fd, at.name, flags, 0);
  if (fd == -ENOENT) {
    std::vector<std::string> found = Variants(dir, name);
    if (!found.empty() &&
        std::find(found.begin(), found.end(), name) == found.end()) {
      *path = dir + found.front();
      at = Locate(dir, found.front());
      fd = Fs().OpenAt(at.fd, at.name, flags, 0);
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

int ExitStatusForErrno(int err) {
  switch (err) {
    case ENOENT:
      return 2;
    case ENOTDIR:
    case ENAMETOOLONG:
    case ELOOP:
      return 3;
    case EMFILE:
    case ENFILE:
      return 4;
    case EACCES:
    case EPERM:
    case EISDIR:
      return 5;
    case ENOSPC:
    case EDQUOT:
      return 101;
    case EROFS:
      return 150;
    default:
      return 162;
  }
}

namespace {

// The temporary result file's name while it exists, for the handler below;
// a fixed buffer, since a handler may not allocate.
char signal_temporary[4096];
volatile sig_atomic_t signal_temporary_set = 0;

constexpr int kDeadlySignals[] = {SIGTERM, SIGINT, SIGHUP};

void RemoveTemporaryAndDie(int sig) {
  // Only async-signal-safe calls here: unlink, then the signal again with
  // its default action (SA_RESETHAND restored it), which ends the run.
  if (signal_temporary_set) unlink(signal_temporary);
  raise(sig);
}

}  // namespace

void PrepareSignals() {
  struct sigaction ignore = {};
  ignore.sa_handler = SIG_IGN;
  sigemptyset(&ignore.sa_mask);
  sigaction(SIGPIPE, &ignore, nullptr);
  sigaction(SIGXFSZ, &ignore, nullptr);
  for (int sig : kDeadlySignals) {
    struct sigaction old = {};
    // A signal the jury's shell ignores (nohup, a background job) stays
    // ignored: the run is meant to go on.
    if (sigaction(sig, nullptr, &old) == 0 && old.sa_handler == SIG_IGN)
      continue;
    struct sigaction act = {};
    act.sa_handler = RemoveTemporaryAndDie;
    sigemptyset(&act.sa_mask);
    for (int other : kDeadlySignals) sigaddset(&act.sa_mask, other);
    act.sa_flags = SA_RESETHAND | SA_NODEFER;
    sigaction(sig, &act, nullptr);
  }
}

void SetSignalTemporary(const char* path) {
  signal_temporary_set = 0;
  if (path == nullptr || strlen(path) >= sizeof signal_temporary) return;
  memcpy(signal_temporary, path, strlen(path) + 1);
  signal_temporary_set = 1;
}

void BlockSignals(bool block) {
  sigset_t set;
  sigemptyset(&set);
  for (int sig : kDeadlySignals) sigaddset(&set, sig);
  sigprocmask(block ? SIG_BLOCK : SIG_UNBLOCK, &set, nullptr);
}

void KeepStandardDescriptorsOpen() {
  for (int fd = 0; fd <= 2; ++fd) {
    if (fcntl(fd, F_GETFD) != -1 || errno != EBADF) continue;
    // The lowest free descriptor is fd itself; "/" read-only stands in where
    // there is no /dev/null, and nothing can be written through it either.
    int held = open("/dev/null", O_RDWR);
    if (held < 0) held = open("/", O_RDONLY | O_DIRECTORY);
    if (held >= 0 && held != fd) {
      dup2(held, fd);
      close(held);
    }
  }
}

namespace {

bool IsExecutableFile(const std::string& path) {
  struct stat st;
  return stat(path.c_str(), &st) == 0 && S_ISREG(st.st_mode) &&
         access(path.c_str(), X_OK) == 0;
}

std::string SelfExe() {
  char buf[4096];
  ssize_t n = readlink("/proc/self/exe", buf, sizeof buf);
  return n > 0 ? std::string(buf, static_cast<size_t>(n)) : std::string();
}

}  // namespace

std::string ProgramPath(const char* argv0) {
  if (argv0 == nullptr || *argv0 == '\0') return SelfExe();
  std::string name = argv0;
  if (name.find('/') != std::string::npos) return name;
  // A shell found the program on PATH; look it up the same way, an empty
  // element meaning the current directory.
  const char* path = getenv("PATH");
  std::string dirs = path != nullptr ? path : "";
  size_t start = 0;
  while (path != nullptr) {
    size_t end = dirs.find(':', start);
    std::string dir = dirs.substr(
        start, end == std::string::npos ? std::string::npos : end - start);
    if (dir.empty()) dir.assign(1, '.');
    if (dir.back() != '/') dir += '/';
    if (IsExecutableFile(dir + name)) return dir + name;
    if (end == std::string::npos) break;
    start = end + 1;
  }
  return SelfExe();
}

}  // namespace testlib
