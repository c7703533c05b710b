/*
 * Lays out a small shunting contest, builds the result text expected from it, and links the built
 * program into its jury directory. LayOut and InstallProgram take the same dir, so one fixture can
 * hold several contests side by side.
 */
#include "tests/support/contests.h"

#include <sys/stat.h>
#include <unistd.h>

#include <stdexcept>

#include "tests/support/files.h"
#include "tests/support/layouts.h"

namespace contests {

namespace {
// One character for each test, so at most 20 tests: test 9 ends in 9, test 10 in a, test 20 in k.
constexpr char kSuffixes[] = "123456789abcdefghijk";
}  // namespace

std::string Moves() { return e2e::Crlf({"B1", "B2", "B3", "K2", "K3", "K1"}); }

std::vector<std::string> LayOut(e2e::Fixture& f, int tests, bool nem,
                                const std::string& dir) {
  const std::string base = dir.empty() ? "" : dir + "/";
  f.Write(base + "jury/verseny.dat", e2e::TaskList("SHUNT", "5", tests));
  f.Write(base + "cont/SHUNT.exe", "");
  for (int t = 0; t < tests; ++t) {
    const std::string s(1, kSuffixes[t]);
    f.Write(base + "jury/SHUNT.be" + s, "3\r\n3 1 2\r\n");
    f.Write(base + "jury/SHUNT.ki" + s, nem ? "NEM\r\n" : Moves());
    f.Write(base + "cont/SHUNT.st" + s, e2e::TimeFile(7));
    f.Write(base + "cont/SHUNT.ki" + s, nem ? "NEM\r\n" : Moves());
  }
  return f.List(base + "cont");
}

std::string Result(const std::vector<std::string>& messages) {
  return e2e::CorrectTestsResult(static_cast<int>(messages.size()), messages);
}

std::string AllRight(int tests) { return e2e::CorrectTestsResult(tests); }

std::string InstallProgram(e2e::Fixture& f, const std::string& dir) {
  const std::string program = f.Path("bin/shunt");
  // The program is copied once for each fixture; later calls for other directories only add links
  // to that copy.
  if (!f.Exists("bin/shunt")) {
    std::optional<std::string> bytes = test_files::ReadFile(SHUNT_BINARY);
    if (!bytes) throw std::runtime_error("cannot read " SHUNT_BINARY);
    f.Write("bin/shunt", *bytes);
    chmod(program.c_str(), 0755);
  }
  const std::string link =
      f.Path((dir.empty() ? "" : dir + "/") + "jury/SHUNT");
  // symlink fails on a name that exists, so an earlier link goes first. It makes no parents
  // either: dir/jury must be there already, as LayOut leaves it.
  unlink(link.c_str());
  if (symlink(program.c_str(), link.c_str()) != 0)
    throw std::runtime_error("cannot link " + link);
  return link;
}

std::vector<std::string> Names(const std::string& path) {
  return test_files::ListDir(path).value_or(std::vector<std::string>{});
}

}  // namespace contests
