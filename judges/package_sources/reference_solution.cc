// The accepted submission: reads the train from standard input and writes
// "NEM" or a move list, with the jury's own solver.
#include <cstdint>
#include <cstdio>
#include <string>
#include <vector>

int main() {
  int n = 0;
  if (std::scanf("%d", &n) != 1 || n < 0) n = 0;
  std::vector<int8_t> values(static_cast<size_t>(n) + 1);
  for (int i = 1; i <= n; ++i) {
    int v = 0;
    if (std::scanf("%d", &v) != 1) v = 0;
    values[static_cast<size_t>(i)] = static_cast<int8_t>(v);
  }
  std::vector<std::string> moves;
  if (!shunting::Solve(values.data(), n, &moves)) {
    std::puts("NEM");
    return 0;
  }
  std::string out;
  for (const std::string& move : moves) out += move + "\n";
  std::fwrite(out.data(), 1, out.size(), stdout);
  return 0;
}
