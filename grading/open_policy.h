// Which files the run may open, and what a failed open means: a file that
// is not there for the run (a message), or a failure of the run itself (the
// I/O-error stop).
#ifndef GRADING_OPEN_POLICY_H_
#define GRADING_OPEN_POLICY_H_

#include <string>

#include "grading/file_system.h"

namespace testlib {

// Where a file lives, which decides how far its name may be trusted.
enum class Place {
  kGradingDir,  // the jury's: symbolic links are followed
  // The contestant's time file or output, in the current directory: a
  // symbolic link, or a second hard link (to a jury file, say), counts as
  // missing.
  kContestant,
  // The contestant's program file: a symbolic link counts as missing; one
  // that is running (ETXTBSY) counts as handed in.
  kContestantProgram,
};

// Whether a failed open of a file means that it is not there for the run
// (missing, a link where links count as missing, not a regular file, busy,
// refused): a message, not a stop. Any other failure (out of descriptors or
// memory, a device failure) is an I/O-error stop.
bool MeansNotOpened(int err, Place place);

// Opens dir+name (looked up with FindEntry) without ever blocking and keeps
// it only when it is a regular file. binary asks for read and write access,
// as the time file and the program file are opened. Returns a descriptor,
// or -errno (-ENOENT for a file that is not regular or, for a contestant's
// time file or output, has more than one link); *path receives the path
// that was opened, and *info (when given) what fstat said of it. A failure
// that is not a missing file (MeansNotOpened) is the I/O-error stop; a
// program file that is running returns -ETXTBSY.
int OpenExisting(const std::string& dir, const std::string& name, Place place,
                 bool binary, std::string* path, FileInfo* info = nullptr);

// Opens the contestant's binary file name (the time file, the program file)
// in the current directory, with read and write access, as binary files are
// opened; true when it exists and may be written.
bool OpenBinary(const std::string& name, int* fd, std::string* path);

}  // namespace testlib

#endif  // GRADING_OPEN_POLICY_H_
