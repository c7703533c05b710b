// Text mode: a line feed the program writes alone is stored as CR LF, as a
// DOS program's text-mode write stored it, also when the CR and the LF
// come in two writes; kept as written when asked.
#include "runner/text_mode.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "tests/support/files.h"

namespace {

TEST(TextModeTest, LineFeedsBecomeCrLfAcrossPieces) {
  struct Case {
    std::vector<std::string> pieces;
    std::string text;  // as stored in text mode
  };
  const Case cases[] = {
      {{"NEM\n"}, "NEM\r\n"},
      {{"NEM\r\n"}, "NEM\r\n"},
      {{"NEM\r", "\n"}, "NEM\r\n"},  // CR and LF in two writes
      {{"B1\nB2\n\nK1"}, "B1\r\nB2\r\n\r\nK1"},
      {{"\n", "\n"}, "\r\n\r\n"},
      {{"a\r", "b\n"}, "a\rb\r\n"},
      {{"\r\r\n"}, "\r\r\n"},
      {{"", "x", ""}, "x"},
  };
  for (const Case& c : cases) {
    runner::TextMode text(false), keep(true);
    std::string stored, kept, raw;
    for (const std::string& piece : c.pieces) {
      text.Append(piece.data(), piece.size(), &stored);
      keep.Append(piece.data(), piece.size(), &kept);
      raw += piece;
    }
    EXPECT_EQ(stored, c.text) << test_files::Escape(raw);
    EXPECT_EQ(kept, raw);
  }
}

}  // namespace
