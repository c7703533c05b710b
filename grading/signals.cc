#include "grading/signals.h"

#include <signal.h>
#include <unistd.h>

#include <cstring>

namespace testlib {

namespace {

// The temporary result file's name while it exists, for the handler below;
// a fixed buffer, since a handler may not allocate.
char signal_temporary[4096];
volatile sig_atomic_t signal_temporary_set = 0;

constexpr int kDeadlySignals[] = {SIGTERM, SIGINT, SIGHUP};

void RemoveTemporaryAndDie(int sig) {
  // Only async-signal-safe calls here: unlink, then the signal again with
  // its default action (SA_RESETHAND restored it), which ends the run.
  if (signal_temporary_set) unlink(signal_temporary);
  raise(sig);
}

}  // namespace

void PrepareSignals() {
  struct sigaction ignore = {};
  ignore.sa_handler = SIG_IGN;
  sigemptyset(&ignore.sa_mask);
  sigaction(SIGPIPE, &ignore, nullptr);
  sigaction(SIGXFSZ, &ignore, nullptr);
  for (int sig : kDeadlySignals) {
    struct sigaction old = {};
    // A signal the jury's shell ignores (nohup, a background job) stays
    // ignored: the run is meant to go on.
    if (sigaction(sig, nullptr, &old) == 0 && old.sa_handler == SIG_IGN)
      continue;
    struct sigaction act = {};
    act.sa_handler = RemoveTemporaryAndDie;
    sigemptyset(&act.sa_mask);
    for (int other : kDeadlySignals) sigaddset(&act.sa_mask, other);
    act.sa_flags = SA_RESETHAND | SA_NODEFER;
    sigaction(sig, &act, nullptr);
  }
}

void SetSignalTemporary(const char* path) {
  signal_temporary_set = 0;
  if (path == nullptr || strlen(path) >= sizeof signal_temporary) return;
  memcpy(signal_temporary, path, strlen(path) + 1);
  signal_temporary_set = 1;
}

void BlockSignals(bool block) {
  sigset_t set;
  sigemptyset(&set);
  for (int sig : kDeadlySignals) sigaddset(&set, sig);
  sigprocmask(block ? SIG_BLOCK : SIG_UNBLOCK, &set, nullptr);
}

}  // namespace testlib
