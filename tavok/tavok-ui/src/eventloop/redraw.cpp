/*
 * Builds and presents each frame of the main window. handle_redraw first tries the fast path,
 * which presents the kept scene again when nothing that could change it has happened; otherwise it
 * acquires a GPU frame, asks the application for its views and hands them to build_frame.
 * build_frame runs numbered stages in a fixed order: reclaim last frame's trees, mount and lay out
 * onto them, reconcile animations, hit-test hover and drop target, paint, fingerprint, render and
 * present, sample statistics, and keep the result as the state's render cache. That cache, with
 * the last_* flags keep_frame writes, is what the next redraw's fast-path check and mount read.
 */
#include "eventloop/redraw.h"

#include "a11y/push.h"
#include "eventloop/handler_context.h"
#include "switches.h"

#include <tavok_ui/notice.h>
#include <tavok_ui/timing.h>

#include "eventloop/lay_out.h"
#include "gpu_frame.h"

#include "eventloop/selection.h"
#include "fantasma.h"
#include <tavok_ui/geometria.h>

#include <tavok_compositor/render/cache.h>
#include <tavok_compositor/render/capas.h>
#include <tavok_compositor/render/hit.h>
#include <tavok_compositor/render/montaje.h>
#include <tavok_compositor/render/pintado.h>
#include <tavok_compositor/render/retenido.h>
#include <tavok_raster/huella.h>

