// The readers of a contestant's output that never stop the run: whole
// tokens, and numbers converted by the library's one number conversion.
#include <cstdint>
#include <string>
#include <string_view>

#include "grading/number_token.h"
#include "grading/testlib.h"
#include "grading/text_block.h"

namespace testlib {

namespace {

// Passes the blanks in front of the next token. False when none follows:
// the end of the file, 0x1A or a failed read (file.error tells).
bool ToToken(TextFile& file) {
  for (;;) {
    // Blanks only: a hole, which reads as zeros, may be passed unread.
    if (!FillBlock(file, /*skipping=*/true)) return false;
    const unsigned char* p = file.block.get() + file.pos;
    size_t avail = file.len - file.pos;
    size_t i = 0;
    while (i < avail && p[i] <= 0x20 && p[i] != kEndMark) ++i;
    file.pos += i;
    if (i < avail) return p[i] != kEndMark;
  }
}

// Consumes the token at the read position into *token, in the pieces the
// block holds. The byte that ends it (a blank, 0x1A) is not consumed.
void TakeToken(TextFile& file, std::string* token) {
  for (;;) {
    if (!FillBlock(file)) return;
    const unsigned char* p = file.block.get() + file.pos;
    size_t avail = file.len - file.pos;
    size_t i = 0;
    while (i < avail && p[i] > 0x20) ++i;
    token->append(reinterpret_cast<const char*>(p), i);
    file.pos += i;
    if (i < avail) return;
  }
}

// The next token, converted by convert (true when it converts).
template <typename T, typename Convert>
ReadResult TryReadNumber(TextFile& file, T* value, Convert convert) {
  if (!ToToken(file))
    return file.error != 0 ? ReadResult::kBad : ReadResult::kEnd;
  std::string token;
  TakeToken(file, &token);
  T v;
  // A failed read may have cut the token short.
  if (file.error != 0 || !convert(token, &v)) return ReadResult::kBad;
  *value = v;
  return ReadResult::kNumber;
}

}  // namespace

std::string ReadToken(TextFile& file) {
  std::string token;
  if (ToToken(file)) TakeToken(file, &token);
  return token;
}

ReadResult TryReadInteger(TextFile& file, int64_t* value) {
  return TryReadNumber(file, value, [](std::string_view token, int64_t* v) {
    return ParseInteger(token, 64, v);
  });
}

ReadResult TryReadReal(TextFile& file, double* value) {
  return TryReadNumber(file, value, [](std::string_view token, double* v) {
    return ParseReal(token, RealRange::kFiniteDouble, v);
  });
}

}  // namespace testlib
