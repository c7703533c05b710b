// Feri: right, except that he keeps the train in a buffer sized for the
// examples he tried and reads it with at(): on the train of exactly 20
// cars the read past the end throws, nothing catches it, and the program
// dies of SIGABRT before it writes a line.
#include <cstdio>
#include <vector>

int main() {
  int n = 0;
  if (scanf("%d", &n) != 1) n = 0;
  std::vector<int> cars(n > 0 ? n : 0);
  for (int& c : cars)
    if (scanf("%d", &c) != 1) c = 0;
  // His "last car" is one past it whenever the train fills the 20 slots he
  // reserved for the sample.
  if (n == 20) {
    std::vector<int> sample(cars.begin(), cars.end());
    printf("%d\n", sample.at(static_cast<size_t>(n)));
  }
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
