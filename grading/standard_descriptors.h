// Descriptors 0, 1 and 2: kept open for the whole run, and standard output
// as the text file the diagnostic lines go to.
#ifndef GRADING_STANDARD_DESCRIPTORS_H_
#define GRADING_STANDARD_DESCRIPTORS_H_

#include <string>

#include "grading/diagnostic_line.h"

namespace testlib {

// Opens /dev/null on any of descriptors 0, 1 and 2 that is closed. Left
// closed, descriptor 1 would go to the next file opened (a contestant's time
// file is opened for writing), and the diagnostics meant for standard output
// would be written into it.
void KeepStandardDescriptorsOpen();

// WriteStdoutLine, the diagnostic line on standard output, is part of the
// public face, in diagnostic_line.h.

}  // namespace testlib

#endif  // GRADING_STANDARD_DESCRIPTORS_H_
