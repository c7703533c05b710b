// A file system built on another one: ForwardingFileSystem passes every
// call on, so a test (or a tool) overrides only the calls it changes.
#ifndef GRADING_FORWARDING_FILE_SYSTEM_H_
#define GRADING_FORWARDING_FILE_SYSTEM_H_

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

#include "grading/file_system.h"

namespace testlib {

class ForwardingFileSystem : public FileSystem {
 public:
  // Every call goes to inner (not owned; nullptr: the real file system),
  // which must outlive this one.
  explicit ForwardingFileSystem(FileSystem* inner = nullptr);

  int Open(const std::string& path, int flags, unsigned mode) override {
    return inner_.Open(path, flags, mode);
  }
  int OpenAt(int dir, const std::string& name, int flags,
             unsigned mode) override {
    return inner_.OpenAt(dir, name, flags, mode);
  }
  long Read(int fd, void* buf, size_t size) override {
    return inner_.Read(fd, buf, size);
  }
  long Write(int fd, const void* buf, size_t size) override {
    return inner_.Write(fd, buf, size);
  }
  int Close(int fd) override { return inner_.Close(fd); }
  int Sync(int fd) override { return inner_.Sync(fd); }
  int SyncFileSystem(int fd) override { return inner_.SyncFileSystem(fd); }
  int Stat(int fd, FileInfo* info) override { return inner_.Stat(fd, info); }
  int StatAt(int dir, const std::string& name, FileInfo* info) override {
    return inner_.StatAt(dir, name, info);
  }
  int ListAt(int dir, const std::string& path,
             std::vector<std::string>* names) override {
    return inner_.ListAt(dir, path, names);
  }
  int Rename(const std::string& from, const std::string& to) override {
    return inner_.Rename(from, to);
  }
  int Remove(const std::string& path) override { return inner_.Remove(path); }
  void Random(void* buf, size_t size) override { inner_.Random(buf, size); }
  int FindData(int fd, int64_t from, int64_t* data, int64_t* hole) override {
    return inner_.FindData(fd, from, data, hole);
  }

 private:
  FileSystem& inner_;
};

}  // namespace testlib

#endif  // GRADING_FORWARDING_FILE_SYSTEM_H_
