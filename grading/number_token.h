// The number tokens of the grading program's text files, converted. A
// token is a run of bytes above 0x20 that the reader has already cut out;
// these functions only say what number it is.
//
// Standard library only and C++17, so the output validator and the input
// validator of an exported problem package embed this file as it is, and
// a judge system reads the numbers of a test exactly as the grading program
// does.
#ifndef GRADING_NUMBER_TOKEN_H_
#define GRADING_NUMBER_TOKEN_H_

#include <cstdint>
#include <string_view>

namespace testlib {

// An integer token: an optional "+" or "-", then either decimal digits
// whose value fits bits bits signed, or "$" and hexadecimal digits in either
// letter case whose value fits bits bits (leading zeros do not count), taken
// as a two's-complement pattern: with 32 bits, $FFFFFFFF is -1, and a sign
// before "$" negates the pattern ("-$1" is -1). bits is 2 to 64; the
// grading program's own reader uses 32. True with *value set when the token
// converts; false, *value untouched, when it does not (an empty token
// included). The value is checked before each digit, so no token, however
// long, overflows.
bool ParseInteger(std::string_view token, int bits, int64_t* value);

// How far a real token may go.
enum class RealRange {
  // The old six-byte real of the grading program's own reader: a value
  // beyond about 1.7e38 does not convert; one below about 2.9e-39 reads
  // as 0.
  kOldReal,
  // Any finite double: a value beyond the largest does not convert; one
  // too small even for a subnormal reads as 0.
  kFiniteDouble,
};

// A real token: an optional "+" or "-"; then digits with an optional "."
// and further digits, or "." and digits ("5." and ".5" are numbers; a lone
// "." with or without its sign reads as 0); then optionally "E" or "e" and
// an exponent written as an integer token (32 bits) between -63 and 63.
// The value is the nearest double to the decimal number written, with no
// regard to the locale. A value that reads as 0 is +0. True with *value
// set when the token converts within range; false, *value untouched,
// otherwise.
bool ParseReal(std::string_view token, RealRange range, double* value);

}  // namespace testlib

#endif  // GRADING_NUMBER_TOKEN_H_
