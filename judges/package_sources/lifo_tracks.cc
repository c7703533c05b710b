// A wrong submission: takes the side tracks for stacks (the last car in
// leaves first), sorting as three stacks would, and answers "NEM" when
// three stacks are not enough.
#include <algorithm>
#include <cstdio>
#include <string>
#include <vector>

int main() {
  int n = 0;
  if (std::scanf("%d", &n) != 1 || n < 0) n = 0;
  std::vector<int> cars(n);
  for (int& car : cars)
    if (std::scanf("%d", &car) != 1) car = 0;
  std::vector<int> waiting = cars;  // still to go out, smallest last
  std::sort(waiting.rbegin(), waiting.rend());
  std::vector<int> stacks[3];
  std::string out;
  auto send_out = [&] {
    for (bool sent = true; sent;) {
      sent = false;
      for (int t = 0; t < 3; ++t) {
        if (stacks[t].empty() || waiting.empty() ||
            stacks[t].back() != waiting.back())
          continue;
        stacks[t].pop_back();
        waiting.pop_back();
        out += "K" + std::to_string(t + 1) + "\n";
        sent = true;
      }
    }
  };
  for (int car : cars) {
    // The stack whose top is the smallest not below the car keeps the
    // stacks falling from bottom to top.
    int best = -1;
    for (int t = 0; t < 3; ++t)
      if (!stacks[t].empty() && stacks[t].back() >= car &&
          (best < 0 || stacks[t].back() < stacks[best].back()))
        best = t;
    for (int t = 0; t < 3 && best < 0; ++t)
      if (stacks[t].empty()) best = t;
    if (best < 0) {
      std::puts("NEM");
      return 0;
    }
    stacks[best].push_back(car);
    out += "B" + std::to_string(best + 1) + "\n";
    send_out();
  }
  if (!waiting.empty()) {
    std::puts("NEM");
    return 0;
  }
  std::fwrite(out.data(), 1, out.size(), stdout);
  return 0;
}
