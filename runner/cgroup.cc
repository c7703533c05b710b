#include "runner/cgroup.h"

#include <dirent.h>
#include <fcntl.h>
#include <signal.h>
#include <sys/stat.h>
#include <time.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <sstream>

#include "common/descriptor.h"
#include "common/file_writes.h"

namespace runner {

using common::CloseFd;
using common::Why;

namespace {

// Writes text to an existing control file; 0 or errno.
int WriteControl(const std::string& path, const std::string& text) {
  int fd = open(path.c_str(), O_WRONLY | O_CLOEXEC);
  if (fd < 0) return errno;
  ssize_t n = write(fd, text.data(), text.size());
  int err = n == static_cast<ssize_t>(text.size()) ? 0 : (n < 0 ? errno : EIO);
  close(fd);
  return err;
}

std::string ReadControl(const std::string& path) {
  std::ifstream in(path);
  std::stringstream text;
  text << in.rdbuf();
  return text.str();
}

// A control file read again from its start through a descriptor opened
// once, so that reading it every few milliseconds costs one call.
std::string ReadAt(int fd) {
  if (fd < 0) return "";
  char buf[4096];
  ssize_t n = pread(fd, buf, sizeof buf - 1, 0);
  return n > 0 ? std::string(buf, static_cast<size_t>(n)) : "";
}

// The number after "key " on a line of a flat keyed file; 0 when absent.
int64_t KeyedValue(const std::string& text, const std::string& key) {
  size_t at = 0;
  while (at < text.size()) {
    size_t end = text.find('\n', at);
    if (end == std::string::npos) end = text.size();
    if (text.compare(at, key.size(), key) == 0 && at + key.size() < end &&
        text[at + key.size()] == ' ')
      return strtoll(text.c_str() + at + key.size() + 1, nullptr, 10);
    at = end + 1;
  }
  return 0;
}

int OpenRead(const std::string& path) {
  return open(path.c_str(), O_RDONLY | O_CLOEXEC);
}

struct Mount {
  std::string point;  // where it is mounted
  std::string root;   // the hierarchy's path shown there
};

// The cgroup mounts: v2 under "", v1 under each controller they carry.
bool FindMount(const std::string& controller, Mount* mount) {
  std::ifstream in("/proc/self/mountinfo");
  std::string line;
  while (std::getline(in, line)) {
    // id parent major:minor root point options [optional...] - type source
    // super-options
    std::istringstream fields(line);
    std::string id, parent, dev, root, point;
    fields >> id >> parent >> dev >> root >> point;
    size_t dash = line.find(" - ");
    if (dash == std::string::npos) continue;
    std::istringstream tail(line.substr(dash + 3));
    std::string type, source, options;
    tail >> type >> source >> options;
    bool match = false;
    if (controller.empty()) {
      match = type == "cgroup2";
    } else if (type == "cgroup") {
      std::istringstream list(options);
      std::string option;
      while (std::getline(list, option, ','))
        match = match || option == controller;
    }
    if (match) {
      *mount = {point, root};
      return true;
    }
  }
  return false;
}

// The runner's own cgroup in the hierarchy of controller ("" for v2), as
// a directory on this machine; empty when there is none.
std::string OwnDir(const std::string& controller) {
  Mount mount;
  if (!FindMount(controller, &mount)) return "";
  std::ifstream in("/proc/self/cgroup");
  std::string line;
  while (std::getline(in, line)) {
    size_t first = line.find(':');
    size_t second = line.find(':', first + 1);
    if (first == std::string::npos || second == std::string::npos) continue;
    std::string controllers = line.substr(first + 1, second - first - 1);
    std::string path = line.substr(second + 1);
    bool match = false;
    if (controller.empty()) {
      match = line.compare(0, first, "0") == 0 && controllers.empty();
    } else {
      std::istringstream list(controllers);
      std::string c;
      while (std::getline(list, c, ',')) match = match || c == controller;
    }
    if (!match) continue;
    if (mount.root != "/" &&
        path.compare(0, mount.root.size(), mount.root) == 0)
      path = path.substr(mount.root.size());
    std::string dir = mount.point + (path == "/" ? "" : path);
    struct stat st;
    return stat(dir.c_str(), &st) == 0 && S_ISDIR(st.st_mode) ? dir : "";
  }
  return "";
}

bool HasWord(const std::string& text, const std::string& word) {
  std::istringstream words(text);
  std::string w;
  while (words >> w)
    if (w == word) return true;
  return false;
}

// A name no other runner and no earlier run of this one has used.
std::string ProbeName() {
  static int count = 0;
  return "shunt-run." + std::to_string(getpid()) + ".probe" +
         std::to_string(count++);
}

void Pause(int64_t us) {
  struct timespec ts = {static_cast<time_t>(us / 1000000),
                        static_cast<long>(us % 1000000) * 1000};
  nanosleep(&ts, nullptr);
}

// Kills every process left in dir (the run's own, by their ids) and
// removes it; the processes may take a moment to leave.
void KillAndRemove(const std::string& dir, bool v2) {
  if (v2) WriteControl(dir + "/cgroup.kill", "1");
  for (int64_t waited = 0, step = 200; waited < 2000000;
       waited += step, step = step < 50000 ? step * 2 : step) {
    if (rmdir(dir.c_str()) == 0 || errno == ENOENT) return;
    if (errno != EBUSY) return;
    std::istringstream pids(ReadControl(dir + "/cgroup.procs"));
    long pid;
    while (pids >> pid)
      if (pid > 0) kill(static_cast<pid_t>(pid), SIGKILL);
    Pause(step);
  }
}

// A run's cgroups left below dir by a runner that was killed before it
// could remove them (shunt-run.PID.*, PID no longer alive): removed, with
// whatever is left in them.
void RemoveStale(const std::string& dir, bool v2) {
  DIR* d = opendir(dir.c_str());
  if (d == nullptr) return;
  std::vector<std::string> stale;
  while (struct dirent* e = readdir(d)) {
    const char* name = e->d_name;
    if (strncmp(name, "shunt-run.", 10) != 0) continue;
    char* end = nullptr;
    long pid = strtol(name + 10, &end, 10);
    if (end == name + 10 || *end != '.' || pid <= 0) continue;
    if (kill(static_cast<pid_t>(pid), 0) == 0 || errno != ESRCH) continue;
    stale.push_back(dir + "/" + name);
  }
  closedir(d);
  for (const std::string& cgroup : stale) KillAndRemove(cgroup, v2);
}

}  // namespace

bool FindCgroupPlace(CgroupPlace* place, std::string* why) {
  std::string v2 = OwnDir("");
  if (!v2.empty()) {
    std::string offered = ReadControl(v2 + "/cgroup.controllers");
    if (HasWord(offered, "memory") && HasWord(offered, "pids")) {
      std::string enabled = ReadControl(v2 + "/cgroup.subtree_control");
      if ((!HasWord(enabled, "memory") || !HasWord(enabled, "pids")) &&
          WriteControl(v2 + "/cgroup.subtree_control", "+memory +pids") ==
              EBUSY) {
        // A cgroup with processes in it cannot enable controllers for the
        // cgroups below: the runner moves into a leaf of its own first
        // (left empty when it ends; the next runner removes it). Where
        // other processes share its cgroup that is not enough, and it
        // moves back.
        std::string leaf =
            v2 + "/shunt-run." + std::to_string(getpid()) + ".runner";
        if (mkdir(leaf.c_str(), 0755) == 0 &&
            WriteControl(leaf + "/cgroup.procs", "0") == 0 &&
            WriteControl(v2 + "/cgroup.subtree_control", "+memory +pids") !=
                0) {
          WriteControl(v2 + "/cgroup.procs", "0");
          rmdir(leaf.c_str());
        } else {
          rmdir(leaf.c_str());  // fails, as it should, once the runner is in
        }
      }
      enabled = ReadControl(v2 + "/cgroup.subtree_control");
      std::string probe = v2 + "/" + ProbeName();
      if (HasWord(enabled, "memory") && HasWord(enabled, "pids") &&
          mkdir(probe.c_str(), 0755) == 0) {
        rmdir(probe.c_str());
        place->v2 = true;
        place->v2_dir = v2;
        RemoveStale(v2, true);
        return true;
      }
    }
  }
  place->v2 = false;
  place->cpuacct_dir = OwnDir("cpuacct");
  place->memory_dir = OwnDir("memory");
  place->pids_dir = OwnDir("pids");
  for (const std::string* dir :
       {&place->cpuacct_dir, &place->memory_dir, &place->pids_dir}) {
    if (dir->empty()) {
      *why =
          "neither a cgroup v2 offering the memory and pids controllers nor "
          "the v1 cpuacct, memory and pids hierarchies are mounted";
      return false;
    }
    std::string probe = *dir + "/" + ProbeName();
    if (mkdir(probe.c_str(), 0755) != 0) {
      *why = Why("cannot make a cgroup in " + *dir, errno);
      return false;
    }
    rmdir(probe.c_str());
  }
  for (const std::string* dir :
       {&place->cpuacct_dir, &place->memory_dir, &place->pids_dir})
    RemoveStale(*dir, false);
  return true;
}

RunCgroup::~RunCgroup() { Remove(); }

std::string RunCgroup::Make(const CgroupPlace& place, const std::string& name,
                            const CgroupLimits& limits) {
  v2_ = place.v2;
  auto make = [this](const std::string& dir) -> std::string {
    if (mkdir(dir.c_str(), 0755) != 0)
      return Why("cannot make the cgroup " + dir, errno);
    dirs_.insert(dirs_.begin(), dir);
    return "";
  };
  auto procs = [](const std::string& dir, std::vector<int>* fds) {
    int fd = open((dir + "/cgroup.procs").c_str(), O_WRONLY | O_CLOEXEC);
    if (fd < 0) return Why("cannot open " + dir + "/cgroup.procs", errno);
    fds->push_back(fd);
    return std::string();
  };
  auto set = [](const std::string& dir, const char* file,
                const std::string& value, bool optional) {
    int err = WriteControl(dir + "/" + file, value);
    if (err == 0 || (optional && err == ENOENT)) return std::string();
    return Why("cannot set " + dir + "/" + file, err);
  };
  std::string failure;
  std::string memory = std::to_string(limits.memory_bytes);
  std::string processes = std::to_string(limits.processes);
  if (v2_) {
    std::string dir = place.v2_dir + "/" + name;
    if (!(failure = make(dir)).empty()) return failure;
    for (const std::string& f :
         {set(dir, "memory.max", memory, false),
          set(dir, "memory.swap.max", "0", true),
          set(dir, "pids.max", std::to_string(limits.processes + 2), false),
          procs(dir, &sandbox_procs_)})
      if (!f.empty()) return f;
    cpu_fd_ = OpenRead(dir + "/cpu.stat");
    peak_fd_ = OpenRead(dir + "/memory.peak");
    oom_fd_ = OpenRead(dir + "/memory.events");
    pids_events_fd_ = OpenRead(dir + "/pids.events");
    if (cpu_fd_ < 0) return Why("cannot read " + dir + "/cpu.stat", errno);
    return "";
  }
  // v1: the program alone in <name>, in each of the three hierarchies; the
  // sandbox stays in the runner's own cgroups.
  for (const std::string* own :
       {&place.cpuacct_dir, &place.memory_dir, &place.pids_dir}) {
    std::string dir = *own + "/" + name;
    if (!(failure = make(dir)).empty() ||
        !(failure = procs(dir, &program_procs_)).empty())
      return failure;
  }
  std::string memory_dir = place.memory_dir + "/" + name;
  std::string pids_dir = place.pids_dir + "/" + name;
  std::string cpu_dir = place.cpuacct_dir + "/" + name;
  for (const std::string& f :
       {set(memory_dir, "memory.limit_in_bytes", memory, false),
        set(memory_dir, "memory.memsw.limit_in_bytes", memory, true),
        set(pids_dir, "pids.max", processes, false)})
    if (!f.empty()) return f;
  cpu_fd_ = OpenRead(cpu_dir + "/cpuacct.usage");
  peak_fd_ = OpenRead(memory_dir + "/memory.max_usage_in_bytes");
  oom_fd_ = OpenRead(memory_dir + "/memory.oom_control");
  pids_events_fd_ = OpenRead(pids_dir + "/pids.events");
  if (cpu_fd_ < 0)
    return Why("cannot read " + cpu_dir + "/cpuacct.usage", errno);
  return "";
}

int64_t RunCgroup::CpuUs() const {
  std::string text = ReadAt(cpu_fd_);
  if (v2_) return KeyedValue(text, "usage_usec");
  return strtoll(text.c_str(), nullptr, 10) / 1000;
}

int64_t RunCgroup::PeakBytes() const {
  return strtoll(ReadAt(peak_fd_).c_str(), nullptr, 10);
}

int64_t RunCgroup::OomKills() const {
  return KeyedValue(ReadAt(oom_fd_), "oom_kill");
}

int64_t RunCgroup::ForksRefused() const {
  return KeyedValue(ReadAt(pids_events_fd_), "max");
}

void RunCgroup::CloseProcs() {
  for (std::vector<int>* fds : {&sandbox_procs_, &program_procs_}) {
    for (int& fd : *fds) CloseFd(&fd);
    fds->clear();
  }
}

void RunCgroup::Remove() {
  CloseProcs();
  for (int* fd : {&cpu_fd_, &peak_fd_, &oom_fd_, &pids_events_fd_}) CloseFd(fd);
  for (const std::string& dir : dirs_) KillAndRemove(dir, v2_);
  dirs_.clear();
}

}  // namespace runner
