// The scheduler of a contest's runs: every job once over the slots, the
// first failure of the runner's own lets no further job start, and so does
// a stop (an interrupt), without a failure.
#include "runner/scheduler.h"

#include <gtest/gtest.h>

#include <atomic>
#include <mutex>
#include <set>
#include <string>
#include <utility>
#include <vector>

namespace {

// Runs the scheduler with small callbacks and checks which jobs started and what Run returned.
// ContestJobs makes the job list from one flag per contestant and a test count, and Run hands each
// job to the callback with a slot number. An empty string from the callback means success; any
// other text ends the run and comes back behind the job's name. Slots may call back at the same
// time, so what the callbacks share is atomic or under a mutex.
std::string Name(const runner::Job& job) {
  return "c" + std::to_string(job.contestant) + " test " +
         std::to_string(job.test);
}

TEST(SchedulerTest, JobsAreTheTestsOfEachContestantRun) {
  // Contestants count from 0 and tests from 1. The false flag drops contestant 1, and contestant 2
  // keeps its own index.
  std::vector<runner::Job> jobs = runner::ContestJobs({true, false, true}, 2);
  std::vector<std::pair<size_t, int>> got;
  for (const runner::Job& j : jobs) got.push_back({j.contestant, j.test});
  EXPECT_EQ(got, (std::vector<std::pair<size_t, int>>{
                     {0, 1}, {0, 2}, {2, 1}, {2, 2}}));
}

TEST(SchedulerTest, EveryJobRunsOnceOverTheSlots) {
  for (int slots : {1, 3, 8}) {
    runner::Scheduler scheduler(runner::ContestJobs({true, true, true}, 20),
                                nullptr);
    std::mutex mutex;
    // A multiset keeps repeats: 60 entries here and 60 distinct names below together mean that no
    // job was lost or run twice.
    std::multiset<std::string> done;
    std::set<int> used;
    std::string failure = scheduler.Run(
        slots,
        [&](int slot, const runner::Job& job) {
          std::lock_guard<std::mutex> lock(mutex);
          done.insert(Name(job));
          used.insert(slot);
          return std::string();
        },
        Name);
    EXPECT_EQ(failure, "");
    EXPECT_EQ(done.size(), 60u) << slots;
    EXPECT_EQ(std::set<std::string>(done.begin(), done.end()).size(), 60u);
    for (int slot : used) EXPECT_LT(slot, slots);
  }
}

TEST(SchedulerTest, FirstFailureEndsTheContestAndIsNamed) {
  // With one slot the order is fixed: tests 1, 2 and 3 of contestant 0 start, the third fails, and
  // the other seven of the ten jobs never do.
  runner::Scheduler scheduler(runner::ContestJobs({true, true}, 5), nullptr);
  std::atomic<int> started{0};
  std::string failure = scheduler.Run(
      1,
      [&](int, const runner::Job& job) {
        ++started;
        return job.contestant == 0 && job.test == 3 ? std::string("no space")
                                                    : std::string();
      },
      Name);
  EXPECT_EQ(failure, "c0 test 3: no space");
  EXPECT_EQ(started, 3);
}

TEST(SchedulerTest, StopLetsNoFurtherJobStartWithoutAFailure) {
  std::atomic<bool> stop{false};
  runner::Scheduler scheduler(runner::ContestJobs({true}, 10), &stop);
  std::atomic<int> started{0};
  std::string failure = scheduler.Run(
      2,
      [&](int, const runner::Job&) {
        // The increment is atomic, so just one callback sees the count become 2 and sets the flag.
        if (++started == 2) stop = true;
        return std::string();
      },
      Name);
  EXPECT_EQ(failure, "");
  EXPECT_LE(started, 3);  // the other slot may have taken one meanwhile
}

}  // namespace
