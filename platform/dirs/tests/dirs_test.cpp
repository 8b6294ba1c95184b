/*
 * Tests how for_application picks folders: home-based defaults, and XDG overrides that count only
 * when absolute and non-empty.
 */
#include "platform/dirs/dirs.h"

#include <gtest/gtest.h>

namespace platform::dirs {
namespace {

TEST(Dirs, HomeFallbacksAndXdgOverrides) {
  Environment env{.home = "/home/ana"};
  auto f = for_application("nurel", env);
  ASSERT_TRUE(f);
  EXPECT_EQ(f->config, "/home/ana/.config/nurel");
  EXPECT_EQ(f->state, "/home/ana/.local/state/nurel");
  EXPECT_EQ(f->data, "/home/ana/.local/share/nurel");
  EXPECT_EQ(f->cache, "/home/ana/.cache/nurel");

  env.xdg_config_home = "/cfg";
  // A relative or empty XDG value is ignored, so state and data fall back to the home defaults.
  env.xdg_state_home = "relative/ignored";
  env.xdg_data_home = "";
  env.xdg_cache_home = "/c";
  f = for_application("nurel", env);
  ASSERT_TRUE(f);
  EXPECT_EQ(f->config, "/cfg/nurel");
  EXPECT_EQ(f->state, "/home/ana/.local/state/nurel");
  EXPECT_EQ(f->data, "/home/ana/.local/share/nurel");
  EXPECT_EQ(f->cache, "/c/nurel");
}

TEST(Dirs, NoHomeMeansNoFolders) {
  // Without a home there are no folders, even with an XDG override set.
  EXPECT_FALSE(for_application("nurel", Environment{}));
  EXPECT_FALSE(for_application("nurel", Environment{.home = "", .xdg_config_home = "/cfg"}));
}

}  // namespace
}  // namespace platform::dirs
