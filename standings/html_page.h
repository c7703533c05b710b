// The standings as one self-contained HTML page: the standings table and,
// per task, the contestant x test grid coloured by verdict, each cell with
// its message in UTF-8 (shown, and in the title with the run time), and
// each test's pass rate. Styles are inline; nothing is fetched, and the
// page's own policy forbids fetching, so it opens the same offline, from a
// mail or from a USB stick. Laid out for a laptop screen and for print.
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
