// Feri: prints the perimeter and forgets the area.
#include <cmath>
#include <iostream>

int main() {
  double r = 0;
  if (!(std::cin >> r)) return 1;
  std::cout.precision(15);
  std::cout << 2 * std::acos(-1.0) * r << "\n";
}
