// The jury's whole workflow through the built tools and the grading
// program.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "tests/support/e2e.h"

namespace {

using e2e::RunTool;
using e2e::ToolRun;

// The jury's whole workflow: generate inputs with their answers, verify the
// set, grade a contestant who hands in exactly those answers.
TEST(JuryWorkflow, GeneratedTestsVerifyAndGradeCorrect) {
  e2e::Fixture f;
  const char* kinds[] = {"solvable", "unsolvable", "near", "random"};
  std::vector<std::string> answers;
  for (int t = 1; t <= 20; ++t) {
    const char s = e2e::kSuffixes[t - 1];
    const std::string ki = std::string("jury/SHUNT.ki") + s;
    ToolRun gen = RunTool(
        f, SHUNT_GEN_BINARY,
        {"--n", std::to_string(t * 50), "--seed", std::to_string(t), "--kind",
         kinds[t % 4], "--max", t % 2 ? "127" : "10", "--answer", ki});
    ASSERT_EQ(gen.status, 0) << gen.err;
    f.Write(std::string("jury/SHUNT.be") + s, gen.out);
    answers.push_back(f.Read(ki));
  }
  f.Write("jury/verseny.dat", e2e::TaskList("SHUNT", "5", 20));
  f.Symlink(SHUNT_BINARY, "jury/SHUNT");
  ToolRun verify = RunTool(f, SHUNT_VERIFY_BINARY, {"jury", "SHUNT"});
  EXPECT_EQ(verify.status, 0);
  EXPECT_EQ(verify.out, "SHUNT: test set consistent (20 tests)\n");
  e2e::ExpectAllCorrect(f, answers);
}

}  // namespace
