/*
 * Lays out a jury directory, puts a contestant's SHUNT.exe in place and grades it, all within one
 * fixture. Grade starts the program through the link MakeJury creates, so MakeJury has to run
 * first; Compile and Script are two ways to fill the same SHUNT.exe.
 */
#include "tests/support/runner_contest.h"

#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include "tests/support/processes.h"

namespace runner_contest {

void MakeJury(e2e::Fixture& fx, const std::string& limit,
              const std::vector<JuryTest>& tests) {
  fx.Write("jury/verseny.dat",
           e2e::TaskList("SHUNT", limit, static_cast<int>(tests.size())));
  for (size_t t = 0; t < tests.size(); ++t) {
    const std::string suffix(1, e2e::kSuffixes[t]);
    fx.Write("jury/SHUNT.be" + suffix, tests[t].first);
    fx.Write("jury/SHUNT.ki" + suffix, tests[t].second);
  }
  // A symlink can't be created over an existing name; on a first call there is nothing to remove
  // and the failure is ignored.
  unlink(fx.Path("jury/SHUNT").c_str());
  fx.Symlink(SHUNT_BINARY, "jury/SHUNT");
}

void Compile(e2e::Fixture& fx, const std::string& dir,
             const std::string& source, const std::vector<std::string>& flags) {
  // Shared by all fixtures in the process, so no two calls reuse a source name.
  static int count = 0;
  const std::string src = "src" + std::to_string(count++) + ".c";
  fx.Write(src, source);
  fx.MakeDir(dir);
  std::vector<std::string> argv = {
      "/usr/bin/cc", "-O1", "-w", "-o", fx.Path(dir + "/SHUNT.exe"),
      fx.Path(src)};
  argv.insert(argv.end(), flags.begin(), flags.end());
  processes::Options options;
  options.keep_output = true;
  options.timeout_seconds = 60;
  processes::Outcome cc = processes::Run(argv, fx.root(), options);
  // ASSERT_EQ returns from this function only; the calling test carries on.
  ASSERT_EQ(cc.status, 0) << cc.err;
}

void Script(e2e::Fixture& fx, const std::string& dir, const std::string& text) {
  fx.Write(dir + "/SHUNT.exe", text);
  chmod(fx.Path(dir + "/SHUNT.exe").c_str(), 0755);
}

std::string Grade(e2e::Fixture& fx, const std::string& dir) {
  const std::string program = fx.Path("jury/SHUNT");
  e2e::Run run = fx.Exec(program, program, dir);
  EXPECT_EQ(run.status, 0) << run.out;
  return fx.Read(dir + "/SHUNT.grd");
}

}  // namespace runner_contest
