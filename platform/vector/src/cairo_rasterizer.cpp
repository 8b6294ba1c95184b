// Cairo replay of a scene's streams.
//
// Sections: fonts (process-wide FreeType faces), images (per-rasterizer cache), paints
// (brushes to Cairo sources), layers, blurred rounded rectangles, the replay loop, and the
// image drawn in horizontal bands on several threads (how it is cut is in band_plan).
#include "platform/vector/cairo_rasterizer.h"

#include <cairo-ft.h>
#include <cairo.h>
#include <ft2build.h>
#include FT_FREETYPE_H

#include <algorithm>
#include <bit>
#include <cmath>
#include <cstring>
#include <map>
#include <mutex>
#include <numbers>
#include <optional>
#include <unordered_map>
#include <vector>

#include "band_plan.h"
#include "band_pool.h"
#include "blur.h"
#include "draw_walk.h"
#include "font_faces.h"
#include "scaled_fonts.h"
#include "step_reach.h"

namespace platform::vector {
namespace detail {
namespace {

// ---- fonts -------------------------------------------------------------------------
// FreeType faces live for the process: Cairo's own caches may hold font faces past any
// rasterizer, so the library and the faces are never torn down.

struct FaceOwner {
  FT_Face face = nullptr;
  Blob blob; // keeps the bytes FreeType reads from alive
};

struct FaceEntry {
  cairo_font_face_t* face = nullptr; // null: FreeType cannot read the font
  geom::Rect em_box;
};

std::mutex g_font_mutex;
FT_Library g_ft = nullptr;
std::map<std::pair<std::uint64_t, std::uint32_t>, FaceEntry> g_faces;
const cairo_user_data_key_t kFaceKey{};

// Generous enough for the glyphs of fonts whose stated box is too small.
constexpr geom::Rect kLeastEmBox{-1, -2, 2, 1};

geom::Rect em_box_of(FT_Face face) {
  if (face->units_per_EM == 0)
    return kLeastEmBox.inflate(2, 2);
  const double em = face->units_per_EM;
  const FT_BBox& b = face->bbox;
  return {std::min(kLeastEmBox.x0, b.xMin / em), std::min(kLeastEmBox.y0, -b.yMax / em),
          std::max(kLeastEmBox.x1, b.xMax / em), std::max(kLeastEmBox.y1, -b.yMin / em)};
}

const FaceEntry& face_entry(const Font& font) {
  auto key = std::make_pair(font.data.id(), font.index);
  if (auto it = g_faces.find(key); it != g_faces.end())
    return it->second;
  FaceEntry& entry = g_faces[key];
  if (!g_ft && FT_Init_FreeType(&g_ft) != 0) {
    g_faces.erase(key);
    static const FaceEntry kNone;
    return kNone;
  }
  FT_Face face = nullptr;
  if (FT_New_Memory_Face(g_ft, font.data.data(), FT_Long(font.data.size()), FT_Long(font.index),
                         &face) != 0)
    return entry;
  cairo_font_face_t* cf = cairo_ft_font_face_create_for_ft_face(face, 0);
  auto* owner = new FaceOwner{face, font.data};
  cairo_font_face_set_user_data(cf, &kFaceKey, owner, [](void* p) {
    auto* o = static_cast<FaceOwner*>(p);
    std::lock_guard l(g_font_mutex);
    FT_Done_Face(o->face);
    delete o;
  });
  entry = {cf, em_box_of(face)};
  return entry;
}

} // namespace

cairo_font_face_t* font_face_for(const Font& font) {
  std::lock_guard lock(g_font_mutex);
  return face_entry(font).face;
}

std::optional<geom::Rect> font_em_box(const Font& font) {
  std::lock_guard lock(g_font_mutex);
  const FaceEntry& entry = face_entry(font);
  if (!entry.face)
    return std::nullopt;
  return entry.em_box;
}

const cairo_font_options_t* glyph_font_options() {
  static const cairo_font_options_t* const options = [] {
    cairo_font_options_t* o = cairo_font_options_create();
    cairo_font_options_set_antialias(o, CAIRO_ANTIALIAS_GRAY);
    cairo_font_options_set_hint_style(o, CAIRO_HINT_STYLE_NONE);
    cairo_font_options_set_hint_metrics(o, CAIRO_HINT_METRICS_OFF);
    return o;
  }();
  return options;
}

} // namespace detail

namespace {

float word_f(std::uint32_t w) {
  return std::bit_cast<float>(w);
}

cairo_matrix_t to_cairo(const Affine& a) {
  return {a.a, a.b, a.c, a.d, a.e, a.f};
}

// Cairo refuses a transform it cannot invert and fails the whole picture. Such a transform (a
// scale of 0, a non-finite part) draws nothing of its own object instead: an object shrunk to
// nothing shows nothing, and the rest of the scene still draws.
bool maps_onto_plane(const Affine& t) {
  const double det = t.determinant();
  return std::isfinite(t.a) && std::isfinite(t.b) && std::isfinite(t.c) && std::isfinite(t.d) &&
         std::isfinite(t.e) && std::isfinite(t.f) && std::isfinite(det) && det != 0;
}

// ---- colours -------------------------------------------------------------------------

std::uint32_t premul_argb(Color c) {
  auto ch = [](float v) { return std::clamp(v, 0.0f, 1.0f); };
  float a = ch(c.a);
  auto q = [&](float v) { return std::uint32_t(std::lround(ch(v) * a * 255.0f)); };
  return (std::uint32_t(std::lround(a * 255.0f)) << 24) | (q(c.r) << 16) | (q(c.g) << 8) | q(c.b);
}

Color stop_color(const ColorStop* stops, std::size_t n, float t) {
  if (n == 0)
    return {0, 0, 0, 0};
  if (t <= stops[0].offset)
    return stops[0].color;
  for (std::size_t i = 1; i < n; ++i) {
    if (t <= stops[i].offset) {
      float span = stops[i].offset - stops[i - 1].offset;
      float u = span > 0 ? (t - stops[i - 1].offset) / span : 1;
      const Color &a = stops[i - 1].color, &b = stops[i].color;
      return {a.r + (b.r - a.r) * u, a.g + (b.g - a.g) * u, a.b + (b.b - a.b) * u,
              a.a + (b.a - a.a) * u};
    }
  }
  return stops[n - 1].color;
}

cairo_extend_t to_cairo(Extend e) {
  switch (e) {
  case Extend::Pad:
    return CAIRO_EXTEND_PAD;
  case Extend::Repeat:
    return CAIRO_EXTEND_REPEAT;
  case Extend::Reflect:
    return CAIRO_EXTEND_REFLECT;
  }
  return CAIRO_EXTEND_PAD;
}

cairo_operator_t to_operator(std::uint32_t blend_word) {
  auto mix = Mix((blend_word >> 8) & 0xff);
  auto compose = Compose(blend_word & 0xff);
  switch (mix) {
  case Mix::Multiply:
    return CAIRO_OPERATOR_MULTIPLY;
  case Mix::Screen:
    return CAIRO_OPERATOR_SCREEN;
  case Mix::Overlay:
    return CAIRO_OPERATOR_OVERLAY;
  case Mix::Darken:
    return CAIRO_OPERATOR_DARKEN;
  case Mix::Lighten:
    return CAIRO_OPERATOR_LIGHTEN;
  case Mix::ColorDodge:
    return CAIRO_OPERATOR_COLOR_DODGE;
  case Mix::ColorBurn:
    return CAIRO_OPERATOR_COLOR_BURN;
  case Mix::HardLight:
    return CAIRO_OPERATOR_HARD_LIGHT;
  case Mix::SoftLight:
    return CAIRO_OPERATOR_SOFT_LIGHT;
  case Mix::Difference:
    return CAIRO_OPERATOR_DIFFERENCE;
  case Mix::Exclusion:
    return CAIRO_OPERATOR_EXCLUSION;
  case Mix::Hue:
    return CAIRO_OPERATOR_HSL_HUE;
  case Mix::Saturation:
    return CAIRO_OPERATOR_HSL_SATURATION;
  case Mix::Color:
    return CAIRO_OPERATOR_HSL_COLOR;
  case Mix::Luminosity:
    return CAIRO_OPERATOR_HSL_LUMINOSITY;
  case Mix::Normal:
  case Mix::Clip:
    break;
  }
  switch (compose) {
  case Compose::Clear:
    return CAIRO_OPERATOR_CLEAR;
  case Compose::Copy:
    return CAIRO_OPERATOR_SOURCE;
  case Compose::Dest:
    return CAIRO_OPERATOR_DEST;
  case Compose::SrcOver:
    return CAIRO_OPERATOR_OVER;
  case Compose::DestOver:
    return CAIRO_OPERATOR_DEST_OVER;
  case Compose::SrcIn:
    return CAIRO_OPERATOR_IN;
  case Compose::DestIn:
    return CAIRO_OPERATOR_DEST_IN;
  case Compose::SrcOut:
    return CAIRO_OPERATOR_OUT;
  case Compose::DestOut:
    return CAIRO_OPERATOR_DEST_OUT;
  case Compose::SrcAtop:
    return CAIRO_OPERATOR_ATOP;
  case Compose::DestAtop:
    return CAIRO_OPERATOR_DEST_ATOP;
  case Compose::Xor:
    return CAIRO_OPERATOR_XOR;
  case Compose::Plus:
  case Compose::PlusLighter:
    return CAIRO_OPERATOR_ADD;
  }
  return CAIRO_OPERATOR_OVER;
}

enum class LayerKind { ClipOnly, Group, LuminanceMask };
struct OpenLayer {
  LayerKind kind;
  std::uint32_t blend;
  float alpha;
};

struct CachedImage {
  cairo_surface_t* surface = nullptr;
  std::uint64_t last_used = 0;
};

} // namespace

struct CairoRasterizer::State {
  cairo_surface_t* target = nullptr;
  // Where a redraw of some boxes replays its objects whole, before the boxes are copied.
  cairo_surface_t* scratch = nullptr;
  std::uint32_t width = 0, height = 0;
  std::unordered_map<std::uint64_t, CachedImage> images;
  std::uint64_t frame = 0;
  std::size_t most_bands = 1;

