/*
 * Ends a run through one replaceable exit: IoStop writes its line first and then calls Exit, so an
 * installed handler receives I/O stops as well.
 */
#include "grading/stop.h"

#include <cerrno>
#include <cstdio>
#include <cstdlib>

#include "grading/library_texts.h"
#include "grading/standard_descriptors.h"

namespace testlib {

namespace {
ExitHandler exit_handler = nullptr;
}  // namespace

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

void IoStop(int code, const std::string& place) {
  char number[8];
  // Pads to three digits, so status 2 prints as 002 while 101 stays as it is.
  snprintf(number, sizeof number, "%03d", code);
  WriteStdoutLine(std::string(kRuntimeErrorPrefix) + number + " at " + place);
  Exit(code);
}

void Exit(int status) {
  if (exit_handler != nullptr) exit_handler(status);
  // Reached when no handler is installed, or if one returns, so control still never goes back to
  // the caller.
  exit(status);
}

ExitHandler SetExitHandler(ExitHandler handler) {
  ExitHandler previous = exit_handler;
  exit_handler = handler;
  return previous;
}

}  // namespace testlib
