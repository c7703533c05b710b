// A stop of the grading library as a value. The library ends the grading
// program on an I/O error (a number in a jury file that does not convert, a
// failed read) and at the end of every run; a program that reads jury files
// with the library's own readers runs those reads through RunCapturingStop,
// so a stop becomes a problem to report, not the end of the program.
#ifndef COMMON_STOP_CAPTURE_H_
#define COMMON_STOP_CAPTURE_H_

#include <cstring>
#include <functional>
#include <optional>
#include <string>
#include <type_traits>

namespace common {

// How the library ended the run: the exit status the grading program would
// end with, and the last line it wrote to standard output without its line
// end, for example "Runtime error 106 at reading jury/SHUNT.be3" (empty
// when it wrote none).
struct Stop {
  int status = 0;
  std::string line;
};

// Runs call in a child process of this one, with the library's state, the
// file system installed under it and the current directory as they are
// here, and waits for it. The library may end the run there as it ends the
// grading program; nothing of the child's frames is unwound, and nothing of
// this process changes either way: the library's state, its files and its
// file system here are as they were before the call. What the library
// writes to standard output is kept, not written (*out receives all of it,
// when given). call hands its results back as bytes in the string it is
// given: *reply, when given, receives what it holds when the call returned
// or the library stopped in it, so a call may hand back its progress as it
// goes.
//
// A file the call reads from a descriptor opened here is read by the
// child, whose reads move the descriptor's offset on: open the files a call
// reads inside it, or read them no further here.
//
// Returns the stop, or nullopt when call returned. A child that ended in
// any other way (a crash) is a stop too: status -1 and a line that says
// how it ended. Not for a process with threads of its own running.
std::optional<Stop> RunCapturingStop(
    const std::function<void(std::string* reply)>& call,
    std::string* reply = nullptr, std::string* out = nullptr);

// The same, with at_stop run in the child when the library stops, on top
// of the library's frames (which it must leave alone) and before the
// report: it may add to the reply what the stop left, such as the
// library's state at that moment. It gets the stop's status.
using AtStop = std::function<void(int status, std::string* reply)>;
std::optional<Stop> RunCapturingStop(
    const std::function<void(std::string* reply)>& call, const AtStop& at_stop,
    std::string* reply = nullptr, std::string* out = nullptr);

// The same for a call that hands nothing back.
std::optional<Stop> RunCapturingStop(const std::function<void()>& call,
                                     std::string* out = nullptr);

// The same for a call that fills *result, a plain value (a train, a few
// counts): the call fills the child's copy, and *result receives it when
// the call returned.
template <typename T, typename Call>
std::optional<Stop> RunCapturingStopInto(T* result, const Call& call,
                                         std::string* out = nullptr) {
  static_assert(std::is_trivially_copyable_v<T>);
  std::string reply;
  std::optional<Stop> stop = RunCapturingStop(
      [&](std::string* bytes) {
        call(result);
        bytes->assign(reinterpret_cast<const char*>(result), sizeof(T));
      },
      &reply, out);
  if (!stop && reply.size() == sizeof(T))
    memcpy(result, reply.data(), sizeof(T));
  return stop;
}

}  // namespace common

#endif  // COMMON_STOP_CAPTURE_H_
