// How a run ended, in the words the runner's summary and log and the
// collector's outputs share: the limit that stopped it (as the log names
// it) and the outcome it counts as. One table, so that the runner writes
// and the collector reads and prints the same words.
#ifndef COMMON_RUN_WORDS_H_
#define COMMON_RUN_WORDS_H_

#include <string_view>

namespace common {

// Which limit stopped a run.
enum class Limit { kNone, kCpu, kWall, kMemory, kProcesses, kOutput };

enum class RunOutcome {
  kOk,
  kRunError,   // an exit code other than 0, or a signal
  kTimeLimit,  // over the task's time limit (CPU or the wall backstop)
  kMemoryLimit,
  kOutputLimit,
  kProcessLimit,
  kCannotStart,
  kNotRun,  // no time file and no record: the runner never ran it
};

// "cpu", "wall", "memory", "processes", "output"; null for kNone.
const char* LimitWord(Limit limit);

// The limit the log's word names; kNone for any other word.
Limit LimitOfWord(std::string_view word);

// The outcome of a run stopped at limit (cpu and wall are the time limit);
// kOk for kNone.
RunOutcome LimitOutcome(Limit limit);

// "ok", "run error", "time limit", "memory limit", "output limit",
// "process limit", "cannot start" or "not run".
const char* OutcomeWord(RunOutcome outcome);

}  // namespace common

#endif  // COMMON_RUN_WORDS_H_
