#include "tools/stop_capture.h"

#include "grading/platform.h"

namespace tools {

namespace {

// The library writes its diagnostic lines to descriptor 1 through the file
// system seam; everything else goes to the real file system unchanged.
class CapturingFileSystem : public testlib::RealFileSystem {
 public:
  long Write(int fd, const void* buf, size_t size) override {
    if (fd != 1) return RealFileSystem::Write(fd, buf, size);
    captured.append(static_cast<const char*>(buf), size);
    return static_cast<long>(size);
  }
  std::string captured;
};

CapturingFileSystem* active = nullptr;
testlib::FileSystem* previous_fs = nullptr;
testlib::ExitHandler previous_handler = nullptr;

[[noreturn]] void ThrowStop(int status) {
  std::string line;
  line.swap(active->captured);
  while (!line.empty() && (line.back() == '\n' || line.back() == '\r'))
    line.pop_back();
  throw Stop{status, line};
}

}  // namespace

StopCapture::StopCapture() {
  active = new CapturingFileSystem;
  previous_fs = testlib::SetFileSystem(active);
  previous_handler = testlib::SetExitHandler(ThrowStop);
}

StopCapture::~StopCapture() {
  testlib::SetExitHandler(previous_handler);
  testlib::SetFileSystem(previous_fs);
  delete active;
  active = nullptr;
}

}  // namespace tools
