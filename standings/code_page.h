// The bytes of result files and of the check's messages, shown as UTF-8.
// Every program that shows a message to a person (the collector's table,
// CSV and page, the judge adapters' feedback) goes through this one table,
// so an accented letter reads the same everywhere.
#ifndef STANDINGS_CODE_PAGE_H_
#define STANDINGS_CODE_PAGE_H_

#include <cstdint>
#include <string>
#include <string_view>

namespace shunt {

// The Unicode code point one byte of a result file stands for: ASCII as it
// is, 0x80..0xAF as CP852, 0xB0..0xFF as ISO 8859-2.
uint32_t ResultByteToCodePoint(unsigned char byte);

// bytes, each taken by ResultByteToCodePoint, encoded as UTF-8. Control
// bytes pass through unchanged; the caller decides what to do with them.
std::string ResultTextToUtf8(std::string_view bytes);

}  // namespace shunt

#endif  // STANDINGS_CODE_PAGE_H_