  State() = default;
  ~State() {
    for (auto& [id, img] : images)
      cairo_surface_destroy(img.surface);
    if (target)
      cairo_surface_destroy(target);
    if (scratch)
      cairo_surface_destroy(scratch);
  }

  cairo_surface_t* image_surface(const Image& img);
  void evict_unused();
};

// ---- images --------------------------------------------------------------------------

cairo_surface_t* CairoRasterizer::State::image_surface(const Image& img) {
  if (img.width == 0 || img.height == 0 || img.width > 32767 || img.height > 32767)
    return nullptr;
  std::size_t need = std::size_t(img.width) * img.height * 4;
  if (img.data.size() < need)
    return nullptr;
  auto& slot = images[img.data.id()];
  slot.last_used = frame;
  if (slot.surface)
    return slot.surface;
  cairo_surface_t* s =
      cairo_image_surface_create(CAIRO_FORMAT_ARGB32, int(img.width), int(img.height));
  cairo_surface_flush(s);
  std::uint8_t* dst = cairo_image_surface_get_data(s);
  int stride = cairo_image_surface_get_stride(s);
  const std::uint8_t* src = img.data.data();
  bool premul = img.alpha_type == ImageAlphaType::AlphaPremultiplied;
  for (std::uint32_t y = 0; y < img.height; ++y) {
    auto row = reinterpret_cast<std::uint32_t*>(dst + std::size_t(y) * stride);
    const std::uint8_t* p = src + std::size_t(y) * img.width * 4;
    for (std::uint32_t x = 0; x < img.width; ++x, p += 4) {
      std::uint32_t a = p[3];
      std::uint32_t r = p[0], g = p[1], b = p[2];
      if (!premul) {
        r = (r * a + 127) / 255;
        g = (g * a + 127) / 255;
        b = (b * a + 127) / 255;
      }
      row[x] = (a << 24) | (r << 16) | (g << 8) | b;
    }
  }
  cairo_surface_mark_dirty(s);
  slot.surface = s;
  return s;
}

void CairoRasterizer::State::evict_unused() {
  for (auto it = images.begin(); it != images.end();) {
    if (it->second.last_used != frame) {
      cairo_surface_destroy(it->second.surface);
      it = images.erase(it);
    } else {
      ++it;
    }
  }
}

namespace {

// ---- paints --------------------------------------------------------------------------

// A band's own surface objects over cached images' pixels, so that no Cairo object is used
// by two threads at once.
struct ImageViews {
  std::unordered_map<std::uint64_t, cairo_surface_t*> views;

