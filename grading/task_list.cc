#include "grading/task_list.h"

namespace testlib {

namespace {

// Every count and listed value of the task list keeps its low 16 bits.
int16_t Low16(int32_t v) { return static_cast<int16_t>(v); }

int16_t ReadCount(TextFile& list) {
  int16_t v = Low16(ReadInteger(list));
  SkipLine(list);
  return v;
}

// Reads one entry's rows into record (the matching entry) or into nothing
// (record null: any other entry), handing each value to sink when given.
void ReadRows(TextFile& list, int16_t rows, int16_t tests, TaskRecord* record,
              TaskEntrySink* sink = nullptr) {
  for (int i = 1; i <= rows; ++i) {
    // Past the end every read gives 0 and moves nothing, so a thrown-away
    // entry with huge counts need not be walked to the last number.
    if (record == nullptr && AtEnd(list)) return;
    for (int k = 1; k <= tests; ++k) {
      int16_t v = Low16(ReadInteger(list));
      if (sink != nullptr) sink->Value(i, k, v);
      if (record == nullptr) continue;
      record->listed_values[i][k] = v;
      record->points[i][k] = 0;
      record->messages[i][k].clear();
      record->run_times[k] = -1;
    }
    SkipLine(list);
  }
}

}  // namespace

std::string TaskFromProgramName(const std::string& name) {
  std::string base = name;
  // Only a real extension is dropped: a link named shunt keeps its name.
  if (base.size() >= 4 && base[base.size() - 4] == '.')
    base.resize(base.size() - 4);
  return UpperAscii(base);
}

bool TooLarge(int16_t tests, int16_t rows) {
  return tests > kMaxTests || rows > kMaxRows;
}

std::string UpperAscii(std::string s) {
  for (char& c : s)
    if (c >= 'a' && c <= 'z') c = static_cast<char>(c - 'a' + 'A');
  return s;
}

TaskListResult ReadTaskList(TextFile& list, std::string* task_name,
                            TaskRecord* record, int16_t* test_count) {
  TaskListResult result;
  int16_t entries = ReadCount(list);
  for (int e = 1; e <= entries; ++e) {
    std::string name = ReadLine(list);
    bool match = UpperAscii(name) == *task_name;
    double time_limit = ReadReal(list);
    SkipLine(list);
    int16_t tests = ReadCount(list);
    int16_t rows = ReadCount(list);
    if (match) {
      if (TooLarge(tests, rows))
        return {TaskListEntry::kTooLarge, name, tests, rows};
      *task_name = name;
      record->time_limit = time_limit;
      record->test_count = tests;
      record->row_count = rows;
      if (test_count != nullptr) *test_count = tests;
      result.entry = TaskListEntry::kFound;
    }
    ReadRows(list, rows, tests, match ? record : nullptr);
  }
  return result;
}

void ReadTaskEntries(TextFile& list, TaskEntrySink& sink) {
  int16_t entries = ReadCount(list);
  for (int e = 1; e <= entries; ++e) {
    TaskEntryHead head;
    head.name = ReadLine(list);
    head.time_limit = ReadReal(list);
    SkipLine(list);
    head.tests = ReadCount(list);
    head.rows = ReadCount(list);
    sink.Head(head);
    ReadRows(list, head.rows, head.tests, nullptr, &sink);
    sink.End();
  }
}

}  // namespace testlib
