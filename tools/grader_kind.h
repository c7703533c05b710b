// Which grading program a grading directory holds under a task's name: the
// shunting task's `shunt`, the ready `shunt-compare`, or a program of the
// jury's own. The task's kind decides what shunt-verify may check beyond
// what every task shares: only a shunting task has trains.
#ifndef TOOLS_GRADER_KIND_H_
#define TOOLS_GRADER_KIND_H_

#include <string>

namespace verify {

enum class Grader {
  kShunt,    // shunt: the test inputs are trains, the answers moves
  kCompare,  // shunt-compare: answers compared with the expected output
  kOwn,      // any other program: the jury's own check
};

// The programs this tool belongs to, to compare a grading program with:
// their paths, empty for one that is not there.
struct KnownGraders {
  std::string shunt;
  std::string compare;
};

// What a grading program file is.
struct Identified {
  Grader grader = Grader::kOwn;
  // Neither a link to nor a copy of a known program, but exactly as long as
  // `like`: most likely a damaged copy of it. grader is then like's kind.
  bool damaged = false;
  std::string like;
  long long size = 0;
  long long differing = 0;  // bytes that differ from like's
  // The file, or a known program, could not be read to compare with.
  bool unreadable = false;
};

// Identifies the program at path (a link followed) among the known ones: a
// link to one (the same file) or a copy byte for byte is that program.
Identified IdentifyGrader(const std::string& path, const KnownGraders& known);

// "shunt", "shunt-compare", "the jury's own program".
std::string GraderName(Grader grader);

}  // namespace verify

#endif  // TOOLS_GRADER_KIND_H_