  ImageViews() = default;
  ImageViews(const ImageViews&) = delete;
  ImageViews& operator=(const ImageViews&) = delete;
  ~ImageViews() {
    for (auto& [id, view] : views)
      cairo_surface_destroy(view);
  }
};

// The scaled fonts a band draws its glyph runs with, leased from the process's cache before
// Cairo looks them up and held until the band's context is gone (see scaled_fonts.h).
class BandFonts {
public:
  BandFonts() = default;
  BandFonts(const BandFonts&) = delete;
  BandFonts& operator=(const BandFonts&) = delete;
  ~BandFonts() { cairo_font_options_destroy(m_options); }

  // The font Cairo draws with in `cr` once its face, font matrix and options are set to
  // these: the key Cairo works out from its current target and matrix.
  cairo_scaled_font_t* lease_for(cairo_t* cr, cairo_font_face_t* face,
                                 const cairo_matrix_t& font_matrix,
                                 const cairo_font_options_t* options) {
    cairo_surface_t* target = cairo_get_group_target(cr);
    cairo_surface_get_font_options(target, m_options);
    cairo_font_options_merge(m_options, options);
    double sx = 1, sy = 1, dx = 0, dy = 0;
    cairo_surface_get_device_scale(target, &sx, &sy);
    cairo_surface_get_device_offset(target, &dx, &dy);
    const cairo_matrix_t device{sx, 0, 0, sy, dx, dy};
    cairo_matrix_t user, ctm;
    cairo_get_matrix(cr, &user);
    cairo_matrix_multiply(&ctm, &user, &device);
    const detail::ScaledFontKey key(face, font_matrix, ctm, m_options);
    for (const detail::ScaledFontLease& held : m_held)
      if (held.key().same_as(key))
        return held.font();
    detail::ScaledFontLease lease = detail::lease_scaled_font(key);
    cairo_scaled_font_t* font = lease.font();
    if (font)
      m_held.push_back(std::move(lease));
    return font;
  }

private:
  std::vector<detail::ScaledFontLease> m_held;
  // The target's font options under the glyphs' own, as Cairo merges them.
  cairo_font_options_t* m_options = cairo_font_options_create();
};

// One band's replay. Bands run at once on several threads: what the rasterizer keeps is only
// read here (images are converted before the bands start), and each band has its own layers
// and its own surface objects over the cached images' pixels.
struct Replay {
  cairo_t* cr;
  const CairoRasterizer::State* st;
  BandFonts& fonts;
  const Encoding& enc;
  std::uint32_t width, height;
  // The band's rows [top, bottom) in the image's pixels.
  std::uint32_t top, bottom;
  // By draw-tag index, the objects to draw; empty: all of them.
  std::span<const std::uint8_t> redraw = {};
  // By draw-tag index, the device box each step may change (layers_reach); empty when the
  // image is drawn in one band.
  std::span<const geom::Rect> reach = {};
  std::vector<OpenLayer> layers = {};
  ImageViews image_views = {};

  // This band's surface over a converted image's pixels; null when the image was refused.
  cairo_surface_t* image_view(const Image& img) {
    auto id = img.data.id();
    if (auto it = image_views.views.find(id); it != image_views.views.end())
      return it->second;
    auto it = st->images.find(id);
    if (it == st->images.end() || !it->second.surface)
      return nullptr;
    cairo_surface_t* shared = it->second.surface;
    cairo_surface_t* view = cairo_image_surface_create_for_data(
        cairo_image_surface_get_data(shared), CAIRO_FORMAT_ARGB32,
        cairo_image_surface_get_width(shared), cairo_image_surface_get_height(shared),
        cairo_image_surface_get_stride(shared));
    image_views.views.emplace(id, view);
    return view;
  }

  // Builds the path of tags [begin, end) with data from `pd` on, in the current matrix.
  void build_path(std::size_t begin, std::size_t end, std::size_t pd) {
    cairo_new_path(cr);
    auto f = [&](std::size_t i) { return double(word_f(enc.path_data[i])); };
    for (std::size_t i = begin; i < end; ++i) {
      switch (PathTag(enc.path_tags[i])) {
      case PathTag::MoveTo:
        cairo_move_to(cr, f(pd), f(pd + 1));
        pd += 2;
        break;
      case PathTag::LineTo:
        cairo_line_to(cr, f(pd), f(pd + 1));
        pd += 2;
        break;
      case PathTag::QuadTo: {
        double x0, y0;
        if (cairo_has_current_point(cr))
          cairo_get_current_point(cr, &x0, &y0);
        else {
          x0 = f(pd);
          y0 = f(pd + 1);
        }
        double cx = f(pd), cy = f(pd + 1), x = f(pd + 2), y = f(pd + 3);
        cairo_curve_to(cr, x0 + 2.0 / 3 * (cx - x0), y0 + 2.0 / 3 * (cy - y0),
                       x + 2.0 / 3 * (cx - x), y + 2.0 / 3 * (cy - y), x, y);
        pd += 4;
        break;
      }
      case PathTag::CubicTo:
        cairo_curve_to(cr, f(pd), f(pd + 1), f(pd + 2), f(pd + 3), f(pd + 4), f(pd + 5));
        pd += 6;
        break;
      case PathTag::Close:
        cairo_close_path(cr);
        break;
      default:
        break;
      }
    }
  }

  void apply_style(const Style& s) {
    cairo_set_fill_rule(cr, s.fill_rule() == Fill::EvenOdd ? CAIRO_FILL_RULE_EVEN_ODD
                                                           : CAIRO_FILL_RULE_WINDING);
    if (!s.is_stroke())
      return;
    cairo_set_line_width(cr, word_f(s.line_width));
    switch (Join((s.flags >> 2) & 3)) {
    case Join::Bevel:
      cairo_set_line_join(cr, CAIRO_LINE_JOIN_BEVEL);
      break;
    case Join::Miter:
      cairo_set_line_join(cr, CAIRO_LINE_JOIN_MITER);
      break;
    case Join::Round:
      cairo_set_line_join(cr, CAIRO_LINE_JOIN_ROUND);
      break;
    }
    switch (Cap((s.flags >> 4) & 3)) {
    case Cap::Butt:
      cairo_set_line_cap(cr, CAIRO_LINE_CAP_BUTT);
      break;
    case Cap::Square:
      cairo_set_line_cap(cr, CAIRO_LINE_CAP_SQUARE);
      break;
    case Cap::Round:
      cairo_set_line_cap(cr, CAIRO_LINE_CAP_ROUND);
      break;
    }
    cairo_set_miter_limit(cr, (s.flags >> 16) / 64.0);
  }

