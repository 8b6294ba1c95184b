/*
 * Drives the GPU half of a frame over one shared Graphics. acquire_frame stores a surface frame in
 * g.frame, then render_main or render_retained fill its target from the kept raster and
 * render_overlay draws a detached overlay. run_passes records the filter, painter, over-layer and
 * overlay compositing into one encoder, and present hands the frame back. Everything that reads
 * g.frame needs a successful acquire first and must come before present or release empties it.
 * target_is_raster records whether the frame texture already holds the kept raster, so re-presents
 * can skip the copy, and any write over the target clears it.
 */
#include "gpu_frame.h"

#include "eventloop/helpers.h"
#include "eventloop/over.h"
#include "eventloop/perf.h"
#include <tavok_ui/fatal.h>

#include <tavok_hal/aviso.h>
#include <tavok_raster/huella.h>

#include <variant>

namespace tavok_ui::eventloop {

namespace pg = platform::gpu;

pg::TextureDescriptor raster_texture(const std::string& label, std::uint32_t width,
                                     std::uint32_t height) {
  // The usages let the renderer write into the texture, copy_raster copy out of it, and
  // compositing sample it.
  return {label,
          {width, height, 1},
          1,
          1,
          pg::TextureDimension::D2,
          // The rasteriser's byte order: its pictures are written in as they lie.
          pg::TextureFormat::Bgra8Unorm,
          pg::TextureUsage::TextureBinding | pg::TextureUsage::StorageBinding |
              pg::TextureUsage::RenderAttachment | pg::TextureUsage::CopySrc |
              pg::TextureUsage::CopyDst};
}

// Creates the texture and its view, then zeroes it to transparent with an empty render pass whose
// load op is Clear.
OverTexture clean_texture(const tavok_hal::Hal& hal, const std::string& label, std::uint32_t width,
                          std::uint32_t height) {
  OverTexture t;
  t.texture = hal.device.create_texture(raster_texture(label, width, height));
  t.view = t.texture.create_view();
  t.width = width;
  t.height = height;
  // Cleared explicitly: whatever composites it before a render shows nothing, never garbage.
  auto encoder = hal.device.create_command_encoder({label + "-limpieza"});
  {
    pg::RenderPassColorAttachment color{&t.view, nullptr, pg::LoadOp::Clear, pg::StoreOp::Store,
                                        pg::Color{0, 0, 0, 0}};
    auto pass = encoder.begin_render_pass({label + "-limpieza", {color}, std::nullopt});
    // The pass records no draws, because the Clear load op alone does the work.
    pass.end();
  }
  // The clear goes onto the queue ahead of any later work that uses this texture.
  hal.queue.submit(encoder.finish());
  return t;
}

namespace gpu_frame {

namespace {

// The main raster is rendered over an opaque black base, while the overlay and over-layers use a
// transparent base so that untouched pixels let the frame show through.
const platform::geom::Color kBlack{0, 0, 0, 1};
const platform::geom::Color kTransparent{0, 0, 0, 0};

// The kept raster has the frame's size and format: a plain copy, with no shader pass to
// compile on the first frame.
void copy_raster(Graphics& g) {
  // A texture-to-texture copy needs matching sizes. render_main and render_retained call this only
  // after they have checked the raster against the frame's size.
  auto encoder = g.hal.device.create_command_encoder({"tavok-ui-raster-copia"});
  encoder.copy_texture_to_texture({&g.raster->texture}, {&g.frame->target_texture},
                                  {g.raster->width, g.raster->height, 1});
  g.hal.queue.submit(encoder.finish());
  g.target_is_raster = true;
}

} // namespace

std::optional<tavok_hal::SurfaceError> acquire_frame(Graphics& g) {
  // Test-scripted failures are consumed first, in order, without touching the surface or g.frame.
  if (!g.scripted_acquire.empty()) {
    auto e = g.scripted_acquire.front();
    g.scripted_acquire.pop_front();
    return e;
  }
  auto frame = g.surface->acquire();
  if (!frame)
    return frame.error();
  // Any frame held before is dropped here in favour of the new one.
  g.frame = std::move(*frame);
  return std::nullopt;
}

void release(Graphics& g) {
  g.frame.reset();
}

std::pair<std::uint32_t, std::uint32_t> frame_size(const Graphics& g) {
  // This needs a held frame, meaning an acquire that succeeded and has not yet been presented or
  // released.
  return {g.frame->width, g.frame->height};
}

std::expected<void, std::string> render_main(Graphics& g, const platform::vector::Scene& e,
                                             std::optional<std::uint64_t> scene_hash) {
  const auto [w, h] = frame_size(g);
  // The fast path needs a fingerprint. A null scene_hash, as render_retained passes, never matches
  // here, and neither does a raster whose hash was reset.
  if (scene_hash && g.raster && g.raster->scene_hash == scene_hash && g.raster->width == w &&
      g.raster->height == h) {
    if (!g.target_is_raster)
      copy_raster(g);
    g.raster->current = true;
    return {};
  }
  // On a size change, the texture created ahead at start-up is taken, once, if it has the frame's
  // size. Otherwise a freshly cleared texture is made.
  if (!g.raster || g.raster->width != w || g.raster->height != h) {
    auto ahead = g.raster_ahead.take();
    if (ahead && ahead.width() == w && ahead.height() == h) {
      auto view = ahead.create_view(); // new textures read as zero: already clean
      g.raster = SavedRaster{std::move(ahead), std::move(view), w, h, std::nullopt, false};
    } else {
      auto t = clean_texture(g.hal, kRasterLabel, w, h);
      g.raster = SavedRaster{std::move(t.texture), std::move(t.view), w, h, std::nullopt, false};
    }
    g.renderer->forget_kept(); // a new texture holds none of the kept picture
  }
  // The hash and `current` are cleared before rendering, so a failure leaves nothing that a later
  // frame could take for a valid raster.
  g.raster->scene_hash.reset();
  g.raster->current = false;
  g.target_is_raster = false;
  ++g.rasterizations;
  // A scripted test failure acts like a real render error: the raster stays marked stale and
  // nothing is copied into the frame.
  if (!g.scripted_render.empty()) {
    g.renderer->forget_kept(); // as a failed render leaves it
    const auto error = g.scripted_render.front();
    g.scripted_render.pop_front();
    return std::unexpected(error.display());
  }
  // Only the boxes where the scene changed since the kept raster's are rasterised and
  // uploaded into it.
  auto r = g.renderer->render_kept(g.hal, e, g.raster->view, w, h, kBlack);
  if (!r)
    return std::unexpected(r.error().display());
  // The pixel count is cumulative and is read back through the test hooks.
  g.raster_pixels += r->pixels;
  g.raster->scene_hash = scene_hash;
  g.raster->current = true;
  // Only a successful render reaches this copy. After a failure the frame target keeps whatever it
  // held before.
  copy_raster(g);
  return {};
}

std::expected<void, std::string> render_retained(Graphics& g, const platform::vector::Scene& e) {
  const auto [w, h] = frame_size(g);
  // The raster is reused whenever it is current at the frame's size, whatever scene `e` is.
  // Otherwise render_main re-renders with no fingerprint, and the result is marked current, so the
  // next re-present reuses it.
  if (g.raster && g.raster->current && g.raster->width == w && g.raster->height == h) {
    // The frame texture outlives the present: when it still holds the raster, nothing to do.
    if (!g.target_is_raster)
      copy_raster(g);
    return {};
  }
  return render_main(g, e, std::nullopt);
}

std::expected<void, std::string> render_overlay(Graphics& g, const platform::vector::Scene& e) {
  const auto [w, h] = frame_size(g);
  // The overlay goes into the frame's overlay_view, which is cleared to transparent.
  if (auto r = g.renderer->render_to_view(g.hal, e, g.frame->overlay_view, w, h, kTransparent); !r)
    return std::unexpected(r.error().display());
  return {};
}

void forget_raster(Graphics& g) {
  // Only `current` drops, so render_retained re-renders. The texture and its fingerprint stay, and
  // render_main with a matching hash still copies it.
  if (g.raster)
    g.raster->current = false;
  g.target_is_raster = false;
}

void present(Graphics& g, const std::function<void()>& before) {
  // The callback runs while the frame is still held, just before it is handed over.
  before();
  g.surface->present(std::move(*g.frame), g.hal);
  // g.frame is left empty, so the next frame needs acquire_frame again.
  g.frame.reset();
}

namespace {

// Pre-order; a node that contributes skips its subtree, one without a rectangle does not.
template <typename Take, typename F>
void walk(const tavok_compositor::Mounted& m, const tavok_compositor::ComputedLayout& layout,
          Take take, F f) {
  // Taking max with i + 1 keeps the walk moving even when subtree_end is not past i. For example,
  // a match at 1 with subtree_end 4 continues at 4. A node that matches but has no layout
  // rectangle falls through to ++i, so its descendants are still visited.
  std::size_t i = 0;
  while (i < m.nodes.size()) {
    const auto& n = m.nodes[i];
    if (take(n)) {
      if (auto r = layout.get(n.node_id)) {
        f(n, *r);
        i = std::max(n.subtree_end, i + 1);
        continue;
      }
    }
    ++i;
  }
}

// True as soon as any node has an over-layer flag or an over painter.
bool has_over(const tavok_compositor::Mounted& m) {
  for (const auto& n : m.nodes)
    if (n.over_layer || n.rare_or_default().over_painter)
      return true;
  return false;
}

// The over-layer stage, after the GPU painters.
void over_stage(Graphics& g, pg::CommandEncoder& encoder, const GpuInput& e, GpuResult& r) {
  namespace capas = tavok_compositor::render::capas;
  const bool with_overlay_over = e.overlay && has_over(e.overlay->mounted);
  // The stage does nothing when the off switch is set or neither tree has over content, and then r
  // keeps its defaults.
  if (helpers::over_off() || !(has_over(e.main) || with_overlay_over))
    return;
  const auto& f = *g.frame;
  // The clock is read only while measuring. Otherwise the unused times stay default.
  const auto t0 = e.measure ? Clock::now() : Clock::time_point{};

  // The box is the union of both trees' over content, turned into a rectangle limited to the
  // frame, or the full frame when that switch is on.
  auto box = capas::over_bbox(e.main.nodes, e.layout);
  if (e.overlay)
    box = over::merge(box, capas::over_bbox(e.overlay->mounted.nodes, e.overlay->computed_layout));
  const auto rect = over::rectangle(box, f.width, f.height, helpers::over_fullframe());
  if (helpers::over_debug() && rect.clipped)
    tavok_hal::aviso::write_line(over::clip_line(rect, f.width, f.height));

  platform::vector::Scene scene;
  // Both trees paint into one scene, offset by the rectangle's origin. The main tree gets the
  // hover and drop nodes, while the overlay gets its own hover and no drop.
  bool painted = capas::paint_over_at(scene, e.main.nodes, e.layout, e.ts, rect.x0, rect.y0);
  painted |= capas::paint_over_layers_at(scene, e.main.nodes, e.layout, e.ts, e.hover, e.drop,
                                         rect.x0, rect.y0);
  if (e.overlay) {
    painted |= capas::paint_over_at(scene, e.overlay->mounted.nodes, e.overlay->computed_layout,
                                    e.ts, rect.x0, rect.y0);
    painted |=
        capas::paint_over_layers_at(scene, e.overlay->mounted.nodes, e.overlay->computed_layout,
                                    e.ts, e.overlay->hover, std::nullopt, rect.x0, rect.y0);
  }
  const auto t1 = e.measure ? Clock::now() : Clock::time_point{};
  if (e.measure)
    r.over_paint_us = perf::us(t0, t1);
  // When nothing was painted, no texture is touched, nothing is composited and did_work stays as
  // it was.
  if (!painted)
    return;

  const auto [tw, th] = over::texture_size(rect.w, rect.h);
  const std::optional<std::uint64_t> scene_hash =
      helpers::over_nocache() ? std::nullopt : tavok_raster::huella::huella_escena(scene);
  auto& o = g.over;
  // The scratch texture is kept only while its size matches texture_size of the new rectangle.
  const bool reusable =
      o.over_texture && o.over_texture->width == tw && o.over_texture->height == th;
  // A cache hit needs a reusable texture and two equal fingerprints. With the no-cache switch the
  // hash is empty, so every frame re-renders.
  const bool cache_hit =
      reusable && scene_hash && o.over_fingerprint && *scene_hash == *o.over_fingerprint;
  if (!reusable) {
    o.over_texture = clean_texture(g.hal, "tavok-ui-over-scratch", tw, th);
    // A new texture holds nothing, so it must not inherit the old fingerprint.
    o.over_fingerprint.reset();
  }
  if (helpers::over_debug()) {
    const auto sections = tavok_raster::huella::huella_por_tramo(scene);
    const auto changed = over::changed_sections(sections, o.over_section_hashes);
    for (std::size_t i = 0; i < sections.size(); ++i)
      o.over_section_hashes[i] = sections[i].second;
    auto coords = tavok_raster::huella::coords_de_paths(scene);
    const auto differences = over::changed_coords(o.over_path_coords, coords);
    o.over_path_coords = std::move(coords);
    tavok_hal::aviso::escribir("[over] ", cache_hit ? "ACIERTO" : "falla  ", " scratch ", tw, "x",
                               th, " reusa=", reusable ? "true" : "false", " cambió: ", changed,
                               " | ", differences);
  }
  if (!o.over_texture)
    fatal("scratch recién puesta");
  const auto t2 = e.measure ? Clock::now() : Clock::time_point{};
  if (e.measure)
    r.over_tex_us = perf::us(t1, t2);
  // On a hit, the scratch already holds this exact scene and is composited as it stands.
  if (!cache_hit) {
    ++g.over_renders;
    auto done =
        g.renderer->render_to_view(g.hal, scene, o.over_texture->view, tw, th, kTransparent);
    if (done) {
      o.over_fingerprint = scene_hash;
    } else {
      tavok_hal::aviso::escribir("render over-layer error: ", done.error().display());
      // Clearing the fingerprint makes the next frame try again. The scratch is still composited
      // below with whatever it holds.
      o.over_fingerprint.reset();
    }
  }
  if (e.measure)
    r.over_raster_us = perf::us(t2, Clock::now());
  r.over_cache = cache_hit;
  // The scratch is composited at the rectangle in this encoder, after the GPU painters recorded
  // above.
  g.overlay_compositor->composite_rect(g.hal.device, g.hal.queue, encoder, f.target_view,
                                       o.over_texture->view, rect.x0, rect.y0, rect.w, rect.h,
                                       f.width, f.height);
  r.did_work = true;
}

} // namespace

GpuResult run_passes(Graphics& g, const GpuInput& e) {
  namespace capas = tavok_compositor::render::capas;
  GpuResult r;
  const auto& f = *g.frame;
  const auto& dev = g.hal.device;
  const auto& queue = g.hal.queue;
  auto encoder = dev.create_command_encoder({"tavok-ui-gpu-paint"});

  // Backdrop blur, then the filter passes, over the frame as rendered.
  walk(
      e.main, e.layout, [](const auto& n) { return n.rare_or_default().backdrop_blur.has_value(); },
      [&](const auto& n, const tavok_compositor::Rect& rc) {
        g.blur_compositor->blur(dev, queue, encoder, f.target_view, f.width, f.height, rc.x, rc.y,
                                rc.w, rc.h, *n.rare_or_default().backdrop_blur);
        r.did_work = true;
      });
  walk(
      e.main, e.layout, [](const auto& n) { return !n.rare_or_default().filters.empty(); },
      [&](const auto& n, const tavok_compositor::Rect& rc) {
        // Filters run in their listed order, and variants other than blur and colour matrix record
        // nothing.
        for (const auto& op : n.rare_or_default().filters) {
          if (const auto* b = std::get_if<tavok_compositor::BlurFilter>(&op)) {
            g.blur_compositor->blur(dev, queue, encoder, f.target_view, f.width, f.height, rc.x,
                                    rc.y, rc.w, rc.h, b->radius);
            r.did_work = true;
          } else if (const auto* m = std::get_if<tavok_compositor::ColorMatrixFilter>(&op)) {
            g.color_filter_compositor->apply(dev, queue, encoder, f.target_view, f.width, f.height,
                                             rc.x, rc.y, rc.w, rc.h, m->matrix);
            r.did_work = true;
          }
        }
      });

  // GPU painters: the main tree into the frame, the overlay's into its own view when separate.
  r.did_work |= capas::paint_gpu(e.main.nodes, e.layout, dev, queue, encoder, f.target_view,
                                 f.width, f.height);
  // When the overlay is detached, its painters draw into overlay_view, which is composited over
  // the target only after the over-layer stage.
  if (e.overlay)
    r.did_work |=
        capas::paint_gpu(e.overlay->mounted.nodes, e.overlay->computed_layout, dev, queue, encoder,
                         e.detached ? f.overlay_view : f.target_view, f.width, f.height);

  over_stage(g, encoder, e, r);

  if (e.detached) {
    g.overlay_compositor->composite(dev, queue, encoder, f.target_view, f.overlay_view);
    r.did_work = true;
  }
  if (e.measure)
    r.composite_end = Clock::now();
  // Without work the encoder is never submitted. With work the target no longer equals the raster,
  // so the next re-present copies it again.
  if (r.did_work) {
    queue.submit(encoder.finish());
    g.target_is_raster = false;
  }
  return r;
}

} // namespace gpu_frame
} // namespace tavok_ui::eventloop
