/*
 * Carries out file operations as Linux system calls and keeps the one pointer that decides which
 * FileSystem the library reaches. A caller asks Fs(), which picks the installed object or the real
 * one at that moment, so a swap through SetFileSystem affects later calls of Fs() but not
 * references already taken. The pointer has no lock, so a swap must not run alongside calls on
 * other threads.
 */
#include "grading/file_system.h"

#include <dirent.h>
#include <fcntl.h>
#include <sys/random.h>
#include <sys/stat.h>
#include <time.h>
#include <unistd.h>

#include <cerrno>
#include <cstdint>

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

// Constant-initialized, so Fs() already works while static objects of other source files are being
// constructed.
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
    // O_CLOEXEC keeps a program started later by exec from inheriting the descriptor.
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
  // The count may be less than size; the caller must go on from there.
  return n < 0 ? -errno : n;
}

// Not repeated on EINTR: Linux has released the descriptor by then, and a second close could hit a
// reused number.
int RealFileSystem::Close(int fd) { return close(fd) < 0 ? -errno : 0; }

int RealFileSystem::Sync(int fd) { return fsync(fd) < 0 ? -errno : 0; }

int RealFileSystem::SyncFileSystem(int fd) {
  return syncfs(fd) < 0 ? -errno : 0;
}

namespace {

void FillInfo(const struct stat& st, FileInfo* info) {
  info->regular = S_ISREG(st.st_mode);
  info->size = st.st_size;
  // st_blocks counts 512-byte units: 8 blocks hold 4096 bytes, so a size of 1048576 gives true and
  // a size of 100 false.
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
    // Saved first, since close may overwrite errno; fd belongs to the stream only once fdopendir
    // succeeds.
    int err = errno;
    close(fd);
    return -err;
  }
  int err = 0;
  for (;;) {
    // readdir returns null both at the end and on failure; only an errno cleared beforehand tells
    // them apart.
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
  // After a failure, names keeps the entries read so far.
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
      // The process id fills the upper 32 bits and the nanoseconds the lower, so two processes
      // seeding at the same instant still differ.
      uint64_t x = static_cast<uint64_t>(ts.tv_nsec) ^
                   static_cast<uint64_t>(getpid()) << 32;
      for (size_t i = 0; i < size; ++i) {
        x = x * 6364136223846793005u + 1442695040888963407u;
        // The top byte is taken because the low bits of such a generator repeat after short
        // periods.
        p[i] = static_cast<unsigned char>(x >> 56);
      }
      return;
    }
    // getrandom may deliver less than asked, so p and size always describe the part still
    // unfilled, also for the fallback.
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
  // The end of the file counts as a hole: with data from 8192 to a size of 12288, start is 8192
  // and end 12288.
  off_t end = lseek(fd, start, SEEK_HOLE);
  // SEEK_HOLE moved the offset to end, so it must return to start before the caller reads.
  if (end < 0 || lseek(fd, start, SEEK_SET) != start) {
    int err = errno;
    lseek(fd, from, SEEK_SET);  // where the caller still reads from
    return -err;
  }
  *data = start;
  *hole = end;
  return 0;
}

FileSystem& Fs() { return current_fs != nullptr ? *current_fs : RealFs(); }

FileSystem* SetFileSystem(FileSystem* fs) {
  // Never null: with nothing installed this is the real file system's address, so it can be handed
  // back later.
  FileSystem* previous = &Fs();
  current_fs = fs;
  return previous;
}

}  // namespace testlib
