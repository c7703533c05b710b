/*
 * Turns argv[0] into a path with string checks and file probes along PATH, falling back on the
 * kernel's link to the running binary.
 */
#include "grading/process_start.h"

#include <sys/stat.h>
#include <unistd.h>

#include <cstdlib>

namespace testlib {

namespace {

bool IsExecutableFile(const std::string& path) {
  struct stat st;
  // stat follows links, so a link to a program counts; a directory can pass X_OK too, hence the
  // regular-file test.
  return stat(path.c_str(), &st) == 0 && S_ISREG(st.st_mode) &&
         access(path.c_str(), X_OK) == 0;
}

std::string SelfExe() {
  char buf[4096];
  ssize_t n = readlink("/proc/self/exe", buf, sizeof buf);
  // readlink adds no terminating null, so the string is built from the returned length.
  return n > 0 ? std::string(buf, static_cast<size_t>(n)) : std::string();
}

}  // namespace

std::string ProgramPath(const char* argv0) {
  if (argv0 == nullptr || *argv0 == '\0') return SelfExe();
  std::string name = argv0;
  if (name.find('/') != std::string::npos) return name;
  // A shell found the program on PATH; look it up the same way, an empty
  // element meaning the current directory.
  const char* path = getenv("PATH");
  std::string dirs = path != nullptr ? path : "";
  size_t start = 0;
  while (path != nullptr) {
    size_t end = dirs.find(':', start);
    std::string dir = dirs.substr(
        start, end == std::string::npos ? std::string::npos : end - start);
    if (dir.empty()) dir.assign(1, '.');
    if (dir.back() != '/') dir += '/';
    if (IsExecutableFile(dir + name)) return dir + name;
    // Checked after the probe, so the last element is tried too: "/bin:" gives "/bin/", then "./".
    if (end == std::string::npos) break;
    start = end + 1;
  }
  return SelfExe();
}

}  // namespace testlib
