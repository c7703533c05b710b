// The grading library's own texts: the verdicts it stores for a test it
// could not hand to the check, and the diagnostic lines it writes to
// standard output. Each is the exact bytes the result file and standard
// output carry (accented letters as the old code page's single bytes), so
// the collector and the jury tools that recognise them match these very
// constants.
#ifndef GRADING_LIBRARY_TEXTS_H_
#define GRADING_LIBRARY_TEXTS_H_

namespace testlib {

// Verdicts, stored in row 1 of a test.
// The contestant handed in no program file (test 1 only).
inline constexpr char kNoProgramVerdict[] = "HIBA: nincs EXE \xE1llom\xE1ny!";
// The run took longer than the task's time limit.
inline constexpr char kTimeLimitVerdict[] =
    "HIBA: Id\xF5limit t\xFAll\xE9p\xE9s";
// The contestant's program left no output file.
inline constexpr char kNoOutputVerdict[] = "HIBA: Nincs output \xE1llom\xE1ny";
// The runner left no time file.
inline constexpr char kNoTimeFileVerdict[] = "TEST ERROR: Time file not found";
// The jury's test input or expected output is missing.
inline constexpr char kNoTestInputVerdict[] =
    "TEST ERROR: Test input not found";
inline constexpr char kNoTestOutputVerdict[] =
    "TEST ERROR: Test output not found";
// Every verdict that blames the jury's files (or the runner's) starts so,
// the library's and a check's alike.
inline constexpr char kJuryErrorPrefix[] = "TEST ERROR";

// Diagnostic lines, written with a carriage return and line feed after.
inline constexpr char kNoTaskListLine[] = "verseny.dat file does not exist";
inline constexpr char kTooManyTestsLine[] =
    "Testlib error: verseny.dat lists more than 20 tests";
inline constexpr char kTooManyRowsLine[] =
    "Testlib error: verseny.dat lists more than 5 rows";
inline constexpr char kNoTimeFileLine[] = "Testlib error: Time file not found";
// Both without a space after the colon, and the second with its old
// misspelling: the lines a jury's scripts already look for.
inline constexpr char kNoTestInputLine[] = "Testlib error:Test input not found";
inline constexpr char kNoTestOutputLine[] =
    "Testlib error:Test outpout not found";
// Every line of a set-up failure starts so, the library's and a check's.
inline constexpr char kSetUpErrorPrefix[] = "Testlib error";
// The I/O-error stop's line: this, the status in three digits, " at " and
// the operation and file that failed.
inline constexpr char kRuntimeErrorPrefix[] = "Runtime error ";

}  // namespace testlib

#endif  // GRADING_LIBRARY_TEXTS_H_
