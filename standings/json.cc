/*
 * Writes the contest as JSON text by appending to one string: FormatJson lays out tasks and
 * contestants, Result one contestant's task, and RunJson one test's run. Loops put the comma
 * before each element except the first, so no list ends in one. Names and messages are converted
 * to UTF-8 before JsonString quotes them, and details of a run that are unknown become null rather
 * than being left out.
 */
#include "standings/json.h"

#include <cstdio>
#include <optional>
#include <string>

#include "standings/scoring.h"
#include "standings/shown_text.h"

namespace standings {

// Bytes from 0x80 up pass unchanged, so the input must already be UTF-8 for the output to be valid
// JSON.
std::string JsonString(std::string_view utf8) {
  std::string out = "\"";
  char hex[8];
  for (char ch : utf8) {
    // Unsigned, because where char is signed every byte from 0x80 up would be negative, fall below
    // 0x20 and be escaped.
    unsigned char b = static_cast<unsigned char>(ch);
    if (ch == '"' || ch == '\\') {
      out += '\\';
      out += ch;
    } else if (b < 0x20 || b == 0x7F) {
      snprintf(hex, sizeof hex, "\\u%04x", b);
      out += hex;
    } else {
      out += ch;
    }
  }
  out += '"';
  return out;
}

namespace {

std::string Number(double v, int decimals) {
  char buf[64];
  snprintf(buf, sizeof buf, "%.*f", decimals, v);
  return buf;
}

template <typename T>
std::string OrNull(const std::optional<T>& v) {
  return v ? std::to_string(*v) : "null";
}

}  // namespace

std::string RunJson(const TestRun& run) {
  std::string out = "{\"outcome\":" + JsonString(OutcomeWord(run.outcome));
  std::optional<int32_t> status;
  // A run record takes precedence over the time file; with neither, status stays empty and shows
  // as null.
  if (run.record)
    status = run.record->status;
  else if (run.has_time_file)
    status = run.status;
  out += ",\"status\":" + OrNull(status);
  out += ",\"exit_code\":" + OrNull(run.ExitCode());
  out += ",\"signal\":" + OrNull(run.Signal());
  std::optional<double> cpu = run.CpuSeconds();
  out += ",\"cpu_seconds\":" + (cpu ? Number(*cpu, 6) : "null");
  out += ",\"milliseconds\":" + OrNull(run.Milliseconds());
  // Negative means unknown, while 0 is a true size.
  int64_t bytes = run.OutputBytes();
  out += ",\"output_bytes\":" + (bytes >= 0 ? std::to_string(bytes) : "null");
  const bool limit = run.record && !run.record->limit.empty();
  out += ",\"limit\":" +
         (limit ? JsonString(NameToUtf8(run.record->limit)) : "null");
  const bool reason = run.record && run.record->error;
  out += ",\"reason\":" +
         (reason ? JsonString(NameToUtf8(*run.record->error)) : "null");
  out += "}";
  return out;
}

namespace {

void Result(std::string& out, const Task& task, const TaskResult& r) {
  out += "{\"task\":" + JsonString(NameToUtf8(task.name));
  out += ",\"status\":" + JsonString(StatusWord(r.status));
  out += ",\"file\":" + JsonString(NameToUtf8(r.path));
  out += ",\"score\":" + std::to_string(r.score);
  out += ",\"tests\":[";
  for (int j = 1; j <= task.tests; ++j) {
    if (j > 1) out += ',';
    out += "{\"test\":" + std::to_string(j);
    // Without a whole result r.parsed is not read, but the test and its run are still listed, so
    // runs needs an entry per test.
    if (r.status == ResultStatus::kOk) {
      out += ",\"credit\":";
      TestCredit credit = Credit(task, r.parsed, j);
      out += credit == TestCredit::kFull      ? "\"full\""
             : credit == TestCredit::kPartial ? "\"partial\""
                                              : "\"none\"";
      out += ",\"points\":[";
      for (int i = 1; i <= task.rows; ++i) {
        if (i > 1) out += ',';
        out += std::to_string(r.parsed.Points(i, j));
      }
      out += "],\"messages\":[";
      for (int i = 1; i <= task.rows; ++i) {
        if (i > 1) out += ',';
        // Empty messages are kept, so an entry's place in the list gives its row.
        out += JsonString(MessageToUtf8(r.parsed.Message(i, j)));
      }
      // run_times counts tests from 0, Points and Message from 1.
      out += "],\"run_time\":" + std::to_string(r.parsed.run_times[j - 1]);
    }
    out += ",\"run\":" + RunJson(r.runs[j - 1]) + "}";
  }
  out += "]}";
}

}  // namespace

std::string FormatJson(const Contest& contest) {
  std::string out = "{\"tasks\":[";
  for (size_t t = 0; t < contest.tasks.size(); ++t) {
    const Task& task = contest.tasks[t];
    if (t > 0) out += ',';
    out += "\n{\"name\":" + JsonString(NameToUtf8(task.name));
    out += ",\"tests\":" + std::to_string(task.tests);
    out += ",\"rows\":" + std::to_string(task.rows) + ",\"values\":[";
    // One inner list per row, one number per test: two rows of three tests give a shape such as
    // [[1,2,3],[4,5,6]].
    for (int i = 1; i <= task.rows; ++i) {
      if (i > 1) out += ',';
      out += '[';
      for (int j = 1; j <= task.tests; ++j) {
        if (j > 1) out += ',';
        out += std::to_string(task.Value(i, j));
      }
      out += ']';
    }
    out += "],\"max_score\":" + std::to_string(task.max_score) + "}";
  }
  out += "],\n\"contestants\":[";
  for (size_t k = 0; k < contest.contestants.size(); ++k) {
    const Contestant& c = contest.contestants[k];
    if (k > 0) out += ',';
    out += "\n{\"rank\":" + std::to_string(c.rank);
    out += ",\"name\":" + JsonString(NameToUtf8(c.name));
    out += ",\"dir\":" + JsonString(NameToUtf8(c.dir));
    out += ",\"total\":" + std::to_string(c.total) + ",\"results\":[";
    for (size_t t = 0; t < c.results.size(); ++t) {
      if (t > 0) out += ',';
      // Results are matched to tasks by position, so c.results must be in task order and no longer
      // than contest.tasks.
      Result(out, contest.tasks[t], c.results[t]);
    }
    out += "]}";
  }
  out += "]}\n";
  return out;
}

}  // namespace standings
