// The check's verdict texts and its replay of moves, one move at a time.
// Kept free of the grading library's text files, so every reader of moves
// (the grading program's DOS lines, the judge adapters' tokens) replays
// through this one model and ends with the same texts.
#ifndef SHUNTING_CHECK_TRACK_REPLAY_H_
#define SHUNTING_CHECK_TRACK_REPLAY_H_

#include <cstdint>
#include <string_view>

namespace shunting {

inline constexpr int kMaxCars = 1000;

// The "no" answer: no list of moves can shunt the train.
inline constexpr char kNoAnswer[] = "NEM";

// The verdicts of the check.
inline constexpr char kCorrect[] = "HELYES";
inline constexpr char kWrongSolution[] = "HIBA: A megold\xE1s hib\xA0s";
inline constexpr char kFormatError[] = "HIBA: Output form\xE1tum hiba";
inline constexpr char kInvalidOperation[] =
    "HIBA: Hib\xA0s tolat\xA0si m\xFBvelet";
inline constexpr char kOrderError[] = "HIBA: Sorrendi hiba";
inline constexpr char kInvalidStep[] = "HIBA: Hib\xA0s l\x82p\x82s";
inline constexpr char kIncomplete[] = "HIBA: Nem teljes a kimeneti sor";

// The verdict on a contestant's answer when "NEM" is right: only exactly
// "NEM" is.
inline const char* NoAnswerVerdict(std::string_view answer) {
  return answer == kNoAnswer ? kCorrect : kWrongSolution;
}

// A side track. Positions are never reused: every car placed on it is a new
// car of the incoming train, so tail never exceeds the train's length.
struct Track {
  int16_t cells[kMaxCars + 1];
  int16_t tail = 0;  // cars ever placed
  int16_t head = 1;  // position of the front car
  bool Empty() const { return head > tail; }
};

// The railway while a move list is replayed against the train
// values[1..n] (n at most 1000; a negative n is an empty train). values
// must outlive the replay.
class TrackReplay {
 public:
  TrackReplay(const int8_t* values, int32_t n) : values_(values), n_(n) {}

  // Plays one move, given as the whole line or token: "B1".."B3",
  // "K1".."K3", compared exactly. Returns nullptr while the shunting goes
  // on, otherwise the verdict it ends with (an invalid step, an invalid
  // operation, an order error); once a verdict is returned, no further move
  // may be played.
  const char* Move(std::string_view move);

  // The verdict when the moves end here: correct when every car is in the
  // outgoing train, the incomplete-train verdict otherwise.
  const char* End() const;

 private:
  const int8_t* values_;
  int32_t n_;
  Track tracks_[3];
  int16_t next_ = 0;      // cars taken from the incoming train
  int16_t last_out_ = 0;  // so a first car below 0 is out of order
};

}  // namespace shunting

#endif  // SHUNTING_CHECK_TRACK_REPLAY_H_
