// Writing, copying and removing files the one way every program does.
#include "common/file_writes.h"

#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstdlib>
#include <string>
#include <vector>

#include "tests/support/e2e.h"

namespace {

// A link at the name: the whole write replaces it with a regular file of
// one link and leaves no temporary; the plain write writes through it.
TEST(FileWrites, ALinkAtTheName) {
  e2e::Fixture f;
  f.Write({{"jury/SHUNT.ki1", "jury's"}, {"jury/message.txt", "old"}});
  // The target is read from the link's own directory, so from cont, ../jury/SHUNT.ki1 leads to
  // jury/SHUNT.ki1.
  f.Symlink("../jury/SHUNT.ki1", "cont/SHUNT.ki1");
  f.Symlink("../jury/message.txt", "cont/message.txt");
  EXPECT_EQ(common::WriteWhole(f.Path("cont/SHUNT.ki1"), "answer"), "");
  EXPECT_EQ(common::WritePlain(f.Path("cont/message.txt"), "new"), "");
  EXPECT_EQ(f.Read("cont/SHUNT.ki1"), "answer");
  EXPECT_EQ(f.Read("jury/SHUNT.ki1"), "jury's");
  EXPECT_EQ(f.Read("jury/message.txt"), "new");
  struct stat st;
  // lstat looks at the name itself. With stat, a link still in place would be followed to the
  // jury's regular file, and the S_ISREG check would pass though nothing was replaced.
  ASSERT_EQ(lstat(f.Path("cont/SHUNT.ki1").c_str(), &st), 0);
  EXPECT_TRUE(S_ISREG(st.st_mode));
  EXPECT_EQ(st.st_nlink, 1u);
  EXPECT_EQ(f.List("cont"),
            (std::vector<std::string>{"SHUNT.ki1", "message.txt"}));
}

TEST(FileWrites, WritesSayWhatFailed) {
  e2e::Fixture f;
  // The directory none does not exist, so both writes fail with ENOENT; the plain write's message
  // adds advice about the directory.
  const std::string path = f.Path("none/x");
  EXPECT_EQ(common::WriteWhole(path, "x"),
            path + ": cannot be written (No such file or directory)");
  EXPECT_EQ(common::WritePlain(path, "x"),
            path +
                ": cannot be written (No such file or directory); the "
                "directory must exist and be writable");
}

TEST(FileWrites, CopyKeepsTheModeAndRefusesWhatExists) {
  e2e::Fixture f;
  f.Write("jury/in", "bytes");
  f.Symlink("in", "jury/link");
  EXPECT_EQ(common::CopyFile(f.Path("jury/link"), f.Path("cont/copy"), 0555),
            "");
  EXPECT_EQ(f.Read("cont/copy"), "bytes");
  struct stat st;
  ASSERT_EQ(stat(f.Path("cont/copy").c_str(), &st), 0);
  // The mask drops the file type and keeps the permission, setuid, setgid and sticky bits, so no
  // extra bit can slip by.
  EXPECT_EQ(st.st_mode & 07777, 0555u);
  EXPECT_EQ(common::CopyFile(f.Path("jury/in"), f.Path("cont/copy"), 0400),
            "cannot create " + f.Path("cont/copy") + ": File exists");
  // The same link was followed in the first copy. With follow_link false it is refused, and the
  // refusal must come without an empty cont/other left behind.
  EXPECT_EQ(common::CopyFile(f.Path("jury/link"), f.Path("cont/other"), 0400,
                             -1, /*follow_link=*/false),
            "cannot read " + f.Path("jury/link") +
                ": Too many levels of symbolic links");
  EXPECT_FALSE(f.Exists("cont/other"));
}

TEST(FileWrites, RemoveTreeNeverFollowsALink) {
  e2e::Fixture f;
  f.Write("jury/kept", "kept");
  f.Write("cont/box/deep/file", "x");
  f.Symlink("../../jury", "cont/box/jury");
  // Mode 0 keeps an ordinary user from listing or entering the directory, so the tree goes away
  // only if access is given back first.
  chmod(f.Path("cont/box/deep").c_str(), 0);
  common::RemoveTree(f.Path("cont/box"));
  EXPECT_FALSE(f.Exists("cont/box"));
  EXPECT_EQ(f.Read("jury/kept"), "kept");
}

TEST(FileWrites, FindOnPathTakesTheFirstExecutableFile) {
  e2e::Fixture f;
  f.Write("jury/bin1/tool", "not executable");
  f.Write("jury/bin2/tool", "#!/bin/sh\n");
  chmod(f.Path("jury/bin2/tool").c_str(), 0755);
  const char* old = getenv("PATH");
  // The value is copied because setenv may invalidate the pointer that getenv returned.
  const std::string saved = old != nullptr ? old : "";
  setenv("PATH", (f.Path("jury/bin1") + ":" + f.Path("jury/bin2")).c_str(), 1);
  EXPECT_EQ(common::FindOnPath("tool"), f.Path("jury/bin2") + "/tool");
  EXPECT_EQ(common::FindOnPath("none"), "");
  setenv("PATH", saved.c_str(), 1);
}

}  // namespace