namespace tavok_ui::eventloop::redraw {

namespace {

namespace pintado = tavok_compositor::render::pintado;
namespace hit = tavok_compositor::render::hit;
using Clock = Marks::Clock;
using pintado::NodeIndex;

const platform::geom::Color kBlack{0, 0, 0, 1};

// Paints a whole mounted tree with no drop target; used for the overlay tree, which never goes
// through the repaint cache.
void paint_all(platform::vector::Scene& scene, const tavok_compositor::Mounted& m,
               const tavok_compositor::ComputedLayout& layout, tavok_text::Typesetter& ts,
               NodeIndex hover) {
  platform::geom::Affine identity;
  pintado::paint_range(scene, m.nodes, layout, ts, hover, std::nullopt, 0, m.nodes.size(),
                       identity);
}

// The callback runs inside gpu_frame::present, and the loop's before_present hook is called only
// while notify_present_active says so; presented is set once the frame has been handed over.
void present(WindowState& s, ActiveLoop& loop) {
  gpu_frame::present(*s.graphics, [&] {
    timing_primer_present();
    if (notify_present_active())
      loop.before_present(s.window.id);
  });
  perf_marks_presented();
  s.graphics->presented = true;
}

// Microseconds between two marks, or 0 when either was never set, as with every mark while
// statistics are off, or the raster, GPU and present marks on a frame without graphics.
double us(Clock::time_point a, Clock::time_point b) {
  return a == Clock::time_point{} || b == Clock::time_point{} ? 0.0 : perf::us(a, b);
}

// Clamped at zero instead of wrapping: 5 minus 8 gives 0, not 2^64 minus 3.
std::uint64_t saturating_sub(std::uint64_t a, std::uint64_t b) {
  return a > b ? a - b : 0;
}

// Enter/exit animations with their cross-fade underlays, then hero transitions: whether any
// of them still runs.
bool reconcile_animations(WindowState& s, std::vector<tavok_compositor::MountedNode>& nodes,
                          const tavok_compositor::ComputedLayout& layout, Instant frame_time) {
  // Each reconcile runs into its own local before the results are combined, so a short-circuiting
  // || can never skip the hero transitions while enter/exit animations run.
  const bool anims_running = s.anims.reconcile(nodes, frame_time);
  s.anims.prepare_underlays(nodes, frame_time);
  const bool heroes = s.heroes.reconcile(nodes, layout, frame_time);
  return anims_running || heroes;
}

// Fresh pictures of the nodes that animate their exit (their own underlay left out), then
// the ghosts of the nodes that have left.
void paint_exit_ghosts(WindowState& s, std::vector<tavok_compositor::MountedNode>& nodes,
                       const tavok_compositor::ComputedLayout& layout, Instant frame_time,
                       std::pair<std::uint32_t, std::uint32_t> size) {
  // Each exit-animating node gets a fresh snapshot every frame, so its picture follows the current
  // layout until it leaves.
  for (const auto& alive : s.anims.live_exit_nodes(nodes, frame_time)) {
    auto& n = nodes[alive.index];
    const auto& spec = n.rare_or_default().enter_exit;
    if (!spec)
      fatal("nodo exit lleva anim");
    // The animation's centre is the node's layout rect centre, or (0, 0) when the layout has no
    // rect for it.
    float cx = 0, cy = 0;
    if (const auto r = layout.get(n.node_id)) {
      cx = r->x + r->w * 0.5f;
      cy = r->y + r->h * 0.5f;
    }
    // The underlay is taken out for the paint and put back after, so the snapshot holds the node's
    // own subtree and not the cross-fade picture prepare_underlays attached.
    auto underlay = std::move(n.underlay);
    n.underlay = {};
    platform::vector::Scene snapshot;
    platform::geom::Affine identity;
    // Paints only the node's subtree range [index, subtree_end), with no hover and no drop target.
    pintado::paint_range(snapshot, nodes, layout, *s.typesetter, std::nullopt, std::nullopt,
                         alive.index, alive.subtree_end, identity);
    n.underlay = std::move(underlay);
    s.anims.store_live_exit_en(alive.key, std::move(snapshot), cx, cy, *spec, frame_time);
  }
  (void)s.anims.replay_ghosts(s.scene, frame_time, static_cast<float>(size.first),
                              static_cast<float>(size.second));
}

// Seam: the translucent blue behind the selected text of a selectable node, once the text
// selection exists; nothing is highlighted until then.
void paint_selection(WindowState& s, const tavok_compositor::Mounted& m,
                     const tavok_compositor::ComputedLayout& layout) {
  if (s.selection)
    selection::paint_selection(s.scene, *s.typesetter, m, layout, *s.selection);
}

} // namespace

// Any of these can change pixels without a message discarding the render cache: a drag, a pending
// long press, or a last frame that did GPU work, animated, ran ripples or showed an overlay.
bool fast_path_possible(const WindowState& s, bool long_press_pending) {
  return s.render_cache && !s.drag && !long_press_pending && s.last_gpu_work == false &&
         !s.last_animating && !s.last_ripples && !s.last_overlay;
}

bool fast_path(WindowState& s, ActiveLoop& loop) {
  // Without graphics the window's physical size stands in; any change from the last full frame
  // needs a new layout, so the full path runs.
  const auto size = s.graphics ? surface_size(*s.graphics) : loop.physical_size(s.window.id);
  if (size != s.last_size)
    return false;
  // From here on the fast path counts as taken: the fingerprint is dropped and the retained
  // counter bumped, even without graphics, where nothing more is done.
  s.scene_fingerprint.reset();
  perf::RETENIDOS.fetch_add(1);
  if (!s.graphics)
    return true;
  auto& g = *s.graphics;
  // A lost device returns true with device_lost set, so no full frame is built against it; any
  // other acquire error returns false and the full path retries under acquire_frame's failure
  // policy.
  if (auto error = gpu_frame::acquire_frame(g)) {
    if (error->kind == tavok_hal::SurfaceError::Kind::DeviceLost) {
      s.device_lost = true;
      return true;
    }
    return false;
  }
  // The acquired frame is released on failure so the full path can acquire its own.
  if (!gpu_frame::render_retained(g, s.scene)) {
    gpu_frame::release(g);
    return false;
  }
  present(s, loop);
  if (perf::interval())
    perf::sellar_fin();
  return true;
}

// Without graphics there is nothing to acquire and the frame is built anyway.
bool acquire_frame(WindowState& s, ActiveLoop& loop) {
  using Kind = tavok_hal::SurfaceError::Kind;
  if (!s.graphics)
    return true;
  const auto error = gpu_frame::acquire_frame(*s.graphics);
  if (!error) {
    // Only consecutive failures are counted; one success resets them.
    s.acquire_failures = 0;
    return true;
  }
  switch (error->kind) {
  // An occluded surface skips the frame without counting a failure or asking for another redraw.
  case Kind::Occluded:
    perf::OCLUIDOS.fetch_add(1);
    return false;
  case Kind::DeviceLost:
    s.device_lost = true;
    return false;
  default:
    break;
  }
  // The first three failures in a row are reported, the first seven each ask for another redraw,
  // and the eighth resets the count and marks the device lost so the GPU stack is rebuilt. For n =
  // 5: no message, redraw requested, false.
  const std::uint32_t n = ++s.acquire_failures;
  if (n < 4)
    aviso_error("tavok-ui: acquire falló (" + error->debug() + "), salteo el frame (" +
                std::to_string(n) + "/8)");
  if (n <= 7) {
    loop.request_redraw(s.window.id);
    return false;
  }
  aviso_error("tavok-ui: 8 acquire fallidos seguidos (último: " + error->debug() +
              ") → rehago el stack GPU");
  s.acquire_failures = 0;
  s.device_lost = true;
  return false;
}

// Without graphics the window's physical size is the frame size.
std::pair<std::uint32_t, std::uint32_t> frame_size(const WindowState& s, ActiveLoop& loop) {
  if (!s.graphics)
    return loop.physical_size(s.window.id);
  // A frame exists only between acquire and present; input between frames lays out at the
  // size the surface is configured for, which the next frame will have.
  return s.graphics->frame ? gpu_frame::frame_size(*s.graphics) : surface_size(*s.graphics);
}

namespace {

// ---------------------------------------------------------------- the stages of a full frame

// What a full frame keeps apart from the render cache for its statistics and its end.
struct StageTimes {
  // Set only when graphics exist and statistics are on; otherwise they stay default and us() reads
  // them as 0.
  Clock::time_point raster_end, gpu_end, present_end;
};

// 1. Last frame's storage: the trees a message handed back, or else the kept frame's.
struct LastFrame {
  // Both empty on the first frame and whenever the kept frame was already taken.
  std::optional<tavok_compositor::Mounted> mounted;
  std::optional<tavok_compositor::ComputedLayout> layout;
};
// Trees handed back by invalidar_render win; only when there are none does the render cache give
// up its trees and get reset. std::exchange empties both state slots either way, so the trees move
// into this frame.
LastFrame take_last_frame(WindowState& s) {
  LastFrame last{std::exchange(s.mounted, std::nullopt),
                 std::exchange(s.computed_layout, std::nullopt)};
  if (!last.mounted && s.render_cache) {
    last.mounted = std::move(s.render_cache->mounted);
    last.layout = std::move(s.render_cache->computed_layout);
    s.render_cache.reset();
  }
  return last;
}

// 2-3. Mount onto last frame's layout nodes, lay out, and splice the memoised subtrees.
struct MainTree {
  // The frame being built; keep_frame moves it into the state at the end.
  RenderCache cache;
  bool reused = false;   // the layout was re-used as it was
  bool recycled = false; // the mount re-used last frame's nodes
};
MainTree mount_and_lay_out(WindowState& s, tavok_compositor::ViewNode main_view, LastFrame last,
                           std::vector<tavok_compositor::render::memo::MemoBuilder> memos,
                           std::pair<std::uint32_t, std::uint32_t> size, Marks& m) {
  namespace retenido = tavok_compositor::render::retenido;
  // The retained state is moved in and its successor stored back, so it must be taken from
  // s.retained before any other use this frame.
  auto mounted = retenido::mount_incremental_reciclando(
      s.layout, std::move(main_view), std::move(s.retained), std::move(last.mounted));
  s.retained = std::move(mounted.retained);
  MainTree tree{.cache = RenderCache{.mounted = std::move(mounted.mounted)},
                .reused = mounted.reused,
                .recycled = mounted.recycled};
  m.mark(m.mount_end, &m.a_mount);
  // Last frame's layout goes to lay_out_main for re-use, after the mount mark so the two phases
  // time apart.
  lay_out_main(s, tree.cache, std::move(memos), size, std::move(last.layout));
  m.mark(m.layout_end, &m.a_layout);
  return tree;
}

// 5. The overlay tree with its hovered node, or else the main tree's hovered node; and the
// drop target of a keyed drag.
NodeIndex mount_overlay_and_hover(WindowState& s, RenderCache& cache,
                                  std::optional<tavok_compositor::ViewNode> overlay_view_,
                                  std::pair<std::uint32_t, std::uint32_t> size) {
  // The cursor in the state's coordinates, as floats for the hit tests.
  const float px = static_cast<float>(s.cursor_x), py = static_cast<float>(s.cursor_y);
  const auto& nodes = cache.mounted.nodes;
  NodeIndex hover;
  // With an overlay its own mount decides the hover and the returned main-tree hover stays
  // default-constructed.
  if (overlay_view_)
    cache.overlay = mount_overlay(s, std::move(*overlay_view_), size, px, py);
  else
    hover = hit::hit_test_hover(nodes, cache.computed_layout, px, py);
  // The drop target is hit-tested only for a drag that carries a clave.
  if (s.drag && s.drag->clave)
    cache.drop_target = hit::hit_test_drop(nodes, cache.computed_layout, px, py);
  return hover;
}

// 6. The main scene: the tree through the repaint cache, exit ghosts, the selection, ripples,
// the drag ghost, and the overlay unless it is rendered apart. True while ripples run.
bool paint_main_scene(WindowState& s, RenderCache& cache, NodeIndex hover, bool detached,
                      Instant frame_time, std::pair<std::uint32_t, std::uint32_t> size) {
  auto& ts = *s.typesetter;
  const auto& mounted = cache.mounted;
  const auto& layout = cache.computed_layout;
  // The scene is rebuilt from empty each full frame and painted in this order: cached tree, exit
  // ghosts, selection, ripples, drag ghost, overlay.
  s.scene.reset();
  tavok_compositor::render::cache::paint_cached(s.scene, mounted.nodes, layout, ts, hover,
                                                cache.drop_target, s.repaint_cache);
  if (s.boundary_detector)
    perf::reportar_boundaries(
        s.boundary_detector->observar(mounted.nodes, layout, hover, cache.drop_target));
  paint_exit_ghosts(s, cache.mounted.nodes, layout, frame_time, size);
  paint_selection(s, mounted, layout);
  const bool ripples = s.ripples.paint(s.scene, mounted.nodes, layout, frame_time);
  if (s.drag && s.drag->carga)
    fantasma::paint(s.scene, *s.drag->carga, static_cast<float>(s.cursor_x),
                    static_cast<float>(s.cursor_y), size.first, size.second, ts);
  // A detached overlay is left out here and rendered in its own pass by render_and_present.
  if (cache.overlay && !detached)
    paint_all(s.scene, cache.overlay->mounted, cache.overlay->computed_layout, ts,
              cache.overlay->hover);
  return ripples;
}

// 7. The scene's fingerprint, kept for the fast path; the skip switch is read and never skips.
std::optional<std::uint64_t> fingerprint(WindowState& s,
                                         std::pair<std::uint32_t, std::uint32_t> size) {
  // The fingerprint is cleared first and set only when the scene could be hashed, so an unhashable
  // scene leaves none.
  const auto scene_hash = tavok_raster::huella::huella_escena(s.scene);
  (void)helpers::skip_habilitado();
  s.scene_fingerprint.reset();
  if (scene_hash)
    s.scene_fingerprint = SceneFingerprint{*scene_hash, size.first, size.second};
  return scene_hash;
}

// 8. Render the main scene (and the overlay apart when GPU painters lie under it), run the GPU
// passes and the over-layers, present.
gpu_frame::GpuResult render_and_present(WindowState& s, ActiveLoop& loop, const RenderCache& cache,
                                        NodeIndex hover, bool detached,
                                        std::optional<std::uint64_t> scene_hash, Marks& m,
                                        StageTimes& t) {
  auto& g = *s.graphics;
  auto& ts = *s.typesetter;
  // A failed main render is reported and its fingerprint dropped; the frame still goes on to the
  // overlay, passes and present.
  if (auto r = gpu_frame::render_main(g, s.scene, scene_hash); !r) {
    aviso_error("render error: " + r.error());
    s.scene_fingerprint.reset();
  }
  // The detached overlay reuses s.scene: reset, painted alone, raster state forgotten, then
  // rendered as its own layer.
  if (detached) {
    s.scene.reset();
    paint_all(s.scene, cache.overlay->mounted, cache.overlay->computed_layout, ts,
              cache.overlay->hover);
    gpu_frame::forget_raster(g);
    if (auto r = gpu_frame::render_overlay(g, s.scene); !r)
      aviso_error("render overlay error: " + r.error());
  }
  m.mark(t.raster_end);
  // run_passes gets the whole frame's trees, hover and drop target; measure is on only while
  // statistics are.
  const auto gpu = gpu_frame::run_passes(g, {.main = cache.mounted,
                                             .layout = cache.computed_layout,
                                             .overlay = cache.overlay ? &*cache.overlay : nullptr,
                                             .detached = detached,
                                             .hover = hover,
                                             .drop = cache.drop_target,
                                             .ts = ts,
                                             .measure = m.active});
  m.mark(t.gpu_end);
  present(s, loop);
  m.mark(t.present_end);
  return gpu;
}

// 9. The frame's statistics sample from its marks, without the accounts that reading resets.
perf::FrameSample frame_sample(const Marks& m, const StageTimes& t, const gpu_frame::GpuResult& gpu,
                               const WindowState& s, const MainTree& tree, bool had_layout) {
  // Each phase is the gap between consecutive marks: view from start, mount from view end, and so
  // on.
  perf::FrameSample x;
  x.view_us = us(m.start, m.view_end);
  x.mount_us = us(m.view_end, m.mount_end);
  x.layout_us = us(m.mount_end, m.layout_end);
  x.paint_us = us(m.layout_end, m.paint_end);
  x.raster_us = us(m.paint_end, t.raster_end);
  x.gpu_us = us(t.raster_end, t.gpu_end);
  x.over_paint_us = gpu.over_paint_us;
  x.over_tex_us = gpu.over_tex_us;
  x.over_raster_us = gpu.over_raster_us;
  x.submit_us = gpu.did_work ? us(gpu.composite_end, t.gpu_end) : 0.0; // nothing submitted: no end
  x.present_us = us(t.gpu_end, t.present_end);
  x.acquire_us = m.acquire_us;
  x.entre_us = m.entre_us;
  // Without graphics the present mark is never taken, so the frame's total ends at the paint mark.
  x.total_us = us(m.start, s.graphics ? t.present_end : m.paint_end);
  x.nodos = tree.cache.mounted.nodes.size();
  x.cache_hits = s.repaint_cache.hits();
  x.cache_misses = s.repaint_cache.misses();
  x.alloc_view = saturating_sub(m.a_view.allocations, m.a_start.allocations);
  x.alloc_mount = saturating_sub(m.a_mount.allocations, m.a_view.allocations);
  x.alloc_layout = saturating_sub(m.a_layout.allocations, m.a_mount.allocations);
  x.alloc_paint = saturating_sub(m.a_paint.allocations, m.a_layout.allocations);
  x.bytes_view = saturating_sub(m.a_view.bytes, m.a_start.bytes);
  x.bytes_mount = saturating_sub(m.a_mount.bytes, m.a_view.bytes);
  x.bytes_layout = saturating_sub(m.a_layout.bytes, m.a_mount.bytes);
  x.bytes_paint = saturating_sub(m.a_paint.bytes, m.a_layout.bytes);
  x.over_cache = gpu.over_cache;
  // A full frame is never a skipped one.
  x.salteado = false;
  x.layout_reuso = tree.reused;
  x.mount_reciclo = tree.recycled;
  // True when last frame's layout survived into this frame for recycling.
  x.layout_reciclo = had_layout;
  return x;
}

// The sample with the accounts read last (other work, the frame's end, the whole frame's
// allocations), handed to the profiler.
void submit_sample(perf::FrameSample x, const Marks& m) {
  // These readings reset their accounts, so they are taken only here, right before submission.
  x.otros_us = perf::tomar_otros();
  perf::sellar_fin();
  const auto end = alloc::take_reading();
  // Allocation totals span from the start mark to after the end seal, covering the whole frame.
  x.alloc_total = saturating_sub(end.allocations, m.a_start.allocations);
  x.bytes_total = saturating_sub(end.bytes, m.a_start.bytes);
  perf::submit(x);
}

// 10. Frames keep coming while something moves; the frame is kept as the render cache and its
// geometry published.
void keep_frame(WindowState& s, ActiveLoop& loop, RenderCache cache,
                std::pair<std::uint32_t, std::uint32_t> size, bool animating, bool ripples,
                bool gpu_work) {
  // Anything still moving schedules the next redraw; a still frame waits for input.
  if (animating || ripples)
    loop.request_redraw(s.window.id);
  // These flags are what fast_path_possible and fast_path compare against on the next redraw.
  s.last_size = size;
  s.last_animating = animating;
  s.last_ripples = ripples;
  s.last_overlay = cache.overlay.has_value();
  s.last_gpu_work = gpu_work;
  // Geometry is published from the cache before it is moved into the state.
  geometria::publicar_de(cache.mounted, cache.computed_layout);
  s.render_cache = std::move(cache);
}

} // namespace

void build_frame(WindowState& s, ActiveLoop& loop, tavok_compositor::ViewNode main_view,
                 std::optional<tavok_compositor::ViewNode> overlay_view_,
                 std::vector<tavok_compositor::render::memo::MemoBuilder> memos,
                 bool sizes_animating, Instant frame_time, Marks& m) {
  namespace capas = tavok_compositor::render::capas;
  // Read once so every stage lays out, hit-tests and paints at one size.
  const auto size = frame_size(s, loop);
  // 1.
  LastFrame last = take_last_frame(s);
  // Taken before last is moved into the mount.
  const bool had_layout = last.layout.has_value();
  // 2-3.
  MainTree tree =
      mount_and_lay_out(s, std::move(main_view), std::move(last), std::move(memos), size, m);
  auto& cache = tree.cache;
  // 4. Enter, exit and layout animations.
  const bool anims_running =
      reconcile_animations(s, cache.mounted.nodes, cache.computed_layout, frame_time);
  // 5.
  const NodeIndex hover = mount_overlay_and_hover(s, cache, std::move(overlay_view_), size);
  // Detached only with an overlay over a tree that has a GPU painter.
  const bool detached = cache.overlay && capas::has_gpu_painter(cache.mounted.nodes);
  // 6.
  const bool ripples = paint_main_scene(s, cache, hover, detached, frame_time, size);
  m.mark(m.paint_end, &m.a_paint);
  // 7.
  const auto scene_hash = fingerprint(s, size);
  // 8.
  StageTimes t;
  gpu_frame::GpuResult gpu;
  // Without graphics nothing is rendered or presented and gpu keeps its defaults.
  if (s.graphics)
    gpu = render_and_present(s, loop, cache, hover, detached, scene_hash, m, t);
  // 9.
  if (m.active)
    submit_sample(frame_sample(m, t, gpu, s, tree, had_layout), m);
  // 10.
  keep_frame(s, loop, std::move(cache), size, sizes_animating || anims_running, ripples,
             gpu.did_work);
}

void handle_redraw(HandlerContext& rt, ActiveLoop& loop) {
  auto& state = *rt.state;
  // A successful fast path ends the redraw there, without views or the accessibility push.
  if (fast_path_possible(state, state.long_press.pending.has_value()) && fast_path(state, loop))
    return;
  rt.require_model();
  Marks marks;
  marks.active = perf::interval().has_value();
  Marks::Clock::time_point acquire_start;
  if (marks.active) {
    // The gap since the previous frame, and the acquire time, are measured only with statistics
    // on.
    marks.entre_us = perf::hueco();
    acquire_start = Marks::Clock::now();
  }
  // Returning before views are requested means a skipped frame never calls the application.
  if (!acquire_frame(state, loop))
    return;
  if (marks.active) {
    marks.mark(marks.start, &marks.a_start);
    marks.acquire_us = perf::us(acquire_start, marks.start);
    perf::set_tam_view(sizeof(tavok_compositor::ViewNode));
  }
  // Read after acquire, so the views are laid out for the acquired frame's size.
  const auto [w, h] = frame_size(state, loop);

  // The view phase: views, size animations, memo builders, the one-time census.
  auto main_view = helpers::resolve_layout_builders(rt, static_cast<float>(w),
                                                    static_cast<float>(h), *state.typesetter);
  // One frame time, taken after the views, is shared by size animations and every build stage.
  const Instant frame_time = loop.now();
  const bool sizes_animating =
      tavok_compositor::anim::reconcile_size_anim(main_view, state.size_anims, frame_time);
  std::optional<tavok_compositor::ViewNode> overlay = rt.timed_view_overlay();
  std::vector<tavok_compositor::render::memo::MemoBuilder> memos;
  tavok_compositor::render::memo::take_memo_builders(main_view, memos);
  // The exchange makes the census run at most once per process, on the first measured frame.
  if (marks.active && !perf::CENSO_HECHO.exchange(true)) {
    std::uint64_t nodes = 0, rare_count = 0;
    tavok_compositor::censo_rec(main_view, nodes, rare_count);
    perf::set_censo(nodes, rare_count);
  }
  marks.mark(marks.view_end, &marks.a_view);

  build_frame(state, loop, std::move(main_view), std::move(overlay), std::move(memos),
              sizes_animating, frame_time, marks);
  // In vsync mode the model is required again after the frame.
  if (modo_vsync_activo())
    rt.require_model();
  // The accessibility tree is pushed after every full frame, from the state build_frame left.
  a11y::push_a11y_tree(rt);
  // Seam: wheel input that waited for a tree is applied here, once it exists.
}

} // namespace tavok_ui::eventloop::redraw
