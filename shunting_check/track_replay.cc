/*
 * Simulates the shunting one move at a time, keeping the place in the incoming train, the three
 * side tracks and the last car sent out.
 */
#include "shunting_check/track_replay.h"

namespace shunting {

const char* TrackReplay::Move(std::string_view move) {
  if (move.size() != 2 || move[1] < '1' || move[1] > '3') return kInvalidStep;
  Track& track = tracks_[move[1] - '1'];
  if (move[0] == 'B') {
    // Counted before the test: with n = 2 the third B makes next_ 3 and fails.
    ++next_;
    if (next_ > n_) return kInvalidOperation;
    ++track.tail;
    track.cells[track.tail] = values_[next_];
    return nullptr;
  }
  if (move[0] == 'K') {
    if (track.Empty()) return kInvalidOperation;
    int16_t v = track.cells[track.head];
    ++track.head;
    // Equal values may follow each other; only a smaller one fails.
    if (v < last_out_) return kOrderError;
    last_out_ = v;
    return nullptr;
  }
  return kInvalidStep;
}

const char* TrackReplay::End() const {
  if (next_ < n_) return kIncomplete;
  for (const Track& track : tracks_)
    if (!track.Empty()) return kIncomplete;
  return kCorrect;
}

}  // namespace shunting
