// The order and the parallel slots of a contest's runs: every test of
// every contestant that is run, taken in turn by -j N slots, each slot a
// thread of its own (its own user and sandbox). The first failure of the
// runner's own, or an interrupt, lets no further run start.
#ifndef RUNNER_SCHEDULER_H_
#define RUNNER_SCHEDULER_H_

#include <atomic>
#include <cstddef>
#include <functional>
#include <mutex>
#include <string>
#include <vector>

namespace runner {

struct Job {
  size_t contestant;  // index into the contestants given
  int test;           // from 1
};

// The jobs for tests 1..tests of each contestant whose run[c] is true,
// contestant by contestant.
std::vector<Job> ContestJobs(const std::vector<bool>& run, int tests);

class Scheduler {
 public:
  // What a slot does with a job: an empty string, or the runner's own
  // failure, which ends the contest.
  using Work = std::function<std::string(int slot, const Job& job)>;

  // stop, when set, lets no further job start (an interrupt).
  Scheduler(std::vector<Job> jobs, const std::atomic<bool>* stop);

  // Runs every job with `slots` slots and waits for them. The first
  // failure, prefixed by the caller's name of its job, or an empty string;
  // a stop leaves the jobs not started undone, without a failure.
  std::string Run(int slots, const Work& work,
                  const std::function<std::string(const Job&)>& job_name);

  size_t size() const { return jobs_.size(); }

 private:
  void Slot(int slot, const Work& work,
            const std::function<std::string(const Job&)>& job_name);

  std::vector<Job> jobs_;
  const std::atomic<bool>* stop_;
  std::atomic<size_t> next_{0};
  std::atomic<bool> failed_{false};
  std::mutex mutex_;
  std::string failure_;
};

}  // namespace runner

#endif  // RUNNER_SCHEDULER_H_
