// shunt-compare's comparison against the validator's own loop, on any
// jury answer and contestant answer, under each kind of flag, with reads
// split anywhere: the same verdict, a message of at most 80 bytes that
// starts "HIBA:", and no stop.
//
// Input: a byte choosing the flags, a byte choosing the read split, then the
// jury's answer and the contestant's, parted by the first 0xFE (none: the
// contestant gives the jury's answer).
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>

#include "compare/answer_compare.h"
#include "compare/compare_flags.h"
#include "fuzz/fuzz_support.h"
#include "grading/file_system.h"
#include "grading/text_reader.h"
#include "tests/support/reference_compare.h"

namespace {

constexpr const char* kFlagSets[8] = {
    "",
    "case_sensitive",
    "space_change_sensitive",
    "space_change_sensitive case_sensitive",
    "float_tolerance 1e-3",
    "float_absolute_tolerance 0.5",
    "float_relative_tolerance 1e-2 case_sensitive",
    "float_tolerance 0 space_change_sensitive",
};

std::string dir;
fuzz::SplitReadFileSystem fs;

}  // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
  dir = fuzz::PrivateDir();
  testlib::SetFileSystem(&fs);
  // The comparison must never end the run: a stop is a mismatch.
  fuzz::StopIsAMismatch();
  return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size < 2 || size > fuzz::kMaxInput) return 0;
  compare::CompareFlags flags;
  std::string error;
  if (!compare::ParseCompareFlags(kFlagSets[data[0] % 8], &flags, &error))
    abort();
  fs.chunk = fuzz::ChunkFor(data[1]);
  const std::string rest(reinterpret_cast<const char*>(data) + 2, size - 2);
  const size_t part = rest.find('\xFE');
  const std::string jury = rest.substr(0, part);
  const std::string team =
      part == std::string::npos ? jury : rest.substr(part + 1);
  fuzz::WriteFile(dir + "expected", jury);
  fuzz::WriteFile(dir + "answer", team);

  testlib::TextFile expected, answer;
  if (!testlib::OpenText(expected, dir, "expected", false) ||
      !testlib::OpenText(answer, dir, "answer", true)) {
    fprintf(stderr, "cannot open the answers\n");
    abort();
  }
  const compare::Comparison result =
      compare::CompareAnswers(expected, answer, flags);
  const bool right = reference::CompareRight(jury, team, flags);
  using Outcome = compare::Comparison::Outcome;
  if ((result.outcome == Outcome::kRight) != right)
    fuzz::Mismatch("verdict",
                   result.outcome == Outcome::kRight ? "right" : result.message,
                   right ? "right" : "wrong");
  if (result.outcome == Outcome::kWrong &&
      (result.message.size() > 80 || result.message.rfind("HIBA:", 0) != 0))
    fuzz::Mismatch("message", result.message, "HIBA: in 80 bytes");
  return 0;
}
