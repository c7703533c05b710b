// FromUtf8: a message typed in UTF-8 becomes bytes the collector shows as
// the same UTF-8, through the collector's own code page.
#include <gtest/gtest.h>

#include <string>

#include "grading/code_page.h"
#include "grading/testlib.h"
#include "tests/support/files.h"

namespace {

std::string Escape(const std::string& bytes) {
  return test_files::Escape(bytes);
}

TEST(FromUtf8, Table) {
  const struct {
    std::string text;
    std::string bytes;
  } kCases[] = {
      {"", ""},
      {"HELYES 12 \t~\x7F", "HELYES 12 \t~\x7F"},
      // The letters of the library's messages: the CP852 bytes below 0xB0.
      {"válasz", "v\xA0lasz"},
      {"Hibás lépés", "Hib\xA0s l\x82p\x82s"},
      {"szó hiányzik", "sz\xA2 hi\xA0nyzik"},
      // Above 0xB0 the ISO 8859-2 bytes.
      {"Időlimit túllépés", "Id\x8Blimit t\xA3ll\x82p\x82s"},
      {"ÁRVÍZTŰRŐ TÜKÖRFÚRÓGÉP",
       "\xC1RV\xCDZT\xDBR\x8A T\x9AK\x99RF\xDAR\xD3G\x90P"},
      {"árvíztűrő tükörfúrógép",
       "\xA0rv\xA1zt\xFBr\x8B t\x81k\x94rf\xA3r\xA2g\x82p"},
      // Characters no byte shows, and bytes that are no UTF-8.
      {"€ 日本 😀", "? ?? ?"},
      {"\xFF\xC3", "??"},
      {"\xC0\x80", "??"},            // overlong
      {"\xED\xA0\x80", "???"},       // a surrogate
      {"\xF4\x90\x80\x80", "????"},  // past Unicode
      {"a\xC3"
       "b",
       "a?b"},
  };
  for (const auto& c : kCases) {
    EXPECT_EQ(Escape(testlib::FromUtf8(c.text)), Escape(c.bytes)) << c.text;
  }
}

// Every byte the collector shows as a character comes back as a byte that
// shows as that character: the lowest one, so CP852's where it has one.
TEST(FromUtf8, RoundTripThroughTheCollectorsCodePage) {
  for (int byte = 0x80; byte <= 0xFF; ++byte) {
    const std::string shown =
        testlib::ResultTextToUtf8(std::string(1, static_cast<char>(byte)));
    const std::string back = testlib::FromUtf8(shown);
    ASSERT_EQ(back.size(), 1u) << byte;
    EXPECT_EQ(testlib::ResultTextToUtf8(back), shown) << byte;
    EXPECT_LE(static_cast<unsigned char>(back[0]), byte) << byte;
    for (int lower = 0x80; lower < static_cast<unsigned char>(back[0]); ++lower)
      EXPECT_NE(
          testlib::ResultByteToCodePoint(static_cast<unsigned char>(lower)),
          testlib::ResultByteToCodePoint(static_cast<unsigned char>(byte)));
  }
  // A message typed in UTF-8 shows as typed.
  const std::string typed = "HIBA: a válasz hibás, várt: 3,5 (fölösleges)";
  EXPECT_EQ(testlib::ResultTextToUtf8(testlib::FromUtf8(typed)), typed);
}

}  // namespace
