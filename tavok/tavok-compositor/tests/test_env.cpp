/*
 * Keeps one named tavok_testing LocalCache alive for the whole test program.
 */
#include <tavok_testing/cache.h>

namespace {
const tavok_testing::LocalCache g_test_cache("tavok-compositor-cache");
} // namespace
