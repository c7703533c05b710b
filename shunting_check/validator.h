// Replays a contestant's move lines on three first-in first-out side tracks.
#ifndef SHUNTING_CHECK_VALIDATOR_H_
#define SHUNTING_CHECK_VALIDATOR_H_

#include <testlib/text_reader.h>

#include <cstdint>
#include <string>

#include "shunting_check/track_replay.h"

namespace shunting {

// Replays the move lines of moves against the train values[1..n] (n at most
// 1000; a negative n is an empty train) and returns the verdict. Reading
// stops at the first failing move. A failed end-of-file test is an I/O-error
// stop; a failed line read is the format-error verdict.
std::string Replay(testlib::TextFile& moves, const int8_t* values, int32_t n);

}  // namespace shunting

#endif  // SHUNTING_CHECK_VALIDATOR_H_
