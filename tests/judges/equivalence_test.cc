// The adapters against the grading program: random trains, the solver's
// move lists and mutations of them, written with CR LF. The grading program
// judges them in its own grading directory, the three interfaces judge the
// same answer bytes from a package-style test, and the verdicts must agree.
#include <gtest/gtest.h>

#include <cstdint>
#include <map>
#include <string>
#include <vector>

#include "judges/judge_core.h"
#include "tests/support/judge_run.h"
#include "tests/support/e2e.h"
#include "tests/support/verdicts.h"
#include "tools/solver.h"
#include "tools/train_generator.h"

namespace {

using judges_test::ProgramRun;
using judges_test::RunProgram;
using Moves = std::vector<std::string>;

// A train of any of the generator's kinds, mostly short, every tenth up
// to 1000 cars, now and then with negative cars.
std::vector<int> RandomTrain(shunting::SplitMix64& rng, int seed) {
  shunting::TrainOptions options;
  options.n = seed % 10 == 0 ? rng.Between(200, 1000) : rng.Between(0, 25);
  options.max = seed % 3 == 0 ? 3 : seed % 3 == 1 ? 30 : 127;
  const shunting::TrainKind kinds[] = {shunting::TrainKind::kRandom,
                                       shunting::TrainKind::kSolvable,
                                       shunting::TrainKind::kUnsolvable};
  options.kind = kinds[rng.Between(0, 2)];
  if (seed % 7 == 0) {
    options.kind = shunting::TrainKind::kRandom;
    options.min = -3;
  }
  if (!shunting::TrainProblem(options).empty())
    options.kind = shunting::TrainKind::kRandom;
  return shunting::GenerateTrain(rng, options);
}

// The contestant's answer: the solver's, changed in one of several ways.
Moves Answer(shunting::SplitMix64& rng, const std::vector<int8_t>& values,
             bool solvable, const Moves& solved, int kind) {
  static const char* kOdd[] = {"NEM", "b1", "B", "K12", "X", "B0", "k3"};
  Moves moves = solvable ? solved : Moves{"NEM"};
  const size_t size = moves.size();
  const size_t at =
      size == 0
          ? 0
          : static_cast<size_t>(rng.Between(0, static_cast<int>(size) - 1));
  switch (kind) {
    case 0:
      break;  // the right answer
    case 1:
      if (size > 0) moves.erase(moves.begin() + at);
      break;
    case 2:
      if (size > 0) moves.insert(moves.begin() + at, moves[at]);
      break;
    case 3:
      if (at + 1 < size) std::swap(moves[at], moves[at + 1]);
      break;
    case 4:
      if (size > 0 && moves[at].size() == 2)
        moves[at][1] = static_cast<char>('0' + rng.Between(0, 4));
      break;
    case 5:
      if (size > 0 && moves[at].size() == 2)
        moves[at][0] = moves[at][0] == 'B' ? 'K' : 'B';
      break;
    case 6:
      if (size > 0) moves[at] = kOdd[rng.Between(0, 6)];
      break;
    case 7:
      moves.resize(at);
      break;
    case 8:
      // The other kind of answer: "NEM" for moves, the train's cars sent
      // straight through one track for "NEM".
      if (solvable) {
        moves = {"NEM"};
      } else {
        moves.clear();
        for (size_t i = 1; i < values.size(); ++i) {
          moves.push_back("B1");
          moves.push_back("K1");
        }
      }
      break;
    default:
      moves.insert(moves.begin(), rng.Between(0, 1) ? "NEM" : "nem");
      break;
  }
  return moves;
}
constexpr int kAnswerKinds = 10;

std::string Lines(const Moves& moves, const char* end, bool last_end) {
  std::string text;
  for (size_t i = 0; i < moves.size(); ++i)
    text += moves[i] + (i + 1 < moves.size() || last_end ? end : "");
  return text;
}

std::string TrainText(const std::vector<int>& cars, const char* end) {
  std::string text = std::to_string(cars.size()) + end;
  for (size_t i = 0; i < cars.size(); ++i)
    text += std::to_string(cars[i]) + ((i + 1) % 20 == 0 ? end : " ");
  return text + end;
}

// The grading program's verdict bytes as the adapters show them.
std::string Utf8(const std::string& verdict) {
  static const std::map<std::string, std::string> kShown = {
      {verdicts::kCorrect, judges_test::kCorrect},
      {verdicts::kWrongAnswer, judges_test::kWrongSolution},
      {verdicts::kInvalidStep, judges_test::kInvalidStep},
      {verdicts::kInvalidOperation, judges_test::kInvalidOperation},
      {verdicts::kOrderError, judges_test::kOrderError},
      {verdicts::kIncomplete, judges_test::kIncomplete},
  };
  auto it = kShown.find(verdict);
  return it == kShown.end() ? "<not a verdict: " + verdict + ">" : it->second;
}

struct Case {
  std::vector<int> cars;
  std::string input_lf, answer_lf;      // the package's test
  std::string jury_input, jury_answer;  // the grading directory's, CR LF
  std::string output;                   // the contestant's, CR LF
  std::string output_lf;
};

// The messages of a result file of one row, one per test.
std::vector<std::string> Messages(const std::string& result, int tests) {
  std::vector<std::string> messages;
  size_t at = result.find("\r\n");
  for (int t = 0; t < tests && at != std::string::npos; ++t) {
    size_t end = result.find("\r\n", at + 2);
    if (end == std::string::npos) break;
    messages.push_back(result.substr(at + 2 + 5, end - at - 2 - 5));
    at = end;
  }
  return messages;
}

TEST(AdaptersAgreeWithTheGradingProgram, OnSolvedAndMutatedAnswers) {
  constexpr int kBatches = 10;
  std::map<std::string, int> seen;
  for (int batch = 0; batch < kBatches; ++batch) {
    e2e::Fixture f;
    f.Write("jury/verseny.dat", e2e::TaskList("SHUNT", "5", 20));
    f.Write("cont/SHUNT.exe", "");
    std::vector<Case> cases;
    for (int k = 0; k < 20; ++k) {
      const int seed = batch * 20 + k + 1;
      shunting::SplitMix64 rng(static_cast<uint64_t>(seed));
      Case c;
      c.cars = RandomTrain(rng, seed);
      std::vector<int8_t> values(c.cars.size() + 1);
      for (size_t i = 0; i < c.cars.size(); ++i)
        values[i + 1] = static_cast<int8_t>(c.cars[i]);
      const int32_t n = static_cast<int32_t>(c.cars.size());
      Moves solved;
      const bool solvable = shunting::Solve(values.data(), n, &solved);
      Moves answer = Answer(rng, values, solvable, solved, seed % kAnswerKinds);
      const bool last_end = rng.Between(0, 3) != 0;
      c.jury_input = TrainText(c.cars, "\r\n");
      c.jury_answer = shunting::AnswerText(values.data(), n);
      c.input_lf = TrainText(c.cars, "\n");
      c.answer_lf = solvable ? Lines(solved, "\n", true) : "NEM\n";
      c.output = Lines(answer, "\r\n", last_end);
      c.output_lf = Lines(answer, "\n", last_end);
      const std::string s(1, e2e::kSuffixes[k]);
      f.Write("jury/SHUNT.be" + s, c.jury_input);
      f.Write("jury/SHUNT.ki" + s, c.jury_answer);
      f.Write("cont/SHUNT.ki" + s, c.output);
      f.Write("cont/SHUNT.st" + s, e2e::TimeFile(1));
      cases.push_back(c);
    }
    e2e::Run graded = f.GradeInProcess();
    ASSERT_EQ(graded.status, 0);
    const std::string result = f.Read("cont/SHUNT.grd");
    if (batch == 0) {
      // The built program, run as a jury runs it, grades the same.
      ASSERT_EQ(f.Grade().status, 0);
      ASSERT_EQ(f.Read("cont/SHUNT.grd"), result);
    }
    std::vector<std::string> messages = Messages(result, 20);
    ASSERT_EQ(messages.size(), 20u) << result;

    for (int k = 0; k < 20; ++k) {
      const Case& c = cases[k];
      const std::string want = Utf8(messages[k]);
      ++seen[want];
      SCOPED_TRACE("batch " + std::to_string(batch) + ", test " +
                   std::to_string(k + 1) + ", answer \"" +
                   e2e::ReplaceAll(c.output.substr(0, 60), "\r\n", " ") +
                   "\", want " + want);
      const std::string dir = "p" + std::to_string(k);
      f.Write(dir + "/in", c.input_lf);
      f.Write(dir + "/ans", c.answer_lf);
      f.Write(dir + "/out", c.output);
      f.Write(dir + "/out_lf", c.output_lf);
      f.MakeDir(dir + "/fb");
      const bool right = want == judges_test::kCorrect;

      ProgramRun kattis =
          RunProgram(f, SHUNT_KATTIS_BINARY,
                     {dir + "/in", dir + "/ans", dir + "/fb"}, dir + "/out");
      EXPECT_EQ(kattis.status, right ? 42 : 43);
      EXPECT_EQ(f.Read(dir + "/fb/judgemessage.txt"), want + "\n");
      ProgramRun cms = RunProgram(f, SHUNT_CMS_BINARY,
                                  {dir + "/in", dir + "/ans", dir + "/out"});
      EXPECT_EQ(cms.out, right ? "1.0\n" : "0.0\n");
      EXPECT_EQ(cms.err, want + "\n");
      ProgramRun polygon = RunProgram(
          f, SHUNT_POLYGON_BINARY, {dir + "/in", dir + "/out", dir + "/ans"});
      EXPECT_EQ(polygon.status, right ? 0 : 1);
      EXPECT_EQ(polygon.err, (right ? "ok " : "wrong answer ") + want + "\n");

      // The same answer with LF line ends, through the core in-process.
      std::FILE* lf = std::fopen(f.Path(dir + "/out_lf").c_str(), "rb");
      ASSERT_NE(lf, nullptr);
      judges::Verdict verdict =
          judges::Judge(f.Path(dir + "/in"), f.Path(dir + "/ans"), lf);
      std::fclose(lf);
      EXPECT_EQ(verdict.message, want);
    }
  }
  // The answers reached every verdict the check can give.
  for (const char* verdict :
       {judges_test::kCorrect, judges_test::kWrongSolution,
        judges_test::kInvalidStep, judges_test::kInvalidOperation,
        judges_test::kOrderError, judges_test::kIncomplete})
    EXPECT_GT(seen[verdict], 0) << verdict;
}

}  // namespace
