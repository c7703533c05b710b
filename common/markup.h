// The characters that carry a meaning in HTML and XML text, as the
// entities that stand for them there: one list for the collector's page,
// the statement's HTML and Polygon's XML report.
#ifndef COMMON_MARKUP_H_
#define COMMON_MARKUP_H_

#include <cstdint>

namespace common {

// "&amp;", "&lt;" or "&gt;" for the character (a byte or a code point);
// nullptr for one that stands for itself.
inline const char* MarkupEntity(uint32_t c) {
  switch (c) {
    case '&':
      return "&amp;";
    case '<':
      return "&lt;";
    case '>':
      return "&gt;";
    default:
      return nullptr;
  }
}

}  // namespace common

#endif  // COMMON_MARKUP_H_
