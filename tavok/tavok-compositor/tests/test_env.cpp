// Fonts are written to a per-user cache folder; tests keep theirs beside the test binary.
#include <unistd.h>

#include <cstdlib>
#include <filesystem>

namespace {
struct TestCache {
  TestCache() {
    std::error_code ec;
    auto exe = std::filesystem::read_symlink("/proc/self/exe", ec);
    if (ec)
      return;
    auto dir = exe.parent_path() / "tavok-compositor-cache";
    ::setenv("XDG_CACHE_HOME", dir.c_str(), 1);
  }
} g_test_cache;
} // namespace
