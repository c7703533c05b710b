// The standings as JSON, for other programs. One object:
//   {"tasks": [{"name", "tests", "rows", "values": [[...] per row],
//               "max_score"}],
//    "contestants": [{"rank", "name", "dir", "total",
//                     "results": [{"task", "status", "file", "score",
//                                  "tests": [{"test", "points": [per row],
//                                             "messages": [per row],
//                                             "run_time"}]}]}]}
// contestants in standings order; status is "ok", "no result" or "damaged
// result", and only "ok" has tests. Strings are UTF-8 (messages through the
// code page table).
#ifndef STANDINGS_JSON_H_
#define STANDINGS_JSON_H_

#include <string>
#include <string_view>

#include "standings/contest.h"

namespace standings {

// The whole object, ended by a line feed.
std::string FormatJson(const Contest& contest);

// utf8 as a JSON string, quotes included.
std::string JsonString(std::string_view utf8);

}  // namespace standings

#endif  // STANDINGS_JSON_H_
