// The grading library's public face: start-up, the test loop's two calls,
// the check's two calls and the three files a check reads.
#ifndef GRADING_TESTLIB_H_
#define GRADING_TESTLIB_H_

#include <cstdint>
#include <string>

#include "grading/text_reader.h"

namespace testlib {

// Finds the task from the program's own path (given to SetProgramPath, in
// start_up.h, before), loads its entry from verseny.dat beside the program
// and checks that the contestant handed in a program. Ends the run itself for a
// missing task list (exit status 1), a task over the record's room (exit status
// 1) and a missing program file (Finish at once).
void LoadTask();

// Closes the previous test's files, advances to the next test and prepares
// it. True when its three text files are open and the check should judge it;
// false when preparation already stored the test's message.
bool NextTest();

// Closes the last test's files, writes the result file and ends the run with
// exit status 0.
[[noreturn]] void Finish();

// The current test's verdict in a scoring row. Rows beyond the task's row
// count are kept but never written; a text is cut to 80 bytes.
void SetPoints(int16_t row, int16_t value);
void SetMessage(int16_t row, const std::string& text);

// The number of tests of the task; 0 when the task list has no entry for it.
extern int16_t TestCount;
// The current test's files, open at their start while the check runs.
extern TextFile TestInput;
extern TextFile ExpectedOutput;
extern TextFile ContestantOutput;

}  // namespace testlib

#endif  // GRADING_TESTLIB_H_
