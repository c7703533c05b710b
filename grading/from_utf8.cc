// FromUtf8: a check's message typed in UTF-8, as the bytes the collector
// shows as the same letters again.
#include "grading/code_page.h"
#include "grading/testlib.h"

namespace testlib {

std::string FromUtf8(std::string_view text) {
  return Utf8ToMessageBytes(text, '?');
}

}  // namespace testlib
