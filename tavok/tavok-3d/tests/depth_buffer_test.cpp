/*
 * Checks that ensure_depth makes a 32-bit float depth attachment when the optional is empty. It
 * returns false and keeps the same texture when the size is unchanged, and returns true with a new
 * texture once the width changes.
 */
#include "gpu_fixture.h"

#include <tavok_3d/depth_buffer.h>

#include <gtest/gtest.h>

namespace tavok_3d::scene {
namespace {

using namespace tavok_3d::testing;

TEST(DepthBuffer, MadeOnDemandAndRemadeOnlyWhenTheSizeChanges) {
  Headless g;
  SKIP_WITHOUT_GPU(g);
  std::optional<DepthBuffer> slot;
  EXPECT_TRUE(ensure_depth(slot, g.device, 32, 16));
  ASSERT_TRUE(slot);
  EXPECT_EQ(slot->texture.format(), gpu::TextureFormat::Depth32Float);
  EXPECT_EQ(slot->texture.usage(), gpu::TextureUsage::RenderAttachment);
  EXPECT_EQ(slot->texture.width(), 32u);
  const auto first = slot->texture.m_impl;
  EXPECT_FALSE(ensure_depth(slot, g.device, 32, 16));
  EXPECT_EQ(slot->texture.m_impl, first);
  EXPECT_TRUE(ensure_depth(slot, g.device, 33, 16));
  EXPECT_EQ(slot->width, 33u);
  EXPECT_EQ(slot->texture.width(), 33u);
  EXPECT_NE(slot->texture.m_impl, first);
}

} // namespace
} // namespace tavok_3d::scene
