/*
 * Injects failures and false file sizes by holding calls against rules kept around the wrapped
 * file system. Opening a file records its path under the descriptor, and the calls that take only
 * a descriptor look the path up there. Each rule counts its own matches, so it has to be added
 * before the calls it is to count.
 */
#include "tests/support/fault_file_system.h"

namespace testlib {

void FaultFileSystem::Fail(Op op, const std::string& path_part, int nth,
                           int err) {
  rules_.push_back(Rule{op, path_part, nth, err});
}

void FaultFileSystem::FailExactly(Op op, const std::string& path, int nth,
                                  int err) {
  rules_.push_back(Rule{op, path, nth, err, 0, true});
}

void FaultFileSystem::FailFrom(Op op, const std::string& path_part, int nth,
                               int err) {
  rules_.push_back(Rule{op, path_part, nth, err, 0, false, true});
}

void FaultFileSystem::ReportSize(const std::string& path_part, int64_t size,
                                 bool exact) {
  sizes_.push_back(Size{path_part, size, exact});
}

// Rules are tried in the order added and the first to fire ends the search, so the rules after it
// do not count that call. With nth 2 the first match passes (seen 1), the second fires, and the
// third passes again unless from is set.
FaultFileSystem::Rule* FaultFileSystem::Match(Op op, const std::string& path) {
  for (Rule& rule : rules_) {
    if (rule.op != op) continue;
    if (rule.exact ? path != rule.part
                   : path.find(rule.part) == std::string::npos)
      continue;
    ++rule.seen;
    if (rule.seen == rule.nth || (rule.from && rule.seen > rule.nth))
      return &rule;
  }
  return nullptr;
}

std::string FaultFileSystem::PathOf(int fd) const {
  auto it = paths_.find(fd);
  return it == paths_.end() ? std::string() : it->second;
}

int FaultFileSystem::Open(const std::string& path, int flags, unsigned mode) {
  return OpenAt(kCurrentDir, path, flags, mode);
}

int FaultFileSystem::OpenAt(int dir, const std::string& name, int flags,
                            unsigned mode) {
  // Joined with no separator: a directory opened as "jury/" and the name "a" give "jury/a".
  const std::string path = (dir == kCurrentDir ? "" : PathOf(dir)) + name;
  if (Rule* rule = Match(Op::kOpen, path)) return -rule->err;
  int fd = ForwardingFileSystem::OpenAt(dir, name, flags, mode);
  if (fd >= 0) paths_[fd] = path;
  return fd;
}

long FaultFileSystem::Read(int fd, void* buf, size_t size) {
  if (Rule* rule = Match(Op::kRead, PathOf(fd))) return -rule->err;
  return ForwardingFileSystem::Read(fd, buf, size);
}

long FaultFileSystem::Write(int fd, const void* buf, size_t size) {
  if (Rule* rule = Match(Op::kWrite, PathOf(fd))) {
    if (rule->err != 0) return -rule->err;
    // A write of 10 bytes passes on 9; size 0 is answered here because size - 1 would wrap around.
    return size == 0 ? 0 : ForwardingFileSystem::Write(fd, buf, size - 1);
  }
  return ForwardingFileSystem::Write(fd, buf, size);
}

int FaultFileSystem::Close(int fd) {
  // The path is copied before its entry goes, and the real close runs even when a rule fires, so
  // an injected error leaks no descriptor.
  std::string path = PathOf(fd);
  paths_.erase(fd);
  int result = ForwardingFileSystem::Close(fd);
  if (Rule* rule = Match(Op::kClose, path)) return -rule->err;
  return result;
}

int FaultFileSystem::Sync(int fd) {
  if (Rule* rule = Match(Op::kSync, PathOf(fd))) return -rule->err;
  return ForwardingFileSystem::Sync(fd);
}

int FaultFileSystem::Stat(int fd, FileInfo* info) {
  int err = ForwardingFileSystem::Stat(fd, info);
  if (err < 0) return err;
  const std::string path = PathOf(fd);
  // The loop has no early exit, so of several matching entries the last added wins.
  for (const Size& rule : sizes_) {
    if (rule.exact ? path != rule.part
                   : path.find(rule.part) == std::string::npos)
      continue;
    info->size = rule.size;
    info->may_have_holes = false;
  }
  return 0;
}

int FaultFileSystem::Rename(const std::string& from, const std::string& to) {
  if (Rule* rule = Match(Op::kRename, to)) return -rule->err;
  return ForwardingFileSystem::Rename(from, to);
}

}  // namespace testlib
