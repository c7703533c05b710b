// How a run ends early: the I/O-error stop with its exit status, and the
// one exit every end of the run goes through, which a fuzzer or a test may
// replace.
#ifndef GRADING_STOP_H_
#define GRADING_STOP_H_

#include <string>

namespace testlib {

// The exit status for an I/O-error stop caused by errno value err: the old
// system's error number for the same failure (ENOENT 2, ENOTDIR 3, EMFILE
// 4, EACCES 5, a full disk 101, EROFS 150, anything else 162).
int ExitStatusForErrno(int err);

// The I/O-error stop: writes "Runtime error NNN at <place>" and ends the
// run with exit status code. Nothing else is written.
[[noreturn]] void IoStop(int code, const std::string& place);

// Ends the run with status. The real handler calls exit(); a program, a
// fuzzer or a test that must survive a stop runs the library in a child
// process whose handler reports the end and leaves (the shared layer's
// RunCapturingStop). A handler must not return, and nothing may unwind
// the library's frames.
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

}  // namespace testlib

#endif  // GRADING_STOP_H_
