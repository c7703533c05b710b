// The task list end to end: what its entries decide, numbers that do not
// convert, and counts beyond the task record's room.
#include "grading/task_list.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "grading/task_record.h"
#include "grading/text_reader.h"
#include "tests/support/e2e.h"
#include "tests/support/layouts.h"
#include "tests/support/verdicts.h"

namespace {

using e2e::Fixture;
using e2e::kTwoCorrectTestsFiles;
using e2e::TaskList;
using e2e::TwoCorrectTests;

// A task list that says it has count entries, followed by the entries of
// lists (each a task list of one entry) in order.
std::string Entries(int count, const std::vector<std::string>& lists) {
  // Each list brings its own count line, "1\r\n", which the loop cuts off so that the single count
  // written here heads the whole text. The count is taken as given and may differ from the number
  // of lists: a case below says 3 and passes one.
  std::string text = std::to_string(count) + "\r\n";
  for (const std::string& list : lists)
    text += list.substr(list.find("\r\n") + 2);
  return text;
}

// The contestant's directory after a run that wrote result.
std::vector<std::string> ContestantFilesAnd(const std::string& result) {
  // The names are compared as vectors, so order matters. The result's name is appended last and
  // has to be sorted into place, in byte order: "shunt.grd" goes after all the upper-case names,
  // "SHUNT.grd" among them.
  std::vector<std::string> names = kTwoCorrectTestsFiles;
  names.push_back(result);
  std::sort(names.begin(), names.end());
  return names;
}

// What the task list decides, entry by entry. The contestant's files are
// those of TwoCorrectTests; the result file's name follows the matching
// entry's spelling.
TEST(TaskList, Entries) {
  // Each result has one points line per row, then the messages, then the run times. With no row
  // only the times line is left, and with no test the lines are still written but empty, so two
  // rows without tests give three bare line ends.
  const std::string both_right =
      "  1  1\r\n 1.1 HELYES\r\n 2.1 HELYES\r\n12 40 \r\n";
  // Where two entries match, the first has limit 5 and one test, the second limit 1 and two tests.
  // This result therefore shows that the first entry was used, although files for a second test
  // are there.
  const std::string first_right = "  1\r\n 1.1 HELYES\r\n12 \r\n";
  // Shows that the second entry was used. At 18.2 ticks a second, test 1's 12 ticks are about 0.66
  // seconds and pass the limit of 1, while test 2's 40 are about 2.2 and do not. The times line
  // still records the 40.
  const std::string second_too_slow = "  1  0\r\n 1.1 HELYES\r\n 2.1 " +
                                      std::string(verdicts::kTimeLimit) +
                                      "\r\n12 40 \r\n";
  // In the case with numbers over lines, OTHER has $3 = 3 tests and 2 rows. Row 1 takes 1, 2 and 3
  // and drops the 4 left on its last line; row 2 takes 5, 6 and 7, so SHUNT is read as the next
  // name. Were the 4 kept, the values would end at 6 and "7" would become the name. For the 16-bit
  // case, 65537 - 65536 = 1 entry and 65538 - 65536 = 2 tests.
  const struct {
    const char* what;
    std::string task_list;
    std::string result_name;
    std::string result;
  } kCases[] = {
      {"one entry", TaskList("SHUNT", "5", 2), "SHUNT.grd", both_right},
      {"no matching entry", TaskList("OTHER", "5", 2), "SHUNT.grd", "\r\n"},
      {"entry count 0", "0\r\nSHUNT\r\n5\r\n2\r\n1\r\n1 1\r\n", "SHUNT.grd",
       "\r\n"},
      {"no test, two rows", "1\r\nSHUNT\r\n5\r\n0\r\n2\r\n\r\n\r\n",
       "SHUNT.grd", "\r\n\r\n\r\n"},
      {"negative test count", "1\r\nSHUNT\r\n5\r\n-1\r\n1\r\n\r\n", "SHUNT.grd",
       "\r\n\r\n"},
      {"counts keep their low 16 bits",
       "65537\r\nSHUNT\r\n5\r\n65538\r\n1\r\n1 1\r\n", "SHUNT.grd", both_right},
      {"row count 0: tests still run", "1\r\nSHUNT\r\n5\r\n2\r\n0\r\n",
       "SHUNT.grd", "12 40 \r\n"},
      {"trailing space does not match", TaskList("SHUNT ", "5", 2), "SHUNT.grd",
       "\r\n"},
      {"lower-case match names the files", TaskList("shunt", "5", 2),
       "shunt.grd", both_right},
      {"upper-case match is replaced by a later one",
       Entries(2, {TaskList("SHUNT", "5", 1), TaskList("SHUNT", "1", 2)}),
       "SHUNT.grd", second_too_slow},
      {"lower-case match keeps a later one out",
       Entries(2, {TaskList("shunt", "5", 1), TaskList("SHUNT", "1", 2)}),
       "shunt.grd", first_right},
      {"mixed-case match keeps a later one out",
       Entries(2, {TaskList("Shunt", "5", 1), TaskList("shunt", "1", 2)}),
       "Shunt.grd", first_right},
      {"a later lower-case entry replaces an upper-case one",
       Entries(2, {TaskList("SHUNT", "5", 1), TaskList("shunt", "1", 2)}),
       "shunt.grd", second_too_slow},
      {"numbers over lines, hex, text after numbers",
       "\r\n$2 entries\r\nOTHER\r\n  9.5 s\r\n$3\r\n2\r\n1\r\n2\r\n3 4\r\n"
       "5 6\r\n7\r\nSHUNT\r\n5. seconds\r\n$02 tests\r\n\r\n1\r\n1\r\n1\r\n",
       "SHUNT.grd", both_right},
      {"a thrown-away entry with more than 20 tests and 5 rows",
       Entries(2, {TaskList("OTHER", "1", 30, 7), TaskList("SHUNT", "5", 2)}),
       "SHUNT.grd", both_right},
      {"a thrown-away entry with huge counts at the end",
       Entries(2, {TaskList("SHUNT", "5", 2)}) +
           "OTHER\r\n1\r\n32767\r\n32767\r\n1 2 3\r\n",
       "SHUNT.grd", both_right},
      {"ends after the rows' first value", "1\r\nSHUNT\r\n5\r\n2\r\n1\r\n1",
       "SHUNT.grd", both_right},
      {"ends before the row count", "1\r\nSHUNT\r\n5\r\n2", "SHUNT.grd",
       "12 40 \r\n"},
      {"ends after the task name", "1\r\nSHUNT\r\n", "SHUNT.grd", "\r\n"},
      {"more entries counted than written",
       Entries(3, {TaskList("SHUNT", "5", 2)}), "SHUNT.grd", both_right},
  };
  for (const auto& c : kCases) {
    Fixture f;
    TwoCorrectTests(f);
    f.Write("jury/verseny.dat", c.task_list);
    e2e::Run run = f.Grade();
    EXPECT_EQ(run.status, 0) << c.what;
    EXPECT_EQ(run.out, "") << c.what;
    // The full listing also shows that the run left no other file behind and that the result was
    // not written under a second spelling.
    EXPECT_EQ(f.List("cont"), ContestantFilesAnd(c.result_name)) << c.what;
    EXPECT_EQ(f.Read("cont/" + c.result_name), c.result) << c.what;
  }
}

TEST(TaskList, NumberThatDoesNotConvert) {
  // Each list has one bad number, in a different place or of a different kind. A number runs up to
  // white space, so "1a" fails where "$2 entries" above is accepted. Hex is refused for the time
  // limit and a decimal point for a count, and 99999999999 is beyond 32 bits.
  const char* kTaskLists[] = {
      "1a\r\nSHUNT\r\n5\r\n2\r\n1\r\n1 1\r\n",
      "1\r\nSHUNT\r\nfive\r\n2\r\n1\r\n1 1\r\n",
      "1\r\nSHUNT\r\n$5\r\n2\r\n1\r\n1 1\r\n",
      "1\r\nSHUNT\r\n5\r\n2.0\r\n1\r\n1 1\r\n",
      "1\r\nSHUNT\r\n5\r\n2\r\n1\r\n1 one\r\n",
      "1\r\nSHUNT\r\n5\r\n2\r\n1\r\n1 99999999999\r\n",
      // A thrown-away entry is converted all the same.
      "2\r\nOTHER\r\n5\r\n1\r\n1\r\nx\r\nSHUNT\r\n5\r\n2\r\n1\r\n1 1\r\n",
  };
  for (const char* list : kTaskLists) {
    Fixture f;
    TwoCorrectTests(f);
    f.Write("jury/verseny.dat", list);
    // An earlier result is put there so that the checks below can tell an untouched file from one
    // that was emptied, replaced or removed.
    f.Write("cont/SHUNT.grd", "old\r\n");
    e2e::Run run = f.Grade();
    EXPECT_EQ(run.status, 106) << list;
    EXPECT_EQ(run.out, "Runtime error 106 at reading " +
                           f.Path("jury/verseny.dat") + "\r\n")
        << list;
    EXPECT_EQ(f.Read("cont/SHUNT.grd"), "old\r\n") << list;
    EXPECT_EQ(f.List("cont"), ContestantFilesAnd("SHUNT.grd")) << list;
  }
}

TEST(TaskList, TooManyTestsOrRows) {
  // The room is 20 tests and 5 rows, so 21 and 6 are the first counts refused. Only entries that
  // match the task are held to it: the OTHER entry of 30 tests and 7 rows above is read past
  // without complaint.
  const struct {
    std::string task_list;
    std::string out;
  } kCases[] = {
      {TaskList("SHUNT", "5", 21),
       "Testlib error: verseny.dat lists more than 20 tests\r\n"},
      {TaskList("SHUNT", "5", 2, 6),
       "Testlib error: verseny.dat lists more than 5 rows\r\n"},
      {TaskList("shunt", "5", 32767, 1),
       "Testlib error: verseny.dat lists more than 20 tests\r\n"},
      // An upper-case match that a later entry would replace.
      {Entries(2, {TaskList("SHUNT", "5", 2), TaskList("SHUNT", "5", 2, 6)}),
       "Testlib error: verseny.dat lists more than 5 rows\r\n"},
  };
  for (const auto& c : kCases) {
    Fixture f;
    TwoCorrectTests(f);
    f.Write("jury/verseny.dat", c.task_list);
    e2e::Run run = f.Grade();
    EXPECT_EQ(run.status, 1) << c.task_list;
    EXPECT_EQ(run.out, c.out) << c.task_list;
    // The run stops before it creates a result file, so the directory holds just what the fixture
    // put there.
    EXPECT_EQ(f.List("cont"), kTwoCorrectTestsFiles) << c.task_list;
  }
}

}  // namespace

