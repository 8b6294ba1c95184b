// The CPU parts of the scene kit: mesh builders, uniform packing, camera track, scissor,
// HUD font and mirror matrix.
#include <tavok_3d/billboard.h>
#include <tavok_3d/cinema.h>
#include <tavok_3d/dimensions.h>
#include <tavok_3d/hud.h>
#include <tavok_3d/mesh.h>
#include <tavok_3d/postfx.h>
#include <tavok_3d/reflection.h>
#include <tavok_3d/renderer.h>
#include <tavok_3d/scene.h>
#include <tavok_3d/sky.h>

#include <gtest/gtest.h>

#include "uniform_block.h"

#include <glm/gtc/matrix_transform.hpp>
#include <glm/vec4.hpp>

#include <cstring>

namespace tavok_3d {
namespace {

using test_support::float_at;

// A cube is 8 shared corners and 36 indices, which make 12 triangles. Corner 6 sits at (+0.5,
// +0.5, +0.5) and is white, and corner 0 is black.
TEST(MeshBuilders, CubeCubesAndSpheres) {
  const mesh::Mesh c = mesh::cube();
  ASSERT_EQ(c.vertices.size(), 8u);
  ASSERT_EQ(c.indices.size(), 36u);
  EXPECT_EQ(c.vertices[6].position, (std::array<float, 3>{0.5f, 0.5f, 0.5f}));
  EXPECT_EQ(c.vertices[6].color, (std::array<float, 3>{1, 1, 1}));
  EXPECT_EQ(c.vertices[0].color, (std::array<float, 3>{0, 0, 0}));
  EXPECT_EQ((std::vector<std::uint16_t>(c.indices.begin(), c.indices.begin() + 6)),
            (std::vector<std::uint16_t>{0, 2, 1, 0, 3, 2}));
  std::vector<std::byte> bytes;
  // write_to appends six floats, 24 bytes in all. Float 0 is position x, and floats 3 and 5 are
  // read as colour.
  c.vertices[5].write_to(bytes);
  ASSERT_EQ(bytes.size(), 24u);
  float f[6];
  std::memcpy(f, bytes.data(), 24);
  EXPECT_EQ(f[0], 0.5f);
  EXPECT_EQ(f[3], 1.0f);
  EXPECT_EQ(f[5], 1.0f);

  std::vector<mesh::Vertex3d> v(3);
  std::vector<std::uint16_t> idx;
  // push_cube appends 8 corners after the 3 vertices already there and transforms them by the
  // matrix. Corner (−0.5, −0.5, −0.5) is scaled by 2 to (−1, −1, −1) and then moved 10 along x to
  // (9, −1, −1). Its indices are offset by the 3 existing vertices, so 0 becomes 3 and 2 becomes
  // 5.
  ASSERT_TRUE(mesh::push_cube(
      v, idx, glm::translate(glm::mat4(1.0f), {10, 0, 0}) * glm::scale(glm::mat4(1.0f), {2, 2, 2}),
      {0.1f, 0.2f, 0.3f}));
  EXPECT_EQ(v.size(), 11u);
  EXPECT_EQ(v[3].position, (std::array<float, 3>{9, -1, -1}));
  EXPECT_EQ(v[9].color, (std::array<float, 3>{0.1f, 0.2f, 0.3f}));
  EXPECT_EQ(idx[0], 3u);
  EXPECT_EQ(idx[1], 5u);
  std::vector<mesh::Vertex3d> full(65530);
  // 65530 + 8 = 65538 vertices could not be reached by 16-bit indices, so the call fails and the
  // vertex list keeps its size.
  EXPECT_FALSE(mesh::push_cube(full, idx, glm::mat4(1.0f), {1, 1, 1}));
  EXPECT_EQ(full.size(), 65530u);

  // (0, 0) gives the same index list as (2, 3): 12 positions, with index 0 the top pole and index
  // 11 the bottom one.
  const auto small = mesh::uv_sphere(0, 0);
  const auto same = mesh::uv_sphere(2, 3);
  EXPECT_EQ(small.positions.size(), 12u);
  EXPECT_EQ(small.indices.size(), 36u);
  EXPECT_EQ(small.indices, same.indices);
  EXPECT_NEAR(small.positions[0][1], 1.0f, 1e-6f);   // the +y pole
  EXPECT_NEAR(small.positions[11][1], -1.0f, 1e-6f); // the −y pole
  EXPECT_EQ((std::vector<std::uint16_t>(small.indices.begin(), small.indices.begin() + 6)),
            (std::vector<std::uint16_t>{0, 4, 1, 1, 4, 5}));
  const auto huge = mesh::uv_sphere(1000, 1000); // kept within 16-bit indices
  EXPECT_LE(huge.positions.size(), 65536u);
}

// The checks show the layout. The two matrices sit at 0 and 64, and 140 holds the light count,
// capped at 8. Light slot i keeps its position and range at 160 + 16i, with the range at +12, and
// its colour at 288 + 16i.
TEST(MeshUniforms, LightsBeyondEightAreDropped) {
  std::vector<voxel_renderer::PointLight> nine(9, {{1, 2, 3}, {4, 5, 6}, 7, 0});
  const auto b = renderer::pack_mesh_uniforms(glm::mat4(2.0f), glm::mat4(3.0f), {7, 8, 9},
                                              {0.5f, 0.5f, 0.5f}, nine);
  EXPECT_EQ(float_at(b, 0), 2.0f);
  EXPECT_EQ(float_at(b, 64), 3.0f);
  EXPECT_EQ(float_at(b, 140), 8.0f);
  EXPECT_EQ(float_at(b, 160 + 16 * 7 + 12), 7.0f);
  EXPECT_EQ(float_at(b, 288 + 16 * 7 + 8), 6.0f);
  const auto none =
      renderer::pack_mesh_uniforms(glm::mat4(1.0f), glm::mat4(1.0f), {0, 0, 0}, {1, 1, 1}, {});
  EXPECT_EQ(float_at(none, 140), 0.0f);
  // With no lights the count is 0, and slot 0 still holds range 1 and a zero colour.
  EXPECT_EQ(float_at(none, 160 + 12), 1.0f); // unused: range 1, no colour
  EXPECT_EQ(float_at(none, 288), 0.0f);
}

// The keys are sorted by time, and t is clamped to the first and last key. Between keys the blend
// is s = 3u² − 2u³, where u = t / 2. For t = 0.5, u = 0.25, which gives 0.1875 − 0.03125 =
// 0.15625.
TEST(CameraTrack, SamplesWithSmoothstepEasing) {
  const cinema::CamKey a{0, {0, 0, 0}, {0, 0, -1}, 1.0f}, b{2, {4, 8, 0}, {0, 0, -5}, 2.0f};
  const cinema::CameraTrack track({b, a}); // out of order
  struct Case {
    float t, s;
  } cases[] = {{-1, 0}, {0, 0}, {0.5f, 0.15625f}, {1, 0.5f}, {2, 1}, {3, 1}};
  for (const Case& c : cases) {
    const camera::Camera3d cam = track.sample(c.t);
    EXPECT_NEAR(cam.eye[0], 4 * c.s, 1e-5f) << c.t;
    EXPECT_NEAR(cam.eye[1], 8 * c.s, 1e-5f) << c.t;
    EXPECT_NEAR(cam.target[2], -1 - 4 * c.s, 1e-5f) << c.t;
    EXPECT_NEAR(cam.fov_y, 1 + c.s, 1e-5f) << c.t;
    EXPECT_EQ(cam.up, (std::array<float, 3>{0, 1, 0}));
    EXPECT_EQ(cam.far, 5000.0f);
  }
  // An empty track gives a fixed default camera that looks at the origin.
  const camera::Camera3d empty = cinema::CameraTrack({}).sample(1);
  EXPECT_EQ(empty.eye, (std::array<float, 3>{2.5f, 2.0f, 3.5f}));
  EXPECT_EQ(empty.target, (std::array<float, 3>{0, 0, 0}));

  // Equal times: up to and including T the first, just after T the second.
  const cinema::CamKey first{1, {1, 0, 0}, {}, 1}, second{1, {2, 0, 0}, {}, 1};
  const cinema::CameraTrack jump({first, second});
  EXPECT_EQ(jump.sample(1.0f).eye[0], 1.0f);
  EXPECT_EQ(jump.sample(1.0001f).eye[0], 2.0f);
  // Keys at 2, 0 and 1 behave as at 0, 1 and 2.
  const cinema::CameraTrack shuffled(
      {{2, {2, 0, 0}, {}, 1}, {0, {0, 0, 0}, {}, 1}, {1, {1, 0, 0}, {}, 1}});
  EXPECT_NEAR(shuffled.sample(1.5f).eye[0], 1.5f, 1e-6f);
}

TEST(SceneScissor, ClampedToTheTarget) {
  struct Case {
    scene::Viewport v;
    scene::ScissorRect s;
  } cases[] = {
      {{0, 0, 100, 50}, {0, 0, 100, 50}},
      {{-10, -5, 50, 50}, {0, 0, 50, 50}},
      {{80, 40, 50, 50}, {80, 40, 20, 10}},
      {{150, 0, 50, 50}, {150, 0, 0, 50}}, // wholly to the right: nothing
      {{0.5f, 0.7f, 10.9f, 10.2f}, {0, 0, 10, 10}},
  };
  // The viewport is clipped to the 100 × 50 target. (80, 40, 50, 50) keeps its origin and shrinks
  // to 20 × 10. An origin past the right edge leaves width 0. Fractional values are truncated.
  for (const Case& c : cases)
    EXPECT_EQ(scene::clamp_scissor(c.v, 100, 50), c.s) << c.v.x << "," << c.v.y;
}

TEST(Hud, FontTextAndVertices) {
  // At scale 2 each glyph advances 12 pixels, so quads with x below 12 belong to 'h'. That gives
  // 17 lit cells for 'h' and 11 for 'i'.
  const auto hi = hud::HudQuad::text("hi", 0, 0, 2, {1, 1, 1, 1});
  int h = 0, i = 0;
  for (const auto& q : hi)
    (q.x < 12 ? h : i)++;
  EXPECT_EQ(h, 17);
  EXPECT_EQ(i, 11);
  EXPECT_EQ(hi[17].x, 12 + 2 * 1); // I's top row starts in its second column
  // The space advances 6 at scale 1, so A's first cell, in its second column, lands at 5 + 6 + 1.
  const auto a = hud::HudQuad::text(" A", 5, 7, 1, {1, 0, 0, 1});
  EXPECT_EQ(a.front(), (hud::HudQuad{{1, 0, 0, 1}, 5 + 6 + 1, 7, 1, 1}));
  // '?' draws nothing, yet it still advances 6, as the space does in " ?A".
  EXPECT_TRUE(hud::HudQuad::text("?", 0, 0, 1, {}).empty());
  EXPECT_EQ(hud::HudQuad::text(" ?A", 0, 0, 1, {}).front().x, 12 + 1);
  // Three characters at 6 each make 18.
  EXPECT_EQ(hud::HudQuad::text_width("añb", 1), 18.0f);
  // A character with no glyph has seven empty rows. Lower case shares the upper-case rows.
  EXPECT_EQ(hud::glyph(U'&'), (std::array<std::uint8_t, 7>{}));
  EXPECT_EQ(hud::glyph(U'z'), hud::glyph(U'Z'));
  EXPECT_EQ(hud::glyph(U'%'), (std::array<std::uint8_t, 7>{25, 25, 2, 4, 8, 19, 19}));

  const hud::HudQuad whole{{1, 1, 1, 1}, 0, 0, 64, 32};
  // Each quad makes 6 vertices of 6 floats, 36 floats in all. The full 64 × 32 quad maps pixel (0,
  // 0) to clip (−1, 1) and its opposite corner to (1, −1), so y is flipped.
  const auto v = hud::quad_vertices(std::span(&whole, 1), 64, 32);
  ASSERT_EQ(v.size(), 36u);
  EXPECT_EQ((std::vector<float>{v[0], v[1], v[12], v[13]}), (std::vector<float>{-1, 1, 1, -1}));
}

TEST(Reflection, MirrorMatrix) {
  // Normal (0, 2, 0) with d = −2 is the plane y = 1. The origin mirrors to y = 2, and (3, 1, 5)
  // lies on the plane and stays where it is.
  const reflection::ReflectionPlane y1{{0, 2, 0}, -2};
  const glm::mat4 m = y1.mirror();
  const glm::vec4 o = m * glm::vec4(0, 0, 0, 1), on = m * glm::vec4(3, 1, 5, 1);
  EXPECT_NEAR(o.y, 2.0f, 1e-6f);
  EXPECT_NEAR(on.x, 3.0f, 1e-6f);
  EXPECT_NEAR(on.y, 1.0f, 1e-6f);
  EXPECT_NEAR(on.z, 5.0f, 1e-6f);
  // A zero normal gives the identity.
  EXPECT_EQ((reflection::ReflectionPlane{{0, 0, 0}, 3}.mirror()), glm::mat4(1.0f));

  // The block stores the normal and d divided by |n| = 2, so d is −2 / 2 = −1. The last argument
  // goes to 76 and the width to 128.
  const auto b = reflection::pack_surface(glm::mat4(1.0f), y1, {1, 2, 3}, {}, 640, 480, 7.5f);
  EXPECT_EQ(float_at(b, 76), 7.5f);
  EXPECT_EQ(float_at(b, 84), 1.0f);  // normal normalised
  EXPECT_EQ(float_at(b, 92), -1.0f); // d / |n|
  EXPECT_EQ(float_at(b, 128), 640.0f);
  EXPECT_EQ(float_at(b, 136), 0.02f);
}

TEST(KitBlocks, SkyBillboardsAndDimensions) {
  sky::SkyParams p;
  p.yaw = 1;
  p.v_offset = 0.25f;
  p.spherical = true;
  // Yaw goes to offset 0 and v_offset to 28. The spherical flag is stored as 1.0 at 32.
  const auto s = sky::pack_sky(p);
  EXPECT_EQ(float_at(s, 0), 1.0f);
  EXPECT_EQ(float_at(s, 28), 0.25f);
  EXPECT_EQ(float_at(s, 32), 1.0f);
  EXPECT_EQ(float_at(s, 44), 0.0f);

  billboard::Billboard bb{{1, 2, 3}, {4, 5}, {0, 0}, {1, 1}, {0.5f, 0.5f, 0.5f, 0.25f}};
  std::vector<std::byte> bytes;
  // A billboard writes 13 floats, 52 bytes, and the tint's alpha comes last.
  bb.write_to(bytes);
  ASSERT_EQ(bytes.size(), 52u);
  float last;
  std::memcpy(&last, bytes.data() + 48, 4);
  EXPECT_EQ(last, 0.25f);

  camera::Camera3d up_view; // looking along its own up vector: no right, no up
  up_view.eye = {0, 0, 0};
  up_view.target = {0, 5, 0};
  // The right and up vectors at 64..96 all come out zero here.
  const auto u = billboard::pack_billboard_uniforms(1, up_view);
  for (std::size_t o = 64; o < 96; o += 4)
    EXPECT_EQ(float_at(u, o), 0.0f) << o;
  // An orbit at yaw 0 and pitch 0 gives right = +x at 64 and an up vector whose y sits at 84.
  const auto front = billboard::pack_billboard_uniforms(1, camera::Camera3d::orbit({}, 0, 0, 5));
  EXPECT_NEAR(float_at(front, 64), 1.0f, 1e-6f); // right = +x
  EXPECT_NEAR(float_at(front, 84), 1.0f, 1e-6f); // up = +y

  dimensions::Multiverse mv{{{"tierra", {1, 2, 3}}, {"agua", {4, 5, 6}}}};
  // Names and skies keep the order in which the dimensions were given.
  EXPECT_EQ(mv.names(), (std::vector<std::string>{"tierra", "agua"}));
  EXPECT_EQ(mv.skies()[1], (std::array<std::uint8_t, 3>{4, 5, 6}));

  // Bloom runs at half size, and never below 1 × 1.
  EXPECT_EQ(postfx::bloom_size(800, 600), (postfx::Size{400, 300}));
  EXPECT_EQ(postfx::bloom_size(1, 1), (postfx::Size{1, 1}));
}

} // namespace
} // namespace tavok_3d
