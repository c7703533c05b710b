// The incoming train, as a test input describes it.
#ifndef SHUNTING_CHECK_TRAIN_H_
#define SHUNTING_CHECK_TRAIN_H_

#include <testlib/text_reader.h>

#include <cstdint>

#include "shunting_check/validator.h"

namespace shunting {

struct Train {
  int32_t n = 0;                     // as read; below 0 is an empty train
  int8_t values[kMaxCars + 1] = {};  // values[1..n], in arrival order
};

// Reads a test input: the car count, the rest of its line skipped, then n
// numbers by the text reader's rules, each kept as its low 8 bits taken as
// signed. Nothing after the n-th number is read. Returns false, with no car
// read, when the count is above 1000. A number that does not convert or a
// failed read is the text reader's I/O-error stop.
bool ReadTrain(testlib::TextFile& input, Train* train);

}  // namespace shunting

#endif  // SHUNTING_CHECK_TRAIN_H_
