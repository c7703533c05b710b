// Contest layouts that several test files grade: a few correct tests with
// the result file they earn, laid out in a fixture's jury/ and cont/.
#ifndef TESTS_SUPPORT_LAYOUTS_H_
#define TESTS_SUPPORT_LAYOUTS_H_

#include <string>
#include <vector>

#include "tests/support/e2e.h"

namespace e2e {

// A task of one test the contestant got right in 12 ticks, its files named
// after task, and the result file it earns.
void OneCorrectTest(Fixture& f, const std::string& task = "SHUNT");
extern const char kOneCorrectResult[];

// Two tests a contestant got right, in 12 and 40 ticks (0.66 and 2.2
// seconds), every file spelled in upper case; no task list. Then the
// contestant's files it lays out.
void TwoCorrectTests(Fixture& f);
extern const std::vector<std::string> kTwoCorrectTestsFiles;

// A task of tests tests, each one correct in 7 ticks: cars 3 1 2 and a
// move list (or "NEM" when nem). An earlier result file, kEarlierResult,
// lies in cont/. Returns the contestant's files besides that result file.
std::vector<std::string> CorrectTests(Fixture& f, int tests, bool nem = false);
extern const char kEarlierResult[];

// The names with the earlier result file: a run that never reached its own
// result file leaves the directory so.
std::vector<std::string> WithEarlierResult(std::vector<std::string> names);

// The result file of CorrectTests when every test is correct but those
// given a non-empty message.
std::string CorrectTestsResult(int tests,
                               const std::vector<std::string>& messages = {});

// A run as another user that could not even start the program: the build
// lies where that user may not go.
bool CouldNotStart(const Run& run);

}  // namespace e2e

#endif  // TESTS_SUPPORT_LAYOUTS_H_
