/*
 * Runs the grading program once on a correct move list and checks its exit status, empty output
 * and exact result file, where the time file's 12 comes last.
 */
#include <gtest/gtest.h>

#include "tests/e2e.h"

namespace {

TEST(Smoke, GradesOneCorrectTest) {
  e2e::Fixture f;
  f.Write(
      {{"jury/verseny.dat", e2e::TaskList("SHUNT", "5", 1)},
       {"jury/SHUNT.be1", "3\r\n3 1 2\r\n"},
       {"jury/SHUNT.ki1", "B1\r\n"},
       {"cont/SHUNT.exe", ""},
       {"cont/SHUNT.st1", e2e::TimeFile(12)},
       {"cont/SHUNT.ki1", e2e::Crlf({"B1", "B2", "B3", "K2", "K3", "K1"})}});
  e2e::Run run = f.Grade();
  EXPECT_EQ(run.status, 0);
  EXPECT_EQ(run.out, "");
  EXPECT_EQ(f.Read("cont/SHUNT.grd"), "  1\r\n 1.1 HELYES\r\n12 \r\n");
}

}  // namespace
