#include "common/task_entries.h"

#include <cstring>

#include "common/report_bytes.h"
#include "grading/task_list.h"
#include "grading/task_record.h"
#include "grading/text_reader.h"

namespace common {

namespace {

// The reading runs where a stop may end it (RunCapturingStop), and hands
// back each piece as soon as it is read: the path, then per entry its head
// (name, time limit, counts) and, once its rows are read, its values. A
// head without values after it is the entry the reader stopped in.
constexpr char kPath = 'P';
constexpr char kHead = 'H';
constexpr char kValues = 'V';

// Hands each entry back as the library's reader meets it.
class Encoder : public testlib::TaskEntrySink {
 public:
  explicit Encoder(std::string* out) : out_(out) {}

  void Head(const testlib::TaskEntryHead& head) override {
    out_->push_back(kHead);
    PutBytes(out_, head.name);
    Put(out_, head.time_limit);
    Put(out_, head.tests);
    Put(out_, head.rows);
    entry_.tests = head.tests;
    entry_.rows = head.rows;
    entry_.values.clear();
    if (!Refused(entry_) && head.tests > 0 && head.rows > 0)
      entry_.values.assign(static_cast<size_t>(head.tests * head.rows), 0);
  }

  void Value(int row, int test, int16_t value) override {
    if (!entry_.values.empty())
      entry_.values[static_cast<size_t>((row - 1) * entry_.tests + test - 1)] =
          value;
  }

  void End() override {
    out_->push_back(kValues);
    PutBytes(out_,
             std::string(reinterpret_cast<const char*>(entry_.values.data()),
                         entry_.values.size() * sizeof(int16_t)));
  }

 private:
  std::string* out_;
  TaskEntry entry_;  // the counts and values of the entry being read
};

void ReadEntries(testlib::TextFile& list, std::string* out) {
  out->push_back(kPath);
  PutBytes(out, list.path);
  Encoder encoder(out);
  testlib::ReadTaskEntries(list, encoder);
}

std::string WithSlash(std::string dir) {
  if (!dir.empty() && dir.back() != '/') dir += '/';
  return dir;
}

}  // namespace

bool Refused(const TaskEntry& entry) {
  return testlib::TooLarge(entry.tests, entry.rows);
}

namespace {

// The list from what the reading handed back; nullopt when it did not get
// as far as opening the file.
std::optional<TaskList> Decode(const std::string& bytes,
                               const std::optional<Stop>& stop) {
  Taker taker(bytes);
  char kind = 0;
  TaskList list;
  list.stop = stop;
  if (!taker.Take(&kind) || kind != kPath || !taker.TakeBytes(&list.path)) {
    // Opening it stopped the library (out of descriptors, say): that is
    // the reader's stop, for the caller to report.
    if (!stop) return std::nullopt;
    return list;
  }
  while (!taker.AtEnd()) {
    TaskEntry entry;
    if (!taker.Take(&kind) || kind != kHead || !taker.TakeBytes(&entry.name) ||
        !taker.Take(&entry.time_limit) || !taker.Take(&entry.tests) ||
        !taker.Take(&entry.rows))
      break;
    std::string values;
    if (!taker.Take(&kind) || kind != kValues || !taker.TakeBytes(&values)) {
      list.cut = std::move(entry);
      break;
    }
    entry.values.resize(values.size() / sizeof(int16_t));
    // An entry with no values has no buffer to copy into.
    if (!entry.values.empty())
      memcpy(entry.values.data(), values.data(),
             entry.values.size() * sizeof(int16_t));
    list.entries.push_back(std::move(entry));
  }
  return list;
}

}  // namespace

std::optional<TaskList> LoadTaskList(const std::string& dir) {
  const std::string where = WithSlash(dir);
  std::string bytes;
  std::optional<Stop> stop = RunCapturingStop(
      [&where](std::string* out) {
        testlib::TextFile list;
        if (testlib::OpenText(list, where, "verseny.dat",
                              /*contestant=*/false))
          ReadEntries(list, out);
      },
      &bytes);
  return Decode(bytes, stop);
}

TaskList LoadTaskList(testlib::TextFile& list) {
  std::string bytes;
  std::optional<Stop> stop = RunCapturingStop(
      [&list](std::string* out) { ReadEntries(list, out); }, &bytes);
  std::optional<TaskList> read = Decode(bytes, stop);
  if (read) return *read;
  TaskList none;
  none.path = list.path;
  none.stop = stop;
  return none;
}

TaskLookup FindTask(const TaskList& list, const std::string& task) {
  std::string name = testlib::UpperAscii(task);
  TaskLookup lookup;
  auto consider = [&](const TaskEntry& entry) {
    if (testlib::UpperAscii(entry.name) != name) return;
    if (Refused(entry)) {
      lookup = {Lookup::kRefused, &entry};
      return;
    }
    name = entry.name;
    lookup = {Lookup::kFound, &entry};
  };
  for (const TaskEntry& entry : list.entries) {
    consider(entry);
    if (lookup.result == Lookup::kRefused) return lookup;
  }
  if (list.stop) {
    // The entry the reader stopped in is refused before its rows are read.
    if (list.cut) {
      consider(*list.cut);
      if (lookup.result == Lookup::kRefused) return lookup;
    }
    return {Lookup::kStopped, nullptr};
  }
  return lookup;
}

}  // namespace common
