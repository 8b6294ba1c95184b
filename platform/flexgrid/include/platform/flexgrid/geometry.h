#pragma once
// Small geometric value types shared by the style record, the engine and its callers.
// Sizes and positions are logical pixels in 32-bit floats; "absent" is std::optional.

#include <algorithm>
#include <cstdint>
#include <optional>

namespace platform::flexgrid {

using OptF = std::optional<float>;

template <class T> struct Size {
  T width{};
  T height{};
  bool operator==(const Size&) const = default;
};

template <class T> struct Point {
  T x{};
  T y{};
  bool operator==(const Point&) const = default;
};

// The four sides of a box (margins, padding, borders, insets).
template <class T> struct Edges {
  T left{};
  T right{};
  T top{};
  T bottom{};
  bool operator==(const Edges&) const = default;
};

// Start and end of something on one axis (grid placement, a pair of margins).
template <class T> struct Line {
  T start{};
  T end{};
  bool operator==(const Line&) const = default;
};

// The space a node is laid out into along one axis: a definite length, or one of the two
// intrinsic sizing constraints.
struct AvailableSpace {
  enum class Kind : std::uint8_t { Definite, MinContent, MaxContent };
  Kind kind = Kind::MaxContent;
  float value = 0; // meaningful only for Definite

  static constexpr AvailableSpace definite(float v) { return {Kind::Definite, v}; }
  static constexpr AvailableSpace min_content() { return {Kind::MinContent, 0}; }
  static constexpr AvailableSpace max_content() { return {Kind::MaxContent, 0}; }
  [[nodiscard]] constexpr bool is_definite() const { return kind == Kind::Definite; }
  [[nodiscard]] constexpr OptF as_option() const {
    return kind == Kind::Definite ? OptF{value} : std::nullopt;
  }
  bool operator==(const AvailableSpace& o) const {
    return kind == o.kind && (kind != Kind::Definite || value == o.value);
  }
};

} // namespace platform::flexgrid
