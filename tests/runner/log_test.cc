// The runner's log: its JSON strings.
#include "runner/log.h"

#include <gtest/gtest.h>

namespace {

TEST(LogTest, JsonStringEscapes) {
  EXPECT_EQ(runner::JsonString("a\"b\\c\nd\x01"), "\"a\\\"b\\\\c\\nd\\u0001\"");
}

}  // namespace
