// The sandbox's arguments: what bubblewrap is told to build for a run.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "runner/sandbox.h"

namespace {

// The sandbox as bubblewrap is told to build it: a jury or contestant
// directory inside a system directory it shows is covered over.
TEST(SandboxArgsTest, DirectoriesInsideSystemDirectoriesAreCovered) {
  runner::SandboxConfig config;
  config.bwrap = "/usr/bin/bwrap";
  config.init = "/tmp/w/shunt-run-init";
  config.hidden = {"/usr/local/contest/jury", "/etc/contest/anna",
                   "/tmp/contest/bela", "/usrx/jury"};
  runner::Box box;
  box.size_bytes = 1 << 26;
  box.files = {{6, 0555, "SHUNT.exe"}};
  std::vector<std::string> args =
      runner::SandboxArgs(config, box, {"--", "/box/SHUNT.exe"});
  std::string line;
  for (const std::string& a : args) line += a + " ";
  for (const char* shown : {"/usr/local/contest/jury", "/etc/contest/anna"})
    EXPECT_NE(
        line.find(std::string("--tmpfs ") + shown + " --remount-ro " + shown),
        std::string::npos)
        << line;
  EXPECT_EQ(line.find("/tmp/contest/bela"), std::string::npos) << line;
  EXPECT_EQ(line.find("/usrx/jury"), std::string::npos) << line;
  for (const char* needed :
       {"--unshare-all ", "--unshare-user ", "--disable-userns ", "--as-pid-1 ",
        "--die-with-parent ", "--size 67108864 --perms 0755 --tmpfs /box ",
        "--perms 0555 --file 6 /box/SHUNT.exe ", "--remount-ro / ",
        "--ro-bind /tmp/w/shunt-run-init /init "})
    EXPECT_NE(line.find(needed), std::string::npos) << needed << "\n" << line;
  EXPECT_EQ(line.find("--share-net"), std::string::npos);
  // Only the working directory is writable, a tmpfs of its own: every
  // bind is read-only.
  EXPECT_EQ(line.find("--bind "), std::string::npos) << line;
}

}  // namespace