  const Patch* patch_at(std::size_t& next_patch, std::uint32_t dd_offset) const {
    return detail::patch_at(enc, next_patch, dd_offset);
  }

  // Sets the source for a brush. `ctm` is the current matrix (user space). Returns the
  // paint alpha to apply separately (images), or a negative value when nothing is drawn.
  double set_brush(DrawTag tag, const std::uint32_t* dd, std::uint32_t dd_offset, const Affine& ctm,
                   std::size_t& next_patch, const geom::Rect& device_box) {
    if (tag == DrawTag::Color) {
      cairo_set_source_rgba(cr, word_f(dd[0]), word_f(dd[1]), word_f(dd[2]), word_f(dd[3]));
      return 1;
    }
    const Patch* patch = patch_at(next_patch, dd_offset);
    if (!patch)
      return -1;
    std::uint32_t bt = *brush_transform_offset(tag);
    Affine brush{word_f(dd[bt]),     word_f(dd[bt + 1]), word_f(dd[bt + 2]),
                 word_f(dd[bt + 3]), word_f(dd[bt + 4]), word_f(dd[bt + 5])};
    if (brush.determinant() == 0)
      return -1;
    // Pattern matrices map user space to pattern space.
    cairo_matrix_t pm = to_cairo(brush.inverse() * ctm);
    cairo_pattern_t* pat = nullptr;
    if (tag == DrawTag::Image) {
      cairo_surface_t* s = image_view(patch->image);
      if (!s)
        return -1;
      pat = cairo_pattern_create_for_surface(s);
      auto q = ImageQuality(dd[1] & 0xff);
      cairo_pattern_set_filter(pat, q == ImageQuality::Low      ? CAIRO_FILTER_NEAREST
                                    : q == ImageQuality::Medium ? CAIRO_FILTER_BILINEAR
                                                                : CAIRO_FILTER_GOOD);
      cairo_pattern_set_extend(pat, to_cairo(Extend((dd[1] >> 8) & 0xff)));
      cairo_pattern_set_matrix(pat, &pm);
      cairo_set_source(cr, pat);
      cairo_pattern_destroy(pat);
      return word_f(dd[2]);
    }
    const ColorStop* stops = enc.resources.color_stops.data() + patch->stops_start;
    std::size_t n = patch->stops_end - patch->stops_start;
    if (tag == DrawTag::SweepGradient)
      return set_sweep(dd, brush, ctm, stops, n, patch->extend, device_box);
    if (tag == DrawTag::LinearGradient)
      pat = cairo_pattern_create_linear(word_f(dd[2]), word_f(dd[3]), word_f(dd[4]), word_f(dd[5]));
    else
      pat =
          cairo_pattern_create_radial(word_f(dd[2]), word_f(dd[3]), std::max(0.0f, word_f(dd[4])),
                                      word_f(dd[5]), word_f(dd[6]), std::max(0.0f, word_f(dd[7])));
    for (std::size_t i = 0; i < n; ++i)
      cairo_pattern_add_color_stop_rgba(pat, stops[i].offset, stops[i].color.r, stops[i].color.g,
                                        stops[i].color.b, stops[i].color.a);
    cairo_pattern_set_extend(pat, to_cairo(patch->extend));
    cairo_pattern_set_matrix(pat, &pm);
    cairo_set_source(cr, pat);
    cairo_pattern_destroy(pat);
    return 1;
  }

  // Cairo has no sweep gradient: paint one into an image over the shape's device box.
  double set_sweep(const std::uint32_t* dd, const Affine& brush, const Affine& ctm,
                   const ColorStop* stops, std::size_t n, Extend extend, const geom::Rect& box) {
    // A NaN edge counts as the low end, so a box with one has no pixels. Only the band's rows
    // and two beyond each edge (what the filter reads at a fractional offset) are painted;
    // every pixel is worked out in the image's coordinates.
    auto pixel = [](double v, int lo, int hi) {
      return v > lo ? static_cast<int>(std::min(v, double(hi))) : lo;
    };
    const int rows_lo = std::max(0, int(top) - 2), rows_hi = std::min(int(height), int(bottom) + 2);
    int x0 = pixel(std::floor(box.x0), 0, int(width));
    int y0 = pixel(std::floor(box.y0), rows_lo, rows_hi);
    int x1 = pixel(std::ceil(box.x1), 0, int(width));
    int y1 = pixel(std::ceil(box.y1), rows_lo, rows_hi);
    if (x1 <= x0 || y1 <= y0)
      return -1;
    std::uint32_t lut[256];
    for (int i = 0; i < 256; ++i)
      lut[i] = premul_argb(stop_color(stops, n, i / 255.0f));
    cairo_surface_t* img = cairo_image_surface_create(CAIRO_FORMAT_ARGB32, x1 - x0, y1 - y0);
    cairo_surface_flush(img);
    auto* data = cairo_image_surface_get_data(img);
    int stride = cairo_image_surface_get_stride(img);
    Affine inv = brush.inverse();
    double cx = word_f(dd[2]), cy = word_f(dd[3]);
    double a0 = word_f(dd[4]), a1 = word_f(dd[5]);
    double span = a1 - a0;
    for (int y = y0; y < y1; ++y) {
      auto row = reinterpret_cast<std::uint32_t*>(data + std::size_t(y - y0) * stride);
      for (int x = x0; x < x1; ++x) {
        geom::Point p = inv.apply({x + 0.5, y + 0.5});
        double ang = std::atan2(p.y - cy, p.x - cx) * 180.0 / std::numbers::pi;
        if (ang < 0)
          ang += 360;
        double t = span != 0 ? (ang - a0) / span : 0;
        switch (extend) {
        case Extend::Pad:
          t = std::clamp(t, 0.0, 1.0);
          break;
        case Extend::Repeat:
          t -= std::floor(t);
          break;
        case Extend::Reflect: {
          t = std::fmod(std::abs(t), 2.0);
          if (t > 1)
            t = 2 - t;
          break;
        }
        }
        // NaN (a NaN centre or angle, or a brush with no inverse) leaves the pixel clear.
        if (std::isnan(t))
          row[x - x0] = 0;
        else
          row[x - x0] = lut[static_cast<int>(std::clamp(t, 0.0, 1.0) * 255 + 0.5)];
      }
    }
    cairo_surface_mark_dirty(img);
    cairo_pattern_t* pat = cairo_pattern_create_for_surface(img);
    cairo_matrix_t pm = to_cairo(Affine::translate(-x0, -y0) * ctm);
    cairo_pattern_set_matrix(pat, &pm);
    cairo_set_source(cr, pat);
    cairo_pattern_destroy(pat);
    cairo_surface_destroy(img);
    return 1;
  }

