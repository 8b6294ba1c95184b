// Mask layers: the luminance or alpha mask that closes a masked node's content layer.

#include <algorithm>
#include <cmath>

#include "tavok_compositor/render/pintado.h"

namespace tavok_compositor::render::pintado {

namespace geom = platform::geom;
namespace vec = platform::vector;
using geom::Affine;

namespace {

// Caps the tile starts on each axis, so a tiny tile over a large area still ends.
constexpr std::size_t kMaxTileStarts = 4096;

// R shrunk by insets, never past its own first corner.
geom::Rect inset_rect(const geom::Rect& r, const std::optional<Insets>& insets) {
  if (!insets) return r;
  const double x0 = r.x0 + insets->left, y0 = r.y0 + insets->top;
  return {x0, y0, std::max(r.x1 - insets->right, x0), std::max(r.y1 - insets->bottom, y0)};
}

// Normal mixing with the given compositing operator.
vec::BlendMode compose(vec::Compose c) { return {vec::Mix::Normal, c}; }

// Tile starts along one axis. With repeat, the first start is the last one at or before the
// area's edge, found in one step: stepping back tile by tile never ends for a far position.
std::vector<double> starts(double position, double tile, double area, bool repeat) {
  if (!std::isfinite(position)) return {};
  if (!repeat) return {position};
  double p = std::fmod(position, tile);
  if (p > 0) p -= tile;
  std::vector<double> out;
  for (; p < area && out.size() < kMaxTileStarts; p += tile) out.push_back(p);
  return out;
}

// Kind 1 is pixels and kind 2 is a percentage of the free space; other kinds give 0. With area
// 200, tile 50 and 50%, the start is 75, which centres the tile.
double position(std::uint32_t kind, float value, double free_space) {
  switch (kind) {
  case 1: return value;
  case 2: return value * free_space / 100.0;
  default: return 0;
  }
}

}  // namespace

void draw_mask_layer(Scene& scene, const Image& image, const geom::Rect& area,
                     const Affine& transform, const std::optional<MaskPlacement>& placement) {
  // Image sizes are floored at 1 so the scale divisions below never divide by zero.
  const double c = std::max<double>(image.width, 1), e = std::max<double>(image.height, 1);
  const double aw = area.width(), ah = area.height();
  // Without a placement, the image stretches over the whole area.
  if (!placement) {
    scene.draw_image(image, transform * Affine::translate(area.x0, area.y0) *
                                Affine::scale(aw / c, ah / e));
    return;
  }
  const MaskPlacement& p = *placement;
  double tw = c, th = e;
  switch (p.size_kind) {
  case 3: break;  // natural size
  // Kind 4 takes the larger scale and kind 5 the smaller. Example: area 200×100 and image 50×50
  // give scales 4 and 2, so kind 4 gives a 200×200 tile and kind 5 a 100×100 one.
  case 4:
  case 5: {
    const double s = p.size_kind == 4 ? std::max(aw / c, ah / e) : std::min(aw / c, ah / e);
    tw = s * c;
    th = s * e;
    break;
  }
  default: {
    std::optional<double> w, h;
    if (p.size_kind == 1) w = p.size_width;
    if (p.size_kind == 2) w = p.size_width * aw / 100.0;
    if (p.size_height_kind == 1) h = p.size_height;
    if (p.size_height_kind == 2) h = p.size_height * ah / 100.0;
    // An explicit side missing its partner takes the image's aspect ratio. With neither side set,
    // the natural size stays.
    if (w && h) {
      tw = *w;
      th = *h;
    } else if (w) {
      tw = *w;
      th = tw * e / c;
    } else if (h) {
      th = *h;
      tw = th * c / e;
    }
    break;
  }
  }
  // Tiles of 0.5 px or less, or with NaN sizes, draw nothing.
  if (!(tw > 0.5) || !(th > 0.5)) return;
  const double px = position(p.position_x_kind, p.position_x, aw - tw);
  const double py = position(p.position_y_kind, p.position_y, ah - th);
  const std::vector<double> xs = starts(px, tw, aw, p.repeat_x);
  const std::vector<double> ys = starts(py, th, ah, p.repeat_y);
  for (double x : xs) {
    for (double y : ys) {
      scene.draw_image(image, transform * Affine::translate(area.x0 + x, area.y0 + y) *
                                  Affine::scale(tw / c, th / e));
    }
  }
}

// The pushes must balance the pops. The outer mask layer is opened first and popped last, so
// everything drawn between shapes the content layer below it.
void paint_mask_close(Scene& scene, const Image& first, std::span<const MaskLayer> layers,
                      const geom::Rect& r, const Affine& transform,
                      const std::optional<MaskPlacement>& placement) {
  // 1-2.
  const geom::Rect clip = placement ? inset_rect(r, placement->layer_clip) : r;
  const geom::Rect area = placement ? inset_rect(r, placement->mask_area) : r;
  // 3.
  if (placement && placement->alpha_mode) {
    scene.push_layer(compose(vec::Compose::DestIn), 1, transform, clip);
  } else {
    scene.push_luminance_mask_layer(1, transform, clip);
  }
  // 4.
  draw_mask_layer(scene, first, area, transform, placement);
  // 5.
  for (const MaskLayer& layer : layers) {
    // Added layers draw straight into the mask layer.
    if (layer.compose == MaskCompose::Add) {
      draw_mask_layer(scene, layer.image, area, transform, placement);
      continue;
    }
    // Subtract maps to DestOut and Intersect to SrcIn; any other non-Add value maps to Xor. Each
    // applies to what the earlier layers drew, inside its own layer.
    const vec::Compose mode = layer.compose == MaskCompose::Subtract    ? vec::Compose::DestOut
                              : layer.compose == MaskCompose::Intersect ? vec::Compose::SrcIn
                                                                        : vec::Compose::Xor;
    scene.push_layer(compose(mode), 1, transform, clip);
    draw_mask_layer(scene, layer.image, area, transform, placement);
    scene.pop_layer();
  }
  // 6.
  scene.pop_layer();
}

}  // namespace tavok_compositor::render::pintado
