// Writing a file whole: the bytes go to a new temporary file beside it,
// which is then renamed over the name. A reader sees the old file or the
// new one, never half of one, and a link or stale file of that name is
// replaced instead of written through. The runner writes each run's output
// and time file this way, the collector its CSV and page.
#ifndef TOOLS_WHOLE_FILE_H_
#define TOOLS_WHOLE_FILE_H_

#include <string>

namespace tools {

// Writes bytes to path whole, as a regular file with one link and the
// permissions of any new file (0666 less the umask); owned by owner_uid and
// owner_gid when owner_uid is 0 or more. Returns an empty string, or what
// failed ("PATH: cannot be written (No space left on device)"); the
// temporary file is gone then.
std::string WriteFileWhole(const std::string& path, const std::string& bytes,
                           int owner_uid = -1, int owner_gid = -1);

}  // namespace tools

#endif  // TOOLS_WHOLE_FILE_H_
