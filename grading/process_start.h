// What the operating system hands the program at its start: the path it was
// started by, from which the task and the grading directory are taken.
#ifndef GRADING_PROCESS_START_H_
#define GRADING_PROCESS_START_H_

#include <string>

namespace testlib {

// The path the program was started by: argv0 itself when it holds a "/",
// else the first executable match on PATH (searched as a shell does, an
// empty element meaning the current directory), else /proc/self/exe. A
// symbolic link is not followed: one binary serves several tasks through
// links named after them.
std::string ProgramPath(const char* argv0);

}  // namespace testlib

#endif  // GRADING_PROCESS_START_H_
