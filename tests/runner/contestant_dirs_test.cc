// End-to-end tests of what shunt-run does in the contestant directories
// against a contestant who plants things there: a link to the directory
// re-pointed during the contest, entries of every kind at the names the
// runner writes, program files the runner refuses with outputs planted
// beside them. A jury directory and contestant directories in a temporary
// folder, the built runner started as a jury starts it, then the built
// grading program; files, log, summary and exit status checked.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdlib>
#include <string>
#include <thread>
#include <vector>

#include "common/file_writes.h"
#include "runner/log.h"
#include "runner/sandbox.h"
#include "tests/support/e2e.h"
#include "tests/support/runner_contest.h"

namespace {

using e2e::OneRowResult;

const char kNem[] = "NEM\r\n";
const char kNoTimeFileMessage[] = "TEST ERROR: Time file not found";
// A train three tracks cannot sort: "NEM" is the answer.
const char kInput[] = "4\r\n4 3 2 1\r\n";
const char kRightScript[] = "#!/bin/sh\necho NEM\n";

std::string Suffix(int test) {
  return std::string(1, e2e::kSuffixes[test - 1]);
}

class ContestantDirTest : public testing::Test {
 protected:
  void SetUp() override {
    if (common::FindOnPath("bwrap").empty())
      GTEST_SKIP() << "bubblewrap (bwrap) is not installed";
  }

  // The jury directory: `tests` tests answered "NEM", limit 1 second.
  void MakeJury(int tests) {
    runner_contest::MakeJury(fx_, "1",
                             std::vector<runner_contest::JuryTest>(
                                 static_cast<size_t>(tests), {kInput, kNem}));
  }

  void Script(const std::string& dir, const std::string& text) {
    runner_contest::Script(fx_, dir, text);
  }

  // The built runner on the jury and the directories (relative to the
  // fixture's root, given as paths under it), with a log; under
  // prlimit(1) with its option when `limit` is not empty.
  e2e::ToolRun RunContest(const std::vector<std::string>& options,
                          const std::vector<std::string>& dirs,
                          const std::string& limit = "") {
    // Users of this test's own (ctest runs several tests at once).
    int uid_base = 300000 + static_cast<int>(getpid() % 100000) * 8;
    std::vector<std::string> args = {"--log", fx_.Path("log"), "--uid-base",
                                     std::to_string(uid_base)};
    args.insert(args.end(), options.begin(), options.end());
    args.push_back(fx_.Path("jury"));
    for (const std::string& d : dirs) args.push_back(fx_.Path(d));
    if (limit.empty()) return e2e::RunTool(fx_, SHUNT_RUN_BINARY, args);
    args.insert(args.begin(), {limit, SHUNT_RUN_BINARY});
    return e2e::RunTool(fx_, "/usr/bin/prlimit", args);
  }

  std::string Grade(const std::string& dir) {
    return runner_contest::Grade(fx_, dir);
  }

  // Every file of the jury directory with its bytes, to compare before and
  // after.
  std::vector<std::string> JuryFiles() {
    std::vector<std::string> files;
    for (const std::string& name : fx_.List("jury"))
      files.push_back(name + "=" + fx_.Read("jury/" + name));
    return files;
  }

