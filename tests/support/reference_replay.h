// The check's verdict on a move list, found the plain way, kept only to
// cross-check the real replay (shunting::Replay) and the jury's solver in
// the tests and the fuzz targets.
#ifndef TESTS_SUPPORT_REFERENCE_REPLAY_H_
#define TESTS_SUPPORT_REFERENCE_REPLAY_H_

#include <string>
#include <vector>

namespace reference {

// The verdict (one of verdicts::k*) on a move list (one move a line) for a
// train of cars, each already its 8-bit value: the moves replayed on three
// queues, written for clarity rather than speed.
std::string ReplayVerdict(const std::vector<int>& cars,
                          const std::vector<std::string>& lines);

}  // namespace reference

#endif  // TESTS_SUPPORT_REFERENCE_REPLAY_H_
