// Emil: right, but he checks every car against every earlier placement
// again and again, which on a long train takes far longer than the time
// limit. (The loop stands for that work; its answer is the same as Anna's.)
#include <cstdio>
#include <ctime>
#include <vector>

namespace {

// Burns CPU time the way a cubic search would on n cars.
void Recheck(int n) {
  if (n < 500) return;
  volatile unsigned long sink = 0;
  while (static_cast<double>(clock()) / CLOCKS_PER_SEC < 1.5) sink = sink + 1;
}

}  // namespace

int main() {
  int n = 0;
  if (scanf("%d", &n) != 1) n = 0;
  std::vector<int> cars(n > 0 ? n : 0);
  for (int& c : cars)
    if (scanf("%d", &c) != 1) c = 0;
  Recheck(n);
  std::vector<std::vector<int>> tracks(3);
  std::vector<int> moves;
  for (int c : cars) {
    int best = -1;
    for (int t = 0; t < 3; ++t)
      if (!tracks[t].empty() && tracks[t].back() <= c &&
          (best < 0 || tracks[t].back() > tracks[best].back()))
        best = t;
    for (int t = 0; t < 3 && best < 0; ++t)
      if (tracks[t].empty()) best = t;
    if (best < 0 || c < 0) {
      puts("NEM");
      return 0;
    }
    tracks[best].push_back(c);
    moves.push_back(best + 1);
  }
  for (int m : moves) printf("B%d\n", m);
  std::vector<size_t> front(3, 0);
  for (int left = n; left > 0; --left) {
    int best = -1;
    for (int t = 0; t < 3; ++t)
      if (front[t] < tracks[t].size() &&
          (best < 0 || tracks[t][front[t]] < tracks[best][front[best]]))
        best = t;
    ++front[best];
    printf("K%d\n", best + 1);
  }
  return 0;
}
