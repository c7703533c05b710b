/*
 * Checks and converts bytes to UTF-8, then makes them fit to show and measures them. NameToUtf8 or
 * MessageToUtf8 has to come first, since ShowControls and Columns work on UTF-8 and do not check
 * it. Measure after escaping, because one control byte grows to four characters.
 */
#include "standings/shown_text.h"

#include <cstdint>
#include <cstdio>

#include "grading/code_page.h"

namespace standings {

bool IsUtf8(std::string_view bytes) {
  size_t i = 0;
  while (i < bytes.size()) {
    unsigned char b = static_cast<unsigned char>(bytes[i]);
    if (b < 0x80) {
      ++i;
      continue;
    }
    int extra;
    uint32_t c;
    if (b >= 0xC2 && b <= 0xDF) {
      extra = 1;
      c = b & 0x1F;
    } else if (b >= 0xE0 && b <= 0xEF) {
      extra = 2;
      c = b & 0x0F;
    } else if (b >= 0xF0 && b <= 0xF4) {
      extra = 3;
      c = b & 0x07;
    } else {
      return false;
    }
    // The last continuation byte is at i + extra, so a sequence cut short by the end fails before
    // it is read.
    if (i + extra >= bytes.size()) return false;
    for (int k = 1; k <= extra; ++k) {
      unsigned char cb = static_cast<unsigned char>(bytes[i + k]);
      if ((cb & 0xC0) != 0x80) return false;
      c = (c << 6) | (cb & 0x3F);
    }
    // Two-byte overlong forms were already refused by their lead bytes, C0 and C1. E0 80 80 gets
    // this far, decodes to 0 and fails as below 0x800.
    if ((extra == 2 && c < 0x800) || (extra == 3 && c < 0x10000) ||
        c > 0x10FFFF || (c >= 0xD800 && c <= 0xDFFF))
      return false;
    i += extra + 1;
  }
  return true;
}

std::string NameToUtf8(std::string_view bytes) {
  if (IsUtf8(bytes)) return std::string(bytes);
  return testlib::ResultTextToUtf8(bytes);
}

std::string MessageToUtf8(std::string_view bytes) {
  return testlib::ResultTextToUtf8(bytes);
}

std::string ShowControls(std::string_view utf8) {
  std::string out;
  out.reserve(utf8.size());
  char hex[8];
  for (size_t i = 0; i < utf8.size(); ++i) {
    unsigned char b = static_cast<unsigned char>(utf8[i]);
    if (b < 0x20 || b == 0x7F) {
      snprintf(hex, sizeof hex, "\\x%02X", b);
      out += hex;
    } else if (b == 0xC2 && i + 1 < utf8.size() &&
               static_cast<unsigned char>(utf8[i + 1]) < 0xA0) {
      // U+0080..U+009F, the C1 controls (CSI among them).
      snprintf(hex, sizeof hex, "\\x%02X",
               static_cast<unsigned char>(utf8[i + 1]));
      out += hex;
      // Steps over the second byte, already written: C2 9B shows as \x9B.
      ++i;
    } else {
      out += static_cast<char>(b);
    }
  }
  return out;
}

size_t Columns(std::string_view utf8) {
  size_t n = 0;
  for (char ch : utf8)
    if ((static_cast<unsigned char>(ch) & 0xC0) != 0x80) ++n;
  return n;
}

}  // namespace standings
