// Whether a token reads as a real number the way Kattis's default output
// validator reads one (sscanf's "%lf" taking the whole token, the value
// finite), fed in pieces as it is read, so a contestant's token of any
// length is judged in fixed memory.
#ifndef COMPARE_FLOAT_TOKEN_H_
#define COMPARE_FLOAT_TOKEN_H_

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

namespace compare {

// The significant digits of a number, in base 10 or 16, as they are read,
// and the double they round to. Only the first kKept significant digits are
// kept, and whether any later one is not zero: that decides the rounding as
// all of them would, so a number of any length is held in fixed memory.
class SignificantDigits {
 public:
  explicit SignificantDigits(int base = 10) : base_(base) {}
  // One digit character of the base, before (fraction false) or after the
  // point.
  void Add(unsigned char digit, bool fraction);
  // The double nearest to the digits times 10 (base 10) or 2 (base 16) to
  // the power exponent, negated when negative; false beyond the largest
  // finite double. Too small for the smallest gives 0.
  bool Round(bool negative, int64_t exponent, double* value) const;

 private:
  // A double's decimal expansion needs at most 767 significant digits to
  // round right; past them only "more, not zero" matters.
  static constexpr size_t kKept = 800;
  int base_;
  std::string digits_;  // from the first non-zero one
  bool more_ = false;   // a dropped digit was not zero
  // Significant digits before the point, and zeros between the point and
  // the first significant digit; both saturate far beyond any double.
  int64_t integer_digits_ = 0;
  int64_t leading_zeros_ = 0;
};

// The C library's syntax of a real as scanf reads it: [+-], then decimal
// digits with an optional "." (at least one digit) and optionally e or E,
// [+-] and decimal digits; or "0x" (or "0X") and hexadecimal digits with an
// optional "." ("0x." alone is 0), and after at least one digit optionally
// p or P, [+-] and decimal digits, a power of 2. An exponent without digits
// ("1e", "1e+", "0x1p") counts as 0, as the GNU C library's scanf reads it,
// which is what the validator meets on a judge's Linux machine. "inf" and
// "nan" are reals to the C library but not finite, so no number here.
class FloatToken {
 public:
  void Feed(std::string_view bytes);
  // The nearest double; false when the token is no real or its value lies
  // beyond the largest finite double. Too small for the smallest reads as
  // 0, as the C library reads it.
  bool Value(double* value) const;
  // No further byte can make it a real.
  bool Failed() const { return state_ == State::kBad; }

 private:
  enum class State {
    kStart,
    kSigned,
    kZero,  // a first "0": a decimal digit, or the start of "0x"
    kInteger,
    kFraction,
    kHexStart,  // after "0x", no digit yet
    kHexInteger,
    kHexFraction,
    kExponentStart,
    kExponentSigned,
    kExponent,
    kBad,
  };
  void Digit(unsigned char c, bool fraction);
  State state_ = State::kStart;
  bool negative_ = false;
  bool hex_ = false;
  bool any_digit_ = false;
  SignificantDigits digits_{10};
  bool exponent_negative_ = false;
  int64_t exponent_ = 0;  // saturates far beyond any double
};

// The whole token at once.
bool ReadsAsFloat(std::string_view token, double* value);

}  // namespace compare

#endif  // COMPARE_FLOAT_TOKEN_H_
