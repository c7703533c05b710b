/*
 * Replaces a file in one step: the bytes go into a new temporary in the same directory, which is
 * renamed over the target only after each earlier step has worked. Until then the old file stays
 * as it was. A failure once the temporary exists removes it; the result is an error text, or empty
 * on success.
 */
#include "tools/whole_file.h"

#include <fcntl.h>
#include <sys/random.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstring>

namespace tools {

namespace {

std::string Failed(const std::string& path, int err) {
  return path + ": cannot be written (" + strerror(err) + ")";
}

std::string TemporaryName(const std::string& name) {
  unsigned char random[6] = {};
  if (getrandom(random, sizeof random, 0) != sizeof random) {
    // Any name will do while O_EXCL refuses one that exists.
    long salt = static_cast<long>(getpid());
    // Copies the smaller of the two sizes: 6 bytes of an 8-byte long, or all of a 4-byte one.
    memcpy(random, &salt,
           sizeof random < sizeof salt ? sizeof random : sizeof salt);
  }
  char hex[16];
  snprintf(hex, sizeof hex, "%02x%02x%02x%02x%02x%02x", random[0], random[1],
           random[2], random[3], random[4], random[5]);
  return "." + name + "." + hex + ".tmp";
}

}  // namespace

std::string WriteFileWhole(const std::string& path, const std::string& bytes,
                           int owner_uid, int owner_gid) {
  const std::string& target = path;
  size_t slash = path.rfind('/');
  // The temporary goes beside the file, so the rename stays in one
  // directory and one file system.
  std::string dir = slash == std::string::npos ? "" : path.substr(0, slash + 1);
  std::string name = slash == std::string::npos ? path : path.substr(slash + 1);
  std::string temp;
  int fd = -1;
  for (int attempt = 0; attempt < 16 && fd < 0; ++attempt) {
    temp = dir + TemporaryName(name);
    // O_EXCL makes the open fail on an existing name, so the unlink below removes only a file
    // created here. Only EEXIST is worth another name.
    fd = open(temp.c_str(),
              O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0666);
    if (fd < 0 && errno != EEXIST) return Failed(target, errno);
  }
  if (fd < 0) return Failed(target, EEXIST);
  int err = 0;
  if (owner_uid >= 0 && fchown(fd, static_cast<uid_t>(owner_uid),
                               static_cast<gid_t>(owner_gid)) != 0)
    err = errno;
  size_t done = 0;
  while (err == 0 && done < bytes.size()) {
    ssize_t n = write(fd, bytes.data() + done, bytes.size() - done);
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) {
      // A write that takes nothing sets no errno, and retrying it could loop forever, so it is
      // reported as a full disk.
      err = n < 0 ? errno : ENOSPC;
      break;
    }
    done += static_cast<size_t>(n);
  }
  // Closing can report a late write error, so it comes before the rename; an earlier error is
  // kept.
  if (close(fd) != 0 && err == 0) err = errno;
  if (err == 0 && rename(temp.c_str(), target.c_str()) != 0) err = errno;
  if (err != 0) {
    unlink(temp.c_str());
    return Failed(target, err);
  }
  return "";
}

}  // namespace tools
