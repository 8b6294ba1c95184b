/*
 * Plays a camera path from keyframes sorted by time. Sampling holds the first or last key outside
 * the path. Between two keys it eases eye, target and field of view with a smoothstep.
 */
#include <tavok_3d/cinema.h>

#include <algorithm>
#include <cstdint>
#include <cstring>

namespace tavok_3d::cinema {
namespace {

// Reinterprets the float's bits as an int whose signed order follows the float order. Negative
// values have every bit except the sign flipped, so -1.0 sorts below -0.5. Every bit pattern gets
// a definite place.
std::int32_t total_order_key(float v) {
  std::int32_t bits;
  std::memcpy(&bits, &v, sizeof bits);
  return bits ^ static_cast<std::int32_t>(static_cast<std::uint32_t>(bits >> 31) >> 1);
}

camera::Camera3d camera_of(std::array<float, 3> eye, std::array<float, 3> target, float fov_y) {
  camera::Camera3d c;
  c.eye = eye;
  c.target = target;
  c.fov_y = fov_y;
  return c;
}

camera::Camera3d camera_of(const CamKey& k) {
  return camera_of(k.eye, k.target, k.fov_y);
}

} // namespace

CameraTrack::CameraTrack(std::vector<CamKey> keys) : m_keys(std::move(keys)) {
  // A stable sort keeps keys with equal times in their given order.
  std::stable_sort(m_keys.begin(), m_keys.end(), [](const CamKey& a, const CamKey& b) {
    return total_order_key(a.t) < total_order_key(b.t);
  });
}

camera::Camera3d CameraTrack::sample(float t) const {
  if (m_keys.empty())
    return camera_of({2.5f, 2.0f, 3.5f}, {0, 0, 0}, 1.0471976f);
  if (m_keys.size() == 1 || t <= m_keys.front().t)
    return camera_of(m_keys.front());
  if (t >= m_keys.back().t)
    return camera_of(m_keys.back());
  // Finds the last key at or before t. Clamping to size-2 keeps a following key for the pair.
  std::size_t i = 0;
  for (std::size_t k = 0; k < m_keys.size(); ++k)
    if (m_keys[k].t <= t)
      i = k;
  i = std::min(i, m_keys.size() - 2);
  const CamKey& a = m_keys[i];
  const CamKey& b = m_keys[i + 1];
  // A zero-length interval is floored at 1e-6. For example, keys at 0 and 2 with t=0.5 give u=0.25
  // and s=0.25²·2.5=0.15625.
  const float u = std::clamp((t - a.t) / std::max(b.t - a.t, 1e-6f), 0.0f, 1.0f);
  const float s = u * u * (3.0f - 2.0f * u);
  std::array<float, 3> eye{}, target{};
  for (int c = 0; c < 3; ++c) {
    eye[c] = (1.0f - s) * a.eye[c] + s * b.eye[c];
    target[c] = (1.0f - s) * a.target[c] + s * b.target[c];
  }
  return camera_of(eye, target, a.fov_y + (b.fov_y - a.fov_y) * s);
}

} // namespace tavok_3d::cinema
