/*
 * Checks the camera constructors and the view-projection matrix. Orbit and fly placements are
 * compared to expected eye and target points within 1e-4. Projected points are compared to
 * normalised device coordinates, where depth runs from 0 at the near plane to 1 at the far plane.
 */
#include <tavok_3d/camera.h>

#include <gtest/gtest.h>

#include <glm/vec4.hpp>

namespace tavok_3d::camera {
namespace {

// Applies the matrix to the point with w = 1 and divides by the resulting w, which gives
// normalised device coordinates.
glm::vec3 project(const glm::mat4& m, glm::vec3 p) {
  const glm::vec4 c = m * glm::vec4(p, 1.0f);
  return glm::vec3(c) / c.w;
}

TEST(Camera, OrbitAndFlyPlaceTheEye) {
  struct Case {
    const char* name;
    Camera3d camera;
    std::array<float, 3> eye, target;
  } cases[] = {
      {"orbit front", Camera3d::orbit({0, 0, 0}, 0, 0, 10), {0, 0, 10}, {0, 0, 0}},
      {"orbit quarter turn", Camera3d::orbit({1, 2, 3}, 1.5707964f, 0, 2), {3, 2, 3}, {1, 2, 3}},
      {"orbit pitch clamped",
       Camera3d::orbit({0, 0, 0}, 0, 2.0f, 1),
       {0, 0.99995f, 0.0099998f},
       {0, 0, 0}},
      {"fly", Camera3d::fly({5, 6, 7}, 0, 0), {5, 6, 7}, {5, 6, 8}},
  };
  for (const Case& c : cases) {
    for (int i = 0; i < 3; ++i) {
      EXPECT_NEAR(c.camera.eye[i], c.eye[i], 1e-4) << c.name;
      EXPECT_NEAR(c.camera.target[i], c.target[i], 1e-4) << c.name;
    }
    // Every constructor shown gives a 60° vertical field of view (π/3 ≈ 1.0471976 rad), a near
    // plane of 0.1 and a far plane of 5000.
    EXPECT_FLOAT_EQ(c.camera.fov_y, 1.0471976f);
    EXPECT_EQ(c.camera.near, 0.1f);
    EXPECT_EQ(c.camera.far, 5000.0f);
  }
}

TEST(Camera, ViewProjMapsNearAndFarToZeroAndOne) {
  const Camera3d cam = Camera3d::orbit({0, 0, 0}, 0, 0, 10); // looks down −Z from z = 10
  const glm::mat4 vp = view_proj(cam, 2.0f);
  struct Case {
    glm::vec3 world, ndc;
  } cases[] = {
      {{0, 0, 10 - 0.1f}, {0, 0, 0}},
      {{0, 0, 10 - 5000.0f}, {0, 0, 1}},
      // On the top edge of the view at distance 10: tan(30°) × 10 up.
      {{0, 5.7735f, 0}, {0, 1, 0.990020f}},
      {{11.547f, 0, 0}, {1, 0, 0.990020f}},
  };
  for (const Case& c : cases) {
    const glm::vec3 p = project(vp, c.world);
    for (int i = 0; i < 3; ++i)
      EXPECT_NEAR(p[i], c.ndc[i], 1e-3) << c.world.x << "," << c.world.y << "," << c.world.z;
  }
  // An aspect of 0 is 1e-4: x is stretched by 10^4.
  const glm::vec3 thin = project(view_proj(cam, 0.0f), {1e-4f * 5.7735f, 0, 0});
  EXPECT_NEAR(thin.x, 1.0f, 1e-3);
}

} // namespace
} // namespace tavok_3d::camera
