// Anna: right. The perimeter, then the area, to twelve decimals.
#include <cmath>
#include <cstdio>

int main() {
  double r = 0;
  if (scanf("%lf", &r) != 1) return 1;
  const double pi = std::acos(-1.0);
  printf("%.12f\n%.12f\n", 2 * pi * r, pi * r * r);
}
