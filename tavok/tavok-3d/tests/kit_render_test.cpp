// The scene kit drawn offscreen at 64 × 64 and read back.
#include "gpu_fixture.h"

#include <tavok_3d/billboard.h>
#include <tavok_3d/hud.h>
#include <tavok_3d/lines.h>
#include <tavok_3d/postfx.h>
#include <tavok_3d/reflection.h>
#include <tavok_3d/renderer.h>
#include <tavok_3d/scene.h>
#include <tavok_3d/sky.h>

#include <gtest/gtest.h>

#include <glm/gtc/matrix_transform.hpp>

#include <cstring>

namespace tavok_3d {
namespace {

using namespace tavok_3d::testing;
using camera::Camera3d;

// Every offscreen target and depth buffer here is 64 × 64, so the centre pixel is (32, 32).
constexpr std::uint32_t kSize = 64;

// One offscreen frame: a magenta-cleared colour target, a matching 32-bit float depth texture and
// an open command encoder. Nothing recorded reaches the GPU until finish submits the encoder and
// reads the target back.
struct Frame {
  Headless& g;
  Target t;
  gpu::Texture depth;
  gpu::TextureView depth_view;
  gpu::CommandEncoder encoder;

  // The clear is submitted at once on its own encoder, so draws recorded later on this frame's
  // encoder land on magenta.
  explicit Frame(Headless& gpu) : g(gpu), t(make_target(gpu.device, kSize, kSize)) {
    clear_target(g.device, g.queue, t, {1, 0, 1, 1});
    depth = g.device.create_texture({"depth",
                                     {kSize, kSize, 1},
                                     1,
                                     1,
                                     gpu::TextureDimension::D2,
                                     gpu::TextureFormat::Depth32Float,
                                     gpu::TextureUsage::RenderAttachment});
    depth_view = depth.create_view();
    encoder = g.device.create_command_encoder();
  }
  // A pass over the target with a fresh depth buffer.
  gpu::RenderPass pass() {
    gpu::RenderPassDescriptor rp;
    // Colour is loaded, so the magenta clear and earlier passes survive. Depth is cleared to 1.0,
    // the far end of the camera's 0-to-1 depth range.
    rp.color_attachments.push_back({&t.view, nullptr, gpu::LoadOp::Load, gpu::StoreOp::Store, {}});
    rp.depth_stencil_attachment = gpu::RenderPassDepthStencilAttachment{
        &depth_view, gpu::LoadOp::Clear, gpu::StoreOp::Store, 1.0f, false};
    return encoder.begin_render_pass(rp);
  }
  gpu::Image finish() {
    g.queue.submit(encoder.finish());
    return read(g, t);
  }
};

TEST(KitRender, ColourCubeShowsItsVertexColours) {
  Headless g;
  SKIP_WITHOUT_GPU(g);
  renderer::Renderer3d cube(g.device, gpu::TextureFormat::Rgba8Unorm);
  Frame f(g);
  cube.render(g.device, g.queue, f.encoder, f.t.view, kSize, kSize,
              Camera3d::orbit({0, 0, 0}, 0, 0, 1.5f));
  const auto image = f.finish();
  // errors.front() is evaluated only when the assertion fails, which is when the vector is
  // non-empty.
  ASSERT_TRUE(g.errors.empty()) << g.errors.front();
  // The +z face: colours (x + 0.5, y + 0.5, 1), white at its top-right corner.
  EXPECT_TRUE(near(pixel(image, 32, 32), {128, 128, 255, 255}, 8)) << pixel(image, 32, 32);
  // 26 pixels right of and above the centre lies near the face's top-right corner, where x and y
  // are both close to 0.5 and the colour is close to white.
  const Rgba corner = pixel(image, 32 + 26, 32 - 26);
  EXPECT_GT(corner[0], 230);
  EXPECT_GT(corner[1], 230);
  EXPECT_EQ(pixel(image, 0, 0), kMagentaPx);

  // A point light beside the face adds to the ambient; zero-sized frames draw nothing.
  cube.ambient = {0.2f, 0.2f, 0.2f};
  cube.lights = {{{0, 0, 3}, {1, 1, 1}, 10, 0}};
  Frame lit(g);
  cube.render(g.device, g.queue, lit.encoder, lit.t.view, kSize, kSize,
              Camera3d::orbit({0, 0, 0}, 0, 0, 1.5f));
  // This call is recorded on the same encoder after the lit render. If it drew anything, the
  // centre pixel would stop matching the lit colour below.
  cube.render(g.device, g.queue, lit.encoder, lit.t.view, kSize, 0, Camera3d::orbit({}, 0, 0, 1));
  // The unit cube's +z face sits at z 0.5, which is 2.5 from the light at z 3. Scaling (0.5, 0.5,
  // 1) by 0.7625 gives about 97 and 194 out of 255.
  const Rgba c = pixel(lit.finish(), 32, 32);
  // ambient 0.2 + (1 − 2.5 / 10)² = 0.7625 of (0.5, 0.5, 1).
  EXPECT_TRUE(near(c, {97, 97, 194, 255}, 6)) << c;
}

TEST(KitRender, SceneDrawsVoxelsAndMeshesOverOneDepthBuffer) {
  Headless g;
  SKIP_WITHOUT_GPU(g);
  // Index 12 minus half the grid depth of 16 gives world z 4.
  voxel::VoxelGrid grid({16, 16, 16});
  for (std::uint32_t y = 0; y < 16; ++y)
    for (std::uint32_t x = 0; x < 16; ++x)
      grid.set(x, y, 12, {30, 200, 30}); // a green wall at world z = 4 .. 5
  voxel_renderer::VoxelRenderer voxels(g.device, g.queue, gpu::TextureFormat::Rgba8Unorm, grid);
  renderer::Renderer3d cube(g.device, gpu::TextureFormat::Rgba8Unorm);
  // Scaled by 3, the cube reaches z 1.5, which is behind the wall at z 4 as seen from the camera
  // at z 20.
  cube.model = glm::scale(glm::mat4(1.0f), {3, 3, 3});
  renderer::Renderer3d* meshes[] = {&cube};
  const Camera3d cam = Camera3d::orbit({0, 0, 0}, 0, 0, 20);
  scene::Scene3d scene;

  Frame behind(g);
  scene.render(g.device, g.queue, behind.encoder, behind.t.view, kSize, kSize, cam, &voxels,
               meshes);
  Rgba c = pixel(behind.finish(), 32, 32);
  EXPECT_GT(c[1], c[0] + 50) << c; // the wall hides the cube

  // Moved to z 8 and scaled by 3, the cube's front face sits at z 9.5, nearer the camera than the
  // wall.
  cube.model = glm::scale(glm::translate(glm::mat4(1.0f), {0, 0, 8}), {3, 3, 3});
  Frame front(g);
  scene.render(g.device, g.queue, front.encoder, front.t.view, kSize, kSize, cam, &voxels, meshes);
  c = pixel(front.finish(), 32, 32);
  EXPECT_TRUE(near(c, {128, 128, 255, 255}, 10)) << c; // the cube's +z face, in front

  // A viewport in the right half draws only there; one of width 0.5 draws nothing.
  Frame half(g);
  // Both renders share one encoder and target. Pixel 10 staying magenta shows that the second,
  // sub-pixel-wide viewport drew nothing there either.
  scene.render_in(g.device, g.queue, half.encoder, half.t.view, kSize, kSize, {32, 0, 64, 64}, cam,
                  &voxels, meshes);
  scene.render_in(g.device, g.queue, half.encoder, half.t.view, kSize, kSize, {0, 0, 0.5f, 64}, cam,
                  &voxels, meshes);
  const auto image = half.finish();
  EXPECT_EQ(pixel(image, 10, 32), kMagentaPx);
  EXPECT_NE(pixel(image, 40, 32), kMagentaPx);
  ASSERT_TRUE(g.errors.empty()) << g.errors.front();
}

TEST(KitRender, LinesBlendFadedAndHideBehindMeshes) {
  Headless g;
  SKIP_WITHOUT_GPU(g);
  lines::Lines3d lines(g.device, gpu::TextureFormat::Rgba8Unorm);
  lines.set_lines(g.device, std::vector<lines::LineVertex>{});
  EXPECT_FALSE(lines.has_buffer());
  lines.set_lines(g.device, std::vector<lines::LineVertex>{{{-5, 0, 0}, {1, 0, 0, 1}},
                                                           {{5, 0, 0}, {1, 0, 0, 1}},
                                                           {{0, 5, 0}, {0, 1, 0, 1}}});
  EXPECT_EQ(lines.count(), 3u);
  const Camera3d cam = Camera3d::orbit({0, 0, 0}, 0, 0, 10);
  const glm::mat4 vp = camera::view_proj(cam, 1.0f);
  std::array<float, 16> m;
  // glm matrices are column-major, so 64 bytes from vp[0][0] give the 16 floats column by column.
  std::memcpy(m.data(), &vp[0][0], 64);
  lines.upload(g.queue, m);
  Frame f(g);
  {
    auto pass = f.pass();
    lines.draw(pass);
  }
  const auto image = f.finish();
  // At distance 10 the depth is ≈ 0.99: alpha 1 fades to ≈ 0.555 over magenta.
  const float z = (5000.0f / (0.1f - 5000.0f) * -10 + 0.1f * 5000.0f / (0.1f - 5000.0f)) / 10;
  const float alpha = 1.0f - 0.45f * z;
  // Red over magenta at alpha ≈ 0.5545 keeps red at 255 and leaves blue at 255 × 0.4455 + 0.5 ≈
  // 114 after truncation.
  const Rgba expected{255, 0, static_cast<int>(255 * (1 - alpha) + 0.5f), 255};
  int hits = 0;
  // Exactly one of the four rows around the centre in column 10 should match, so the line is one
  // pixel thick there.
  for (std::uint32_t y = 30; y < 34; ++y)
    hits += near(pixel(image, 10, y), expected, 3);
  EXPECT_EQ(hits, 1);

  // A cube in front of the line hides it; lines never write depth.
  renderer::Renderer3d cube(g.device, gpu::TextureFormat::Rgba8Unorm);
  // The unit cube moved to z 2 spans z 1.5 to 2.5, between the camera at z 10 and the line at z 0.
  cube.model = glm::translate(glm::mat4(1.0f), {0, 0, 2});
  cube.upload(g.queue, 1.0f, cam);
  Frame hidden(g);
  {
    auto pass = hidden.pass();
    // The cube is drawn first, so its depth is in place before the lines are tested against it.
    cube.draw(pass);
    lines.draw(pass);
  }
  const auto h = hidden.finish();
  for (std::uint32_t y = 30; y < 34; ++y)
    EXPECT_FALSE(near(pixel(h, 32, y), expected, 3));
}

TEST(KitRender, BillboardsCutOutTransparentTexels) {
  Headless g;
  SKIP_WITHOUT_GPU(g);
  billboard::Billboards bb(g.device, gpu::TextureFormat::Rgba8Unorm);
  const std::vector<std::uint8_t> bad(15);
  EXPECT_EQ(bb.set_atlas(g.device, g.queue, 2, 2, bad).error(), "RGBA8 w*h*4 esperado");
  const billboard::Billboard one{{0, 0, 0}, {4, 4}, {0, 0}, {1, 1}, {1, 1, 1, 1}};
  bb.set_billboards(g.device, std::span(&one, 1));
  const Camera3d cam = Camera3d::orbit({0, 0, 0}, 0, 0, 4);
  bb.upload(g.queue, 1.0f, cam);
  Frame none(g); // instances but no atlas
  {
    auto pass = none.pass();
    bb.draw(pass);
  }
  EXPECT_EQ(pixel(none.finish(), 32, 32), kMagentaPx);

  // Top half red and opaque, bottom half blue at alpha 0.45 (dropped).
  std::vector<std::uint8_t> atlas;
  for (int y = 0; y < 8; ++y)
    for (int x = 0; x < 8; ++x) {
      const bool top = y < 4;
      atlas.insert(atlas.end(), {static_cast<std::uint8_t>(top ? 255 : 0), 0,
                                 static_cast<std::uint8_t>(top ? 0 : 255),
                                 static_cast<std::uint8_t>(top ? 255 : 115)});
    }
  ASSERT_TRUE(bb.set_atlas(g.device, g.queue, 8, 8, atlas));
  Frame f(g);
  {
    auto pass = f.pass();
    bb.draw(pass);
  }
  const auto image = f.finish();
  // Pixel (32, 26) is above the centre in the red half. Pixel (32, 40) is below it, where the
  // dropped blue texels leave magenta.
  EXPECT_TRUE(near(pixel(image, 32, 26), {255, 0, 0, 255}, 2)) << pixel(image, 32, 26);
  EXPECT_EQ(pixel(image, 32, 40), kMagentaPx);
  ASSERT_TRUE(g.errors.empty()) << g.errors.front();
}

TEST(KitRender, SkyBackdropMappings) {
  Headless g;
  SKIP_WITHOUT_GPU(g);
  sky::SkyBackdrop sky(g.device, gpu::TextureFormat::Rgba8Unorm);
  Frame empty(g);
  {
    auto pass = empty.pass();
    sky.draw(pass);
  }
  EXPECT_EQ(pixel(empty.finish(), 32, 32), kMagentaPx);

  // Four columns: red, green, blue, white.
  const std::vector<std::uint8_t> img = {255, 0, 0,   255, 0,   255, 0,   255,
                                         0,   0, 255, 255, 255, 255, 255, 255};
  ASSERT_TRUE(sky.set_texture(g.device, g.queue, 4, 1, img));
  const auto draw = [&](const sky::SkyParams& p) {
    sky.upload(g.queue, p);
    Frame f(g);
    {
      auto pass = f.pass();
      sky.draw(pass);
    }
    return f.finish();
  };
  sky::SkyParams cyl;
  cyl.fov_x = 0.01f;                         // nearly one column across the view
  cyl.yaw = 2 * 3.14159265f * (2.5f / 4.0f); // column angle at the centre: u = 0.625, blue
  EXPECT_TRUE(near(pixel(draw(cyl), 32, 32), {0, 0, 255, 255}, 4)) << pixel(draw(cyl), 32, 32);
  cyl.wraps = 2; // u = 0.25 at the centre: between red and green
  cyl.fov_x = 1.0f;
  const auto before = draw(cyl);
  cyl.yaw += 3.14159265f; // with two wraps, half a turn scrolls one whole width
  const auto after = draw(cyl);
  for (std::uint32_t x = 0; x < kSize; x += 7)
    EXPECT_TRUE(near(pixel(before, x, 32), pixel(after, x, 32), 2)) << x;
  // The left and right edges differ, so the match above is not just one flat colour across the
  // frame.
  EXPECT_NE(pixel(before, 0, 32), pixel(before, 63, 32));

  sky::SkyParams up;
  up.spherical = true;
  up.pitch = -1.5707963f; // an orbit eye below the origin looks straight up
  up.fov_x = 0.5f;
  EXPECT_TRUE(near(pixel(draw(up), 32, 32), {0, 0, 0, 0}, 2)) << pixel(draw(up), 32, 32);
  ASSERT_TRUE(g.errors.empty()) << g.errors.front();
}

TEST(KitRender, HudDrawsQuadsAndGrowsItsBuffer) {
  Headless g;
  SKIP_WITHOUT_GPU(g);
  hud::Hud h(g.device, gpu::TextureFormat::Rgba8Unorm);
  EXPECT_EQ(h.capacity(), 9216u);
  std::vector<hud::HudQuad> quads(65, hud::HudQuad{{0, 1, 0, 1}, 0, 0, 1, 1});
  quads.back() = {{0, 0, 1, 0.5f}, 40, 10, 10, 10};
  Frame f(g);
  h.render(g.device, g.queue, f.encoder, f.t.view, kSize, kSize, quads);
  EXPECT_EQ(h.capacity(), 16384u);
  const auto image = f.finish();
  EXPECT_EQ(pixel(image, 0, 0), (Rgba{0, 255, 0, 255}));
  // Blue at alpha 0.5 over magenta gives red 255 × 0.5 ≈ 128 with blue kept at 255. Pixel (45, 15)
  // lies inside the last quad and (45, 25) outside it.
  EXPECT_TRUE(near(pixel(image, 45, 15), {128, 0, 255, 255}, 2)) << pixel(image, 45, 15);
  EXPECT_EQ(pixel(image, 45, 25), kMagentaPx);
  // Capacity grew from 9216 to 16384 for 65 quads. A later render of only 10 quads must leave it
  // at 16384.
  quads.resize(10);
  Frame again(g);
  h.render(g.device, g.queue, again.encoder, again.t.view, kSize, kSize, quads);
  again.finish();
  EXPECT_EQ(h.capacity(), 16384u);
}

TEST(KitRender, PostFxBloomsOnlyBrightScenes) {
  Headless g;
  SKIP_WITHOUT_GPU(g);
  postfx::PostFx fx(g.device, gpu::TextureFormat::Rgba8Unorm);
  // The default config renders the scene at twice the output size per axis, so 800 × 600 becomes
  // 1600 × 1200. A supersample of 0 keeps the output size.
  EXPECT_EQ(fx.scene_size(800, 600), (postfx::Size{1600, 1200}));
  postfx::PostFxConfig one;
  one.supersample = 0;
  one.knee = 0;
  EXPECT_EQ(postfx::PostFx(g.device, gpu::TextureFormat::Rgba8Unorm, one).scene_size(800, 600),
            (postfx::Size{800, 600}));
  auto encoder = g.device.create_command_encoder();
  EXPECT_EQ(fx.scene_pass(encoder, {}).error(), "PostFx::scene_pass sin prepare() previo");

  const auto frame = [&](gpu::Color scene, scene::Viewport vp) {
    // prepare runs before every frame with the 64 × 64 output. Under the default config the scene
    // texture becomes 128 × 128 and the bloom texture 32 × 32, a quarter of the scene side.
    fx.prepare(g.device, g.queue, kSize, kSize);
    Frame f(g);
    fx.scene_pass(f.encoder, scene)->end();
    fx.resolve_in(f.encoder, f.t.view, vp, kSize, kSize);
    return f.finish();
  };
  EXPECT_EQ(fx.prepared_scene_size(), std::nullopt);
  // Dark grey stays itself; red (luminance 0.21) does not bloom; mid grey at 0.8 blooms.
  EXPECT_TRUE(near(pixel(frame({0.2, 0.2, 0.2, 1}, {0, 0, 64, 64}), 32, 32), {51, 51, 51, 255}, 1));
  EXPECT_EQ(fx.prepared_scene_size(), (postfx::Size{128, 128}));
  EXPECT_EQ(fx.prepared_bloom_size(), (postfx::Size{32, 32}));
  EXPECT_TRUE(near(pixel(frame({1, 0, 0, 1}, {0, 0, 64, 64}), 32, 32), {255, 0, 0, 255}, 1));
  // 0.8 + 0.8 × clamp((0.8 − 0.62) / 0.38) × 0.85 ≈ 1.12: saturates.
  EXPECT_EQ(pixel(frame({0.5, 0.5, 0.5, 1}, {0, 0, 64, 64}), 32, 32), (Rgba{128, 128, 128, 255}));
  EXPECT_EQ(pixel(frame({0.8, 0.8, 0.8, 1}, {0, 0, 64, 64}), 32, 32), (Rgba{255, 255, 255, 255}));
  // A viewport 0.5 wide covers no whole pixel, so the centre keeps the frame's magenta.
  EXPECT_EQ(pixel(frame({0.2, 0.2, 0.2, 1}, {0, 0, 0.5f, 64}), 32, 32), kMagentaPx);
  ASSERT_TRUE(g.errors.empty()) << g.errors.front();
}

TEST(KitRender, PlanarReflectionBlendsTintAndReflection) {
  Headless g;
  SKIP_WITHOUT_GPU(g);
  reflection::PlanarReflection refl(g.device, gpu::TextureFormat::Rgba8Unorm);
  auto encoder = g.device.create_command_encoder();
  EXPECT_EQ(refl.reflection_pass(encoder, {}).error(),
            "PlanarReflection::reflection_pass sin prepare()");
  // A zero width leaves prepared() false, so the 64 × 64 prepare after it does the setup.
  refl.prepare(g.device, 0, 10);
  EXPECT_FALSE(refl.prepared());
  refl.prepare(g.device, kSize, kSize);
  // A floor quad at y = 0 seen from above.
  refl.set_surface_quad(g.device, {{{-10, 0, -10}, {10, 0, -10}, {10, 0, 10}, {-10, 0, 10}}});
  // Pitch 1.5 puts the orbit eye almost straight above the origin, 5 away, looking down at the
  // floor.
  const Camera3d cam = Camera3d::orbit({0, 0, 0}, 0, 1.5f, 5);
  const auto frame = [&](float base, float reflectivity) {
    reflection::SurfaceStyle style;
    style.tint = {0, 0, 1, 1};
    style.base_reflect = base;
    style.reflectivity = reflectivity;
    Frame f(g);
    refl.reflection_pass(f.encoder, {0, 1, 0, 1})->end(); // the "mirrored scene": green
    // {{0, 1, 0}, 0} is the plane y = 0 with an upward normal, matching the floor quad.
    refl.upload_surface(g.queue, camera::view_proj(cam, 1.0f), {{0, 1, 0}, 0}, cam.eye, style,
                        kSize, kSize, 0);
    {
      auto pass = f.pass();
      refl.draw_surface(pass);
    }
    return pixel(f.finish(), 32, 32);
  };
  // With reflectivity 0, base_reflect alone sets the mix: 0 shows the blue tint, 1 shows the green
  // reflection, and 0.5 gives half of each, (0, 128, 128).
  EXPECT_TRUE(near(frame(0, 0), {0, 0, 255, 255}, 1)) << frame(0, 0);
  EXPECT_TRUE(near(frame(1, 0), {0, 255, 0, 255}, 1)) << frame(1, 0);
  EXPECT_TRUE(near(frame(0.5f, 0), {0, 128, 128, 255}, 2)) << frame(0.5f, 0);
  ASSERT_TRUE(g.errors.empty()) << g.errors.front();
}

} // namespace
} // namespace tavok_3d
