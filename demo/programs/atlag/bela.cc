// Bela: divides in integers, so every mean that is not a whole number
// loses its fraction.
#include <cstdio>

int main() {
  long long n = 0, sum = 0, a;
  if (scanf("%lld", &n) != 1 || n <= 0) return 1;
  for (long long i = 0; i < n && scanf("%lld", &a) == 1; ++i) sum += a;
  printf("%lld\n", sum / n);
}
