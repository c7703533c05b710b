/*
 * Deals a fixed job list out to slot threads through one shared atomic counter, so no job is taken
 * twice.
 */
#include "runner/scheduler.h"

#include <thread>
#include <utility>

namespace runner {

std::vector<Job> ContestJobs(const std::vector<bool>& run, int tests) {
  std::vector<Job> jobs;
  for (size_t c = 0; c < run.size(); ++c) {
    if (!run[c]) continue;
    for (int t = 1; t <= tests; ++t) jobs.push_back({c, t});
  }
  return jobs;
}

Scheduler::Scheduler(std::vector<Job> jobs, const std::atomic<bool>* stop)
    : jobs_(std::move(jobs)), stop_(stop) {}

std::string Scheduler::Run(
    int slots, const Work& work,
    const std::function<std::string(const Job&)>& job_name) {
  std::vector<std::thread> threads;
  for (int slot = 0; slot < slots; ++slot)
    threads.emplace_back([&, slot] { Slot(slot, work, job_name); });
  for (std::thread& t : threads) t.join();
  // No lock is needed here, since the joins ended every thread that writes it.
  return failure_;
}

void Scheduler::Slot(int slot, const Work& work,
                     const std::function<std::string(const Job&)>& job_name) {
  for (;;) {
    if (failed_ || (stop_ != nullptr && *stop_)) return;
    // Three jobs run to the end by two slots leave the counter at 5, so a second Run would start
    // nothing.
    size_t index = next_++;
    if (index >= jobs_.size()) return;
    const Job& job = jobs_[index];
    std::string failure = work(slot, job);
    if (failure.empty()) continue;
    std::lock_guard<std::mutex> lock(mutex_);
    // When several slots fail, the first to take the lock keeps its message, whatever its job's
    // index.
    if (failure_.empty()) failure_ = job_name(job) + ": " + failure;
    failed_ = true;
    return;
  }
}

}  // namespace runner
