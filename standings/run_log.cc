/*
 * Takes the runner's logs, one JSON object a line, and joins each usable record to the test run it
 * belongs to. ApplyRunLogs reads a log whole, turns its lines into records with ParseRunRecord and
 * Reader, finds the contestant by resolved directory and the task by option, name or time files,
 * then stores the record in the contest. ClassifyRuns afterwards picks each run's outcome, from
 * the record if there is one and else from the time file, so it has to be called after the logs
 * are applied. A damaged line costs a warning, while an unknown task option or an unreadable log
 * stops the work with an error.
 */
#include "standings/run_log.h"

#include <fcntl.h>
#include <stdlib.h>
#include <unistd.h>

#include <cerrno>
#include <climits>
#include <cmath>
#include <cstring>
#include <map>
#include <memory>
#include <optional>
#include <string>

#include "grading/task_list.h"

namespace standings {

namespace {

// A value of the record: only what the runner's records hold.
struct Value {
  // kOther stands for an array or object, whose contents are dropped; the kind must be checked
  // before number or text is used, as both keep their defaults for kinds that do not set them.
  enum Kind { kNull, kBool, kNumber, kString, kOther } kind = kNull;
  double number = 0;
  std::string text;
};

// A strict reader of one JSON text, enough for flat objects; nested
// arrays and objects are read and passed over.
class Reader {
 public:
  explicit Reader(std::string_view text) : s_(text) {}

  // Fills keys from the whole text. A key given twice keeps its last value, and an empty object is
  // accepted here, so the caller must check for the keys it needs. On failure keys may already
  // hold some entries.
  bool Object(std::map<std::string, Value>* keys, std::string* problem) {
    Space();
    if (!Eat('{')) return Fail("not a JSON object", problem);
    Space();
    if (Eat('}')) return End(problem);
    for (;;) {
      Space();
      std::string key;
      if (!String(&key)) return Fail("expects a key in quotes", problem);
      Space();
      if (!Eat(':')) return Fail("expects ':' after a key", problem);
      Value v;
      Space();
      // Any may stop deep inside a bad value; going back to its start makes the problem name the
      // place where the value begins. For {"a":x} that is byte 6.
      size_t value_at = at_;
      if (!Any(&v, 0)) {
        at_ = value_at;
        return Fail("a value that is not JSON", problem);
      }
      (*keys)[key] = std::move(v);
      Space();
      // After a comma the loop insists on another key, so {"a":1,} is refused.
      if (Eat(',')) continue;
      if (Eat('}')) return End(problem);
      return Fail("expects ',' or '}'", problem);
    }
  }

 private:
  // Nothing but white space may follow the closing brace, so two objects on one line are refused
  // rather than the second being lost.
  bool End(std::string* problem) {
    Space();
    return at_ == s_.size() || Fail("more after the object", problem);
  }
  // Returns false in every case so that callers can return it directly; the position is counted
  // from 1.
  bool Fail(const char* what, std::string* problem) {
    *problem = std::string(what) + " at byte " + std::to_string(at_ + 1);
    return false;
  }
  void Space() {
    while (at_ < s_.size() && (s_[at_] == ' ' || s_[at_] == '\t' ||
                               s_[at_] == '\r' || s_[at_] == '\n'))
      ++at_;
  }
  bool Eat(char c) {
    if (at_ < s_.size() && s_[at_] == c) {
      ++at_;
      return true;
    }
    return false;
  }
  // Does not look at what follows the word: in "nullx" the "null" is taken, and the caller then
  // refuses the "x" because it expects a comma or a closing bracket.
  bool Word(std::string_view w) {
    if (s_.substr(at_, w.size()) != w) return false;
    at_ += w.size();
    return true;
  }

