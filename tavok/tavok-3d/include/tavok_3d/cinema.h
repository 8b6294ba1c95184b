// A camera path of timed key frames, sampled with smoothstep easing.
#pragma once

#include <tavok_3d/camera.h>

#include <array>
#include <vector>

namespace tavok_3d::cinema {

struct CamKey {
  float t = 0;
  std::array<float, 3> eye{};
  std::array<float, 3> target{};
  float fov_y = 1.0471976f;
};

class CameraTrack {
public:
  // Keys are sorted by time; equal times keep their given order.
  explicit CameraTrack(std::vector<CamKey> keys);
  camera::Camera3d sample(float t) const;
  const std::vector<CamKey>& keys() const { return m_keys; }

private:
  std::vector<CamKey> m_keys;
};

} // namespace tavok_3d::cinema
