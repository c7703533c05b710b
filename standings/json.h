// The standings as JSON, for other programs. One object:
//   {"tasks": [{"name", "tests", "rows", "values": [[...] per row],
//               "max_score"}],
//    "contestants": [{"rank", "name", "dir", "total",
//                     "results": [{"task", "status", "file", "score",
//                                  "tests": [{"test", "credit",
//                                             "points": [per row],
//                                             "messages": [per row],
//                                             "run_time", "run"}]}]}]}
// contestants in standings order; status is "ok", "no result" or "damaged
// result". Every result lists its tests with how each run ended ("run",
// see RunJson); only "ok" has credit ("full", "partial" or "none"),
// points, messages and run_time (the ticks the result file holds). Strings
// are UTF-8 (messages through the code page table, names as NameToUtf8
// shows them), so the output is valid JSON for any directory name.
#ifndef STANDINGS_JSON_H_
#define STANDINGS_JSON_H_

#include <string>
#include <string_view>

#include "standings/contest.h"

namespace standings {

// The whole object, ended by a line feed.
std::string FormatJson(const Contest& contest);

// How a test's run ended: {"outcome" (one of OutcomeWord's words),
// "status", "exit_code", "signal", "cpu_seconds", "milliseconds",
// "output_bytes", "limit" (the runner's word), "reason" (why it could not
// start)}, null where unknown.
std::string RunJson(const TestRun& run);

// utf8 as a JSON string, quotes included.
std::string JsonString(std::string_view utf8);

}  // namespace standings

#endif  // STANDINGS_JSON_H_
