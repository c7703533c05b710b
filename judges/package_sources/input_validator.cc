// The input validator of the exported package: exit 42 when standard input
// is a test input exactly as the package writes them, 43 (with the reason
// on standard error) otherwise. The format: the car count N (0 to 1000) on
// its own line, then N car values (0 to 127), single spaces between the
// values of a line, every line ended by a line feed, no empty line.
// Numbers are plain decimal with no sign and no leading zero.
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <string_view>

#include "grading/number_token.h"

namespace {

std::string text;
size_t at = 0;
int line = 1;

[[noreturn]] void Invalid(const std::string& why) {
  std::fprintf(stderr, "line %d: %s\n", line, why.c_str());
  std::exit(43);
}

// A number at the current position, at most max.
long Number(long max, const char* what) {
  size_t start = at;
  while (at < text.size() && text[at] >= '0' && text[at] <= '9' &&
         at - start < 5)
    ++at;
  if (at == start) Invalid(std::string("expected ") + what);
  if (at < text.size() && text[at] >= '0' && text[at] <= '9')
    Invalid(std::string(what) + " too large");
  if (text[start] == '0' && at - start > 1)
    Invalid(std::string(what) + " with a leading zero");
  // At most five plain digits: the grading program's own conversion takes
  // them as it takes every number of a test.
  int64_t value = 0;
  testlib::ParseInteger(std::string_view(text).substr(start, at - start), 32,
                        &value);
  if (value > max)
    Invalid(std::string(what) + " " + std::to_string(value) + " above " +
            std::to_string(max));
  return value;
}

void LineEnd() {
  if (at >= text.size() || text[at] != '\n') Invalid("expected a line feed");
  ++at;
  ++line;
}

}  // namespace

int main() {
  char block[1 << 16];
  size_t n;
  while ((n = std::fread(block, 1, sizeof block, stdin)) > 0)
    text.append(block, n);
  if (std::ferror(stdin)) {
    std::fprintf(stderr, "cannot read standard input\n");
    return 1;
  }
  long cars = Number(1000, "the car count");
  LineEnd();
  for (long i = 1; i <= cars; ++i) {
    Number(127, "a car value");
    if (i == cars) break;
    if (at < text.size() && text[at] == ' ')
      ++at;
    else
      LineEnd();
  }
  if (cars > 0) LineEnd();
  if (at != text.size()) Invalid("expected the end of the file");
  return 42;
}
