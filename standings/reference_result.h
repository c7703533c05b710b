// The bytes the grading program writes for a parsed result, written here
// plainly and independently of the library's writer. Kept only to check the
// parser: a file it accepts must be exactly these bytes for what it read.
#ifndef STANDINGS_REFERENCE_RESULT_H_
#define STANDINGS_REFERENCE_RESULT_H_

#include <string>

#include "standings/result_parser.h"

namespace standings {

std::string ReferenceResultBytes(const ParsedResult& r);

}  // namespace standings

#endif  // STANDINGS_REFERENCE_RESULT_H_
