// Elapsed time turned into an eased progress value.
#pragma once

#include <algorithm>
#include <chrono>
#include <functional>

namespace tavok_motion {

template <typename T> struct Tween {
  std::chrono::steady_clock::time_point start;
  std::chrono::nanoseconds duration{0};
  std::function<float(float)> easing; // applied to the linear fraction in [0, 1]
  T from{};
  T to{};

  // The eased fraction at `now`; 1 for a zero duration, without calling the easing.
  float progress_at(std::chrono::steady_clock::time_point now) const {
    if (duration.count() == 0)
      return 1.0f;
    const auto to_seconds = [](std::chrono::nanoseconds d) {
      const auto s = std::chrono::duration_cast<std::chrono::seconds>(d);
      return static_cast<float>(s.count()) + static_cast<float>((d - s).count()) / 1e9f;
    };
    const float t = to_seconds(now - start) / to_seconds(duration);
    return easing(std::min(t, 1.0f));
  }
  float progress() const { return progress_at(std::chrono::steady_clock::now()); }
};

} // namespace tavok_motion
