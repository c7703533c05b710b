#include "runner/output.h"

#include <dirent.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstring>

namespace runner {

namespace {

bool EqualIgnoringCase(const std::string& a, const std::string& b) {
  if (a.size() != b.size()) return false;
  for (size_t i = 0; i < a.size(); ++i) {
    char x = a[i], y = b[i];
    if (x >= 'a' && x <= 'z') x = static_cast<char>(x - 'a' + 'A');
    if (y >= 'a' && y <= 'z') y = static_cast<char>(y - 'a' + 'A');
    if (x != y) return false;
  }
  return true;
}

std::string Failed(const char* what, const std::string& path, int err) {
  return std::string(what) + " " + path + ": " + strerror(err);
}

}  // namespace

std::string TimeFileBytes(int32_t ticks, int32_t status) {
  std::string bytes(8, '\0');
  uint32_t t = static_cast<uint32_t>(ticks), s = static_cast<uint32_t>(status);
  for (int i = 0; i < 4; ++i) {
    bytes[i] = static_cast<char>(t >> (8 * i));
    bytes[4 + i] = static_cast<char>(s >> (8 * i));
  }
  return bytes;
}

std::string RemoveIgnoringCase(const std::string& dir,
                               const std::string& name) {
  DIR* d = opendir(dir.c_str());
  if (d == nullptr) return Failed("cannot list", dir, errno);
  std::string failure;
  while (struct dirent* e = readdir(d)) {
    if (!EqualIgnoringCase(e->d_name, name)) continue;
    std::string path = dir + "/" + e->d_name;
    if (unlink(path.c_str()) != 0 && errno != ENOENT && failure.empty()) {
      int err = errno;
      // A directory of that name is no output file to the grading program
      // either; only a file that stays would be read.
      struct stat st;
      if (lstat(path.c_str(), &st) != 0 || !S_ISDIR(st.st_mode))
        failure = Failed("cannot remove", path, err);
    }
  }
  closedir(d);
  return failure;
}

}  // namespace runner
