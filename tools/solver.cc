#include "tools/solver.h"

namespace shunting {

// Why the greedy decides exactly. A side track lets its cars go in the
// order they came, and the outgoing train must never decrease, so the cars
// of one track form a non-decreasing subsequence of the incoming train;
// every car must go out and the first one must be at least 0, so no value
// may be negative. Conversely, when the train splits into at most three
// non-decreasing subsequences of values at least 0, placing every car on
// its subsequence's track (a track holds 1000 cars, the whole train) and
// then always sending out the smallest front car merges the three into one
// sorted train. Placing each car behind the largest last value not above
// it, and opening a new track only when no track takes it, uses the fewest
// tracks: it keeps every track's last value as low as any split could.
bool Solve(const int8_t* values, int32_t n, std::vector<std::string>* moves) {
  if (moves != nullptr) moves->clear();
  if (n <= 0) return true;
  std::vector<int> track_of(static_cast<size_t>(n) + 1);
  int8_t last[3] = {};
  int used = 0;
  for (int32_t i = 1; i <= n; ++i) {
    int8_t v = values[i];
    if (v < 0) return false;
    int best = -1;
    for (int t = 0; t < used; ++t)
      if (last[t] <= v && (best < 0 || last[t] > last[best])) best = t;
    if (best < 0) {
      if (used == 3) return false;
      best = used++;
    }
    last[best] = v;
    track_of[i] = best;
  }
  if (moves == nullptr) return true;

  std::vector<int32_t> queue[3];  // car indices on each track, front first
  for (int32_t i = 1; i <= n; ++i) {
    queue[track_of[i]].push_back(i);
    moves->push_back(std::string("B") + static_cast<char>('1' + track_of[i]));
  }
  size_t front[3] = {};
  for (int32_t out = 0; out < n; ++out) {
    int pick = -1;
    for (int t = 0; t < 3; ++t) {
      if (front[t] == queue[t].size()) continue;
      if (pick < 0 ||
          values[queue[t][front[t]]] < values[queue[pick][front[pick]]])
        pick = t;
    }
    ++front[pick];
    moves->push_back(std::string("K") + static_cast<char>('1' + pick));
  }
  return true;
}

std::string AnswerText(const int8_t* values, int32_t n) {
  std::vector<std::string> moves;
  if (!Solve(values, n, &moves)) return "NEM\r\n";
  std::string text;
  text.reserve(moves.size() * 4);
  for (const std::string& move : moves) text += move + "\r\n";
  return text;
}

std::string AnswerText(const std::vector<int>& cars) {
  std::vector<int8_t> values(cars.size() + 1);
  for (size_t i = 0; i < cars.size(); ++i)
    values[i + 1] = static_cast<int8_t>(cars[i]);
  return AnswerText(values.data(), static_cast<int32_t>(cars.size()));
}

}  // namespace shunting
