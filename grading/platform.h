// The operating-system seam under the grading library. Everything the
// library does to files goes through one FileSystem, so tests can swap in
// one that injects faults.
#ifndef GRADING_PLATFORM_H_
#define GRADING_PLATFORM_H_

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

// Where a file lives, which decides how far its name may be trusted.
enum class Place {
  kGradingDir,  // the jury's: symbolic links are followed
  // The contestant's time file or output, in the current directory: a
  // symbolic link, or a second hard link (to a jury file, say), counts as
  // missing.
  kContestant,
  // The contestant's program file: a symbolic link counts as missing; one
  // that is running (ETXTBSY) counts as handed in.
  kContestantProgram,
};

// Resolves dir (empty: the current directory) once for the rest of the run:
// it is opened now, every later lookup and open in it goes through that
// descriptor, so renaming or moving directories meanwhile cannot put other
// files in its place, and it is listed at most once for the letter-case
// lookups. 0, or -errno when it cannot be opened.
int PinDirectory(const std::string& dir);
// Closes every pinned directory and forgets its listing.
void UnpinDirectories();

// The entry to use for name in dir: the exact name when an entry has it,
// otherwise the first name in byte order that equals it ignoring ASCII
// letter case, otherwise the exact name again (for creating). dir is empty
// or ends with "/".
std::string FindEntry(const std::string& dir, const std::string& name);
// Every entry of dir whose name equals name ignoring ASCII letter case, in
// byte order (from the same listing the lookups use).
std::vector<std::string> EntriesIgnoringCase(const std::string& dir,
                                             const std::string& name);

// Whether a failed open of a file means that it is not there for the run
// (missing, a link where links count as missing, not a regular file, busy,
// refused): a message, not a stop. Any other failure (out of descriptors or
// memory, a device failure) is an I/O-error stop.
bool MeansNotOpened(int err, Place place);

// Opens dir+name (looked up with FindEntry) without ever blocking and keeps
// it only when it is a regular file. binary asks for read and write access,
// as the time file and the program file are opened. Returns a descriptor,
// or -errno (-ENOENT for a file that is not regular or, for a contestant's
// time file or output, has more than one link); *path receives the path
// that was opened, and *info (when given) what fstat said of it. A failure
// that is not a missing file (MeansNotOpened) is the I/O-error stop; a
// program file that is running returns -ETXTBSY.
int OpenExisting(const std::string& dir, const std::string& name, Place place,
                 bool binary, std::string* path, FileInfo* info = nullptr);

// The exit status for an I/O-error stop caused by errno value err.
int ExitStatusForErrno(int err);

// Writes one diagnostic line (text, then carriage return and line feed) to
// standard output.
void WriteStdoutLine(const std::string& text);

// The I/O-error stop: writes "Runtime error NNN at <place>" and ends the
// run with exit status code. Nothing else is written.
[[noreturn]] void IoStop(int code, const std::string& place);

// Opens the contestant's binary file name (the time file, the program file)
// in the current directory, with read and write access, as binary files are
// opened; true when it exists and may be written.
bool OpenBinary(const std::string& name, int* fd, std::string* path);

// SIGPIPE and SIGXFSZ are ignored: a closed standard output costs only the
// diagnostic line, and a file-size limit is a failed write. SIGTERM, SIGINT
// and SIGHUP (unless already ignored) remove the temporary result file
// named by SetSignalTemporary before the program dies of them.
void PrepareSignals();
// The temporary result file a signal must remove (nullptr: none). Called
// with the signals blocked (BlockSignals), so the name and the file appear
// together.
void SetSignalTemporary(const char* path);
// Blocks (true) or unblocks (false) the signals PrepareSignals handles.
void BlockSignals(bool block);

// Ends the run with status. The real handler calls exit(); a fuzzer or a
// test that must survive a stop installs one that unwinds instead (it must
// not return).
[[noreturn]] void Exit(int status);
using ExitHandler = void (*)(int status);
// Installs handler (nullptr restores exit) and returns the previous one.
ExitHandler SetExitHandler(ExitHandler handler);

// Installs handler for the object's lifetime, then puts back the one
// before.
class ScopedExitHandler {
 public:
  explicit ScopedExitHandler(ExitHandler handler)
      : previous_(SetExitHandler(handler)) {}
  ~ScopedExitHandler() { SetExitHandler(previous_); }
  ScopedExitHandler(const ScopedExitHandler&) = delete;
  ScopedExitHandler& operator=(const ScopedExitHandler&) = delete;

 private:
  ExitHandler previous_;
};

// Opens /dev/null on any of descriptors 0, 1 and 2 that is closed. Left
// closed, descriptor 1 would go to the next file opened (a contestant's time
// file is opened for writing), and the diagnostics meant for standard output
// would be written into it.
void KeepStandardDescriptorsOpen();

// The path the program was started by: argv0 itself when it holds a "/",
// else the first executable match on PATH, else /proc/self/exe.
std::string ProgramPath(const char* argv0);

}  // namespace testlib

#endif  // GRADING_PLATFORM_H_
