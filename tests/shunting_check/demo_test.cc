// The bundled demo contest, graded as demo/run grades it: its result files
// are pinned byte for byte, so a change to the demo's files or to the
// program's verdicts shows here before the README's first command drifts.
#include <dirent.h>
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "tests/support/e2e.h"
#include "tests/support/files.h"

namespace {

const std::string kDemo = std::string(SHUNT_SOURCE_DIR) + "/demo/fixture/";

// Copies every file of the demo directory from into the fixture's to.
void CopyDir(e2e::Fixture& f, const std::string& from, const std::string& to) {
  DIR* d = opendir((kDemo + from).c_str());
  ASSERT_NE(d, nullptr) << kDemo + from;
  while (struct dirent* e = readdir(d)) {
    if (e->d_name[0] == '.') continue;
    f.Write(to + "/" + e->d_name,
            test_files::ReadFile(kDemo + from + "/" + e->d_name).value_or(""));
  }
  closedir(d);
}

// Grades the contestant's copy and compares the result file with want, one
// entry a line (each ended by CR LF in the file).
void GradeContestant(const std::string& name,
                     const std::vector<std::string>& want) {
  SCOPED_TRACE(name);
  e2e::Fixture f;
  CopyDir(f, "jury", "jury");
  CopyDir(f, "contestants/" + name, "cont");
  e2e::Run run = f.Grade("SHUNT");
  EXPECT_EQ(run.status, 0);
  EXPECT_EQ(run.out, "");
  EXPECT_EQ(f.Read("cont/SHUNT.grd"), e2e::Crlf(want));
}

TEST(Demo, EveryAnswerRight) {
  GradeContestant("anna", {
                              "  1  1  1  1  1  1  1  1  1  1",
                              " 1.1 HELYES",
                              " 2.1 HELYES",
                              " 3.1 HELYES",
                              " 4.1 HELYES",
                              " 5.1 HELYES",
                              " 6.1 HELYES",
                              " 7.1 HELYES",
                              " 8.1 HELYES",
                              " 9.1 HELYES",
                              "10.1 HELYES",
                              "1 1 1 1 1 2 3 5 14 9 ",
                          });
}

TEST(Demo, TheUsualMistakes) {
  GradeContestant("bela", {
                              "  1  1  0  0  0  0  1  0  0  0",
                              " 1.1 HELYES",
                              " 2.1 HELYES",
                              " 3.1 HIBA: Sorrendi hiba",
                              " 4.1 HIBA: A megold\xE1s hib\xA0s",
                              " 5.1 HIBA: Nincs output \xE1llom\xE1ny",
                              " 6.1 HIBA: Nem teljes a kimeneti sor",
                              " 7.1 HELYES",
                              " 8.1 HIBA: Hib\xA0s l\x82p\x82s",
                              " 9.1 HIBA: Id\xF5limit t\xFAll\xE9p\xE9s",
                              "10.1 HIBA: A megold\xE1s hib\xA0s",
                              "1 1 1 1 1 2 999 3 150 12 ",
                          });
}

TEST(Demo, NoProgramHandedIn) {
  GradeContestant("cili", {
                              "  0  0  0  0  0  0  0  0  0  0",
                              " 1.1 HIBA: nincs EXE \xE1llom\xE1ny!",
                              " 2.1 ",
                              " 3.1 ",
                              " 4.1 ",
                              " 5.1 ",
                              " 6.1 ",
                              " 7.1 ",
                              " 8.1 ",
                              " 9.1 ",
                              "10.1 ",
                              "-1 -1 -1 -1 -1 -1 -1 -1 -1 -1 ",
                          });
}

// The jury's files are DOS text: every line ends with CR LF, and no line
// feed stands alone.
TEST(Demo, JuryFilesAreDosText) {
  DIR* d = opendir((kDemo + "jury").c_str());
  ASSERT_NE(d, nullptr);
  int files = 0;
  while (struct dirent* e = readdir(d)) {
    if (e->d_name[0] == '.') continue;
    ++files;
    std::string bytes =
        test_files::ReadFile(kDemo + "jury/" + e->d_name).value_or("");
    SCOPED_TRACE(e->d_name);
    ASSERT_GE(bytes.size(), 2u);
    EXPECT_EQ(bytes.substr(bytes.size() - 2), "\r\n");
    for (size_t i = 0; i < bytes.size(); ++i) {
      if (bytes[i] == '\n') {
        ASSERT_TRUE(i > 0 && bytes[i - 1] == '\r') << "byte " << i;
      }
    }
  }
  closedir(d);
  EXPECT_EQ(files, 21);  // verseny.dat and ten tests of two files
}

}  // namespace
