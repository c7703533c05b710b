#include "runner/log.h"

#include <cstring>

namespace runner {

std::string JsonString(const std::string& text) {
  std::string out = "\"";
  for (unsigned char c : text) {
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
          char hex[8];
          snprintf(hex, sizeof hex, "\\u%04x", c);
          out += hex;
        } else {
          out += static_cast<char>(c);
        }
    }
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
  line += "\"exit_code\":" +
          (outcome.exit_code >= 0 ? std::to_string(outcome.exit_code) : "null");
  line += ",\"signal\":" +
          (outcome.signal != 0 ? std::to_string(outcome.signal) : "null");
  line += ",\"peak_kib\":" + std::to_string(outcome.peak_kib);
  line += ",\"output_bytes\":" + std::to_string(output_bytes);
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
  double left = done > 0 ? elapsed_seconds / done * (total_ - done) : 0;
  long seconds = static_cast<long>(left + 0.5);
  fprintf(terminal_, "\rshunt-run: %d of %d runs, %ld:%02ld left  ", done,
          total_, seconds / 60, seconds % 60);
  fflush(terminal_);
  shown_ = true;
}

void Progress::Clear() {
  if (terminal_ == nullptr || !shown_) return;
  fprintf(terminal_, "\r%*s\r", 50, "");
  fflush(terminal_);
  shown_ = false;
}

void Summary::Add(const Outcome& outcome) {
  ++runs;
  if (outcome.limit != Limit::kNone) {
    switch (outcome.limit) {
      case Limit::kCpu:
        ++cpu;
        break;
      case Limit::kWall:
        ++wall;
        break;
      case Limit::kMemory:
        ++memory;
        break;
      case Limit::kProcesses:
        ++processes;
        break;
      case Limit::kOutput:
      case Limit::kNone:
        ++output;
        break;
    }
  } else if (outcome.status == -1 && !outcome.error.empty()) {
    ++not_started;
  } else if (outcome.signal != 0) {
    ++signals;
  } else if (outcome.exit_code == 0) {
    ++normal;
  } else {
    ++exit_codes;
  }
}

std::string Summary::Text(const std::string& task, double seconds) const {
  int ran = contestants - skipped;
  char head[256];
  snprintf(head, sizeof head,
           "shunt-run: %s: %d run%s for %d contestant%s in %.1f s",
           task.c_str(), runs, runs == 1 ? "" : "s", ran, ran == 1 ? "" : "s",
           seconds);
  std::string text = head;
  if (skipped > 0)
    text +=
        " (" + std::to_string(skipped) + " without " + task + ".exe, skipped)";
  text += "\n  " + std::to_string(normal) + " exit code 0, " +
          std::to_string(exit_codes) + " another exit code, " +
          std::to_string(signals) + " ended by a signal, " +
          std::to_string(not_started) + " could not start\n";
  text += "  stopped at a limit: " + std::to_string(cpu) + " cpu, " +
          std::to_string(wall) + " wall, " + std::to_string(memory) +
          " memory, " + std::to_string(processes) + " processes, " +
          std::to_string(output) + " output\n";
  return text;
}

}  // namespace runner
