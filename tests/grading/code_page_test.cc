// The code page of result files: bytes shown as UTF-8, and UTF-8 taken
// back to the bytes a result file holds.
#include "grading/code_page.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <optional>
#include <string>

#include "grading/library_texts.h"
#include "tests/support/files.h"

namespace testlib {
namespace {

TEST(CodePage, LibraryTextsShowAsTheirLetters) {
  EXPECT_EQ(ResultTextToUtf8(kTimeLimitVerdict),
            "HIBA: Id\xC5\x91limit t\xC3\xBAll\xC3\xA9p\xC3\xA9s");
  EXPECT_EQ(ResultTextToUtf8(kNoProgramVerdict),
            "HIBA: nincs EXE \xC3\xA1llom\xC3\xA1ny!");
  // The check's CP852 bytes: \xA0 and \x82 are the letters a and e with
  // an acute accent as well.
  EXPECT_EQ(ResultTextToUtf8("Hib\xA0s l\x82p\x82s"),
            "Hib\xC3\xA1s l\xC3\xA9p\xC3\xA9s");
  EXPECT_EQ(ResultTextToUtf8(std::string("\x00\x1A\r\n", 4)),
            std::string("\x00\x1A\r\n", 4));
}

// Every byte's letter comes back as a byte that shows the same letter: the
// byte itself for ASCII and from 0xB0 on, the ISO 8859-2 byte where CP852
// below 0xB0 holds the same letter.
TEST(CodePage, EveryByteComesBack) {
  for (int b = 0; b < 256; ++b) {
    const auto byte = static_cast<unsigned char>(b);
    const uint32_t c = ResultByteToCodePoint(byte);
    std::optional<unsigned char> back = CodePointToResultByte(c);
    ASSERT_TRUE(back.has_value()) << "byte " << b;
    EXPECT_EQ(ResultByteToCodePoint(*back), c) << "byte " << b;
    if (b < 0x80 || b >= 0xB0) {
      EXPECT_EQ(*back, byte) << "byte " << b;
    }
    if (*back != byte) {
      EXPECT_GE(*back, 0xB0) << "byte " << b;
    }
    const std::string one(1, static_cast<char>(byte));
    EXPECT_EQ(Utf8ToResultText(ResultTextToUtf8(one)),
              std::string(1, static_cast<char>(*back)))
        << "byte " << b;
  }
  EXPECT_EQ(CodePointToResultByte(0x00E1), 0xE1);  // not the CP852 0xA0
  EXPECT_EQ(CodePointToResultByte(0x00E9), 0xE9);  // not 0x82
  EXPECT_EQ(CodePointToResultByte(0x00C7), 0xC7);  // not 0x80
  EXPECT_EQ(CodePointToResultByte(0x016F), 0xF9);  // not 0x85
  EXPECT_EQ(CodePointToResultByte(0x00AB), 0xAE);  // CP852 alone holds it
}

TEST(CodePage, Utf8ToResultText) {
  const struct {
    std::string utf8;
    std::optional<std::string> bytes;
  } kCases[] = {
      {"", std::string()},
      {"HELYES", std::string("HELYES")},
      {"HIBA: Id\xC5\x91limit t\xC3\xBAll\xC3\xA9p\xC3\xA9s",
       std::string(kTimeLimitVerdict)},
      {"Hib\xC3\xA1s", std::string("Hib\xE1s")},
      {"\xE2\x82\xAC", std::nullopt},      // the euro sign: no byte
      {"\xF0\x9F\x98\x80", std::nullopt},  // beyond the table
      {"\xC0\x80", std::nullopt},          // an overlong NUL
      {"\xE0\x80\xAF", std::nullopt},      // an overlong "/"
      {"\xED\xA0\x80", std::nullopt},      // a surrogate
      {"\xF4\x90\x80\x80", std::nullopt},  // above U+10FFFF
      {"\x80", std::nullopt},              // a continuation alone
      {"\xC3", std::nullopt},              // cut short
      {"a\xE2\x82", std::nullopt},
      {"\xC3\x28", std::nullopt},  // not a continuation byte
      {"\xFF", std::nullopt},
  };
  for (const auto& c : kCases) {
    EXPECT_EQ(Utf8ToResultText(c.utf8), c.bytes)
        << "\"" << test_files::Escape(c.utf8, 80) << "\"";
  }
}

}  // namespace
}  // namespace testlib
