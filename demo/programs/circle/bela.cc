// Bela: the perimeter right, but the area with pi as 3.14, which no
// tolerance of a millionth forgives: row 1 scores, row 2 never does.
#include <cmath>
#include <cstdio>

int main() {
  double r = 0;
  if (scanf("%lf", &r) != 1) return 1;
  printf("%.12f\n%.12f\n", 2 * std::acos(-1.0) * r, 3.14 * r * r);
}
