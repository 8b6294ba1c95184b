/*
 * Checks the byte layout of the per-frame uniform block and of the entity block. Each case reads a
 * float at a byte offset and compares it with what the look, slots, camera and lights should put
 * there. The two 64-byte matrices are checked by multiplying them to the identity.
 */
#include <tavok_3d/voxel_renderer.h>

#include <gtest/gtest.h>

#include "uniform_block.h"

#include <cstring>

namespace tavok_3d::voxel_renderer {
namespace {

using test_support::float_at;

TEST(FrameBlock, FieldsSitAtTheirOffsets) {
  VoxelLook look;
  look.fog_density = 0.004f;
  look.god_rays = -1;
  look.sun_dir = {0, 2, 0};
  look.roughness = 0.3f;
  look.bevel = 3;
  look.ao = 2;
  look.night = 0.5f;
  look.stars = 4;
  look.moon_radius = -1;
  look.debug_normals = true;
  look.shadows = false;
  BrickSlots slots;
  slots.cdim = {30, 6, 30};
  slots.atlas = {4, 4, 5};
  slots.scroll = {-1, 7, 2};
  const std::vector<PointLight> lights = {{{1, 2, 3}, {4, 5, 6}, 7, -2}};
  const camera::Camera3d cam = camera::Camera3d::orbit({0, 0, 0}, 0, 0, 10);
  // Uses aspect 1.5 and a 240 × 48 × 240 grid. With scroll {-1, 7, 2} and cdim {30, 6, 30}, the
  // packed scroll is taken modulo cdim: −1 → 29, 7 → 1 and 2 → 2.
  const auto b = pack_frame_block(cam, 1.5f, look, slots, {240, 48, 240}, lights);

  struct Case {
    std::size_t offset;
    float value;
  } cases[] = {
      {64, 0},
      {72, 10},
      {76, 0}, // cam_eye
      {80, 240},
      {84, 48},
      {92, 8}, // grid_dim / brick
      {96, 0},
      {100, 1},
      {108, 0}, // sun normalised / god rays ≥ 0
      {112, 30},
      {120, 30},
      {124, 0.3f}, // cdim / roughness
      {136, 5},
      {140, 1.6f}, // atlas / roughness frequency
      {144, 70 / 255.0f},
      {156, 0.004f}, // zenith / fog
      {168, 230 / 255.0f},
      {172, 1}, // horizon / bevel clamped
      {240, 29},
      {244, 1},
      {248, 2},
      {252, 1}, // scroll mod cdim / debug normals
      {256, 1},
      {260, 0},
      {264, 0},
      {268, 1}, // lights, shadows, silhouette, AO
      {272, 1},
      {284, 7},
      {288, 4},
      {300, 0}, // light 0
      {304, 0},
      {316, 1},
      {332, 0}, // light 1: range 1, no colour
      {400, 0.5f},
      {404, 1},
      {408, 0},
      {412, 0}, // night, stars, moon
  };
  for (const Case& c : cases)
    EXPECT_FLOAT_EQ(float_at(b, c.offset), c.value) << c.offset;

  // inv_vp at 0 and vp at 176 are inverses of each other.
  glm::mat4 inv, vp;
  std::memcpy(&inv, b.data(), 64);
  std::memcpy(&vp, b.data() + 176, 64);
  const glm::mat4 id = inv * vp;
  for (int c = 0; c < 4; ++c)
    for (int r = 0; r < 4; ++r)
      EXPECT_NEAR(id[c][r], c == r ? 1.0f : 0.0f, 1e-3f);
}

TEST(FrameBlock, EntitiesBeyondSixtyFourAreDropped) {
  // Seventy entities go in, but the count at offset 0 reads 64. Entries take 48 bytes each after a
  // 16-byte header, so the last kept one starts at 16 + 48 × 63. Its z of 3 sits at +8 and its
  // colour's blue, 51/255 = 0.2, sits at +40.
  std::vector<Entity3d> boxes(70, Entity3d{{1, 2, 3}, {0.5f, 0.5f, 0.5f}, {255, 0, 51}});
  const auto b = pack_entities(boxes);
  EXPECT_FLOAT_EQ(float_at(b, 0), 64.0f);
  EXPECT_FLOAT_EQ(float_at(b, 16 + 48 * 63 + 8), 3.0f);
  EXPECT_FLOAT_EQ(float_at(b, 16 + 48 * 63 + 32 + 8), 0.2f);
  EXPECT_FLOAT_EQ(float_at(pack_entities({}), 0), 0.0f);
}

} // namespace
} // namespace tavok_3d::voxel_renderer
