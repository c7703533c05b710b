// A small contest laid out in a fixture, for the tests of hostile
// directories and leftover processes: task SHUNT, a 5-second limit, one
// row, every test the train 3 1 2 with a right answer handed in.
#ifndef TESTS_SUPPORT_CONTESTS_H_
#define TESTS_SUPPORT_CONTESTS_H_

#include <string>
#include <vector>

#include "tests/support/e2e.h"

namespace contests {

// The moves that shunt the train 3 1 2 (the jury's answer too).
std::string Moves();

// Lays out tests tests under dir (relative to the fixture's root; "" for
// the fixture's own jury/ and cont/): jury/verseny.dat, jury/SHUNT.beN and
// jury/SHUNT.kiN (the moves, or NEM when nem), cont/SHUNT.exe, and for
// every test a 7-tick time file and the right answer. Returns the names in
// cont/, in byte order.
std::vector<std::string> LayOut(e2e::Fixture& f, int tests, bool nem = false,
                                const std::string& dir = "");

// The result file of a one-row task whose test j got messages[j-1] (a
// point for "HELYES") and ran 7 ticks; an empty message stands for
// "HELYES". The same as the layouts' CorrectTestsResult.
std::string Result(const std::vector<std::string>& messages);
// Every one of tests tests right.
std::string AllRight(int tests);

// Copies the built program to bin/shunt in the fixture (a path every user
// may reach and run) and links dir/jury/SHUNT to it; returns the link.
std::string InstallProgram(e2e::Fixture& f, const std::string& dir = "");

// The names in the directory at path, in byte order.
std::vector<std::string> Names(const std::string& path);

inline constexpr char kOldResult[] = "an earlier run's verdict\r\n";

}  // namespace contests

#endif  // TESTS_SUPPORT_CONTESTS_H_
