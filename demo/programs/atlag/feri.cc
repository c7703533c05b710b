// Feri: prints six decimals, which the task's tolerance of 1e-6 accepts.
#include <iostream>

int main() {
  long long n = 0, sum = 0, a;
  if (!(std::cin >> n) || n <= 0) return 1;
  for (long long i = 0; i < n && std::cin >> a; ++i) sum += a;
  std::cout.setf(std::ios::fixed);
  std::cout.precision(6);
  std::cout << static_cast<double>(sum) / static_cast<double>(n) << "\n";
}
