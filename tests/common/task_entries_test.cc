// The task list as every program around the grading program reads it: each
// task's entry found by the grading program's own rule, checked against the
// grading library's ReadTaskList on the same bytes, and the stops on the way.
#include "common/task_entries.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "common/stop_capture.h"
#include "grading/task_list.h"
#include "grading/task_record.h"
#include "grading/text_reader.h"
#include "tests/support/e2e.h"

namespace {

using common::Lookup;

// What the grading program linked as task makes of the list in dir, in a
// few words: ReadTaskList's answer, or the stop.
std::string GradingProgramSees(const std::string& dir,
                               const std::string& task) {
  // The words built here must match those of LoaderSees character for character, since both are
  // held against one expected string. A time limit of 5 prints as 5.000000, the six decimals of
  // std::to_string.
  std::string seen;
  std::optional<common::Stop> stop = common::RunCapturingStop(
      [&](std::string* reply) {
        testlib::TextFile list;
        if (!testlib::OpenText(list, dir, "verseny.dat", false)) {
          *reply = "missing";
          return;
        }
        // The name goes in as upper case and ReadTaskList may change it through the pointer: asked
        // for SHUNT with Shunt in the list, the text below says "found Shunt".
        std::string name = testlib::UpperAscii(task);
        auto record = std::make_unique<testlib::TaskRecord>();
        testlib::TaskListResult read =
            testlib::ReadTaskList(list, &name, record.get());
        if (read.entry == testlib::TaskListEntry::kNone) {
          *reply = "none";
        } else if (read.entry == testlib::TaskListEntry::kTooLarge) {
          *reply = "refused " + read.name;
        } else {
          *reply = "found " + name + " " + std::to_string(record->time_limit) +
                   " " + std::to_string(record->test_count) + "x" +
                   std::to_string(record->row_count);
          // Rows and tests count from 1. A row count of 0 or -1 passes the loop by, so such an
          // entry prints its sizes and no values.
          for (int i = 1; i <= record->row_count; ++i)
            for (int k = 1; k <= record->test_count; ++k)
              *reply += " " + std::to_string(record->listed_values[i][k]);
        }
      },
      &seen);
  // A stop wins over the reply, whatever was put in it before the stop.
  return stop ? "stop " + std::to_string(stop->status) + " " + stop->line
              : seen;
}

// The same words from the shared loader.
std::string LoaderSees(const std::string& dir, const std::string& task) {
  std::optional<common::TaskList> list = common::LoadTaskList(dir);
  if (!list) return "missing";
  // Loading does not end at a bad number as the grading program does: the stop is kept in the
  // list, and FindTask decides whether it matters for this task. A task refused before the bad
  // number is still kRefused.
  common::TaskLookup lookup = common::FindTask(*list, task);
  switch (lookup.result) {
    case Lookup::kNone:
      return "none";
    case Lookup::kRefused:
      return "refused " + lookup.entry->name;
    case Lookup::kStopped:
      return "stop " + std::to_string(list->stop->status) + " " +
             list->stop->line;
    // The one result with values to print leaves the switch; the others have returned by now.
    case Lookup::kFound:
      break;
  }
  const common::TaskEntry& e = *lookup.entry;
  std::string text = "found " + e.name + " " + std::to_string(e.time_limit) +
                     " " + std::to_string(e.tests) + "x" +
                     std::to_string(e.rows);
  for (int i = 1; i <= e.rows; ++i)
    for (int k = 1; k <= e.tests; ++k)
      text += " " + std::to_string(e.Value(i, k));
  return text;
}

struct Case {
  // Shown by SCOPED_TRACE when a case fails, so it should name the rule that the case is about.
  const char* what;
  // The bytes hold the number of tasks, then for each its name, time limit, tests, rows and
  // values. In the first case 5, 2, 1 and "1 2" are the limit, two tests, one row and its values,
  // which print as "5.000000 2x1 1 2". Up to 20 tests and 5 rows fit; 21 or 6 are refused.
  const char* list;
  const char* task;
  const char* expected;  // what both must say; the path is "LIST"
};

// The order of events matters as much as the sizes. Reading goes on after the task's entry is
// found, so a bad number in a later entry still stops the run; a refusal of the task's own entry
// ends the reading first. Another task's refused entry is read through, its values included, and
// "1 x" there stops it.
const Case kCases[] = {
    {"the one entry", "1\r\nSHUNT\r\n5\r\n2\r\n1\r\n1 2\r\n", "shunt",
     "found SHUNT 5.000000 2x1 1 2"},
    {"the second of two tasks",
     "2\r\nA\r\n1\r\n1\r\n1\r\n7\r\nB\r\n2.5\r\n"
     "2\r\n2\r\n1 2\r\n3 4\r\n",
     "B", "found B 2.500000 2x2 1 2 3 4"},
    {"no entry", "1\r\nA\r\n1\r\n1\r\n1\r\n1\r\n", "B", "none"},
    {"a lower-case spelling names the files and shadows a later one",
     "2\r\nShunt\r\n1\r\n1\r\n1\r\n3\r\nSHUNT\r\n2\r\n1\r\n1\r\n4\r\n", "SHUNT",
     "found Shunt 1.000000 1x1 3"},
    {"an upper-case spelling is replaced by a later one",
     "2\r\nSHUNT\r\n1\r\n1\r\n1\r\n3\r\nshunt\r\n2\r\n1\r\n1\r\n4\r\n", "SHUNT",
     "found shunt 2.000000 1x1 4"},
    {"21 tests are refused", "1\r\nSHUNT\r\n1\r\n21\r\n1\r\n", "SHUNT",
     "refused SHUNT"},
    {"6 rows are refused", "1\r\nSHUNT\r\n1\r\n1\r\n6\r\n", "SHUNT",
     "refused SHUNT"},
    {"a refused entry ends the reading before a number that stops it",
     "2\r\nSHUNT\r\n1\r\n21\r\n1\r\nx\r\nB\r\n1\r\n1\r\n1\r\n1\r\n", "SHUNT",
     "refused SHUNT"},
    {"another task's refused entry is read through",
     "2\r\nBIG\r\n1\r\n30\r\n1\r\n1 x\r\nSHUNT\r\n1\r\n1\r\n1\r\n1\r\n",
     "SHUNT", "stop 106 Runtime error 106 at reading LIST"},
    {"a stop in the task's own values", "1\r\nSHUNT\r\n1\r\n2\r\n1\r\n1 y\r\n",
     "SHUNT", "stop 106 Runtime error 106 at reading LIST"},
    {"a stop after the task's entry",
     "2\r\nSHUNT\r\n1\r\n1\r\n1\r\n1\r\nB\r\nz\r\n", "SHUNT",
     "stop 106 Runtime error 106 at reading LIST"},
    {"values past the end read as 0", "1\r\nSHUNT\r\n1\r\n3\r\n2\r\n5\r\n",
     "SHUNT", "found SHUNT 1.000000 3x2 5 0 0 0 0 0"},
    {"no tests, no rows", "1\r\nSHUNT\r\n1\r\n0\r\n-1\r\n", "SHUNT",
     "found SHUNT 1.000000 0x-1"},
};

TEST(TaskEntries, EveryProgramFindsTheEntryTheGradingProgramUses) {
  e2e::Fixture f;
  const std::string dir = f.Path("jury/");
  const std::string path = dir + "verseny.dat";
  for (const Case& c : kCases) {
    SCOPED_TRACE(c.what);
    f.Write("jury/verseny.dat", c.list);
    // The stop line holds the full path, which depends on the fixture's directory, so it is filled
    // in at run time.
    const std::string expected = e2e::ReplaceAll(c.expected, "LIST", path);
    EXPECT_EQ(GradingProgramSees(dir, c.task), expected);
    EXPECT_EQ(LoaderSees(dir, c.task), expected);
  }
}

TEST(TaskEntries, EveryEntryInOnePass) {
  e2e::Fixture f;
  // BIG has 21 tests and 0 rows, so it is refused but has no values to skip, and the reading goes
  // on at b. The list is kept with all three entries, and the path has the spelling found on disk.
  f.Write("jury/VERSENY.DAT",
          "3\r\nA\r\n1\r\n1\r\n1\r\n7\r\nBIG\r\n2\r\n21\r\n0\r\n"
          "b\r\n0.5\r\n2\r\n1\r\n8 9\r\n");
  std::optional<common::TaskList> list = common::LoadTaskList(f.Path("jury"));
  ASSERT_TRUE(list);
  EXPECT_EQ(list->path, f.Path("jury/VERSENY.DAT"));
  EXPECT_FALSE(list->stop);
  ASSERT_EQ(list->entries.size(), 3u);
  EXPECT_EQ(list->entries[0].values, std::vector<int16_t>{7});
  EXPECT_TRUE(common::Refused(list->entries[1]));
  EXPECT_TRUE(list->entries[1].values.empty());
  EXPECT_EQ(list->entries[2].name, "b");
  EXPECT_EQ(list->entries[2].time_limit, 0.5);
  EXPECT_EQ(list->entries[2].values, (std::vector<int16_t>{8, 9}));
}

TEST(TaskEntries, MissingListIsNoList) {
  e2e::Fixture f;
  EXPECT_FALSE(common::LoadTaskList(f.Path("jury")));
  // A directory under the list's name counts as no list rather than as a stop.
  f.MakeDir("jury/verseny.dat");
  EXPECT_FALSE(common::LoadTaskList(f.Path("jury")));
}

TEST(TaskEntries, TaskFromProgramName) {
  // A dot with three characters after it is cut from the end: .EXE, .bin and .abc go, while .b and
  // .gz stay. Only ASCII letters are raised, so the á keeps its bytes.
  const struct {
    const char* name;
    const char* task;
  } kNames[] = {
      {"shunt", "SHUNT"},
      {"SHUNT.EXE", "SHUNT"},
      {"shunt.bin", "SHUNT"},
      {"a.b", "A.B"},
      {".abc", ""},
      {"Zsámoly", "ZSáMOLY"},
      {"shunt.tar.gz", "SHUNT.TAR.GZ"},
  };
  for (const auto& n : kNames)
    EXPECT_EQ(common::TaskFromProgramName(n.name), n.task) << n.name;
}

}  // namespace
