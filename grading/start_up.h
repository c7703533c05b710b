// The library's start-up: where the program lives, which task it grades.
// LoadTask itself is part of the public face, in testlib.h.
#ifndef GRADING_START_UP_H_
#define GRADING_START_UP_H_

namespace testlib {

// Keeps the path the program was started by (argv[0]), resolved as the
// platform finds a program's own path; LoadTask takes the task name and the
// grading directory from it. The entry point calls it before LoadTask.
void SetProgramPath(const char* argv0);

// Puts every piece of the library's state back to how the program starts
// (the test files closed, the pinned directories released), for tests and
// fuzzers that run the library more than once in one process.
void ResetForTesting();

}  // namespace testlib

#endif  // GRADING_START_UP_H_
