// The page's two judgements of its own: which colour a test's cell takes,
// and that nothing from outside reaches the page as markup.
#include "standings/html_page.h"

#include <gtest/gtest.h>

#include <string>

#include "standings/result_parser.h"
#include "tests/support/e2e.h"

namespace standings {
namespace {

// A result of one test in two rows: points and messages of row 1 and 2.
ParsedResult OneTest(int16_t p1, const std::string& m1, int16_t p2,
                     const std::string& m2) {
  ParsedResult r;
  std::string problem;
  const std::string bytes =
      e2e::Crlf({"  " + std::to_string(p1), "  " + std::to_string(p2),
                 " 1.1 " + m1, " 1.2 " + m2, "1 "});
  EXPECT_TRUE(ParseResult(bytes, 2, 1, &r, &problem)) << problem;
  return r;
}

// A task of one test in two rows with the given listed values.
Task TwoRowTask(int16_t v1, int16_t v2) {
  Task task;
  task.name = "SHUNT";
  task.tests = 1;
  task.rows = 2;
  task.values = {v1, v2};
  return task;
}

TEST(HtmlPage, VerdictClass) {
  struct Case {
    int16_t p1;
    std::string m1;
    int16_t p2;
    std::string m2;
    int16_t v1, v2;  // the listed values of rows 1 and 2
    const char* cls;
  };
  const Case cases[] = {
      {1, "HELYES", 1, "HELYES", 1, 1, "pass"},
      // Points in some rows but not all: partial, never passed.
      {1, "HELYES", 0, "", 1, 1, "partial"},
      {0, "", 1, "HELYES", 1, 1, "partial"},
      {1, "HELYES", 0, "HIBA: Sorrendi hiba", 1, 3, "partial"},
      // A row listed at 0 does not count for the test...
      {1, "HELYES", 0, "", 1, 0, "pass"},
      {0, "", 1, "HELYES", 0, 2, "pass"},
      // ...unless no row counts: then every row does.
      {1, "HELYES", 0, "", 0, 0, "partial"},
      {1, "HELYES", 2, "HELYES", 0, 0, "pass"},
      // A point in a row that does not count is still some credit.
      {0, "", 1, "HELYES", 1, 0, "partial"},
      {0, "HIBA: Sorrendi hiba", 0, "", 1, 1, "wrong"},
      {0, "HIBA: Id\xF5limit t\xFAll\xE9p\xE9s", 0, "", 1, 1, "time"},
      {0, "HIBA: Nincs output \xE1llom\xE1ny", 0, "", 1, 1, "no-output"},
      {0, "HIBA: nincs EXE \xE1llom\xE1ny!", 0, "", 1, 1, "no-program"},
      {0, "TEST ERROR: Test input not found", 0, "", 1, 1, "jury-error"},
      {0, "", 0, "HIBA: Sorrendi hiba", 1, 1, "wrong"},  // the first message
      {0, "", 0, "", 1, 1, "not-judged"},
      // No point: not passed, whatever it says.
      {0, "HELYES", 0, "", 1, 1, "wrong"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.m1 + " / " + c.m2 + " values " + std::to_string(c.v1) + " " +
                 std::to_string(c.v2));
    EXPECT_STREQ(VerdictClass(TwoRowTask(c.v1, c.v2),
                              OneTest(c.p1, c.m1, c.p2, c.m2), 1),
                 c.cls);
  }
}

TEST(HtmlPage, EscapesEverything) {
  EXPECT_EQ(HtmlEscape("<a href=\"x\">'&'</a>"),
            "&lt;a href=&quot;x&quot;&gt;&#39;&amp;&#39;&lt;/a&gt;");
  EXPECT_EQ(HtmlEscape("two\nlines\x1b[0m"), "two&#10;lines\\x1B[0m");
  EXPECT_EQ(HtmlEscape("b\xC3\xA9la"), "b\xC3\xA9la");
}

}  // namespace
}  // namespace standings
