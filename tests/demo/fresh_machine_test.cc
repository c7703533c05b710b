// The two set-up commands on a machine that lacks what they need: demo/run
// and tests/run, started as a user would start them, with a PATH that lacks
// some of the machine's programs. Run by anyone but root they print the one
// apt-get line and exit non-zero; run by root they install the packages
// with apt-get (here a stand-in that writes down how it was called).
#include <dirent.h>
#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <set>
#include <string>
#include <vector>

#include "tests/support/e2e.h"
#include "tests/support/files.h"
#include "tests/support/processes.h"

namespace {

constexpr int kNobody = 65534;

// The set-up scripts copied into the fixture as they lie in the source
// tree, so that another user may read them wherever the tree is.
void CopyScripts(e2e::Fixture& f) {
  for (const char* script :
       {"demo/run", "tests/run", "scripts/need-packages.sh"}) {
    const std::string from = std::string(SHUNT_SOURCE_DIR "/") + script;
    auto bytes = test_files::ReadFile(from);
    ASSERT_TRUE(bytes) << from;
    f.Write(std::string("src/") + script, *bytes);
    ASSERT_EQ(chmod(f.Path(std::string("src/") + script).c_str(), 0755), 0);
  }
}

// A directory of links to every program in /usr/bin but those left out: a
// PATH on which those programs are missing.
void MakePathWithout(e2e::Fixture& f, const std::set<std::string>& left_out) {
  f.MakeDir("bin");
  DIR* d = opendir("/usr/bin");
  ASSERT_NE(d, nullptr);
  while (struct dirent* e = readdir(d)) {
    const std::string name = e->d_name;
    if (name == "." || name == ".." || left_out.count(name)) continue;
    ASSERT_EQ(
        symlink(("/usr/bin/" + name).c_str(), f.Path("bin/" + name).c_str()), 0)
        << name;
  }
  closedir(d);
}

using ScriptRun = e2e::ToolRun;

// Starts the fixture's copy of script with args, PATH as given and nothing
// else in its environment, as uid when it is not -1 (through setpriv, as a
// person drops root).
ScriptRun RunScript(const e2e::Fixture& f, const std::string& script,
                    const std::vector<std::string>& args,
                    const std::string& path, int uid) {
  const std::string program = f.Path("src/" + script);
  std::vector<std::string> argv;
  if (uid >= 0)
    argv = {"/usr/bin/setpriv", "--reuid=" + std::to_string(uid),
            "--regid=" + std::to_string(uid), "--clear-groups", "--"};
  argv.push_back(program);
  argv.insert(argv.end(), args.begin(), args.end());
  processes::Options options;
  options.environment =
      std::vector<std::string>{"PATH=" + path, "HOME=/nonexistent"};
  options.keep_output = true;
  options.timeout_seconds = 600;
  return processes::Run(argv, f.root(), options);
}

// A build directory no user can make: the scripts stop there, right after
// the packages, and build nothing.
constexpr char kNoBuild[] = "/dev/null/build";

std::string Lacks(const std::string& script, const std::string& packages) {
  return script + ": this machine lacks the Debian packages " + packages +
         "; run " + script +
         " as root to install them, or install them as root with:\n"
         "apt-get install " +
         packages + "\n";
}

// The Debian packages this machine lacks for script, as the script itself
// finds them with the machine's own PATH (run as another user, so nothing
// is installed); empty when it has them all and goes on to the build
// directory. The cases below leave programs out of a machine that has
// everything else.
std::string MachineLacks(e2e::Fixture& f, const std::string& script) {
  const char* path = getenv("PATH");
  ScriptRun run = RunScript(f, script, {kNoBuild},
                            path != nullptr ? path : "/usr/bin:/bin", kNobody);
  const std::string line = "\napt-get install ";
  size_t at = run.err.find(line);
  if (at != std::string::npos) {
    std::string packages = run.err.substr(at + line.size());
    return packages.substr(0, packages.find('\n'));
  }
  EXPECT_NE(
      run.err.find(script + ": cannot create the build directory " + kNoBuild),
      std::string::npos)
      << run.err;
  EXPECT_EQ(run.status, 1);
  return "";
}

// Copies the scripts into f: empty when this machine has every package
// script needs, so a case can leave programs out of it, else why not.
std::string OnFullMachine(e2e::Fixture& f, const std::string& script) {
  CopyScripts(f);
  const std::string lacks = MachineLacks(f, script);
  if (lacks.empty()) return "";
  return "this machine lacks " + lacks + " for " + script +
         ": run tests/run as root to install them";
}

TEST(FreshMachine, AnotherUserIsToldTheOneAptGetLine) {
  if (access("/usr/bin/setpriv", X_OK) != 0)
    GTEST_SKIP() << "no /usr/bin/setpriv to start the scripts as another user";
  if (geteuid() != 0)
    GTEST_SKIP() << "only root may start the scripts as user " << kNobody;
  struct Case {
    std::string script;
    std::set<std::string> left_out;  // programs missing from PATH
    std::string packages;            // what the apt-get line names
  } cases[] = {
      {"demo/run", {"bwrap"}, "bubblewrap"},
      {"demo/run", {"c++", "bwrap"}, "bubblewrap g++"},
      {"demo/run", {"cmake", "make"}, "cmake make"},
      {"tests/run", {"cmake"}, "cmake"},
      {"tests/run",
       {"chromium", "bwrap", "clang++"},
       "bubblewrap chromium clang"},
      {"tests/run", {"g++"}, "g++"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.script + " without " + c.packages);
    e2e::Fixture f;
    const std::string full = OnFullMachine(f, c.script);
    if (!full.empty()) GTEST_SKIP() << full;
    MakePathWithout(f, c.left_out);
    ScriptRun run = RunScript(f, c.script, {"build"}, f.Path("bin"), kNobody);
    EXPECT_TRUE(processes::OutcomeIs(run, 1, "", Lacks(c.script, c.packages)));
    // Nothing was built or configured.
    EXPECT_FALSE(f.Exists("src/build"));
  }
}

// Root installs what is missing, says which, and checks that it is there
// now; an apt-get that fails, or that leaves a program missing, stops the
// script with the packages named.
TEST(FreshMachine, RootInstallsThePackagesWithAptGet) {
  if (geteuid() != 0) GTEST_SKIP() << "only root installs packages";
  if (access("/usr/bin/setpriv", X_OK) != 0)
    GTEST_SKIP() << "no /usr/bin/setpriv to ask the scripts what this "
                    "machine lacks without installing it";
  struct Case {
    std::string script;
    std::string apt_status;  // the stand-in's exit status
    std::string out;
    std::string err;
    std::string calls;  // how apt-get was called, a line each
  } cases[] = {
      {"demo/run", "0",
       "demo/run: installing the Debian packages it needs: bubblewrap\n",
       "demo/run: apt-get installed bubblewrap, yet demo/run still does not "
       "find bubblewrap; see that PATH holds /usr/bin\n",
       "update -qq\ninstall -y -qq bubblewrap\n"},
      {"tests/run", "100",
       "tests/run: installing the Debian packages it needs: bubblewrap\n",
       "tests/run: apt-get could not install bubblewrap (see its messages "
       "above); install them by hand: apt-get install bubblewrap\n",
       "update -qq\n"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.script);
    e2e::Fixture f;
    const std::string full = OnFullMachine(f, c.script);
    if (!full.empty()) GTEST_SKIP() << full;
    MakePathWithout(f, {"bwrap", "apt-get"});
    f.Write("bin/apt-get", "#!/bin/sh\necho \"$@\" >> " + f.Path("calls") +
                               "\nexit " + c.apt_status + "\n");
    ASSERT_EQ(chmod(f.Path("bin/apt-get").c_str(), 0755), 0);
    ScriptRun run = RunScript(f, c.script, {"build"}, f.Path("bin"), -1);
    EXPECT_TRUE(processes::OutcomeIs(run, 1, c.out, c.err));
    EXPECT_EQ(f.Read("calls"), c.calls);
    EXPECT_FALSE(f.Exists("src/build"));
  }
}

// Each script's help is its opening comment; an option it does not know
// is no build directory to make, but a wrong call.
TEST(FreshMachine, TheScriptsHelpAndRefuseAnOptionTheyDoNotKnow) {
  e2e::Fixture f;
  CopyScripts(f);
  const struct {
    std::string script;
    std::string usage;
  } scripts[] = {
      {"demo/run",
       "demo/run [build-dir] | demo/run --no-build BUILD_DIR DEMO_DIR"},
      {"tests/run", "tests/run [build-dir [cmake-option...]]"},
  };
  for (const auto& s : scripts) {
    SCOPED_TRACE(s.script);
    ScriptRun help = RunScript(f, s.script, {"--help"}, "/usr/bin:/bin", -1);
    EXPECT_EQ(help.status, 0);
    EXPECT_NE(help.out.find("\nUsage: " + s.usage.substr(0, s.usage.find(' '))),
              std::string::npos)
        << help.out;
    EXPECT_EQ(help.out.find("#"), std::string::npos) << help.out;
    ScriptRun wrong =
        RunScript(f, s.script, {"-DSHUNT_SANITIZE=ON"}, "/usr/bin:/bin", -1);
    EXPECT_EQ(wrong.status, 2);
    EXPECT_EQ(wrong.err, "usage: " + s.usage + "\n");
    EXPECT_FALSE(f.Exists("src/-DSHUNT_SANITIZE=ON"));
  }
}

}  // namespace
