#include "gpu_fixture.h"

#include <tavok_3d/voxel_renderer.h>

#include <gtest/gtest.h>

namespace tavok_3d::voxel_renderer {
namespace {

using namespace tavok_3d::testing;
using camera::Camera3d;
using voxel::VoxelGrid;

constexpr std::uint32_t kSize = 64;
constexpr gpu::Color kMagenta{1, 0, 1, 1};
const Rgba kMagentaPx{255, 0, 255, 255};

gpu::Image frame(Headless& g, VoxelRenderer& r, const Camera3d& cam, gpu::Color clear = kMagenta) {
  const Target t = make_target(g.device, kSize, kSize);
  clear_target(g.device, g.queue, t, clear);
  auto encoder = g.device.create_command_encoder();
  r.render(g.device, g.queue, encoder, t.view, kSize, kSize, cam);
  g.queue.submit(encoder.finish());
  return read(g, t);
}

TEST(VoxelRender, DemoSceneShowsTheSphereAndKeepsTheBackgroundWithoutFog) {
  Headless g;
  SKIP_WITHOUT_GPU(g);
  const VoxelGrid grid = VoxelGrid::demo_scene({32, 32, 32});
  VoxelRenderer r(g.device, g.queue, gpu::TextureFormat::Rgba8Unorm, grid);
  const auto image = frame(g, r, Camera3d::orbit({0, 0, 0}, 0.3f, 0.4f, 60));
  EXPECT_TRUE(g.errors.empty()) << g.errors.front();
  EXPECT_EQ(pixel(image, 0, 0), kMagentaPx); // sky without fog: discarded
  const Rgba centre = pixel(image, 32, 32);
  EXPECT_NE(centre, kMagentaPx);
  EXPECT_EQ(centre[3], 255);
}

} // namespace
} // namespace tavok_3d::voxel_renderer
