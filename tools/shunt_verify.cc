// shunt-verify: checks a grading directory's test set for one task before
// the contest, the way the grading program will read it.
//
//   shunt-verify DIR TASK
//
// Prints one line per problem, "<file>: <what is wrong>", and exits with 1
// when there is any; a consistent set prints one summary line and exits
// with 0. Lines marked "warning:" do not make the set inconsistent: they
// concern what the grading program never reads, such as the moves after
// the first line of an expected output.
#include <cstdio>
#include <memory>
#include <string>

#include "grading/task_list.h"
#include "grading/text_reader.h"
#include "shunting_check/validator.h"
#include "tools/solver.h"
#include "tools/stop_capture.h"

namespace {

int problems = 0;

void Problem(const std::string& where, const std::string& what) {
  printf("%s: %s\n", where.c_str(), what.c_str());
  ++problems;
}

void Warning(const std::string& where, const std::string& what) {
  printf("%s: warning: %s\n", where.c_str(), what.c_str());
}

// A line from a jury file or a verdict, quoted, with every byte outside
// printable ASCII written as \xNN, so a terminal shows it whole.
std::string Shown(const std::string& bytes) {
  std::string text = "\"";
  for (unsigned char c : bytes) {
    if (c >= 0x20 && c < 0x7F) {
      text += static_cast<char>(c);
    } else {
      char hex[8];
      snprintf(hex, sizeof hex, "\\x%02X", c);
      text += hex;
    }
  }
  return text + "\"";
}

std::string Count(int n, const char* noun) {
  return std::to_string(n) + " " + noun + (n == 1 ? "" : "s");
}

struct Entry {
  std::string name;  // as written in the task list
  int16_t tests = 0;
  int16_t rows = 0;
};

// Reads DIR/verseny.dat with the grading program's own reader and finds
// the task's entry in it. False, with the problem reported, when the
// grading program would not get past it.
bool CheckTaskList(const std::string& dir, const std::string& task,
                   Entry* entry) {
  testlib::TextFile list;
  if (!testlib::OpenText(list, dir, "verseny.dat", /*contestant=*/false)) {
    Problem("verseny.dat", "missing or unreadable");
    return false;
  }
  std::string name = testlib::UpperAscii(task);
  auto record = std::make_unique<testlib::TaskRecord>();
  testlib::TaskListResult found;
  try {
    found = testlib::ReadTaskList(list, &name, record.get());
  } catch (const tools::Stop& stop) {
    Problem("verseny.dat", "stops the grading program: " + stop.line);
    return false;
  }
  if (found.entry == testlib::TaskListEntry::kNone) {
    Problem("verseny.dat", "no entry for task " + name);
    return false;
  }
  if (found.entry == testlib::TaskListEntry::kTooLarge) {
    if (found.tests > testlib::kMaxTests)
      Problem("verseny.dat", found.name + " lists " +
                                 Count(found.tests, "test") + ", more than 20");
    if (found.rows > testlib::kMaxRows)
      Problem("verseny.dat", found.name + " lists " + Count(found.rows, "row") +
                                 ", more than 5");
    return false;
  }
  *entry = {name, record->test_count, record->row_count};
  if (entry->tests <= 0) Problem("verseny.dat", entry->name + " lists no test");
  // The check writes its verdict into row 1; the result file shows only the
  // listed rows.
  if (entry->rows <= 0)
    Problem("verseny.dat",
            entry->name + " lists no row, so no verdict would be written");
  return true;
}

void CheckTest(const std::string& dir, const std::string& task, int t) {
  const char suffix = testlib::kTestSuffixes[t - 1];
  const std::string input_name = task + ".be" + suffix;
  const std::string expected_name = task + ".ki" + suffix;

  auto train = std::make_unique<shunting::Train>();
  bool have_train = false;
  testlib::TextFile input;
  if (!testlib::OpenText(input, dir, input_name, /*contestant=*/false)) {
    Problem(input_name, "missing or unreadable");
  } else {
    try {
      if (shunting::ReadTrain(input, train.get()))
        have_train = true;
      else
        Problem(input_name, std::to_string(train->n) + " cars, more than 1000");
    } catch (const tools::Stop& stop) {
      Problem(input_name, "stops the grading program: " + stop.line);
    }
  }

  testlib::TextFile expected;
  if (!testlib::OpenText(expected, dir, expected_name, /*contestant=*/false)) {
    Problem(expected_name, "missing or unreadable");
    return;
  }
  std::string first;
  try {
    first = testlib::ReadLine(expected);
  } catch (const tools::Stop& stop) {
    Problem(expected_name, "stops the grading program: " + stop.line);
    return;
  }
  if (!have_train) return;

  bool solvable = shunting::Solve(train->values, train->n, nullptr);
  if (first == "NEM") {
    if (solvable)
      Problem(expected_name, "\"NEM\", but the train can be shunted");
    return;
  }
  if (!solvable) {
    Problem(expected_name, "first line " + Shown(first) +
                               " asks for moves, but no move list can "
                               "shunt the train");
    return;
  }
  // The grading program reads only the first line, so a wrong list here
  // costs no contestant a point; it does give away a stale or hand-edited
  // answer.
  std::string verdict;
  try {
    if (!testlib::OpenText(expected, dir, expected_name, false)) {
      Warning(expected_name, "its moves cannot be read again");
      return;
    }
    verdict = shunting::Replay(expected, train->values, train->n);
  } catch (const tools::Stop& stop) {
    Warning(expected_name, "its moves cannot be read: " + stop.line);
    return;
  }
  if (verdict != shunting::kCorrect)
    Warning(expected_name, "its moves are judged " + Shown(verdict));
}

}  // namespace

int main(int argc, char** argv) {
  if (argc != 3 || argv[1][0] == '\0' || argv[2][0] == '\0') {
    fprintf(stderr,
            "usage: shunt-verify DIR TASK\n"
            "  checks DIR/verseny.dat and the test files of TASK in DIR\n");
    return 2;
  }
  std::string dir = argv[1];
  if (dir.back() != '/') dir += '/';
  tools::StopCapture capture;
  Entry entry;
  if (CheckTaskList(dir, argv[2], &entry))
    for (int t = 1; t <= entry.tests; ++t) CheckTest(dir, entry.name, t);
  if (problems > 0) return 1;
  printf("%s: test set consistent (%s)\n", entry.name.c_str(),
         Count(entry.tests, "test").c_str());
  return 0;
}
