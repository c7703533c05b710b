/*
 * Replays the reader's pass over the bytes with one position and one line counter, so that each
 * value can be traced to the line it came from. LayoutOfTaskList drives a single Scanner from
 * front to back: the entry count, then for each entry its name line, a real number, two counts and
 * the rows. Each call starts where the last one stopped, so their order matters. RunOverRow works
 * afterwards on the recorded lines alone.
 */
#include "tools/task_list_layout.h"

#include "grading/number_token.h"
#include "grading/task_list.h"
#include "grading/text_reader.h"

namespace verify {

namespace {

// The reader's moves over the bytes, with the line of every token.
class Scanner {
 public:
  explicit Scanner(const std::string& bytes) : b_(bytes) {}

  bool AtEnd() const { return p_ >= b_.size(); }

  // The next run of at most 32 bytes above 0x20, after the bytes at or
  // below it; empty at the end. *line is where it starts (0 at the end).
  std::string Token(size_t limit, long* line) {
    while (p_ < b_.size() && static_cast<unsigned char>(b_[p_]) <= 0x20)
      Advance();
    size_t start = p_;
    *line = p_ < b_.size() ? line_ : 0;
    while (p_ < b_.size() &&
           p_ - start<limit&& static_cast<unsigned char>(b_[p_])> 0x20)
      Advance();
    return b_.substr(start, p_ - start);
  }

  // False when the token does not convert: the reader stops there.
  bool Integer(int32_t* value, long* line, std::string* token) {
    *token = Token(testlib::kIntegerToken, line);
    if (token->empty()) {
      *value = 0;
      return true;
    }
    int64_t parsed;
    if (!testlib::ParseInteger(*token, 32, &parsed)) return false;
    *value = static_cast<int32_t>(parsed);
    return true;
  }

  bool Real(long* line) {
    std::string token = Token(testlib::kRealToken, line);
    double value;
    return token.empty() ||
           testlib::ParseReal(token, testlib::RealRange::kOldReal, &value);
  }

  std::string Line() {
    size_t start = p_;
    while (p_ < b_.size() && p_ - start < testlib::kMaxLine && b_[p_] != '\r')
      Advance();
    std::string line = b_.substr(start, p_ - start);
    SkipLine();
    return line;
  }

  // The tokens SkipLine passes over, with the line they are on.
  std::vector<std::string> SkipLine(long* line = nullptr) {
    std::vector<std::string> skipped;
    if (line != nullptr) *line = line_;
    std::string token;
    // Only a carriage return ends the line; a lone line feed just separates tokens and the skip
    // runs on.
    while (p_ < b_.size() && b_[p_] != '\r') {
      if (static_cast<unsigned char>(b_[p_]) > 0x20) {
        token += b_[p_];
      } else if (!token.empty()) {
        skipped.push_back(token);
        token.clear();
      }
      Advance();
    }
    if (!token.empty()) skipped.push_back(token);
    if (p_ < b_.size()) Advance();
    if (p_ < b_.size() && b_[p_] == '\n') Advance();
    return skipped;
  }

  // Keeps the low 16 bits, so 65537 counts as 1 and 40000 turns negative, which makes a loop up to
  // it run no times.
  bool Count(int16_t* count) {
    int32_t value;
    long line;
    std::string token;
    if (!Integer(&value, &line, &token)) return false;
    *count = static_cast<int16_t>(value);
    SkipLine();
    return true;
  }

 private:
  // Every move of p_ goes through here to keep line_ right; p_ must be below the size.
  void Advance() {
    if (b_[p_] == '\n') ++line_;
    ++p_;
  }

  const std::string& b_;
  size_t p_ = 0;
  long line_ = 1;
};

}  // namespace

int RunOverRow(const EntryRows& entry, long* on_its_line) {
  for (size_t i = 0; i < entry.rows.size(); ++i) {
    const std::vector<ValueAt>& values = entry.rows[i].values;
    if (values.empty()) continue;
    long first = values[0].line, on = 0;
    for (const ValueAt& v : values) on += v.line == first && first != 0;
    if (on < static_cast<long>(values.size())) {
      *on_its_line = on;
      return static_cast<int>(i) + 1;
    }
  }
  return -1;
}

ListLayout LayoutOfTaskList(const std::string& bytes, const std::string& task) {
  ListLayout layout;
  Scanner s(bytes);
  std::string task_name = task;
  int16_t entries;
  if (!s.Count(&entries)) {
    layout.stopped = true;
    return layout;
  }
  for (int e = 1; e <= entries; ++e) {
    EntryRows entry;
    entry.name = s.Line();
    bool match = testlib::UpperAscii(entry.name) == task_name;
    long line;
    int16_t rows;
    if (!s.Real(&line)) {
      layout.stopped = true;
      return layout;
    }
    s.SkipLine();
    if (!s.Count(&entry.tests) || !s.Count(&rows)) {
      layout.stopped = true;
      return layout;
    }
    // An oversized match ends the search and also clears found set by an earlier match.
    if (match &&
        (entry.tests > testlib::kMaxTests || rows > testlib::kMaxRows)) {
      layout.found = false;
      return layout;
    }
    // From here on the name as written is what upper-cased names must equal. After "Shunt" no
    // later entry can match, while after "SHUNT" a later "shunt" still does and replaces the
    // entry.
    if (match) task_name = entry.name;
    for (int i = 1; i <= rows; ++i) {
      // The reader walks a thrown-away entry only while bytes remain.
      if (!match && s.AtEnd()) break;
      entry.rows.emplace_back();
      RowAt& row = entry.rows.back();
      for (int k = 1; k <= entry.tests; ++k) {
        ValueAt at;
        std::string token;
        if (!s.Integer(&at.value, &at.line, &token)) {
          row.values.push_back({at.line, 0});
          layout.stopped = layout.stopped_in_rows = true;
          layout.stop_entry = entry;
          layout.stop_token = token;
          layout.stop_line = at.line;
          return layout;
        }
        at.value = static_cast<int16_t>(at.value);
        row.values.push_back(at);
      }
      // If a row of 3 had only 2 numbers on its line, the third came from the next line, and this
      // drops the rest of that line.
      row.skipped = s.SkipLine(&row.skipped_line);
    }
    if (match) {
      layout.found = true;
      layout.entry = entry;
    }
  }
  return layout;
}

}  // namespace verify
