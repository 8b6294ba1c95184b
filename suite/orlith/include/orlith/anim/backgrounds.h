#pragma once
// Backgrounds and animated frames. The static and wave backgrounds are memoised per thread
// (four entries each, most recent first), so animation at frame rate re-uses them.
//
// Images are rows of 4-byte pixels in the byte order blue, green, red, alpha; widths and
// heights of 0 count as 1; times are seconds.

#include <cstdint>
#include <utility>
#include <vector>

namespace orlith::anim {

using Image = std::vector<std::uint8_t>;

// A dark field with a brand-blue glow at the centre and a tinted vignette per quadrant.
[[nodiscard]] Image fondo_estatico(std::uint32_t width, std::uint32_t height);
// `fondo_estatico` through the thread's memo.
[[nodiscard]] Image fondo_base(std::uint32_t width, std::uint32_t height);
// Five travelling plane waves drawn from `seed`, mapped through a cyclic palette.
[[nodiscard]] Image fondo_gradientes(float t, std::uint32_t width, std::uint32_t height,
                                     std::uint64_t seed);
// `fondo_gradientes` at time bucket × 2.5 s through the thread's memo.
[[nodiscard]] Image fondo_gradientes_memo(std::uint32_t width, std::uint32_t height,
                                          std::uint64_t seed, std::int64_t bucket);
// (hits, misses) of the wave memo on this thread since the last call; both reset to 0.
[[nodiscard]] std::pair<std::uint64_t, std::uint64_t> memo_fondo_cuenta();

[[nodiscard]] Image animated_frame(float t, std::uint32_t width, std::uint32_t height);
[[nodiscard]] Image animated_frame_recortado(float t, std::uint32_t width, std::uint32_t height,
                                             float crop_x, float crop_y);
[[nodiscard]] Image animated_frame2(float t, std::uint32_t width, std::uint32_t height,
                                    std::uint64_t seed);
[[nodiscard]] Image animated_frame2_recortado(float t, std::uint32_t width, std::uint32_t height,
                                              std::uint64_t seed, float crop_x, float crop_y);
[[nodiscard]] Image animated_frame2_girado(float t, std::uint32_t width, std::uint32_t height,
                                           std::uint64_t seed, float crop_x, float crop_y,
                                           float giro);

// The hue drift of the wall clock now, in degrees: the configuration's gradient wave,
// not quantised; 0 before 1970.
[[nodiscard]] float deriva_matiz_ahora();
// The same at `seconds` since the epoch.
[[nodiscard]] float hue_drift_at(double seconds);

} // namespace orlith::anim
