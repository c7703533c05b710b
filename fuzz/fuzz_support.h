// What both fuzz targets share: private directories, a file system that
// splits reads and keeps standard output, a stop that is a mismatch, the
// coverage of a child process, and a naive reader of DOS text kept only to
// check the library's block reader against.
#ifndef FUZZ_FUZZ_SUPPORT_H_
#define FUZZ_FUZZ_SUPPORT_H_

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "grading/stdout_capture.h"

namespace fuzz {

// Inputs above this are skipped: a long input is slow, not wrong, and a
// timeout must not pass for a bug.
inline constexpr size_t kMaxInput = 64 * 1024;

// Makes any end of the run (a stop) a mismatch: for a target whose calls
// must never end it. The handler reports and aborts, unwinding nothing.
void StopIsAMismatch();

// The compiler's coverage counters of this process, as bytes, and the same
// put back: a target that runs the library in a child process (for a stop
// to be a value) hands the child's counters back, so the fuzzer sees what
// the child covered.
std::string CoverageCounters();
void MergeCoverageCounters(const std::string& counters);

// The real file system, except that no read returns more than chunk bytes
// (0: no limit), so the reader's block can end anywhere in a line or a
// number, and that what the library writes to standard output lands in out.
class SplitReadFileSystem : public testlib::StdoutCapture {
 public:
  long Read(int fd, void* buf, size_t size) override;

  size_t chunk = 0;
};

// The read limit chosen by the low 3 bits of a fuzz byte.
size_t ChunkFor(uint8_t selector);

// Makes dir the current directory for the object's lifetime. libFuzzer
// resolves its own paths (inputs, corpus, logs, crash files) against the
// directory it was started in, so the fuzzer returns there after each run;
// Mismatch returns there too before it aborts.
class InDir {
 public:
  explicit InDir(const std::string& dir);
  ~InDir();
  InDir(const InDir&) = delete;
  InDir& operator=(const InDir&) = delete;
};

// A new empty directory of this process's own (in /dev/shm when it can be
// made there), as a path ending with "/". Removed at a normal exit.
std::string PrivateDir();
void WriteFile(const std::string& path, const std::string& bytes);
// Writes head, zeros up to the next 4 KiB, a hole of gap bytes (a multiple
// of 4 KiB, never written, so it reads as zeros) and tail. Returns the bytes
// the file reads as.
std::string WriteSparse(const std::string& path, const std::string& head,
                        size_t gap, const std::string& tail);
// The entries of dir in byte order.
std::vector<std::string> ListDir(const std::string& dir);
// Removes every entry of dir (dir itself stays).
void EmptyDir(const std::string& dir);
// How many descriptors the process has open.
int OpenDescriptors();

// Reports a difference between the library and the reference and aborts,
// so the fuzzer keeps the input.
[[noreturn]] void Mismatch(const char* what, const std::string& real,
                           const std::string& reference);

// DOS text read the slow, obvious way: the whole file in memory, cut at its
// first 0x1A (no read ever passes the mark, so a file ends there).
class RefText {
 public:
  explicit RefText(const std::string& bytes);
  bool AtEnd() const { return pos_ == bytes_.size(); }
  // The line up to the next carriage return (at most 255 bytes of it), then
  // past the carriage return and one line feed directly after it.
  std::string ReadLine();
  void SkipLine();
  // Skips bytes at or below 0x20, then takes at most limit bytes above it.
  std::string Token(size_t limit);

 private:
  std::string bytes_;
  size_t pos_ = 0;
};

// A number token's value; nullopt when it does not convert.
std::optional<int32_t> RefInteger(const std::string& token);
std::optional<double> RefReal(const std::string& token);

}  // namespace fuzz

#endif  // FUZZ_FUZZ_SUPPORT_H_
