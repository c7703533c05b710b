// The result file, TASK.grd: the verdicts and run times of every test,
// published whole or not at all. Finish, which writes it, is part of the
// public face, in testlib.h.
#ifndef GRADING_RESULT_FILE_H_
#define GRADING_RESULT_FILE_H_

namespace testlib {

// Writes the result file complete under the task's name in the current
// directory, or stops with the I/O-error status and leaves none.
void WriteResultFile();

}  // namespace testlib

#endif  // GRADING_RESULT_FILE_H_
