/*
 * Holds one table of contestant outputs with the message each must earn, and lays a row out as the
 * three files a judge program is given. Most rows share two trains, one that can be sorted and one
 * whose right answer is "NEM", so that neighbouring rows differ mainly in the output.
 */
#include "tests/support/judge_run.h"

namespace judges_test {

std::vector<AnswerCase> AnswerTable() {
  const std::string cars312 = "3\n3 1 2\n";     // sortable: B1 B2 B3 K2 K3 K1
  // The table's tracks give cars back in the order they went in, so of two cars on one track the
  // larger may not go in first. 4 3 2 1 falls at every step and would need a track for each car,
  // but the moves know just three.
  const std::string cars4321 = "4\n4 3 2 1\n";  // needs four tracks
  // B1 B2 B3 put car 3 on track 1, car 1 on track 2 and car 2 on track 3; K2 K3 K1 then send out
  // 1, 2, 3.
  const std::string moves = "B1\nB2\nB3\nK2\nK3\nK1\n";
  // The jury's first line has to be exactly "NEM", line end aside, to mean that no moves exist:
  // with "NEM " the contestant's NEM is read as a move and earns kInvalidStep.
  return {
      {"right, LF", cars312, moves, moves, kCorrect},
      {"right, CR LF", cars312, moves, "B1\r\nB2\r\nB3\r\nK2\r\nK3\r\nK1\r\n",
       kCorrect},
      {"right, no last line end", cars312, moves, "B1\nB2\nB3\nK2\nK3\nK1",
       kCorrect},
      {"right, trailing whitespace", cars312, moves,
       "B1 \nB2\t\r\nB3  \nK2\nK3\nK1\n \n\n", kCorrect},
      {"right, one line of tokens", cars312, moves, "  B1 B2\tB3 K2 K3 K1",
       kCorrect},
      {"right, other moves than the jury's", cars312, moves,
       "B3\nB1\nB2\nK1\nK2\nK3\n", kCorrect},
      {"right, jury files in CR LF", "3\r\n3 1 2\r\n",
       "B1\r\nB2\r\nB3\r\nK2\r\nK3\r\nK1\r\n", moves, kCorrect},
      {"right, empty train and empty output", "0\n", "", "", kCorrect},
      {"a token that is no move", cars312, moves, "B1\nB4\n", kInvalidStep},
      {"a move in lower case", cars312, moves, "b1\n", kInvalidStep},
      {"a move run into the next", cars312, moves, "B1B2\n", kInvalidStep},
      {"NEM where moves are right", cars312, moves, "NEM\n", kInvalidStep},
      {"K before any B", cars312, moves, "K1\nB1\n", kInvalidOperation},
      {"B with no car left", "1\n5\n", "B1\nK1\n", "B1\nB1\n",
       kInvalidOperation},
      {"a smaller car after a larger", "2\n2 1\n", "B1\nB2\nK2\nK1\n",
       "B1\nB1\nK1\nK1\n", kOrderError},
      {"a first car below 0", "1\n-3\n", "B1\nK1\n", "B1\nK1\n", kOrderError},
      {"a car left on a track", "2\n2 1\n", "B1\nB2\nK2\nK1\n", "B1\nB2\nK2\n",
       kIncomplete},
      {"empty output where moves are right", cars312, moves, "", kIncomplete},
      {"whitespace only where moves are right", cars312, moves, " \r\n\n",
       kIncomplete},
      {"NEM, LF", cars4321, "NEM\n", "NEM\n", kCorrect},
      {"NEM, CR LF", cars4321, "NEM\r\n", "NEM\r\n", kCorrect},
      {"NEM, no line end", cars4321, "NEM", "NEM", kCorrect},
      {"NEM with whitespace around", cars4321, "NEM\n", " \n NEM \t\n\n",
       kCorrect},
      {"NEM, then more tokens", cars4321, "NEM\n", "NEM\nB1\n", kCorrect},
      {"nem in lower case", cars4321, "NEM\n", "nem\n", kWrongSolution},
      {"NEM run into more", cars4321, "NEM\n", "NEMB1\n", kWrongSolution},
      {"empty output where NEM is right", cars4321, "NEM\n", "",
       kWrongSolution},
      {"moves where NEM is right", cars4321, "NEM\n", "B1\nK1\n",
       kWrongSolution},
      {"NEM where NEM with a space is the jury's first line", cars312,
       "NEM \nB1\n", "NEM\n", kInvalidStep},
      {"output that cannot be read, moves right", cars312, moves, kUnreadable,
       kFormatError},
      {"output that cannot be read, NEM right", cars4321, "NEM\n", kUnreadable,
       kFormatError},
  };
}

void LayOut(e2e::Fixture& f, const std::string& dir, const AnswerCase& c) {
  f.Write(dir + "/in", c.input);
  f.Write(dir + "/ans", c.answer);
  // The marker is compared by content, so its text cannot serve as a real output.
  if (c.output == kUnreadable)
    f.MakeDir(dir + "/out");
  else
    f.Write(dir + "/out", c.output);
}

}  // namespace judges_test
