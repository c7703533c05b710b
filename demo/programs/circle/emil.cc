// Emil: right, but to five decimals: within a millionth of values above 1,
// not of the small circle's (below 1 the tolerance is absolute).
#include <cmath>
#include <cstdio>

int main() {
  double r = 0;
  if (scanf("%lf", &r) != 1) return 1;
  const double pi = std::acos(-1.0);
  printf("%.5f\n%.5f\n", 2 * pi * r, pi * r * r);
}
