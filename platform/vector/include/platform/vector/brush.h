#pragma once
// Paints of the vector scene as values: solid colours, gradients and images, plus the
// shared byte blobs that images and fonts are made of.

#include <cstdint>
#include <memory>
#include <span>
#include <variant>
#include <vector>

#include "platform/geom/geom.h"

namespace platform::vector {

using geom::Affine;
using geom::Color;
using geom::Point;

// Immutable shared bytes with a process-unique identity: two blobs made from equal bytes
// are different blobs. Fingerprints and caches key on the identity, not on the bytes.
class Blob {
public:
  Blob() = default;
  explicit Blob(std::vector<std::uint8_t> bytes);
  // Wraps bytes kept alive by `owner` (for example a mapped file).
  Blob(const std::uint8_t* data, std::size_t size, std::shared_ptr<const void> owner);

  [[nodiscard]] std::span<const std::uint8_t> bytes() const { return {m_data, m_size}; }
  [[nodiscard]] const std::uint8_t* data() const { return m_data; }
  [[nodiscard]] std::size_t size() const { return m_size; }
  [[nodiscard]] std::uint64_t id() const { return m_id; }
  friend bool operator==(const Blob& l, const Blob& r) { return l.m_id == r.m_id; }

private:
  std::shared_ptr<const void> m_owner;
  const std::uint8_t* m_data = nullptr;
  std::size_t m_size = 0;
  std::uint64_t m_id = 0;
};

enum class Extend : std::uint8_t { Pad, Repeat, Reflect };

struct ColorStop {
  float offset = 0;
  Color color;
  friend bool operator==(const ColorStop&, const ColorStop&) = default;
};

enum class GradientKind : std::uint8_t { Linear, Radial, Sweep };

struct Gradient {
  GradientKind kind = GradientKind::Linear;
  // Linear: start → end. Radial: circle (start, start_radius) → circle (end, end_radius).
  // Sweep: centre `start`, angles in degrees clockwise on screen from the +x axis.
  Point start;
  Point end;
  float start_radius = 0;
  float end_radius = 0;
  float start_angle = 0;
  float end_angle = 360;
  Extend extend = Extend::Pad;
  std::vector<ColorStop> stops;

  static Gradient linear(Point start, Point end) {
    return {.kind = GradientKind::Linear, .start = start, .end = end};
  }
  static Gradient radial(Point center, float radius) {
    return {.kind = GradientKind::Radial, .start = center, .end = center, .end_radius = radius};
  }
  static Gradient two_point_radial(Point c0, float r0, Point c1, float r1) {
    return {
        .kind = GradientKind::Radial, .start = c0, .end = c1, .start_radius = r0, .end_radius = r1};
  }
  static Gradient sweep(Point center, float start_angle, float end_angle) {
    return {.kind = GradientKind::Sweep,
            .start = center,
            .start_angle = start_angle,
            .end_angle = end_angle};
  }
  Gradient&& with_stops(std::vector<ColorStop> s) && {
    stops = std::move(s);
    return std::move(*this);
  }
  Gradient&& with_extend(Extend e) && {
    extend = e;
    return std::move(*this);
  }
  friend bool operator==(const Gradient&, const Gradient&) = default;
};

enum class ImageFormat : std::uint8_t { Rgba8 };
enum class ImageAlphaType : std::uint8_t { Alpha, AlphaPremultiplied };
enum class ImageQuality : std::uint8_t { Low, Medium, High };

// Pixel data in rows of width × 4 bytes, red first.
struct Image {
  Blob data;
  ImageFormat format = ImageFormat::Rgba8;
  ImageAlphaType alpha_type = ImageAlphaType::Alpha;
  std::uint32_t width = 0;
  std::uint32_t height = 0;
  Extend x_extend = Extend::Pad;
  Extend y_extend = Extend::Pad;
  ImageQuality quality = ImageQuality::Medium;
  float alpha = 1;

  // An RGBA8 image of straight alpha; the pixel count must match the size.
  static Image rgba8(std::vector<std::uint8_t> pixels, std::uint32_t width, std::uint32_t height);
  friend bool operator==(const Image&, const Image&) = default;
};

using Brush = std::variant<Color, Gradient, Image>;

// A font file (or collection) and the index of the face in it.
struct Font {
  Blob data;
  std::uint32_t index = 0;
  friend bool operator==(const Font&, const Font&) = default;
};

// Porter-Duff composition of a layer onto what is beneath it.
enum class Compose : std::uint8_t {
  Clear,
  Copy,
  Dest,
  SrcOver,
  DestOver,
  SrcIn,
  DestIn,
  SrcOut,
  DestOut,
  SrcAtop,
  DestAtop,
  Xor,
  Plus,
  PlusLighter
};
// Colour mixing of a layer; Clip is Normal for a layer that only clips.
enum class Mix : std::uint8_t {
  Normal,
  Multiply,
  Screen,
  Overlay,
  Darken,
  Lighten,
  ColorDodge,
  ColorBurn,
  HardLight,
  SoftLight,
  Difference,
  Exclusion,
  Hue,
  Saturation,
  Color,
  Luminosity,
  Clip = 128
};

struct BlendMode {
  Mix mix = Mix::Normal;
  Compose compose = Compose::SrcOver;
  friend bool operator==(const BlendMode&, const BlendMode&) = default;
};

enum class Fill : std::uint8_t { NonZero, EvenOdd };
enum class Join : std::uint8_t { Bevel, Miter, Round };
enum class Cap : std::uint8_t { Butt, Square, Round };

struct Stroke {
  double width = 1;
  Join join = Join::Round;
  Cap start_cap = Cap::Round;
  Cap end_cap = Cap::Round;
  double miter_limit = 4;
  std::vector<double> dash_pattern;
  double dash_offset = 0;

  static Stroke with_width(double w) { return {.width = w}; }
  friend bool operator==(const Stroke&, const Stroke&) = default;
};

} // namespace platform::vector
