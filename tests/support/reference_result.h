// The bytes the grading program writes for a parsed result, written here
// plainly and independently of the library's writer. Kept only to check the
// parser: a file it accepts must be exactly these bytes for what it read.
#ifndef TESTS_SUPPORT_REFERENCE_RESULT_H_
#define TESTS_SUPPORT_REFERENCE_RESULT_H_

#include <string>

#include "standings/result_parser.h"

namespace standings {

std::string ReferenceResultBytes(const ParsedResult& r);

}  // namespace standings

#endif  // TESTS_SUPPORT_REFERENCE_RESULT_H_
