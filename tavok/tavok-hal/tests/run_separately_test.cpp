#include "common.h"

#include <gtest/gtest-spi.h>

namespace tavok_hal {
namespace {

TEST(RunSeparatelyChild, ExitsWithSeven) {
  if (!test_support::is_child())
    GTEST_SKIP() << "runs inside RunSeparately.ReportsTheChildsExitCode";
  std::_Exit(7);
}

TEST(RunSeparately, ReportsTheChildsExitCode) {
  EXPECT_EQ(test_support::run_separately("RunSeparatelyChild.ExitsWithSeven", {}), 7);
}

// gtest exits 0 when its filter leaves nothing to run; that must not read as a pass.
TEST(RunSeparately, AFilterThatMatchesNoCaseFails) {
  EXPECT_NONFATAL_FAILURE(
      EXPECT_EQ(test_support::run_separately("RunSeparatelyChild.Renamed", {}), -1),
      "no test case matches the filter RunSeparatelyChild.Renamed");
}

} // namespace
} // namespace tavok_hal
