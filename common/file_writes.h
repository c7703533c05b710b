// Writing, copying and removing files, and finding a program, the same way
// in every program of the project. Only the operating system's own calls:
// the judge programs a problem package carries are built from this file
// too.
#ifndef COMMON_FILE_WRITES_H_
#define COMMON_FILE_WRITES_H_

#include <sys/types.h>

#include <string>

namespace common {

// What failed and errno err's text: "WHAT: No such file or directory", as
// these functions and the runner report a failed call.
std::string Why(const std::string& what, int err);

// Writes all size bytes at data to fd, a write cut short by a signal taken
// up again. Returns 0, or the errno of the write that failed (ENOSPC for
// one that wrote nothing).
int WriteAll(int fd, const void* data, size_t size);

// Makes the names of the open directory dir_fd last, a rename in it above
// all: without it a crash of the machine can lose the new name although
// the file's bytes are on the disk. 0, or the errno; a file system that
// cannot sync a directory (EINVAL) keeps its names by other means, and
// counts as done.
int SyncDirectoryFd(int dir_fd);

// Writes bytes to path whole: to a new temporary file beside it, synced to
// the disk, then renamed over the name, and the directory synced. A reader
// sees the old file or the new one, never half of one, also after a crash
// of the machine, and a link or stale file of that name is replaced rather
// than written through. The file is regular with one link and the
// permissions of any new file (0666 less the umask); owned by owner_uid and
// owner_gid when owner_uid is 0 or more. Returns an empty string, or what
// failed ("PATH: cannot be written (No space left on device)"); the
// temporary file is gone then.
std::string WriteWhole(const std::string& path, const std::string& bytes,
                       int owner_uid = -1, int owner_gid = -1);

// Writes bytes as the whole file at path, created or emptied (a link there
// is followed), with no temporary and no sync: for files nobody reads while
// they are written (a judge's feedback, a test's fixture). Returns an empty
// string, or what failed: "PATH: cannot be written (ERROR); the directory
// must exist and be writable" when it cannot be opened, "PATH: cannot be
// written (ERROR)" when the bytes do not all get there.
std::string WritePlain(const std::string& path, const std::string& bytes);

// Copies what the open descriptor in holds, from its start (its offset is
// left as it is), to a new file to (which must not exist) with the given
// mode, handing it to uid (and the group of that number) when uid is 0 or
// more; what names in in the failure. A link at to is never written
// through. Returns an empty string, or what failed ("cannot read WHAT:
// ERROR", "cannot create TO: ERROR", "cannot write TO: ERROR", "cannot set
// the mode of TO: ERROR", "cannot hand over TO: ERROR"); a half-made copy
// is removed.
std::string CopyFromFd(int in, const std::string& what, const std::string& to,
                       mode_t mode, int uid = -1);

// The same for the file at from, opened without ever blocking on a FIFO; a
// link at from is followed only when follow_link says so.
std::string CopyFile(const std::string& from, const std::string& to,
                     mode_t mode, int uid = -1, bool follow_link = true);

// Removes path and everything under it. A link in it is removed, never
// followed; a directory whose permissions were taken away is opened to its
// owner first, so a program that closed its own directories cannot keep
// them. What cannot be removed is left.
void RemoveTree(const std::string& path);

// The first regular, executable file of that name in the directories of
// PATH (an empty element meaning the current directory); empty when there
// is none or PATH is not set.
std::string FindOnPath(const std::string& name);

}  // namespace common

#endif  // COMMON_FILE_WRITES_H_
