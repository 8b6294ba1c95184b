#pragma once
// The retained vector scene: drawing calls append plain records to its encoding.

#include <optional>
#include <span>
#include <variant>

#include "platform/geom/geom.h"
#include "platform/vector/brush.h"
#include "platform/vector/encoding.h"

namespace platform::vector {

using geom::BezPath;
using geom::Rect;
using geom::RoundedRect;

using PrimitiveShape = std::variant<geom::Rect, geom::RoundedRect, geom::Ellipse, geom::Circle>;

class Scene;

// Collects the parameters of one glyph run; `draw` appends it.
class GlyphRunBuilder {
public:
  GlyphRunBuilder(Scene& scene, Font font) : m_scene(&scene), m_font(std::move(font)) {}
  GlyphRunBuilder& font_size(float size) {
    m_size = size;
    return *this;
  }
  GlyphRunBuilder& transform(const Affine& t) {
    m_transform = t;
    return *this;
  }
  GlyphRunBuilder& glyph_transform(std::optional<Affine> t) {
    m_glyph_transform = t;
    return *this;
  }
  GlyphRunBuilder& hint(bool h) {
    m_hint = h;
    return *this;
  }
  GlyphRunBuilder& normalized_coords(std::span<const std::int16_t> c) {
    m_coords = c;
    return *this;
  }
  GlyphRunBuilder& brush(const Brush& b) {
    m_brush = b;
    return *this;
  }
  GlyphRunBuilder& brush_alpha(float a) {
    m_alpha = a;
    return *this;
  }
  // Glyph positions are in the run's coordinates (before `transform`), y at the baseline.
  void draw(Fill rule, std::span<const Glyph> glyphs);
  void draw(const Stroke& stroke, std::span<const Glyph> glyphs);

private:
  void draw_styled(const Style& style, const Stroke* stroke, std::span<const Glyph> glyphs);
  Scene* m_scene;
  Font m_font;
  float m_size = 16;
  Affine m_transform;
  std::optional<Affine> m_glyph_transform;
  bool m_hint = false;
  std::span<const std::int16_t> m_coords;
  Brush m_brush = Color{0, 0, 0, 1};
  float m_alpha = 1;
};

class Scene {
public:
  Scene();

  // Empties every stream, keeping their storage.
  void reset();

  void fill(Fill rule, const Affine& transform, const Brush& brush,
            const std::optional<Affine>& brush_transform, const BezPath& shape);
  void fill(Fill rule, const Affine& transform, const Brush& brush,
            const std::optional<Affine>& brush_transform, const PrimitiveShape& shape);
  // A dashed stroke is cut into dashes here, so the streams hold plain strokes.
  void stroke(const Stroke& style, const Affine& transform, const Brush& brush,
              const std::optional<Affine>& brush_transform, const BezPath& shape);
  void stroke(const Stroke& style, const Affine& transform, const Brush& brush,
              const std::optional<Affine>& brush_transform, const PrimitiveShape& shape);

  // Opens a layer clipped to `clip`; what is drawn until the matching pop_layer is
  // composited with `blend` and `alpha` when it closes.
  void push_layer(BlendMode blend, float alpha, const Affine& transform, const BezPath& clip,
                  Fill rule = Fill::NonZero);
  void push_layer(BlendMode blend, float alpha, const Affine& transform, const PrimitiveShape& clip,
                  Fill rule = Fill::NonZero);
  // A layer whose content, when it closes, multiplies what is beneath it (inside the
  // clip) by its luminance times its alpha, times `alpha`.
  void push_luminance_mask_layer(float alpha, const Affine& transform, const PrimitiveShape& clip);
  // Closes the innermost open layer; without one it does nothing.
  void pop_layer();

  // A rounded rectangle convolved with a Gaussian of standard deviation `std_dev`.
  void draw_blurred_rounded_rect(const Affine& transform, const Rect& rect, Color color,
                                 double radius, double std_dev);
  // The image's pixel (0, 0)–(width, height) rectangle under `transform`.
  void draw_image(const Image& image, const Affine& transform);

  [[nodiscard]] GlyphRunBuilder draw_glyphs(const Font& font) { return {*this, font}; }

  // Appends another scene's content, optionally under a transform.
  void append(const Scene& other, const std::optional<Affine>& transform = std::nullopt);

  [[nodiscard]] const Encoding& encoding() const { return m_enc; }
  [[nodiscard]] bool empty() const { return m_enc.draw_tags.empty(); }

private:
  friend class GlyphRunBuilder;
  void encode_transform(const Affine& t);
  void encode_style(const Style& s);
  void encode_path(const BezPath& path);
  void encode_shape(const PrimitiveShape& shape);
  void end_path();
  void encode_brush(const Brush& brush, const Affine& brush_transform, float alpha);
  // The BeginClip tag of a layer whose clip path was just encoded; `blend` is its packed word.
  void begin_clip(std::uint32_t blend, float alpha);

  Encoding m_enc;
  std::optional<Transform32> m_last_transform; // none: the next path must emit one
  std::optional<Style> m_last_style;
  std::vector<std::uint32_t> m_open_layers; // draw-data offsets of open BeginClip tags
  BezPath m_scratch;
};

} // namespace platform::vector
