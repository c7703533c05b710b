#include "standings/result_parser.h"

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "grading/task_record.h"

namespace standings {

namespace {

// Which line of the file is meant: its part and, for points and messages,
// its row and test. Named in words only when something is wrong with it.
struct Part {
  enum Kind { kPoints, kMessage, kRunTimes } kind;
  int row = 0;
  int test = 0;
};

std::string Describe(const Part& part) {
  switch (part.kind) {
    case Part::kPoints:
      return "the points of row " + std::to_string(part.row);
    case Part::kMessage:
      return "the message of test " + std::to_string(part.test) + ", row " +
             std::to_string(part.row);
    case Part::kRunTimes:
      break;
  }
  return "the run times";
}

// Splits the file into lines ended by CR LF, one line at a time.
class Lines {
 public:
  explicit Lines(std::string_view bytes) : rest_(bytes) {}

  // The next line without its CR LF; false, with *problem set, when the
  // file ends before it or the line holds a stray CR or LF.
  bool Next(std::string_view* line, const Part& part, std::string* problem) {
    ++number_;
    size_t end = rest_.find("\r\n");
    if (end == std::string_view::npos) {
      if (rest_.find('\n') != std::string_view::npos) {
        *problem = Where() +
                   "ends with a line feed alone, not CR LF (was "
                   "the file converted?)";
      } else if (rest_.empty()) {
        *problem = "cut short: ends before line " + std::to_string(number_) +
                   " (" + Describe(part) + ")";
      } else {
        *problem = "cut short: line " + std::to_string(number_) + " (" +
                   Describe(part) + ") has no line end";
      }
      return false;
    }
    *line = rest_.substr(0, end);
    rest_.remove_prefix(end + 2);
    // Two scans of memchr; find_first_of would test every byte against
    // the set one call at a time.
    if (line->find('\r') != std::string_view::npos ||
        line->find('\n') != std::string_view::npos) {
      *problem =
          Where() + "a carriage return or line feed inside " + Describe(part);
      return false;
    }
    return true;
  }

  bool AtEnd() const { return rest_.empty(); }
  std::string Where() const { return "line " + std::to_string(number_) + ": "; }

 private:
  std::string_view rest_;
  int number_ = 0;
};

// The numbers of a line of space-separated decimal integers within
// [lo, hi]; false when a token is not one.
bool SplitNumbers(std::string_view line, int64_t lo, int64_t hi,
                  std::vector<int64_t>* values) {
  values->clear();
  size_t i = 0;
  while (i < line.size()) {
    if (line[i] == ' ') {
      ++i;
      continue;
    }
    bool negative = line[i] == '-';
    if (negative) ++i;
    size_t start = i;
    int64_t v = 0;
    while (i < line.size() && line[i] >= '0' && line[i] <= '9') {
      v = v * 10 + (line[i] - '0');
      if (v > hi - lo) return false;  // far outside either bound already
      ++i;
    }
    if (i == start || (i < line.size() && line[i] != ' ')) return false;
    if (negative) v = -v;
    if (v < lo || v > hi) return false;
    values->push_back(v);
  }
  return true;
}

// The value of text when it is exactly how the grading program writes a
// number with no padding (no "+", no leading zero, no "-0"), within
// [lo, hi].
bool Canonical(std::string_view text, int64_t lo, int64_t hi, int64_t* v) {
  size_t i = 0;
  bool negative = !text.empty() && text[0] == '-';
  if (negative) ++i;
  if (i == text.size() || (text[i] == '0' && text.size() > i + 1) ||
      (negative && text[i] == '0'))
    return false;
  int64_t value = 0;
  for (; i < text.size(); ++i) {
    if (text[i] < '0' || text[i] > '9') return false;
    value = value * 10 + (text[i] - '0');
    if (value > hi - lo) return false;
  }
  if (negative) value = -value;
  if (value < lo || value > hi) return false;
  *v = value;
  return true;
}

// A line of points as the grading program writes it: each value padded to
// 3 characters, a wider value written in full, nothing between them. A
// wide value is not cut off from its neighbour by a space (" -51000" is -5
// and 1000), so the fields are found by trying each width a value of 16
// bits can take, remembering which positions cannot start the rest.
class PointFields {
 public:
  PointFields(std::string_view line, int count)
      : line_(line),
        count_(count),
        dead_((line.size() + 1) * (count + 1), false) {}

  bool Split(std::vector<int64_t>* values) {
    values->assign(count_, 0);
    return From(0, 0, values);
  }

 private:
  bool From(size_t p, int k, std::vector<int64_t>* values) {
    if (k == count_) return p == line_.size();
    char& dead = dead_[p * (count_ + 1) + k];
    if (dead) return false;
    int64_t v;
    if (p < line_.size() && line_[p] == ' ') {
      // Padded: exactly 3 characters, the value right-aligned.
      if (p + 3 <= line_.size()) {
        std::string_view field = line_.substr(p, 3);
        size_t digits = field.find_first_not_of(' ');
        if (digits != std::string_view::npos &&
            Canonical(field.substr(digits), INT16_MIN, INT16_MAX, &v) &&
            From(p + 3, k + 1, values)) {
          (*values)[k] = v;
          return true;
        }
      }
    } else {
      // Written in full: 3 to 6 characters ("-32768").
      for (size_t width = 3; width <= 6 && p + width <= line_.size(); ++width) {
        if (Canonical(line_.substr(p, width), INT16_MIN, INT16_MAX, &v) &&
            From(p + width, k + 1, values)) {
          (*values)[k] = v;
          return true;
        }
      }
    }
    dead = true;
    return false;
  }

