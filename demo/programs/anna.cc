// Anna: right. Each car goes onto the side track whose last car is the
// largest not above it (an empty track when none fits); with more than
// three tracks needed, or a car below 0, the answer is NEM. Then the
// smallest front car leaves, until every car is out.
#include <cstdio>
#include <vector>

int main() {
  int n = 0;
  if (scanf("%d", &n) != 1) n = 0;
  std::vector<int> cars(n > 0 ? n : 0);
  for (int& c : cars)
    if (scanf("%d", &c) != 1) c = 0;
  std::vector<std::vector<int>> tracks(3);
  std::vector<int> moves;  // 1..3: B on that track
  for (int c : cars) {
    if (c < 0) {
      puts("NEM");
      return 0;
    }
    int best = -1;
    for (int t = 0; t < 3; ++t)
      if (!tracks[t].empty() && tracks[t].back() <= c &&
          (best < 0 || tracks[t].back() > tracks[best].back()))
        best = t;
    if (best < 0)
      for (int t = 0; t < 3 && best < 0; ++t)
        if (tracks[t].empty()) best = t;
    if (best < 0) {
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
