#include "grading/platform.h"

#include <dirent.h>
#include <fcntl.h>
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
  long Read(int fd, void* buf, size_t size) override;
  long Write(int fd, const void* buf, size_t size) override;
  int Close(int fd) override;
  int Sync(int fd) override;
  int CheckRegular(int fd, bool* may_have_holes) override;
  int Exists(const std::string& path) override;
  std::vector<std::string> List(const std::string& dir) override;
  int Rename(const std::string& from, const std::string& to) override;
  int Remove(const std::string& path) override;
  void Random(void* buf, size_t size) override;
  long SkipHole(int fd) override;
};

FileSystem* current_fs = nullptr;

bool EqualIgnoringCase(const std::string& a, const std::string& b) {
  if (a.size() != b.size()) return false;
  for (size_t i = 0; i < a.size(); ++i) {
    unsigned char x = a[i], y = b[i];
    if (x >= 'a' && x <= 'z') x -= 'a' - 'A';
    if (y >= 'a' && y <= 'z') y -= 'a' - 'A';
    if (x != y) return false;
  }
  return true;
}

}  // namespace

// Never destroyed: files still open when the program ends close through it
// while static objects are being torn down.
FileSystem& RealFs() {
  static RealFileSystem* real = new RealFileSystem;
  return *real;
}

int RealFileSystem::Open(const std::string& path, int flags, unsigned mode) {
  int fd;
  do {
    fd = open(path.c_str(), flags | O_CLOEXEC, mode);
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

int RealFileSystem::CheckRegular(int fd, bool* may_have_holes) {
  struct stat st;
  if (fstat(fd, &st) < 0) return -errno;
  if (!S_ISREG(st.st_mode)) return 1;
  *may_have_holes = st.st_blocks * 512 < st.st_size;
  return 0;
}

int RealFileSystem::Exists(const std::string& path) {
  struct stat st;
  return lstat(path.c_str(), &st) < 0 ? -errno : 0;
}

std::vector<std::string> RealFileSystem::List(const std::string& dir) {
  std::vector<std::string> names;
  DIR* d = opendir(dir.empty() ? "." : dir.c_str());
  if (d == nullptr) return names;
  while (struct dirent* e = readdir(d)) {
    if (strcmp(e->d_name, ".") == 0 || strcmp(e->d_name, "..") == 0) continue;
    names.emplace_back(e->d_name);
  }
  closedir(d);
  return names;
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

long RealFileSystem::SkipHole(int fd) {
  off_t here = lseek(fd, 0, SEEK_CUR);
  if (here < 0) return 0;
  off_t data = lseek(fd, here, SEEK_DATA);
  if (data < 0) {
    // No data from here on: the rest of the file is one hole. Any other
    // failure (a file system that cannot tell) leaves the offset alone.
    if (errno == ENXIO) lseek(fd, 0, SEEK_END);
    return 0;
  }
  off_t hole = lseek(fd, data, SEEK_HOLE);
  if (lseek(fd, data, SEEK_SET) != data) return 0;
  return hole > data ? static_cast<long>(hole - data) : 0;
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

std::string FindEntry(const std::string& dir, const std::string& name) {
  if (Fs().Exists(dir + name) != -ENOENT) return name;
  // The directory is listed only on a miss: a well-named test set costs one
  // lstat per file.
  std::string best;
  bool found = false;
  for (const std::string& entry : Fs().List(dir)) {
    if (EqualIgnoringCase(entry, name) && (!found || entry < best)) {
      best = entry;
      found = true;
    }
  }
  return found ? best : name;
}

int OpenExisting(const std::string& dir, const std::string& name, Place place,
                 bool binary, std::string* path, bool* may_have_holes) {
  *path = dir + FindEntry(dir, name);
  // O_NONBLOCK keeps a FIFO from blocking the open; the descriptor is then
  // refused below for not being a regular file, so the flag never matters
  // for a read.
  int flags = (binary ? O_RDWR : O_RDONLY) | O_NONBLOCK | O_NOCTTY;
  if (place == Place::kContestant) flags |= O_NOFOLLOW;
  int fd = Fs().Open(*path, flags, 0);
  if (fd < 0) return fd;
  bool holes = false;
  int regular = Fs().CheckRegular(fd, &holes);
  if (may_have_holes != nullptr) *may_have_holes = holes;
  if (regular != 0) {
    Fs().Close(fd);
    return regular < 0 ? regular : -ENOENT;
  }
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
