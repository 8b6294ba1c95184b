#pragma once
// Memoised subtrees. A memo node is mounted as a childless placeholder; after the frame's
// main tree is laid out, its subtree is taken from the registry (or built, mounted and laid
// out alone at the placeholder's size when its dependency hash or slot size changed) and
// spliced into the frame's list right behind the placeholder, its rectangles moved to the
// placeholder's position.

#include <cstdint>
#include <span>
#include <vector>

#include "tavok_compositor/key_map.h"
#include "tavok_compositor/mounted.h"
#include "tavok_compositor/view.h"

namespace tavok_text {
class Typesetter;
}

namespace tavok_compositor::render::memo {

// One memo node of a frame, its builder taken out of the view tree.
struct MemoBuilder {
  SharedFn<ViewNode()> builder;
  std::uint64_t key = 0;
  std::uint64_t dep_hash = 0;
  Style style;  // the placeholder's style
};

// The cached result for one key.
struct MemoEntry {
  LayoutTree layout_tree;  // survives a rebuild, cleared for the new content
  // Position 0 is the wrapper standing for the placeholder; the built view's root is at 1.
  std::vector<MountedNode> nodes;
  std::vector<Rect> rects;  // per node, relative to the wrapper's top-left
  std::uint64_t dep_hash = 0;
  float slot_width = 0;
  float slot_height = 0;
};

// Owned by the runtime for the window's life.
struct MemoRegistry {
  KeyMap<MemoEntry> entries;
  KeySet seen;  // keys met in the current splice
};

// Pre-order: moves the builder out of every memo node that holds one (the node keeps its key
// and hash and becomes the placeholder) and appends its record to out.
void take_memo_builders(ViewNode& view, std::vector<MemoBuilder>& out);
template <class Msg>
void take_memo_builders(View<Msg>& view, std::vector<MemoBuilder>& out) {
  take_memo_builders(view.node(), out);
}

// Splices every record's subtree behind its placeholder (the first node carrying its key).
// The spliced nodes get synthetic ids, counting down from all bits set across the call,
// which are keys of `layout` only. Rebuilt subtrees are laid out with the typesetter `ts`.
// The runtime calls it only when `builders` is not empty; keys not among them lose their
// entries.
void splice_memos(std::vector<MountedNode>& nodes, ComputedLayout& layout,
                  std::span<const MemoBuilder> builders, MemoRegistry& registry,
                  tavok_text::Typesetter& ts);

}  // namespace tavok_compositor::render::memo
