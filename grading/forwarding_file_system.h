// File systems built on another one: ForwardingFileSystem passes every call
// on, so a test (or a tool) overrides only the calls it changes; and the
// one that keeps what the library writes to standard output.
#ifndef GRADING_FORWARDING_FILE_SYSTEM_H_
#define GRADING_FORWARDING_FILE_SYSTEM_H_

#include <cstddef>
#include <string>
#include <vector>

#include "grading/platform.h"

namespace testlib {

class ForwardingFileSystem : public FileSystem {
 public:
  // Every call goes to inner (not owned; nullptr: the real file system),
  // which must outlive this one.
  explicit ForwardingFileSystem(FileSystem* inner = nullptr);

  int Open(const std::string& path, int flags, unsigned mode) override {
    return inner_.Open(path, flags, mode);
  }
  long Read(int fd, void* buf, size_t size) override {
    return inner_.Read(fd, buf, size);
  }
  long Write(int fd, const void* buf, size_t size) override {
    return inner_.Write(fd, buf, size);
  }
  int Close(int fd) override { return inner_.Close(fd); }
  int Sync(int fd) override { return inner_.Sync(fd); }
  int CheckRegular(int fd, bool* may_have_holes) override {
    return inner_.CheckRegular(fd, may_have_holes);
  }
  int Exists(const std::string& path) override { return inner_.Exists(path); }
  std::vector<std::string> List(const std::string& dir) override {
    return inner_.List(dir);
  }
  int Rename(const std::string& from, const std::string& to) override {
    return inner_.Rename(from, to);
  }
  int Remove(const std::string& path) override { return inner_.Remove(path); }
  void Random(void* buf, size_t size) override { inner_.Random(buf, size); }
  long SkipHole(int fd) override { return inner_.SkipHole(fd); }

 private:
  FileSystem& inner_;
};

// Keeps in out what is written to descriptor 1 (the library's diagnostic
// lines) instead of writing it; every other call goes to inner.
class StdoutCapture : public ForwardingFileSystem {
 public:
  using ForwardingFileSystem::ForwardingFileSystem;
  long Write(int fd, const void* buf, size_t size) override;

  std::string out;
};

}  // namespace testlib

#endif  // GRADING_FORWARDING_FILE_SYSTEM_H_
