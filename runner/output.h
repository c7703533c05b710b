// Writing what a run leaves in the contestant's directory: the program's
// output TASK.kiN and the time file TASK.stN.
//
// The directory is opened once, and every name in it is then reached
// relative to that descriptor without following a link: re-pointing a link
// to the directory, or planting a link inside it, cannot send a write
// anywhere else. Whatever the contestant left at a name the runner writes
// (a file, a link, a FIFO, a directory tree of any depth) is that
// contestant's problem: it is removed and the file written in its place,
// and the contest goes on.
#ifndef RUNNER_OUTPUT_H_
#define RUNNER_OUTPUT_H_

#include <sys/types.h>

#include <cstdint>
#include <string>
#include <vector>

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

// Whether a and b are the same name ignoring ASCII letter case, as the
// grading program looks names up.
bool SameNameIgnoringCase(const std::string& a, const std::string& b);

// Removes the entry name of the directory dir_fd, whatever it is, without
// following a link: a directory goes with everything it holds, however
// deep, with a bounded number of descriptors. A missing entry is no
// failure. Returns an empty string, or what failed (errno text).
std::string RemoveEntryAt(int dir_fd, const std::string& name);

// A contestant's directory, opened once.
class ContestantDir {
 public:
  ContestantDir() = default;
  ~ContestantDir();
  ContestantDir(ContestantDir&& other) noexcept;
  ContestantDir& operator=(ContestantDir&& other) noexcept;
  ContestantDir(const ContestantDir&) = delete;
  ContestantDir& operator=(const ContestantDir&) = delete;

  // Opens path (a link to it followed this once). Returns an empty string,
  // or the errno text of the failure.
  std::string Open(const std::string& path);

  int fd() const { return fd_; }
  // The path as given: it names the directory in messages.
  const std::string& path() const { return path_; }
  // Where the directory is now, every link resolved (for the sandbox to
  // hide it).
  std::string ResolvedPath() const;

  // The names in the directory that equal name ignoring ASCII letter case,
  // in byte order. False, with *failure set, when it cannot be listed.
  bool Variants(const std::string& name, std::vector<std::string>* found,
                std::string* failure) const;

  // Removes name and every other letter-case variant of it, of any kind:
  // so the grading program finds none. An empty string or what failed.
  std::string Clear(const std::string& name) const;

  // Writes bytes to name whole: a temporary file beside it, renamed over
  // it, so the grading program finds a regular file with one link; every
  // other letter-case variant of name goes first, and whatever stands at
  // the name or the temporary's name is replaced. An empty string or what
  // failed.
  std::string WriteWhole(const std::string& name, const std::string& bytes,
                         FileOwner owner) const;

  // The two halves of WriteWhole, for a file filled by someone else: an
  // empty temporary file for name (its descriptor, or -1 with *failure
  // set), then, once it is filled, Publish renames it over name (or, with
  // keep false, removes it and clears name).
  int CreateTemporary(const std::string& name, std::string* failure) const;
  std::string Publish(const std::string& name, int temp_fd, bool keep,
                      FileOwner owner) const;
  // Closes and removes the temporary file for name; name stays as it was.
  void Discard(const std::string& name, int temp_fd) const;

  // The contestant's program: name looked up as the grading program looks
  // it up (the exact name, else the first letter-case variant in byte
  // order), taken only when it is a regular file with one link, never
  // through a link. A read-only descriptor of it, or -1 with *refusal
  // saying why it is not run ("no SHUNT.exe", "SHUNT.exe is a symbolic
  // link", ...). *found receives the entry's name.
  int OpenProgram(const std::string& name, std::string* found,
                  std::string* refusal) const;

 private:
  // The temporary file's name for name.
  static std::string TemporaryName(const std::string& name);
  // What failed at name, for a message.
  std::string Failed(const std::string& name, const std::string& what) const;

  int fd_ = -1;
  std::string path_;
};

}  // namespace runner

#endif  // RUNNER_OUTPUT_H_
