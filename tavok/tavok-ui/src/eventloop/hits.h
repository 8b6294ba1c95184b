// Hit lookups of the input handlers in the last frame's trees. Click-type lookups look only at
// the overlay tree when one exists and only at the main tree otherwise; drop targets and the
// focus order always come from the main tree.
#pragma once

#include "runtime_state.h"

#include <tavok_compositor/press.h>
#include <tavok_compositor/render/hit.h>

#include <cstddef>
#include <optional>
#include <vector>

namespace tavok_ui::eventloop::hits {

using tavok_compositor::MountedNode;
using tavok_compositor::Rect;

// One tree of the cache with its layout.
struct Tree {
  const tavok_compositor::Mounted* mounted = nullptr;
  const tavok_compositor::ComputedLayout* layout = nullptr;
};
Tree from_click(const RenderCache& cache); // the overlay when there is one
Tree principal(const RenderCache& cache);

// A node found under the pointer.
struct Hit {
  std::size_t idx = 0;
  const MountedNode* node = nullptr;
  std::optional<Rect> rect; // absent when the node was not laid out

  // Pointer minus the node's origin and the node's size (0 without a layout).
  float lx(float px) const { return rect ? px - rect->x : px; }
  float ly(float py) const { return rect ? py - rect->y : py; }
  float w() const { return rect ? rect->w : 0; }
  float h() const { return rect ? rect->h : 0; }
  const tavok_compositor::ViewRare& raro() const { return node->rare_or_default(); }
};

using HitProbe = tavok_compositor::render::hit::NodeIndex (*)(
    tavok_compositor::render::hit::Nodes, const tavok_compositor::ComputedLayout&, float, float);
// The winning node of a hit test in that tree, with its rectangle.
std::optional<Hit> hit_at(Tree tree, HitProbe probe, float x, float y);
// The node at that index (none past the end).
std::optional<Hit> hit_of(Tree tree, std::optional<std::size_t> idx);

// What a press needs of the topmost clickable node, copied out of the tree (a message applied
// during the press hands the tree back to the state).
struct ClickHit {
  tavok_compositor::press::PressHandlers handlers;
  tavok_compositor::PointHandler on_press_at; // the screen click
  std::optional<std::uint64_t> drag_key;
  tavok_compositor::SharedDragPayload payload;
  std::optional<Rect> rect;
};
std::optional<ClickHit> lookup_click_hit(Tree tree, float x, float y);

// Builds the render cache from the views without painting: the main view mounted onto the
// retained layout tree and laid out at the frame size, the overlay in its own tree with its
// hovered node. The next redraw takes the full path.
void fill_hit_cache(WindowState& s, tavok_compositor::ViewNode view,
                    std::optional<tavok_compositor::ViewNode> overlay,
                    std::vector<tavok_compositor::render::memo::MemoBuilder> memos,
                    std::pair<std::uint32_t, std::uint32_t> size, float px, float py);

// Whether a node takes a kind of interaction, as the hit tests ask it.
bool has_double_tap(const MountedNode& n);
bool has_long_press(const MountedNode& n);

// Prints the click diagnostics of a left press when TAVOK_CLICK_DIAG is set.
bool click_diag_enabled();
void diagnose_click(const RenderCache& cache, float px, float py, bool cache_current);

// The main tree's focus keys in tree order.
std::vector<std::uint64_t> focus_order_of(const RenderCache& cache);

} // namespace tavok_ui::eventloop::hits
