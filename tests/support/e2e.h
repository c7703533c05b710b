// Helpers for tests that build a grading directory and a contestant
// directory on disk and run the real program in them.
#ifndef TESTS_SUPPORT_E2E_H_
#define TESTS_SUPPORT_E2E_H_

#include <cerrno>
#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include "tests/support/processes.h"

namespace testlib {
class FileSystem;
}  // namespace testlib

namespace e2e {

// A test's file suffix, by test number from 1: tests 1 to 9 by digit,
// 10 to 20 by letter.
inline constexpr char kSuffixes[] = "123456789abcdefghijk";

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
  // Makes relative a symbolic link to target (taken as written), a FIFO or
  // a directory.
  void Symlink(const std::string& target, const std::string& relative);
  void MakeFifo(const std::string& relative);
  void MakeDir(const std::string& relative);
  // Copies the tree at from (a path outside the fixture: files, and
  // directories with what they hold, links read through) to relative.
  void CopyTree(const std::string& from, const std::string& relative);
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

  // Later runs give up root's privileges and run as uid and gid, and the
  // whole fixture is handed to them: root may open any file, so a refused
  // permission is seen only by another user. Does nothing for a non-root
  // caller, whom permissions bind anyway.
  void RunAsUser(int uid, int gid);

  // Runs the library and a check from this test binary, the way the
  // program runs as jury/<link> from cont/ (testlib::Run with check, the
  // shunting check when empty), through the shared layer's stop capture:
  // the run's end is a value, and this process's library state is left as
  // it was. fs, when given, is the file system under the library (for
  // injected faults). check runs in the child: what it records there stays
  // there. timed_out is never set.
  Run GradeInProcess(const std::function<void()>& check = nullptr,
                     testlib::FileSystem* fs = nullptr,
                     const std::string& link = "shunt");

 private:
  std::string root_;
  int run_uid_ = -1;
  int run_gid_ = -1;
};

// What one run of a jury tool left.
// (status, -1 when it did not exit normally; out; err; and the rest the one
// launcher reports.)
using ToolRun = processes::Outcome;

// Runs program with args from the fixture's root, standard input from
// stdin_path, and collects both outputs; as uid (group uid too) when uid is
// not -1, which needs root. The captured outputs leave no file behind.
ToolRun RunTool(const Fixture& f, const std::string& program,
                const std::vector<std::string>& args,
                const std::string& stdin_path = "/dev/null", int uid = -1);

// Runs program with each of command_lines and expects every one refused:
// exit status 2, no output, first_line as standard error's first line
// (processes::RefusedCommandLine). A failure names the command line.
void ExpectRefused(const Fixture& f, const std::string& program,
                   const std::vector<std::vector<std::string>>& command_lines,
                   const std::string& first_line);

// Lays out one graded batch, a test for each of up to 20 answers: the task
// list, the program file, and each answer as a contestant's output with its
// time file (the jury's test files are the caller's); then checks that the
// grading program judges every test "HELYES".
void ExpectAllCorrect(Fixture& f, const std::vector<std::string>& answers);

// The 8 bytes of a time file.
std::string TimeFile(int32_t ticks, int32_t status = 0);

// A task list with one entry: name, time limit (as written), test count and
// one row of ones.
std::string TaskList(const std::string& name, const std::string& limit,
                     int tests, int rows = 1);

// One test's entry in a result file of one row: its message and run time.
struct Graded {
  std::string message;
  int32_t time;
};

// The result file of a task with one row: a point for each test whose
// message is "HELYES", each test's message line, then the run times.
std::string OneRowResult(const std::vector<Graded>& tests);

// An errno and the exit status a stop on it ends the run with.
struct ErrnoStatus {
  int err;
  int status;
};

// Every errno with a status of its own, and a few that end with the
// general 162.
inline constexpr ErrnoStatus kErrnoStatuses[] = {
    {ENOENT, 2}, {ENOTDIR, 3},  {ENAMETOOLONG, 3}, {ELOOP, 3},
    {EMFILE, 4}, {ENFILE, 4},   {EACCES, 5},       {EPERM, 5},
    {EISDIR, 5}, {ENOSPC, 101}, {EDQUOT, 101},     {EROFS, 150},
    {EIO, 162},  {EINVAL, 162}, {EBADF, 162},      {EFBIG, 162},
};

// Replaces every occurrence of from in text with to (for paths in
// diagnostics).
std::string ReplaceAll(std::string text, const std::string& from,
                       const std::string& to);

// Text lines joined with CR LF, each line ended.
std::string Crlf(const std::vector<std::string>& lines);

}  // namespace e2e

#endif  // TESTS_SUPPORT_E2E_H_
