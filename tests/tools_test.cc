// The jury tools: the solver against an exhaustive search and against the
// grading program itself, shunt-verify on planted faults, shunt-gen's
// kinds, and the whole workflow from generated inputs to a graded run.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cstdint>
#include <memory>
#include <set>
#include <string>
#include <vector>

#include "grading/text_reader.h"
#include "tests/e2e.h"
#include "tests/reference_replay.h"
#include "tests/verdicts.h"
#include "tools/solver.h"
#include "tools/train_generator.h"

namespace {

using e2e::Crlf;

constexpr char kSuffixes[] = "123456789abcdefghijk";

// What one run of a jury tool left.
struct ToolRun {
  int status = -1;  // -1 when it did not exit normally
  std::string out;
  std::string err;
};

// Runs program with args from the fixture's root, standard input from
// stdin_path, and collects both outputs.
ToolRun RunTool(const e2e::Fixture& f, const std::string& program,
                const std::vector<std::string>& args,
                const std::string& stdin_path = "/dev/null") {
  const std::string out_path = f.Path(".tool-out"),
                    err_path = f.Path(".tool-err");
  pid_t pid = fork();
  if (pid == 0) {
    int in = open(stdin_path.c_str(), O_RDONLY);
    int out = open(out_path.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0666);
    int err = open(err_path.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0666);
    if (in < 0 || out < 0 || err < 0 || chdir(f.root().c_str()) != 0)
      _exit(127);
    dup2(in, 0);
    dup2(out, 1);
    dup2(err, 2);
    std::vector<char*> argv{const_cast<char*>(program.c_str())};
    for (const std::string& a : args)
      argv.push_back(const_cast<char*>(a.c_str()));
    argv.push_back(nullptr);
    execv(program.c_str(), argv.data());
    _exit(127);
  }
  ToolRun run;
  int status = 0;
  if (pid > 0 && waitpid(pid, &status, 0) == pid && WIFEXITED(status))
    run.status = WEXITSTATUS(status);
  run.out = f.Read(".tool-out");
  run.err = f.Read(".tool-err");
  return run;
}

std::string Input(const std::vector<int>& cars) {
  return shunting::TrainInputText(cars);
}

// The cars as the check stores them, indexed from 1.
std::unique_ptr<shunting::Train> TrainOf(const std::vector<int>& cars) {
  auto train = std::make_unique<shunting::Train>();
  shunting::ToTrain(cars, train.get());
  return train;
}

std::string Answer(const std::vector<int>& cars) {
  auto train = TrainOf(cars);
  return shunting::AnswerText(train->values, train->n);
}

// The reference for the reasoning behind the solver: every state reachable
// by moves that are possible and keep the outgoing train in order, searched
// depth first; true when a state with every car out is among them. A state
// says where each car is (0 still incoming, 1..3 on that side track, 4 out)
// and which car went out last. A track lets its cars go in the order they
// came, so its front car is its earliest car still on it.
bool ReferenceShuntable(const std::vector<int>& cars) {
  constexpr int kMaxLength = 6;
  constexpr int kPlaceCodes = 15625;  // 5 places to the power kMaxLength
  const int n = static_cast<int>(cars.size());
  if (n > kMaxLength) {
    ADD_FAILURE() << "the search takes at most " << kMaxLength << " cars";
    return false;
  }
  auto encode = [n](const int* place, int last) {
    int code = 0;
    for (int i = 0; i < n; ++i) code = code * 5 + place[i];
    return code * (kMaxLength + 1) + last;  // last: 1 + the car's index, or 0
  };
  // Seen states, marked with the number of the search, so that no search
  // has to clear them.
  static std::vector<uint32_t> seen(kPlaceCodes * (kMaxLength + 1));
  static uint32_t search = 0;
  ++search;
  struct State {
    int place[kMaxLength];
    int last;
  };
  std::vector<State> stack(1, State{{}, 0});
  seen[encode(stack[0].place, 0)] = search;
  while (!stack.empty()) {
    State s = stack.back();
    stack.pop_back();
    int next = 0;
    while (next < n && s.place[next] != 0) ++next;
    bool all_out = true;
    for (int i = 0; i < n; ++i) all_out = all_out && s.place[i] == 4;
    if (all_out) return true;
    const int last_out = s.last == 0 ? 0 : cars[s.last - 1];
    for (int t = 1; t <= 3; ++t) {
      State m = s;
      if (next < n) {  // B: the next incoming car onto track t
        m.place[next] = t;
        int code = encode(m.place, m.last);
        if (seen[code] != search) {
          seen[code] = search;
          stack.push_back(m);
        }
        m = s;
      }
      int front = 0;  // K: track t's front car out, if not below the last
      while (front < n && s.place[front] != t) ++front;
      if (front < n && cars[front] >= last_out) {
        m.place[front] = 4;
        m.last = front + 1;
        int code = encode(m.place, m.last);
        if (seen[code] != search) {
          seen[code] = search;
          stack.push_back(m);
        }
      }
    }
  }
  return false;
}

// True when the moves shunt the cars, by the reference replay.
bool Shunts(const std::vector<int>& cars,
            const std::vector<std::string>& moves) {
  return reference::ReplayVerdict(cars, moves) == verdicts::kCorrect;
}

std::string Show(const std::vector<int>& cars) {
  std::string text;
  for (int v : cars) text += std::to_string(v) + " ";
  return text;
}

// Every train of up to 5 cars over -1..3 (a negative car, duplicates, four
// falling cars) and every one of 6 cars over 0..3, where the choice of
// track starts to matter.
TEST(Solver, AgreesWithAnExhaustiveSearchOnEverySmallTrain) {
  struct {
    int lo, hi, min_len, max_len;
  } ranges[] = {{-1, 3, 0, 5}, {0, 3, 6, 6}};
  int solvable = 0, unsolvable = 0;
  for (const auto& r : ranges) {
    const int base = r.hi - r.lo + 1;
    for (int len = r.min_len; len <= r.max_len; ++len) {
      std::vector<int> digits(len, 0);
      for (;;) {
        std::vector<int> cars;
        for (int d : digits) cars.push_back(r.lo + d);
        auto train = TrainOf(cars);
        std::vector<std::string> moves;
        bool found = shunting::Solve(train->values, train->n, &moves);
        ASSERT_EQ(found, ReferenceShuntable(cars)) << "cars " << Show(cars);
        if (found) {
          ASSERT_TRUE(Shunts(cars, moves)) << "cars " << Show(cars);
          ++solvable;
        } else {
          ++unsolvable;
        }
        int i = 0;
        while (i < len && ++digits[i] == base) digits[i++] = 0;
        if (i == len) break;
      }
    }
  }
  // Both answers must have been met many times for the search to mean much.
  EXPECT_GT(solvable, 1000);
  EXPECT_GT(unsolvable, 1000);
}

// A train of n cars of a kind and a range of values picked at random:
// solvable, spoiled by one fault or drawn freely, over ranges with negative
// cars, few values or a single one; about half of them can be shunted.
std::vector<int> RandomTrain(shunting::SplitMix64& rng, int n) {
  static const int kRanges[][2] = {{0, 3}, {0, 127}, {-128, 127}, {0, 0}};
  static const shunting::TrainKind kKinds[] = {shunting::TrainKind::kSolvable,
                                               shunting::TrainKind::kUnsolvable,
                                               shunting::TrainKind::kRandom};
  const auto& range = kRanges[rng.Below(4)];
  shunting::TrainOptions o{
      .n = n, .kind = kKinds[rng.Below(3)], .min = range[0], .max = range[1]};
  if (o.kind == shunting::TrainKind::kSolvable) o.min = 0;
  if (!shunting::TrainProblem(o).empty()) o.kind = shunting::TrainKind::kRandom;
  return shunting::GenerateTrain(rng, o);
}

// The longest strictly falling subsequence, by the plain quadratic method.
int ReferenceLongestFall(const std::vector<int>& cars) {
  std::vector<int> best(cars.size(), 1);
  int longest = 0;
  for (size_t i = 0; i < cars.size(); ++i) {
    for (size_t j = 0; j < i; ++j)
      if (cars[j] > cars[i]) best[i] = std::max(best[i], best[j] + 1);
    longest = std::max(longest, best[i]);
  }
  return longest;
}

// On long trains an exhaustive search is out of reach; the number of
// non-decreasing runs a train needs is its longest strictly falling
// subsequence, so three tracks suffice exactly when that is at most 3.
TEST(Solver, NeedsThreeTracksExactlyWhenNoFourCarsFallOnLongTrains) {
  shunting::SplitMix64 rng(20240611);
  int solvable = 0;
  for (int round = 0; round < 80; ++round) {
    std::vector<int> cars = RandomTrain(rng, rng.Between(1, 1000));
    bool expected = ReferenceLongestFall(cars) <= 3;
    for (int v : cars) expected = expected && v >= 0;
    auto train = TrainOf(cars);
    std::vector<std::string> moves;
    ASSERT_EQ(shunting::Solve(train->values, train->n, &moves), expected)
        << "cars " << Show(cars);
    if (expected) {
      ASSERT_TRUE(Shunts(cars, moves)) << "cars " << Show(cars);
      ++solvable;
    }
  }
  EXPECT_GT(solvable, 10);
  EXPECT_LT(solvable, 70);
}

// Lays out one graded batch: every test's input and expected output in
// jury/, the same answer as the contestant's output, and checks that the
// grading program judges every test "HELYES".
void ExpectAllCorrect(e2e::Fixture& f,
                      const std::vector<std::string>& answers) {
  const int n = static_cast<int>(answers.size());
  f.Write("jury/verseny.dat", e2e::TaskList("SHUNT", "5", n));
  f.Write("cont/SHUNT.exe", "");
  std::vector<e2e::Graded> graded;
  for (int t = 1; t <= n; ++t) {
    const char s = kSuffixes[t - 1];
    f.Write(std::string("cont/SHUNT.st") + s, e2e::TimeFile(0));
    f.Write(std::string("cont/SHUNT.ki") + s, answers[t - 1]);
    graded.push_back({"HELYES", 0});
  }
  e2e::Run run = f.Grade();
  EXPECT_EQ(run.status, 0);
  EXPECT_EQ(run.out, "");
  EXPECT_EQ(f.Read("cont/SHUNT.grd"), e2e::OneRowResult(graded));
}

TEST(SolverEndToEnd, TheGradingProgramAcceptsEveryAnswer) {
  // Inputs the grading program reads in its own way, then random trains.
  std::vector<std::string> inputs = {
      "0\r\n",
      "-5\r\n7 3 1 0\r\n",    // a negative count: no car
      "4\n4 3 2 1\n",         // one line: every car reads as 0
      "3\r\n300 44 $2C\r\n",  // 300 keeps its low 8 bits, 44
      "5\r\n3 1\r\n",         // the missing cars read as 0
      "3 more text\r\n\r\n\r\n2\r\n1\r\n0\r\n",  // falls, but on 3 tracks
      "4\r\n3 2 1 0\r\n",                        // four falling cars: no list
      "2\r\n200 1\r\n",                          // 200 is -56
  };
  {
    // The longest trains, and 0..127 three times (three tracks, just) and
    // four times (four cars fall: 127, 126, 125, 124).
    std::vector<int> all_equal(1000, 7), rising, thrice, four_times;
    for (int i = 0; i < 1000; ++i) rising.push_back(i * 128 / 1000);
    for (int pass = 0; pass < 4; ++pass)
      for (int v = 0; v < 128; ++v) {
        if (pass < 3) thrice.push_back(v);
        four_times.push_back(v);
      }
    inputs.push_back(Input(all_equal));
    inputs.push_back(Input(rising));
    inputs.push_back(Input(thrice));
    inputs.push_back(Input(four_times));
  }
  shunting::SplitMix64 rng(7);
  while (inputs.size() < 40)
    inputs.push_back(Input(RandomTrain(rng, rng.Between(0, 1000))));

  int moves_answers = 0;
  for (size_t batch = 0; batch < inputs.size(); batch += 20) {
    e2e::Fixture f;
    std::vector<std::string> answers;
    for (size_t i = batch; i < batch + 20 && i < inputs.size(); ++i) {
      const char s = kSuffixes[i - batch];
      const std::string be = std::string("jury/SHUNT.be") + s;
      f.Write(be, inputs[i]);
      ToolRun solve = RunTool(f, SHUNT_SOLVE_BINARY, {be});
      ASSERT_EQ(solve.status, 0) << inputs[i] << solve.err;
      ASSERT_EQ(solve.err, "");
      f.Write(std::string("jury/SHUNT.ki") + s, solve.out);
      answers.push_back(solve.out);
      if (solve.out != "NEM\r\n") ++moves_answers;
    }
    ExpectAllCorrect(f, answers);
  }
  EXPECT_GT(moves_answers, 15);
}

TEST(ShuntSolve, ReadsTheTrainAsTheGradingProgramDoes) {
  e2e::Fixture f;
  f.Write("jury/Shunt.BE1", "3\r\n3 1 2\r\n");
  const std::string answer = Crlf({"B1", "B2", "B2", "K2", "K2", "K1"});
  // The name is found ignoring letter case, as the grading program finds it.
  ToolRun by_name = RunTool(f, SHUNT_SOLVE_BINARY, {"jury/SHUNT.be1"});
  EXPECT_EQ(by_name.status, 0);
  EXPECT_EQ(by_name.out, answer);
  EXPECT_EQ(by_name.err, "");
  ToolRun piped = RunTool(f, SHUNT_SOLVE_BINARY, {}, f.Path("jury/Shunt.BE1"));
  EXPECT_EQ(piped.status, 0);
  EXPECT_EQ(piped.out, answer);
  ToolRun dash =
      RunTool(f, SHUNT_SOLVE_BINARY, {"-"}, f.Path("jury/Shunt.BE1"));
  EXPECT_EQ(dash.out, answer);

  f.Write("jury/nem.be1", "4\r\n3 2 1 0\r\n");
  ToolRun nem = RunTool(f, SHUNT_SOLVE_BINARY, {"jury/nem.be1"});
  EXPECT_EQ(nem.status, 0);
  EXPECT_EQ(nem.out, "NEM\r\n");
}

TEST(ShuntSolve, RefusesWhatTheGradingProgramRefuses) {
  struct {
    const char* input;  // nullptr: no file
    std::vector<std::string> args;
    int status;
    const char* err;
  } cases[] = {
      {"1001\r\n",
       {"t.be1"},
       1,
       "shunt-solve: t.be1: 1001 cars, more than 1000\n"},
      {"3\r\n1 x 2\r\n",
       {"t.be1"},
       106,
       "shunt-solve: Runtime error 106 at reading t.be1\n"},
      {nullptr, {"t.be1"}, 1, "shunt-solve: t.be1: cannot be opened\n"},
      {nullptr, {"a", "b"}, 2, "usage: shunt-solve [FILE]\n"},
      {nullptr, {"--help"}, 2, "usage: shunt-solve [FILE]\n"},
  };
  for (const auto& c : cases) {
    e2e::Fixture f;
    if (c.input != nullptr) f.Write("t.be1", c.input);
    ToolRun run = RunTool(f, SHUNT_SOLVE_BINARY, c.args);
    EXPECT_EQ(run.status, c.status) << c.err;
    EXPECT_EQ(run.out, "") << c.err;
    EXPECT_EQ(run.err, c.err);
  }
}

// Reads a generated input back with the grading program's reader.
std::vector<int> ReadBack(e2e::Fixture& f, const std::string& bytes) {
  f.Write("jury/gen.be1", bytes);
  testlib::TextFile input;
  EXPECT_TRUE(testlib::OpenText(input, f.Path("jury/"), "gen.be1", false));
  auto train = std::make_unique<shunting::Train>();
  EXPECT_TRUE(shunting::ReadTrain(input, train.get()));
  testlib::SkipLine(input);
  EXPECT_TRUE(testlib::AtEnd(input)) << "more after the last car's line";
  return std::vector<int>(train->values + 1, train->values + 1 + train->n);
}

TEST(ShuntGen, WritesTrainsOfTheKindAsked) {
  struct {
    const char* kind;
    int n, lo, hi;
    bool distinct;
  } cases[] = {
      {"solvable", 1000, 0, 127, false},    {"solvable", 128, 0, 127, true},
      {"solvable", 0, 0, 127, false},       {"solvable", 30, 5, 5, false},
      {"unsolvable", 1000, 0, 127, false},  {"unsolvable", 128, 0, 127, true},
      {"unsolvable", 256, -128, 127, true}, {"unsolvable", 3, -5, 5, false},
      {"unsolvable", 2, -2, 0, true},       {"random", 500, -128, 127, false},
  };
  for (const auto& c : cases) {
    for (int seed = 1; seed <= 4; ++seed) {
      e2e::Fixture f;
      std::vector<std::string> args = {"--n",      std::to_string(c.n),
                                       "--seed",   std::to_string(seed),
                                       "--kind",   c.kind,
                                       "--min",    std::to_string(c.lo),
                                       "--max",    std::to_string(c.hi),
                                       "--answer", "answer"};
      if (c.distinct) args.push_back("--distinct");
      ToolRun run = RunTool(f, SHUNT_GEN_BINARY, args);
      const std::string what = std::string(c.kind) +
                               " n=" + std::to_string(c.n) + " seed " +
                               std::to_string(seed);
      ASSERT_EQ(run.status, 0) << what << run.err;
      std::vector<int> cars = ReadBack(f, run.out);
      ASSERT_EQ(static_cast<int>(cars.size()), c.n) << what;
      std::set<int> seen;
      for (int v : cars) {
        EXPECT_GE(v, c.lo) << what;
        EXPECT_LE(v, c.hi) << what;
        EXPECT_TRUE(seen.insert(v).second || !c.distinct) << what << " " << v;
      }
      const std::string answer = Answer(cars);
      const std::string kind = c.kind;
      if (kind == "solvable") {
        EXPECT_NE(answer, "NEM\r\n") << what;
      } else if (kind == "unsolvable") {
        EXPECT_EQ(answer, "NEM\r\n") << what;
      }
      EXPECT_EQ(f.Read("answer"), answer) << what;
    }
  }
}

TEST(ShuntGen, IsDeterministicPerSeedAndWritesTwentyCarsALine) {
  e2e::Fixture f;
  auto gen = [&](const char* seed) {
    return RunTool(f, SHUNT_GEN_BINARY, {"--n", "45", "--seed", seed}).out;
  };
  const std::string first = gen("7");
  EXPECT_EQ(gen("7"), first);
  EXPECT_NE(gen("8"), first);
  // "45", then lines of 20, 20 and 5 cars, each line ended with CR LF.
  std::vector<int> per_line;
  size_t at = 0;
  for (size_t end; (end = first.find("\r\n", at)) != std::string::npos;
       at = end + 2) {
    std::string line = first.substr(at, end - at);
    EXPECT_EQ(line.find('\n'), std::string::npos);
    per_line.push_back(
        static_cast<int>(std::count(line.begin(), line.end(), ' ')) + 1);
    if (per_line.size() == 1) {
      EXPECT_EQ(line, "45");
    }
  }
  EXPECT_EQ(at, first.size()) << "the last line has no line end";
  EXPECT_EQ(per_line, (std::vector<int>{1, 20, 20, 5}));

  ToolRun empty = RunTool(f, SHUNT_GEN_BINARY, {"--n", "0", "--answer", "a"});
  EXPECT_EQ(empty.out, "0\r\n");
  EXPECT_EQ(f.Read("a"), "");
}

TEST(ShuntGen, RejectsOptionsNoTrainCanMeet) {
  struct {
    std::vector<std::string> args;
    const char* problem;
  } cases[] = {
      {{}, "--n from 0 to 1000 is needed"},
      {{"--n", "1001"}, "--n above 1000"},
      {{"--n", "12x"}, "bad value 12x for --n"},
      {{"--n", "5", "--kind", "sorted"}, "bad value sorted for --kind"},
      {{"--n", "5", "--min", "6", "--max", "5"},
       "the values must lie in -128..127 with --min not above --max"},
      {{"--n", "5", "--max", "128"},
       "the values must lie in -128..127 with --min not above --max"},
      {{"--n", "7", "--min", "0", "--max", "5", "--distinct"},
       "--distinct needs at least N values between --min and --max"},
      {{"--n", "5", "--kind", "solvable", "--min", "-1"},
       "a solvable train has no value below 0: use --min 0 or more"},
      {{"--n", "3", "--kind", "unsolvable"},
       "every such train is solvable: an unsolvable one needs a value below "
       "0, or 4 cars and 4 values"},
      {{"--n", "9", "--kind", "unsolvable", "--max", "2"},
       "every such train is solvable: an unsolvable one needs a value below "
       "0, or 4 cars and 4 values"},
      {{"--n", "5", "--frob"}, "unknown option --frob"},
      {{"--n"}, "--n needs a value"},
      {{"--n", "5", "--per-line", "0"}, "bad value 0 for --per-line"},
  };
  e2e::Fixture f;
  for (const auto& c : cases) {
    ToolRun run = RunTool(f, SHUNT_GEN_BINARY, c.args);
    EXPECT_EQ(run.status, 2) << c.problem;
    EXPECT_EQ(run.out, "") << c.problem;
    EXPECT_EQ(run.err.substr(0, run.err.find('\n')),
              std::string("shunt-gen: ") + c.problem);
    EXPECT_NE(run.err.find("usage: shunt-gen"), std::string::npos);
  }
}

TEST(ShuntVerify, FindsEveryPlantedFault) {
  e2e::Fixture f;
  const std::string nem = "NEM\r\n";
  f.Write({
      {"jury/verseny.dat", e2e::TaskList("SHUNT", "5", 12)},
      {"jury/SHUNT.be1", "3\r\n3 1 2\r\n"},
      {"jury/SHUNT.ki1", Answer({3, 1, 2})},
      {"jury/SHUNT.be2", "4\r\n4 3 2 1\r\n"},
      {"jury/SHUNT.ki2", nem},
      {"jury/SHUNT.ki3", nem},           // no input
      {"jury/SHUNT.be4", "1\r\n5\r\n"},  // no expected output
      {"jury/SHUNT.be5", "2\r\n1 2\r\n"},
      {"jury/SHUNT.ki5", nem},
      {"jury/SHUNT.be6", "1\r\n-1\r\n"},
      {"jury/SHUNT.ki6", Crlf({"B1", "K1"})},
      {"jury/SHUNT.be7", "1001\r\n"},
      {"jury/SHUNT.ki7", nem},
      {"jury/SHUNT.be8", "3\r\n1 x 2\r\n"},
      {"jury/SHUNT.ki8", "B1\r\n"},
      {"jury/SHUNT.be9", "2\r\n2 1\r\n"},
      {"jury/SHUNT.ki9", Crlf({"B1", "B1", "K1", "K1"})},
      {"jury/shunt.BEa", "2\r\n1 1\r\n"},  // found ignoring letter case
      {"jury/Shunt.KiA", Answer({1, 1})},
      {"jury/SHUNT.beb", "1\r\n200\r\n"},  // 200 is -56
      {"jury/SHUNT.kib", "nem\r\n"},
      {"jury/SHUNT.bec", "4\n4 3 2 1\n"},  // reads as four cars of 0
      {"jury/SHUNT.kic", nem},
  });
  ToolRun run = RunTool(f, SHUNT_VERIFY_BINARY, {"jury", "SHUNT"});
  EXPECT_EQ(run.status, 1);
  EXPECT_EQ(run.err, "");
  EXPECT_EQ(run.out,
            "SHUNT.be3: missing or unreadable\n"
            "SHUNT.ki4: missing or unreadable\n"
            "SHUNT.ki5: \"NEM\", but the train can be shunted\n"
            "SHUNT.ki6: first line \"B1\" asks for moves, but no move list "
            "can shunt the train\n"
            "SHUNT.be7: 1001 cars, more than 1000\n"
            "SHUNT.be8: stops the grading program: Runtime error 106 at "
            "reading jury/SHUNT.be8\n"
            "SHUNT.ki9: warning: its moves are judged \"HIBA: Sorrendi hiba\"\n"
            "SHUNT.kib: first line \"nem\" asks for moves, but no move list "
            "can shunt the train\n"
            "SHUNT.kic: \"NEM\", but the train can be shunted\n");
}

TEST(ShuntVerify, ChecksTheTaskListAsTheGradingProgramReadsIt) {
  const std::string one_test = "3\r\n3 1 2\r\n";
  struct {
    std::string list;  // empty: no verseny.dat
    std::string task;
    int status;
    std::string out;
  } cases[] = {
      {"", "SHUNT", 1, "verseny.dat: missing or unreadable\n"},
      {e2e::TaskList("OTHER", "5", 1), "SHUNT", 1,
       "verseny.dat: no entry for task SHUNT\n"},
      {e2e::TaskList("SHUNT", "5", 21), "shunt", 1,
       "verseny.dat: SHUNT lists 21 tests, more than 20\n"},
      {e2e::TaskList("SHUNT", "5", 1, 6), "SHUNT", 1,
       "verseny.dat: SHUNT lists 6 rows, more than 5\n"},
      {e2e::TaskList("SHUNT", "5", 1, 0), "SHUNT", 1,
       "verseny.dat: SHUNT lists no row, so no verdict would be written\n"},
      {e2e::TaskList("SHUNT", "5", 0), "SHUNT", 1,
       "verseny.dat: SHUNT lists no test\n"},
      {e2e::TaskList("SHUNT", "5,0", 1), "SHUNT", 1,
       "verseny.dat: stops the grading program: Runtime error 106 at "
       "reading jury/verseny.dat\n"},
      // The entry's own spelling names the files; they are found anyway.
      {e2e::TaskList("Shunt", "5", 1), "shunt", 0,
       "Shunt: test set consistent (1 test)\n"},
      // A later entry written in lower case no longer matches.
      {"2\r\nshunt\r\n5\r\n1\r\n1\r\n1\r\nshunt\r\n5\r\n21\r\n1\r\n", "SHUNT",
       0, "shunt: test set consistent (1 test)\n"},
  };
  for (const auto& c : cases) {
    e2e::Fixture f;
    if (!c.list.empty()) f.Write("jury/verseny.dat", c.list);
    f.Write("jury/SHUNT.be1", one_test);
    f.Write("jury/SHUNT.ki1", Answer({3, 1, 2}));
    ToolRun run = RunTool(f, SHUNT_VERIFY_BINARY, {"jury/", c.task});
    EXPECT_EQ(run.status, c.status) << c.out;
    EXPECT_EQ(run.out, c.out);
  }
}

TEST(ShuntVerify, AWrongModelAnswerIsOnlyAWarning) {
  e2e::Fixture f;
  f.Write({{"jury/verseny.dat", e2e::TaskList("SHUNT", "5", 2)},
           {"jury/SHUNT.be1", "2\r\n1 2\r\n"},
           {"jury/SHUNT.ki1", "B4\r\n"},
           {"jury/SHUNT.be2", "0\r\n"},
           {"jury/SHUNT.ki2", ""}});
  ToolRun run = RunTool(f, SHUNT_VERIFY_BINARY, {"jury", "SHUNT"});
  EXPECT_EQ(run.status, 0);
  EXPECT_EQ(run.out,
            "SHUNT.ki1: warning: its moves are judged \"HIBA: Hib\\xA0s "
            "l\\x82p\\x82s\"\n"
            "SHUNT: test set consistent (2 tests)\n");
}

TEST(ShuntVerify, RejectsAWrongCall) {
  e2e::Fixture f;
  for (const auto& args : std::vector<std::vector<std::string>>{
           {}, {"jury"}, {"jury", "SHUNT", "x"}, {"", "SHUNT"}}) {
    ToolRun run = RunTool(f, SHUNT_VERIFY_BINARY, args);
    EXPECT_EQ(run.status, 2);
    EXPECT_EQ(run.out, "");
    EXPECT_EQ(run.err.substr(0, run.err.find('\n')),
              "usage: shunt-verify DIR TASK");
  }
}

TEST(ShuntVerify, PassesTheDemoContest) {
  e2e::Fixture f;
  ToolRun run =
      RunTool(f, SHUNT_VERIFY_BINARY, {SHUNT_SOURCE_DIR "/demo/jury", "SHUNT"});
  EXPECT_EQ(run.status, 0) << run.out;
  EXPECT_EQ(run.out.rfind("SHUNT: test set consistent (", 0), 0u) << run.out;
  EXPECT_EQ(std::count(run.out.begin(), run.out.end(), '\n'), 1) << run.out;
}

// The jury's whole workflow: generate inputs with their answers, verify the
// set, grade a contestant who hands in exactly those answers.
TEST(JuryWorkflow, GeneratedTestsVerifyAndGradeCorrect) {
  e2e::Fixture f;
  const char* kinds[] = {"solvable", "unsolvable", "random"};
  std::vector<std::string> answers;
  for (int t = 1; t <= 20; ++t) {
    const char s = kSuffixes[t - 1];
    const std::string ki = std::string("jury/SHUNT.ki") + s;
    ToolRun gen = RunTool(
        f, SHUNT_GEN_BINARY,
        {"--n", std::to_string(t * 50), "--seed", std::to_string(t), "--kind",
         kinds[t % 3], "--max", t % 2 ? "127" : "10", "--answer", ki});
    ASSERT_EQ(gen.status, 0) << gen.err;
    f.Write(std::string("jury/SHUNT.be") + s, gen.out);
    answers.push_back(f.Read(ki));
  }
  f.Write("jury/verseny.dat", e2e::TaskList("SHUNT", "5", 20));
  ToolRun verify = RunTool(f, SHUNT_VERIFY_BINARY, {"jury", "SHUNT"});
  EXPECT_EQ(verify.status, 0);
  EXPECT_EQ(verify.out, "SHUNT: test set consistent (20 tests)\n");
  ExpectAllCorrect(f, answers);
}

}  // namespace
