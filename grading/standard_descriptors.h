// Descriptors 0, 1 and 2: kept open for the whole run, and standard output
// as the text file the diagnostic lines go to.
#ifndef GRADING_STANDARD_DESCRIPTORS_H_
#define GRADING_STANDARD_DESCRIPTORS_H_

#include <string>

namespace testlib {

// Opens /dev/null on any of descriptors 0, 1 and 2 that is closed. Left
// closed, descriptor 1 would go to the next file opened (a contestant's time
// file is opened for writing), and the diagnostics meant for standard output
// would be written into it.
void KeepStandardDescriptorsOpen();

// Writes one diagnostic line (text, then carriage return and line feed) to
// standard output, through the file system in use. A failure is ignored: a
// closed standard output loses only the line.
void WriteStdoutLine(const std::string& text);

}  // namespace testlib

#endif  // GRADING_STANDARD_DESCRIPTORS_H_
