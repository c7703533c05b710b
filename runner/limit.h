// The limits a run can be stopped at, as the log names them.
#ifndef RUNNER_LIMIT_H_
#define RUNNER_LIMIT_H_

#include "common/run_words.h"

namespace runner {

// Which limit stopped a run. The log names it by LimitWord: "cpu", "wall",
// "memory", "processes", "output"; null for kNone.
using common::Limit;
using common::LimitWord;

}  // namespace runner

#endif  // RUNNER_LIMIT_H_
