/*
 * Walks two texts with one index each, a run of blanks and then a token at a time, until they
 * differ or the jury's text ends. CompareRight folds line ends in both first, so the walk itself
 * needs no line handling. Within it, CReadsAsFloat on the jury's token chooses between a numeric
 * and a textual comparison.
 */
#include "tests/support/reference_compare.h"

#include <cmath>
#include <cstdio>

namespace reference {

bool CReadsAsFloat(const std::string& token, double* value) {
  // The validator hands sscanf the token's C string, which ends at a NUL
  // byte: a bug of its own that the comparison does not copy.
  if (token.find('\0') != std::string::npos) return false;
  char rest[20];
  double v;
  // Exactly 1 means a number was read and nothing was left for %10s: "1.5" gives 1, "1.5x" gives 2
  // and "abc" gives 0.
  if (sscanf(token.c_str(), "%lf%10s", &v, rest) != 1) return false;
  *value = v;
  return std::isfinite(v);
}

bool CompareRight(std::string jury, std::string team,
                  const compare::CompareFlags& flags) {
  auto fold = [](std::string text) {
    std::string folded;
    for (size_t i = 0; i < text.size(); ++i)
      if (!(text[i] == '\r' && i + 1 < text.size() && text[i + 1] == '\n'))
        folded += text[i];
    return folded;
  };
  jury = fold(jury);
  team = fold(team);
  auto blank = [](char c) { return c == ' ' || (c >= '\t' && c <= '\r'); };
  auto token = [&blank](const std::string& text, size_t* at) {
    size_t start = *at;
    while (*at < text.size() && !blank(text[*at])) ++*at;
    return text.substr(start, *at - start);
  };
  auto lower = [](std::string text) {
    for (char& c : text)
      if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
    return text;
  };
  size_t j = 0, t = 0;
  for (;;) {
    while (j < jury.size() && blank(jury[j])) {
      char c = jury[j++];
      if (flags.space_change_sensitive) {
        if (t == team.size() || team[t] != c) return false;
        ++t;
      }
    }
    // With space_change_sensitive the jury's blanks are already matched one for one, so a blank
    // still here is an extra one.
    while (t < team.size() && blank(team[t])) {
      if (flags.space_change_sensitive) return false;
      ++t;
    }
    if (j == jury.size()) break;
    std::string want = token(jury, &j);
    if (t == team.size()) return false;
    std::string got = token(team, &t);
    double want_value, got_value;
    if (flags.UsesFloats() && CReadsAsFloat(want, &want_value)) {
      if (!CReadsAsFloat(got, &got_value)) return false;
      double difference = std::fabs(want_value - got_value);
      // Either tolerance is enough. The relative one scales with the jury's value: for 100 and
      // 0.1, a difference of 5 passes.
      if (!(difference <= flags.float_absolute_tolerance) &&
          !(difference <=
            flags.float_relative_tolerance * std::fabs(want_value)))
        return false;
    } else if (flags.case_sensitive ? got != want : lower(got) != lower(want)) {
      return false;
    }
  }
  return t == team.size();
}

}  // namespace reference
