// Every optional path of the voxel program drawn once offscreen: each case draws a small scene
// with its feature off and on and checks pixels that only the feature's path produces.
#include "gpu_fixture.h"

#include <tavok_3d/voxel_renderer.h>

#include <platform/gpu/testing.h>

#include <gtest/gtest.h>

#include <glm/matrix.hpp>

#include <functional>

namespace tavok_3d::voxel_renderer {
namespace {

using namespace tavok_3d::testing;
using camera::Camera3d;
using voxel::VoxelGrid;

// Every picture is 64 × 64.
constexpr std::uint32_t kSize = 64;

// Counts the pixels that differ by more than 8 on some channel. b must be at least as large as a.
int differing(const gpu::Image& a, const gpu::Image& b) {
  int n = 0;
  for (std::uint32_t y = 0; y < a.height; ++y)
    for (std::uint32_t x = 0; x < a.width; ++x)
      n += !near(pixel(a, x, y), pixel(b, x, y), 8);
  return n;
}

// The average is truncated to an integer.
int mean_luminance(const gpu::Image& image) {
  long sum = 0;
  for (std::uint32_t y = 0; y < image.height; ++y)
    for (std::uint32_t x = 0; x < image.width; ++x)
      sum += luminance(pixel(image, x, y));
  return static_cast<int>(sum / (image.width * image.height));
}

int count_if(const gpu::Image& image, const std::function<bool(const Rgba&)>& keep) {
  int n = 0;
  for (std::uint32_t y = 0; y < image.height; ++y)
    for (std::uint32_t x = 0; x < image.width; ++x)
      n += keep(pixel(image, x, y));
  return n;
}

// Fills the box from lo up to, but not including, hi with one colour.
VoxelGrid block(Vec3u dims, Vec3u lo, Vec3u hi, std::array<std::uint8_t, 3> rgb = {200, 200, 200}) {
  VoxelGrid g(dims);
  for (std::uint32_t z = lo[2]; z < hi[2]; ++z)
    for (std::uint32_t y = lo[1]; y < hi[1]; ++y)
      for (std::uint32_t x = lo[0]; x < hi[0]; ++x)
        g.set(x, y, z, rgb);
  g.take_dirty();
  return g;
}

// A single sphere centred at (8, 8, 8), the middle of a 16³ grid.
ser::SdfSer ball(float radius, ser::Vec3 color) {
  ser::SdfSer s;
  s.pos = {8, 8, 8};
  s.prims = {{{0, 0, 0}, radius, {0, 0, 0}, 0, color, 0, ser::PrimKind::Sphere}};
  return s;
}

// Each case gives the grid to build, a camera, a setter that turns its feature off or on, and a
// check of the two pictures.
struct Case {
  const char* name;
  std::function<VoxelGrid()> grid;
  Camera3d camera;
  std::function<void(VoxelRenderer&, bool on)> set;
  // Checks the two pictures; a failure names what differs.
  std::function<void(const gpu::Image& off, const gpu::Image& on)> check;
};

const Camera3d kSide = Camera3d::orbit({0, 0, 0}, 0.3f, 0.4f, 40);
// A pitch of 1.6 looks almost straight down.
const Camera3d kTop = Camera3d::orbit({0, 0, 0}, 0.0f, 1.6f, 30);

const Case kCases[] = {
    {"bevel rounds the corners of a cube",
     [] { return block({16, 16, 16}, {4, 4, 4}, {12, 12, 12}); }, kSide,
     [](VoxelRenderer& r, bool on) { r.look.bevel = on ? 1.0f : 0.0f; },
     [](const gpu::Image& off, const gpu::Image& on) { EXPECT_GT(differing(off, on), 40); }},
    {"silhouette keeps voxels authored sharp blocky under bevel",
     [] {
       VoxelGrid g({16, 16, 16});
       g.set_detail_brush(0.0f, 0.0f); // authored: no bevel
       for (std::uint32_t z = 4; z < 12; ++z)
         for (std::uint32_t y = 4; y < 12; ++y)
           for (std::uint32_t x = 4; x < 12; ++x)
             g.set(x, y, z, {200, 200, 200});
       g.take_dirty();
       return g;
     },
     kSide,
     [](VoxelRenderer& r, bool on) {
       r.look.bevel = 1.0f;
       r.look.silhouette = on;
     },
     [](const gpu::Image& off, const gpu::Image& on) { EXPECT_GT(differing(off, on), 6); }},
    {"roughness tilts the normals of a flat floor",
     [] { return block({16, 4, 16}, {0, 0, 0}, {16, 1, 16}); }, kTop,
     [](VoxelRenderer& r, bool on) {
       r.look.debug_normals = true;
       r.look.roughness = on ? 1.0f : 0.0f;
     },
     [](const gpu::Image& off, const gpu::Image& on) {
       // Magenta background pixels are left out. A normal counts as tilted if it is more than 3
       // off kUp. It needs more than 512 of the 4096 pixels.
       const auto tilted = [](const Rgba& p) { return !(p == kMagentaPx) && !near(p, kUp, 3); };
       EXPECT_EQ(count_if(off, tilted), 0);
       EXPECT_GT(count_if(on, tilted), static_cast<int>(kSize * kSize / 8));
     }},
    {"authored detail tilts normals without a global roughness",
     [] {
       VoxelGrid g({16, 4, 16});
       g.set_detail_brush(1.5f, 0.0f);
       for (std::uint32_t z = 0; z < 16; ++z)
         for (std::uint32_t x = 0; x < 16; ++x)
           g.set(x, 0, z, {200, 200, 200});
       g.take_dirty();
       return g;
     },
     kTop,
     [](VoxelRenderer& r, bool) { r.look.debug_normals = true; },
     [](const gpu::Image&, const gpu::Image& on) {
       const auto tilted = [](const Rgba& p) { return !(p == kMagentaPx) && !near(p, kUp, 3); };
       EXPECT_GT(count_if(on, tilted), static_cast<int>(kSize * kSize / 8));
     }},
    {"god rays brighten the fog towards the sun",
     [] { return VoxelGrid({8, 8, 8}); }, Camera3d::fly({0, 50, 0}, 0.96011f, 0.8f),
     [](VoxelRenderer& r, bool on) {
       // Fog is kept on in both pictures, so the only change is the rays.
       r.look.fog_density = 0.004f;
       r.look.god_rays = on ? 1.0f : 0.0f;
     },
     [](const gpu::Image& off, const gpu::Image& on) {
       EXPECT_GT(mean_luminance(on), mean_luminance(off) + 3);
     }},
    {"stars dot the night sky",
     [] { return VoxelGrid({8, 8, 8}); }, Camera3d::fly({0, 50, 0}, 2.5f, 1.2f),
     [](VoxelRenderer& r, bool on) {
       r.look.fog_density = 0.004f;
       r.look.night = 1.0f;
       r.look.stars = on ? 1.0f : 0.0f;
     },
     [](const gpu::Image& off, const gpu::Image& on) {
       // The centre pixel of the starless sky sets the dark level. A star must be 30 brighter.
       const int dark = luminance(pixel(off, 32, 32));
       const auto star = [dark](const Rgba& p) { return luminance(p) > dark + 30; };
       EXPECT_EQ(count_if(off, star), 0);
       EXPECT_GT(count_if(on, star), 0);
     }},
    {"a half-covered area light gives partial soft shadow",
     [] {
       VoxelGrid g = block({16, 16, 16}, {0, 0, 0}, {16, 1, 16});
       for (std::uint32_t z = 0; z < 16; ++z)
         for (std::uint32_t x = 0; x < 8; ++x)
           g.set(x, 10, z, {200, 200, 200}); // a roof over half the light's disc
       g.take_dirty();
       return g;
     },
     Camera3d::orbit({0, -5, 0}, 0.0f, 0.3f, 14),
     [](VoxelRenderer& r, bool on) {
       // The sun points straight down. Between the pictures only the light's last field changes,
       // from 0 to 6.
       r.look.sun_dir = {0, -1, 0};
       r.lights = {{{8, 12, 8}, {3, 3, 3}, 20, on ? 6.0f : 0.0f}};
     },
     [](const gpu::Image& off, const gpu::Image& on) {
       // Under the roof's edge the single ray is blocked or not; the disc sees part of it.
       const int a = luminance(pixel(off, 32, 50)), b = luminance(pixel(on, 32, 50));
       EXPECT_NE(a, b) << pixel(off, 32, 50) << pixel(on, 32, 50);
     }},
    {"creature materials shade stone apart from skin",
     [] { return VoxelGrid({16, 16, 16}); }, kSide,
     [](VoxelRenderer& r, bool on) {
       ser::SdfSer s = ball(4, {0.6f, 0.5f, 0.4f});
       // Only the material changes. grano stays the same in both pictures.
       s.materia = on ? ser::MateriaSer::Piedra : ser::MateriaSer::Piel;
       s.grano = 0.5f;
       r.sers = {s};
     },
     [](const gpu::Image& off, const gpu::Image& on) {
       EXPECT_FALSE(near(pixel(on, 32, 32), pixel(off, 32, 32), 6))
           << pixel(on, 32, 32) << pixel(off, 32, 32);
     }},
    {"a decal paints the creature and displacement roughens its outline",
     [] { return VoxelGrid({16, 16, 16}); }, kSide,
     [](VoxelRenderer& r, bool on) {
       ser::SdfSer s = ball(4, {0.6f, 0.5f, 0.4f});
       if (on) {
         // The two decals sit at z = ±4, on the ball's surface, so they show from the front and
         // the back.
         s.prims.push_back({{0, 0, 4}, 2.5f, {}, 0, {0.1f, 0.1f, 0.9f}, 0,
                            ser::PrimKind::DecalSphere});
         s.prims.push_back({{0, 0, -4}, 2.5f, {}, 0, {0.1f, 0.1f, 0.9f}, 0,
                            ser::PrimKind::DecalSphere});
         s.materia = ser::MateriaSer::Barro;
         s.relieve = 0.6f;
         s.grano = 0.8f;
       }
       r.sers = {s};
     },
     [](const gpu::Image& off, const gpu::Image& on) {
       const auto blue = [](const Rgba& p) { return p[2] > p[0] + 40; };
       EXPECT_EQ(count_if(off, blue), 0);
       EXPECT_GT(count_if(on, blue), 10);
       const auto solid = [](const Rgba& p) { return !(p == kMagentaPx); };
       // Displacement changes how many pixels the creature covers.
       EXPECT_NE(count_if(on, solid), count_if(off, solid));
     }},
};

gpu::Image draw(Headless& g, VoxelRenderer& r, const Camera3d& camera) {
  return draw_over_magenta(g, r, camera, kSize, kSize);
}

TEST(VoxelFeatures, EachPathDrawsWhatOnlyItProduces) {
  Headless g;
  SKIP_WITHOUT_GPU(g);
  for (const Case& c : kCases) {
    SCOPED_TRACE(c.name);
    // A new renderer is built per case, so settings never carry over from one case to the next.
    VoxelRenderer r(g.device, g.queue, gpu::TextureFormat::Rgba8Unorm, c.grid());
    c.set(r, false);
    const auto off = draw(g, r, c.camera);
    c.set(r, true);
    const auto on = draw(g, r, c.camera);
    c.check(off, on);
  }
  // The streamed front() is evaluated only when the assertion fails, which happens only when the
  // list is not empty.
  ASSERT_TRUE(g.errors.empty()) << g.errors.front();
}

// Each path's program built ahead on the compile thread: switching the feature on then links
// nothing in the frame, and the frame shows what only the feature produces.
TEST(VoxelFeatures, WarmedFeaturesLinkNothingInTheirFirstFrame) {
  Headless g;
  SKIP_WITHOUT_GPU(g);
  for (const Case& c : kCases) {
    SCOPED_TRACE(c.name);
    VoxelRenderer r(g.device, g.queue, gpu::TextureFormat::Rgba8Unorm, c.grid());
    c.set(r, false);
    const auto off = draw(g, r, c.camera);
    c.set(r, true);
    // The set is read with the feature on. The feature is then turned off, so the warmed program
    // is one the renderer is not yet using.
    const FeatureSet on_set = r.features_in_use();
    c.set(r, false);
    r.warm(std::span(&on_set, 1));
    // warm_wait returns a callable, and calling it blocks until warming is done.
    r.warm_wait()();
    EXPECT_TRUE(r.warmed());
    // If the link count stays the same across the feature's first frame, that frame built no
    // program.
    const auto links = gpu::testing::program_links(g.device);
    c.set(r, true);
    const auto on = draw(g, r, c.camera);
    EXPECT_EQ(gpu::testing::program_links(g.device), links);
    c.check(off, on);
  }
  ASSERT_TRUE(g.errors.empty()) << g.errors.front();
}

// The toroidal window on the GPU: after moving it one brick along x, each cell shows the
// content of the brick beside it, and the entering column comes from the grid.
TEST(VoxelFeatures, ScrollToShiftsTheWindowByABrick) {
  Headless g;
  SKIP_WITHOUT_GPU(g);
  // Voxels 8..15 along x make up brick column 1, two voxels high.
  const VoxelGrid grid = block({32, 8, 32}, {8, 0, 0}, {16, 2, 32}); // brick column x = 1
  VoxelRenderer r(g.device, g.queue, gpu::TextureFormat::Rgba8Unorm, grid);
  r.look.debug_normals = true;
  const Camera3d top = Camera3d::orbit({0, 0, 0}, 0.0f, 1.6f, 60);
  const auto before = draw(g, r, top);
  // The window moves 8 voxels along x, one brick.
  EXPECT_GT(r.scroll_to(g.device, g.queue, {8, 0, 0}, grid), 0u);
  const auto after = draw(g, r, top);
  // Seen from above, x grows to the right: voxel x = 12 sits at about 3/8 of the width and
  // x = 4 at about 1/8 of it (the grid spans about 48 of 64 pixels at this distance).
  const auto at = [](const gpu::Image& image, float vx) {
    // The grid is centred on the origin, so half of 32 and half of 8 are subtracted. The point is
    // on the block's top face at z = 0.
    const glm::vec4 clip = camera::view_proj(Camera3d::orbit({0, 0, 0}, 0.0f, 1.6f, 60), 1.0f) *
                           glm::vec4(vx - 16.0f, 2.0f - 4.0f, 0.0f, 1.0f);
    // Clip space to pixels: x runs from −1..1 to 0..64, and y is flipped.
    const auto px = static_cast<std::uint32_t>((clip.x / clip.w + 1) * 0.5f * kSize);
    const auto py = static_cast<std::uint32_t>((1 - clip.y / clip.w) * 0.5f * kSize);
    return pixel(image, px, py);
  };
  EXPECT_EQ(at(before, 12.5f), kUp);
  EXPECT_EQ(at(before, 4.5f), kMagentaPx);
  // After the scroll, voxel 4.5 shows the top face that was at 12.5, and 12.5 shows background.
  EXPECT_EQ(at(after, 4.5f), kUp);
  EXPECT_EQ(at(after, 12.5f), kMagentaPx);
  ASSERT_TRUE(g.errors.empty()) << g.errors.front();
}

} // namespace
} // namespace tavok_3d::voxel_renderer
