// Bela: the usual mistakes. A car goes only onto a track whose last car is
// smaller, never onto an equal one, so a train with equal cars can seem to
// need a fourth track and gets NEM; and the tracks are emptied one after
// the other instead of smallest front first, so the outgoing train is out
// of order whenever the tracks' values interleave.
#include <cstdio>
#include <vector>

int main() {
  int n = 0;
  if (scanf("%d", &n) != 1) n = 0;
  std::vector<std::vector<int>> tracks(3);
  std::vector<int> moves;
  for (int i = 0; i < n; ++i) {
    int c = 0;
    if (scanf("%d", &c) != 1) c = 0;
    int t = 0;
    while (t < 3 && !tracks[t].empty() && tracks[t].back() >= c) ++t;
    if (t == 3) {
      puts("NEM");
      return 0;
    }
    tracks[t].push_back(c);
    moves.push_back(t + 1);
  }
  for (int m : moves) printf("B%d\n", m);
  for (int t = 0; t < 3; ++t)
    for (size_t k = 0; k < tracks[t].size(); ++k) printf("K%d\n", t + 1);
  return 0;
}
