// Helpers for tests that build a grading directory and a contestant
// directory on disk and run the real program in them.
#ifndef TESTS_E2E_H_
#define TESTS_E2E_H_

#include <cstdint>
#include <string>
#include <vector>

namespace e2e {

// A file to lay out: its path under the fixture's root and its bytes.
struct File {
  std::string path;
  std::string bytes;
};

// What one run of the grading program left.
struct Run {
  int status = -1;  // exit status; -1 when it did not exit normally
  std::string out;  // standard output, byte for byte
  bool timed_out = false;
};

// A temporary folder with "jury/" (the grading directory) and "cont/" (a
// contestant's directory), removed when the fixture ends.
class Fixture {
 public:
  Fixture();
  ~Fixture();
  Fixture(const Fixture&) = delete;
  Fixture& operator=(const Fixture&) = delete;

  const std::string& root() const { return root_; }
  std::string Path(const std::string& relative) const;

  void Write(const std::string& relative, const std::string& bytes);
  void Write(const std::vector<File>& files);
  // The file's bytes, or "<missing>" when it cannot be read.
  std::string Read(const std::string& relative) const;
  bool Exists(const std::string& relative) const;
  // Lists a directory's entries in byte order.
  std::vector<std::string> List(const std::string& relative) const;

  // Links jury/<link> to the built program and runs it as jury/<link>
  // (argv[0] as given by how, see below) from cont/. Gives up after
  // timeout_seconds.
  Run Grade(const std::string& link = "shunt", double timeout_seconds = 20);
  // Runs program (argv[0] exactly as given) with the working directory cwd
  // (relative to the root) and PATH set to path when not empty.
  Run Exec(const std::string& argv0, const std::string& program,
           const std::string& cwd, const std::string& path = "",
           double timeout_seconds = 20);

 private:
  std::string root_;
};

// The 8 bytes of a time file.
std::string TimeFile(int32_t ticks, int32_t status = 0);

// A task list with one entry: name, time limit (as written), test count and
// one row of ones.
std::string TaskList(const std::string& name, const std::string& limit,
                     int tests, int rows = 1);

// Replaces every occurrence of from in text with to (for paths in
// diagnostics).
std::string ReplaceAll(std::string text, const std::string& from,
                       const std::string& to);

// Text lines joined with CR LF, each line ended.
std::string Crlf(const std::vector<std::string>& lines);

}  // namespace e2e

#endif  // TESTS_E2E_H_
