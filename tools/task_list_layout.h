// Where in the task list's bytes the grading program's reader takes each
// listed value of a task's entry from. The reader takes the values of a row
// from wherever the next numbers are, across line ends, and reads 0 past
// the end of the file; so a row shorter than the test count takes its last
// values from the next row, the next entry or the end, and nothing in what
// it read shows it. shunt-verify follows the reading over the bytes to say
// which row is short; what the grading program reads still comes from the
// reader itself.
#ifndef TOOLS_TASK_LIST_LAYOUT_H_
#define TOOLS_TASK_LIST_LAYOUT_H_

#include <cstdint>
#include <string>
#include <vector>

namespace verify {

// One listed value: the line its token starts on (as an editor counts
// lines, from 1), or 0 for a value read past the end of the file.
struct ValueAt {
  long line = 0;
  int32_t value = 0;
};

// One values row of the task's entry.
struct RowAt {
  std::vector<ValueAt> values;  // one a test
  // The tokens after the row's last value on its line: the reader skips
  // them. line is where they are.
  std::vector<std::string> skipped;
  long skipped_line = 0;
};

// One entry's values rows as far as the reader took them.
struct EntryRows {
  std::string name;  // as written
  int16_t tests = 0;
  std::vector<RowAt> rows;
};

struct ListLayout {
  // The entry the grading program uses for the task, read whole.
  bool found = false;
  EntryRows entry;
  // The reading stopped at a number that does not convert (in a count, a
  // time limit or a value).
  bool stopped = false;
  // It stopped in an entry's values: that entry's rows up to the stop (the
  // last one cut there, its last value standing for the token that stops
  // the reader), and that token and its line.
  bool stopped_in_rows = false;
  EntryRows stop_entry;
  std::string stop_token;
  long stop_line = 0;
};

// The row of entry to blame for values taken from beyond its line: the
// first whose values do not all lie on its first value's line (a value
// read at the end of the file counts as beyond it), with the number of its
// values on that line; -1 when every row keeps to its line.
int RunOverRow(const EntryRows& entry, long* on_its_line);

// Follows the grading program's reading of the task list bytes (up to,
// not including, a 0x1A) for the task named task (upper case).
ListLayout LayoutOfTaskList(const std::string& bytes, const std::string& task);

}  // namespace verify

#endif  // TOOLS_TASK_LIST_LAYOUT_H_
