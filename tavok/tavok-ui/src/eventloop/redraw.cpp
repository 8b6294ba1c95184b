#include "eventloop/redraw.h"

#include "a11y/push.h"
#include "eventloop/handler_context.h"
#include "switches.h"

#include <tavok_ui/notice.h>
#include <tavok_ui/timing.h>

#include "gpu_frame.h"
#include "eventloop/lay_out.h"

#include "eventloop/selection.h"
#include "ghost.h"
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

void paint_all(platform::vector::Scene& scene, const tavok_compositor::Mounted& m,
               const tavok_compositor::ComputedLayout& layout, tavok_text::Typesetter& ts,
               NodeIndex hover) {
  platform::geom::Affine identidad;
  pintado::paint_range(scene, m.nodes, layout, ts, hover, std::nullopt, 0, m.nodes.size(),
                       identidad);
}

void present(WindowState& s, ActiveLoop& loop) {
  gpu_frame::present(*s.graficos, [&] {
    timing_primer_present();
    if (notify_present_active())
      loop.before_present(s.window.id);
  });
  perf_marks_presented();
  s.graficos->presented = true;
}

double us(Clock::time_point a, Clock::time_point b) {
  return a == Clock::time_point{} || b == Clock::time_point{} ? 0.0 : perf::us(a, b);
}

std::uint64_t saturating_sub(std::uint64_t a, std::uint64_t b) {
  return a > b ? a - b : 0;
}

// Enter/exit animations with their cross-fade underlays, then hero transitions: whether any
// of them still runs.
bool reconcile_animations(WindowState& s, std::vector<tavok_compositor::MountedNode>& nodos,
                          const tavok_compositor::ComputedLayout& layout, Instant reloj) {
  const bool entradas = s.anims.reconcile(nodos, reloj);
  s.anims.prepare_underlays(nodos, reloj);
  const bool heroes = s.heroes.reconcile(nodos, layout, reloj);
  return entradas || heroes;
}

// Fresh pictures of the nodes that animate their exit (their own underlay left out), then
// the ghosts of the nodes that have left.
void paint_exit_ghosts(WindowState& s, std::vector<tavok_compositor::MountedNode>& nodos,
                                const tavok_compositor::ComputedLayout& layout, Instant reloj,
                                std::pair<std::uint32_t, std::uint32_t> tam) {
  for (const auto& vivo : s.anims.live_exit_nodes(nodos, reloj)) {
    auto& n = nodos[vivo.index];
    const auto& spec = n.rare_or_default().enter_exit;
    if (!spec)
      fatal("nodo exit lleva anim");
    float cx = 0, cy = 0;
    if (const auto r = layout.get(n.node_id)) {
      cx = r->x + r->w * 0.5f;
      cy = r->y + r->h * 0.5f;
    }
    auto underlay = std::move(n.underlay);
    n.underlay = {};
    platform::vector::Scene snapshot;
    platform::geom::Affine identidad;
    pintado::paint_range(snapshot, nodos, layout, *s.typesetter, std::nullopt, std::nullopt,
                         vivo.index, vivo.subtree_end, identidad);
    n.underlay = std::move(underlay);
    s.anims.store_live_exit_en(vivo.key, std::move(snapshot), cx, cy, *spec, reloj);
  }
  (void)s.anims.replay_ghosts(s.scene, reloj, static_cast<float>(tam.first),
                              static_cast<float>(tam.second));
}

// Seam: the translucent blue behind the selected text of a selectable node, once the text
// selection exists; nothing is highlighted until then.
void paint_selection(WindowState& s, const tavok_compositor::Mounted& m,
                      const tavok_compositor::ComputedLayout& layout) {
  if (s.selection)
    selection::paint_selection(s.scene, *s.typesetter, m, layout, *s.selection);
}

} // namespace

