// The text reader's block, for the library's other readers of a TextFile
// (the token readers of a contestant's output, the compare program's raw
// scan). Internal to testlib.
#ifndef GRADING_TEXT_BLOCK_H_
#define GRADING_TEXT_BLOCK_H_

#include "grading/text_reader.h"

namespace testlib {

// Makes at least one byte available at file.block[file.pos]. False at the
// end (the size the file had when it was opened) or after a failed read,
// whose errno file.error then holds; it never stops the run. 0x1A is a byte
// like any other here. skipping: the bytes are only passed over, so a hole
// may be passed over unread (it would read as zeros).
bool FillBlock(TextFile& file, bool skipping = false);

}  // namespace testlib

#endif  // GRADING_TEXT_BLOCK_H_
