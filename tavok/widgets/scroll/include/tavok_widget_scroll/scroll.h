#pragma once
// The arithmetic of a scrolling view as pure functions of f32 values (lengths in logical
// pixels), and two small shared cells through which a view learns its visible size at
// paint time.

#include <platform/geom/color.h>

#include <atomic>
#include <cstdint>
#include <memory>
#include <utility>

namespace tavok_widget_scroll {

using platform::geom::Color;

// The offset kept within [0, max(content - viewport, 0)].
[[nodiscard]] float clamp_offset(float offset, float content, float viewport);

// One step of a fling: `decay` is the fraction of the velocity kept after one unit of dt.
// Returns (new velocity, distance travelled during dt).
[[nodiscard]] std::pair<float, float> fling_step(float velocity, float dt, float decay);

// The next value on the way to `target`; lands on it once within half a pixel.
[[nodiscard]] float approach(float current, float target, float rate);

struct ThumbGeometry {
  float length = 0;   // along the track, which is as long as the viewport
  float position = 0; // from the track's start
  float scale = 0;    // content scrolled per unit of thumb movement
  bool operator==(const ThumbGeometry&) const = default;
};
[[nodiscard]] ThumbGeometry thumb_geometry(float offset, float content, float viewport);

// Opacity of the thumb: 1 up to 1.2 s after the last scroll, fading to 0 at 1.6 s.
[[nodiscard]] float thumb_autohide_alpha(float seconds_since_scroll);

// A header that collapses from `expanded` to `minimum` as the content scrolls.
[[nodiscard]] float collapsed_height(float offset, float expanded, float minimum);
// 0 expanded to 1 collapsed.
[[nodiscard]] float collapse_fraction(float offset, float expanded, float minimum);

// Progress of a pull towards its threshold, 0 to 1.
[[nodiscard]] float pull_progress(float pull, float threshold);

// A shared visible height. Copies share one cell; it lives until the last copy goes. Reads
// and writes are single atomic operations, so a painter may write while others read.
class AltoVisible {
public:
  AltoVisible() : m_cell(std::make_shared<std::atomic<std::uint32_t>>(0u)) {}
  [[nodiscard]] float px() const;
  // Stores `height`, or 0 when it is not above 0.
  void escribir(float height) const;

private:
  std::shared_ptr<std::atomic<std::uint32_t>> m_cell;
};

// A shared visible width and height, each a cell of its own: a reader may see a width and a
// height from different writes.
class TamanoVisible {
public:
  [[nodiscard]] std::pair<float, float> px() const { return {m_width.px(), m_height.px()}; }
  void escribir(float width, float height) const {
    m_width.escribir(width);
    m_height.escribir(height);
  }

private:
  AltoVisible m_width;
  AltoVisible m_height;
};

// Colours and sizes of a scroll view's chrome.
struct ScrollPalette {
  Color track = Color::rgba8(18, 22, 30);
  Color thumb = Color::rgba8(46, 54, 70);
  Color thumb_active = Color::rgba8(110, 140, 220);
  float thumb_width = 10;
  float header_height = 48;
  float thumb_idle_alpha = 0.55f;
};

} // namespace tavok_widget_scroll