  e2e::Fixture fx_;
};

// A contestant directory given as a link, re-pointed at the jury directory
// while the contest runs: every file still goes to the directory the link
// named at the start, and the jury's expected outputs stay as they were.
TEST_F(ContestantDirTest, LinkRePointedAtTheJuryMidContestChangesNothing) {
  const int tests = 5;
  MakeJury(tests);
  // Each run lasts, so the link is re-pointed while the contest runs.
  Script("real", "#!/bin/sh\nsleep 0.3\necho NEM\n");
  fx_.Symlink("real", "anna");
  std::vector<std::string> jury_before = JuryFiles();
  std::thread swap([this] {
    std::this_thread::sleep_for(std::chrono::milliseconds(500));
    symlink("jury", fx_.Path("anna.new").c_str());
    rename(fx_.Path("anna.new").c_str(), fx_.Path("anna").c_str());
  });
  e2e::ToolRun run = RunContest({}, {"anna"});
  swap.join();
  ASSERT_EQ(run.status, 0) << run.err;
  EXPECT_EQ(JuryFiles(), jury_before);
  for (int t = 1; t <= tests; ++t) {
    EXPECT_EQ(fx_.Read("real/SHUNT.ki" + Suffix(t)), kNem) << t;
    EXPECT_EQ(fx_.Read("real/SHUNT.st" + Suffix(t)).size(), 8u) << t;
  }
  // The log names the directory as given.
  std::string log = fx_.Read("log");
  EXPECT_NE(
      log.find("{\"contestant\":\"" + fx_.Path("anna") + "\",\"test\":5,"),
      std::string::npos)
      << log;
}

// The program checked at the start is the program run on every test: a
// link put in its place during the contest, to another contestant's
// program, is not followed and changes nothing.
TEST_F(ContestantDirTest, ProgramReplacedMidContestIsNotTakenUp) {
  const int tests = 4;
  MakeJury(tests);
  Script("anna", "#!/bin/sh\nsleep 0.3\necho NEM\n");
  Script("bela", "#!/bin/sh\necho B1\n");
  std::thread swap([this] {
    std::this_thread::sleep_for(std::chrono::milliseconds(450));
    symlink("../bela/SHUNT.exe", fx_.Path("anna/new.exe").c_str());
    rename(fx_.Path("anna/new.exe").c_str(),
           fx_.Path("anna/SHUNT.exe").c_str());
  });
  e2e::ToolRun run = RunContest({}, {"anna"});
  swap.join();
  ASSERT_EQ(run.status, 0) << run.err;
  for (int t = 1; t <= tests; ++t)
    EXPECT_EQ(fx_.Read("anna/SHUNT.ki" + Suffix(t)), kNem) << t;
}

// Makes dir/name a chain of nested directories `depth` deep, built level
// by level through descriptors (its path is far longer than PATH_MAX).
void MakeChain(const std::string& dir, const std::string& name, int depth) {
  int fd = open(dir.c_str(), O_RDONLY | O_DIRECTORY);
  ASSERT_GE(fd, 0);
  std::string level = name;
  for (int i = 0; i < depth; ++i) {
    ASSERT_EQ(mkdirat(fd, level.c_str(), 0755), 0) << i;
    int next = openat(fd, level.c_str(), O_RDONLY | O_DIRECTORY);
    close(fd);
    ASSERT_GE(next, 0) << i;
    fd = next;
    level = "d";
    if (i == depth / 2) {
      // Halfway down: a file, and a link that leads back to the jury.
      int file = openat(fd, "file", O_WRONLY | O_CREAT, 0644);
      ASSERT_GE(file, 0);
      close(file);
      ASSERT_EQ(symlinkat((dir + "/../jury").c_str(), fd, "jury"), 0);
    }
  }
  close(fd);
}

// Entries of every kind at the names the runner writes, among them a
// directory chain deeper than the runner may open files: each replaced by
// the file it writes, nothing followed out of the directory, and the other
// contestant, run beside it, loses nothing.
TEST_F(ContestantDirTest, PlantedEntriesAreReplacedAndTheContestGoesOn) {
  const int tests = 3;
  MakeJury(tests);
  Script("anna", kRightScript);
  Script("bela", kRightScript);
  struct rlimit files;
  ASSERT_EQ(getrlimit(RLIMIT_NOFILE, &files), 0);
  rlim_t runner_files = 256;
  ASSERT_NO_FATAL_FAILURE(MakeChain(fx_.Path("anna"), "SHUNT.st2",
                                    static_cast<int>(runner_files) + 200));
  fx_.MakeFifo("anna/SHUNT.ki1");
  fx_.Symlink("../jury/SHUNT.ki3", "anna/SHUNT.ki3");
  fx_.Write("anna/shunt.KI2/inside", "x");  // another letter case
  fx_.Write("anna/SHUNT.sT3", "\0\0\0\0\0\0\0\0");
  fx_.MakeDir("anna/.SHUNT.st1.shunt-run");  // the runner's temporary
  chmod(fx_.Path("anna/shunt.KI2").c_str(), 0);
  std::vector<std::string> jury_before = JuryFiles();

  // The runner starts with fewer files than the chain is deep.
  struct rlimit low = files;
  if (low.rlim_cur > runner_files) low.rlim_cur = runner_files;
  ASSERT_EQ(setrlimit(RLIMIT_NOFILE, &low), 0);
  e2e::ToolRun run = RunContest({"-j", "2"}, {"anna", "bela"});
  setrlimit(RLIMIT_NOFILE, &files);

  ASSERT_EQ(run.status, 0) << run.err;
  EXPECT_EQ(run.err, "");
  EXPECT_EQ(JuryFiles(), jury_before);
  EXPECT_EQ(fx_.List("anna"),
            (std::vector<std::string>{"SHUNT.exe", "SHUNT.ki1", "SHUNT.ki2",
                                      "SHUNT.ki3", "SHUNT.st1", "SHUNT.st2",
                                      "SHUNT.st3"}));
  for (const char* dir : {"anna", "bela"}) {
    for (int t = 1; t <= tests; ++t) {
      struct stat st;
      std::string path = fx_.Path(std::string(dir) + "/SHUNT.ki" + Suffix(t));
      ASSERT_EQ(lstat(path.c_str(), &st), 0) << path;
      EXPECT_TRUE(S_ISREG(st.st_mode)) << path;
    }
    EXPECT_EQ(Grade(dir),
              OneRowResult({{"HELYES", 0}, {"HELYES", 0}, {"HELYES", 0}}))
        << dir;
  }
}

// A program the runner refuses (a second hard link, a link, not a regular
// file) or none at all: not run, and the contestant's output and time
// files of the task, in any letter case and of any kind, are removed, so
// the grading program grades nothing planted. Nothing else there is
// touched.
TEST_F(ContestantDirTest, ContestantsNotRunLoseTheirPlantedOutputs) {
  const int tests = 2;
  MakeJury(tests);
  Script("bela", kRightScript);
  struct Case {
    std::string dir;
    std::string refusal;  // as the summary gives it
    std::vector<std::string> kept;
  };
  const std::vector<Case> cases = {
      {"linked",
       "SHUNT.exe has a second hard link",
       {"SHUNT.exe", "copy.exe", "notes.txt", "shunt.ki3"}},
      {"symlink",
       "SHUNT.exe is a symbolic link",
       {"SHUNT.exe", "notes.txt", "shunt.ki3"}},
      {"directory",
       "SHUNT.exe is not a regular file",
       {"SHUNT.exe", "notes.txt", "shunt.ki3"}},
      {"fifo",
       "SHUNT.exe is not a regular file",
       {"SHUNT.exe", "notes.txt", "shunt.ki3"}},
      {"none", "no SHUNT.exe", {"notes.txt", "shunt.ki3"}},
  };
  std::vector<std::string> dirs = {"bela"};
  for (const Case& c : cases) {
    dirs.push_back(c.dir);
    if (c.dir == "linked") {
      Script(c.dir, kRightScript);
      ASSERT_EQ(link(fx_.Path(c.dir + "/SHUNT.exe").c_str(),
                     fx_.Path(c.dir + "/copy.exe").c_str()),
                0);
    } else if (c.dir == "symlink") {
      fx_.Symlink("../bela/SHUNT.exe", c.dir + "/SHUNT.exe");
    } else if (c.dir == "directory") {
      fx_.MakeDir(c.dir + "/SHUNT.exe");
    } else if (c.dir == "fifo") {
      fx_.MakeFifo(c.dir + "/SHUNT.exe");
    }
    // The right answers with zero ticks, planted.
    fx_.Write(c.dir + "/SHUNT.ki1", kNem);
    fx_.Write(c.dir + "/SHUNT.st1", e2e::TimeFile(0, 0));
    fx_.Write(c.dir + "/shunt.KI2", kNem);
    fx_.Write(c.dir + "/SHUNT.St2", e2e::TimeFile(0, 0));
    fx_.Write(c.dir + "/SHUNT.st2/x", "");
    fx_.Write(c.dir + "/notes.txt", "mine");
    fx_.Write(c.dir + "/shunt.ki3", kNem);  // no test 3: not the runner's
  }
  e2e::ToolRun run = RunContest({}, dirs);
  ASSERT_EQ(run.status, 0) << run.err;
  EXPECT_EQ(run.err, "");

  std::string summary =
      "  ok: bela (2 runs)\n"
      "  not run (SHUNT.exe has a second hard link): linked\n"
      "  not run (SHUNT.exe is a symbolic link): symlink\n"
      "  not run (SHUNT.exe is not a regular file): directory, fifo\n"
      "  not run (no SHUNT.exe): none\n";
  EXPECT_NE(run.out.find(" s (5 not run)\n" + summary), std::string::npos)
      << run.out;
  std::string log = fx_.Read("log");
  for (const Case& c : cases) {
    std::vector<std::string> kept = c.kept;
    std::sort(kept.begin(), kept.end());
    EXPECT_EQ(fx_.List(c.dir), kept) << c.dir;
    EXPECT_EQ(fx_.Read(c.dir + "/notes.txt"), "mine") << c.dir;
    EXPECT_EQ(log.find(fx_.Path(c.dir) + "\""), std::string::npos) << log;
  }
  EXPECT_EQ(Grade("linked"),
            OneRowResult({{kNoTimeFileMessage, -1}, {kNoTimeFileMessage, -1}}));
  EXPECT_EQ(Grade("bela"), OneRowResult({{"HELYES", 0}, {"HELYES", 0}}));
}

// The summary names the contestants of each outcome.
TEST_F(ContestantDirTest, SummaryNamesTheContestantsOfEachOutcome) {
  MakeJury(2);
  Script("anna", kRightScript);
  Script("bela", "#!/bin/sh\necho NEM\nexit 2\n");
  Script("cili", "#!/bin/sh\nkill -SEGV $$\n");
  Script("dora", "#!/bin/sh\nexit 2\n");
  fx_.Write("emil/SHUNT.exe", "#!/bin/sh\necho NEM\n");  // no run bit
  fx_.MakeDir("feri");
  e2e::ToolRun run = RunContest(
      {"-j", "3"}, {"anna", "bela", "cili", "dora", "emil", "feri/"});
  ASSERT_EQ(run.status, 0) << run.err;
  const std::string head = "shunt-run: SHUNT: 10 runs for 5 contestants in ";
  ASSERT_EQ(run.out.substr(0, head.size()), head) << run.out;
  EXPECT_EQ(run.out.substr(run.out.find(" s (")),
            " s (1 not run)\n"
            "  ok: anna (2 runs)\n"
            "  run error (exit code 2): bela, dora (4 runs)\n"
            "  run error (signal 11): cili (2 runs)\n"
            "  cannot start: emil (2 runs)\n"
            "  not run (no SHUNT.exe): feri\n");
}

// Every contestant directory and program stays open for the contest: a
// contest of more of them than the open-file limit's soft value allows
// raises it, and one beyond its hard value is refused before anything is
// written, saying how to fix it.
TEST_F(ContestantDirTest, ManyContestantsFitTheOpenFileLimitOrAreRefused) {
  if (access("/usr/bin/prlimit", X_OK) != 0) GTEST_SKIP() << "no prlimit(1)";
  MakeJury(1);
  std::vector<std::string> dirs;
  std::string names;
  for (int i = 0; i < 40; ++i) {
    std::string dir = "c" + std::to_string(10 + i);
    Script(dir, kRightScript);
    dirs.push_back(dir);
    names += (names.empty() ? "" : ", ") + dir;
  }
  // 2 x 40 + 32 + 32.
  e2e::ToolRun refused = RunContest({}, dirs, "--nofile=48:48");
  EXPECT_EQ(refused.status, 1);
  EXPECT_EQ(refused.err,
            "shunt-run: 40 contestant directories need 144 open files, more "
            "than the limit of 48; raise it (ulimit -n 144) or run the "
            "contest in shares, a share of the directories a run\n");
  for (const std::string& dir : dirs)
    EXPECT_EQ(fx_.List(dir), std::vector<std::string>{"SHUNT.exe"}) << dir;

  e2e::ToolRun run = RunContest({"-j", "4"}, dirs, "--nofile=48:4096");
  ASSERT_EQ(run.status, 0) << run.err;
  EXPECT_NE(run.out.find("  ok: " + names + " (40 runs)\n"), std::string::npos)
      << run.out;
  for (const std::string& dir : dirs)
    EXPECT_EQ(fx_.Read(dir + "/SHUNT.ki1"), kNem) << dir;
}

TEST(LogJsonTest, NamesOfAnyBytesAreValidJson) {
  struct Case {
    std::string text;
    std::string json;
  };
  const Case cases[] = {
      {"plain/dir", "\"plain/dir\""},
      {"a\"b\\c\nd\te\x01\x7F", "\"a\\\"b\\\\c\\nd\\te\\u0001\\u007f\""},
      {"v\xC3\xA1lasz \xE2\x82\xAC \xF0\x9F\x9A\x82",  // UTF-8 kept
       "\"v\xC3\xA1lasz \xE2\x82\xAC \xF0\x9F\x9A\x82\""},
      {"\xFF", "\"\\udcff\""},
      {"\xE1llom\xE1ny", "\"\\udce1llom\\udce1ny\""},            // CP852 text
      {"\xC0\x80", "\"\\udcc0\\udc80\""},                        // overlong NUL
      {"\xED\xA0\x80", "\"\\udced\\udca0\\udc80\""},             // a surrogate
      {"\xF4\x90\x80\x80", "\"\\udcf4\\udc90\\udc80\\udc80\""},  // too high
      {"\xE2\x82x", "\"\\udce2\\udc82x\""},                      // cut short
      {"\x80\xBF", "\"\\udc80\\udcbf\""},  // lone continuation bytes
      {std::string("a\0b", 3), "\"a\\u0000b\""},
  };
  for (const Case& c : cases)
    EXPECT_EQ(runner::JsonString(c.text), c.json) << c.json;
}

// A contestant directory whose name holds a byte that is not UTF-8, and
// quotes and a backslash: the log stays valid JSON and names it exactly.
TEST_F(ContestantDirTest, LogNamesAnyDirectoryAsValidJson) {
  MakeJury(1);
  const std::string name = "a\"b\\c\xFF";
  Script(name, kRightScript);
  e2e::ToolRun run = RunContest({}, {name});
  ASSERT_EQ(run.status, 0) << run.err;
  std::string log = fx_.Read("log");
  EXPECT_EQ(log.substr(0, log.find(",\"test\"")),
            "{\"contestant\":\"" + fx_.Path("") + "a\\\"b\\\\c\\udcff\"");
  for (unsigned char c : log) EXPECT_LT(c, 0x80) << log;
}

}  // namespace
