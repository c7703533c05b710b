#include "tools/stop_capture.h"

#include "grading/file_system.h"
#include "grading/stdout_capture.h"
#include "grading/stop.h"

namespace tools {

namespace {

// The library writes its diagnostic lines to descriptor 1 through the file
// system seam; everything else goes to the real file system unchanged.
struct Capture {
  testlib::StdoutCapture fs;
  testlib::ScopedFileSystem install_fs{&fs};
  testlib::ScopedExitHandler install_exit;
  explicit Capture(testlib::ExitHandler handler) : install_exit(handler) {}
};

Capture* active = nullptr;

[[noreturn]] void ThrowStop(int status) {
  std::string line;
  line.swap(active->fs.out);
  while (!line.empty() && (line.back() == '\n' || line.back() == '\r'))
    line.pop_back();
  throw Stop{status, line};
}

}  // namespace

StopCapture::StopCapture() { active = new Capture(ThrowStop); }

StopCapture::~StopCapture() {
  delete active;
  active = nullptr;
}

}  // namespace tools
