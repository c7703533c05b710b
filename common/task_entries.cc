#include "common/task_entries.h"

#include <cstring>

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

template <typename T>
void Put(std::string* out, const T& value) {
  out->append(reinterpret_cast<const char*>(&value), sizeof value);
}

void PutBytes(std::string* out, const std::string& bytes) {
  Put(out, static_cast<uint64_t>(bytes.size()));
  out->append(bytes);
}

class Taker {
 public:
  explicit Taker(const std::string& bytes) : bytes_(bytes) {}
  bool AtEnd() const { return at_ == bytes_.size(); }
  template <typename T>
  bool Take(T* value) {
    if (bytes_.size() - at_ < sizeof *value) return false;
    memcpy(value, bytes_.data() + at_, sizeof *value);
    at_ += sizeof *value;
    return true;
  }
  bool TakeBytes(std::string* bytes) {
    uint64_t size = 0;
    if (!Take(&size) || bytes_.size() - at_ < size) return false;
    bytes->assign(bytes_, at_, size);
    at_ += size;
    return true;
  }

 private:
  const std::string& bytes_;
  size_t at_ = 0;
};

int16_t ReadCount(testlib::TextFile& list) {
  int16_t v = static_cast<int16_t>(testlib::ReadInteger(list));
  testlib::SkipLine(list);
  return v;
}

// Reads every entry the way the grading program reads the entries it does
// not use: each number converted (so the same number stops it), and past
// the end nothing more is walked.
void ReadEntries(testlib::TextFile& list, std::string* out) {
  out->push_back(kPath);
  PutBytes(out, list.path);
  int16_t entries = ReadCount(list);
  for (int e = 1; e <= entries; ++e) {
    TaskEntry entry;
    entry.name = testlib::ReadLine(list);
    entry.time_limit = testlib::ReadReal(list);
    testlib::SkipLine(list);
    entry.tests = ReadCount(list);
    entry.rows = ReadCount(list);
    out->push_back(kHead);
    PutBytes(out, entry.name);
    Put(out, entry.time_limit);
    Put(out, entry.tests);
    Put(out, entry.rows);
    const bool kept = !Refused(entry) && entry.tests > 0 && entry.rows > 0;
    if (kept)
      entry.values.assign(static_cast<size_t>(entry.tests * entry.rows), 0);
    for (int i = 1; i <= entry.rows; ++i) {
      if (testlib::AtEnd(list)) break;
      for (int k = 1; k <= entry.tests; ++k) {
        int16_t v = static_cast<int16_t>(testlib::ReadInteger(list));
        if (kept)
          entry.values[static_cast<size_t>((i - 1) * entry.tests + k - 1)] = v;
      }
      testlib::SkipLine(list);
    }
    out->push_back(kValues);
    PutBytes(out,
             std::string(reinterpret_cast<const char*>(entry.values.data()),
                         entry.values.size() * sizeof(int16_t)));
  }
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
