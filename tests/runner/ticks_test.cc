// The ticks rule at the limits a jury uses, on each side of each limit, and
// the property it exists for: the grading program's time verdict is
// exactly "T > L", with the ticks within one of 18.2 * T.
#include "runner/ticks.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>

namespace runner {
namespace {

struct TickCase {
  double limit;
  int64_t cpu_us;
  int32_t ticks;
  bool over;
};

// floor(18.2 L) is 18 at 1 s, 45 at 2.5 s (45.5), 91 at 5 s (exactly).
constexpr TickCase kCases[] = {
    {1, 0, 0, false},          {1, 54945, 0, false},     // 0.99999 ticks
    {1, 54946, 1, false},                                // 1.0000172 ticks
    {1, 999999, 18, false},    {1, 1000000, 18, false},  // T = L: within
    {1, 1000001, 19, true},     // ceil(18.2000182) = 19
    {1, 1100000, 21, true},     // ceil(20.02)
    {1, 2000000, 37, true},     // 36.4 -> 37
    {2.5, 2472527, 44, false},  // 44.99999
    {2.5, 2499999, 45, false},  // 45.49998
    {2.5, 2500000, 45, false},  // 45.5 floors to 45
    {2.5, 2500001, 46, true},   // 45.50002 -> 46
    {2.5, 2520000, 46, true},   // 45.864 -> 46
    {2.5, 2550000, 47, true},   // 46.41 -> 47
    {5, 4999999, 90, false},    // 90.99998
    {5, 5000000, 91, false},    // 91.0 exactly: 5 s is not over 5 s
    {5, 5000001, 92, true},     // 91.0000182 -> 92
    {5, 5054945, 92, true},     // 91.99999 -> 92
    {5, 5054946, 93, true},     // 92.0000172 -> 93
};

TEST(TicksTest, TableAtLimitsOneTwoAndAHalfAndFive) {
  for (const TickCase& c : kCases) {
    SCOPED_TRACE(testing::Message()
                 << "limit " << c.limit << ", " << c.cpu_us << " us");
    EXPECT_EQ(Ticks(c.cpu_us, c.limit), c.ticks);
    EXPECT_EQ(OverLimit(c.cpu_us, c.limit), c.over);
    EXPECT_EQ(GraderSaysOver(Ticks(c.cpu_us, c.limit), c.limit), c.over);
  }
}

TEST(TicksTest, WithinLimitIsFloorOfEighteenPointTwoTimesTheLimit) {
  EXPECT_EQ(TicksWithinLimit(1), 18);
  EXPECT_EQ(TicksWithinLimit(2.5), 45);
  EXPECT_EQ(TicksWithinLimit(5), 91);
  EXPECT_EQ(TicksWithinLimit(0.5), 9);
  EXPECT_EQ(TicksWithinLimit(0), 0);
}

// A run stopped at a limit (CPU or wall clock) counts as over it even when
// the CPU time it used is small (a sleeper).
TEST(TicksTest, StoppedRunIsOverTheLimit) {
  EXPECT_EQ(Ticks(100000, 1, /*over_limit=*/true), 19);
  EXPECT_EQ(Ticks(0, 5, /*over_limit=*/true), 92);
  EXPECT_EQ(Ticks(6000000, 5, /*over_limit=*/true), 110);  // 109.2 -> 110
  EXPECT_TRUE(GraderSaysOver(Ticks(0, 2.5, true), 2.5));
}

TEST(TicksTest, CappedAtTheLargest32BitCount) {
  EXPECT_EQ(Ticks(INT64_C(1) << 50, 1), INT32_MAX);
  EXPECT_EQ(Ticks(INT64_C(1) << 50, 1e12), INT32_MAX);
}

// Over a sweep of limits, including ones whose 18.2 L lies a rounding
// error from a whole number, and CPU times around each: the grading
// program's verdict on the ticks is the runner's, and the ticks are within
// one tick of 18.2 T.
TEST(TicksTest, GraderVerdictIsExactlyOverTheLimit) {
  const double limits[] = {0.1, 0.3, 0.5, 0.55,       1,           1.1,
                           1.5, 2,   2.5, 5.0 / 18.2, 10.0 / 18.2, 3,
                           4.4, 5,   7.7, 10,         30};
  for (double limit : limits) {
    int64_t center = static_cast<int64_t>(std::llround(limit * 1e6));
    for (int64_t d = -60000; d <= 60000; d += 7) {
      int64_t cpu_us = center + d;
      if (cpu_us < 0) continue;
      int32_t ticks = Ticks(cpu_us, limit);
      bool over = OverLimit(cpu_us, limit);
      ASSERT_EQ(GraderSaysOver(ticks, limit), over)
          << "limit " << limit << ", " << cpu_us << " us";
      double exact = static_cast<double>(cpu_us) * 91 / 5e6;
      ASSERT_LE(std::fabs(ticks - exact), 1.0 + 1e-9)
          << "limit " << limit << ", " << cpu_us << " us";
    }
  }
}

}  // namespace
}  // namespace runner
