#include "runner/seccomp.h"

#include <fcntl.h>
#include <sched.h>
#include <seccomp.h>
#include <sys/mman.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>

namespace runner {

namespace {

// What Docker's default profile leaves out for a container without extra
// capabilities, and what is in it for another machine's or the kernel's
// own use only. Each fails with EPERM. ptrace and process_vm_readv/writev
// stay allowed, as Docker allows them: inside the run's PID namespace they
// reach only the run's own processes, and the init is not traceable.
constexpr const char* kRefused[] = {
    // Kernel interfaces with a long record of holes.
    "io_uring_setup", "io_uring_enter", "io_uring_register", "userfaultfd",
    "perf_event_open", "bpf", "lookup_dcookie", "fanotify_init",
    // The keyrings: nothing of the caller's, nothing kept between runs.
    "keyctl", "add_key", "request_key",
    // Mounts, namespaces and the root.
    "mount", "umount", "umount2", "pivot_root", "chroot", "unshare", "setns",
    "fsopen", "fsconfig", "fsmount", "fspick", "move_mount", "open_tree",
    "mount_setattr", "name_to_handle_at", "open_by_handle_at",
    // The machine: modules, kexec, reboot, swap, clocks, accounting.
    "init_module", "finit_module", "delete_module", "create_module",
    "query_module", "get_kernel_syms", "kexec_load", "kexec_file_load",
    "reboot", "swapon", "swapoff", "acct", "settimeofday", "clock_settime",
    "clock_adjtime", "adjtimex", "stime", "syslog", "quotactl", "quotactl_fd",
    "nfsservctl", "sysfs", "_sysctl", "uselib", "ustat", "vhangup", "iopl",
    "ioperm", "vm86", "vm86old", "kcmp", "pidfd_getfd", "move_pages", "mbind",
    "set_mempolicy", "migrate_pages"};

// The namespace flags of clone: a new namespace of any kind is refused,
// as unshare is.
constexpr unsigned long kNamespaceFlags[] = {
    CLONE_NEWNS,  CLONE_NEWUTS, CLONE_NEWIPC,   CLONE_NEWUSER,
    CLONE_NEWPID, CLONE_NEWNET, CLONE_NEWCGROUP};

std::string Failed(const char* what, int rc) {
  return std::string("cannot build the system call filter (") + what +
         "): " + strerror(rc < 0 ? -rc : rc);
}

}  // namespace

int SeccompFilterFd(bool forbid_processes, std::string* failure) {
  scmp_filter_ctx ctx = seccomp_init(SCMP_ACT_ALLOW);
  if (ctx == nullptr) {
    *failure = Failed("seccomp_init", ENOMEM);
    return -1;
  }
  int rc = 0;
  const char* step = "";
  auto check = [&](int r, const char* what) {
    if (rc == 0 && r != 0) {
      rc = r;
      step = what;
    }
  };
  // The 32-bit calling conventions of this machine too, where it has them,
  // so that the same rules hold for a call made through int 0x80.
  if (seccomp_arch_native() == SCMP_ARCH_X86_64) {
    for (uint32_t arch : {SCMP_ARCH_X86, SCMP_ARCH_X32}) {
      int r = seccomp_arch_add(ctx, arch);
      if (r != -EEXIST) check(r, "seccomp_arch_add");
    }
  }
  for (const char* name : kRefused) {
    int nr = seccomp_syscall_resolve_name(name);
    if (nr == __NR_SCMP_ERROR) continue;  // not known to this libseccomp
    check(seccomp_rule_add(ctx, SCMP_ACT_ERRNO(EPERM), nr, 0), name);
  }
  int clone = seccomp_syscall_resolve_name("clone");
  for (unsigned long flag : kNamespaceFlags)
    check(seccomp_rule_add(ctx, SCMP_ACT_ERRNO(EPERM), clone, 1,
                           SCMP_A0(SCMP_CMP_MASKED_EQ, flag, flag)),
          "clone");
  // Docker's answer too: the C library then falls back to clone.
  int clone3 = seccomp_syscall_resolve_name("clone3");
  if (clone3 != __NR_SCMP_ERROR)
    check(seccomp_rule_add(ctx, SCMP_ACT_ERRNO(ENOSYS), clone3, 0), "clone3");
  if (forbid_processes) {
    for (const char* name : {"fork", "vfork"}) {
      int nr = seccomp_syscall_resolve_name(name);
      if (nr != __NR_SCMP_ERROR)
        check(seccomp_rule_add(ctx, SCMP_ACT_ERRNO(EPERM), nr, 0), name);
    }
    check(seccomp_rule_add(ctx, SCMP_ACT_ERRNO(EPERM), clone, 1,
                           SCMP_A0(SCMP_CMP_MASKED_EQ, CLONE_THREAD, 0)),
          "clone");
  }
  int fd = -1;
  if (rc == 0) {
    fd = memfd_create("shunt-run-seccomp", MFD_CLOEXEC | MFD_ALLOW_SEALING);
    if (fd < 0) {
      rc = -errno;
      step = "memfd_create";
    }
  }
  if (rc == 0) check(seccomp_export_bpf(ctx, fd), "seccomp_export_bpf");
  if (rc == 0 &&
      fcntl(fd, F_ADD_SEALS,
            F_SEAL_SEAL | F_SEAL_SHRINK | F_SEAL_GROW | F_SEAL_WRITE) != 0) {
    rc = -errno;
    step = "sealing";
  }
  seccomp_release(ctx);
  if (rc != 0) {
    if (fd >= 0) close(fd);
    *failure = Failed(step, rc);
    return -1;
  }
  return fd;
}

}  // namespace runner
