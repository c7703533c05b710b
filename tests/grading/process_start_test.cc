// The program's own path: the one it was started by, or found on PATH as a
// shell finds it.
#include "grading/process_start.h"

#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstdlib>
#include <string>

#include "tests/support/e2e.h"

namespace {

using e2e::Fixture;

// Sets PATH for one scope.
class ScopedPath {
 public:
  explicit ScopedPath(const char* value) {
    const char* old = getenv("PATH");
    had_ = old != nullptr;
    if (had_) old_ = old;
    if (value != nullptr)
      setenv("PATH", value, 1);
    else
      unsetenv("PATH");
  }
  ~ScopedPath() {
    if (had_)
      setenv("PATH", old_.c_str(), 1);
    else
      unsetenv("PATH");
  }

 private:
  bool had_;
  std::string old_;
};

std::string SelfExe() {
  char buf[4096];
  ssize_t n = readlink("/proc/self/exe", buf, sizeof buf);
  return n > 0 ? std::string(buf, static_cast<size_t>(n)) : "";
}

TEST(ProgramPath, SearchesPathLikeAShell) {
  Fixture f;
  f.Write("a/shunt", "");  // not executable: passed over
  f.MakeDir("b/shunt");    // a directory: passed over
  f.Write("c/shunt", "");
  chmod(f.Path("c/shunt").c_str(), 0755);
  f.Write("d/shunt", "");
  chmod(f.Path("d/shunt").c_str(), 0755);
  EXPECT_EQ(testlib::ProgramPath("/x/y/shunt"), "/x/y/shunt");
  EXPECT_EQ(testlib::ProgramPath("../jury/shunt"), "../jury/shunt");
  {
    std::string path = f.Path("a") + ":" + f.Path("b/") + ":" + f.Path("c") +
                       ":" + f.Path("d");
    ScopedPath scope(path.c_str());
    EXPECT_EQ(testlib::ProgramPath("shunt"), f.Path("c/shunt"));
  }
  {
    ScopedPath scope(f.Path("a").c_str());
    EXPECT_EQ(testlib::ProgramPath("shunt"), SelfExe());
  }
  {
    ScopedPath scope(nullptr);
    EXPECT_EQ(testlib::ProgramPath("shunt"), SelfExe());
  }
  EXPECT_EQ(testlib::ProgramPath(""), SelfExe());
  EXPECT_EQ(testlib::ProgramPath(nullptr), SelfExe());
  {
    // An empty element is the current directory.
    std::string path = f.Path("a") + "::" + f.Path("d");
    ScopedPath scope(path.c_str());
    char* cwd = getcwd(nullptr, 0);
    ASSERT_EQ(chdir(f.Path("c").c_str()), 0);
    std::string found = testlib::ProgramPath("shunt");
    ASSERT_EQ(chdir(cwd), 0);
    free(cwd);
    EXPECT_EQ(found, "./shunt");
  }
}

}  // namespace
