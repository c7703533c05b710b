// Emil: right, but prints two decimals: a mean such as 1.666... is off by
// more than the task's tolerance.
#include <cstdio>

int main() {
  long long n = 0, sum = 0, a;
  if (scanf("%lld", &n) != 1 || n <= 0) return 1;
  for (long long i = 0; i < n && scanf("%lld", &a) == 1; ++i) sum += a;
  printf("%.2f\n", static_cast<double>(sum) / static_cast<double>(n));
}
