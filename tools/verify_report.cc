/*
 * Prints each finding to standard output as it is reported and counts problems and warnings apart;
 * the free functions turn raw bytes and numbers into text for those findings.
 */
#include "tools/verify_report.h"

#include <cstdio>

#include "grading/code_page.h"

namespace verify {

void Report::Problem(const std::string& where, const std::string& what) {
  printf("%s: %s\n", where.c_str(), what.c_str());
  ++problems_;
}

void Report::Warning(const std::string& where, const std::string& what) {
  printf("%s: warning: %s\n", where.c_str(), what.c_str());
  ++warnings_;
}

std::string Shown(const std::string& bytes, size_t limit) {
  std::string text = "\"";
  for (size_t i = 0; i < bytes.size(); ++i) {
    // The limit counts input bytes, not the characters written: with limit 3, abcd shows as
    // "abc...", while abc ends the loop first and gets no dots.
    if (i == limit) {
      text += "...";
      break;
    }
    unsigned char c = static_cast<unsigned char>(bytes[i]);
    if (c >= 0x20 && c < 0x7F) {
      text += static_cast<char>(c);
    } else {
      char hex[8];
      snprintf(hex, sizeof hex, "\\x%02X", c);
      text += hex;
    }
  }
  return text + "\"";
}

std::string Message(const std::string& bytes) {
  return "\"" + testlib::ResultTextToUtf8(bytes) + "\"";
}

std::string Count(long n, const std::string& noun) {
  return std::to_string(n) + " " + noun + (n == 1 ? "" : "s");
}

}  // namespace verify
