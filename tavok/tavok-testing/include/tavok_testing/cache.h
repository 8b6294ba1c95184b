// Fonts are written to a per-user cache folder; a test binary keeps its own beside itself,
// so runs never touch the user's cache. Define one LocalCache at namespace scope.
#pragma once

#include <unistd.h>

#include <cstdlib>
#include <filesystem>

namespace tavok_testing {

struct LocalCache {
  explicit LocalCache(const char* folder) {
    std::error_code ec;
    auto exe = std::filesystem::read_symlink("/proc/self/exe", ec);
    if (ec)
      return;
    auto dir = exe.parent_path() / folder;
    ::setenv("XDG_CACHE_HOME", dir.c_str(), 1);
  }
};

} // namespace tavok_testing
