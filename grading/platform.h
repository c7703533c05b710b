// The operating-system seam under the grading library. Everything the
// library does to files goes through one FileSystem, so tests can swap in
// one that injects faults.
#ifndef GRADING_PLATFORM_H_
#define GRADING_PLATFORM_H_

#include <cstddef>
#include <string>
#include <vector>

namespace testlib {

// Raw file operations. Every call returns its result or -errno; none
// throws, and EINTR is already retried.
class FileSystem {
 public:
  virtual ~FileSystem() = default;
  // open(2): a descriptor or -errno.
  virtual int Open(const std::string& path, int flags, unsigned mode) = 0;
  // read(2)/write(2): bytes moved or -errno.
  virtual long Read(int fd, void* buf, size_t size) = 0;
  virtual long Write(int fd, const void* buf, size_t size) = 0;
  virtual int Close(int fd) = 0;
  virtual int Sync(int fd) = 0;
  // 0 when the open descriptor is a regular file, 1 when it is something
  // else, -errno when fstat fails. For a regular file, *may_have_holes says
  // whether fewer bytes are stored than its size (the only files for which
  // SkipHole is worth its system calls).
  virtual int CheckRegular(int fd, bool* may_have_holes) = 0;
  // 0 when an entry of that exact name exists (a dangling link counts),
  // -errno otherwise.
  virtual int Exists(const std::string& path) = 0;
  // The names in a directory (no "." or ".."); empty when it cannot be read.
  virtual std::vector<std::string> List(const std::string& dir) = 0;
  virtual int Rename(const std::string& from, const std::string& to) = 0;
  virtual int Remove(const std::string& path) = 0;
  // Fills buf with unpredictable bytes.
  virtual void Random(void* buf, size_t size) = 0;
  // Moves fd's read offset past the hole (never-written bytes, which read as
  // zeros) that starts there, if any, and returns how many bytes of data
  // follow before the next hole; 0 when that is not known. Only a speed-up:
  // one that does nothing is correct.
  virtual long SkipHole(int /*fd*/) { return 0; }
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
  kContestant,  // the current directory: a symbolic link counts as missing
};

// The entry to use for name in dir: the exact name when an entry has it,
// otherwise the first name in byte order that equals it ignoring ASCII
// letter case, otherwise the exact name again (for creating). dir is empty
// or ends with "/".
std::string FindEntry(const std::string& dir, const std::string& name);

// Opens dir+name (looked up with FindEntry) without ever blocking and keeps
// it only when it is a regular file. binary asks for read and write access,
// as the time file and the program file are opened. Returns a descriptor,
// or -errno (-ENOENT for a file that is not regular); *path receives the
// path that was opened, and *may_have_holes (when given) whether the file
// may hold holes.
int OpenExisting(const std::string& dir, const std::string& name, Place place,
                 bool binary, std::string* path,
                 bool* may_have_holes = nullptr);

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