  // Reads one value of any kind, calling itself for nested ones. On false, at_ is left wherever
  // reading stopped, and the caller gives up on the whole record or resets it.
  bool Any(Value* v, int depth) {
    Space();
    // A key's own value has depth 0. The cap bounds the recursion, so a line of endless opening
    // brackets is refused instead of exhausting the stack.
    if (at_ >= s_.size() || depth > 64) return false;
    char c = s_[at_];
    if (c == '"') {
      v->kind = Value::kString;
      return String(&v->text);
    }
    if (c == '{' || c == '[') {
      v->kind = Value::kOther;
      char close = c == '{' ? '}' : ']';
      ++at_;
      Space();
      if (Eat(close)) return true;
      for (;;) {
        // Read to check the syntax and move at_ forward, then thrown away; v keeps just the kind
        // kOther.
        Value inner;
        if (c == '{') {
          Space();
          std::string key;
          if (!String(&key)) return false;
          Space();
          if (!Eat(':')) return false;
        }
        if (!Any(&inner, depth + 1)) return false;
        Space();
        if (Eat(',')) continue;
        return Eat(close);
      }
    }
    // The comma operator sets the value first and then returns true.
    if (Word("null")) return v->kind = Value::kNull, true;
    if (Word("true")) return v->kind = Value::kBool, v->number = 1, true;
    if (Word("false")) return v->kind = Value::kBool, v->number = 0, true;
    return Number(v);
  }

  // Checks the JSON grammar by hand before strtod sees the token, because strtod alone would also
  // take forms such as "inf", hexadecimal or "1.", which JSON does not allow.
  bool Number(Value* v) {
    size_t start = at_;
    Eat('-');
    size_t digits = at_;
    // JSON writes no leading zero.
    if (s_.substr(at_, 1) == "0" && at_ + 1 < s_.size() && s_[at_ + 1] >= '0' &&
        s_[at_ + 1] <= '9')
      return false;
    while (at_ < s_.size() && s_[at_] >= '0' && s_[at_] <= '9') ++at_;
    if (at_ == digits) return false;
    if (Eat('.')) {
      size_t frac = at_;
      while (at_ < s_.size() && s_[at_] >= '0' && s_[at_] <= '9') ++at_;
      if (at_ == frac) return false;
    }
    if (at_ < s_.size() && (s_[at_] == 'e' || s_[at_] == 'E')) {
      ++at_;
      if (!Eat('+')) Eat('-');
      size_t exp = at_;
      while (at_ < s_.size() && s_[at_] >= '0' && s_[at_] <= '9') ++at_;
      if (at_ == exp) return false;
    }
    // strtod reads in the C locale: the collector never sets another.
    std::string token(s_.substr(start, at_ - start));
    // The token is a copy because strtod needs a terminating zero, which a string_view does not
    // promise.
    v->kind = Value::kNumber;
    v->number = strtod(token.c_str(), nullptr);
    // A number too large for a double, such as 1e999, comes back infinite and is refused, so later
    // range checks and casts deal with finite values.
    return std::isfinite(v->number);
  }

  bool Hex4(unsigned* u) {
    if (at_ + 4 > s_.size()) return false;
    *u = 0;
    for (int k = 0; k < 4; ++k) {
      char c = s_[at_++];
      int d = c >= '0' && c <= '9'   ? c - '0'
              : c >= 'a' && c <= 'f' ? c - 'a' + 10
              : c >= 'A' && c <= 'F' ? c - 'A' + 10
                                     : -1;
      if (d < 0) return false;
      *u = *u * 16 + static_cast<unsigned>(d);
    }
    return true;
  }

  // Appends cp in 1 to 4 bytes of UTF-8: 0xE9 becomes C3 A9. Surrogates are not checked for here;
  // String pairs or replaces them first.
  static void Utf8(unsigned cp, std::string* out) {
    if (cp < 0x80) {
      *out += static_cast<char>(cp);
    } else if (cp < 0x800) {
      *out += static_cast<char>(0xC0 | cp >> 6);
      *out += static_cast<char>(0x80 | (cp & 0x3F));
    } else if (cp < 0x10000) {
      *out += static_cast<char>(0xE0 | cp >> 12);
      *out += static_cast<char>(0x80 | (cp >> 6 & 0x3F));
      *out += static_cast<char>(0x80 | (cp & 0x3F));
    } else {
      *out += static_cast<char>(0xF0 | cp >> 18);
      *out += static_cast<char>(0x80 | (cp >> 12 & 0x3F));
      *out += static_cast<char>(0x80 | (cp >> 6 & 0x3F));
      *out += static_cast<char>(0x80 | (cp & 0x3F));
    }
  }