bool fast_path_possible(const WindowState& s, bool long_press_pending) {
  return s.render_cache && !s.drag && !long_press_pending && s.last_gpu_work == false &&
         !s.last_animating && !s.last_ripples && !s.last_overlay;
}

bool fast_path(WindowState& s, ActiveLoop& loop) {
  const auto tam = s.graficos ? surface_size(*s.graficos) : loop.physical_size(s.window.id);
  if (tam != s.last_size)
    return false;
  s.scene_fingerprint.reset();
  perf::RETENIDOS.fetch_add(1);
  if (!s.graficos)
    return true;
  auto& g = *s.graficos;
  if (auto error = gpu_frame::acquire_frame(g)) {
    if (error->kind == tavok_hal::SurfaceError::Kind::DeviceLost) {
      s.device_lost = true;
      return true;
    }
    return false;
  }
  if (!gpu_frame::render_retained(g, s.scene)) {
    gpu_frame::release(g);
    return false;
  }
  present(s, loop);
  if (perf::interval())
    perf::sellar_fin();
  return true;
}

bool acquire_frame(WindowState& s, ActiveLoop& loop) {
  using Kind = tavok_hal::SurfaceError::Kind;
  if (!s.graficos)
    return true;
  const auto error = gpu_frame::acquire_frame(*s.graficos);
  if (!error) {
    s.acquire_failures = 0;
    return true;
  }
  switch (error->kind) {
  case Kind::Occluded:
    perf::OCLUIDOS.fetch_add(1);
    return false;
  case Kind::DeviceLost:
    s.device_lost = true;
    return false;
  default:
    break;
  }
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

std::pair<std::uint32_t, std::uint32_t> frame_size(const WindowState& s, ActiveLoop& loop) {
  if (!s.graficos)
    return loop.physical_size(s.window.id);
  // A frame exists only between acquire and present; input between frames lays out at the
  // size the surface is configured for, which the next frame will have.
  return s.graficos->cuadro ? gpu_frame::tamano(*s.graficos) : surface_size(*s.graficos);
}

namespace {

// ---------------------------------------------------------------- the stages of a full frame

// What a full frame keeps apart from the render cache for its statistics and its end.
struct StageTimes {
  Clock::time_point fin_raster, fin_gpu, fin_present;
};

// 1. Last frame's storage: the trees a message handed back, or else the kept frame's.
struct LastFrame {
  std::optional<tavok_compositor::Mounted> mounted;
  std::optional<tavok_compositor::ComputedLayout> layout;
};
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
  RenderCache cache;
  bool reused = false;   // the layout was re-used as it was
  bool recycled = false; // the mount re-used last frame's nodes
};
MainTree mount_and_lay_out(WindowState& s, tavok_compositor::ViewNode vista, LastFrame last,
                           std::vector<tavok_compositor::render::memo::MemoBuilder> memos,
                           std::pair<std::uint32_t, std::uint32_t> tam, Marks& m) {
  namespace retenido = tavok_compositor::render::retenido;
  auto mounted = retenido::mount_incremental_reciclando(
      s.layout, std::move(vista), std::move(s.retained), std::move(last.mounted));
  s.retained = std::move(mounted.retained);
  MainTree tree{.cache = RenderCache{.mounted = std::move(mounted.mounted)},
                .reused = mounted.reused,
                .recycled = mounted.recycled};
  m.mark(m.fin_mount, &m.a_mount);
  lay_out_main(s, tree.cache, std::move(memos), tam, std::move(last.layout));
  m.mark(m.fin_layout, &m.a_layout);
  return tree;
}

// 5. The overlay tree with its hovered node, or else the main tree's hovered node; and the
// drop target of a keyed drag.
NodeIndex mount_overlay_and_hover(WindowState& s, RenderCache& cache,
                                  std::optional<tavok_compositor::ViewNode> overlay_view_,
                                  std::pair<std::uint32_t, std::uint32_t> tam) {
  const float px = static_cast<float>(s.cursor_x), py = static_cast<float>(s.cursor_y);
  const auto& nodos = cache.mounted.nodes;
  NodeIndex hover;
  if (overlay_view_)
    cache.overlay = mount_overlay(s, std::move(*overlay_view_), tam, px, py);
  else
    hover = hit::hit_test_hover(nodos, cache.computed_layout, px, py);
  if (s.drag && s.drag->drag_key)
    cache.drop_target = hit::hit_test_drop(nodos, cache.computed_layout, px, py);
  return hover;
}

// 6. The main scene: the tree through the repaint cache, exit ghosts, the selection, ripples,
// the drag ghost, and the overlay unless it is rendered apart. True while ripples run.
bool paint_main_scene(WindowState& s, RenderCache& cache, NodeIndex hover, bool detached,
                      Instant reloj, std::pair<std::uint32_t, std::uint32_t> tam) {
  auto& ts = *s.typesetter;
  const auto& nodos = cache.mounted;
  const auto& layout = cache.computed_layout;
  s.scene.reset();
  tavok_compositor::render::cache::paint_cached(s.scene, nodos.nodes, layout, ts, hover,
                                                cache.drop_target, s.repaint_cache);
  if (s.boundary_detector)
    perf::reportar_boundaries(
        s.boundary_detector->observar(nodos.nodes, layout, hover, cache.drop_target));
  paint_exit_ghosts(s, cache.mounted.nodes, layout, reloj, tam);
  paint_selection(s, nodos, layout);
  const bool ripples = s.ripples.paint(s.scene, nodos.nodes, layout, reloj);
  if (s.drag && s.drag->payload)
    fantasma::paint(s.scene, *s.drag->payload, static_cast<float>(s.cursor_x),
                    static_cast<float>(s.cursor_y), tam.first, tam.second, ts);
  if (cache.overlay && !detached)
    paint_all(s.scene, cache.overlay->mounted, cache.overlay->computed_layout, ts,
                cache.overlay->hover);
  return ripples;
}

// 7. The scene's fingerprint, kept for the fast path; the skip switch is read and never skips.
std::optional<std::uint64_t> fingerprint(WindowState& s,
                                         std::pair<std::uint32_t, std::uint32_t> tam) {
  const auto huella = tavok_raster::huella::huella_escena(s.scene);
  (void)helpers::skip_habilitado();
  s.scene_fingerprint.reset();
  if (huella)
    s.scene_fingerprint = HuellaEscena{*huella, tam.first, tam.second};
  return huella;
}

// 8. Render the main scene (and the overlay apart when GPU painters lie under it), run the GPU
// passes and the over-layers, present.
gpu_frame::GpuResult render_and_present(WindowState& s, ActiveLoop& loop, const RenderCache& cache,
                                        NodeIndex hover, bool detached,
                                        std::optional<std::uint64_t> huella, Marks& m,
                                        StageTimes& t) {
  auto& g = *s.graficos;
  auto& ts = *s.typesetter;
  if (auto r = gpu_frame::render_principal(g, s.scene, huella); !r) {
    aviso_error("render error: " + r.error());
    s.scene_fingerprint.reset();
  }
  if (detached) {
    s.scene.reset();
    paint_all(s.scene, cache.overlay->mounted, cache.overlay->computed_layout, ts,
                cache.overlay->hover);
    gpu_frame::forget_raster(g);
    if (auto r = gpu_frame::render_overlay(g, s.scene); !r)
      aviso_error("render overlay error: " + r.error());
  }
  m.mark(t.fin_raster);
  const auto gpu = gpu_frame::pasos(g, {.main = cache.mounted,
                                        .layout = cache.computed_layout,
                                        .overlay = cache.overlay ? &*cache.overlay : nullptr,
                                        .detached = detached,
                                        .hover = hover,
                                        .drop = cache.drop_target,
                                        .ts = ts,
                                        .medir = m.active});
  m.mark(t.fin_gpu);
  present(s, loop);
  m.mark(t.fin_present);
  return gpu;
}

// 9. The frame's statistics sample from its marks, without the accounts that reading resets.
perf::FrameSample frame_sample(const Marks& m, const StageTimes& t,
                               const gpu_frame::GpuResult& gpu, const WindowState& s,
                               const MainTree& tree, bool habia_layout) {
  perf::FrameSample x;
  x.view_us = us(m.inicio, m.fin_view);
  x.mount_us = us(m.fin_view, m.fin_mount);
  x.layout_us = us(m.fin_mount, m.fin_layout);
  x.paint_us = us(m.fin_layout, m.fin_paint);
  x.raster_us = us(m.fin_paint, t.fin_raster);
  x.gpu_us = us(t.fin_raster, t.fin_gpu);
  x.over_paint_us = gpu.over_paint_us;
  x.over_tex_us = gpu.over_tex_us;
  x.over_raster_us = gpu.over_raster_us;
  x.submit_us = gpu.trabajo ? us(gpu.fin_composite, t.fin_gpu) : 0.0; // nothing submitted: no end
  x.present_us = us(t.fin_gpu, t.fin_present);
  x.acquire_us = m.acquire_us;
  x.entre_us = m.entre_us;
  x.total_us = us(m.inicio, s.graficos ? t.fin_present : m.fin_paint);
  x.nodos = tree.cache.mounted.nodes.size();
  x.cache_hits = s.repaint_cache.hits();
  x.cache_misses = s.repaint_cache.misses();
  x.alloc_view = saturating_sub(m.a_view.asignaciones, m.a_start.asignaciones);
  x.alloc_mount = saturating_sub(m.a_mount.asignaciones, m.a_view.asignaciones);
  x.alloc_layout = saturating_sub(m.a_layout.asignaciones, m.a_mount.asignaciones);
  x.alloc_paint = saturating_sub(m.a_paint.asignaciones, m.a_layout.asignaciones);
  x.bytes_view = saturating_sub(m.a_view.bytes, m.a_start.bytes);
  x.bytes_mount = saturating_sub(m.a_mount.bytes, m.a_view.bytes);
  x.bytes_layout = saturating_sub(m.a_layout.bytes, m.a_mount.bytes);
  x.bytes_paint = saturating_sub(m.a_paint.bytes, m.a_layout.bytes);
  x.over_cache = gpu.over_cache;
  x.salteado = false;
  x.layout_reuso = tree.reused;
  x.mount_reciclo = tree.recycled;
  x.layout_reciclo = habia_layout;
  return x;
}

// The sample with the accounts read last (other work, the frame's end, the whole frame's
// allocations), handed to the profiler.
void submit_sample(perf::FrameSample x, const Marks& m) {
  x.otros_us = perf::tomar_otros();
  perf::sellar_fin();
  const auto fin = alloc::leer();
  x.alloc_total = saturating_sub(fin.asignaciones, m.a_start.asignaciones);
  x.bytes_total = saturating_sub(fin.bytes, m.a_start.bytes);
  perf::submit(x);
}

// 10. Frames keep coming while something moves; the frame is kept as the render cache and its
// geometry published.
void keep_frame(WindowState& s, ActiveLoop& loop, RenderCache cache,
                std::pair<std::uint32_t, std::uint32_t> tam, bool animando, bool ripples,
                bool gpu_work) {
  if (animando || ripples)
    loop.request_redraw(s.window.id);
  s.last_size = tam;
  s.last_animating = animando;
  s.last_ripples = ripples;
  s.last_overlay = cache.overlay.has_value();
  s.last_gpu_work = gpu_work;
  geometria::publicar_de(cache.mounted, cache.computed_layout);
  s.render_cache = std::move(cache);
}

} // namespace

