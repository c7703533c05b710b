// The grading library's public face: the entry of a grading program,
// start-up, the test loop's two calls, the check's two calls, the three files
// a check reads and the readers that turn a contestant's output into
// verdicts.
#ifndef GRADING_TESTLIB_H_
#define GRADING_TESTLIB_H_

#include <cstdint>
#include <string>
#include <string_view>

// The public headers name each other by their own file names, so the same
// include works in the source tree and among the installed headers
// (include/testlib/).
#include "text_reader.h"

namespace testlib {

// The whole of a grading program's main():
//   int main(int argc, char** argv) { testlib::Run(argc, argv, Check); }
// Takes the program's own path from argv[0], runs LoadTask, then for each
// test (the count taken once, before the first) calls check when NextTest
// has prepared it, and ends with Finish. check judges the current test from
// TestInput, ExpectedOutput and ContestantOutput and reports through
// SetPoints and SetMessage; a test whose preparation failed (over the time
// limit, no output) already has its message and is not handed to it.
[[noreturn]] void Run(int argc, char** argv, void (*check)());

// Finds the task from the program's own path (Run takes it from argv[0];
// the library's own tests give it to SetProgramPath, in start_up.h, first),
// loads its entry from verseny.dat beside the program and checks that the
// contestant handed in a program. Ends the run itself for a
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
// The number of scoring rows of the task (at most 5); 0 when the task list
// has no entry for it.
int RowCount();
// The current test's files, open at their start while the check runs.
extern TextFile TestInput;
extern TextFile ExpectedOutput;
extern TextFile ContestantOutput;

// Readers of a contestant's output that never stop the run, whatever it
// holds: tokens are runs of bytes above 0x20 of any length, separated by
// bytes at or below 0x20; 0x1A ends the file, as for every reader here. A
// failed read is the end of the file for ReadToken (a token it cuts is
// returned as far as it was read) and a bad token for the number readers,
// from then on.

// How a number read ended.
enum class ReadResult {
  kNumber,  // a whole token that converts; *value holds it
  kEnd,     // no token is left; *value is unchanged
  kBad,     // the token does not convert (it is consumed); *value unchanged
};

// The next token, whole; empty at the end of the file.
std::string ReadToken(TextFile& file);
// The next token, whole, in ReadInteger's grammar over 64 bits: [+-] and
// decimal digits from -9223372036854775808 to 9223372036854775807, or [+-],
// "$" and hexadecimal digits taken as a 64-bit pattern ($FFFFFFFFFFFFFFFF is
// -1, $FFFFFFFF is 4294967295).
ReadResult TryReadInteger(TextFile& file, int64_t* value);
// The next token, whole, in ReadReal's grammar ([+-], digits with an
// optional "." and digits, or "." and digits, then optionally E or e and an
// exponent from -63 to 63) as the nearest double. A value beyond the
// largest finite double is bad; one too small for the smallest reads as 0.
ReadResult TryReadReal(TextFile& file, double* value);

// text, UTF-8, as the bytes of a message: each letter the collector shows
// from one byte becomes that byte (the CP852 byte below 0xB0, as the
// library's own messages use, else the ISO 8859-2 byte from 0xB0), so the
// collector shows the same UTF-8 again; ASCII is kept; any other character,
// and every byte that is not UTF-8, becomes "?".
std::string FromUtf8(std::string_view text);

}  // namespace testlib

#endif  // GRADING_TESTLIB_H_
