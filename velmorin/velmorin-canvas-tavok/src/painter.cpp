// Painting a plan: 1. the plan offset and colour quantisation; 2. the depth merge shared by
// both paths; 3. GPU triangles; 4. vector paths, sprites and glyphs; 5. the GPU and over
// painters.

#include "velmorin_canvas_tavok/painter.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <mutex>
#include <string>
#include <variant>

#include "depth_merge.h"
#include "platform/geom/path.h"
#include "platform/gpu/adapter_type.h"
#include "tavok_raster/gpu_composite.h"
#include "velmorin_canvas_tavok/picture.h"
#include "tavok_text/draw.h"

namespace velmorin_canvas_tavok {

using platform::geom::Affine;
using platform::geom::BezPath;
using platform::geom::Color;
using platform::geom::Point;
using platform::vector::Fill;
using velmorin_render_plan::Polygon;
using velmorin_render_plan::Quad;
namespace sp = velmorin_render_plan::sprite_prim;

// ---- 1. offset and colours -------------------------------------------------------------

PlanOffset plan_offset(const RenderPlan& plan, CanvasRect rect, float pan_x, float pan_y) {
  // The centre of the plan's bounds lands on the centre of the rectangle, shifted by the pan. For
  // example, with rect.x = 0, w = 800, bounds 100..300 and pan_x = 10, o.x = 400 − 200 + 10 = 210,
  // so plan x 200 is painted at 410.
  const auto& b = plan.bounds;
  return {rect.x + rect.w * 0.5f - (b.min_x + b.max_x) * 0.5f + pan_x,
          rect.y + rect.h * 0.5f - (b.min_y + b.max_y) * 0.5f + pan_y};
}

namespace {

// Values above 1 return 255 before any scaling, so the clamp only has to catch rounding. A NaN
// fails `c > 0` and becomes 0, as do negative values. Example: 0.5 → 127.5 → std::round → 128,
// because halves round away from zero.
std::uint8_t channel(float c) {
  if (c > 1)
    return 255;
  const float scaled = (c > 0 ? c : 0.0f) * 255.0f; // NaN counts as 0
  return std::uint8_t(std::clamp(std::round(scaled), 0.0f, 255.0f));
}

} // namespace

// Channels come out in r, g, b, a order. Each is quantised on its own, so alpha is not
// premultiplied here.
std::array<std::uint8_t, 4> quantize(const Rgba& c) {
  return {channel(c.r), channel(c.g), channel(c.b), channel(c.a)};
}

Color scene_color(const Rgba& c) {
  const auto q = quantize(c);
  return {q[0] / 255.0f, q[1] / 255.0f, q[2] / 255.0f, q[3] / 255.0f};
}

// Same quantised bytes as scene_color, but scaled by a fixed reciprocal instead of dividing by
// 255. The triangle batch and the vector scene therefore start from identical 8-bit values.
Color vertex_color(const Rgba& c) {
  constexpr float kInv255 = 0.003921569f;
  const auto q = quantize(c);
  return {q[0] * kInv255, q[1] * kInv255, q[2] * kInv255, q[3] * kInv255};
}

// Only presence is tested: any value, even an empty one, selects the vector-only path. The
// environment is not cached, so a change takes effect on the next paint.
bool legacy_path() {
  return std::getenv("VELMORIN_RENDER_LEGACY") != nullptr;
}

// ---- 2. depth merge --------------------------------------------------------------------

namespace {

using detail::merge_by_depth;

// Inclusive overlap of [l, r] × [t, b] with the rectangle, tested in this order.
bool visible(float l, float t, float r, float b, CanvasRect v) {
  // The comparisons are inclusive, so a box that only touches the rectangle's edge still counts as
  // visible. If any coordinate is NaN, a comparison fails and the item is culled.
  return l <= v.x + v.w && r >= v.x && t <= v.y + v.h && b >= v.y;
}

} // namespace

// ---- 3. GPU triangles ------------------------------------------------------------------

void emit_geometry_tris(const RenderPlan& plan, CanvasRect rect, tavok_raster::gpu::GpuBatch& batch,
                        float pan_x, float pan_y) {
  // The offset is computed once per call and shared by every quad and polygon.
  const PlanOffset o = plan_offset(plan, rect, pan_x, pan_y);
  // Room for every item at once: growing a list of this size copies it several times. A
  // quarter more, so that the next plans (the batch's list is recycled) rarely need more.
  const std::size_t items = plan.quads.size() + plan.polygons.size();
  // Each item can add two triangles of three vertices, so 6 × kTriVertexBytes on top of what the
  // batch already holds. Culled items are counted too, so this bound may overshoot. Example: 1 000
  // items on an empty batch need 6 000 vertices' bytes, and 7 500 vertices' worth is reserved.
  const std::size_t need =
      batch.triangles.size() + items * 6 * tavok_raster::gpu::kTriVertexBytes;
  // Reserving happens only when capacity is short, so a recycled list that is already large enough
  // is left untouched.
  if (need > batch.triangles.capacity())
    batch.triangles.reserve(need + need / 4);
  merge_by_depth(
      plan,
      [&](const Quad& q) {
        // Quad corners are in node space: the plan position plus the offset, then width and height
        // added. The box used for culling is the quad itself.
        const float l = q.x + o.x, t = q.y + o.y, r = l + q.w, b = t + q.h;
        if (!visible(l, t, r, b, rect))
          return;
        const Color c = vertex_color(q.rgba);
        // Both triangles share the diagonal from (l,t) to (r,b) and are wound the same way, so
        // together they tile the quad exactly once.
        batch.add_tri(l, t, r, t, r, b, c, c, c);
        batch.add_tri(l, t, r, b, l, b, c, c, c);
      },
      [&](const Polygon& p) {
        // Polygons always have four points here. Their axis-aligned bounding box, built from the
        // moved points, is what gets culled.
        float xs[4], ys[4];
        for (int k = 0; k < 4; ++k) {
          xs[k] = p.points[k].x + o.x;
          ys[k] = p.points[k].y + o.y;
        }
        const auto [min_x, max_x] = std::minmax({xs[0], xs[1], xs[2], xs[3]});
        const auto [min_y, max_y] = std::minmax({ys[0], ys[1], ys[2], ys[3]});
        if (!visible(min_x, min_y, max_x, max_y, rect))
          return;
        const Color c = vertex_color(p.rgba);
        // This is a fan from point 0 split along the 0–2 diagonal. It covers the quadrilateral
        // whenever that diagonal lies inside it.
        batch.add_tri(xs[0], ys[0], xs[1], ys[1], xs[2], ys[2], c, c, c);
        batch.add_tri(xs[0], ys[0], xs[2], ys[2], xs[3], ys[3], c, c, c);
      });
}

// ---- 4. vector paths -------------------------------------------------------------------

namespace {

// Circles are flattened to line segments that stay within this distance of the true curve, in the
// scene's units. Only discs use it.
constexpr double kDiscTolerance = 0.1;

// The transform is identity because callers have already added the plan offset to every
// coordinate.
void fill_path(platform::vector::Scene& scene, const BezPath& path, const Rgba& c) {
  scene.fill(Fill::NonZero, Affine{}, scene_color(c), std::nullopt, path);
}

// Reads pts[0] without checking, so the caller must supply at least one point. paint_sprites
// checks for 3 or 2 points first, and polygons always have 4.
template <class Points> BezPath polyline(const Points& pts, double ox, double oy, bool close) {
  BezPath path;
  path.move_to({pts[0].x + ox, pts[0].y + oy});
  for (std::size_t k = 1; k < pts.size(); ++k)
    path.line_to({pts[k].x + ox, pts[k].y + oy});
  if (close)
    path.close_path();
  return path;
}

// The circle is built as curves and then flattened into lines before it is filled, using
// kDiscTolerance.
BezPath flattened_circle(double cx, double cy, double r) {
  BezPath circle;
  circle.append_circle({{cx, cy}, r});
  BezPath out;
  platform::geom::flatten(circle, kDiscTolerance,
                          [&](const platform::geom::PathEl& el) { out.push(el); });
  return out;
}

} // namespace

// Each primitive variant is drawn by its own branch. Discs have no size check, so a radius of 0
// still produces a path.
void paint_sprites(const RenderPlan& plan, platform::vector::Scene& scene, double ox, double oy) {
  for (const auto& prim : plan.sprites) {
    if (const auto* f = std::get_if<sp::Fill>(&prim)) {
      if (f->points.size() >= 3)
        fill_path(scene, polyline(f->points, ox, oy, true), f->rgba);
    } else if (const auto* s = std::get_if<sp::Stroke>(&prim)) {
      if (s->points.size() >= 2) {
        // The default stroke: round joins and caps.
        scene.stroke(platform::vector::Stroke::with_width(s->width), Affine{}, scene_color(s->rgba),
                     std::nullopt, polyline(s->points, ox, oy, false));
      }
    } else if (const auto* d = std::get_if<sp::Disc>(&prim)) {
      fill_path(scene, flattened_circle(d->cx + ox, d->cy + oy, d->r), d->rgba);
    }
  }
}

// Each glyph becomes its own UTF-8 string and text block. With no max width there is no wrapping;
// alignment is 0 and line height is 1.
void paint_glyphs(const RenderPlan& plan, platform::vector::Scene& scene,
                  tavok_text::Typesetter& ts, double ox, double oy) {
  for (const auto& g : plan.glyphs) {
    const std::string text = velmorin_render_plan::to_utf8(g.ch);
    tavok_text::draw_block(scene, ts,
                           {.text = text,
                            .x = g.x + ox,
                            .y = g.y + oy,
                            .size = g.size,
                            .color = scene_color(g.rgba),
                            .max_width = std::nullopt,
                            .align = 0,
                            .line_height = 1.0f,
                            .family = std::nullopt});
  }
}

// The offset is widened to double before paths are built. Quads go to the scene as rectangle
// shapes and polygons as closed paths, interleaved by depth. Sprites and then glyphs are drawn
// above all of them.
void paint_vector_full(const RenderPlan& plan, platform::vector::Scene& scene,
                       tavok_text::Typesetter& ts, CanvasRect rect, float pan_x, float pan_y) {
  if (plan.quads.empty() && plan.polygons.empty() && plan.glyphs.empty() && plan.sprites.empty())
    return;
  const PlanOffset o = plan_offset(plan, rect, pan_x, pan_y);
  const double ox = o.x, oy = o.y;
  merge_by_depth(
      plan,
      [&](const Quad& q) {
        const auto r = platform::geom::Rect{q.x + ox, q.y + oy, q.x + ox + q.w, q.y + oy + q.h};
        scene.fill(Fill::NonZero, Affine{}, scene_color(q.rgba), std::nullopt,
                   platform::vector::PrimitiveShape{r});
      },
      [&](const Polygon& p) { fill_path(scene, polyline(p.points, ox, oy, true), p.rgba); });
  paint_sprites(plan, scene, ox, oy);
  paint_glyphs(plan, scene, ts, ox, oy);
}

// ---- 5. painters -----------------------------------------------------------------------

std::shared_ptr<const tavok_raster::gpu::GpuPipelines>
pipelines_for(const platform::gpu::Device& device) {
  // Pipelines are requested for the Rgba8Unorm format only. Per-device state such as
  // PictureTexture hangs off the object returned here.
  return tavok_raster::gpu::pipelines_for(device, platform::gpu::TextureFormat::Rgba8Unorm);
}

namespace {

// The rectangle in whole target pixels, grown outwards; empty when it lies off the target.
std::optional<tavok_raster::gpu::DirtyRect> clip_of(CanvasRect r) {
  // Rounds outwards to whole pixels and clamps the top-left at 0, but the far edge is not clamped
  // to the surface. Example: x = −10.5, w = 100.2 gives x0 = max(0, −11) = 0 and x1 = ceil(89.7) =
  // 90, so the width is 90. A rectangle lying wholly left of or above 0 gives nullopt.
  const double x0 = std::max(0.0, std::floor(double(r.x)));
  const double y0 = std::max(0.0, std::floor(double(r.y)));
  const double x1 = std::ceil(double(r.x) + r.w), y1 = std::ceil(double(r.y) + r.h);
  if (!(x1 > x0 && y1 > y0))
    return std::nullopt;
  // Clamps each value to the largest u32 before casting, so a very large edge cannot wrap around.
  const auto u32 = [](double v) { return std::uint32_t(std::fmin(v, 4294967295.0)); };
  return tavok_raster::gpu::DirtyRect{u32(x0), u32(y0), u32(x1 - x0), u32(y1 - y0)};
}

} // namespace

// A fresh batch is built on every call. Nothing is flushed when there is no geometry or when the
// clip is empty.
void paint_gpu(const RenderPlan& plan, const platform::gpu::Device& device,
               const platform::gpu::Queue& queue, platform::gpu::CommandEncoder& encoder,
               const platform::gpu::TextureView& target, CanvasRect rect,
               std::uint32_t surface_width, std::uint32_t surface_height, float pan_x,
               float pan_y) {
  if (plan.quads.empty() && plan.polygons.empty())
    return;
  const auto clip = clip_of(rect);
  if (!clip)
    return;
  tavok_raster::gpu::GpuBatch batch(pipelines_for(device));
  // Without the clip the batch's pass would cover the whole target and the terrain would
  // spill over the panels beside the canvas.
  batch.dirty = clip;
  emit_geometry_tris(plan, rect, batch, pan_x, pan_y);
  tavok_raster::gpu::flush(std::move(batch), device, queue, encoder, target, float(surface_width),
                           float(surface_height), tavok_raster::gpu::TargetLoad{});
}

namespace {

// The texture of the picture painted last: a picture is uploaded once, at its first frame.
// Kept beside the device's batch pipelines, it goes with them and their device.
struct PictureTexture {
  // Painters run on the UI thread; the lock only keeps a second window's painter honest.
  std::mutex mutex;
  // A weak reference lets the cell recognise the same picture without keeping its pixels alive.
  // Once the picture expires, lock() yields null and never compares equal to a live picture.
  std::weak_ptr<const PlanPicture> picture;
  platform::gpu::Texture texture;
  platform::gpu::TextureView view;
  std::uint32_t width = 0, height = 0;
};

platform::gpu::TextureView picture_texture(const std::shared_ptr<const PlanPicture>& picture,
                                           const tavok_raster::gpu::GpuPipelines& pipelines,
                                           const platform::gpu::Queue& queue) {
  namespace g = platform::gpu;
  // There is one cell per pipelines object, and so one per device. A new device starts with no
  // texture.
  auto& cell = pipelines.state<PictureTexture>();
  std::lock_guard lock(cell.mutex);
  const auto& a = picture->area;
  // A picture that was already uploaded is reused as-is, so its pixels cross to the GPU only on
  // its first frame.
  if (cell.picture.lock() == picture)
    return cell.view;
  // The texture is recreated only when the size changes. A new picture of the same size overwrites
  // the existing texture.
  if (!cell.texture || cell.width != a.width || cell.height != a.height) {
    cell.texture = pipelines.device.create_texture(
        {"velmorin-canvas-picture",
         {a.width, a.height, 1},
         1,
         1,
         g::TextureDimension::D2,
         g::TextureFormat::Rgba8Unorm,
         g::TextureUsage::CopyDst | g::TextureUsage::TextureBinding});
    cell.view = cell.texture.create_view();
    cell.width = a.width;
    cell.height = a.height;
  }
  // Rows are tightly packed at 4 bytes per pixel, matching the layout of PlanPicture::rgba.
  queue.write_texture({&cell.texture, 0, {0, 0, 0}, g::TextureAspect::All},
                      std::as_bytes(std::span(picture->rgba)), {0, a.width * 4, a.height},
                      {a.width, a.height, 1});
  // The picture is recorded only after its upload, so a later frame never skips a write that did
  // not happen.
  cell.picture = picture;
  return cell.view;
}

} // namespace

// Scales by `zoom` while leaving the point (fx, fy) fixed. For example, with fx = 400 and zoom =
// 2, x = 500 maps to 1000 − 400 = 600: its distance from the fixed point doubles.
Affine zoom_about_centre(CanvasRect rect, float pan_x, float pan_y, float zoom) {
  const double fx = double(rect.x) + rect.w * 0.5 + pan_x;
  const double fy = double(rect.y) + rect.h * 0.5 + pan_y;
  return {zoom, 0, 0, zoom, fx * (1.0 - zoom), fy * (1.0 - zoom)};
}

bool paint_picture(const std::shared_ptr<const PlanPicture>& picture, const RenderPlan& plan,
                   const platform::gpu::Device& device, const platform::gpu::Queue& queue,
                   platform::gpu::CommandEncoder& encoder, const platform::gpu::TextureView& target,
                   CanvasRect rect, std::uint32_t surface_width, std::uint32_t surface_height,
                   float pan_x, float pan_y, float zoom) {
  // Returning false tells paint_gpu_or_picture to fall back to the triangle batch. From here on
  // every early exit returns true, meaning nothing is drawn and the background shows.
  if (!picture || picture->area.width == 0 || picture->area.height == 0)
    return false;
  const PlanOffset o = plan_offset(plan, rect, pan_x, pan_y);
  const auto clip = clip_of(rect);
  if (!clip)
    return true;
  // The picture is placed by the difference between the current offset and the offset it was drawn
  // with.
  PictureArea at = placed_area(*picture, o);
  if (zoom != 1) {
    // The composite maps the texture onto the rectangle it is given, taking the nearest
    // texel where the sizes differ. Corners rounded to whole pixels: within half a pixel.
    const Affine z = zoom_about_centre(rect, pan_x, pan_y, zoom);
    // Only the two corners are transformed, since the stretch has no rotation. Example: x = 100,
    // width = 200, fixed point 400, zoom 0.5 gives 250..350, so the width is 100.
    const Point p0 = z.apply({double(at.x), double(at.y)});
    const Point p1 = z.apply({double(at.x) + at.width, double(at.y) + at.height});
    const double x0 = std::round(p0.x), y0 = std::round(p0.y);
    const double x1 = std::round(p1.x), y1 = std::round(p1.y);
    // Rejects empty or enormous results so that the int32/uint32 casts below stay in range.
    if (!(x1 > x0 && y1 > y0) || std::fabs(x0) > 1e8 || std::fabs(y0) > 1e8 ||
        x1 - x0 > 1e8 || y1 - y0 > 1e8)
      return true;
    at = {std::int32_t(x0), std::int32_t(y0), std::uint32_t(x1 - x0), std::uint32_t(y1 - y0)};
  }
  const auto pipelines = pipelines_for(device);
  const auto view = picture_texture(picture, *pipelines, queue);
  // The composite is limited to the node's clip, so a picture with a margin never covers
  // neighbouring panels.
  tavok_raster::gpu::composite_texture(*pipelines, device, queue, encoder, target, surface_width,
                                       surface_height, view, at.x, at.y, at.width, at.height,
                                       *clip);
  return true;
}

void paint_gpu_or_picture(const std::shared_ptr<const RenderPlan>& plan,
                          const std::shared_ptr<const PlanPicture>& picture,
                          const platform::gpu::Device& device, const platform::gpu::Queue& queue,
                          platform::gpu::CommandEncoder& encoder,
                          const platform::gpu::TextureView& target, CanvasRect rect,
                          std::uint32_t surface_width, std::uint32_t surface_height, float pan_x,
                          float pan_y, float zoom) {
  // The path is chosen again on every frame from the device's adapter type, with the environment
  // override taking precedence.
  const bool software =
      map_raster_for(platform::gpu::adapter_type(device)) == MapRaster::Picture;
  // A plan with no quads or polygons paints nothing here, not even its picture. Its sprites and
  // glyphs are left to the over painter.
  if (plan->quads.empty() && plan->polygons.empty())
    return;
  // The triangle batch is used when the adapter is not software, or when there is no picture or
  // its area is empty. The batch ignores `zoom`.
  if (software && paint_picture(picture, *plan, device, queue, encoder, target, rect,
                                surface_width, surface_height, pan_x, pan_y, zoom))
    return;
  paint_gpu(*plan, device, queue, encoder, target, rect, surface_width, surface_height, pan_x,
            pan_y);
}

void paint_over(const RenderPlan& plan, platform::vector::Scene& scene, tavok_text::Typesetter& ts,
                CanvasRect rect, float pan_x, float pan_y, float zoom) {
  // Sprites and glyphs use the same offset as the geometry beneath them.
  const PlanOffset o = plan_offset(plan, rect, pan_x, pan_y);
  // The over layer is not clipped by the nodes around the canvas: without a clip of its own
  // the icons near the edge would be drawn over the bars and the panel beside it.
  scene.push_layer(platform::vector::BlendMode{}, 1, Affine{},
                   platform::vector::PrimitiveShape{
                       platform::geom::Rect{rect.x, rect.y, rect.x + rect.w, rect.y + rect.h}});
  // This is an exact comparison. canvas_view_arc passes 1 whenever there is nothing to stretch.
  if (zoom == 1) {
    paint_sprites(plan, scene, o.x, o.y);
    paint_glyphs(plan, scene, ts, o.x, o.y);
  } else {
    // Drawing into a separate scene lets one transform stretch every sprite and glyph about the
    // same fixed point as the picture.
    platform::vector::Scene stretched;
    paint_sprites(plan, stretched, o.x, o.y);
    paint_glyphs(plan, stretched, ts, o.x, o.y);
    scene.append(stretched, zoom_about_centre(rect, pan_x, pan_y, zoom));
  }
  // This closes the clip layer pushed above; the two calls must stay paired.
  scene.pop_layer();
}

} // namespace velmorin_canvas_tavok
