// The I/O-error stop's exit statuses.
#include "grading/stop.h"

#include <gtest/gtest.h>

#include "tests/support/e2e.h"

namespace {

TEST(ExitStatusForErrno, Table) {
  for (const e2e::ErrnoStatus& c : e2e::kErrnoStatuses)
    EXPECT_EQ(testlib::ExitStatusForErrno(c.err), c.status)
        << "errno " << c.err;
}

}  // namespace
