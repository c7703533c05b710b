// A wrong submission: answers "NEM" whatever the train.
#include <cstdio>

int main() {
  std::puts("NEM");
  return 0;
}
