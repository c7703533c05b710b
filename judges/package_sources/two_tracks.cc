// A wrong submission: shunts with two side tracks only, and answers "NEM"
// when two are not enough (a train that needs the third).
#include <cstdio>
#include <string>
#include <vector>

int main() {
  int n = 0;
  if (std::scanf("%d", &n) != 1 || n < 0) n = 0;
  std::vector<int> cars(n);
  for (int& car : cars)
    if (std::scanf("%d", &car) != 1) car = 0;
  std::vector<int> track_of(n);
  int last[2] = {-1, -1};
  for (int i = 0; i < n; ++i) {
    int best = -1;
    for (int t = 0; t < 2; ++t)
      if (last[t] <= cars[i] && (best < 0 || last[t] > last[best])) best = t;
    if (best < 0) {
      std::puts("NEM");
      return 0;
    }
    last[best] = cars[i];
    track_of[i] = best;
  }
  std::vector<int> queue[2];
  std::string out;
  for (int i = 0; i < n; ++i) {
    queue[track_of[i]].push_back(cars[i]);
    out += track_of[i] == 0 ? "B1\n" : "B2\n";
  }
  size_t front[2] = {0, 0};
  for (int i = 0; i < n; ++i) {
    int t = front[1] == queue[1].size() ||
                    (front[0] < queue[0].size() &&
                     queue[0][front[0]] <= queue[1][front[1]])
                ? 0
                : 1;
    ++front[t];
    out += t == 0 ? "K1\n" : "K2\n";
  }
  std::fwrite(out.data(), 1, out.size(), stdout);
  return 0;
}
