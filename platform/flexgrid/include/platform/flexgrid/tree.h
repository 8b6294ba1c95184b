#pragma once
// The layout tree: nodes in a slot map with generations, each holding a style, ordered
// children, a layout cache and its computed layout (unrounded, and rounded to whole pixels).
//
// compute_layout lays out a subtree with the CSS flexbox, grid and block algorithms; leaves
// are sized by a caller-supplied measure function. Changing a node's style or children marks
// it and every ancestor dirty; a clean node answers from its cache, so re-laying out a tree
// whose nodes are all clean does no work below the root.
//
// Where it departs from CSS:
// - flex_shrink defaults to 0 (see Style);
// - baselines are synthesised from the border box's bottom edge (leaves report no text
//   baseline), and only rows align items on them;
// - a box's min-content height is taken to be its max-content height, so the measure
//   function never sees a min-content height constraint;
// - block layout does not collapse margins.

#include <cstddef>
#include <cstdint>
#include <expected>
#include <memory>
#include <span>
#include <string>
#include <type_traits>
#include <utility>

#include "platform/flexgrid/geometry.h"
#include "platform/flexgrid/style.h"

namespace platform::flexgrid {

// A node: slot index in the low 32 bits, the slot's generation in the high 32 bits. An id
// whose generation no longer matches its slot names no node.
struct NodeId {
  std::uint64_t value = ~std::uint64_t{0};

  static constexpr NodeId make(std::uint32_t slot, std::uint32_t generation) {
    return {(std::uint64_t{generation} << 32) | slot};
  }
  [[nodiscard]] constexpr std::uint32_t slot() const { return static_cast<std::uint32_t>(value); }
  [[nodiscard]] constexpr std::uint32_t generation() const {
    return static_cast<std::uint32_t>(value >> 32);
  }
  bool operator==(const NodeId&) const = default;
};

// A node's computed box. location is the border box's top-left relative to the parent's
// border box; size is the border box.
struct Layout {
  Point<float> location;
  Size<float> size;
  Size<float> content_size; // extent of the children's boxes, for scrolling
  Edges<float> margin;
  Edges<float> padding;
  Edges<float> border;
  bool operator==(const Layout&) const = default;
};

struct TreeError {
  enum class Kind : std::uint8_t { UnknownNode, ChildHasParent, ChildIsAncestor };
  Kind kind = Kind::UnknownNode;
  std::string message;
};

// Asks a leaf for its content size. known: the content box's width and height where the
// style or the parent fixes them; available: the space for the content box in each axis.
// Called only from compute_layout, on the calling thread.
class MeasureRef {
public:
  MeasureRef() = default;
  template <class F>
  requires(!std::is_same_v<std::remove_cvref_t<F>, MeasureRef>)
      MeasureRef(F& f) // NOLINT: implicit on purpose, the callable outlives the call
      : m_context(static_cast<void*>(&f)),
        m_call([](void* c, NodeId n, Size<OptF> k, Size<AvailableSpace> a) -> Size<float> {
          return (*static_cast<F*>(c))(n, k, a);
        }) {}

  [[nodiscard]] bool is_set() const { return m_call != nullptr; }
  Size<float> operator()(NodeId n, Size<OptF> known, Size<AvailableSpace> available) const {
    return m_call(m_context, n, known, available);
  }

private:
  void* m_context = nullptr;
  Size<float> (*m_call)(void*, NodeId, Size<OptF>, Size<AvailableSpace>) = nullptr;
};

// Counters of the work done by layouts since the last reset, for tests and benchmarks.
struct LayoutStats {
  std::uint64_t node_layouts = 0; // node layout runs that missed the cache
  std::uint64_t cache_hits = 0;
  std::uint64_t measure_calls = 0;
};

namespace detail {
struct Storage;
}

class Tree {
public:
  explicit Tree(std::size_t capacity = 16);
  ~Tree();
  Tree(Tree&&) noexcept;
  Tree& operator=(Tree&&) noexcept;
  Tree(const Tree&) = delete;
  Tree& operator=(const Tree&) = delete;

  [[nodiscard]] std::expected<NodeId, TreeError> new_leaf(Style style);
  [[nodiscard]] std::expected<NodeId, TreeError> new_node(Style style,
                                                          std::span<const NodeId> children);
  // Replaces the style; when it differs field by field, marks the node dirty. Returns whether
  // it changed.
  [[nodiscard]] std::expected<bool, TreeError> set_style(NodeId node, const Style& style);
  [[nodiscard]] std::expected<void, TreeError> set_children(NodeId node,
                                                            std::span<const NodeId> children);
  [[nodiscard]] std::expected<void, TreeError> add_child(NodeId parent, NodeId child);
  // Removes the node (detaching it from its parent); its children become roots.
  [[nodiscard]] std::expected<void, TreeError> remove(NodeId node);
  // Invalidates the node's cached layouts and those of all its ancestors.
  [[nodiscard]] std::expected<void, TreeError> mark_dirty(NodeId node);
  // Removes every node; every id handed out before names no node afterwards.
  void clear();

  [[nodiscard]] bool contains(NodeId node) const;
  [[nodiscard]] std::size_t size() const;         // live nodes
  [[nodiscard]] std::size_t capacity() const;     // slots allocated
  [[nodiscard]] bool is_dirty(NodeId node) const; // no cached layout; dead ids are fatal

  // Accessors of live nodes; a dead or foreign id is a fatal error.
  [[nodiscard]] const Style& style(NodeId node) const;
  [[nodiscard]] std::span<const NodeId> children(NodeId node) const;
  [[nodiscard]] const Layout& layout(NodeId node) const;           // rounded
  [[nodiscard]] const Layout& unrounded_layout(NodeId node) const; // as computed

  // Lays out the subtree of root into the available space. Without a measure function
  // leaves measure 0 x 0. A root whose width is auto fills a definite available width, as a
  // block-level box does; its height comes from its content. layout() reads the result of
  // the last round_layout.
  [[nodiscard]] std::expected<void, TreeError>
  compute_layout(NodeId root, Size<AvailableSpace> available, MeasureRef measure = {});
  // Snaps the subtree's layout to whole pixels: every edge's absolute position is rounded,
  // and sizes follow from the rounded edges, so adjacent boxes never gap or overlap.
  [[nodiscard]] std::expected<void, TreeError> round_layout(NodeId root);

  // Calls visit(node, absolute position, size) for every node of root's subtree in
  // pre-order, from the rounded layout or the unrounded one. Positions are relative to
  // root's parent. Returns false when root is not in the tree.
  template <class Visit> bool visit_absolute(NodeId root, bool rounded, Visit&& visit) const {
    return walk_absolute(
        root, rounded,
        [](void* c, NodeId n, Point<float> p, Size<float> s) {
          (*static_cast<std::remove_reference_t<Visit>*>(c))(n, p, s);
        },
        static_cast<void*>(&visit));
  }

  [[nodiscard]] const LayoutStats& stats() const;
  void reset_stats();

private:
  using WalkFn = void (*)(void*, NodeId, Point<float>, Size<float>);
  bool walk_absolute(NodeId root, bool rounded, WalkFn fn, void* context) const;

  std::unique_ptr<detail::Storage> m_storage;
};

} // namespace platform::flexgrid
