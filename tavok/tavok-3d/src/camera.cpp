/*
 * Builds cameras from yaw and pitch, either orbiting a target or flying from an eye, and turns one
 * into view and projection matrices for a right-handed, [0,1]-depth clip space.
 */
#include <tavok_3d/camera.h>

#include <glm/geometric.hpp>

#include <algorithm>
#include <cmath>

namespace tavok_3d::camera {
namespace {

// Unit vector with pitch clamped to ±kMaxPitch. Yaw 0, pitch 0 points along +z.
glm::vec3 direction(float yaw, float pitch) {
  const float p = std::clamp(pitch, -kMaxPitch, kMaxPitch);
  return {std::sin(yaw) * std::cos(p), std::sin(p), std::cos(yaw) * std::cos(p)};
}

glm::vec3 v3(const std::array<float, 3>& a) {
  return {a[0], a[1], a[2]};
}
std::array<float, 3> arr(glm::vec3 v) {
  return {v.x, v.y, v.z};
}

} // namespace

Camera3d Camera3d::orbit(std::array<float, 3> target, float yaw, float pitch, float distance) {
  Camera3d c;
  c.eye = arr(v3(target) + distance * direction(yaw, pitch));
  c.target = target;
  return c;
}

Camera3d Camera3d::fly(std::array<float, 3> eye, float yaw, float pitch) {
  Camera3d c;
  c.eye = eye;
  c.target = arr(v3(eye) + direction(yaw, pitch));
  return c;
}

// Right-handed look-at. The rows are right, up and minus forward, and the translation moves the
// eye to the origin.
glm::mat4 view_matrix(const Camera3d& camera) {
  const glm::vec3 eye = v3(camera.eye);
  const glm::vec3 f = glm::normalize(v3(camera.target) - eye);
  const glm::vec3 s = glm::normalize(glm::cross(f, v3(camera.up)));
  const glm::vec3 u = glm::cross(s, f);
  glm::mat4 m(1.0f); // m[column][row]
  for (int i = 0; i < 3; ++i) {
    m[i][0] = s[i];
    m[i][1] = u[i];
    m[i][2] = -f[i];
  }
  m[3][0] = -glm::dot(s, eye);
  m[3][1] = -glm::dot(u, eye);
  m[3][2] = glm::dot(f, eye);
  return m;
}

// Maps view depth -near to 0 and -far to 1, with w = -z. Aspect is floored at 1e-4 so a
// zero-height viewport does not divide by zero.
glm::mat4 projection_matrix(const Camera3d& camera, float aspect) {
  const float c = 1.0f / std::tan(camera.fov_y / 2.0f);
  const float a = std::max(aspect, 1e-4f);
  glm::mat4 m(0.0f);
  m[0][0] = c / a;
  m[1][1] = c;
  m[2][2] = camera.far / (camera.near - camera.far);
  m[2][3] = -1.0f;
  m[3][2] = camera.near * camera.far / (camera.near - camera.far);
  return m;
}

// Projection times view, so the view transform applies first.
glm::mat4 view_proj(const Camera3d& camera, float aspect) {
  return projection_matrix(camera, aspect) * view_matrix(camera);
}

} // namespace tavok_3d::camera
