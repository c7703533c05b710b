/*
 * Writes small contests into a fixture and supplies the results and file lists that tests compare
 * with afterwards. Times and file names are repeated between the layouts and the expected values,
 * so a change to one side needs the same change to the other.
 */
#include "tests/support/layouts.h"

#include <algorithm>

namespace e2e {

const char kOneCorrectResult[] = "  1\r\n 1.1 HELYES\r\n12 \r\n";

void OneCorrectTest(Fixture& f, const std::string& task) {
  // The jury's answer is a bare B1, not a full solution: it shows that the answer is not NEM, and
  // the contestant's moves are judged by what they do to the cars.
  f.Write(
      {{"jury/verseny.dat", TaskList(task, "5", 1)},
       {"jury/" + task + ".be1", "3\r\n3 1 2\r\n"},
       {"jury/" + task + ".ki1", "B1\r\n"},
       {"cont/" + task + ".exe", ""},
       {"cont/" + task + ".st1", TimeFile(12)},
       {"cont/" + task + ".ki1", Crlf({"B1", "B2", "B3", "K2", "K3", "K1"})}});
}

const std::vector<std::string> kTwoCorrectTestsFiles = {
    "SHUNT.exe", "SHUNT.ki1", "SHUNT.ki2", "SHUNT.st1", "SHUNT.st2"};

void TwoCorrectTests(Fixture& f) {
  f.Write({{"jury/SHUNT.be1", "3\r\n3 1 2\r\n"},
           {"jury/SHUNT.ki1", "B1\r\n"},
           {"jury/SHUNT.be2", "2\r\n2 1\r\n"},
           {"jury/SHUNT.ki2", "B1\r\n"},
           {"cont/SHUNT.exe", ""},
           {"cont/SHUNT.st1", TimeFile(12)},
           {"cont/SHUNT.st2", TimeFile(40)},
           {"cont/SHUNT.ki1", Crlf({"B1", "B2", "B3", "K2", "K3", "K1"})},
           {"cont/SHUNT.ki2", Crlf({"B1", "B2", "K2", "K1"})}});
}

const char kEarlierResult[] = "an earlier run's verdict\r\n";

std::vector<std::string> CorrectTests(Fixture& f, int tests, bool nem) {
  f.Write("jury/verseny.dat", TaskList("SHUNT", "5", tests));
  f.Write("cont/SHUNT.exe", "");
  for (int t = 0; t < tests; ++t) {
    // kSuffixes holds 20 characters, so tests may be at most 20; t = 9 gives 'a', the tenth test.
    const std::string s(1, kSuffixes[t]);
    f.Write("jury/SHUNT.be" + s, "3\r\n3 1 2\r\n");
    f.Write("jury/SHUNT.ki" + s, nem ? "NEM\r\n" : "B1\r\n");
    f.Write("cont/SHUNT.st" + s, TimeFile(7));
    f.Write("cont/SHUNT.ki" + s,
            nem ? "NEM\r\n" : Crlf({"B1", "B2", "B3", "K2", "K3", "K1"}));
  }
  // Listed before the earlier result is written, which keeps that file out of the returned names.
  std::vector<std::string> inputs = f.List("cont");
  f.Write("cont/SHUNT.grd", kEarlierResult);
  return inputs;
}

std::vector<std::string> WithEarlierResult(std::vector<std::string> names) {
  names.push_back("SHUNT.grd");
  std::sort(names.begin(), names.end());
  return names;
}

std::string CorrectTestsResult(int tests,
                               const std::vector<std::string>& messages) {
  std::vector<Graded> graded;
  for (int j = 1; j <= tests; ++j) {
    // A short list or an empty entry means correct: 3 tests with {"", "X"} give HELYES, X, HELYES.
    std::string message =
        j <= static_cast<int>(messages.size()) && !messages[j - 1].empty()
            ? messages[j - 1]
            : "HELYES";
    graded.push_back({message, 7});
  }
  return OneRowResult(graded);
}

// The child in processes::Run leaves with 126 when it cannot change user and 127 when it cannot
// execute the program.
bool CouldNotStart(const Run& run) {
  return run.status == 126 || run.status == 127;
}

}  // namespace e2e
