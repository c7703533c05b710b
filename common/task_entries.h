// Every entry of the task list, verseny.dat, for the programs around the
// grading program (the runner, the collector, the package exporter, the
// jury's checking tool). The list is read once, by the grading library's own
// reader, and each task's entry is then found by the grading program's own
// rule, so no program can see a different entry than the grading program
// linked under that task's name.
#ifndef COMMON_TASK_ENTRIES_H_
#define COMMON_TASK_ENTRIES_H_

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "common/stop_capture.h"
#include "grading/task_list.h"
#include "grading/text_reader.h"

namespace common {

// One entry as the grading program reads it.
struct TaskEntry {
  std::string name;  // as written: the grading program names files after it
  double time_limit = 0;  // seconds
  int16_t tests = 0;      // as listed (its low 16 bits): may be 0 or below
  int16_t rows = 0;
  // For an entry the grading program takes (not Refused) with tests and
  // rows above 0: the value listed for row i and test j at
  // values[(i - 1) * tests + (j - 1)]. Empty otherwise.
  std::vector<int16_t> values;

  int16_t Value(int row, int test) const {
    return values[static_cast<size_t>((row - 1) * tests + (test - 1))];
  }
};

// The one rule of refusal: the grading program takes no entry that lists
// more than 20 tests or more than 5 rows (it stops with exit status 1).
bool Refused(const TaskEntry& entry);

// The task list as read.
struct TaskList {
  std::string path;  // the file read (its name's letter case as found)
  // Every entry read whole, in the list's order, duplicates included.
  std::vector<TaskEntry> entries;
  // Set when the library's reader stops in the list (a number that does
  // not convert, a failed read): entries then holds the entries before the
  // one it stopped in, and cut that entry when its counts had been read
  // before the stop (its values are not kept).
  std::optional<Stop> stop;
  std::optional<TaskEntry> cut;
};

// Reads dir's verseny.dat (the name looked up ignoring letter case, a link
// followed, as the grading program opens it from its own directory; dir
// empty for the current directory, with or without a final "/"). nullopt
// when it cannot be opened (missing, not a regular file, unreadable).
std::optional<TaskList> LoadTaskList(const std::string& dir);

// The same for a list already open (the bytes of another reading, say),
// read from where it stands. It is read in a child process, which moves
// the descriptor's offset on: read it no further here.
TaskList LoadTaskList(testlib::TextFile& list);

// What the grading program graded under a task name makes of the list.
enum class Lookup {
  kNone,     // no entry of that name
  kFound,    // entry is the one it uses
  kRefused,  // entry is the first of its entries that is Refused
  kStopped,  // the reader stops before the lookup is decided (list.stop)
};

struct TaskLookup {
  Lookup result = Lookup::kNone;
  const TaskEntry* entry = nullptr;  // into the list; for kFound, kRefused
};

// The grading program's rule, over the entries in order: an entry matches
// when its name with ASCII letters upper-cased equals the task name (upper-
// cased); a match becomes the entry used, and the name to match further is
// then that entry's own spelling, so a later entry matches only when the
// first one's spelling is upper case. A Refused match ends the lookup.
TaskLookup FindTask(const TaskList& list, const std::string& task);

// The task a grading program of that file name grades: the grading
// library's own rule, which its start-up applies to its own name (a
// 3-letter extension dropped, ASCII letters upper-cased).
using testlib::TaskFromProgramName;

}  // namespace common

#endif  // COMMON_TASK_ENTRIES_H_
