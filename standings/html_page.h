// The standings as one self-contained HTML page: a title and when it was
// made; the standings table, each name linking to that contestant's
// section; per task the contestant x test grid, each cell a short code
// and the measured time, coloured by the credit, else by how the run ended
// (a crash or a limit is never a wrong answer's colour), else by the
// grading program's verdict, with the whole message in its title; each
// test's pass rate; and per contestant every test's verdict, message,
// outcome, time and output size. Styles are inline; nothing is fetched,
// and the page's own policy forbids fetching, so it opens the same
// offline, from a mail or from a USB stick. Laid out for a laptop screen
// (20 tests in 1366 pixels) and for print.
#ifndef STANDINGS_HTML_PAGE_H_
#define STANDINGS_HTML_PAGE_H_

#include <string>
#include <string_view>

#include "standings/contest.h"

namespace standings {

// What the page says of itself: its title and when it was made.
struct PageInfo {
  std::string title = "Standings";  // UTF-8
  std::string made;                 // shown as it is; empty: not shown
};

std::string FormatHtml(const Contest& contest, const PageInfo& page);

// text with &, <, >, " and ' as character references, line feeds as
// "&#10;" (for attributes), and control characters shown as \xNN.
std::string HtmlEscape(std::string_view utf8);

// The verdict class a test's cell is coloured by: "pass", "partial",
// "wrong", "time", "no-output", "no-program", "jury-error" or
// "not-judged".
const char* VerdictClass(const Task& task, const ParsedResult& result,
                         int test);

}  // namespace standings

#endif  // STANDINGS_HTML_PAGE_H_