  // ---- layers ------------------------------------------------------------------------

  void begin_clip(const std::uint32_t* dd) {
    cairo_clip(cr);
    std::uint32_t blend = dd[0];
    float alpha = word_f(dd[1]);
    if (blend == kLuminanceMaskBlend) {
      cairo_push_group(cr);
      layers.push_back({LayerKind::LuminanceMask, blend, alpha});
    } else if (Mix(blend >> 8) == Mix::Clip && Compose(blend & 0xff) == Compose::SrcOver &&
               alpha >= 1) {
      layers.push_back({LayerKind::ClipOnly, blend, alpha});
    } else {
      cairo_push_group(cr);
      layers.push_back({LayerKind::Group, blend, alpha});
    }
  }

  void end_clip() {
    if (layers.empty())
      return;
    OpenLayer layer = layers.back();
    layers.pop_back();
    if (layer.kind == LayerKind::Group) {
      cairo_pop_group_to_source(cr);
      cairo_set_operator(cr, to_operator(layer.blend));
      cairo_paint_with_alpha(cr, std::clamp(layer.alpha, 0.0f, 1.0f));
    } else if (layer.kind == LayerKind::LuminanceMask) {
      apply_luminance_mask(layer.alpha);
    }
    cairo_restore(cr);
  }

  // What is beneath the layer is multiplied, inside the clip, by the layer's luminance.
  void apply_luminance_mask(float alpha) {
    cairo_pattern_t* group = cairo_pop_group(cr);
    cairo_surface_t* gs = nullptr;
    if (cairo_pattern_get_surface(group, &gs) != CAIRO_STATUS_SUCCESS) {
      cairo_pattern_destroy(group);
      return;
    }
    cairo_surface_t* img = cairo_surface_map_to_image(gs, nullptr);
    int w = cairo_image_surface_get_width(img), h = cairo_image_surface_get_height(img);
    cairo_surface_t* mask = cairo_image_surface_create(CAIRO_FORMAT_A8, w, h);
    cairo_surface_flush(mask);
    detail::luminance_to_a8(cairo_image_surface_get_data(img), cairo_image_surface_get_stride(img),
                            cairo_image_surface_get_data(mask),
                            cairo_image_surface_get_stride(mask), w, h, alpha);
    cairo_surface_mark_dirty(mask);
    cairo_surface_unmap_image(gs, img);
    double dx = 0, dy = 0;
    cairo_surface_get_device_offset(gs, &dx, &dy);
    cairo_surface_set_device_offset(mask, dx, dy);
    cairo_pattern_t* mp = cairo_pattern_create_for_surface(mask);
    cairo_matrix_t m;
    cairo_pattern_get_matrix(group, &m);
    cairo_pattern_set_matrix(mp, &m);
    cairo_set_source_rgba(cr, 0, 0, 0, 1);
    cairo_set_operator(cr, CAIRO_OPERATOR_DEST_IN);
    cairo_mask(cr, mp);
    cairo_pattern_destroy(mp);
    cairo_surface_destroy(mask);
    cairo_pattern_destroy(group);
  }

  // ---- blurred rounded rectangles ----------------------------------------------------

  void blurred_rrect(const Affine& t, const std::uint32_t* dd) {
    Color color{word_f(dd[0]), word_f(dd[1]), word_f(dd[2]), word_f(dd[3])};
    geom::Rect r{word_f(dd[4]), word_f(dd[5]), word_f(dd[6]), word_f(dd[7])};
    double radius = word_f(dd[8]), sd = word_f(dd[9]);
    double s = t.scale_factor();
    if (!(s > 0) || r.is_empty() || color.a <= 0)
      return;
    // An infinite deviation spreads the colour to nothing; NaN draws nothing either.
    if (!std::isfinite(sd) || !std::isfinite(r.x0) || !std::isfinite(r.y0) ||
        !std::isfinite(r.x1) || !std::isfinite(r.y1))
      return;
    if (std::isnan(radius))
      radius = 0;
    geom::Rect bounds = r.inflate(3 * sd + 1, 3 * sd + 1);
    s = detail::shadow_mask_scale(t, bounds);
    geom::Rect dev = geom::transform_rect_bbox(t, bounds);
    if (dev.x1 < 0 || dev.y1 < top || dev.x0 > width || dev.y0 > bottom)
      return;
    int w = std::max(1, int(std::ceil(bounds.width() * s)));
    int h = std::max(1, int(std::ceil(bounds.height() * s)));
    cairo_surface_t* mask = cairo_image_surface_create(CAIRO_FORMAT_A8, w, h);
    {
      cairo_t* mc = cairo_create(mask);
      cairo_scale(mc, s, s);
      cairo_translate(mc, -bounds.x0, -bounds.y0);
      auto rr = geom::RoundedRect::from_rect(r, radius);
      geom::BezPath p;
      p.append_rounded_rect(rr);
      for (const auto& el : p.elements()) {
        switch (el.verb) {
        case geom::PathVerb::MoveTo:
          cairo_move_to(mc, el.p[0].x, el.p[0].y);
          break;
        case geom::PathVerb::LineTo:
          cairo_line_to(mc, el.p[0].x, el.p[0].y);
          break;
        case geom::PathVerb::CurveTo:
          cairo_curve_to(mc, el.p[0].x, el.p[0].y, el.p[1].x, el.p[1].y, el.p[2].x, el.p[2].y);
          break;
        case geom::PathVerb::ClosePath:
          cairo_close_path(mc);
          break;
        default:
          break;
        }
      }
      cairo_set_source_rgba(mc, 0, 0, 0, 1);
      cairo_fill(mc);
      cairo_destroy(mc);
    }
    cairo_surface_flush(mask);
    detail::blur_a8(cairo_image_surface_get_data(mask), w, h, cairo_image_surface_get_stride(mask),
                    sd * s);
    cairo_surface_mark_dirty(mask);
    cairo_save(cr);
    cairo_matrix_t m = to_cairo(t * Affine::translate(bounds.x0, bounds.y0) * Affine::scale(1 / s));
    cairo_set_matrix(cr, &m);
    cairo_set_source_rgba(cr, color.r, color.g, color.b, color.a);
    cairo_mask_surface(cr, mask, 0, 0);
    cairo_restore(cr);
    cairo_surface_destroy(mask);
  }

