// Bytes from outside (directory names, task names, result-file messages)
// made into text a person can be shown: UTF-8, with nothing in it that a
// terminal or a page would take as a command.
#ifndef STANDINGS_SHOWN_TEXT_H_
#define STANDINGS_SHOWN_TEXT_H_

#include <cstddef>
#include <string>
#include <string_view>

namespace standings {

// A name from the file system or verseny.dat as UTF-8: valid UTF-8 as it
// is (a Linux directory name), anything else byte by byte through the
// result files' code page table (a name carried over from the old disks).
std::string NameToUtf8(std::string_view bytes);

// A result file's message as UTF-8, through the one code page table.
std::string MessageToUtf8(std::string_view bytes);

// utf8 with control characters (C0, DEL, C1) written as \xNN, so a name
// holding an escape sequence or a line end shows as text.
std::string ShowControls(std::string_view utf8);

// The columns utf8 takes on a terminal: one per code point, which holds
// for the Latin letters the contest uses.
size_t Columns(std::string_view utf8);

// The validity test NameToUtf8 uses: well-formed UTF-8, no overlong forms,
// no surrogates.
bool IsUtf8(std::string_view bytes);

}  // namespace standings

#endif  // STANDINGS_SHOWN_TEXT_H_
