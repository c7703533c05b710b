/*
 * Feeds lines to TrackReplay until one gives a verdict; an empty file goes straight to End(),
 * which accepts it only for a train without cars.
 */
#include "shunting_check/validator.h"

namespace shunting {

std::string Replay(testlib::TextFile& moves, const int8_t* values, int32_t n) {
  TrackReplay replay(values, n);
  while (!testlib::AtEnd(moves)) {
    std::string line;
    if (!testlib::TryReadLine(moves, &line)) return kFormatError;
    if (const char* verdict = replay.Move(line)) return verdict;
  }
  return replay.End();
}

}  // namespace shunting
