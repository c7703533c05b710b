/*
 * Replays the moves on three first-in, first-out tracks and returns at the first line that breaks
 * a rule, so an early error hides later ones. Cars left in the train or on a track count only
 * after the last line.
 */
#include "tests/support/reference_replay.h"

#include <deque>

#include "tests/support/verdicts.h"

namespace reference {

using namespace verdicts;

std::string ReplayVerdict(const std::vector<int>& cars,
                          const std::vector<std::string>& lines) {
  std::deque<int> tracks[3];
  size_t next = 0;
  int last_out = 0;
  for (const std::string& line : lines) {
    if (line == "B1" || line == "B2" || line == "B3") {
      if (next == cars.size()) return kInvalidOperation;
      tracks[line[1] - '1'].push_back(cars[next++]);
    } else if (line == "K1" || line == "K2" || line == "K3") {
      std::deque<int>& track = tracks[line[1] - '1'];
      if (track.empty()) return kInvalidOperation;
      int car = track.front();
      track.pop_front();
      // Equal values may follow each other: 3, 3, 5 passes, while 3, 2 fails.
      if (car < last_out) return kOrderError;
      last_out = car;
    } else {
      return kInvalidStep;
    }
  }
  if (next < cars.size()) return kIncomplete;
  for (const std::deque<int>& track : tracks)
    if (!track.empty()) return kIncomplete;
  return kCorrect;
}

}  // namespace reference
