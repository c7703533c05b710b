// shunt-solve: writes the right answer to a test input, "NEM" or a move
// list, as the jury's expected output.
//
//   shunt-solve [FILE]     (no FILE, or "-": standard input)
//
// The input is read by the grading program's own text rules, so the
// answer is right for the train the grading program will see, even when
// the file is odd (lines ended by a line feed alone, missing numbers).
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <memory>
#include <optional>
#include <string>

#include "common/file_writes.h"
#include "common/program_info.h"
#include "common/stop_capture.h"
#include "grading/text_reader.h"
#include "tools/solver.h"

namespace {

constexpr char kUsage[] =
    "usage: shunt-solve [FILE]\n"
    "\n"
    "Writes the right answer to the test input FILE (or standard input,\n"
    "with no FILE or -) on standard output, as the jury's expected\n"
    "output: NEM when no list of moves sorts the train, else such a\n"
    "list, CR LF line ends. The input is read by the grading program's\n"
    "own reader. An input of more than 1000 cars exits with 1; one the\n"
    "grading program would stop on exits with that stop's status.\n";

int Fail(const std::string& text) {
  fprintf(stderr, "shunt-solve: %s\n", text.c_str());
  return 1;
}

int Solve(const std::string& arg) {
  testlib::TextFile input;
  std::string shown = arg;
  if (arg == "-") {
    input.fd = dup(0);
    input.path = shown = "standard input";
    if (input.fd < 0) return Fail("cannot read standard input");
  } else {
    size_t slash = arg.rfind('/');
    std::string dir =
        slash == std::string::npos ? "" : arg.substr(0, slash + 1);
    std::string name = slash == std::string::npos ? arg : arg.substr(slash + 1);
    if (!testlib::OpenText(input, dir, name, /*contestant=*/false))
      return Fail(arg + ": cannot be opened");
  }
  struct Read {
    bool fits;
    shunting::Train train;
  };
  auto read = std::make_unique<Read>();
  if (std::optional<common::Stop> stop =
          common::RunCapturingStopInto(read.get(), [&input](Read* r) {
            r->fits = shunting::ReadTrain(input, &r->train);
          })) {
    // The grading program would stop here too; its status says why.
    fprintf(stderr, "shunt-solve: %s\n", stop->line.c_str());
    return stop->status;
  }
  const shunting::Train* train = &read->train;
  if (!read->fits)
    return Fail(shown + ": " + std::to_string(train->n) +
                " cars, more than 1000");
  std::string answer = shunting::AnswerText(train->values, train->n);
  if (common::WriteAll(1, answer.data(), answer.size()) != 0)
    return Fail("cannot write the answer");
  return 0;
}

}  // namespace

int main(int argc, char** argv) {
  int answered = common::AnswerHelpOrVersion(argc, argv, "shunt-solve", kUsage);
  if (answered >= 0) return answered;
  if (argc > 2 || (argc == 2 && argv[1][0] == '-' && argv[1][1] != '\0')) {
    fprintf(stderr, "usage: shunt-solve [FILE]\n");
    return 2;
  }
  return Solve(argc == 2 ? argv[1] : "-");
}
