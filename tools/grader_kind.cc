/*
 * Finds out which known grading program a file is by its content, not its name. IdentifyGrader
 * opens the file and then each known program through Opened, takes the same inode as a match,
 * skips another size, and otherwise lets DifferingBytes compare the two.
 */
#include "tools/grader_kind.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstring>
#include <vector>

namespace verify {

namespace {

struct Opened {
  int fd = -1;
  struct stat st {};
  ~Opened() {
    if (fd >= 0) close(fd);
  }
  bool Open(const std::string& path) {
    // O_NONBLOCK keeps the open of a pipe from waiting for a writer; S_ISREG then turns it away.
    fd = open(path.c_str(), O_RDONLY | O_CLOEXEC | O_NONBLOCK);
    return fd >= 0 && fstat(fd, &st) == 0 && S_ISREG(st.st_mode);
  }
};

// The number of bytes at which two files of the same size differ; -1 when
// one cannot be read whole.
long long DifferingBytes(const Opened& a, const Opened& b) {
  std::vector<char> ba(1 << 16), bb(1 << 16);
  long long differing = 0;
  for (off_t at = 0; at < a.st.st_size;) {
    ssize_t na = pread(a.fd, ba.data(), ba.size(), at);
    ssize_t nb = pread(b.fd, bb.data(), bb.size(), at);
    // A file cut short while it is read ends here; a read of 0 would otherwise loop for ever.
    if (na <= 0 || na != nb) return -1;
    for (ssize_t i = 0; i < na; ++i) differing += ba[i] != bb[i];
    at += na;
  }
  return differing;
}

}  // namespace

Identified IdentifyGrader(const std::string& path, const KnownGraders& known) {
  Identified id;
  Opened file;
  if (!file.Open(path)) {
    id.unreadable = true;
    return id;
  }
  id.size = file.st.st_size;
  const struct {
    const std::string& path;
    Grader grader;
  } candidates[] = {{known.shunt, Grader::kShunt},
                    {known.compare, Grader::kCompare}};
  for (const auto& c : candidates) {
    if (c.path.empty()) continue;
    Opened program;
    if (!program.Open(c.path)) {
      // This stays set even if a later candidate matches.
      id.unreadable = true;
      continue;
    }
    if (program.st.st_dev == file.st.st_dev &&
        program.st.st_ino == file.st.st_ino) {
      id.grader = c.grader;
      return id;
    }
    if (program.st.st_size != file.st.st_size) continue;
    long long differing = DifferingBytes(file, program);
    if (differing < 0) {
      id.unreadable = true;
      continue;
    }
    id.grader = c.grader;
    if (differing == 0) return id;
    // Same size but other bytes is a damaged copy: with 3 bytes changed, grader is still set and
    // differing is 3.
    id.damaged = true;
    id.like = c.path;
    id.differing = differing;
    return id;
  }
  return id;
}

std::string GraderName(Grader grader) {
  switch (grader) {
    case Grader::kShunt:
      return "shunt";
    case Grader::kCompare:
      return "shunt-compare";
    case Grader::kOwn:
      break;
  }
  return "the jury's own program";
}

}  // namespace verify