  // ---- glyphs ------------------------------------------------------------------------

  // Counts a run Cairo drew with a font other than the leased one, which the cache does not
  // keep from another thread's reach.
  void check_font(cairo_scaled_font_t* leased) {
    if (cairo_status(cr) == CAIRO_STATUS_SUCCESS && cairo_get_scaled_font(cr) != leased)
      detail::note_glyph_run_drawn_without_lease();
  }

  void glyph_run(const GlyphRun& run, DrawTag tag, const std::uint32_t* dd, std::uint32_t dd_offset,
                 const Affine& t, std::size_t& next_patch) {
    const std::span<const Glyph> run_glyphs = detail::drawn_glyphs(enc, run);
    if (run_glyphs.empty())
      return;
    cairo_font_face_t* face = detail::font_face_for(run.font);
    if (!face)
      return;
    const Affine fm = detail::run_font_matrix(run);
    if (!maps_onto_plane(fm))
      return;
    const cairo_matrix_t cfm = to_cairo(fm);
    cairo_set_font_face(cr, face);
    cairo_set_font_options(cr, detail::glyph_font_options());
    cairo_set_font_matrix(cr, &cfm);
    cairo_scaled_font_t* leased = fonts.lease_for(cr, face, cfm, detail::glyph_font_options());
    const std::vector<cairo_glyph_t> glyphs = detail::cairo_glyphs(run_glyphs);
    const int n = int(glyphs.size());
    cairo_new_path(cr);
    bool solid_fill = tag == DrawTag::Color && !run.style.is_stroke();
    if (solid_fill) {
      cairo_set_source_rgba(cr, word_f(dd[0]), word_f(dd[1]), word_f(dd[2]), word_f(dd[3]));
      cairo_show_glyphs(cr, glyphs.data(), n);
      check_font(leased);
      return;
    }
    cairo_glyph_path(cr, glyphs.data(), n);
    check_font(leased);
    double x0, y0, x1, y1;
    cairo_path_extents(cr, &x0, &y0, &x1, &y1);
    geom::Rect box = geom::transform_rect_bbox(t, {x0, y0, x1, y1});
    double alpha = set_brush(tag, dd, dd_offset, t, next_patch, box);
    if (alpha < 0) {
      cairo_new_path(cr);
      return;
    }
    apply_style(run.style);
    if (run.style.is_stroke())
      cairo_stroke(cr);
    else if (alpha >= 1)
      cairo_fill(cr);
    else {
      cairo_save(cr);
      cairo_clip(cr);
      cairo_paint_with_alpha(cr, alpha);
      cairo_restore(cr);
    }
  }

  // ---- the replay loop ---------------------------------------------------------------

  // Whether what the step draws may reach the band's rows.
  bool reaches_band(const detail::DrawStep& step) const {
    const geom::Rect& box = reach[step.draw_index];
    return !box.is_empty() && box.y0 < bottom && box.y1 > top;
  }

  void run() {
    std::size_t gi = 0, next_patch = 0;
    // A band leaves out what cannot reach its rows (Cairo would cut it away at some cost),
    // and a layer that cannot, up to its EndClip: `left_out_layers` deep.
    const bool band = !reach.empty();
    int left_out_layers = 0;
    detail::walk_draw_steps(enc, [&](const detail::DrawStep& step) {
      if (left_out_layers > 0) {
        if (step.tag == DrawTag::BeginClip && !step.glyphs)
          ++left_out_layers;
        else if (step.tag == DrawTag::EndClip)
          --left_out_layers;
        skip(step.tag, step.glyphs, gi);
        return;
      }
      const bool drawn = detail::is_redrawn(step, redraw);
      if (drawn && band && step.tag != DrawTag::EndClip && !reaches_band(step)) {
        if (step.tag == DrawTag::BeginClip && !step.glyphs)
          left_out_layers = 1;
        skip(step.tag, step.glyphs, gi);
        return;
      }
      const Affine t =
          step.transform >= 0 ? enc.transforms[std::size_t(step.transform)].to_affine() : Affine{};
      const Style style = step.style >= 0 ? enc.styles[std::size_t(step.style)] : Style{};
      if (drawn)
        draw(step.tag, enc.draw_data.data() + step.draw_data, step.draw_data, t, style,
             step.path_begin, step.path_end, step.path_data_begin, step.glyphs, gi, next_patch);
      else
        skip(step.tag, step.glyphs, gi);
    });
    while (!layers.empty())
      end_clip();
  }

  // An object left out of a redraw: the glyph-run count moves on as draw() would move it.
  void skip(DrawTag tag, bool glyphs, std::size_t& gi) {
    if (tag != DrawTag::EndClip && glyphs)
      ++gi;
  }

