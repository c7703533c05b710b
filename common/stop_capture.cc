#include "common/stop_capture.h"

#include <fcntl.h>
#include <signal.h>
#include <sys/prctl.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <cstdint>
#include <cstring>

#include "common/file_writes.h"
#include "common/report_bytes.h"
#include "grading/file_system.h"
#include "grading/stdout_capture.h"
#include "grading/stop.h"

namespace common {

// The library's stop never returns, and its frames may hold files and
// memory it would release on the way out; unwinding them with an exception
// or a jump would skip what they own. In a child of its own the run simply
// ends, and the child's report crosses back over a pipe.

namespace {

// The report of the child: a kind byte ('R' returned, 'S' stopped), the
// status as 4 bytes, then the kept standard output and the reply, each as
// an 8-byte length and its bytes.
constexpr char kReturned = 'R';
constexpr char kStopped = 'S';

// The child's side; set only in the child.
int report_fd = -1;
testlib::StdoutCapture* kept = nullptr;
std::string* handed_back = nullptr;
const AtStop* at_stop_hook = nullptr;

[[noreturn]] void Report(char kind, int status, const std::string& reply) {
  std::string report(1, kind);
  int32_t s = status;
  Put(&report, s);
  PutBytes(&report, kept->out);
  PutBytes(&report, reply);
  WriteAll(report_fd, report.data(), report.size());
  // No exit handlers, no flushing of the parent's stdio buffers: they are
  // the parent's to write.
  _exit(0);
}

[[noreturn]] void ReportStop(int status) {
  if (at_stop_hook != nullptr && *at_stop_hook)
    (*at_stop_hook)(status, handed_back);
  Report(kStopped, status, *handed_back);
}

std::string LastLine(std::string out) {
  while (!out.empty() && (out.back() == '\n' || out.back() == '\r'))
    out.pop_back();
  size_t end = out.find_last_of("\r\n");
  return end == std::string::npos ? out : out.substr(end + 1);
}

std::string HowItEnded(int wait_status) {
  if (WIFSIGNALED(wait_status))
    return "the library's call ended by signal " +
           std::to_string(WTERMSIG(wait_status));
  return "the library's call ended with exit status " +
         std::to_string(WEXITSTATUS(wait_status)) + " and no report";
}

}  // namespace

std::optional<Stop> RunCapturingStop(
    const std::function<void(std::string* reply)>& call, std::string* reply,
    std::string* out) {
  return RunCapturingStop(call, AtStop(), reply, out);
}

std::optional<Stop> RunCapturingStop(
    const std::function<void(std::string* reply)>& call, const AtStop& at_stop,
    std::string* reply, std::string* out) {
  int fds[2];
  if (pipe2(fds, O_CLOEXEC) != 0)
    return Stop{-1, std::string("cannot make a pipe: ") + strerror(errno)};
  pid_t pid = fork();
  if (pid < 0) {
    int err = errno;
    close(fds[0]);
    close(fds[1]);
    return Stop{-1, std::string("cannot fork: ") + strerror(err)};
  }
  if (pid == 0) {
    close(fds[0]);
    prctl(PR_SET_PDEATHSIG, SIGKILL);
    report_fd = fds[1];
    // Layered over whatever file system is installed, so injected faults
    // and a caller's own capture stay in force below it.
    static testlib::StdoutCapture capture(&testlib::Fs());
    kept = &capture;
    testlib::SetFileSystem(&capture);
    testlib::SetExitHandler(ReportStop);
    static std::string returned;
    handed_back = &returned;
    at_stop_hook = &at_stop;
    call(&returned);
    Report(kReturned, 0, returned);
  }
  close(fds[1]);
  std::string report;
  char buf[65536];
  for (;;) {
    ssize_t n = read(fds[0], buf, sizeof buf);
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) break;
    report.append(buf, static_cast<size_t>(n));
  }
  close(fds[0]);
  int wait_status = 0;
  while (waitpid(pid, &wait_status, 0) < 0 && errno == EINTR) {
  }
  Taker taker(report);
  char kind = 0;
  int32_t status = 0;
  std::string kept_out, returned;
  if (!taker.Take(&kind) || !taker.Take(&status) ||
      !taker.TakeBytes(&kept_out) || !taker.TakeBytes(&returned) ||
      (kind != kReturned && kind != kStopped))
    return Stop{-1, HowItEnded(wait_status)};
  if (out != nullptr) *out = kept_out;
  if (reply != nullptr) *reply = returned;
  if (kind == kReturned) return std::nullopt;
  return Stop{status, LastLine(kept_out)};
}

std::optional<Stop> RunCapturingStop(const std::function<void()>& call,
                                     std::string* out) {
  return RunCapturingStop([&call](std::string*) { call(); }, nullptr, out);
}

}  // namespace common
