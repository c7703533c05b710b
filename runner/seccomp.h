// The system calls a contestant's program may not make, after Docker's
// default profile: those that reach the kernel's less-tried corners
// (io_uring, userfaultfd, perf_event_open, bpf), the keyrings, mounts and
// namespaces, modules, kexec, the clock and the like fail with EPERM, and
// clone3 with ENOSYS (so the C library falls back to clone, whose flags
// the filter can see). Where no cgroup counts the run's processes, a run
// may start no second process either: fork, vfork and a clone without
// CLONE_THREAD fail with EPERM; threads stay allowed.
//
// The filter is built here with libseccomp and handed to the sandbox's
// init as a BPF program, which the init installs just before it becomes
// the program (the init itself must still fork).
#ifndef RUNNER_SECCOMP_H_
#define RUNNER_SECCOMP_H_

#include <string>

namespace runner {

// A sealed memory file holding the filter's BPF program (struct
// sock_filter entries), for the init to load; -1 with *failure set when it
// cannot be built.
int SeccompFilterFd(bool forbid_processes, std::string* failure);

}  // namespace runner

#endif  // RUNNER_SECCOMP_H_
