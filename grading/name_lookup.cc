#include "grading/name_lookup.h"

#include <fcntl.h>

#include <algorithm>
#include <cerrno>
#include <cstdint>

#include "grading/file_system.h"
#include "grading/stop.h"

namespace testlib {

namespace {

uint64_t HashIgnoringCase(const char* p, size_t n) {
  uint64_t h = 1469598103934665603u;  // FNV-1a
  for (size_t i = 0; i < n; ++i) {
    unsigned char c = static_cast<unsigned char>(p[i]);
    if (c >= 'a' && c <= 'z') c = static_cast<unsigned char>(c - 'a' + 'A');
    h = (h ^ c) * 1099511628211u;
  }
  return h;
}

bool EqualIgnoringCase(const char* a, size_t n, const std::string& b) {
  if (n != b.size()) return false;
  for (size_t i = 0; i < n; ++i) {
    unsigned char x = static_cast<unsigned char>(a[i]);
    unsigned char y = static_cast<unsigned char>(b[i]);
    if (x >= 'a' && x <= 'z') x = static_cast<unsigned char>(x - 'a' + 'A');
    if (y >= 'a' && y <= 'z') y = static_cast<unsigned char>(y - 'a' + 'A');
    if (x != y) return false;
  }
  return true;
}

// One listing of a directory, indexed by name ignoring letter case. A
// contestant's directory may hold a million entries: the names sit in one
// block and the index is a table of offsets, so a lookup costs a few
// comparisons, not a pass over the directory.
class NameIndex {
 public:
  void Build(const std::vector<std::string>& names) {
    starts_.clear();
    text_.clear();
    for (const std::string& n : names) {
      starts_.push_back(static_cast<uint32_t>(text_.size()));
      text_ += n;
    }
    starts_.push_back(static_cast<uint32_t>(text_.size()));
    size_t slots = 16;
    while (slots < 2 * names.size()) slots *= 2;
    table_.assign(slots, 0);
    for (uint32_t i = 0; i + 1 < starts_.size(); ++i) {
      size_t at = Hash(i) & (slots - 1);
      while (table_[at] != 0) at = (at + 1) & (slots - 1);
      table_[at] = i + 1;
    }
  }
  // The names equal to name ignoring case, in byte order.
  std::vector<std::string> Find(const std::string& name) const {
    std::vector<std::string> found;
    if (table_.empty()) return found;
    size_t mask = table_.size() - 1;
    for (size_t at = HashIgnoringCase(name.data(), name.size()) & mask;
         table_[at] != 0; at = (at + 1) & mask) {
      uint32_t i = table_[at] - 1;
      if (EqualIgnoringCase(text_.data() + starts_[i], Size(i), name))
        found.emplace_back(text_.data() + starts_[i], Size(i));
    }
    std::sort(found.begin(), found.end());
    return found;
  }

 private:
  size_t Size(uint32_t i) const { return starts_[i + 1] - starts_[i]; }
  uint64_t Hash(uint32_t i) const {
    return HashIgnoringCase(text_.data() + starts_[i], Size(i));
  }

  std::string text_;
  std::vector<uint32_t> starts_;
  std::vector<uint32_t> table_;  // 1 + index into starts_, 0 for empty
};

// A directory resolved once for the run.
struct PinnedDir {
  std::string path;  // as the program names it: empty or ending in "/"
  int fd = kCurrentDir;
  bool listed = false;
  NameIndex index;
};

std::vector<PinnedDir>& Pinned() {
  static auto* pinned = new std::vector<PinnedDir>;
  return *pinned;
}

PinnedDir* FindPinned(const std::string& dir) {
  for (PinnedDir& p : Pinned())
    if (p.path == dir) return &p;
  return nullptr;
}

// A listing that fails for any reason but a refused read is an I/O-error
// stop: the lookup could not be made, and "missing" would be a guess.
std::vector<std::string> ListOrStop(int fd, const std::string& dir) {
  std::vector<std::string> names;
  int err = Fs().ListAt(fd, dir.empty() ? "." : dir, &names);
  // A directory that is not there, or may not be read, holds no other
  // spelling.
  if (err < 0 && err != -EACCES && err != -EPERM && err != -ENOENT &&
      err != -ENOTDIR) {
    IoStop(ExitStatusForErrno(-err), "reading " + (dir.empty() ? "." : dir));
  }
  return names;
}

std::vector<std::string> Variants(const std::string& dir,
                                  const std::string& name) {
  if (PinnedDir* p = FindPinned(dir)) {
    if (!p->listed) {
      p->index.Build(ListOrStop(p->fd, "."));
      p->listed = true;
    }
    return p->index.Find(name);
  }
  NameIndex once;
  once.Build(ListOrStop(kCurrentDir, dir));
  return once.Find(name);
}

}  // namespace

EntryAt Locate(const std::string& dir, const std::string& name) {
  if (PinnedDir* p = FindPinned(dir)) return {p->fd, name};
  return {kCurrentDir, dir + name};
}

int PinDirectory(const std::string& dir) {
  if (FindPinned(dir) != nullptr) return 0;
  PinnedDir pinned;
  pinned.path = dir;
  if (!dir.empty()) {
    // O_PATH needs no permission on the directory itself: one that may be
    // searched but not read still serves its files.
    int fd = Fs().Open(dir, O_PATH | O_DIRECTORY, 0);
    if (fd < 0) return fd;
    pinned.fd = fd;
  }
  // The current directory is pinned by the kernel already: renaming it
  // moves the run with it.
  Pinned().push_back(std::move(pinned));
  return 0;
}

void UnpinDirectories() {
  for (PinnedDir& p : Pinned())
    if (p.fd >= 0) Fs().Close(p.fd);
  Pinned().clear();
}

std::string FindEntry(const std::string& dir, const std::string& name) {
  EntryAt at = Locate(dir, name);
  FileInfo info;
  if (Fs().StatAt(at.dir, at.name, &info) != -ENOENT) return name;
  // The directory is listed only on a miss, and a pinned one only once: a
  // well-named test set costs one lstat per file.
  std::vector<std::string> found = Variants(dir, name);
  return found.empty() ? name : found.front();
}

std::vector<std::string> EntriesIgnoringCase(const std::string& dir,
                                             const std::string& name) {
  return Variants(dir, name);
}

}  // namespace testlib
