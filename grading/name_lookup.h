// Finding a file by name the way the old file system did, without regard
// to ASCII letter case, in directories resolved once for the run.
#ifndef GRADING_NAME_LOOKUP_H_
#define GRADING_NAME_LOOKUP_H_

#include <string>
#include <vector>

namespace testlib {

// Resolves dir (empty: the current directory) once for the rest of the run:
// it is opened now, every later lookup and open in it goes through that
// descriptor, so renaming or moving directories meanwhile cannot put other
// files in its place, and it is listed at most once for the letter-case
// lookups. 0, or -errno when it cannot be opened.
int PinDirectory(const std::string& dir);
// Closes every pinned directory and forgets its listing.
void UnpinDirectories();

// How name in dir is reached by the *At calls of the file system: through
// dir's pinned descriptor, or, for a directory never pinned (the jury
// tools'), as the path dir+name from the current directory.
struct EntryAt {
  int dir;
  std::string name;
};
EntryAt Locate(const std::string& dir, const std::string& name);

// The entry to use for name in dir: the exact name when an entry has it,
// otherwise the first name in byte order that equals it ignoring ASCII
// letter case, otherwise the exact name again (for creating). dir is empty
// or ends with "/".
std::string FindEntry(const std::string& dir, const std::string& name);
// Every entry of dir whose name equals name ignoring ASCII letter case, in
// byte order (from the same listing the lookups use). A listing that fails
// for any reason but a directory missing or unreadable is the I/O-error
// stop.
std::vector<std::string> EntriesIgnoringCase(const std::string& dir,
                                             const std::string& name);

}  // namespace testlib

#endif  // GRADING_NAME_LOOKUP_H_
