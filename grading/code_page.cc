#include "grading/code_page.h"

#include <cstdint>

namespace testlib {
namespace {

// Bytes 0x80..0xFF. The grading program's messages mix two old code pages:
// CP852 (the DOS code page, used by some messages for \xA0 and \x82) below
// 0xB0, ISO 8859-2 (the Latin-2 letters of the other messages) from 0xB0 on.
// Where the two overlap in use (0xB0..0xBF is box drawing in CP852 and
// letters in ISO 8859-2), the letters win: result files hold text.
constexpr uint16_t kHighBytes[128] = {
    0x00C7, 0x00FC, 0x00E9, 0x00E2, 0x00E4, 0x016F, 0x0107, 0x00E7,  // 80
    0x0142, 0x00EB, 0x0150, 0x0151, 0x00EE, 0x0179, 0x00C4, 0x0106,  // 88
    0x00C9, 0x0139, 0x013A, 0x00F4, 0x00F6, 0x013D, 0x013E, 0x015A,  // 90
    0x015B, 0x00D6, 0x00DC, 0x0164, 0x0165, 0x0141, 0x00D7, 0x010D,  // 98
    0x00E1, 0x00ED, 0x00F3, 0x00FA, 0x0104, 0x0105, 0x017D, 0x017E,  // A0
    0x0118, 0x0119, 0x00AC, 0x017A, 0x010C, 0x015F, 0x00AB, 0x00BB,  // A8
    0x00B0, 0x0105, 0x02DB, 0x0142, 0x00B4, 0x013E, 0x015B, 0x02C7,  // B0
    0x00B8, 0x0161, 0x015F, 0x0165, 0x017A, 0x02DD, 0x017E, 0x017C,  // B8
    0x0154, 0x00C1, 0x00C2, 0x0102, 0x00C4, 0x0139, 0x0106, 0x00C7,  // C0
    0x010C, 0x00C9, 0x0118, 0x00CB, 0x011A, 0x00CD, 0x00CE, 0x010E,  // C8
    0x0110, 0x0143, 0x0147, 0x00D3, 0x00D4, 0x0150, 0x00D6, 0x00D7,  // D0
    0x0158, 0x016E, 0x00DA, 0x0170, 0x00DC, 0x00DD, 0x0162, 0x00DF,  // D8
    0x0155, 0x00E1, 0x00E2, 0x0103, 0x00E4, 0x013A, 0x0107, 0x00E7,  // E0
    0x010D, 0x00E9, 0x0119, 0x00EB, 0x011B, 0x00ED, 0x00EE, 0x010F,  // E8
    0x0111, 0x0144, 0x0148, 0x00F3, 0x00F4, 0x0151, 0x00F6, 0x00F7,  // F0
    0x0159, 0x016F, 0x00FA, 0x0171, 0x00FC, 0x00FD, 0x0163, 0x02D9,  // F8
};

void AppendUtf8(std::string& out, uint32_t c) {
  if (c < 0x80) {
    out += static_cast<char>(c);
  } else if (c < 0x800) {
    out += static_cast<char>(0xC0 | (c >> 6));
    out += static_cast<char>(0x80 | (c & 0x3F));
  } else {
    out += static_cast<char>(0xE0 | (c >> 12));
    out += static_cast<char>(0x80 | ((c >> 6) & 0x3F));
    out += static_cast<char>(0x80 | (c & 0x3F));
  }
}

// Decodes the code point at utf8[*at] and moves *at past it; false for a
// sequence that is not well-formed.
bool NextCodePoint(std::string_view utf8, size_t* at, uint32_t* c) {
  const auto byte = [&](size_t i) {
    return static_cast<unsigned char>(utf8[i]);
  };
  unsigned char lead = byte(*at);
  int extra;
  uint32_t min;
  if (lead < 0x80) {
    *c = lead;
    ++*at;
    return true;
  } else if (lead >= 0xC2 && lead <= 0xDF) {
    extra = 1, min = 0x80, *c = lead & 0x1F;
  } else if (lead >= 0xE0 && lead <= 0xEF) {
    extra = 2, min = 0x800, *c = lead & 0x0F;
  } else if (lead >= 0xF0 && lead <= 0xF4) {
    extra = 3, min = 0x10000, *c = lead & 0x07;
  } else {
    return false;
  }
  if (utf8.size() - *at <= static_cast<size_t>(extra)) return false;
  for (int k = 1; k <= extra; ++k) {
    unsigned char next = byte(*at + static_cast<size_t>(k));
    if ((next & 0xC0) != 0x80) return false;
    *c = *c << 6 | (next & 0x3F);
  }
  if (*c < min || *c > 0x10FFFF || (*c >= 0xD800 && *c <= 0xDFFF)) return false;
  *at += static_cast<size_t>(extra) + 1;
  return true;
}

}  // namespace

uint32_t ResultByteToCodePoint(unsigned char byte) {
  return byte < 0x80 ? byte : kHighBytes[byte - 0x80];
}

std::string ResultTextToUtf8(std::string_view bytes) {
  std::string out;
  out.reserve(bytes.size() + bytes.size() / 4);
  for (char ch : bytes) {
    AppendUtf8(out, ResultByteToCodePoint(static_cast<unsigned char>(ch)));
  }
  return out;
}

std::optional<unsigned char> CodePointToResultByte(uint32_t c) {
  if (c < 0x80) return static_cast<unsigned char>(c);
  // From 0xFF down, so the ISO 8859-2 byte of a letter both halves hold is
  // found first. A message is short; 128 comparisons a letter cost nothing.
  for (int byte = 0xFF; byte >= 0x80; --byte)
    if (kHighBytes[byte - 0x80] == c) return static_cast<unsigned char>(byte);
  return std::nullopt;
}

std::optional<std::string> Utf8ToResultText(std::string_view utf8) {
  std::string bytes;
  bytes.reserve(utf8.size());
  for (size_t at = 0; at < utf8.size();) {
    uint32_t c;
    if (!NextCodePoint(utf8, &at, &c)) return std::nullopt;
    std::optional<unsigned char> byte = CodePointToResultByte(c);
    if (!byte) return std::nullopt;
    bytes += static_cast<char>(*byte);
  }
  return bytes;
}

std::string Utf8ToMessageBytes(std::string_view utf8, char replacement) {
  std::string bytes;
  bytes.reserve(utf8.size());
  for (size_t at = 0; at < utf8.size();) {
    uint32_t c;
    if (!NextCodePoint(utf8, &at, &c)) {
      bytes += replacement;
      ++at;
      continue;
    }
    char byte = replacement;
    if (c < 0x80) {
      byte = static_cast<char>(c);
    } else {
      for (int high = 0x80; high <= 0xFF; ++high) {
        if (kHighBytes[high - 0x80] == c) {
          byte = static_cast<char>(high);
          break;
        }
      }
    }
    bytes += byte;
  }
  return bytes;
}

}  // namespace testlib
