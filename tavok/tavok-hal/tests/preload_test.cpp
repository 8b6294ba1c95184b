#include <tavok_hal/preload.h>

#include <gtest/gtest.h>

#include <dlfcn.h>
#include <platform/gpu/driver.h>

#include "common.h"

namespace tavok_hal {
namespace {

// In a fresh process, where no GL context has loaded it yet: after the worker ends, the
// driver that the first context will ask for is already in the process.
TEST(PreloadChild, LeavesTheDriverLoaded) {
  if (!test_support::is_child())
    GTEST_SKIP() << "runs inside Preload.LeavesTheDriverLoaded";
  const auto path = platform::gpu::driver_library();
  if (!path || !std::filesystem::exists(*path))
    std::_Exit(77);
  if (dlopen(path->c_str(), RTLD_NOW | RTLD_NOLOAD) != nullptr)
    std::_Exit(3); // loaded before: the check would prove nothing
  std::jthread thread = preload::preload_gl_driver();
  if (!thread.joinable())
    std::_Exit(4);
  thread.join();
  std::_Exit(dlopen(path->c_str(), RTLD_NOW | RTLD_NOLOAD) != nullptr ? 0 : 5);
}

TEST(Preload, LeavesTheDriverLoaded) {
  const int code = test_support::run_separately("PreloadChild.LeavesTheDriverLoaded", {});
  if (code == 77)
    GTEST_SKIP() << "no software GL driver on this system";
  EXPECT_EQ(code, 0);
}

} // namespace
} // namespace tavok_hal
