/*
 * Runs the layout pass for the main tree and for the overlay tree. `lay_out` calls the tree's
 * recycling, measure-driven compute with a leaf measurer that asks the typesetter for intrinsic
 * sizes, and turns any error into a fatal stop labelled with the caller's pass name.
 * `lay_out_main` stores the result in the render cache, then splices the memoised subtrees and
 * raises content over GPU painters; both steps read that fresh layout, so they must come after it.
 * `mount_overlay` rebuilds the overlay from scratch each time, lays it out and hit-tests the
 * pointer.
 */
#include "eventloop/lay_out.h"

#include <tavok_ui/fatal.h>

#include <tavok_compositor/render/capas.h>
#include <tavok_compositor/render/hit.h>
#include <tavok_compositor/render/montaje.h>

#include <string>

namespace tavok_ui::eventloop {

tavok_compositor::ComputedLayout
lay_out(tavok_compositor::LayoutTree& tree, const tavok_compositor::Mounted& mounted,
        tavok_text::Typesetter& ts, std::pair<std::uint32_t, std::uint32_t> size,
        std::optional<tavok_compositor::ComputedLayout> previous, const char* what) {
  namespace montaje = tavok_compositor::render::montaje;
  // The pixel size becomes floats for the layout engine, and `previous` is moved in so that its
  // storage can be recycled instead of allocated again.
  auto layout = tree.compute_with_measure_reciclando(
      mounted.root, static_cast<float>(size.first), static_cast<float>(size.second),
      montaje::LeafMeasure{ts, mounted, montaje::ConsultIntrinsic::Yes}, std::move(previous));
  // A failed layout cannot be rendered, so it ends the process; the message is the pass name, then
  // ": ", then the error's display text.
  if (!layout)
    fatal(std::string(what) + ": " + layout.error().display());
  return std::move(*layout);
}

void lay_out_main(WindowState& s, RenderCache& cache,
                  std::vector<tavok_compositor::render::memo::MemoBuilder> memos,
                  std::pair<std::uint32_t, std::uint32_t> size,
                  std::optional<tavok_compositor::ComputedLayout> previous) {
  cache.computed_layout =
      lay_out(s.layout, cache.mounted, *s.typesetter, size, std::move(previous), "layout");
  // With no memoised builders there is nothing to splice, so the call is skipped.
  if (!memos.empty())
    tavok_compositor::render::memo::splice_memos(cache.mounted.nodes, cache.computed_layout, memos,
                                                 s.memo, *s.typesetter);
  (void)tavok_compositor::render::capas::raise_over_gpu_painters(cache.mounted.nodes,
                                                                 cache.computed_layout);
}

OverlayCache mount_overlay(WindowState& s, tavok_compositor::ViewNode view,
                           std::pair<std::uint32_t, std::uint32_t> size, float px, float py) {
  // The overlay tree is emptied first so that the new mount starts from no nodes.
  s.overlay_layout.clear();
  OverlayCache ov{.mounted = tavok_compositor::render::montaje::mount(s.overlay_layout,
                                                                      std::move(view))};
  // No previous layout is passed, because the tree was cleared and mounted again just above.
  ov.computed_layout =
      lay_out(s.overlay_layout, ov.mounted, *s.typesetter, size, std::nullopt, "layout overlay");
  ov.hover = tavok_compositor::render::hit::hit_test_hover(ov.mounted.nodes, ov.computed_layout,
                                                           px, py);
  return ov;
}

} // namespace tavok_ui::eventloop
