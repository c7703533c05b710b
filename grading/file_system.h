// The operating-system seam under the grading library. Everything the
// library does to files goes through one FileSystem, so tests can swap in
// one that injects faults (derive from ForwardingFileSystem, in
// forwarding_file_system.h, to change only some calls).
#ifndef GRADING_FILE_SYSTEM_H_
#define GRADING_FILE_SYSTEM_H_

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

namespace testlib {

// What fstat says of an open file, as far as the library asks.
struct FileInfo {
  bool regular = false;
  int64_t size = 0;
  // Fewer bytes are stored than its size: it may hold holes, and only then
  // is FindData worth its system calls.
  bool may_have_holes = false;
  uint64_t links = 0;
  uint64_t device = 0;
  uint64_t inode = 0;
};

// The directory argument of the *At calls that means the current directory.
inline constexpr int kCurrentDir = -100;  // AT_FDCWD

// Raw file operations. Every call returns its result or -errno; none
// throws, and EINTR is already retried.
class FileSystem {
 public:
  virtual ~FileSystem() = default;
  // open(2): a descriptor or -errno.
  virtual int Open(const std::string& path, int flags, unsigned mode) = 0;
  // openat(2): name relative to the directory open as dir (kCurrentDir for
  // the current directory).
  virtual int OpenAt(int dir, const std::string& name, int flags,
                     unsigned mode) = 0;
  // read(2)/write(2): bytes moved or -errno.
  virtual long Read(int fd, void* buf, size_t size) = 0;
  virtual long Write(int fd, const void* buf, size_t size) = 0;
  virtual int Close(int fd) = 0;
  virtual int Sync(int fd) = 0;
  // syncfs(2): flushes the whole file system that holds fd.
  virtual int SyncFileSystem(int fd) = 0;
  // fstat(2) of an open descriptor.
  virtual int Stat(int fd, FileInfo* info) = 0;
  // fstatat(2) of name in dir without following a final symbolic link: 0
  // when an entry of that exact name exists (a dangling link counts).
  virtual int StatAt(int dir, const std::string& name, FileInfo* info) = 0;
  // The names in the directory path relative to dir (no "." or "..").
  virtual int ListAt(int dir, const std::string& path,
                     std::vector<std::string>* names) = 0;
  virtual int Rename(const std::string& from, const std::string& to) = 0;
  virtual int Remove(const std::string& path) = 0;
  // Fills buf with unpredictable bytes.
  virtual void Random(void* buf, size_t size) = 0;
  // The stored data at or after offset from: *data is where it starts (-1
  // when only a hole follows) and *hole where it ends; fd's read offset is
  // left at *data. -errno when the file system cannot tell, and then the
  // file is read as if it held no holes, which is always correct.
  virtual int FindData(int /*fd*/, int64_t /*from*/, int64_t* /*data*/,
                       int64_t* /*hole*/) {
    return -95;  // EOPNOTSUPP
  }
};

// The file system in use; the real one unless a test installed another.
FileSystem& Fs();
// The operating system itself, alive until the process ends. To change
// some of its calls, derive from ForwardingFileSystem.
FileSystem& RealFs();
// Installs fs (not owned) and returns the previous one; nullptr restores
// the real file system.
FileSystem* SetFileSystem(FileSystem* fs);

// Installs fs for the object's lifetime, then puts back the one before.
class ScopedFileSystem {
 public:
  explicit ScopedFileSystem(FileSystem* fs) : previous_(SetFileSystem(fs)) {}
  ~ScopedFileSystem() { SetFileSystem(previous_); }
  ScopedFileSystem(const ScopedFileSystem&) = delete;
  ScopedFileSystem& operator=(const ScopedFileSystem&) = delete;

 private:
  FileSystem* previous_;
};

}  // namespace testlib

#endif  // GRADING_FILE_SYSTEM_H_