  // Appends the unescaped text to out, which callers pass in empty. After a failure out may hold
  // part of the string.
  bool String(std::string* out) {
    if (!Eat('"')) return false;
    for (;;) {
      if (at_ >= s_.size()) return false;
      // Unsigned, since with a signed char the bytes from 0x80 up would be negative and fall to
      // the control character test below.
      unsigned char c = static_cast<unsigned char>(s_[at_++]);
      if (c == '"') return true;
      if (c < 0x20) return false;
      if (c != '\\') {
        *out += static_cast<char>(c);
        continue;
      }
      if (at_ >= s_.size()) return false;
      char e = s_[at_++];
      switch (e) {
        case '"':
        case '\\':
        case '/':
          *out += e;
          break;
        case 'b':
          *out += '\b';
          break;
        case 'f':
          *out += '\f';
          break;
        case 'n':
          *out += '\n';
          break;
        case 'r':
          *out += '\r';
          break;
        case 't':
          *out += '\t';
          break;
        case 'u': {
          unsigned u;
          if (!Hex4(&u)) return false;
          if (u >= 0xD800 && u <= 0xDBFF && s_.substr(at_, 2) == "\\u") {
            size_t back = at_;
            at_ += 2;
            unsigned low;
            if (Hex4(&low) && low >= 0xDC00 && low <= 0xDFFF) {
              Utf8(0x10000 + ((u - 0xD800) << 10) + (low - 0xDC00), out);
              break;
            }
            // The second escape was not a low surrogate. Going back lets the loop read it again by
            // itself, while the lone high one becomes U+FFFD below.
            at_ = back;
          }
          if (u >= 0xDC80 && u <= 0xDCFF) {
            // A byte of the name that was not UTF-8, as it was.
            *out += static_cast<char>(u - 0xDC00);
          } else if (u >= 0xD800 && u <= 0xDFFF) {
            Utf8(0xFFFD, out);
          } else {
            Utf8(u, out);
          }
          break;
        }
        default:
          return false;
      }
    }
  }

