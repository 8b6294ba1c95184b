// The layout pass of a mounted tree at the frame size, and the overlay tree built on it,
// shared by the frame and by the hit cache built between frames.
#pragma once

#include "runtime_state.h"

#include <tavok_compositor/mounted.h>
#include <tavok_compositor/render/memo.h>
#include <tavok_text/typesetter.h>

#include <cstdint>
#include <optional>
#include <utility>
#include <vector>

namespace tavok_ui::eventloop {

// Lays the tree out at `size`, re-using `previous`'s storage; a failure is fatal, with `what`
// naming the pass.
tavok_compositor::ComputedLayout
lay_out(tavok_compositor::LayoutTree& tree, const tavok_compositor::Mounted& mounted,
        tavok_text::Typesetter& ts, std::pair<std::uint32_t, std::uint32_t> size,
        std::optional<tavok_compositor::ComputedLayout> previous, const char* what);

// The main tree of a frame or of the hit cache, mounted in `cache`, laid out at `size` in the
// state's layout tree (re-using `previous`'s storage), with its memoised subtrees spliced in and
// what lies above a GPU painter raised to the over layer, so that it is drawn, and hit, above
// the painter.
void lay_out_main(WindowState& s, RenderCache& cache,
                  std::vector<tavok_compositor::render::memo::MemoBuilder> memos,
                  std::pair<std::uint32_t, std::uint32_t> size,
                  std::optional<tavok_compositor::ComputedLayout> previous);

// The overlay view mounted afresh in the state's overlay tree, laid out at `size`, with its
// node under the pointer at (px, py).
OverlayCache mount_overlay(WindowState& s, tavok_compositor::ViewNode view,
                           std::pair<std::uint32_t, std::uint32_t> size, float px, float py);

} // namespace tavok_ui::eventloop