void build_frame(WindowState& s, ActiveLoop& loop, tavok_compositor::ViewNode vista,
                 std::optional<tavok_compositor::ViewNode> overlay_view_,
                 std::vector<tavok_compositor::render::memo::MemoBuilder> memos,
                 bool tamanos_animan, Instant reloj, Marks& m) {
  namespace capas = tavok_compositor::render::capas;
  const auto tam = frame_size(s, loop);
  // 1.
  LastFrame last = take_last_frame(s);
  const bool habia_layout = last.layout.has_value();
  // 2-3.
  MainTree tree = mount_and_lay_out(s, std::move(vista), std::move(last), std::move(memos), tam, m);
  auto& cache = tree.cache;
  // 4. Enter, exit and layout animations.
  const bool animaciones =
      reconcile_animations(s, cache.mounted.nodes, cache.computed_layout, reloj);
  // 5.
  const NodeIndex hover = mount_overlay_and_hover(s, cache, std::move(overlay_view_), tam);
  const bool detached = cache.overlay && capas::has_gpu_painter(cache.mounted.nodes);
  // 6.
  const bool ripples = paint_main_scene(s, cache, hover, detached, reloj, tam);
  m.mark(m.fin_paint, &m.a_paint);
  // 7.
  const auto huella = fingerprint(s, tam);
  // 8.
  StageTimes t;
  gpu_frame::GpuResult gpu;
  if (s.graficos)
    gpu = render_and_present(s, loop, cache, hover, detached, huella, m, t);
  // 9.
  if (m.active)
    submit_sample(frame_sample(m, t, gpu, s, tree, habia_layout), m);
  // 10.
  keep_frame(s, loop, std::move(cache), tam, tamanos_animan || animaciones, ripples, gpu.trabajo);
}

