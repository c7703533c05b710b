// A test the shunting check accepts, for the benchmark's contests.
#ifndef BENCH_TRAIN_H_
#define BENCH_TRAIN_H_

#include <algorithm>
#include <random>
#include <string>
#include <vector>

namespace bench {

// A train that three side tracks can sort, in arrival order, and in moves
// the lines (each ended by CR LF) that sort it: the train interleaves three
// non-decreasing runs of values 0..127; every car goes to its run's track,
// then the track with the smallest front sends a car out, until all are
// empty.
inline std::vector<int> MakeTrain(std::mt19937& rng, int cars,
                                  std::string* moves) {
  std::uniform_int_distribution<int> pick(0, 2), value(0, 127);
  std::vector<int> track(cars);
  std::vector<int> runs[3];
  for (int& t : track) {
    t = pick(rng);
    runs[t].push_back(value(rng));
  }
  for (auto& run : runs) std::sort(run.begin(), run.end());

  std::vector<int> train;
  moves->clear();
  size_t taken[3] = {0, 0, 0};
  for (int t : track) {
    train.push_back(runs[t][taken[t]++]);
    *moves += {'B', static_cast<char>('1' + t), '\r', '\n'};
  }
  size_t front[3] = {0, 0, 0};
  for (int i = 0; i < cars; ++i) {
    int best = -1;
    for (int t = 0; t < 3; ++t)
      if (front[t] < runs[t].size() &&
          (best < 0 || runs[t][front[t]] < runs[best][front[best]]))
        best = t;
    ++front[best];
    *moves += {'K', static_cast<char>('1' + best), '\r', '\n'};
  }
  return train;
}

// The test input for a train: the car count, then the values, 20 a line.
inline std::string TestInput(const std::vector<int>& train) {
  std::string s = std::to_string(train.size()) + "\r\n";
  for (size_t i = 0; i < train.size(); ++i) {
    s += std::to_string(train[i]);
    s += (i % 20 == 19 || i + 1 == train.size()) ? "\r\n" : " ";
  }
  return s;
}

}  // namespace bench

#endif  // BENCH_TRAIN_H_
