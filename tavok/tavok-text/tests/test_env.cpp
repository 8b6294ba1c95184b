// Fonts are written to a per-user cache folder; tests use a fresh one of their own.
#include <cstdlib>
#include <string>

namespace {
struct PrivateCache {
  PrivateCache() {
    std::string templ = "/tmp/tavok-text-tests-XXXXXX";
    if (::mkdtemp(templ.data())) ::setenv("XDG_CACHE_HOME", templ.c_str(), 1);
  }
} g_private_cache;
}  // namespace
