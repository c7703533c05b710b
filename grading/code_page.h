// The bytes of result files and of the checks' messages, and the text they
// show as UTF-8. Every program that shows a message to a person (the
// collector's table, CSV and page, the jury tools' reports, the judge
// adapters' feedback) goes through this one table, so an accented letter
// reads the same everywhere; and a message written in UTF-8 becomes the
// bytes a result file holds through the same table.
//
// Standard library only and C++17, so an exported problem package embeds
// this file as it is.
#ifndef GRADING_CODE_PAGE_H_
#define GRADING_CODE_PAGE_H_

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

namespace testlib {

// The Unicode code point one byte of a result file stands for: ASCII as it
// is, 0x80..0xAF as CP852, 0xB0..0xFF as ISO 8859-2.
uint32_t ResultByteToCodePoint(unsigned char byte);

// bytes, each taken by ResultByteToCodePoint, encoded as UTF-8. Control
// bytes pass through unchanged; the caller decides what to do with them.
std::string ResultTextToUtf8(std::string_view bytes);

// The byte of a result file that stands for code point c: ASCII as it is;
// of a letter both halves of the table hold (0xE1 and 0xA0 both stand for
// U+00E1), the ISO 8859-2 byte from 0xB0 on, the one the library's own
// messages use. nullopt when no byte stands for c.
std::optional<unsigned char> CodePointToResultByte(uint32_t c);

// The result-file bytes of UTF-8 text, each code point taken by
// CodePointToResultByte, so ResultTextToUtf8 gives the text back. nullopt
// when utf8 is not well-formed UTF-8 (overlong forms and surrogates
// included) or holds a code point no byte stands for.
std::optional<std::string> Utf8ToResultText(std::string_view utf8);

// The result-file bytes of UTF-8 text as a check's message takes it, never
// failing: a code point a byte stands for becomes the lowest such byte (of a
// letter both halves hold, the CP852 byte below 0xB0); any other code point,
// and each byte that is not part of well-formed UTF-8, becomes replacement.
std::string Utf8ToMessageBytes(std::string_view utf8, char replacement);

}  // namespace testlib

#endif  // GRADING_CODE_PAGE_H_
