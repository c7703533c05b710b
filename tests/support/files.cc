/*
 * Reads files, lists directories and makes raw bytes printable for tests, with a failed open given
 * back as nullopt for the caller to handle.
 */
#include "tests/support/files.h"

#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cstdio>
#include <cstring>

namespace test_files {

std::string Escape(const std::string& bytes, size_t limit) {
  std::string text;
  // Taken as unsigned, a byte such as 0xE9 prints as \xE9; a negative char would be widened to
  // eight digits.
  for (unsigned char c : bytes) {
    if (c >= 0x20 && c < 0x7F && c != '\\') {
      text += static_cast<char>(c);
    } else {
      char hex[8];
      snprintf(hex, sizeof hex, "\\x%02X", c);
      text += hex;
    }
  }
  // The limit counts escaped characters, so a cut may fall inside a \xNN.
  return text.size() > limit ? text.substr(0, limit) + "..." : text;
}

std::optional<std::string> ReadFile(const std::string& path) {
  // O_NONBLOCK lets the open of a FIFO without a writer return at once; the S_ISREG test then
  // turns it away.
  int fd = open(path.c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC);
  if (fd < 0) return std::nullopt;
  struct stat st;
  if (fstat(fd, &st) != 0 || !S_ISREG(st.st_mode)) {
    close(fd);
    return std::nullopt;
  }
  std::string bytes;
  char buf[65536];
  ssize_t n;
  while ((n = read(fd, buf, sizeof buf)) > 0)
    bytes.append(buf, static_cast<size_t>(n));
  close(fd);
  return bytes;
}

std::optional<std::vector<std::string>> ListDir(const std::string& dir) {
  DIR* d = opendir(dir.c_str());
  if (d == nullptr) return std::nullopt;
  std::vector<std::string> names;
  while (struct dirent* e = readdir(d))
    if (strcmp(e->d_name, ".") != 0 && strcmp(e->d_name, "..") != 0)
      names.emplace_back(e->d_name);
  closedir(d);
  std::sort(names.begin(), names.end());
  return names;
}

}  // namespace test_files
