// The kernel's own account of one run: a cgroup per run, made below the
// runner's own cgroup (never elsewhere) and removed after it. The kernel
// charges it every process of the run, also those it reaps itself, and
// every page they hold, shared memory, memfd and tmpfs pages included; it
// refuses a fork past the process limit and kills inside the run, never
// outside it, when the memory limit is reached.
//
// cgroup v2 where the runner's own v2 cgroup offers the memory and pids
// controllers; otherwise the v1 cpuacct, memory and pids hierarchies.
#ifndef RUNNER_CGROUP_H_
#define RUNNER_CGROUP_H_

#include <cstdint>
#include <string>
#include <vector>

namespace runner {

// Where this runner may make cgroups: its own cgroup in each hierarchy.
struct CgroupPlace {
  bool v2 = false;
  std::string v2_dir;  // the own v2 cgroup
  // The own v1 cgroups, for v1.
  std::string cpuacct_dir, memory_dir, pids_dir;
};

// Finds the place from /proc/self/cgroup and the mounts, and checks that a
// run's cgroup can be made and removed there; removes the cgroups a runner
// that was killed left there. False, with the reason in *why, when no
// cgroup can be made.
bool FindCgroupPlace(CgroupPlace* place, std::string* why);

struct CgroupLimits {
  int64_t memory_bytes = 256LL << 20;  // the run's pages, swap excluded
  int processes = 64;                  // processes and threads
};

// One run's cgroup. On v1 the program joins it as it starts (the sandbox,
// bubblewrap and the init, stays in the runner's own cgroups), so that the
// CPU time counted is the program's own, not the sandbox's set-up. On v2,
// where a process inside the sandbox's cgroup namespace cannot move
// itself, the sandbox joins it and the program starts there. Removed, with
// every process still in it killed, when the object goes, on every path.
class RunCgroup {
 public:
  RunCgroup() = default;
  ~RunCgroup();
  RunCgroup(const RunCgroup&) = delete;
  RunCgroup& operator=(const RunCgroup&) = delete;

  // Makes the cgroup named name under place with the limits; an empty
  // string, or what failed (the runner's failure).
  std::string Make(const CgroupPlace& place, const std::string& name,
                   const CgroupLimits& limits);

  // Open descriptors of cgroup.procs: writing "0" to each moves the writer
  // in. The sandbox's, written by the runner's child before it becomes
  // bubblewrap; the program's (empty on v2), written by the init's child
  // before it becomes the program.
  const std::vector<int>& sandbox_procs() const { return sandbox_procs_; }
  const std::vector<int>& program_procs() const { return program_procs_; }
  // Once bubblewrap has them: closes both sets.
  void CloseProcs();

  // The program's CPU time, user and system, of every process it had.
  int64_t CpuUs() const;
  // The program's largest memory charge so far; 0 when not known.
  int64_t PeakBytes() const;
  // How often the kernel killed a process at the memory limit.
  int64_t OomKills() const;
  // How often the kernel refused a fork or a thread at the process limit.
  int64_t ForksRefused() const;

  // Kills what is left and removes the cgroup; also the destructor's work.
  void Remove();

 private:
  bool v2_ = false;
  // Made directories, innermost first, so they are removed in this order.
  std::vector<std::string> dirs_;
  std::vector<int> sandbox_procs_, program_procs_;
  int cpu_fd_ = -1, peak_fd_ = -1, oom_fd_ = -1, pids_events_fd_ = -1;
};

}  // namespace runner

#endif  // RUNNER_CGROUP_H_
