// TASK.cmp, the flags of a task graded by shunt-compare: the words of
// Kattis's default output validator, beside verseny.dat. shunt-compare
// reads them before judging; a package exporter passes them on as the
// validator's flags.
#ifndef COMPARE_COMPARE_FLAGS_H_
#define COMPARE_COMPARE_FLAGS_H_

#include <string>
#include <string_view>
#include <vector>

namespace compare {

struct CompareFlags {
  bool case_sensitive = false;
  bool space_change_sensitive = false;
  // Below 0 when not given, as the validator keeps them.
  double float_absolute_tolerance = -1;
  double float_relative_tolerance = -1;
  // The words as the file gives them, in its order (what Kattis's
  // validator_flags takes).
  std::vector<std::string> words;

  // A jury token that reads as a real is compared as a number.
  bool UsesFloats() const {
    return float_absolute_tolerance >= 0 || float_relative_tolerance >= 0;
  }
};

// The file's name for a task: TASK.cmp.
std::string FlagFileName(const std::string& task);

// Reads the flags from the bytes of a flag file: words separated by bytes
// at or below 0x20, the file ending at 0x1A as every jury text file does.
// The words: case_sensitive, space_change_sensitive, and
// float_absolute_tolerance, float_relative_tolerance and float_tolerance
// (both), each followed by a real number; a later word overrides an
// earlier one. False, with *error saying which word is wrong and what the
// right ones are, for anything else; *flags is then unchanged.
bool ParseCompareFlags(std::string_view text, CompareFlags* flags,
                       std::string* error);

enum class FlagFile {
  kAbsent,  // no flag file: every flag at its default
  kRead,    // read into *flags
  kBad,     // cannot be read or parsed; *error says why and names the file
};

// The flag file of task in the jury directory jury_dir (empty or ending in
// "/"), looked up as the grading program looks up its files (the exact
// name first, otherwise one equal to it ignoring ASCII letter case, the
// first in byte order).
FlagFile LoadCompareFlags(const std::string& jury_dir, const std::string& task,
                          CompareFlags* flags, std::string* error);

}  // namespace compare

#endif  // COMPARE_COMPARE_FLAGS_H_
