// Replays a contestant's moves on three first-in first-out side tracks.
#ifndef SHUNTING_CHECK_VALIDATOR_H_
#define SHUNTING_CHECK_VALIDATOR_H_

#include <cstdint>
#include <string>

#include "grading/text_reader.h"

namespace shunting {

inline constexpr int kMaxCars = 1000;

// The verdicts a replay can end with.
inline constexpr char kCorrect[] = "HELYES";
inline constexpr char kFormatError[] = "HIBA: Output form\xE1tum hiba";
inline constexpr char kInvalidOperation[] =
    "HIBA: Hib\xA0s tolat\xA0si m\xFBvelet";
inline constexpr char kOrderError[] = "HIBA: Sorrendi hiba";
inline constexpr char kInvalidStep[] = "HIBA: Hib\xA0s l\x82p\x82s";
inline constexpr char kIncomplete[] = "HIBA: Nem teljes a kimeneti sor";

// A side track. Positions are never reused: every car placed on it is a new
// car of the incoming train, so tail never exceeds the train's length.
struct Track {
  int16_t cells[kMaxCars + 1];
  int16_t tail = 0;  // cars ever placed
  int16_t head = 1;  // position of the front car
  bool Empty() const { return head > tail; }
};

// Replays the move lines of moves against the train values[1..n] (n at most
// 1000; a negative n is an empty train) and returns the verdict. Reading
// stops at the first failing move. A failed end-of-file test is an I/O-error
// stop; a failed line read is the format-error verdict.
std::string Replay(testlib::TextFile& moves, const int8_t* values, int32_t n);

}  // namespace shunting

#endif  // SHUNTING_CHECK_VALIDATOR_H_
