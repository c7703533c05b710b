// The task list, verseny.dat: which entry is a task's, and what it says.
// The grading program's start-up and the jury's checking tool read it
// through this one reader, so they can never disagree on which entry counts.
#ifndef GRADING_TASK_LIST_H_
#define GRADING_TASK_LIST_H_

#include <string>
#include <vector>

#include "grading/task_record.h"
#include "grading/text_reader.h"

namespace testlib {

// The character that names test t's files is kTestSuffixes[t - 1].
inline constexpr char kTestSuffixes[] = "123456789abcdefghijk";

enum class TaskListEntry {
  kNone,      // no entry matched
  kFound,     // the last match is in the record
  kTooLarge,  // a match lists more than kMaxTests tests or kMaxRows rows
};

struct TaskListResult {
  TaskListEntry entry = TaskListEntry::kNone;
  // For kTooLarge, the match that does not fit: its name as written and its
  // counts. Nothing of it is stored.
  std::string name;
  int16_t tests = 0;
  int16_t rows = 0;
};

// Reads every entry of an open task list. An entry matches when its name,
// with ASCII letters upper-cased, equals *task_name byte for byte;
// *task_name then becomes the entry's own spelling, so a later entry
// matches only when that spelling is upper case. A match stores its time
// limit and counts in *record and, for the tests its rows cover, its listed
// values, points 0, empty messages and run times -1. A match too large for
// the record ends the reading at once, leaving *task_name and *record as
// they were. Counts and values keep their low 16 bits; a number that does
// not convert, or a failed read, is the text reader's stop. *test_count,
// when given, takes each match's test count as soon as it is stored.
TaskListResult ReadTaskList(TextFile& list, std::string* task_name,
                            TaskRecord* record, int16_t* test_count = nullptr);

// An entry's name as written, its time limit and its counts.
struct TaskEntryHead {
  std::string name;
  double time_limit = 0;
  int16_t tests = 0;
  int16_t rows = 0;
};

// What ReadTaskEntries meets, in the list's order.
class TaskEntrySink {
 public:
  virtual ~TaskEntrySink() = default;
  // An entry's head, as soon as its counts are read.
  virtual void Head(const TaskEntryHead& head) = 0;
  // A listed value of the entry whose head came last.
  virtual void Value(int row, int test, int16_t value) = 0;
  // The entry's rows are read.
  virtual void End() = 0;
};

// Reads every entry of an open task list, duplicates included, the way
// ReadTaskList reads an entry it does not use (every value converted; past
// the end, nothing more walked), and hands it to sink. For the programs
// around the grading program, which read the whole list once and then
// find a task's entry by ReadTaskList's rule: the reader stops on the
// number ReadTaskList stops on, unless ReadTaskList returned before it at
// a match too large.
void ReadTaskEntries(TextFile& list, TaskEntrySink& sink);

// s with the ASCII letters a to z turned into A to Z.
std::string UpperAscii(std::string s);

// The task a grading program of that file name grades: a 3-letter
// extension dropped (a link named shunt keeps its name), ASCII letters
// upper-cased.
std::string TaskFromProgramName(const std::string& name);

// Whether an entry of these counts is more than the task record holds
// (kMaxTests tests, kMaxRows rows): the grading program refuses it.
bool TooLarge(int16_t tests, int16_t rows);

}  // namespace testlib

#endif  // GRADING_TASK_LIST_H_