void handle_redraw(HandlerContext& rt, ActiveLoop& loop) {
  auto& state = *rt.state;
  if (fast_path_possible(state, state.long_press.pending.has_value()) && fast_path(state, loop))
    return;
  rt.require_model();
  Marks marcas;
  marcas.active = perf::interval().has_value();
  Marks::Clock::time_point acquire_start;
  if (marcas.active) {
    marcas.entre_us = perf::hueco();
    acquire_start = Marks::Clock::now();
  }
  if (!acquire_frame(state, loop))
    return;
  if (marcas.active) {
    marcas.mark(marcas.inicio, &marcas.a_start);
    marcas.acquire_us = perf::us(acquire_start, marcas.inicio);
    perf::set_tam_view(sizeof(tavok_compositor::ViewNode));
  }
  const auto [w, h] = frame_size(state, loop);

  // The view phase: views, size animations, memo builders, the one-time census.
  auto vista = helpers::resolve_layout_builders(rt, static_cast<float>(w), static_cast<float>(h),
                                                *state.typesetter);
  const Instant reloj = loop.ahora();
  const bool tamanos_animan =
      tavok_compositor::anim::reconcile_size_anim(vista, state.size_anims, reloj);
  std::optional<tavok_compositor::ViewNode> overlay = rt.timed_view_overlay();
  std::vector<tavok_compositor::render::memo::MemoBuilder> memos;
  tavok_compositor::render::memo::take_memo_builders(vista, memos);
  if (marcas.active && !perf::CENSO_HECHO.exchange(true)) {
    std::uint64_t nodos = 0, raros = 0;
    tavok_compositor::censo_rec(vista, nodos, raros);
    perf::set_censo(nodos, raros);
  }
  marcas.mark(marcas.fin_view, &marcas.a_view);

  build_frame(state, loop, std::move(vista), std::move(overlay), std::move(memos), tamanos_animan,
              reloj, marcas);
  if (modo_vsync_activo())
    rt.require_model();
  a11y::push_a11y_tree(rt);
  // Seam: wheel input that waited for a tree is applied here, once it exists.
}

} // namespace tavok_ui::eventloop::redraw
