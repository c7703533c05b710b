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
#include <vector>

#include "tests/support/files.h"

namespace testlib {
namespace {

// A token as a failure shows it.
std::string Escape(const std::string& bytes) {
  return test_files::Escape(bytes, 120);
}

TEST(ParseInteger, ThirtyTwoBits) {
  static const struct {
    std::string token;
    bool ok;
    int32_t value;
  } kCases[] = {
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
  for (const auto& c : kCases) {
    int64_t value = 12345;
    bool ok = ParseInteger(c.token, 32, &value);
    EXPECT_EQ(ok, c.ok) << "token \"" << Escape(c.token) << "\"";
    if (ok && c.ok) {
      EXPECT_EQ(value, c.value) << "token \"" << Escape(c.token) << "\"";
    }
  }
}

TEST(ParseReal, OldRealRange) {
  static const struct {
    std::string token;
    bool ok;
    double value;
  } kCases[] = {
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
  for (const auto& c : kCases) {
    double value = 12345;
    bool ok = ParseReal(c.token, RealRange::kOldReal, &value);
    EXPECT_EQ(ok, c.ok) << "token \"" << Escape(c.token) << "\"";
    if (ok && c.ok) {
      EXPECT_DOUBLE_EQ(value, c.value) << "token \"" << Escape(c.token) << "\"";
    }
  }
}

TEST(ParseInteger, SixtyFourBits) {
  static const struct {
    std::string token;
    bool ok;
    int64_t value;
  } kCases[] = {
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
  for (const auto& c : kCases) {
    int64_t value = 12345;
    bool ok = ParseInteger(c.token, 64, &value);
    EXPECT_EQ(ok, c.ok) << "token \"" << Escape(c.token) << "\"";
    EXPECT_EQ(value, ok ? c.value : 12345)
        << "token \"" << Escape(c.token) << "\"";
  }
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
  const char kAlphabet[] = "0123456789$+-aFx";
  uint64_t state = 1;
  for (int i = 0; i < 20000; ++i) {
    std::string token;
    state = state * 6364136223846793005ull + 1442695040888963407ull;
    const int length = 1 + static_cast<int>((state >> 33) % 22);
    for (int j = 0; j < length; ++j) {
      state = state * 6364136223846793005ull + 1442695040888963407ull;
      token += kAlphabet[(state >> 33) % (sizeof kAlphabet - 1)];
    }
    tokens.push_back(token);
  }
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
  static const struct {
    std::string token;
    bool ok;
    double value;
  } kCases[] = {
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
  for (const auto& c : kCases) {
    double value = 12345;
    bool ok = ParseReal(c.token, RealRange::kFiniteDouble, &value);
    EXPECT_EQ(ok, c.ok) << "token \"" << Escape(c.token) << "\"";
    if (ok && c.ok) {
      EXPECT_EQ(value, c.value) << "token \"" << Escape(c.token) << "\"";
      EXPECT_FALSE(std::signbit(value) && value == 0) << "-0 from " << c.token;
    }
    if (!ok) {
      EXPECT_EQ(value, 12345) << "token \"" << Escape(c.token) << "\"";
    }
  }
}

// The value of a token that converts is the C library's strtod of the same
// decimal number: both round to the nearest double.
TEST(ParseReal, AgreesWithStrtod) {
  const char kAlphabet[] = "0123456789.eE-+";
  uint64_t state = 7;
  int converted = 0;
  for (int i = 0; i < 20000; ++i) {
    std::string token;
    state = state * 6364136223846793005ull + 1442695040888963407ull;
    const int length = 1 + static_cast<int>((state >> 33) % 30);
    for (int j = 0; j < length; ++j) {
      state = state * 6364136223846793005ull + 1442695040888963407ull;
      token += kAlphabet[(state >> 33) % (sizeof kAlphabet - 1)];
    }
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
