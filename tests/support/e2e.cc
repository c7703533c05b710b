/*
 * Gives a test its own temporary contest tree, runs programs or the grading library on it, and
 * builds the exact bytes that go in and should come out. A Fixture owns the tree from constructor
 * to destructor, and its paths are relative to that root. Grade goes through Exec and a separate
 * program, while GradeInProcess calls the library in a child process. The free functions at the
 * end build time files, task lists and result files, which ExpectAllCorrect combines into a whole
 * check.
 */
#include "tests/support/e2e.h"

#include <dirent.h>
#include <fcntl.h>
#include <grp.h>
#include <gtest/gtest.h>
#include <poll.h>
#include <signal.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <time.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <stdexcept>

#include "common/file_writes.h"
#include "common/stop_capture.h"
#include "grading/file_system.h"
#include "grading/start_up.h"
#include "grading/stdout_capture.h"
#include "grading/stop.h"
#include "grading/task_record.h"
#include "grading/testlib.h"
#include "shunting_check/answer_check.h"
#include "tests/support/files.h"
#include "tests/support/processes.h"

namespace e2e {

namespace {

// Makes each directory above the last component, which is left to the caller: for "/tmp/r/jury/a"
// it tries "/tmp", "/tmp/r" and "/tmp/r/jury". Results are ignored because most often the
// directory exists; a real failure shows when the caller creates its entry.
void MakeParents(const std::string& path) {
  for (size_t i = 1; i < path.size(); ++i)
    if (path[i] == '/') mkdir(path.substr(0, i).c_str(), 0777);
}

// The check GradeInProcess hands the library's run (in the child that
// runs it).
const std::function<void()>* run_check = nullptr;

// Takes no arguments, so the check arrives through run_check, which must be set first. An empty
// function selects the real shunting check.
void RunCheck() {
  if (*run_check)
    (*run_check)();
  else
    shunting::CheckAnswer();
}

}  // namespace

Fixture::Fixture() {
  const char* tmp = getenv("TMPDIR");
  std::string pattern =
      std::string(tmp != nullptr && *tmp ? tmp : "/tmp") + "/shunt-test-XXXXXX";
  // mkdtemp writes the chosen name over the X's, so it needs a writable buffer ending in NUL.
  std::vector<char> buf(pattern.begin(), pattern.end());
  buf.push_back('\0');
  if (mkdtemp(buf.data()) == nullptr) throw std::runtime_error("mkdtemp");
  root_ = buf.data();
  // mkdtemp makes the directory for its owner alone; a run under another user must be able to pass
  // through it.
  chmod(root_.c_str(), 0755);
  mkdir(Path("jury").c_str(), 0777);
  mkdir(Path("cont").c_str(), 0777);
}

Fixture::~Fixture() { common::RemoveTree(root_); }

std::string Fixture::Path(const std::string& relative) const {
  return root_ + "/" + relative;
}

void Fixture::Write(const std::string& relative, const std::string& bytes) {
  std::string path = Path(relative);
  MakeParents(path);
  // A link or FIFO of that name is replaced, not written through.
  unlink(path.c_str());
  std::string failure = common::WritePlain(path, bytes);
  if (!failure.empty()) throw std::runtime_error(failure);
}

void Fixture::Write(const std::vector<File>& files) {
  for (const File& f : files) Write(f.path, f.bytes);
}

// A file that cannot be read gives "<missing>" instead of throwing, so a comparison fails with
// that text in its message.
std::string Fixture::Read(const std::string& relative) const {
  return test_files::ReadFile(Path(relative)).value_or("<missing>");
}

bool Fixture::Exists(const std::string& relative) const {
  struct stat st;
  // lstat does not follow links, so a link whose target is gone still counts as existing.
  return lstat(Path(relative).c_str(), &st) == 0;
}

// The target is stored as given. A relative one is resolved from the link's own directory, not
// from the fixture's root.
void Fixture::Symlink(const std::string& target, const std::string& relative) {
  std::string path = Path(relative);
  MakeParents(path);
  unlink(path.c_str());
  if (symlink(target.c_str(), path.c_str()) != 0)
    throw std::runtime_error("cannot link " + path);
}

void Fixture::MakeFifo(const std::string& relative) {
  std::string path = Path(relative);
  MakeParents(path);
  unlink(path.c_str());
  if (mkfifo(path.c_str(), 0666) != 0)
    throw std::runtime_error("cannot make FIFO " + path);
}

void Fixture::MakeDir(const std::string& relative) {
  std::string path = Path(relative);
  MakeParents(path);
  if (mkdir(path.c_str(), 0777) != 0 && errno != EEXIST)
    throw std::runtime_error("cannot make directory " + path);
}

void Fixture::RunAsUser(int uid, int gid) {
  // Only root can give the tree away and switch users. For others the call changes nothing, and
  // later runs keep the user they had.
  if (geteuid() != 0) return;
  processes::Chown(root_, uid, gid);
  run_uid_ = uid;
  run_gid_ = gid;
}

Run Fixture::GradeInProcess(const std::function<void()>& check,
                            testlib::FileSystem* fs, const std::string& link) {
  // Installed before the child starts, so that the child inherits it; a null fs passes on what
  // Fs() returns.
  testlib::ScopedFileSystem install_fs(fs != nullptr ? fs : &testlib::Fs());
  const std::string cont = Path("cont");
  std::string argv0 = Path("jury/" + link);
  Run run;
  // The run ends (Finish, a stop) as the grading program's would; in a
  // child of its own, so this process and the library's state in it go on.
  std::optional<common::Stop> end = common::RunCapturingStop(
      [&] {
        // Changing directory inside the child leaves the test process where it was. Status 120
        // marks a cont/ that could not be entered.
        if (chdir(cont.c_str()) != 0) _exit(120);
        testlib::ResetForTesting();
        run_check = &check;
        char* argv[] = {argv0.data(), nullptr};
        testlib::Run(1, argv, RunCheck);
      },
      &run.out);
  // -1 means that the child ended without a captured stop.
  run.status = end ? end->status : -1;
  return run;
}

void Fixture::CopyTree(const std::string& from, const std::string& relative) {
  for (const std::string& name :
       test_files::ListDir(from).value_or(std::vector<std::string>{})) {
    const std::string source = from + "/" + name;
    const std::string target = relative.empty() ? name : relative + "/" + name;
    struct stat st;
    // stat follows links, so a linked directory is copied as a real one and a linked file as its
    // bytes. Permissions are not carried over.
    if (stat(source.c_str(), &st) == 0 && S_ISDIR(st.st_mode)) {
      MakeDir(target);
      CopyTree(source, target);
    } else {
      std::optional<std::string> bytes = test_files::ReadFile(source);
      if (!bytes) throw std::runtime_error("cannot read " + source);
      Write(target, *bytes);
    }
  }
}

std::vector<std::string> Fixture::List(const std::string& relative) const {
  return test_files::ListDir(Path(relative))
      .value_or(std::vector<std::string>{});
}

Run Fixture::Grade(const std::string& link, double timeout_seconds) {
  std::string program = Path("jury/" + link);
  // Replaces the link left by an earlier Grade, since symlink will not overwrite. The program is
  // then started by its path in jury/, with cont/ as its working directory.
  unlink(program.c_str());
  if (symlink(SHUNT_BINARY, program.c_str()) != 0)
    throw std::runtime_error("cannot link " + program);
  return Exec(program, program, "cont", "", timeout_seconds);
}

Run Fixture::Exec(const std::string& argv0, const std::string& program,
                  const std::string& cwd, const std::string& path,
                  double timeout_seconds) {
  processes::Options options;
  options.uid = run_uid_;
  options.gid = run_gid_;
  options.timeout_seconds = timeout_seconds;
  options.keep_output = true;
  // An empty path means that PATH is not overridden.
  if (!path.empty()) options.env_set.push_back("PATH=" + path);
  processes::Outcome outcome =
      processes::Run(argv0, program, Path(cwd), options);
  Run run;
  run.status = outcome.status;
  run.out = outcome.out;
  run.timed_out = outcome.timed_out;
  return run;
}

ToolRun RunTool(const Fixture& f, const std::string& program,
                const std::vector<std::string>& args,
                const std::string& stdin_path, int uid) {
  processes::Options options;
  options.args = args;
  options.stdin_path = stdin_path;
  // The one number serves as both user and group. The users set by RunAsUser play no part here,
  // and the tool starts in the fixture's root, so arguments such as "jury" are relative to it.
  options.uid = options.gid = uid;
  options.keep_output = true;
  options.timeout_seconds = 300;
  return processes::Run(program, program, f.root(), options);
}

void ExpectRefused(const Fixture& f, const std::string& program,
                   const std::vector<std::vector<std::string>>& command_lines,
                   const std::string& first_line) {
  for (const std::vector<std::string>& args : command_lines) {
    // Spells out the command line, each argument in quotes, so a failure tells which one was not
    // refused; the others are still run.
    std::string shown = program;
    for (const std::string& arg : args) shown += " '" + arg + "'";
    EXPECT_TRUE(
        processes::RefusedCommandLine(RunTool(f, program, args), first_line))
        << shown;
  }
}

// Writes only the task list and the contestant's files. The caller must already have put the
// jury's inputs and expected outputs in place, one for each answer.
void ExpectAllCorrect(Fixture& f, const std::vector<std::string>& answers) {
  const int n = static_cast<int>(answers.size());
  f.Write("jury/verseny.dat", TaskList("SHUNT", "5", n));
  f.Write("cont/SHUNT.exe", "");
  std::vector<Graded> graded;
  for (int t = 1; t <= n; ++t) {
    const char s = kSuffixes[t - 1];
    f.Write(std::string("cont/SHUNT.st") + s, TimeFile(0));
    f.Write(std::string("cont/SHUNT.ki") + s, answers[t - 1]);
    graded.push_back({"HELYES", 0});
  }
  Run run = f.Grade();
  EXPECT_EQ(run.status, 0);
  EXPECT_EQ(run.out, "");
  EXPECT_EQ(f.Read("cont/SHUNT.grd"), OneRowResult(graded));
}

// Eight bytes, ticks then status, each with its lowest byte first. TimeFile(1, -11) gives 01 00 00
// 00 F5 FF FF FF; the unsigned casts keep the shifts free of sign.
std::string TimeFile(int32_t ticks, int32_t status) {
  std::string bytes;
  for (uint32_t v :
       {static_cast<uint32_t>(ticks), static_cast<uint32_t>(status)})
    for (int shift = 0; shift < 32; shift += 8)
      bytes.push_back(static_cast<char>(v >> shift));
  return bytes;
}

// The leading 1 is the number of tasks, and each test is worth 1 in each row. Three tests and two
// rows end in "3", "2", "1 1 1", "1 1 1", one to a line.
std::string TaskList(const std::string& name, const std::string& limit,
                     int tests, int rows) {
  std::string text = "1\r\n" + name + "\r\n" + limit + "\r\n" +
                     std::to_string(tests) + "\r\n" + std::to_string(rows) +
                     "\r\n";
  for (int r = 0; r < rows; ++r) {
    for (int t = 0; t < tests; ++t) text += t == 0 ? "1" : " 1";
    text += "\r\n";
  }
  return text;
}

// The points line comes first, then a message line for each test, then the times, each followed by
// a space. HELYES in 1 tick and x in 2 give "  1  0", " 1.1 HELYES", " 2.1 x" and "1 2 ". Only the
// exact text HELYES earns the point.
std::string OneRowResult(const std::vector<Graded>& tests) {
  std::string points, messages, times;
  for (size_t i = 0; i < tests.size(); ++i) {
    const std::string number = std::to_string(i + 1);
    points += tests[i].message == "HELYES" ? "  1" : "  0";
    messages += (number.size() < 2 ? " " : "") + number + ".1 " +
                tests[i].message + "\r\n";
    times += std::to_string(tests[i].time) + " ";
  }
  return points + "\r\n" + messages + times + "\r\n";
}

std::string ReplaceAll(std::string text, const std::string& from,
                       const std::string& to) {
  // An empty pattern matches everywhere and the loop would not end. The search resumes after the
  // inserted text, so replacing "a" by "aa" in "aba" stops at "aabaa".
  if (from.empty()) return text;
  for (size_t at = text.find(from); at != std::string::npos;
       at = text.find(from, at + to.size()))
    text.replace(at, from.size(), to);
  return text;
}

std::string Crlf(const std::vector<std::string>& lines) {
  std::string text;
  for (const std::string& line : lines) text += line + "\r\n";
  return text;
}

}  // namespace e2e
