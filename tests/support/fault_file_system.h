// A file system for tests: another one (the real one unless given), except
// for the calls a test chose to fail.
#ifndef TESTS_SUPPORT_FAULT_FILE_SYSTEM_H_
#define TESTS_SUPPORT_FAULT_FILE_SYSTEM_H_

#include <cstdint>
#include <map>
#include <string>
#include <vector>

#include "grading/forwarding_file_system.h"

namespace testlib {

class FaultFileSystem : public ForwardingFileSystem {
 public:
  using ForwardingFileSystem::ForwardingFileSystem;

  enum class Op { kOpen, kRead, kWrite, kClose, kSync, kRename };

  // Fails the nth call (from 1) of op on a path that contains path_part
  // (so ".grd" also catches the result file's temporary) with errno err. For
  // kWrite, err 0 makes the write short by one byte instead, as a full disk
  // does. Open and rename match on their (target) path; the others on the path
  // the descriptor was opened with.
  void Fail(Op op, const std::string& path_part, int nth, int err);
  // As Fail, but only on a path equal to path: the contestant's files are
  // opened by their bare names, which the jury's paths contain too, and the
  // directory is synced as ".".
  void FailExactly(Op op, const std::string& path, int nth, int err);
  // As Fail, but the nth call and every later one fail.
  void FailFrom(Op op, const std::string& path_part, int nth, int err);
  // Stat of a descriptor opened on a path that contains path_part (equals
  // it, when exact) says the file holds size bytes and no holes, whatever
  // it holds: as procfs and some FUSE file systems report 0 for a file that
  // holds data.
  void ReportSize(const std::string& path_part, int64_t size,
                  bool exact = false);

  int Open(const std::string& path, int flags, unsigned mode) override;
  // Matches on the directory's path as it was opened followed by name, so
  // a jury file is named as the program names it.
  int OpenAt(int dir, const std::string& name, int flags,
             unsigned mode) override;
  long Read(int fd, void* buf, size_t size) override;
  long Write(int fd, const void* buf, size_t size) override;
  int Close(int fd) override;
  int Sync(int fd) override;
  int Stat(int fd, FileInfo* info) override;
  int Rename(const std::string& from, const std::string& to) override;

 private:
  struct Rule {
    Op op;
    std::string part;
    int nth;
    int err;
    int seen = 0;
    bool exact = false;
    bool from = false;  // every call from the nth on
  };
  // The rule that fires for this call, or nullptr.
  Rule* Match(Op op, const std::string& path);
  std::string PathOf(int fd) const;

  std::vector<Rule> rules_;
  std::map<int, std::string> paths_;
  struct Size {
    std::string part;
    int64_t size;
    bool exact;
  };
  std::vector<Size> sizes_;
};

}  // namespace testlib

#endif  // TESTS_SUPPORT_FAULT_FILE_SYSTEM_H_
