/*
 * Memoized subtrees are laid out once per key and spliced into a mounted node list in place of
 * their placeholder nodes. take_memo_builders pulls each memo's builder out of the view tree
 * before mounting, and montaje mounts each placeholder as a childless leaf. splice_memos runs once
 * the layout gives each placeholder a rectangle. For each builder it reuses or rebuilds a registry
 * entry holding nodes and rectangles relative to the entry's root, then inserts copies behind the
 * placeholder with absolute rectangles. Entries whose key no builder named in the call are
 * dropped.
 */
#include "tavok_compositor/render/memo.h"

#include <cstdio>
#include <cstdlib>
#include <iterator>

#include "tavok_compositor/render/montaje.h"

namespace tavok_compositor::render::memo {
namespace {

[[noreturn]] void fatal(const char* what, const std::string& detail) {
  std::fprintf(stderr, "tavok-compositor: %s%s%s\n", what, detail.empty() ? "" : ": ",
               detail.c_str());
  std::abort();
}

// Steps 5-9: builds, mounts and lays out the record's subtree at w x h into a fresh entry,
// re-using the old entry's layout tree.
MemoEntry rebuild(const MemoBuilder& record, std::optional<MemoEntry> old, float w, float h,
                  tavok_text::Typesetter& ts) {
  // The wrapper carries the placeholder's style, so the builder's output is laid out as it would
  // be inside the placeholder. The wrapper becomes entry node 0, which splice_entry never copies.
  ViewNode wrapper;
  wrapper.style = record.style;
  wrapper.children.push_back((*record.builder)());

  MemoEntry entry;
  // Only the old tree's storage is taken over: it is cleared before the new mount.
  if (old) entry.layout_tree = std::move(old->layout_tree);
  entry.layout_tree.clear();
  Mounted m = montaje::mount(entry.layout_tree, std::move(wrapper));
  auto layout = entry.layout_tree.compute_with_measure_reciclando(
      m.root, w, h, montaje::LeafMeasure{ts, m}, std::nullopt);
  if (!layout) fatal("layout memo", layout.error().display());

  // Rectangles are kept relative to the wrapper's origin, so a reused entry can go into any slot
  // of the same size. A node without a rectangle becomes (0, 0, 0, 0).
  const Rect root = layout->get(m.root).value_or(Rect{});
  entry.rects.reserve(m.nodes.size());
  for (const MountedNode& n : m.nodes) {
    const Rect r = layout->get(n.node_id).value_or(Rect{root.x, root.y, 0, 0});
    entry.rects.push_back({r.x - root.x, r.y - root.y, r.w, r.h});
  }
  entry.nodes = std::move(m.nodes);
  entry.dep_hash = record.dep_hash;
  entry.slot_width = w;
  entry.slot_height = h;
  return entry;
}

// Steps 10-12: copies of the entry's nodes 1.. go in behind the placeholder at p.
void splice_entry(std::vector<MountedNode>& nodes, ComputedLayout& layout, const MemoEntry& entry,
                  std::size_t p, Rect slot, std::uint64_t& next_id) {
  // Entry node 0 stands for the placeholder, so k - 1 nodes are copied.
  const std::size_t k = entry.nodes.size();
  if (k <= 1) return;
  std::vector<MountedNode> clones;
  clones.reserve(k - 1);
  for (std::size_t q = 1; q < k; ++q) {
    MountedNode c = entry.nodes[q];
    c.node_id = NodeId{next_id--, layout.tree()};
    // Entry index q lands at list index p + q, so entry subtree ends shift by p. For example, an
    // entry node ending at 4, spliced at p = 2, ends at 6.
    c.subtree_end = entry.nodes[q].subtree_end + p;
    const Rect& r = entry.rects[q];
    layout.insert(c.node_id, {r.x + slot.x, r.y + slot.y, r.w, r.h});
    clones.push_back(std::move(c));
  }
  // This runs before the insert, so the clones are not shifted twice. The placeholder (end p + 1),
  // its ancestors and every later node grow by k - 1. For example, with p = 2 and k = 4, the
  // placeholder's end of 3 becomes 6, covering clones at 3 to 5.
  for (MountedNode& n : nodes) {
    if (n.subtree_end > p) n.subtree_end += k - 1;
  }
  nodes.insert(nodes.begin() + static_cast<std::ptrdiff_t>(p + 1),
               std::make_move_iterator(clones.begin()), std::make_move_iterator(clones.end()));
}

}  // namespace

// A pre-order walk moves each builder into out, with its key, dep hash and the view's style.
// Nulling the builder keeps a second call from taking it again.
void take_memo_builders(ViewNode& view, std::vector<MemoBuilder>& out) {
  if (view.rare && view.rare->memo && view.rare->memo->builder) {
    MemoNode& memo = *view.rare->memo;
    out.push_back({std::move(memo.builder), memo.key, memo.dep_hash, view.style});
    memo.builder = nullptr;
  }
  for (ViewNode& child : view.children) take_memo_builders(child, out);
}

void splice_memos(std::vector<MountedNode>& nodes, ComputedLayout& layout,
                  std::span<const MemoBuilder> builders, MemoRegistry& registry,
                  tavok_text::Typesetter& ts) {
  // 1.
  registry.seen.clear();
  // One counter serves every splice in the call, so each clone gets its own id.
  std::uint64_t next_id = ~std::uint64_t{0};

  // 2.
  for (const MemoBuilder& record : builders) {
    // The key is marked before the search, so an entry whose placeholder is missing or has no
    // rectangle survives step 3.
    registry.seen.insert(record.key);
    std::size_t p = 0;
    while (p < nodes.size() && !(nodes[p].memo_flag && nodes[p].memo_key == record.key)) ++p;
    if (p == nodes.size()) continue;
    const auto slot = layout.get(nodes[p].node_id);
    if (!slot) continue;

    auto it = registry.entries.find(record.key);
    // Reuse needs the same dependency hash and the exact same slot width and height.
    const bool reuse = it != registry.entries.end() && it->second.dep_hash == record.dep_hash &&
                       it->second.slot_width == slot->w && it->second.slot_height == slot->h;
    if (!reuse) {
      std::optional<MemoEntry> old;
      if (it != registry.entries.end()) {
        old = std::move(it->second);
        registry.entries.erase(it);
      }
      registry.entries.emplace(record.key, rebuild(record, std::move(old), slot->w, slot->h, ts));
      it = registry.entries.find(record.key);
      if (it == registry.entries.end()) fatal("insertado o reusado", "");
    }
    splice_entry(nodes, layout, it->second, p, *slot, next_id);
  }

  // 3.
  std::erase_if(registry.entries,
                [&](const auto& entry) { return !registry.seen.contains(entry.first); });
}

}  // namespace tavok_compositor::render::memo
