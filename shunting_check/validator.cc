#include "shunting_check/validator.h"

namespace shunting {

std::string Replay(testlib::TextFile& moves, const int8_t* values, int32_t n) {
  Track tracks[3];
  int16_t next = 0;      // cars taken from the incoming train
  int16_t last_out = 0;  // so a first car below 0 is out of order
  while (!testlib::AtEnd(moves)) {
    std::string line;
    if (!testlib::TryReadLine(moves, &line)) return kFormatError;
    if (line.size() != 2 || line[1] < '1' || line[1] > '3') return kInvalidStep;
    Track& track = tracks[line[1] - '1'];
    if (line[0] == 'B') {
      ++next;
      if (next > n) return kInvalidOperation;
      ++track.tail;
      track.cells[track.tail] = values[next];
    } else if (line[0] == 'K') {
      if (track.Empty()) return kInvalidOperation;
      int16_t v = track.cells[track.head];
      ++track.head;
      if (v < last_out) return kOrderError;
      last_out = v;
    } else {
      return kInvalidStep;
    }
  }
  if (next < n) return kIncomplete;
  for (const Track& track : tracks)
    if (!track.Empty()) return kIncomplete;
  return kCorrect;
}

}  // namespace shunting
