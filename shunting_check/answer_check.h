// The task's check: reads the train and the jury's first line, then judges
// the contestant's "NEM" or replays its moves.
#ifndef SHUNTING_CHECK_ANSWER_CHECK_H_
#define SHUNTING_CHECK_ANSWER_CHECK_H_

namespace shunting {

// Judges the current test from testlib's three open files and stores the
// verdict in row 1 (with 1 point when it is correct). A train of more than
// 1000 cars is the jury's mistake and is reported as such.
void CheckAnswer();

}  // namespace shunting

#endif  // SHUNTING_CHECK_ANSWER_CHECK_H_
