#include "runner/output.h"

#include <dirent.h>
#include <fcntl.h>
#include <sys/random.h>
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

std::string TemporaryName(const std::string& name) {
  unsigned char random[6] = {};
  if (getrandom(random, sizeof random, 0) != sizeof random) {
    // Any name will do while O_EXCL refuses one that exists.
    long salt = static_cast<long>(getpid());
    memcpy(random, &salt,
           sizeof random < sizeof salt ? sizeof random : sizeof salt);
  }
  char hex[16];
  snprintf(hex, sizeof hex, "%02x%02x%02x%02x%02x%02x", random[0], random[1],
           random[2], random[3], random[4], random[5]);
  return "." + name + "." + hex + ".tmp";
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

std::string WriteWhole(const std::string& dir, const std::string& name,
                       const std::string& bytes, const FileOwner& owner) {
  std::string target = dir + "/" + name;
  std::string temp;
  int fd = -1;
  for (int attempt = 0; attempt < 16 && fd < 0; ++attempt) {
    temp = dir + "/" + TemporaryName(name);
    fd = open(temp.c_str(),
              O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0666);
    if (fd < 0 && errno != EEXIST) return Failed("cannot create", temp, errno);
  }
  if (fd < 0) return Failed("cannot create", temp, EEXIST);
  int err = 0;
  if (owner.uid >= 0 && fchown(fd, static_cast<uid_t>(owner.uid),
                               static_cast<gid_t>(owner.gid)) != 0)
    err = errno;
  size_t done = 0;
  while (err == 0 && done < bytes.size()) {
    ssize_t n = write(fd, bytes.data() + done, bytes.size() - done);
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) {
      err = n < 0 ? errno : ENOSPC;
      break;
    }
    done += static_cast<size_t>(n);
  }
  if (close(fd) != 0 && err == 0) err = errno;
  if (err == 0 && rename(temp.c_str(), target.c_str()) != 0) err = errno;
  if (err != 0) {
    unlink(temp.c_str());
    return Failed("cannot write", target, err);
  }
  return "";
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
