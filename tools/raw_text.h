// What the text reader cannot tell about a file: how its lines really end,
// and which tokens it holds where. shunt-verify looks at these bytes only
// to explain what the reader makes of them; what the grading program reads
// always comes from the reader itself.
#ifndef TOOLS_RAW_TEXT_H_
#define TOOLS_RAW_TEXT_H_

#include <cstddef>
#include <optional>
#include <string>
#include <vector>

#include "grading/text_reader.h"

namespace verify {

// The bytes of the open descriptor fd from its start, at most limit of
// them, up to (not including) the first 0x1A, past which no read goes.
// nullopt when it cannot be read or holds more than limit bytes.
std::optional<std::string> ReadableBytes(int fd, size_t limit);

// How the lines of a text end, as an editor on Linux counts lines (one per
// line feed).
struct LineEnds {
  long lone_lf = 0;          // line feeds with no carriage return before them
  long crlf = 0;             // carriage return and line feed
  long first_lone_line = 0;  // the line ended by the first lone line feed
};
LineEnds CountLineEnds(const std::string& bytes);

// The line ends of the readable bytes of fd (as ReadableBytes takes them);
// nullopt when they cannot be read.
std::optional<LineEnds> ReadLineEnds(int fd, size_t limit);

// "lines end with line feeds alone" when no line ends with CR LF, else
// "line K ends with a line feed alone, others with CR LF".
std::string DescribeLineEnds(const LineEnds& ends);

// The bytes with every lone line feed turned into CR LF: the file as its
// writer meant it.
std::string WithCrLf(const std::string& bytes);

// Opens bytes from memory as a text file for the grading library's reader,
// with name in any stop's diagnostic line. False when no memory file could
// be made.
bool OpenBytes(testlib::TextFile& file, const std::string& bytes,
               const std::string& name);

// A test input split as the reader takes it: the run of bytes that is N,
// the runs after it on N's line (skipped by the reader), and the runs
// after N's line, where the cars are. A run is at most 32 bytes, as
// ReadInteger takes them.
struct InputTokens {
  std::string count;
  std::vector<std::string> rest_of_count_line;
  std::vector<std::string> after;
};
InputTokens SplitInput(const std::string& bytes);

}  // namespace verify

#endif  // TOOLS_RAW_TEXT_H_
