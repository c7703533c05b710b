#include "compare/float_token.h"

#include <charconv>
#include <cmath>
#include <system_error>

namespace compare {

namespace {

// Far beyond any exponent a double can use, and far from int64_t's ends, so
// counts and exponents clamped to it still add up exactly.
constexpr int64_t kFar = int64_t{1} << 40;

int64_t Clamp(int64_t v) { return v > kFar ? kFar : v < -kFar ? -kFar : v; }

bool IsDigit(unsigned char c) { return c >= '0' && c <= '9'; }

bool IsHexDigit(unsigned char c) {
  return IsDigit(c) || (c >= 'a' && c <= 'f') || (c >= 'A' && c <= 'F');
}

}  // namespace

void SignificantDigits::Add(unsigned char digit, bool fraction) {
  if (digits_.empty() && digit == '0') {
    // Leading zeros before the point count for nothing; after it they
    // scale the value.
    if (fraction) leading_zeros_ = Clamp(leading_zeros_ + 1);
    return;
  }
  if (!fraction) integer_digits_ = Clamp(integer_digits_ + 1);
  if (digits_.size() < kKept)
    digits_ += static_cast<char>(digit);
  else if (digit != '0')
    more_ = true;
}

bool SignificantDigits::Round(bool negative, int64_t exponent,
                              double* value) const {
  const double zero = negative ? -0.0 : 0.0;
  if (digits_.empty()) {
    *value = zero;
    return true;
  }
  // The value is 0.<digits> times 10 (or 2) to the power scale; a hex
  // digit is four bits.
  const bool hex = base_ == 16;
  const int64_t places = integer_digits_ - leading_zeros_;
  const int64_t scale = (hex ? 4 * places : places) + Clamp(exponent);
  // Beyond these a double is infinite or 0 whatever the digits.
  const int64_t far = hex ? 1200 : 400;
  if (scale > far) return false;
  if (scale < -far) {
    *value = zero;
    return true;
  }
  std::string text = "0." + digits_;
  // One non-zero digit past the kept ones rounds as all of them would.
  if (more_) text += '1';
  text += hex ? 'p' : 'e';
  text += std::to_string(scale);
  double v = 0;
  // from_chars: the C locale's syntax whatever the locale, correctly rounded.
  auto [end, error] = std::from_chars(
      text.data(), text.data() + text.size(), v,
      hex ? std::chars_format::hex : std::chars_format::general);
  if (error == std::errc::result_out_of_range) {
    if (scale > 0) return false;
    v = 0;
  } else if (error != std::errc() || end != text.data() + text.size() ||
             !std::isfinite(v)) {
    return false;
  }
  *value = negative ? -v : v;
  return true;
}

void FloatToken::Digit(unsigned char c, bool fraction) {
  any_digit_ = true;
  digits_.Add(c, fraction);
}

void FloatToken::Feed(std::string_view bytes) {
  for (char ch : bytes) {
    const auto c = static_cast<unsigned char>(ch);
    switch (state_) {
      case State::kStart:
        state_ = State::kSigned;
        if (c == '+' || c == '-') {
          negative_ = c == '-';
          break;
        }
        [[fallthrough]];
      case State::kSigned:
        if (c == '0') {
          Digit(c, false);
          state_ = State::kZero;
        } else if (IsDigit(c)) {
          Digit(c, false);
          state_ = State::kInteger;
        } else if (c == '.') {
          state_ = State::kFraction;
        } else {
          state_ = State::kBad;
        }
        break;
      case State::kZero:
        if (c == 'x' || c == 'X') {
          // Only a leading zero was added: start again in base 16.
          hex_ = true;
          any_digit_ = false;
          digits_ = SignificantDigits(16);
          state_ = State::kHexStart;
          break;
        }
        state_ = State::kInteger;
        [[fallthrough]];
      case State::kInteger:
      case State::kFraction:
      case State::kHexStart:
      case State::kHexInteger:
      case State::kHexFraction: {
        // The mantissa, in the base its token started in: one point at the
        // most, then the exponent's letter once a digit has come.
        const bool fraction =
            state_ == State::kFraction || state_ == State::kHexFraction;
        if (hex_ ? IsHexDigit(c) : IsDigit(c)) {
          Digit(c, fraction);
          if (state_ == State::kHexStart) state_ = State::kHexInteger;
        } else if (c == '.' && !fraction) {
          state_ = hex_ ? State::kHexFraction : State::kFraction;
        } else if ((hex_ ? c == 'p' || c == 'P' : c == 'e' || c == 'E') &&
                   any_digit_) {
          state_ = State::kExponentStart;
        } else {
          state_ = State::kBad;
        }
        break;
      }
      case State::kExponentStart:
        if (c == '+' || c == '-') {
          exponent_negative_ = c == '-';
          state_ = State::kExponentSigned;
          break;
        }
        [[fallthrough]];
      case State::kExponentSigned:
      case State::kExponent:
        if (IsDigit(c)) {
          exponent_ = exponent_ * 10 + (c - '0');
          if (exponent_ > kFar) exponent_ = kFar;
          state_ = State::kExponent;
        } else {
          state_ = State::kBad;
        }
        break;
      case State::kBad:
        return;
    }
  }
}

bool FloatToken::Value(double* value) const {
  switch (state_) {
    case State::kZero:
    case State::kInteger:
    case State::kFraction:
      if (!any_digit_) return false;  // "." alone
      return digits_.Round(negative_, 0, value);
    case State::kHexInteger:
    case State::kHexFraction:  // "0x." alone is 0 to the C library
      return digits_.Round(negative_, 0, value);
    case State::kExponentStart:
    case State::kExponentSigned:
    case State::kExponent:
      return digits_.Round(negative_,
                           exponent_negative_ ? -exponent_ : exponent_, value);
    default:
      return false;
  }
}

bool ReadsAsFloat(std::string_view token, double* value) {
  FloatToken reader;
  reader.Feed(token);
  return reader.Value(value);
}

}  // namespace compare
