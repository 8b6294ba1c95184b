#include "tavok_compositor/render/retenido.h"

#include "platform/vector/hash.h"
#include "tavok_compositor/render/montaje.h"

namespace tavok_compositor::render::retenido {
namespace {

using Sig = std::optional<std::uint64_t>;

// A leaf's intrinsic size changes its measured size just as its text does, though it lives
// in the measure map rather than in the node.
Sig with_intrinsic(Sig sig, const Mounted& m, const MountedNode& node) {
  if (!sig || m.intrinsic_sizes.empty()) return sig;
  const IntrinsicSize* size = m.intrinsic_sizes.find(node.node_id);
  if (!size) return sig;
  platform::vector::Hasher h;
  h.write_u64(*sig);
  h.write_f32(size->width);
  h.write_f32(size->height);
  return h.finish();
}

// Step 4: the previous tree emptied, its storage kept.
Mounted emptied(std::optional<Mounted>& previous) {
  if (!previous) return Mounted{};
  Mounted m = std::move(*previous);
  m.nodes.clear();
  m.text_measures.clear();
  m.intrinsic_sizes.clear();
  m.root = NodeId{};
  return m;
}

// Step 8: a list that can hold more than four times what it holds gives storage back.
void bound_storage(std::vector<MountedNode>& nodes) {
  const std::size_t n = std::max<std::size_t>(nodes.size(), 1);
  if (nodes.capacity() <= 4 * n) return;
  std::vector<MountedNode> smaller;
  smaller.reserve(2 * n);
  for (MountedNode& node : nodes) smaller.push_back(std::move(node));
  nodes = std::move(smaller);
}

}  // namespace

void view_child_counts(const ViewNode& view, std::vector<std::uint32_t>& out) {
  if (view.rare && view.rare->memo) {
    out.push_back(0);
    return;
  }
  out.push_back(static_cast<std::uint32_t>(view.children.size()));
  for (const ViewNode& child : view.children) view_child_counts(child, out);
}

std::optional<std::uint64_t> measure_sig_of(const MountedNode& node) {
  if (!node.text || node.text->runs) return 0;
  const TextSpec& t = *node.text;
  if (t.spans) return std::nullopt;
  platform::vector::Hasher h;
  h.write_str(t.text);
  h.write_f32(t.size);
  h.write_f32(t.weight);
  h.write_f32(t.line_height);
  h.write_u8(t.align);
  h.write_bool(t.italic);
  h.write_bool(t.max_lines.has_value());
  h.write_u64(t.max_lines.value_or(0));
  h.write_bool(t.ellipsis);
  h.write_bool(t.family.has_value());
  h.write_str(t.family ? std::string_view(*t.family) : std::string_view{});
  h.write_f32(t.letter_spacing);
  h.write_f32(t.word_spacing);
  h.write_bool(t.no_wrap);
  h.write_bool(t.break_anywhere);
  h.write_str(t.features);
  h.write_str(t.variations);
  h.write_f32(t.width);
  return h.finish();
}

void intercambiar_retenido(RetainedLayout& retained, std::vector<std::uint32_t>& shape,
                           std::vector<std::optional<std::uint64_t>>& sigs) {
  std::swap(retained.shape, shape);
  std::swap(retained.sigs, sigs);
  retained.spare_shape = std::move(shape);
  retained.spare_sigs = std::move(sigs);
  shape = {};
  sigs = {};
}

RetainedMount mount_incremental_reciclando(LayoutTree& tree, ViewNode view,
                                           std::optional<RetainedLayout> retained,
                                           std::optional<Mounted> previous) {
  // 1-3. The new shape, compared with the last one.
  const bool had_state = retained.has_value();
  RetainedLayout state = had_state ? std::move(*retained) : RetainedLayout{};
  std::vector<std::uint32_t> shape = std::move(state.spare_shape);
  shape.clear();
  view_child_counts(view, shape);
  const bool same_shape = had_state && shape == state.shape;

  // 4. Storage of the last frame.
  RetainedMount out;
  out.recycled = previous.has_value();
  out.mounted = emptied(previous);
  Mounted& m = out.mounted;
  std::vector<Sig> sigs = std::move(state.spare_sigs);
  sigs.clear();
  std::vector<NodeId> stack = std::move(state.stack);
  stack.clear();

  if (same_shape) {
    // 5. Every view lands on the layout node its position had; changed styles are written
    // (and dirty) by the mount, changed measured content is marked dirty here.
    m.root = montaje::mount_recursive(tree, view, m.nodes, m.text_measures, m.intrinsic_sizes,
                                      std::span<const NodeId>(state.ids), stack);
    for (std::size_t j = 0; j < m.nodes.size(); ++j) {
      const Sig s = with_intrinsic(measure_sig_of(m.nodes[j]), m, m.nodes[j]);
      if (j >= state.sigs.size() || !s || !state.sigs[j] || *state.sigs[j] != *s) {
        tree.mark_dirty(m.nodes[j].node_id);
      }
      sigs.push_back(s);
    }
    out.reused = true;
  } else {
    // 6. Every node is new.
    tree.clear();
    m.root = montaje::mount_recursive(tree, view, m.nodes, m.text_measures, m.intrinsic_sizes,
                                      std::nullopt, stack);
    state.ids.clear();
    for (const MountedNode& node : m.nodes) {
      state.ids.push_back(node.node_id);
      sigs.push_back(with_intrinsic(measure_sig_of(node), m, node));
    }
    out.reused = false;
  }

  // 7-9.
  state.stack = std::move(stack);
  state.root = m.root;
  intercambiar_retenido(state, shape, sigs);
  bound_storage(m.nodes);
  out.retained = std::move(state);
  return out;
}

}  // namespace tavok_compositor::render::retenido
