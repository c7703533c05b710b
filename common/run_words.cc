/*
 * Maps a limit to its log word and outcome, and a log word back to its limit, by scanning one
 * small table; outcome words come from an array indexed by the enum's value.
 */
#include "common/run_words.h"

namespace common {

namespace {

struct LimitNames {
  Limit limit;
  const char* word;  // the log's
  RunOutcome outcome;
};

// kNone has no row, so a search for it fails and each caller supplies its own fallback.
constexpr LimitNames kLimits[] = {
    {Limit::kCpu, "cpu", RunOutcome::kTimeLimit},
    {Limit::kWall, "wall", RunOutcome::kTimeLimit},
    {Limit::kMemory, "memory", RunOutcome::kMemoryLimit},
    {Limit::kProcesses, "processes", RunOutcome::kProcessLimit},
    {Limit::kOutput, "output", RunOutcome::kOutputLimit},
};

// In the order of RunOutcome.
constexpr const char* kOutcomeWords[] = {
    "ok",           "run error",     "time limit",   "memory limit",
    "output limit", "process limit", "cannot start", "not run",
};
// Checks the count only, and only while kNotRun stays last; two words swapped would still compile.
static_assert(sizeof kOutcomeWords / sizeof kOutcomeWords[0] ==
                  static_cast<int>(RunOutcome::kNotRun) + 1,
              "a word for every outcome");

const LimitNames* Find(Limit limit) {
  for (const LimitNames& l : kLimits)
    if (l.limit == limit) return &l;
  return nullptr;
}

}  // namespace

const char* LimitWord(Limit limit) {
  const LimitNames* l = Find(limit);
  return l ? l->word : nullptr;
}

Limit LimitOfWord(std::string_view word) {
  for (const LimitNames& l : kLimits)
    if (word == l.word) return l.limit;
  return Limit::kNone;
}

RunOutcome LimitOutcome(Limit limit) {
  const LimitNames* l = Find(limit);
  return l ? l->outcome : RunOutcome::kOk;
}

const char* OutcomeWord(RunOutcome outcome) {
  // A negative value turns into a huge index here, so the single upper bound below rejects it too.
  size_t i = static_cast<size_t>(outcome);
  return i < sizeof kOutcomeWords / sizeof kOutcomeWords[0] ? kOutcomeWords[i]
                                                            : "";
}

}  // namespace common
