// Names and messages made fit to show: which bytes count as UTF-8, what a
// name in an old code page becomes, and how control characters show.
#include "standings/shown_text.h"

#include <gtest/gtest.h>

#include <string>

#include "tests/support/files.h"

namespace standings {
namespace {

TEST(ShownText, Utf8OrTheCodePage) {
  struct Case {
    std::string bytes;
    bool utf8;
    std::string shown;  // NameToUtf8
  };
  const Case cases[] = {
      {"", true, ""},
      {"anna", true, "anna"},
      {"b\xC3\xA9la", true, "b\xC3\xA9la"},                 // béla in UTF-8
      {"\xE2\x82\xAC", true, "\xE2\x82\xAC"},               // the euro sign
      {"\xF0\x9F\x9A\x82", true, "\xF0\x9F\x9A\x82"},       // a locomotive
      {"b\xE9la", false, "b\xC3\xA9la"},                    // ISO 8859-2 é
      {"Hib\xA0s", false, "Hib\xC3\xA1s"},                  // CP852 á
      {"\xC3", false, "\xC4\x82"},                          // cut after a lead
      {"\xC0\x80", false, "\xC5\x94\xC3\x87"},              // overlong NUL
      {"\xE0\x80\xAF", false, "\xC5\x95\xC3\x87\xC2\xBB"},  // overlong "/"
      {"\xED\xA0\x80", false, "\xC3\xAD\xC3\xA1\xC3\x87"},  // a surrogate
      {"\xF4\x90\x80\x80", false, "\xC3\xB4\xC3\x89\xC3\x87\xC3\x87"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(test_files::Escape(c.bytes));
    EXPECT_EQ(IsUtf8(c.bytes), c.utf8);
    EXPECT_EQ(NameToUtf8(c.bytes), c.shown);
  }
}

TEST(ShownText, ControlsShowAsText) {
  EXPECT_EQ(ShowControls("a\x1b[31mb\r\n\t\x7f"),
            "a\\x1B[31mb\\x0D\\x0A\\x09\\x7F");
  // U+009B, the one-character CSI, and U+0085; U+00A0 and é stay.
  EXPECT_EQ(ShowControls("\xC2\x9B"
                         "2J\xC2\x85\xC2\xA0\xC3\xA9"),
            "\\x9B2J\\x85\xC2\xA0\xC3\xA9");
  EXPECT_EQ(Columns("b\xC3\xA9la \xE2\x82\xAC"), 6u);
}

}  // namespace
}  // namespace standings
