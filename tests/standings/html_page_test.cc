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

TEST(HtmlPage, VerdictClass) {
  struct Case {
    int16_t p1;
    std::string m1;
    int16_t p2;
    std::string m2;
    const char* cls;
  };
  const Case cases[] = {
      {1, "HELYES", 0, "", "pass"},
      {0, "", 1, "HELYES", "pass"},  // a point in any row passes
      {0, "HIBA: Sorrendi hiba", 0, "", "wrong"},
      {0, "HIBA: Id\xF5limit t\xFAll\xE9p\xE9s", 0, "", "time"},
      {0, "HIBA: Nincs output \xE1llom\xE1ny", 0, "", "no-output"},
      {0, "HIBA: nincs EXE \xE1llom\xE1ny!", 0, "", "no-program"},
      {0, "TEST ERROR: Test input not found", 0, "", "jury-error"},
      {0, "", 0, "HIBA: Sorrendi hiba", "wrong"},  // the first message
      {0, "", 0, "", "not-judged"},
      {0, "HELYES", 0, "", "wrong"},  // no point: not passed, whatever it says
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.m1 + " / " + c.m2);
    EXPECT_STREQ(VerdictClass(OneTest(c.p1, c.m1, c.p2, c.m2), 1), c.cls);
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