  std::string_view line_;
  int count_;
  std::vector<char> dead_;
};

std::string Count(size_t n, const char* what) {
  return std::to_string(n) + " " + what + (n == 1 ? "" : "s");
}

}  // namespace

bool ParseResult(std::string_view bytes, int rows, int tests,
                 ParsedResult* result, std::string* problem) {
  if (bytes.empty()) {
    *problem = "empty";
    return false;
  }
  // The grading program's own limits; beyond them the message lines' test
  // and row numbers would no longer be 2 and 1 wide.
  if (rows < 0 || rows > 9 || tests < 0 || tests > 99) {
    *problem = "no grading program writes " + Count(tests, "test") + " of " +
               Count(rows, "row");
    return false;
  }
  result->rows = rows;
  result->tests = tests;
  result->points.assign(static_cast<size_t>(rows) * tests, 0);
  result->messages.assign(static_cast<size_t>(rows) * tests, std::string());
  result->run_times.assign(tests, 0);

  Lines lines(bytes);
  std::string_view line;
  std::vector<int64_t> values;
  // Every line must be what the grading program writes for the values read
  // from it, so padding, signs and separators must be its own.
  for (int i = 1; i <= rows; ++i) {
    const Part part{Part::kPoints, i, 0};
    if (!lines.Next(&line, part, problem)) return false;
    if (line.find_first_not_of(" -0123456789") != std::string_view::npos) {
      *problem = lines.Where() + Describe(part) + " are not numbers";
      return false;
    }
    if (!PointFields(line, tests).Split(&values)) {
      // Say what the line holds when it splits at its spaces at all.
      std::vector<int64_t> spaced;
      if (SplitNumbers(line, INT16_MIN, INT16_MAX, &spaced) &&
          spaced.size() != static_cast<size_t>(tests)) {
        *problem = lines.Where() + Describe(part) + " hold " +
                   Count(spaced.size(), "value") + ", the task lists " +
                   Count(tests, "test");
      } else {
        *problem = lines.Where() + Describe(part) + " are not " +
                   Count(tests, "number") + " laid out 3 wide";
      }
      return false;
    }
    for (int j = 1; j <= tests; ++j)
      result->points[(i - 1) * tests + (j - 1)] =
          static_cast<int16_t>(values[j - 1]);
  }
  for (int j = 1; j <= tests; ++j) {
    for (int i = 1; i <= rows; ++i) {
      const Part part{Part::kMessage, i, j};
      if (!lines.Next(&line, part, problem)) return false;
      // " 2.1 ", or "10.1 ": the test 2 wide, the row 1 wide.
      const char head[] = {j < 10 ? ' ' : static_cast<char>('0' + j / 10),
                           static_cast<char>('0' + j % 10), '.',
                           static_cast<char>('0' + i), ' '};
      if (line.substr(0, sizeof head) != std::string_view(head, sizeof head)) {
        *problem = lines.Where() + "expects \"" +
                   std::string(head, sizeof head) + "\" to begin " +
                   Describe(part);
        return false;
      }
      line.remove_prefix(sizeof head);
      if (line.size() > testlib::kMaxMessage) {
        *problem = lines.Where() + Describe(part) + " is longer than " +
                   std::to_string(testlib::kMaxMessage) + " bytes";
        return false;
      }
      result->messages[(i - 1) * tests + (j - 1)].assign(line);
    }
  }
  const Part times{Part::kRunTimes};
  if (!lines.Next(&line, times, problem)) return false;
  if (!SplitNumbers(line, INT32_MIN, INT32_MAX, &values)) {
    *problem = lines.Where() + "the run times are not numbers";
    return false;
  }
  if (values.size() != static_cast<size_t>(tests)) {
    *problem = lines.Where() + "the run times hold " +
               Count(values.size(), "value") + ", the task lists " +
               Count(tests, "test");
    return false;
  }
  // Each run time exactly as written with width 0, then one space.
  size_t at = 0;
  for (int j = 1; j <= tests; ++j) {
    size_t space = line.find(' ', at);
    int64_t v;
    if (space == std::string_view::npos ||
        !Canonical(line.substr(at, space - at), INT32_MIN, INT32_MAX, &v)) {
      *problem =
          lines.Where() + "the run times are not each followed by one space";
      return false;
    }
    result->run_times[j - 1] = static_cast<int32_t>(v);
    at = space + 1;
  }
  if (at != line.size()) {
    *problem =
        lines.Where() + "the run times are not each followed by one space";
    return false;
  }
  if (!lines.AtEnd()) {
    *problem = "more lines than a task of " + Count(tests, "test") + " and " +
               Count(rows, "row") + " has";
    return false;
  }
  return true;
}

}  // namespace standings
