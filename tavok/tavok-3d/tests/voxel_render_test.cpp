// The voxel renderer drawn offscreen at 64 × 64 and read back.
#include "gpu_fixture.h"

#include <tavok_3d/voxel_renderer.h>

#include <gtest/gtest.h>

#include <glm/geometric.hpp>
#include <glm/matrix.hpp>

#include <algorithm>
#include <cmath>

namespace tavok_3d::voxel_renderer {
namespace {

using namespace tavok_3d::testing;
using camera::Camera3d;
using voxel::VoxelGrid;

constexpr std::uint32_t kSize = 64;
const Camera3d kOverview = Camera3d::orbit({0, 0, 0}, 0.3f, 0.4f, 60);
const Camera3d kTopDown = Camera3d::orbit({0, 0, 0}, 0.0f, 1.6f, 40);

gpu::Image frame(Headless& g, VoxelRenderer& r, const Camera3d& cam, std::uint32_t height = kSize) {
  return draw_over_magenta(g, r, cam, kSize, kSize, height);
}

int count_px(const gpu::Image& image, const Rgba& colour) {
  int n = 0;
  for (std::uint32_t y = 0; y < image.height; ++y)
    for (std::uint32_t x = 0; x < image.width; ++x)
      n += pixel(image, x, y) == colour;
  return n;
}

VoxelGrid floor_grid(Vec3u dims) {
  VoxelGrid g(dims);
  for (std::uint32_t z = 0; z < dims[2]; ++z)
    for (std::uint32_t x = 0; x < dims[0]; ++x)
      g.set(x, 0, z, {200, 200, 200});
  g.take_dirty();
  return g;
}

TEST(VoxelRender, DemoSceneWithoutFogKeepsTheBackgroundAndWithFogPaintsTheSky) {
  Headless g;
  SKIP_WITHOUT_GPU(g);
  const VoxelGrid grid = VoxelGrid::demo_scene({32, 32, 32});
  VoxelRenderer r(g.device, g.queue, gpu::TextureFormat::Rgba8Unorm, grid);
  EXPECT_EQ(r.brick_usage().second, 64u);
  EXPECT_EQ(r.memory_bytes().second, 32u * 32 * 32 * 4);
  EXPECT_EQ(r.memory_bytes().first, 2048 * r.brick_usage().first);

  const auto plain = frame(g, r, kOverview);
  ASSERT_TRUE(g.errors.empty()) << g.errors.front();
  EXPECT_EQ(pixel(plain, 0, 0), kMagentaPx);
  EXPECT_NE(pixel(plain, 32, 32), kMagentaPx);
  EXPECT_EQ(pixel(plain, 32, 32)[3], 255);

  r.look.fog_density = 0.004f;
  const auto fogged = frame(g, r, kOverview);
  EXPECT_EQ(count_px(fogged, kMagentaPx), 0);
  // The corner pixel's ray misses everything and shows the sky of its direction.
  const glm::mat4 inv = glm::inverse(camera::view_proj(kOverview, 1.0f));
  const glm::vec2 ndc(-1.0f + 1.0f / kSize, 1.0f - 1.0f / kSize);
  const glm::vec4 a = inv * glm::vec4(ndc, 0, 1), b = inv * glm::vec4(ndc, 1, 1);
  const glm::vec3 rd = glm::normalize(glm::vec3(b) / b.w - glm::vec3(a) / a.w);
  const glm::vec3 sun = glm::normalize(glm::vec3(0.42679f, 0.85358f, 0.29875f));
  const float t = std::pow(std::clamp(rd.y * 0.5f + 0.5f, 0.0f, 1.0f), 0.55f);
  const float s = std::max(glm::dot(rd, sun), 0.0f);
  const glm::vec3 sky =
      glm::mix(glm::vec3(188, 208, 230) / 255.0f, glm::vec3(70, 120, 200) / 255.0f, t) +
      glm::vec3(1.0f, 0.96f, 0.84f) * std::pow(s, 260.0f) * 1.6f +
      glm::vec3(1.0f, 0.90f, 0.72f) * std::pow(s, 9.0f) * 0.16f;
  const Rgba expected{static_cast<int>(std::min(sky.r, 1.0f) * 255 + 0.5f),
                      static_cast<int>(std::min(sky.g, 1.0f) * 255 + 0.5f),
                      static_cast<int>(std::min(sky.b, 1.0f) * 255 + 0.5f), 255};
  EXPECT_TRUE(near(pixel(fogged, 0, 0), expected, 2)) << pixel(fogged, 0, 0) << expected;
}

TEST(VoxelRender, DebugNormalsShowTheUpFaceOfAFloor) {
  Headless g;
  SKIP_WITHOUT_GPU(g);
  VoxelRenderer r(g.device, g.queue, gpu::TextureFormat::Rgba8Unorm, floor_grid({16, 4, 16}));
  r.look.debug_normals = true;
  const auto image = frame(g, r, kTopDown);
  EXPECT_TRUE(near(pixel(image, 32, 32), kUp, 2)) << pixel(image, 32, 32);
}

TEST(VoxelRender, SyncSendsChangedBricksAndEmptiedBricksVanish) {
  Headless g;
  SKIP_WITHOUT_GPU(g);
  VoxelGrid grid({16, 16, 16});
  VoxelRenderer r(g.device, g.queue, gpu::TextureFormat::Rgba8Unorm, grid);
  EXPECT_EQ(r.sync(g.queue, grid), 0u);
  EXPECT_EQ(count_px(frame(g, r, kOverview), kMagentaPx), 64 * 64); // an empty grid: all missed

  for (std::uint32_t z = 4; z < 12; ++z)
    for (std::uint32_t y = 4; y < 12; ++y)
      for (std::uint32_t x = 4; x < 12; ++x)
        grid.set(x, y, z, {220, 60, 40});
  // Eight bricks, each with its colour and detail, plus the 2 × 2 × 2 indirection cells.
  EXPECT_EQ(r.sync(g.queue, grid), 8 * (kBrickBytes + kBrickDetailBytes) + 8 * 4);
  EXPECT_FALSE(grid.dirty());
  const Rgba centre = pixel(frame(g, r, kOverview), 32, 32);
  EXPECT_GT(centre[0], centre[1] + 40) << centre;

  for (std::uint32_t z = 4; z < 12; ++z)
    for (std::uint32_t y = 4; y < 12; ++y)
      for (std::uint32_t x = 4; x < 12; ++x)
        grid.clear(x, y, z);
  r.sync(g.queue, grid);
  EXPECT_EQ(r.brick_usage().first, 0u);
  EXPECT_EQ(count_px(frame(g, r, kOverview), kMagentaPx), 64 * 64);
}

TEST(VoxelRender, AtlasGrowsWhenNewBricksOutnumberFreeSlots) {
  Headless g;
  SKIP_WITHOUT_GPU(g);
  VoxelGrid grid({96, 8, 96}); // empty: 64 slots for 144 cells
  grid.set(0, 0, 0, {200, 200, 200});
  grid.take_dirty();
  VoxelRenderer r(g.device, g.queue, gpu::TextureFormat::Rgba8Unorm, grid);
  const auto slots_before = r.slots().capacity();
  const auto before = frame(g, r, Camera3d::orbit({0, 0, 0}, 0, 1.6f, 90));
  const VoxelGrid full = floor_grid({96, 8, 96});
  for (std::uint32_t z = 0; z < 96; ++z)
    for (std::uint32_t x = 0; x < 96; ++x)
      grid.set(x, 0, z, {200, 200, 200});
  r.sync(g.queue, grid);
  EXPECT_GT(r.slots().capacity(), slots_before);
  EXPECT_EQ(r.brick_usage().first, 144u);
  EXPECT_EQ(r.pool().depth_or_array_layers(), r.slots().atlas[2] * kBrick);
  const auto after = frame(g, r, Camera3d::orbit({0, 0, 0}, 0, 1.6f, 90));
  ASSERT_TRUE(g.errors.empty()) << g.errors.front();
  // The brick written before the growth survived the copy into the deeper pool, and every
  // cell of the floor is drawn.
  EXPECT_GT(count_px(before, kMagentaPx), count_px(after, kMagentaPx));
  for (std::uint32_t y = 16; y < 48; y += 4)
    for (std::uint32_t x = 16; x < 48; x += 4)
      EXPECT_NE(pixel(after, x, y), kMagentaPx) << x << "," << y;
}

// The pixel of voxel point `p` of a grid of `dims` in a `size` × `size` frame of `cam`; the
// grid's centre sits at the world's origin.
std::array<std::uint32_t, 2> pixel_of(const Camera3d& cam, Vec3u dims, glm::vec3 p,
                                      std::uint32_t size) {
  const glm::vec3 world = p - glm::vec3(dims[0], dims[1], dims[2]) * 0.5f;
  const glm::vec4 c = camera::view_proj(cam, 1.0f) * glm::vec4(world, 1);
  const float n = static_cast<float>(size);
  return {static_cast<std::uint32_t>((c.x / c.w * 0.5f + 0.5f) * n),
          static_cast<std::uint32_t>((0.5f - c.y / c.w * 0.5f) * n)};
}

// Fills the layers below `top` over the whole x, z extent.
void fill_below(VoxelGrid& grid, std::uint32_t top, voxel::Rgb8 colour) {
  const Vec3u d = grid.dims();
  for (std::uint32_t z = 0; z < d[2]; ++z)
    for (std::uint32_t y = 0; y < top; ++y)
      for (std::uint32_t x = 0; x < d[0]; ++x)
        grid.set(x, y, z, colour);
}

void expect_pool_matches_atlas(const VoxelRenderer& r) {
  const Vec3u a = r.slots().atlas;
  EXPECT_EQ(r.pool().width(), a[0] * kBrick);
  EXPECT_EQ(r.pool().height(), a[1] * kBrick);
  EXPECT_EQ(r.pool().depth_or_array_layers(), a[2] * kBrick);
  EXPECT_EQ(r.detail_pool().depth_or_array_layers(), a[2] * kBrick);
}

// A grid empty when its renderer is made, then filled: its bricks would need a pool deeper
// than the device's largest 3D texture, so the pool widens instead and every brick is drawn.
TEST(VoxelRender, AFilledSparseGridWidensThePoolWithinTheDeviceLimit) {
  Headless g;
  SKIP_WITHOUT_GPU(g);
  const std::uint32_t limit = g.device.limits().max_texture_dimension_3d;
  VoxelGrid grid({240, 48, 240});
  VoxelRenderer r(g.device, g.queue, gpu::TextureFormat::Rgba8Unorm, grid);
  fill_below(grid, 36, {90, 160, 90});
  ASSERT_GT(30u * 5 * 30 / (4 * 4) * kBrick, limit); // 4 × 4 slots a slice would not do
  r.sync(g.queue, grid);
  ASSERT_TRUE(g.errors.empty()) << g.errors.size() << " errors, the first: " << g.errors.front();
  EXPECT_EQ(r.brick_usage().first, 30u * 5 * 30);
  expect_pool_matches_atlas(r);
  EXPECT_GT(r.slots().atlas[0], 4u);
  EXPECT_LE(r.pool().depth_or_array_layers(), limit);

  constexpr std::uint32_t kFrame = 128;
  const Camera3d above = Camera3d::orbit({0, 12, 0}, 0, 1.6f, 230);
  const auto image = draw_over_magenta(g, r, above, kFrame, kFrame);
  for (std::uint32_t bz = 0; bz < 30; ++bz)
    for (std::uint32_t bx = 0; bx < 30; ++bx) {
      const auto [x, y] = pixel_of(above, grid.dims(), {8.0f * bx + 4, 36, 8.0f * bz + 4}, kFrame);
      ASSERT_LT(std::max(x, y), kFrame);
      EXPECT_NE(pixel(image, x, y), kMagentaPx) << "brick " << bx << ", " << bz;
    }
  ASSERT_TRUE(g.errors.empty()) << g.errors.front();
}

// The same on a device whose 3D textures reach 64 texels (8 slots a side): the bricks already
// in the pool move to where their slot numbers lie in the wider one, and are still drawn.
TEST(VoxelRender, WideningKeepsTheBricksAlreadyInThePool) {
  gpu::Limits small;
  small.max_texture_dimension_3d = 64;
  Headless g(small);
  SKIP_WITHOUT_GPU(g);
  VoxelGrid grid({96, 16, 96});
  for (std::uint32_t z = 0; z < 8; ++z) // a red strip in the upper bricks of row z = 0
    for (std::uint32_t x = 0; x < 96; ++x)
      grid.set(x, 12, z, {230, 40, 40});
  grid.take_dirty();
  VoxelRenderer r(g.device, g.queue, gpu::TextureFormat::Rgba8Unorm, grid);
  const Vec3u before = r.slots().atlas;
  fill_below(grid, 1, {200, 200, 200}); // the floor's box leaves the strip's bricks alone
  r.sync(g.queue, grid);
  ASSERT_TRUE(g.errors.empty()) << g.errors.front();
  EXPECT_GT(r.slots().atlas[0], before[0]);
  EXPECT_EQ(r.brick_usage().first, 12u + 144);
  expect_pool_matches_atlas(r);

  constexpr std::uint32_t kFrame = 128;
  const Camera3d above = Camera3d::orbit({0, 0, 0}, 0, 1.6f, 110);
  const auto image = draw_over_magenta(g, r, above, kFrame, kFrame);
  for (std::uint32_t bz = 0; bz < 12; ++bz)
    for (std::uint32_t bx = 0; bx < 12; ++bx) {
      const float top = bz == 0 ? 13.0f : 1.0f;
      const auto [x, y] = pixel_of(above, grid.dims(), {8.0f * bx + 4, top, 8.0f * bz + 4}, kFrame);
      const Rgba p = pixel(image, x, y);
      EXPECT_NE(p, kMagentaPx) << "brick " << bx << ", " << bz;
      if (bz == 0) {
        EXPECT_GT(p[0], p[1] + 80) << "brick " << bx << ": " << p;
      }
    }
}

// On a device whose 3D textures reach 32 texels no pool holds more than 4 × 4 × 4 bricks: the
// pool is kept, the bricks that found a slot are drawn and the rest are not.
TEST(VoxelRender, WithMoreBricksThanAnyPoolTheOldPoolIsKept) {
  gpu::Limits small;
  small.max_texture_dimension_3d = 32;
  Headless g(small);
  SKIP_WITHOUT_GPU(g);
  VoxelGrid grid({96, 8, 96}); // 144 cells, 64 slots when empty
  VoxelRenderer r(g.device, g.queue, gpu::TextureFormat::Rgba8Unorm, grid);
  const auto pool = r.pool().m_impl;
  fill_below(grid, 1, {200, 200, 200});
  r.sync(g.queue, grid);
  ASSERT_TRUE(g.errors.empty()) << g.errors.front();
  EXPECT_EQ(r.pool().m_impl, pool);
  EXPECT_EQ(r.slots().atlas, (Vec3u{4, 4, 4}));
  EXPECT_EQ(r.brick_usage().first, 64u);
  EXPECT_TRUE(r.slots().free_slots.empty());

  constexpr std::uint32_t kFrame = 128;
  const Camera3d above = Camera3d::orbit({0, 0, 0}, 0, 1.6f, 110);
  const auto image = draw_over_magenta(g, r, above, kFrame, kFrame);
  for (std::uint32_t bz = 0; bz < 12; ++bz)
    for (std::uint32_t bx = 0; bx < 12; ++bx) {
      // Slots go to the bricks in z, then x order: rows 0 to 4 and four bricks of row 5.
      const bool has_slot = bz * 12 + bx < 64;
      const auto [x, y] = pixel_of(above, grid.dims(), {8.0f * bx + 4, 1, 8.0f * bz + 4}, kFrame);
      EXPECT_EQ(pixel(image, x, y) != kMagentaPx, has_slot) << "brick " << bx << ", " << bz;
    }
  ASSERT_TRUE(g.errors.empty()) << g.errors.front();
}

TEST(VoxelRender, AReusedSlotGetsTheDetailOfItsNewBrick) {
  Headless g;
  SKIP_WITHOUT_GPU(g);
  VoxelGrid grid({16, 8, 8});
  grid.set_detail_brush(1.5f, 1.0f);
  grid.set(0, 0, 0, {1, 1, 1});
  grid.take_dirty();
  VoxelRenderer r(g.device, g.queue, gpu::TextureFormat::Rgba8Unorm, grid);
  auto slice = gpu::read_texture(g.device, g.queue, r.detail_pool(), 0, 0);
  ASSERT_TRUE(slice) << slice.error();
  EXPECT_EQ(slice->at(0, 0)[0], 255);

  VoxelGrid other({16, 8, 8}); // the same layout, without a brush
  other.set(0, 0, 0, {1, 1, 1});
  other.take_dirty();
  other.clear(0, 0, 0);
  other.set(8, 0, 0, {1, 1, 1}); // brick 1 takes the slot brick 0 gave back
  r.sync(g.queue, other);
  EXPECT_EQ(r.slots().indir[1], 1u);
  slice = gpu::read_texture(g.device, g.queue, r.detail_pool(), 0, 0);
  ASSERT_TRUE(slice) << slice.error();
  EXPECT_EQ(slice->at(0, 0)[0], 0);
  EXPECT_EQ(slice->at(0, 0)[1], 0);
}

TEST(VoxelRender, EntitiesAndCreaturesAreDrawnInAnEmptyGrid) {
  Headless g;
  SKIP_WITHOUT_GPU(g);
  VoxelRenderer r(g.device, g.queue, gpu::TextureFormat::Rgba8Unorm, VoxelGrid({16, 16, 16}));
  r.entities.push_back({{8, 8, 8}, {3, 3, 3}, {40, 200, 60}});
  Rgba c = pixel(frame(g, r, kOverview), 32, 32);
  EXPECT_GT(c[1], c[0] + 60) << c;
  // A box holding the camera is not hit from inside.
  r.entities = {{{8, 8, 8}, {100, 100, 100}, {40, 200, 60}}};
  EXPECT_EQ(count_px(frame(g, r, kOverview), kMagentaPx), 64 * 64);

  r.entities.clear();
  ser::SdfSer blob;
  blob.pos = {8, 8, 8};
  blob.prims = {{{0, 0, 0}, 3, {0, 0, 0}, 0, {0.2f, 0.3f, 0.9f}, 0, ser::PrimKind::Sphere}};
  r.sers.push_back(blob);
  c = pixel(frame(g, r, kOverview), 32, 32);
  EXPECT_GT(c[2], c[0] + 40) << c;
  ASSERT_TRUE(g.errors.empty()) << g.errors.front();
}

TEST(VoxelRender, PointLightBrightensTheFloorAtNight) {
  Headless g;
  SKIP_WITHOUT_GPU(g);
  VoxelRenderer r(g.device, g.queue, gpu::TextureFormat::Rgba8Unorm, floor_grid({16, 4, 16}));
  r.look.sun_dir = {0, -1, 0}; // below the floor: no sunlight
  const int dark = luminance(pixel(frame(g, r, kTopDown), 32, 32));
  r.lights.push_back({{8, 4, 8}, {2, 2, 2}, 12, 0});
  const int lit = luminance(pixel(frame(g, r, kTopDown), 32, 32));
  EXPECT_GT(lit, dark + 60) << dark << " " << lit;
  // Soft shadows from an area light see the same open floor.
  r.lights[0].area_radius = 2;
  EXPECT_NEAR(luminance(pixel(frame(g, r, kTopDown), 32, 32)), lit, 3);
}

TEST(VoxelRender, SunShadowsPassThroughGlassButNotStone) {
  Headless g;
  SKIP_WITHOUT_GPU(g);
  const auto roofed = [](std::uint8_t roof_alpha) {
    VoxelGrid grid = floor_grid({16, 8, 16});
    for (std::uint32_t z = 0; z < 16; ++z)
      for (std::uint32_t x = 0; x < 16; ++x)
        grid.set_rgba(x, 6, z, {200, 200, 200}, roof_alpha);
    return grid;
  };
  // From the side, below the roof, onto the floor's top faces; the sun straight above.
  const Camera3d cam = Camera3d::orbit({0, -3, 0}, 0, 0.15f, 12);
  VoxelRenderer glass(g.device, g.queue, gpu::TextureFormat::Rgba8Unorm, roofed(140));
  glass.look.sun_dir = {0, 1, 0};
  VoxelRenderer stone(g.device, g.queue, gpu::TextureFormat::Rgba8Unorm, roofed(255));
  stone.look.sun_dir = {0, 1, 0};
  const int lit = luminance(pixel(frame(g, glass, cam), 32, 32));
  const int shaded = luminance(pixel(frame(g, stone, cam), 32, 32));
  EXPECT_GT(lit, shaded + 50) << lit << " " << shaded;
}

TEST(VoxelRender, NightShowsTheMoonWhereTheSunWas) {
  Headless g;
  SKIP_WITHOUT_GPU(g);
  VoxelRenderer r(g.device, g.queue, gpu::TextureFormat::Rgba8Unorm, VoxelGrid({8, 8, 8}));
  r.look.fog_density = 0.004f;
  // Looking straight at the sun from outside the grid.
  const Camera3d at_sun = Camera3d::fly({0, 50, 0}, 0.96011f, 1.02266f);
  const Rgba day = pixel(frame(g, r, at_sun), 32, 32);
  EXPECT_TRUE(near(day, {255, 255, 255, 255}, 3)) << day; // the sun disc saturates
  r.look.night = 1;
  r.look.stars = 1;
  r.look.moon_radius = 0.05f;
  const Rgba moon = pixel(frame(g, r, at_sun), 32, 32);
  EXPECT_TRUE(near(moon, {247, 242, 219, 255}, 3)) << moon;
}

TEST(VoxelRender, ZeroSizedFrameDrawsNothing) {
  Headless g;
  SKIP_WITHOUT_GPU(g);
  VoxelRenderer r(g.device, g.queue, gpu::TextureFormat::Rgba8Unorm,
                  VoxelGrid::demo_scene({16, 16, 16}));
  r.look.fog_density = 0.01f;
  EXPECT_EQ(count_px(frame(g, r, kOverview, 0), kMagentaPx), 64 * 64);
  EXPECT_FALSE(r.depth_buffer());
}

TEST(VoxelRender, SmallUniformBlocksReadCreaturesFromAStorageBuffer) {
  gpu::Limits small;
  small.max_uniform_buffer_binding_size = 16384;
  Headless g(small);
  SKIP_WITHOUT_GPU(g);
  VoxelRenderer r(g.device, g.queue, gpu::TextureFormat::Rgba8Unorm, VoxelGrid({16, 16, 16}));
  EXPECT_EQ(r.creature_binding(), ser::CreatureBlockBinding::Storage);
  ser::SdfSer blob;
  blob.pos = {8, 8, 8};
  blob.prims = {{{0, 0, 0}, 3, {0, 0, 0}, 0, {0.2f, 0.3f, 0.9f}, 0, ser::PrimKind::Sphere}};
  r.sers.push_back(blob);
  const Rgba c = pixel(frame(g, r, kOverview), 32, 32);
  EXPECT_GT(c[2], c[0] + 40) << c;
  ASSERT_TRUE(g.errors.empty()) << g.errors.front();
}

// A flat floor seen from above its inside shows only its top: every pixel that hits it must
// carry the up normal. Rays that cross brick edges far from the grid's origin, or graze a
// brick face, once started the voxel march of the next brick below the surface and showed
// side faces as dashed seams along the brick edges.
TEST(VoxelRender, AFlatFloorHasNoSeamsAtBrickEdges) {
  Headless g;
  SKIP_WITHOUT_GPU(g);
  VoxelGrid grid({240, 48, 240});
  for (std::uint32_t z = 0; z < 240; ++z)
    for (std::uint32_t x = 0; x < 240; ++x)
      for (std::uint32_t y = 0; y < 20; ++y)
        grid.set(x, y, z, {90, 160, 90});
  grid.take_dirty();
  VoxelRenderer r(g.device, g.queue, gpu::TextureFormat::Rgba8Unorm, grid);
  r.look.debug_normals = true;
  struct Case {
    const char* name;
    Camera3d camera;
  };
  // The simulator's start angles from near and from its start distance, and a low view.
  const Case cases[] = {{"near", Camera3d::orbit({0, 0, 0}, 0.6981317f, 0.5585054f, 120)},
                        {"start", Camera3d::orbit({0, 0, 0}, 0.6981317f, 0.5585054f, 336)},
                        {"low", Camera3d::orbit({0, -10, 0}, 2.1f, 0.25f, 90)}};
  constexpr std::uint32_t kW = 440, kH = 314;
  for (const Case& c : cases) {
    const auto image = draw_over_magenta(g, r, c.camera, kW, kH);
    int floor = 0, sides = 0;
    for (std::uint32_t y = 1; y + 1 < kH; ++y)
      for (std::uint32_t x = 1; x + 1 < kW; ++x) {
        const Rgba p = pixel(image, x, y);
        if (p == kMagentaPx)
          continue;
        // A side face inside the top: both neighbours on a row or on a column show the top.
        const bool row = pixel(image, x - 1, y) == kUp && pixel(image, x + 1, y) == kUp;
        const bool column = pixel(image, x, y - 1) == kUp && pixel(image, x, y + 1) == kUp;
        if (p == kUp)
          ++floor;
        else if (row || column)
          ++sides;
      }
    EXPECT_GT(floor, static_cast<int>(kW * kH / 8)) << c.name;
    EXPECT_EQ(sides, 0) << c.name;
  }
  ASSERT_TRUE(g.errors.empty()) << g.errors.front();
}

} // namespace
} // namespace tavok_3d::voxel_renderer