// ReadTaskEntries: every entry, read past exactly as ReadTaskList reads past
// an entry, so the programs around the grading program and the grading
// program agree on where each entry starts.
namespace testlib {
namespace {

// The entries' names, in order.
class Names : public TaskEntrySink {
 public:
  void Head(const TaskEntryHead& head) override { names.push_back(head.name); }
  // Values are ignored here because ReadTaskEntries itself reads past them; the sink only has to
  // note the heads.
  void Value(int, int, int16_t) override {}
  void End() override {}

  std::vector<std::string> names;
};

// Reads the list to its end, so a caller that wants the entries again must open the file anew.
std::vector<std::string> ReadTaskNames(TextFile& list) {
  Names names;
  ReadTaskEntries(list, names);
  return names.names;
}

std::vector<std::string> NamesOf(const std::string& bytes) {
  e2e::Fixture f;
  f.Write("jury/verseny.dat", bytes);
  TextFile list;
  // EXPECT, not ASSERT, because ASSERT returns without a value and cannot be used in a function
  // that returns one.
  EXPECT_TRUE(OpenText(list, f.Path("jury/"), "verseny.dat", false));
  return ReadTaskNames(list);
}

TEST(TaskNames, EveryEntryInOrder) {
  struct Case {
    const char* what;
    std::string list;
    std::vector<std::string> names;
  };
  // The values of "shunt" are 4 tests by 2 rows: row 1 is spread over two lines of two, row 2 is
  // one line of four. A reader taking one line per row would report a value line as the next name.
  // BIG has 21 tests, one more than a task record holds, which does not matter here as nothing is
  // stored.
  const Case cases[] = {
      {"no entry", e2e::Crlf({"0"}), {}},
      {"one entry", e2e::TaskList("SHUNT", "5", 3), {"SHUNT"}},
      {"names as written, duplicates kept, values over several lines",
       e2e::Crlf({"3", "shunt", "1", "4", "2", "1 1", "1 1", "2 2 2 2",
                  "Proba ", "2.5", "1", "1", "7", "SHUNT", "5", "2", "1",
                  "1 1"}),
       {"shunt", "Proba ", "SHUNT"}},
      {"an entry too large for the record is still read past",
       e2e::Crlf({"2", "BIG", "1", "21", "1",
                  "1 1 1 1 1 1 1 1 1 1 1 1 1 1 1 1 1 1 1 1 1", "SHUNT", "1",
                  "1", "1", "3"}),
       {"BIG", "SHUNT"}},
      {"a list that ends early gives empty names",
       e2e::Crlf({"2", "A"}),
       {"A", ""}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    EXPECT_EQ(NamesOf(c.list), c.names);
  }
}

// Whatever the names pass reads, ReadTaskList on the same bytes finds the
// values of the entry that the names pass says is there.
TEST(TaskNames, AgreesWithReadTaskList) {
  e2e::Fixture f;
  // A has 2 tests and 1 row, with its values 1 and 2 on separate lines; B has 3 tests and 1 row,
  // with 7 8 9 on one line. If either reader lost its place in A, B would not be found.
  f.Write("jury/verseny.dat", e2e::Crlf({"2", "A", "1", "2", "1", "1", "2", "B",
                                         "1", "3", "1", "7 8 9"}));
  TextFile names_list;
  ASSERT_TRUE(OpenText(names_list, f.Path("jury/"), "verseny.dat", false));
  ASSERT_EQ(ReadTaskNames(names_list), (std::vector<std::string>{"A", "B"}));
  // A second reader on the same file, since the names pass has used up the first.
  TextFile list;
  ASSERT_TRUE(OpenText(list, f.Path("jury/"), "verseny.dat", false));
  std::string name = "B";
  TaskRecord record;
  EXPECT_EQ(ReadTaskList(list, &name, &record).entry, TaskListEntry::kFound);
  EXPECT_EQ(record.test_count, 3);
  // Row first, then test, both counted from 1: the 7 is row 1, test 1 and the 9 is row 1, test 3.
  EXPECT_EQ(record.listed_values[1][1], 7);
  EXPECT_EQ(record.listed_values[1][3], 9);
}

}  // namespace
}  // namespace testlib