  std::string_view s_;
  size_t at_ = 0;
};

// Judges the value, not the spelling, so 2, 2.0 and 2e0 are all whole. Callers cast after this
// check because converting a double outside the integer type's range is undefined.
bool WholeNumber(const Value& v, double low, double high) {
  return v.kind == Value::kNumber && v.number == std::floor(v.number) &&
         v.number >= low && v.number <= high;
}

}  // namespace

// A record needs a contestant and a test number. Any other key that is absent, of the wrong kind
// or out of range leaves its field at the RunRecord default without a complaint.
bool ParseRunRecord(std::string_view line, RunRecord* record,
                    std::string* problem) {
  std::map<std::string, Value> keys;
  if (!Reader(line).Object(&keys, problem)) return false;
  *record = RunRecord();
  // The pointer leads into keys, which is not changed after this, so it stays good until the
  // function returns.
  auto get = [&](const char* key) -> const Value* {
    auto it = keys.find(key);
    return it == keys.end() ? nullptr : &it->second;
  };
  const Value* v = get("contestant");
  if (v == nullptr || v->kind != Value::kString) {
    *problem = "no contestant";
    return false;
  }
  record->contestant = v->text;
  v = get("test");
  if (v == nullptr || !WholeNumber(*v, 1, 1000)) {
    *problem = "no test number";
    return false;
  }
  record->test = static_cast<int>(v->number);
  if ((v = get("task")) && v->kind == Value::kString) record->task = v->text;
  if ((v = get("cpu_seconds")) && v->kind == Value::kNumber && v->number >= 0)
    record->cpu_seconds = v->number;
  if ((v = get("ticks")) && WholeNumber(*v, INT32_MIN, INT32_MAX))
    record->ticks = static_cast<int32_t>(v->number);
  if ((v = get("status")) && WholeNumber(*v, INT32_MIN, INT32_MAX))
    record->status = static_cast<int32_t>(v->number);
  if ((v = get("exit_code")) && WholeNumber(*v, 0, 255))
    record->exit_code = static_cast<int>(v->number);
  if ((v = get("signal")) && WholeNumber(*v, 1, 127))
    record->signal = static_cast<int>(v->number);
  // 9e15 lies below 2^53, up to which a double holds every whole number exactly, so the cast loses
  // nothing.
  if ((v = get("peak_kib")) && WholeNumber(*v, 0, 9e15))
    record->peak_kib = static_cast<int64_t>(v->number);
  if ((v = get("output_bytes")) && WholeNumber(*v, 0, 9e15))
    record->output_bytes = static_cast<int64_t>(v->number);
  if ((v = get("limit")) && v->kind == Value::kString) record->limit = v->text;
  if ((v = get("error")) && v->kind == Value::kString) record->error = v->text;
  return true;
}

namespace {

// The path dir resolves to, or empty when it does not.
std::string Resolved(const std::string& dir) {
  // Given a null buffer, realpath allocates the result with malloc, so it has to be released with
  // free and not delete.
  std::unique_ptr<char, decltype(&free)> real(realpath(dir.c_str(), nullptr),
                                              &free);
  return real ? std::string(real.get()) : std::string();
}

// Appends the file to bytes. On failure err holds the errno value, and bytes may hold what was
// read before it.
bool ReadAll(const std::string& path, std::string* bytes, int* err) {
  int fd = open(path.c_str(), O_RDONLY | O_CLOEXEC);
  if (fd < 0) {
    *err = errno;
    return false;
  }
  char buf[65536];
  for (;;) {
    ssize_t n = read(fd, buf, sizeof buf);
    if (n < 0 && errno == EINTR) continue;
    if (n < 0) {
      *err = errno;
      // errno is saved before this call because close may change it.
      close(fd);
      return false;
    }
    if (n == 0) break;
    bytes->append(buf, static_cast<size_t>(n));
  }
  close(fd);
  return true;
}

// The index of the task named name, ASCII letter case ignored; -1 if none.
int TaskIndex(const Contest& contest, const std::string& name) {
  for (size_t t = 0; t < contest.tasks.size(); ++t)
    if (testlib::UpperAscii(contest.tasks[t].name) == testlib::UpperAscii(name))
      return static_cast<int>(t);
  return -1;
}

}  // namespace

namespace {

// The test run a record is about, when its contestant and test are given
// here; null otherwise.
TestRun* RunOf(const RunRecord& record, Contestant* c, int task) {
  // The test number is checked here but the task is not: it must be a valid index, and results
  // must hold an entry for it.
  if (c == nullptr) return nullptr;
  TaskResult& r = c->results[task];
  if (record.test < 1 || record.test > static_cast<int>(r.runs.size()))
    return nullptr;
  return &r.runs[record.test - 1];
}

// The task of a log that names none, in a contest of several: the one
// task whose time files hold, for every test the log records last, the
// ticks and status the record gives (the runner writes both from the same
// run). -1 when no task, or more than one, fits.
int TaskOfTimeFiles(const std::vector<std::pair<RunRecord, Contestant*>>& recs,
                    Contest* contest) {
  // The last record of each contestant's test is the one the time file
  // holds; an earlier one was replaced by a run again.
  std::map<std::pair<Contestant*, int>, const RunRecord*> last;
  for (const auto& [record, c] : recs)
    if (c != nullptr) last[{c, record.test}] = &record;
  int found = -1;
  for (size_t t = 0; t < contest->tasks.size(); ++t) {
    // With no record of a known contestant there is nothing to compare, and without this start
    // value every task would seem to fit.
    bool fits = !last.empty();
    for (const auto& [key, record] : last) {
      const TestRun* run = RunOf(*record, key.first, static_cast<int>(t));
      if (run == nullptr || !run->has_time_file ||
          run->ticks != record->ticks || run->status != record->status) {
        fits = false;
        break;
      }
    }
    if (!fits) continue;
    // A second task that fits makes the choice a guess, so none is made.
    if (found >= 0) return -1;
    found = static_cast<int>(t);
  }
  return found;
}

}  // namespace

// Returns false at the first log that cannot be used; records from logs before it are then already
// stored in the contest. Warnings are added to those the caller has.
bool ApplyRunLogs(const std::vector<RunLog>& logs, Contest* contest,
                  std::vector<std::string>* warnings, std::string* error) {
  // Contestants by the path their directory resolves to.
  std::map<std::string, Contestant*> by_dir;
  for (Contestant& c : contest->contestants) {
    std::string real = Resolved(c.dir);
    // Directories that do not resolve are left out, so the empty path is never a key and an
    // unresolvable directory in a log cannot match one. If two contestants resolve to the same
    // path, the first keeps it.
    if (!real.empty()) by_dir.emplace(real, &c);
  }
  std::map<std::string, Contestant*> of_record;  // by the log's contestant
  auto contestant_of = [&](const std::string& dir) -> Contestant* {
    // Remembers failures too, as null, so each spelling of a directory is resolved once for all
    // logs.
    auto [it, fresh] = of_record.emplace(dir, nullptr);
    if (fresh) {
      auto c = by_dir.find(Resolved(dir));
      if (c != by_dir.end()) it->second = c->second;
    }
    return it->second;
  };
  for (const RunLog& log : logs) {
    int task = -1;
    if (!log.task.empty()) {
      task = TaskIndex(*contest, log.task);
      if (task < 0) {
        *error = log.path + ": --runs names the task " + log.task +
                 ", which verseny.dat does not list: give one of its tasks";
        return false;
      }
    }
    std::string bytes;
    int err = 0;
    if (!ReadAll(log.path, &bytes, &err)) {
      *error = log.path + ": cannot be read (" + strerror(err) +
               "): give the file shunt-run wrote with --log";
      return false;
    }
    // Every record first, each with the contestant it names here (null
    // for a directory not given).
    std::vector<std::pair<RunRecord, Contestant*>> recs;
    size_t at = 0;
    int number = 0;
    while (at < bytes.size()) {
      size_t end = bytes.find('\n', at);
      // A last line without a line feed is still read; at then passes the end and the loop stops.
      if (end == std::string::npos) end = bytes.size();
      std::string_view line(bytes.data() + at, end - at);
      at = end + 1;
      // Blank lines are counted as well, so the number in a warning is the line's place in the
      // file.
      ++number;
      if (line.find_first_not_of(" \t\r") == std::string_view::npos) continue;
      RunRecord record;
      std::string problem;
      if (!ParseRunRecord(line, &record, &problem)) {
        warnings->push_back(log.path + ": line " + std::to_string(number) +
                            ": not a run's record (" + problem +
                            "): passed over");
        continue;
      }
      // Looked up before the record is moved from on the next line.
      Contestant* c = contestant_of(record.contestant);
      recs.emplace_back(std::move(record), c);
    }
    // The task of the records that name none: the option's, the contest's
    // only one, or the one whose time files the log agrees with. The
    // runner runs one task a call, so one log is one task's.
    int unnamed = task;
    bool any_unnamed = false;
    for (const auto& rec : recs) any_unnamed |= rec.first.task.empty();
    if (unnamed < 0 && any_unnamed) {
      if (contest->tasks.size() == 1) {
        unnamed = 0;
      } else {
        std::vector<std::pair<RunRecord, Contestant*>> plain;
        for (const auto& rec : recs)
          if (rec.first.task.empty()) plain.push_back(rec);
        unnamed = TaskOfTimeFiles(plain, contest);
        if (unnamed < 0)
          warnings->push_back(
              log.path + ": the log does not say its task, verseny.dat lists " +
              std::to_string(contest->tasks.size()) +
              " and the time files do not tell which: its records are passed "
              "over; give it as --runs TASK=" +
              log.path);
      }
    }
    int matched = 0;
    for (auto& [record, c] : recs) {
      // A task given by option goes for all records of the log, even those that name another one.
      int t = task;
      if (t < 0)
        t = record.task.empty() ? unnamed : TaskIndex(*contest, record.task);
      if (t < 0) continue;  // a task this contest does not collect
      TestRun* run = RunOf(record, c, t);
      if (run == nullptr) continue;
      // The last record of a test wins: a test run again replaces it.
      run->record = std::move(record);
      ++matched;
    }
    // Left out when the task of unnamed records stayed undecided, since the warning above has
    // already covered that.
    if (!recs.empty() && matched == 0 && (unnamed >= 0 || !any_unnamed))
      warnings->push_back(
          log.path +
          ": no record names a contestant directory given here (a relative "
          "path in the log is taken from the current directory: run the "
          "collector where the runner ran)");
  }
  return true;
}

// Overwrites every outcome from the current records and time files. Entry t of a contestant's
// results must belong to entry t of the contest's tasks, whose time limit it is judged by.
void ClassifyRuns(Contest* contest) {
  for (Contestant& c : contest->contestants)
    for (size_t t = 0; t < c.results.size(); ++t)
      for (TestRun& run : c.results[t].runs) {
        double limit = contest->tasks[t].time_limit;
        // The record comes first even when a time file exists; a run with neither counts as not
        // run.
        if (run.record)
          run.outcome = ClassifyRecord(*run.record, limit);
        else if (run.has_time_file)
          run.outcome = ClassifyTimeFile(run.ticks, run.status, limit);
        else
          run.outcome = RunOutcome::kNotRun;
      }
}

}  // namespace standings
