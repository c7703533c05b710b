#include "runner/text_mode.h"

#include <cstring>

namespace runner {

void TextMode::Append(const char* data, size_t size, std::string* out) {
  if (keep_bytes_) {
    out->append(data, size);
    return;
  }
  const char* end = data + size;
  while (data < end) {
    const char* lf = static_cast<const char*>(memchr(data, '\n', end - data));
    const char* stop = lf != nullptr ? lf : end;
    if (stop > data) {
      out->append(data, stop);
      after_cr_ = stop[-1] == '\r';
    }
    if (lf == nullptr) break;
    if (!after_cr_) out->push_back('\r');
    out->push_back('\n');
    after_cr_ = false;
    data = lf + 1;
  }
}

}  // namespace runner
