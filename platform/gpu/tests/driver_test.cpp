/*
 * Table test of driver_library. A non-empty override list is used by its first colon-separated
 * entry, with swrast_dri.so appended. An absent or empty override falls back to the dri folder
 * under the libs directory. An empty first entry, or an empty libs directory with no override,
 * gives no path. Each failure prints the case's inputs.
 */
#include <platform/gpu/driver.h>

#include <gtest/gtest.h>

namespace platform::gpu {
namespace {

TEST(DriverLibrary, FromTheOverrideElseBesideTheLibraries) {
  struct Case {
    std::optional<std::string_view> paths;
    std::filesystem::path libs;
    std::optional<std::filesystem::path> expected;
  };
  const Case cases[] = {
      {std::nullopt, "/usr/lib/x86_64-linux-gnu", "/usr/lib/x86_64-linux-gnu/dri/swrast_dri.so"},
      {"", "/usr/lib64", "/usr/lib64/dri/swrast_dri.so"},
      {"/opt/mesa/dri", "/usr/lib", "/opt/mesa/dri/swrast_dri.so"},
      {"/a/dri:/b/dri", "/usr/lib", "/a/dri/swrast_dri.so"},
      {":/b/dri", "/usr/lib", std::nullopt},
      {std::nullopt, "", std::nullopt},
  };
  for (const auto& c : cases)
    EXPECT_EQ(driver_library(c.paths, c.libs), c.expected)
        << (c.paths ? std::string(*c.paths) : "<none>") << " | " << c.libs;
}

} // namespace
} // namespace platform::gpu
