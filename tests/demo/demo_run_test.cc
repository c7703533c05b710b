// The demo contest as the README's first command runs it: demo/run over
// the programs this build made (--no-build), its three tasks' contestant
// programs compiled from demo/programs, run by the runner in its sandbox,
// graded by each task's grading program (shunt, shunt-compare, the
// library's example check) and collected. Its standings, and a few of
// the result files behind them, are pinned.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdlib>
#include <string>
#include <vector>

#include "tests/support/e2e.h"
#include "tests/support/processes.h"

extern char** environ;

namespace {

using ScriptRun = e2e::ToolRun;

// Starts demo/run with args and this environment plus extra, from the
// fixture's root.
ScriptRun RunDemo(const e2e::Fixture& f, const std::vector<std::string>& args,
                  const std::vector<std::string>& extra) {
  std::vector<std::string> argv = {SHUNT_SOURCE_DIR "/demo/run"};
  argv.insert(argv.end(), args.begin(), args.end());
  processes::Options options;
  options.env_set = extra;
  options.keep_output = true;
  options.timeout_seconds = 600;
  return processes::Run(argv, f.root(), options);
}

TEST(DemoRun, EveryTaskIsRunGradedAndCollected) {
  if (geteuid() != 0)
    GTEST_SKIP() << "the runner runs the contestants' programs as users of "
                    "its own: run as root";
  if (access("/usr/bin/bwrap", X_OK) != 0)
    GTEST_SKIP() << "no bubblewrap here (Debian: apt-get install bubblewrap)";
  if (access("/usr/bin/python3", X_OK) != 0)
    GTEST_SKIP() << "no /usr/bin/python3 for Dora's programs";
  e2e::Fixture f;
  // Users of their own, apart from every other test's runs.
  const std::string uid_base =
      std::to_string(3100000 + (getpid() % 100000) * 8);
  ScriptRun run = RunDemo(f, {"--no-build", SHUNT_BUILD_DIR, f.Path("demo")},
                          {"JOBS=4", "UID_BASE=" + uid_base});
  ASSERT_EQ(run.status, 0) << run.err;
  EXPECT_EQ(run.err, "");
  EXPECT_EQ(run.out,
            "Rank  Contestant  SHUNT  ATLAG  CIRCLE  Total\n"
            "   1  anna           16      8       9     33\n"
            "   1  dora           16      8       9     33\n"
            "   3  feri           15      8       3     26\n"
            "   4  emil            8      7       6     21\n"
            "   5  bela            6      1       3     10\n"
            "   6  cili            0      0       0      0\n"
            "\n"
            "page: " +
                f.Path("demo/standings.html") + "\n");
  // Emil's two decimals are off by more than the tolerance where the mean
  // is 1.666..., and within it (relative) where it is -18610.258.
  EXPECT_EQ(f.Read("demo/contestants/emil/ATLAG.grd"),
            e2e::Crlf({"  1  0  1  1  1  1", " 1.1 HELYES",
                       " 2.1 HIBA: 1. sor, 1. sz\xA2: 1.67, v\xA0rt: "
                       "1.666666666667",
                       " 3.1 HELYES", " 4.1 HELYES", " 5.1 HELYES",
                       " 6.1 HELYES", "0 0 0 0 0 0 "}));
  // CIRCLE scores in two rows: Bela's perimeter is right, his area (pi as
  // 3.14) never; Emil's five decimals are within the tolerance of values
  // above 1, not of the small circle's.
  EXPECT_EQ(f.Read("demo/contestants/bela/CIRCLE.grd"),
            e2e::Crlf({"  1  1  1", "  0  0  0", " 1.1 HELYES",
                       " 1.2 HIBA: rossz ter\x81let", " 2.1 HELYES",
                       " 2.2 HIBA: rossz ter\x81let", " 3.1 HELYES",
                       " 3.2 HIBA: rossz ter\x81let", "0 0 0 "}));
  EXPECT_EQ(
      f.Read("demo/contestants/emil/CIRCLE.grd"),
      e2e::Crlf({"  1  1  0", "  1  1  0", " 1.1 HELYES", " 1.2 HELYES",
                 " 2.1 HELYES", " 2.2 HELYES", " 3.1 HIBA: rossz ker\x81let",
                 " 3.2 HIBA: rossz ter\x81let", "0 0 0 "}));
  // Cili handed in nothing, in any task.
  const std::string cili =
      "  0  0  0  0  0  0\r\n 1.1 HIBA: nincs EXE \xE1llom\xE1ny!\r\n";
  EXPECT_EQ(f.Read("demo/contestants/cili/ATLAG.grd").substr(0, cili.size()),
            cili);
  EXPECT_TRUE(f.Exists("demo/runs-SHUNT.jsonl"));
  EXPECT_TRUE(f.Exists("demo/runs-ATLAG.jsonl"));
  EXPECT_TRUE(f.Exists("demo/runs-CIRCLE.jsonl"));
}

// The second form takes a build that is there, or says what to do.
TEST(DemoRun, NoBuildWantsABuildThatIsThere) {
  e2e::Fixture f;
  ScriptRun run =
      RunDemo(f, {"--no-build", f.Path("nowhere"), f.Path("demo")}, {});
  EXPECT_EQ(run.err, "demo/run: no build directory " + f.Path("nowhere") +
                         ": build the programs first\n");
  EXPECT_EQ(run.status, 1);
  ScriptRun usage = RunDemo(f, {"--no-build", f.Path("nowhere")}, {});
  EXPECT_EQ(usage.err, "usage: demo/run --no-build BUILD_DIR DEMO_DIR\n");
  EXPECT_EQ(usage.status, 2);
}

}  // namespace
