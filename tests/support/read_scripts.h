// Tables of read scripts over real files, for the tests of the readers:
// each case's bytes in a file of its own, a script of reads run on it, and
// a failure that shows the bytes, the script and both results escaped.
#ifndef TESTS_SUPPORT_READ_SCRIPTS_H_
#define TESTS_SUPPORT_READ_SCRIPTS_H_

#include <gtest/gtest.h>

#include <cstddef>
#include <functional>
#include <span>
#include <string>

#include "grading/text_reader.h"
#include "tests/support/e2e.h"
#include "tests/support/files.h"

namespace read_scripts {

// The reader's block, as the tests count it: lines and tokens that cross
// it must read whole.
inline constexpr size_t kBlock = 64 * 1024;

// The DOS end mark, 0x1A, named so the tables need not split a literal to
// end its hex escape.
inline const std::string kEndMark = "\x1A";

struct Case {
  const char* what;
  std::string bytes;
  const char* ops;  // the script, in the letters of the test's runner
  std::string expected;
};

// Runs the script of the file and gives its results as one string.
using Runner = std::function<std::string(testlib::TextFile&, const char*)>;

// Writes each case's bytes to dir/caseN.txt of the fixture, opens it as a
// contestant's file or as the jury's, and checks what run makes of it.
inline void RunTable(e2e::Fixture& f, const std::string& dir, bool contestant,
                     std::span<const Case> cases, const Runner& run) {
  auto escape = [](const std::string& bytes) {
    return test_files::Escape(bytes, 120);
  };
  int n = 0;
  for (const Case& c : cases) {
    const std::string name = "case" + std::to_string(++n) + ".txt";
    f.Write(dir + name, c.bytes);
    testlib::TextFile file;
    ASSERT_TRUE(testlib::OpenText(file, f.Path(dir), name, contestant));
    const std::string got = run(file, c.ops);
    EXPECT_EQ(got, c.expected)
        << c.what << ": \"" << escape(c.bytes) << "\" ops " << c.ops
        << "\n got " << escape(got) << "\nwant " << escape(c.expected);
  }
}

}  // namespace read_scripts

#endif  // TESTS_SUPPORT_READ_SCRIPTS_H_
