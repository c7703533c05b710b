/*
 * Turns finished runs into what the jury sees. LogLine writes one run as a JSON object and passes
 * its texts through JsonString; Progress redraws a single terminal line; Summary gathers runs into
 * groups as Ran and NotRun report them, and Text prints those groups at the end. Nothing here
 * takes a lock: main.cc calls Ran, LogLine and Done from its slots under one mutex, and the shared
 * counters and groups rely on that.
 */
#include "runner/log.h"

#include <algorithm>
#include <cstring>
#include <utility>

namespace runner {

using common::OutcomeWord;
using common::RunOutcome;

namespace {

// The length of the UTF-8 sequence that starts text[at], or 0 when the
// byte there begins none: overlong forms, surrogates and code points past
// U+10FFFF are not UTF-8 either.
size_t Utf8Length(const std::string& text, size_t at) {
  // Past the end this gives 0, which is no continuation byte, so a sequence cut short by the end
  // of text yields length 0 and no read out of bounds.
  auto byte = [&](size_t i) {
    return at + i < text.size() ? static_cast<unsigned char>(text[at + i]) : 0u;
  };
  auto tail = [&](size_t i) { return (byte(i) & 0xC0) == 0x80; };
  unsigned c = byte(0);
  if (c < 0x80) return 1;
  // C0 and C1 could begin only overlong forms, so the range starts at C2.
  if (c >= 0xC2 && c <= 0xDF) return tail(1) ? 2 : 0;
  if (c >= 0xE0 && c <= 0xEF) {
    unsigned d = byte(1);
    // E0 with a second byte below A0 would fit in two bytes; ED with one above 9F would be a
    // surrogate, as ED A0 80 is U+D800.
    if ((c == 0xE0 && d < 0xA0) || (c == 0xED && d > 0x9F)) return 0;
    return tail(1) && tail(2) ? 3 : 0;
  }
  if (c >= 0xF0 && c <= 0xF4) {
    unsigned d = byte(1);
    // F0 with a second byte below 90 would fit in three bytes; F4 90 80 80 would be U+110000, one
    // past the last code point.
    if ((c == 0xF0 && d < 0x90) || (c == 0xF4 && d > 0x8F)) return 0;
    return tail(1) && tail(2) && tail(3) ? 4 : 0;
  }
  return 0;
}

}  // namespace

std::string JsonString(const std::string& text) {
  std::string out = "\"";
  // Both escapes written here are six characters, so with the final null they fit.
  char hex[8];
  for (size_t i = 0; i < text.size();) {
    unsigned char c = static_cast<unsigned char>(text[i]);
    size_t length = Utf8Length(text, i);
    if (length == 0) {
      // A byte that is not part of UTF-8, as Python's surrogateescape
      // reads it back: the lone surrogate U+DC00 + byte.
      snprintf(hex, sizeof hex, "\\udc%02x", c);
      out += hex;
      // Step over this one byte: what follows may be valid again and is judged afresh.
      ++i;
      continue;
    }
    if (length > 1) {
      out.append(text, i, length);
      i += length;
      continue;
    }
    switch (c) {
      case '"':
        out += "\\\"";
        break;
      case '\\':
        out += "\\\\";
        break;
      case '\n':
        out += "\\n";
        break;
      case '\t':
        out += "\\t";
        break;
      default:
        if (c < 0x20 || c == 0x7F) {
          snprintf(hex, sizeof hex, "\\u%04x", c);
          out += hex;
        } else {
          out += static_cast<char>(c);
        }
    }
    ++i;
  }
  return out + "\"";
}

std::string LogLine(const std::string& contestant, int test,
                    const Outcome& outcome, int64_t output_bytes) {
  char numbers[256];
  snprintf(numbers, sizeof numbers,
           "\"cpu_seconds\":%.6f,\"wall_seconds\":%.6f,\"ticks\":%d,"
           "\"status\":%d,",
           outcome.cpu_seconds, outcome.wall_seconds, outcome.ticks,
           outcome.status);
  std::string line = "{\"contestant\":" + JsonString(contestant) +
                     ",\"test\":" + std::to_string(test) + "," + numbers;
  // A negative exit code means there is none, while 0 is a real one and is written as such.
  line += "\"exit_code\":" +
          (outcome.exit_code >= 0 ? std::to_string(outcome.exit_code) : "null");
  line += ",\"signal\":" +
          (outcome.signal != 0 ? std::to_string(outcome.signal) : "null");
  line += ",\"peak_kib\":" + std::to_string(outcome.peak_kib);
  line += ",\"output_bytes\":" + std::to_string(output_bytes);
  // LimitWord gives null for kNone, so the limit is tested before a string is made of its word.
  line += ",\"limit\":" + (outcome.limit != Limit::kNone
                               ? JsonString(LimitWord(outcome.limit))
                               : "null");
  line += ",\"error\":" +
          (outcome.error.empty() ? "null" : JsonString(outcome.error)) + "}";
  return line;
}

Progress::Progress(FILE* terminal, int total)
    : terminal_(terminal), total_(total) {}

void Progress::Done(int done, double elapsed_seconds) {
  if (terminal_ == nullptr) return;
  // The average time of a finished run, times the runs left: 10 of 40 done in 30 s gives 30 / 10 *
  // 30 = 90, shown as 1:30. With none done there is no pace yet, and 0 avoids the division.
  double left = done > 0 ? elapsed_seconds / done * (total_ - done) : 0;
  long seconds = static_cast<long>(left + 0.5);
  fprintf(terminal_, "\rshunt-run: %d of %d runs, %ld:%02ld left  ", done,
          total_, seconds / 60, seconds % 60);
  fflush(terminal_);
  shown_ = true;
}

void Progress::Clear() {
  if (terminal_ == nullptr || !shown_) return;
  // Blanks over the old text, since a carriage return moves the cursor and erases nothing; the
  // second one leaves it at the line's start for what is printed next.
  fprintf(terminal_, "\r%*s\r", 50, "");
  fflush(terminal_);
  shown_ = false;
}

// Final slashes are dropped first: for "a/b/" end becomes 3, the slash is found at 1, and "b" is
// returned. An empty dir and "/" come back unchanged.
std::string ContestantName(const std::string& dir) {
  size_t end = dir.size();
  while (end > 1 && dir[end - 1] == '/') --end;
  size_t slash = dir.rfind('/', end - 1);
  if (end == 0 || (end == 1 && dir[0] == '/')) return dir;
  return dir.substr(slash == std::string::npos ? 0 : slash + 1,
                    end - (slash == std::string::npos ? 0 : slash + 1));
}

// The size is read from names_, which is declared before ran_ and so is already filled; the
// parameter has been moved from by then.
Summary::Summary(std::vector<std::string> names)
    : names_(std::move(names)), ran_(names_.size(), false) {}

// Returns the group with this key, adding an empty one if needed. The reference lasts until the
// next call that adds a group, as groups_ may then move.
Summary::Group& Summary::Find(int rank, int detail, const std::string& label) {
  for (Group& g : groups_)
    if (g.rank == rank && g.detail == detail && g.label == label) return g;
  groups_.push_back({rank, detail, label, 0, std::vector<bool>(names_.size())});
  return groups_.back();
}

// The first cause that applies names the run, in the order limit, error, signal, exit code, ticks
// over the time limit, so each run counts in one group.
void Summary::Ran(size_t c, const Outcome& outcome, bool over) {
  int rank = 0, detail = 0;
  std::string label;
  // Named by the collector's words for the same outcomes; the two time
  // limits apart.
  switch (outcome.limit) {
    case Limit::kCpu:
      rank = 1;
      break;
    case Limit::kWall:
      rank = 1, detail = 1;
      break;
    case Limit::kMemory:
      rank = 2;
      break;
    case Limit::kProcesses:
      rank = 3;
      break;
    case Limit::kOutput:
      rank = 4;
      break;
    case Limit::kNone:
      break;
  }
  if (outcome.limit != Limit::kNone) {
    RunOutcome counted = common::LimitOutcome(outcome.limit);
    label = OutcomeWord(counted);
    if (counted == RunOutcome::kTimeLimit)
      label += std::string(" (") + LimitWord(outcome.limit) + ")";
  } else if (!outcome.error.empty()) {
    rank = 7, label = OutcomeWord(RunOutcome::kCannotStart);
  } else if (outcome.signal != 0) {
    rank = 6, detail = outcome.signal;
    label = std::string(OutcomeWord(RunOutcome::kRunError)) + " (signal " +
            std::to_string(outcome.signal) + ")";
  } else if (outcome.exit_code != 0) {
    rank = 5, detail = outcome.exit_code;
    label = std::string(OutcomeWord(RunOutcome::kRunError)) + " (exit code " +
            std::to_string(outcome.exit_code) + ")";
  } else if (over) {
    // Ended by itself with exit code 0, yet over by its ticks: listed after the CPU and wall
    // groups, whose details are 0 and 1.
    rank = 1, detail = 2, label = OutcomeWord(RunOutcome::kTimeLimit);
  } else {
    label = OutcomeWord(RunOutcome::kOk);
  }
  Group& g = Find(rank, detail, label);
  ++g.runs;
  g.who[c] = true;
  ran_[c] = true;
  ++runs_;
}

void Summary::NotRun(size_t c, const std::string& reason) {
  // The reason is part of the label, so each different reason has its own group. ran_ stays false,
  // which keeps the contestant out of the first line's count.
  Group& g = Find(8, 0, "not run (" + reason + ")");
  g.who[c] = true;
  ++not_run_;
}

std::string Summary::Text(const std::string& task, double seconds) const {
  int ran = 0;
  for (bool r : ran_) ran += r;
  char head[256];
  snprintf(head, sizeof head,
           "shunt-run: %s: %d run%s for %d contestant%s in %.1f s",
           task.c_str(), runs_, runs_ == 1 ? "" : "s", ran, ran == 1 ? "" : "s",
           seconds);
  std::string text = head;
  if (not_run_ > 0) text += " (" + std::to_string(not_run_) + " not run)";
  text += "\n";
  std::vector<const Group*> order;
  for (const Group& g : groups_) order.push_back(&g);
  // Find keeps rank, detail and label unique together, so no two groups tie and the order does not
  // depend on which run finished first.
  std::sort(order.begin(), order.end(), [](const Group* a, const Group* b) {
    if (a->rank != b->rank) return a->rank < b->rank;
    if (a->detail != b->detail) return a->detail < b->detail;
    return a->label < b->label;
  });
  for (const Group* g : order) {
    std::string who;
    for (size_t c = 0; c < names_.size(); ++c)
      if (g->who[c]) who += (who.empty() ? "" : ", ") + names_[c];
    text += "  " + g->label + ": " + who;
    // Groups of rank 8 hold contestants and no runs; their count would read 0.
    if (g->rank != 8)
      text +=
          " (" + std::to_string(g->runs) + (g->runs == 1 ? " run)" : " runs)");
    text += "\n";
  }
  return text;
}

}  // namespace runner
