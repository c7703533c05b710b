// The conversion of one number token, as the text reader, the jury tools
// and the judge programs all take it: tables of tokens per width and range,
// and random tokens against a plain reference.
#include "grading/number_token.h"

#include <gtest/gtest.h>

#include <cfloat>
#include <clocale>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <type_traits>
#include <utility>
#include <vector>

#include "tests/support/files.h"

namespace testlib {
namespace {

// A token as a failure shows it.
std::string Escape(const std::string& bytes) {
  return test_files::Escape(bytes, 120);
}

// A token and what it converts to: whether it is a number, and its value.
template <typename T>
struct NumberCase {
  std::string token;
  bool ok;
  T value;
};

// Converts each case's token into a value that starts as 12345 and checks
// that it is a number exactly where the case says so, that a number's value
// is the case's to the bit (and a zero never -0), and that a token that is
// no number leaves the value as it was.
template <typename Value, typename T, size_t N, typename Parse>
void ExpectParses(const NumberCase<T> (&cases)[N], Parse parse) {
  for (const NumberCase<T>& c : cases) {
    SCOPED_TRACE("token \"" + Escape(c.token) + "\"");
    Value value = 12345;
    const bool ok = parse(c.token, &value);
    EXPECT_EQ(ok, c.ok);
    EXPECT_EQ(value, ok ? static_cast<Value>(c.value) : Value{12345});
    if constexpr (std::is_floating_point_v<Value>) {
      EXPECT_FALSE(std::signbit(value) && value == 0) << "-0";
    }
  }
}

// The cases as integer tokens of the given width in bits.
template <typename T, size_t N>
void ExpectIntegers(const NumberCase<T> (&cases)[N], int bits) {
  ExpectParses<int64_t>(cases,
                        [bits](const std::string& token, int64_t* value) {
                          return ParseInteger(token, bits, value);
                        });
}

// The cases as real tokens of the given range.
template <size_t N>
void ExpectReals(const NumberCase<double> (&cases)[N], RealRange range) {
  ExpectParses<double>(cases, [range](const std::string& token, double* value) {
    return ParseReal(token, range, value);
  });
}

TEST(ParseInteger, ThirtyTwoBits) {
  static const NumberCase<int32_t> kCases[] = {
      {"0", true, 0},
      {"7", true, 7},
      {"-7", true, -7},
      {"+7", true, 7},
      {"007", true, 7},
      {"2147483647", true, 2147483647},
      {"2147483648", false, 0},
      {"-2147483648", true, INT32_MIN},
      {"-2147483649", false, 0},
      {"4294967296", false, 0},
      {"99999999999999999999", false, 0},
      {"00000000000000000000000000000012", true, 12},  // 32 bytes
      {"$1F", true, 31},
      {"$1f", true, 31},
      {"$7FFFFFFF", true, 2147483647},
      {"$80000000", true, INT32_MIN},
      {"$FFFFFFFF", true, -1},
      {"$ffffffff", true, -1},
      {"$000000001", true, 1},  // leading zeros do not count against 32 bits
      {"$100000000", false, 0},
      {"-$1", true, -1},
      {"+$10", true, 16},
      {"$", false, 0},
      {"-$", false, 0},
      {"$-1", false, 0},
      {"$G", false, 0},
      {"+", false, 0},
      {"-", false, 0},
      {"", false, 0},
      {"12abc", false, 0},
      {"--1", false, 0},
      {"+-1", false, 0},
      {"1.0", false, 0},
      {"0x10", false, 0},
      {"1e3", false, 0},
      {"\xB1", false, 0},
  };
  ExpectIntegers(kCases, 32);
}

TEST(ParseReal, OldRealRange) {
  static const NumberCase<double> kCases[] = {
      {"5", true, 5},
      {"2.5", true, 2.5},
      {".5", true, 0.5},
      {"5.", true, 5},
      {".", true, 0},
      {"-.", true, 0},
      {"+5", true, 5},
      {"-2.5", true, -2.5},
      {"1E1", true, 10},
      {"1e1", true, 10},
      {"2.5E-1", true, 0.25},
      {"1E+2", true, 100},
      {"1e$A", true, 1e10},  // the exponent is written as an integer is
      {"1E38", true, 1e38},
      {"1.7E38", true, 1.7e38},
      {"-1.7E38", true, -1.7e38},
      {"3e-39", true, 3e-39},
      {"1e-40", true, 0},  // below the smallest real: zero, no error
      {"-1e-40", true, 0},
      {"1e-63", true, 0},
      {"2e38", false, 0},  // beyond the real range
      {"-2e38", false, 0},
      {"1E63", false, 0},
      {"1E64", false, 0},  // exponent out of its range
      {"1e-64", false, 0},
      {"1000000000000000000000000000000000000000", false, 0},  // 1e39
      {"", false, 0},
      {"+", false, 0},
      {"-", false, 0},
      {"E1", false, 0},
      {"1E", false, 0},
      {"1E1.5", false, 0},
      {"1.2.3", false, 0},
      {"1,5", false, 0},
      {"12abc", false, 0},
      {"$10", false, 0},
      {"abc", false, 0},
  };
  ExpectReals(kCases, RealRange::kOldReal);
}

TEST(ParseInteger, SixtyFourBits) {
  static const NumberCase<int64_t> kCases[] = {
      {"2147483648", true, 2147483648},
      {"-2147483649", true, -2147483649},
      {"9223372036854775807", true, INT64_MAX},
      {"9223372036854775808", false, 0},
      {"-9223372036854775808", true, INT64_MIN},
      {"-9223372036854775809", false, 0},
      {"18446744073709551616", false, 0},
      {"000000000000000000000000000000000000000000009", true, 9},
      {"$FFFFFFFF", true, 4294967295},
      {"$7FFFFFFFFFFFFFFF", true, INT64_MAX},
      {"$8000000000000000", true, INT64_MIN},
      {"$FFFFFFFFFFFFFFFF", true, -1},
      {"$0000FFFFFFFFFFFFFFFF", true, -1},
      {"$10000000000000000", false, 0},
      {"-$1", true, -1},
      {"-$8000000000000000", true, INT64_MIN},
      {"$", false, 0},
      {"12abc", false, 0},
      {"", false, 0},
  };
  ExpectIntegers(kCases, 64);
}

// What a token should be, by the plainest means: the whole value in 128
// bits, then the range test. Leading zeros are dropped first, so 128 bits
// always hold what is left when it could fit at all.
bool ReferenceInteger(const std::string& token, int bits, int64_t* value) {
  size_t i = 0;
  bool negative = false;
  if (i < token.size() && (token[i] == '+' || token[i] == '-'))
    negative = token[i++] == '-';
  bool hex = i < token.size() && token[i] == '$';
  if (hex) ++i;
  if (i == token.size()) return false;
  const std::string digits = token.substr(i);
  for (char c : digits)
    if (hex ? !isxdigit(static_cast<unsigned char>(c)) : !isdigit(c))
      return false;
  size_t first = digits.find_first_not_of('0');
  std::string significant =
      first == std::string::npos ? "" : digits.substr(first);
  if (significant.size() > 30) return false;
  unsigned __int128 v = 0;
  for (char c : significant) {
    int d = isdigit(c) ? c - '0' : (tolower(c) - 'a' + 10);
    v = v * (hex ? 16 : 10) + static_cast<unsigned>(d);
  }
  const unsigned __int128 one = 1;
  if (hex) {
    if (v >> bits != 0) return false;
    unsigned __int128 pattern = negative ? (one << bits) - v : v;
    pattern &= (one << bits) - 1;
    *value = static_cast<int64_t>(pattern >> (bits - 1)
                                      ? static_cast<__int128>(pattern) -
                                            static_cast<__int128>(one << bits)
                                      : static_cast<__int128>(pattern));
    return true;
  }
  if (v > (one << (bits - 1)) - (negative ? 0 : 1)) return false;
  *value = static_cast<int64_t>(negative ? -static_cast<__int128>(v)
                                         : static_cast<__int128>(v));
  return true;
}

// 20000 tokens of 1 to max_length bytes drawn from alphabet, the same ones
// for the same seed on every run.
std::vector<std::string> RandomTokens(const std::string& alphabet,
                                      int max_length, uint64_t seed) {
  uint64_t state = seed;
  auto next = [&state] {
    state = state * 6364136223846793005ull + 1442695040888963407ull;
    return state >> 33;
  };
  std::vector<std::string> tokens;
  for (int i = 0; i < 20000; ++i) {
    std::string token;
    const int length = 1 + static_cast<int>(next() % max_length);
    for (int j = 0; j < length; ++j)
      token += alphabet[next() % alphabet.size()];
    tokens.push_back(token);
  }
  return tokens;
}

// Random short tokens over the bytes that matter, against the reference,
// at the reader's width, the 64-bit readers' width and a narrow one.
TEST(ParseInteger, AgreesWithAPlainReference) {
  std::vector<std::string> tokens = {
      "0",          "7",           "-7",          "+7",        "2147483647",
      "2147483648", "-2147483648", "-2147483649", "$7FFFFFFF", "$FFFFFFFF",
      "$100000000", "-$1",         "$",           "+",         "-",
      "$g",         "1e3",         "0x10",        "007",       "--1",
      "+-1",        "$-1",         "12abc",
  };
  for (std::string& token : RandomTokens("0123456789$+-aFx", 22, 1))
    tokens.push_back(std::move(token));
  for (int bits : {8, 32, 64}) {
    for (const std::string& token : tokens) {
      int64_t want = 0, got = 0;
      bool want_ok = ReferenceInteger(token, bits, &want);
      bool got_ok = ParseInteger(token, bits, &got);
      ASSERT_EQ(got_ok, want_ok) << token << " in " << bits << " bits";
      if (want_ok) {
        ASSERT_EQ(got, want) << token << " in " << bits << " bits";
      }
    }
  }
}

TEST(ParseReal, FiniteDoubleRange) {
  static const NumberCase<double> kCases[] = {
      {"2.5", true, 2.5},
      {"2e38", true, 2e38},  // beyond the old real, well inside a double
      {"-1E63", true, -1e63},
      {"1e-40", true, 1e-40},
      {"1E64", false, 0},  // the exponent's range is the same
      {"17976931348623157" + std::string(292, '0'), true, DBL_MAX},
      {"18" + std::string(307, '0'), false, 0},  // beyond the largest
      {"-1" + std::string(400, '0'), false, 0},
      {"." + std::string(310, '0') + "1", true, 1e-311},  // a subnormal
      {"." + std::string(400, '0') + "1e-63", true, 0},   // too small: 0
      {"-0", true, 0},
      {".", true, 0},
      {"abc", false, 0},
  };
  ExpectReals(kCases, RealRange::kFiniteDouble);
}

// The value of a token that converts is the C library's strtod of the same
// decimal number: both round to the nearest double.
TEST(ParseReal, AgreesWithStrtod) {
  int converted = 0;
  for (const std::string& token : RandomTokens("0123456789.eE-+", 30, 7)) {
    double got = 0;
    if (!ParseReal(token, RealRange::kFiniteDouble, &got)) continue;
    ++converted;
    double want = std::strtod(token.c_str(), nullptr);
    if (want == 0) want = 0;  // -0 reads as 0
    ASSERT_EQ(got, want) << token;
  }
  EXPECT_GT(converted, 1000);
}

}  // namespace
}  // namespace testlib
