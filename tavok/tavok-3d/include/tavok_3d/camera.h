// The perspective camera: orbit and fly constructors and the world-to-clip matrix.
// World space is right-handed with +Y up; clip depth runs from 0 (near) to 1 (far).
#pragma once

#include <glm/mat4x4.hpp>

#include <array>

namespace tavok_3d::camera {

// Pitch stays this far short of the poles, so the look-at never meets the up vector.
inline constexpr float kMaxPitch = 1.5607964f; // π/2 − 0.01

struct Camera3d {
  std::array<float, 3> eye{0, 0, 1};
  std::array<float, 3> target{0, 0, 0};
  std::array<float, 3> up{0, 1, 0};
  float fov_y = 1.0471976f; // radians
  float near = 0.1f;
  float far = 5000.0f;

  // Yaw 0, pitch 0 puts the eye on the +Z side of the target.
  static Camera3d orbit(std::array<float, 3> target, float yaw, float pitch, float distance);
  // Looks one unit ahead along yaw and pitch.
  static Camera3d fly(std::array<float, 3> eye, float yaw, float pitch);
};

// Column-major projection × view; an aspect below 1e-4 counts as 1e-4.
glm::mat4 view_proj(const Camera3d& camera, float aspect);
glm::mat4 view_matrix(const Camera3d& camera);
glm::mat4 projection_matrix(const Camera3d& camera, float aspect);

} // namespace tavok_3d::camera
