/*
 * Supplies the fuzz targets with scratch directories, split reads, coverage transfer and a slow
 * reference reader of DOS text. Directory state is shared by the process: PrivateDir records what
 * it made for removal at exit, and InDir remembers the starting directory that both its destructor
 * and Mismatch go back to. RefText cuts bytes into lines and tokens, and RefInteger and RefReal
 * turn a token into a value or refuse it. Failed set-up ends in Fatal, while a differing result
 * ends in Mismatch; both abort.
 */
#include "fuzz/fuzz_support.h"

#include <dirent.h>
#include <fcntl.h>
#include <signal.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string_view>

#include "common/file_writes.h"
#include "grading/stop.h"
#include "tests/support/files.h"

namespace fuzz {

namespace {

[[noreturn]] void MismatchOnStop(int status) {
  Mismatch("end of the run", "stop " + std::to_string(status), "none");
}

// Allocated once and never deleted, so the list still exists when the exit handler walks it,
// whatever the order of static destruction.
std::vector<std::string>& DirsToRemove() {
  static auto* dirs = new std::vector<std::string>;
  return *dirs;
}

void RemovePrivateDirs() {
  for (const std::string& dir : DirsToRemove()) common::RemoveTree(dir);
}

// The directory the fuzzer was started in, once InDir has been used.
int home_fd = -1;

void GoHome() {
  if (home_fd >= 0 && fchdir(home_fd) != 0) abort();
}

[[noreturn]] void Fatal(const std::string& what) {
  fprintf(stderr, "fuzz support: %s: %s\n", what.c_str(), strerror(errno));
  abort();
}

}  // namespace

void StopIsAMismatch() { testlib::SetExitHandler(MismatchOnStop); }

// The inline 8-bit counters of -fsanitize=fuzzer, which the linker gathers
// into one section; absent (null) in a build without them.
extern "C" {
// Weak, so a build without this section still links and both addresses are null, which the two
// functions below test before use.
extern uint8_t __start___sancov_cntrs[] __attribute__((weak));
extern uint8_t __stop___sancov_cntrs[] __attribute__((weak));
}

std::string CoverageCounters() {
  if (__start___sancov_cntrs == nullptr || __stop___sancov_cntrs == nullptr)
    return "";
  return std::string(
      reinterpret_cast<const char*>(__start___sancov_cntrs),
      static_cast<size_t>(__stop___sancov_cntrs - __start___sancov_cntrs));
}

void MergeCoverageCounters(const std::string& counters) {
  if (__start___sancov_cntrs == nullptr || __stop___sancov_cntrs == nullptr)
    return;
  const size_t size =
      static_cast<size_t>(__stop___sancov_cntrs - __start___sancov_cntrs);
  // The child started from this process's counters and only added to them.
  if (counters.size() == size)
    memcpy(__start___sancov_cntrs, counters.data(), size);
}

long SplitReadFileSystem::Read(int fd, void* buf, size_t size) {
  if (chunk != 0 && size > chunk) size = chunk;
  return StdoutCapture::Read(fd, buf, size);
}

// The starting directory is opened only by the first InDir and kept open. Every later one returns
// to that same place, so a nested InDir would go back to the start and not to the outer directory.
InDir::InDir(const std::string& dir) {
  if (home_fd < 0) home_fd = open(".", O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  if (home_fd < 0 || chdir(dir.c_str()) != 0) Fatal("cannot enter " + dir);
}

InDir::~InDir() { GoHome(); }

// The mask keeps the index within the eight entries: selector 0x0D gives index 5, a limit of 64
// bytes.
size_t ChunkFor(uint8_t selector) {
  static constexpr size_t kChunks[8] = {0, 1, 2, 3, 5, 64, 255, 4096};
  return kChunks[selector & 7];
}

// A fuzzer killed by a signal or a crash skips its exit handlers; its
// directories, named after its process, are removed by the next one.
void RemoveLeftovers(const std::string& base) {
  const std::string prefix = "shunt-fuzz-";
  for (const std::string& name : ListDir(base + "/")) {
    if (name.compare(0, prefix.size(), prefix) != 0) continue;
    // Conversion ends at the dash after the process number, so "shunt-fuzz-123-abc" gives 123. A
    // name without a number gives 0 and is skipped, since kill takes 0 and negative values as
    // process groups.
    long pid = strtol(name.c_str() + prefix.size(), nullptr, 10);
    // Signal 0 only asks whether the process exists. Just ESRCH proves it gone; a refusal such as
    // EPERM means it is alive, and its directory stays.
    if (pid > 0 && kill(static_cast<pid_t>(pid), 0) != 0 && errno == ESRCH)
      common::RemoveTree(base + "/" + name);
  }
}

std::string PrivateDir() {
  for (const char* base : {"/dev/shm", "/tmp"}) {
    if (access(base, W_OK) != 0) continue;
    if (DirsToRemove().empty()) RemoveLeftovers(base);
    std::string pattern = std::string(base) + "/shunt-fuzz-" +
                          std::to_string(getpid()) + "-XXXXXX";
    // mkdtemp replaces the X's in place, so it needs a writable buffer ending in a null byte.
    std::vector<char> buf(pattern.begin(), pattern.end());
    buf.push_back('\0');
    if (mkdtemp(buf.data()) == nullptr) continue;
    if (DirsToRemove().empty()) atexit(RemovePrivateDirs);
    DirsToRemove().push_back(buf.data());
    return std::string(buf.data()) + "/";
  }
  Fatal("cannot make a private directory");
}

void WriteFile(const std::string& path, const std::string& bytes) {
  std::string failure = common::WritePlain(path, bytes);
  if (!failure.empty()) Fatal(failure);
}

std::string WriteSparse(const std::string& path, const std::string& head,
                        size_t gap, const std::string& tail) {
  const size_t page = 4096;
  // The outer remainder makes an aligned head need no padding: 10 bytes get 4086 zeros, while 4096
  // or none get 0.
  const std::string dense =
      head + std::string((page - head.size() % page) % page, '\0');
  WriteFile(path, dense);
  int fd = open(path.c_str(), O_WRONLY | O_CLOEXEC);
  // Growing the file with ftruncate leaves the gap unwritten; the seek then puts tail after it.
  if (fd < 0 || ftruncate(fd, static_cast<off_t>(dense.size() + gap)) != 0 ||
      lseek(fd, 0, SEEK_END) < 0 ||
      write(fd, tail.data(), tail.size()) != static_cast<ssize_t>(tail.size()))
    Fatal("cannot write " + path);
  close(fd);
  return dense + std::string(gap, '\0') + tail;
}

std::vector<std::string> ListDir(const std::string& dir) {
  std::optional<std::vector<std::string>> names = test_files::ListDir(dir);
  if (!names) Fatal("cannot list " + dir);
  return *names;
}

// The names are appended directly, so dir must end with "/".
void EmptyDir(const std::string& dir) {
  for (const std::string& name : ListDir(dir)) common::RemoveTree(dir + name);
}

// The descriptor opendir itself uses is counted too, so compare two counts instead of reading one
// as exact.
int OpenDescriptors() {
  int count = 0;
  DIR* d = opendir("/proc/self/fd");
  if (d == nullptr) return -1;
  while (struct dirent* e = readdir(d))
    if (e->d_name[0] != '.') ++count;
  closedir(d);
  return count;
}

void Mismatch(const char* what, const std::string& real,
              const std::string& reference) {
  fprintf(stderr, "MISMATCH in %s\n  library:   \"%s\"\n  reference: \"%s\"\n",
          what, test_files::Escape(real).c_str(),
          test_files::Escape(reference).c_str());
  GoHome();
  abort();
}

RefText::RefText(const std::string& bytes)
    : bytes_(bytes.substr(0, bytes.find('\x1A'))) {}

// A longer line is cut but consumed whole: 300 bytes before a carriage return give 255, and the
// next read starts after the line end. A lone line feed is ordinary text.
std::string RefText::ReadLine() {
  size_t cr = bytes_.find('\r', pos_);
  size_t end = cr == std::string::npos ? bytes_.size() : cr;
  std::string line = bytes_.substr(pos_, std::min<size_t>(end - pos_, 255));
  pos_ = end;
  SkipLine();
  return line;
}

void RefText::SkipLine() {
  size_t cr = bytes_.find('\r', pos_);
  if (cr == std::string::npos) {
    pos_ = bytes_.size();
    return;
  }
  pos_ = cr + 1;
  if (pos_ < bytes_.size() && bytes_[pos_] == '\n') ++pos_;
}

// Bytes past the limit stay for the next call: 40 digits with a limit of 32 give 32, then 8. At
// the end the token is empty.
std::string RefText::Token(size_t limit) {
  auto byte = [this](size_t i) {
    return static_cast<unsigned char>(bytes_[i]);
  };
  while (pos_ < bytes_.size() && byte(pos_) <= 0x20) ++pos_;
  size_t start = pos_;
  while (pos_ < bytes_.size() && byte(pos_) > 0x20 && pos_ - start < limit)
    ++pos_;
  return bytes_.substr(start, pos_ - start);
}

namespace {

// A hex digit's value, or -1; found by its place in the digits rather than
// by ranges of bytes, so the reference does not share the library's method.
int Hex(char c) {
  // Both halves hold sixteen digits, so the remainder is the value: 'B' is at 27, giving 11.
  const size_t at =
      std::string_view("0123456789abcdef0123456789ABCDEF").find(c);
  return at == std::string_view::npos ? -1 : static_cast<int>(at % 16);
}

}  // namespace

std::optional<int32_t> RefInteger(const std::string& token) {
  size_t i = 0;
  bool negative = false;
  if (i < token.size() && (token[i] == '+' || token[i] == '-'))
    negative = token[i++] == '-';
  if (i < token.size() && token[i] == '$') {
    if (++i == token.size()) return std::nullopt;
    uint64_t pattern = 0;
    for (; i < token.size(); ++i) {
      int d = Hex(token[i]);
      if (d < 0) return std::nullopt;
      pattern = pattern * 16 + static_cast<uint64_t>(d);
      // Checked after each digit, so the 64-bit pattern cannot overflow however long the token is.
      if (pattern > 0xFFFFFFFFu) return std::nullopt;
    }
    uint32_t bits = static_cast<uint32_t>(pattern);
    // Negated as unsigned, where wrapping is defined: "-$1" becomes 0xFFFFFFFF, which is -1.
    if (negative) bits = ~bits + 1;
    return static_cast<int32_t>(bits);
  }
  if (i == token.size()) return std::nullopt;
  int64_t value = 0;
  for (; i < token.size(); ++i) {
    if (token[i] < '0' || token[i] > '9') return std::nullopt;
    value = value * 10 + (token[i] - '0');
    // One above INT32_MAX is let through here because a minus sign makes it the lowest int32_t;
    // without the sign, the check after the loop refuses it.
    if (value > 2147483648) return std::nullopt;
  }
  if (negative) value = -value;
  if (value > INT32_MAX) return std::nullopt;
  return static_cast<int32_t>(value);
}

std::optional<double> RefReal(const std::string& token) {
  size_t i = 0;
  if (i < token.size() && (token[i] == '+' || token[i] == '-')) ++i;
  auto digit = [&](size_t at) {
    return at < token.size() && token[at] >= '0' && token[at] <= '9';
  };
  size_t digits = 0;
  while (digit(i)) ++i, ++digits;
  bool point = i < token.size() && token[i] == '.';
  if (point) {
    ++i;
    while (digit(i)) ++i, ++digits;
  }
  // A point alone is enough: "." passes and gives 0.0 below, but only after its exponent, if
  // present, has been checked.
  if (digits == 0 && !point) return std::nullopt;
  std::string mantissa = token.substr(0, i);
  int32_t exponent = 0;
  if (i < token.size()) {
    if (token[i] != 'E' && token[i] != 'e') return std::nullopt;
    // The exponent follows the integer rules, so "1E$A" means 1e10 and a bare "1E" is refused.
    std::optional<int32_t> e = RefInteger(token.substr(i + 1));
    if (!e || *e < -63 || *e > 63) return std::nullopt;
    exponent = *e;
  }
  if (digits == 0) return 0.0;
  double value =
      strtod((mantissa + "e" + std::to_string(exponent)).c_str(), nullptr);
  // The range of the six-byte real the task list was written for.
  if (value > 1.7014118346046923e38 || value < -1.7014118346046923e38)
    return std::nullopt;
  // Too small a value becomes zero, whereas too large a one is refused.
  if (value < 2.938735877055719e-39 && value > -2.938735877055719e-39)
    return 0.0;
  return value;
}

}  // namespace fuzz
