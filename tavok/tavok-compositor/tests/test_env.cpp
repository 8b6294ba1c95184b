#include <tavok_prueba/cache.h>

namespace {
const tavok_prueba::CacheLocal g_test_cache("tavok-compositor-cache");
} // namespace
