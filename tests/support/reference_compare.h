// shunt-compare's verdict found the plain way: Kattis's default output
// validator's own loop on whole strings, kept only to cross-check the real
// comparison (compare::CompareAnswers) in the tests and the fuzz target.
#ifndef TESTS_SUPPORT_REFERENCE_COMPARE_H_
#define TESTS_SUPPORT_REFERENCE_COMPARE_H_

#include <string>

#include "compare/compare_flags.h"

namespace reference {

// The C library's reading of a real, as the validator does it: sscanf with
// "%lf" takes the whole token and the value is finite. (The C library of
// the machine the tests run on: the GNU one, as on a judge's machine.) A
// token with a NUL byte is no real here, where the validator would read
// the bytes before it.
bool CReadsAsFloat(const std::string& token, double* value);

// Whether team is a right answer for jury under flags, with a CR LF taken
// as an LF in both.
bool CompareRight(std::string jury, std::string team,
                  const compare::CompareFlags& flags);

}  // namespace reference

#endif  // TESTS_SUPPORT_REFERENCE_COMPARE_H_
