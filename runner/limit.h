// The limits a run can be stopped at, as the log names them.
#ifndef RUNNER_LIMIT_H_
#define RUNNER_LIMIT_H_

namespace runner {

// Which limit stopped a run. The log names it by LimitWord.
enum class Limit { kNone, kCpu, kWall, kMemory, kProcesses, kOutput };

// "cpu", "wall", "memory", "processes", "output"; null for kNone.
const char* LimitWord(Limit limit);

}  // namespace runner

#endif  // RUNNER_LIMIT_H_
