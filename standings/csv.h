// The standings as CSV: one row per contestant, UTF-8, quoted as RFC 4180
// quotes (a field holding a comma, a quote, CR or LF between double
// quotes, quotes doubled), CR LF after every record.
#ifndef STANDINGS_CSV_H_
#define STANDINGS_CSV_H_

#include <string>
#include <string_view>

#include "standings/contest.h"

namespace standings {

// A header record (rank, contestant, each task's name, total), then one
// record per contestant in standings order; a task without a whole result
// holds "no result" or "damaged result" in place of its score.
std::string FormatCsv(const Contest& contest);

// A header record (contestant, task, test, points, message, outcome,
// milliseconds), then one record per contestant and test (see TestLine): a
// message of several rows holds one line a row, quoted.
std::string FormatTestsCsv(const Contest& contest);

// One field, quoted when it must be.
std::string CsvField(std::string_view text);

}  // namespace standings

#endif  // STANDINGS_CSV_H_
