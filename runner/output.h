// Writing what a run leaves in the contestant's directory: the program's
// output TASK.kiN and the time file TASK.stN, each written whole under a
// temporary name and renamed into place. The rename replaces a link or a
// stale file of that name instead of writing through it, so the grading
// program always finds a regular file with one link.
#ifndef RUNNER_OUTPUT_H_
#define RUNNER_OUTPUT_H_

#include <sys/types.h>

#include <cstdint>
#include <string>

namespace runner {

// Who the written files belong to: the contestant directory's owner, so
// that a grading run as that user may open the time file for writing, as
// the grading program does. owner < 0 keeps the writer's own.
struct FileOwner {
  int uid = -1;
  int gid = -1;
};

// The 8 bytes of a time file: ticks, then status, each 32-bit signed
// little-endian.
std::string TimeFileBytes(int32_t ticks, int32_t status);

// Removes every entry of dir whose name equals name ignoring ASCII letter
// case (the grading program would find any of them), so that a test with no
// output shows as one. Returns an empty string, or what failed.
std::string RemoveIgnoringCase(const std::string& dir, const std::string& name);

}  // namespace runner

#endif  // RUNNER_OUTPUT_H_