  void draw(DrawTag tag, const std::uint32_t* dd, std::uint32_t dd_offset, const Affine& t,
            const Style& style, std::size_t path_begin, std::size_t path_end, std::size_t pd,
            bool glyphs, std::size_t& gi, std::size_t& next_patch) {
    cairo_matrix_t m = to_cairo(t);
    if (tag == DrawTag::EndClip) {
      end_clip();
      return;
    }
    const bool shows = maps_onto_plane(t);
    if (glyphs) {
      if (shows && gi < enc.resources.glyph_runs.size()) {
        cairo_save(cr);
        cairo_set_matrix(cr, &m);
        glyph_run(enc.resources.glyph_runs[gi], tag, dd, dd_offset, t, next_patch);
        cairo_restore(cr);
      }
      ++gi;
      return;
    }
    if (tag == DrawTag::BeginClip) {
      cairo_save(cr);
      if (shows) {
        cairo_set_matrix(cr, &m);
        apply_style(Style::fill(style.fill_rule()));
        build_path(path_begin, path_end, pd);
      } else {
        cairo_new_path(cr); // clips everything away: the layer shows nothing
      }
      begin_clip(dd);
      return;
    }
    if (!shows)
      return;
    if (tag == DrawTag::BlurredRoundedRect) {
      blurred_rrect(t, dd);
      return;
    }
    cairo_save(cr);
    cairo_set_matrix(cr, &m);
    apply_style(style);
    build_path(path_begin, path_end, pd);
    geom::Rect box{0, 0, double(width), double(height)};
    if (tag == DrawTag::SweepGradient) {
      double x0, y0, x1, y1;
      if (style.is_stroke())
        cairo_stroke_extents(cr, &x0, &y0, &x1, &y1);
      else
        cairo_fill_extents(cr, &x0, &y0, &x1, &y1);
      box = geom::transform_rect_bbox(t, {x0, y0, x1, y1});
    }
    double alpha = set_brush(tag, dd, dd_offset, t, next_patch, box);
    if (alpha >= 0) {
      if (style.is_stroke()) {
        if (alpha >= 1)
          cairo_stroke(cr);
        else {
          cairo_push_group(cr);
          cairo_stroke(cr);
          cairo_pop_group_to_source(cr);
          cairo_paint_with_alpha(cr, alpha);
        }
      } else if (alpha >= 1) {
        cairo_fill(cr);
      } else {
        cairo_clip(cr);
        cairo_paint_with_alpha(cr, alpha);
      }
    }
    cairo_new_path(cr);
    cairo_restore(cr);
  }
};

} // namespace

std::uint32_t RasterImage::rgba_at(std::uint32_t x, std::uint32_t y) const {
  std::uint32_t p = reinterpret_cast<const std::uint32_t*>(pixels + std::size_t(y) * stride)[x];
  std::uint32_t a = p >> 24;
  auto un = [&](std::uint32_t c) { return a == 0 ? 0u : std::min(255u, (c * 255 + a / 2) / a); };
  return (un((p >> 16) & 0xff) << 24) | (un((p >> 8) & 0xff) << 16) | (un(p & 0xff) << 8) | a;
}

CairoRasterizer::CairoRasterizer() : CairoRasterizer(detail::band_capacity()) {}
CairoRasterizer::CairoRasterizer(std::size_t most_bands) : m_state(std::make_unique<State>()) {
  m_state->most_bands = std::max<std::size_t>(1, most_bands);
  // Off the first frame: making the threads takes a millisecond on a loaded machine.
  if (m_state->most_bands > 1)
    detail::prepare_band_threads();
}
CairoRasterizer::~CairoRasterizer() = default;
CairoRasterizer::CairoRasterizer(CairoRasterizer&&) noexcept = default;
CairoRasterizer& CairoRasterizer::operator=(CairoRasterizer&&) noexcept = default;

namespace {

// ---- bands ---------------------------------------------------------------------------

// Fewer objects than this cost less than handing bands to other threads: measured in the
// program, an overlay of 33 icons took 0.4 ms in one band and 2.5 ms in four.
constexpr std::size_t kLeastObjectsInBands = 128;

// Converts (or keeps) the images of the objects a replay draws and marks them used in this
// frame, with those of the objects it leaves out that are already converted: only images the
// scene no longer holds are let go. Returns whether the drawn objects are worth drawing in
// bands and come out the same in them.
bool prepare_frame(CairoRasterizer::State& st, const Encoding& enc,
                   std::span<const std::uint8_t> redraw) {
  std::size_t next_patch = 0, drawn_objects = 0;
  bool exact_in_bands = true;
  detail::walk_draw_steps(enc, [&](const detail::DrawStep& step) {
    const bool drawn = detail::is_redrawn(step, redraw);
    drawn_objects += drawn ? 1 : 0;
    if (drawn && exact_in_bands && detail::band_sensitive(step, enc))
      exact_in_bands = false;
    if (step.tag != DrawTag::Image)
      return;
    const Patch* patch = detail::patch_at(enc, next_patch, step.draw_data);
    if (!patch)
      return;
    if (drawn)
      (void)st.image_surface(patch->image);
    else if (auto it = st.images.find(patch->image.data.id()); it != st.images.end())
      it->second.last_used = st.frame;
  });
  return exact_in_bands && drawn_objects >= kLeastObjectsInBands;
}

// Replays the scene into the rows [top, bottom) of `surface`: a surface over those rows of its
// pixels, moved up by `top` with a device offset, so the band's pixels are those of a replay
// of the whole image.
cairo_status_t replay_band(const CairoRasterizer::State& st, cairo_surface_t* surface,
                           const Encoding& enc, const RenderParams& params,
                           std::span<const geom::PixelBox> boxes,
                           std::span<const std::uint8_t> redraw, std::span<const geom::Rect> reach,
                           detail::BandRows rows) {
  const bool whole = rows.top == 0 && rows.bottom == params.height;
  cairo_surface_t* band = surface;
  if (!whole) {
    const int stride = cairo_image_surface_get_stride(surface);
    band = cairo_image_surface_create_for_data(
        cairo_image_surface_get_data(surface) + std::size_t(rows.top) * std::size_t(stride),
        CAIRO_FORMAT_ARGB32, int(params.width), int(rows.bottom - rows.top), stride);
    cairo_surface_set_device_offset(band, 0, -double(rows.top));
  }
  BandFonts fonts; // outlives the context, which holds the fonts it drew with
  cairo_t* cr = cairo_create(band);
  cairo_set_operator(cr, CAIRO_OPERATOR_SOURCE);
  const Color& b = params.base_color;
  cairo_set_source_rgba(cr, b.r, b.g, b.b, b.a);
  if (boxes.empty()) {
    cairo_paint(cr);
  } else {
    for (const geom::PixelBox& box : boxes)
      cairo_rectangle(cr, box.x, box.y, box.width, box.height);
    cairo_fill(cr);
  }
  cairo_set_operator(cr, CAIRO_OPERATOR_OVER);
  Replay{cr, &st, fonts, enc, params.width, params.height, rows.top, rows.bottom, redraw, reach}
      .run();
  cairo_status_t status = cairo_status(cr);
  cairo_destroy(cr);
  if (!whole) {
    cairo_surface_flush(band);
    cairo_surface_destroy(band);
  }
  return status;
}

// Replays the scene onto `surface` over the base colour: everywhere, or only the marked
// objects over the base colour inside the boxes (and then only in the bands a box meets).
cairo_status_t replay(CairoRasterizer::State& st, cairo_surface_t* surface, const Scene& scene,
                      const RenderParams& params, std::span<const geom::PixelBox> boxes,
                      std::span<const std::uint8_t> redraw) {
  ++st.frame;
  const Encoding& enc = scene.encoding();
  const bool in_bands = prepare_frame(st, enc, redraw);
  std::vector<detail::BandRows> bands =
      detail::bands_of(params.height, in_bands ? st.most_bands : 1);
  std::erase_if(bands, [&](detail::BandRows rows) { return !detail::band_meets(rows, boxes); });
  std::vector<cairo_status_t> status(bands.size(), CAIRO_STATUS_SUCCESS);
  const bool split = std::ranges::any_of(
      bands, [&](detail::BandRows rows) { return rows.top > 0 || rows.bottom < params.height; });
  const std::vector<geom::Rect> reach =
      split ? detail::layers_reach(enc, redraw) : std::vector<geom::Rect>{};
  cairo_surface_flush(surface);
  detail::draw_bands(bands.size(), [&](std::size_t i) {
    status[i] = replay_band(st, surface, enc, params, boxes, redraw, reach, bands[i]);
  });
  cairo_surface_flush(surface);
  cairo_surface_mark_dirty(surface);
  st.evict_unused();
  for (cairo_status_t s : status)
    if (s != CAIRO_STATUS_SUCCESS)
      return s;
  return CAIRO_STATUS_SUCCESS;
}

std::expected<RasterImage, RasterizeError> image_of(cairo_surface_t* s, cairo_status_t status) {
  if (status != CAIRO_STATUS_SUCCESS)
    return std::unexpected(RasterizeError{cairo_status_to_string(status)});
  return RasterImage{cairo_image_surface_get_data(s),
                     std::uint32_t(cairo_image_surface_get_width(s)),
                     std::uint32_t(cairo_image_surface_get_height(s)),
                     std::uint32_t(cairo_image_surface_get_stride(s))};
}

// An ARGB image surface of the size, made anew when `s` has another size.
std::expected<cairo_surface_t*, RasterizeError> surface_of_size(cairo_surface_t* s, std::uint32_t w,
                                                                std::uint32_t h) {
  if (s && std::uint32_t(cairo_image_surface_get_width(s)) == w &&
      std::uint32_t(cairo_image_surface_get_height(s)) == h)
    return s;
  if (s)
    cairo_surface_destroy(s);
  s = cairo_image_surface_create(CAIRO_FORMAT_ARGB32, int(w), int(h));
  if (cairo_surface_status(s) != CAIRO_STATUS_SUCCESS) {
    std::string msg = cairo_status_to_string(cairo_surface_status(s));
    cairo_surface_destroy(s);
    return std::unexpected(RasterizeError{msg});
  }
  return s;
}

} // namespace

std::expected<RasterImage, RasterizeError> CairoRasterizer::render(const Scene& scene,
                                                                   const RenderParams& params) {
  State& st = *m_state;
  if (params.width == 0 || params.height == 0 || params.width > 32767 || params.height > 32767)
    return std::unexpected(RasterizeError{"image size " + std::to_string(params.width) + "x" +
                                          std::to_string(params.height) + " out of range"});
  auto target = surface_of_size(st.target, params.width, params.height);
  st.target = target ? *target : nullptr;
  if (!target)
    return std::unexpected(target.error());
  st.width = params.width;
  st.height = params.height;
  return image_of(st.target, replay(st, st.target, scene, params, {}, {}));
}

std::expected<RasterImage, RasterizeError>
CairoRasterizer::render_within(const Scene& scene, const RenderParams& params,
                               std::span<const geom::PixelBox> boxes,
                               std::span<const std::uint8_t> redraw) {
  State& st = *m_state;
  if (!st.target || st.width != params.width || st.height != params.height)
    return std::unexpected(RasterizeError{"no earlier image of " + std::to_string(params.width) +
                                          "x" + std::to_string(params.height) + " to draw into"});
  for (const geom::PixelBox& b : boxes)
    if (std::uint64_t{b.x} + b.width > st.width || std::uint64_t{b.y} + b.height > st.height)
      return std::unexpected(RasterizeError{"box outside the image"});
  if (boxes.empty())
    return image_of(st.target, CAIRO_STATUS_SUCCESS);
  auto scratch = surface_of_size(st.scratch, params.width, params.height);
  st.scratch = scratch ? *scratch : nullptr;
  if (!scratch)
    return std::unexpected(scratch.error());
  // An empty mask would mean every object.
  static const std::uint8_t kNone = 0;
  const auto mask = redraw.empty() ? std::span<const std::uint8_t>(&kNone, 1) : redraw;
  if (auto status = replay(st, st.scratch, scene, params, boxes, mask);
      status != CAIRO_STATUS_SUCCESS)
    return image_of(st.target, status);
  const std::uint8_t* from = cairo_image_surface_get_data(st.scratch);
  std::uint8_t* to = cairo_image_surface_get_data(st.target);
  const auto stride = std::size_t(cairo_image_surface_get_stride(st.target));
  for (const geom::PixelBox& b : boxes)
    for (std::uint32_t y = b.y; y < b.y + b.height; ++y)
      std::memcpy(to + y * stride + std::size_t(b.x) * 4, from + y * stride + std::size_t(b.x) * 4,
                  std::size_t(b.width) * 4);
  cairo_surface_mark_dirty(st.target);
  return image_of(st.target, CAIRO_STATUS_SUCCESS);
}

void CairoRasterizer::mark_image_dirty(std::uint64_t image_id) {
  auto it = m_state->images.find(image_id);
  if (it == m_state->images.end())
    return;
  cairo_surface_destroy(it->second.surface);
  m_state->images.erase(it);
}

std::size_t CairoRasterizer::cached_images() const {
  return m_state->images.size();
}

} // namespace platform::vector
