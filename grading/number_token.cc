#include "grading/number_token.h"

#include <charconv>
#include <cmath>
#include <limits>
#include <string>
#include <system_error>

namespace testlib {

namespace {

int HexDigit(char c) {
  if (c >= '0' && c <= '9') return c - '0';
  if (c >= 'a' && c <= 'f') return c - 'a' + 10;
  if (c >= 'A' && c <= 'F') return c - 'A' + 10;
  return -1;
}

// The bits-bit two's-complement pattern as the signed value it stands for.
int64_t SignExtend(uint64_t pattern, int bits) {
  if (bits < 64) {
    const uint64_t mask = (uint64_t{1} << bits) - 1;
    pattern &= mask;
    if (pattern >> (bits - 1) & 1) pattern |= ~mask;
  }
  // Modular, as every compiler we build with converts.
  return static_cast<int64_t>(pattern);
}

bool IsDigit(char c) { return c >= '0' && c <= '9'; }

// Steps *i past the sign at the token's start, if any; true for a minus.
bool SkipSign(std::string_view token, size_t* i) {
  if (*i >= token.size() || (token[*i] != '+' && token[*i] != '-'))
    return false;
  return token[(*i)++] == '-';
}

}  // namespace

bool ParseInteger(std::string_view token, int bits, int64_t* value) {
  if (bits < 2 || bits > 64) return false;
  size_t i = 0;
  const bool negative = SkipSign(token, &i);
  if (i < token.size() && token[i] == '$') {
    ++i;
    if (i == token.size()) return false;
    const uint64_t mask = bits == 64 ? ~uint64_t{0} : (uint64_t{1} << bits) - 1;
    uint64_t pattern = 0;
    for (; i < token.size(); ++i) {
      int d = HexDigit(token[i]);
      // Another digit would shift bits out of the pattern.
      if (d < 0 || pattern > mask >> 4) return false;
      pattern = pattern << 4 | static_cast<uint64_t>(d);
    }
    // The pattern is two's complement; a sign in front negates it.
    *value = SignExtend(negative ? 0 - pattern : pattern, bits);
    return true;
  }
  if (i == token.size()) return false;
  // The magnitude is checked before each digit, so it never overflows.
  const uint64_t largest = (uint64_t{1} << (bits - 1)) - 1;
  const uint64_t limit = negative ? largest + 1 : largest;
  uint64_t magnitude = 0;
  for (; i < token.size(); ++i) {
    char c = token[i];
    if (!IsDigit(c)) return false;
    uint64_t d = static_cast<uint64_t>(c - '0');
    if (magnitude > (limit - d) / 10) return false;
    magnitude = magnitude * 10 + d;
  }
  *value = SignExtend(negative ? 0 - magnitude : magnitude, bits);
  return true;
}

bool ParseReal(std::string_view token, RealRange range, double* value) {
  size_t i = 0;
  const bool negative = SkipSign(token, &i);
  const size_t mantissa_start = i;
  size_t digits = 0;
  for (; i < token.size() && IsDigit(token[i]); ++i) ++digits;
  if (i < token.size() && token[i] == '.') {
    for (++i; i < token.size() && IsDigit(token[i]); ++i) ++digits;
  } else if (digits == 0) {
    return false;
  }
  const std::string_view mantissa =
      token.substr(mantissa_start, i - mantissa_start);
  int64_t exponent = 0;
  if (i < token.size() && (token[i] == 'E' || token[i] == 'e')) {
    if (!ParseInteger(token.substr(i + 1), 32, &exponent)) return false;
    if (exponent < -63 || exponent > 63) return false;
    i = token.size();
  }
  if (i != token.size()) return false;
  if (digits == 0) {  // a lone "." (with its sign) is zero
    *value = 0;
    return true;
  }
  // The digits and the exponent in the syntax from_chars reads: it is
  // correctly rounded and, unlike strtod, never looks at the locale.
  std::string text(mantissa);
  text += 'e';
  char exp_text[8];
  text.append(
      exp_text,
      std::to_chars(exp_text, exp_text + sizeof exp_text, exponent).ptr);
  double v = 0;
  const std::from_chars_result read =
      std::from_chars(text.data(), text.data() + text.size(), v);
  if (read.ptr != text.data() + text.size()) return false;
  if (read.ec == std::errc::result_out_of_range) {
    // Beyond the double's range either way. With the exponent at most 63
    // either way, a value whose first significant digit stands at or above
    // the units place is at least 1e-63, so it was too large; any other is
    // below 1e63, so it was too small.
    size_t point = mantissa.find('.');
    if (point == std::string_view::npos) point = mantissa.size();
    const size_t first = mantissa.find_first_not_of("0.");
    if (first < point) return false;
    v = 0;
  } else if (read.ec != std::errc()) {
    return false;
  }
  if (negative) v = -v;
  const double largest = range == RealRange::kOldReal
                             ? 1.7014118346046923e38
                             : std::numeric_limits<double>::max();
  const double smallest =
      range == RealRange::kOldReal ? 2.938735877055719e-39 : 0;
  if (std::fabs(v) > largest) return false;
  if (std::fabs(v) < smallest || v == 0) v = 0;  // -0 too
  *value = v;
  return true;
}

}  // namespace testlib
