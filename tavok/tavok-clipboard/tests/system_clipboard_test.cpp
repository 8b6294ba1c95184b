#include "tavok_clipboard/system_clipboard.h"

#include <gtest/gtest.h>

#include <cstdlib>

using tavok_clipboard::SystemClipboard;

// Run with SDL_VIDEODRIVER=offscreen (the test sets it when no driver is named), whose
// clipboard is SDL's own in-process one.
class SystemClipboardTest : public ::testing::Test {
protected:
  void SetUp() override { setenv("SDL_VIDEODRIVER", "offscreen", 0); }
};

TEST_F(SystemClipboardTest, SetThenGet) {
  SystemClipboard clip;
  ASSERT_TRUE(clip.is_open());
  EXPECT_FALSE(clip.get()); // nothing written yet
  clip.set("héllo\nworld");
  EXPECT_EQ(clip.get(), "héllo\nworld");
  EXPECT_EQ(clip.get(), "héllo\nworld");
  clip.set(""); // handed over, not skipped: the old text is gone
  EXPECT_FALSE(clip.get());
}

TEST_F(SystemClipboardTest, CloneOpensItsOwnHandle) {
  auto original = std::make_unique<SystemClipboard>();
  SystemClipboard copy(*original);
  ASSERT_TRUE(copy.is_open());
  original.reset(); // dropping one leaves the other working
  copy.set("x");
  EXPECT_EQ(copy.get(), "x");
}

TEST(SystemClipboardClosed, InertWhenTheFacilityCannotOpen) {
  setenv("SDL_VIDEODRIVER", "no-such-driver", 1);
  SystemClipboard clip;
  EXPECT_FALSE(clip.is_open());
  clip.set("x");
  EXPECT_FALSE(clip.get());
  tavok_widget_text_editor_core::Clipboard& as_interface = clip;
  EXPECT_FALSE(as_interface.get());
}
