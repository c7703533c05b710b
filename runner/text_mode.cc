/*
 * Converts a byte stream piece by piece, carrying in after_cr_ whether the last piece ended in CR,
 * so one object must see the pieces in order.
 */
#include "runner/text_mode.h"

#include <cstring>

namespace runner {

void TextMode::Append(const char* data, size_t size, std::string* out) {
  size_t at = out->size();
  // Room for the worst case, in which each byte is an LF that gains a CR; the second resize trims
  // the rest.
  out->resize(at + 2 * size);
  out->resize(at + Convert(data, size, out->data() + at));
}

size_t TextMode::Convert(const char* data, size_t size, char* out) {
  if (keep_bytes_) {
    memcpy(out, data, size);
    return size;
  }
  char* o = out;
  bool after_cr = after_cr_;
  for (const char* end = data + size; data < end; ++data) {
    char c = *data;
    if (c == '\n' && !after_cr) *o++ = '\r';
    *o++ = c;
    after_cr = c == '\r';
  }
  after_cr_ = after_cr;
  return static_cast<size_t>(o - out);
}

}  // namespace runner
