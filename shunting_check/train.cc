/*
 * Checks the count before the loop, so that values is not overrun; the cast keeps 200 as -56.
 */
#include "shunting_check/train.h"

namespace shunting {

bool ReadTrain(testlib::TextFile& input, Train* train) {
  train->n = testlib::ReadInteger(input);
  testlib::SkipLine(input);
  if (train->n > kMaxCars) return false;
  for (int32_t i = 1; i <= train->n; ++i)
    train->values[i] = static_cast<int8_t>(testlib::ReadInteger(input));
  return true;
}

}  // namespace shunting
