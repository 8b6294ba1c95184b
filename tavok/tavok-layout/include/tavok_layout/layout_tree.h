#pragma once
// LayoutTree: the layout engine's node tree plus the rounding flag. The mount fills it, one
// call lays it out for a window size with the runtime's leaf measure function, and the
// result is a ComputedLayout of absolute rectangles.

#include <cstddef>
#include <expected>
#include <optional>
#include <span>
#include <string>
#include <vector>

#include "platform/flexgrid/flexgrid.h"
#include "tavok_layout/computed_layout.h"

namespace tavok_layout {

using Style = platform::flexgrid::Style;
using AvailableSpace = platform::flexgrid::AvailableSpace;
// The known width and height of a leaf's content box, each present when fixed.
using KnownSize = platform::flexgrid::Size<std::optional<float>>;
// The space for a leaf's content: definite, min-content or max-content per axis.
using AvailableSize = platform::flexgrid::Size<AvailableSpace>;
using ContentSize = platform::flexgrid::Size<float>;

struct LayoutError {
  enum class Kind { Engine };
  Kind kind = Kind::Engine;
  std::string message;  // the engine's message

  [[nodiscard]] std::string display() const { return "flexgrid: " + message; }
  [[nodiscard]] std::string debug() const { return "Engine(" + message + ")"; }
};

class LayoutTree {
public:
  // An empty tree with room for 16 nodes, rounding on, and an identity of its own that every
  // id it hands out carries.
  LayoutTree();

  [[nodiscard]] std::expected<NodeId, LayoutError> leaf(Style style);
  // Children of another tree are an error.
  [[nodiscard]] std::expected<NodeId, LayoutError> node(Style style,
                                                        std::span<const NodeId> children);
  // Removes every node; ids handed out before name no node afterwards.
  void clear();

  // Replaces the style of a live node when it differs field by field, marking the node
  // and its ancestors dirty; returns whether it changed. A dead or foreign id is a fatal error.
  bool set_style(NodeId node, const Style& style);
  // Invalidates the cached layouts of a live node and its ancestors. A dead or foreign id is
  // fatal.
  void mark_dirty(NodeId node);
  [[nodiscard]] bool contains(NodeId node) const {
    return node.tree == m_tag && m_engine.contains(node.engine_id());
  }
  // A dead or foreign id is fatal.
  [[nodiscard]] const Style& style(NodeId node) const;
  [[nodiscard]] std::uint32_t identity() const { return m_tag; }
  [[nodiscard]] bool rounding() const { return m_rounding; }
  [[nodiscard]] const platform::flexgrid::Tree& engine() const { return m_engine; }
  [[nodiscard]] platform::flexgrid::Tree& engine() { return m_engine; }

  // Lays the tree out at width x height with leaves sized by their style alone.
  [[nodiscard]] std::expected<ComputedLayout, LayoutError> compute(NodeId root, float width,
                                                                   float height);

  // Lays the tree out at width x height (both definite), sizing every node without
  // children with measure(node, known, available) -> content size, called on this thread
  // during the call only. known holds the content box's width and height where the style
  // or the parent fixes them; available is the space for the content box in each axis
  // (definite, min-content or max-content). The engine applies min/max sizes, padding,
  // border and known sizes around the returned size. With rounding on, the rectangles are
  // snapped to whole pixels. The result re-uses previous's storage when given.
  template <class Measure>
  [[nodiscard]] std::expected<ComputedLayout, LayoutError> compute_with_measure_reciclando(
      NodeId root, float width, float height, Measure&& measure,
      std::optional<ComputedLayout>&& previous) {
    auto call = [&measure, tag = m_tag](platform::flexgrid::NodeId n, KnownSize k,
                                         AvailableSize a) -> ContentSize {
      return measure(NodeId{n.value, tag}, k, a);
    };
    return run(root, width, height, platform::flexgrid::MeasureRef(call),
               previous ? &*previous : nullptr);
  }

private:
  [[nodiscard]] std::expected<ComputedLayout, LayoutError> run(
      NodeId root, float width, float height, platform::flexgrid::MeasureRef measure,
      ComputedLayout* previous);

  [[nodiscard]] NodeId tagged(platform::flexgrid::NodeId id) const { return {id.value, m_tag}; }
  [[nodiscard]] platform::flexgrid::NodeId checked(NodeId id, const char* what) const;

  platform::flexgrid::Tree m_engine;
  bool m_rounding = true;
  std::uint32_t m_tag;
  std::vector<platform::flexgrid::NodeId> m_children;  // scratch of node()
};

}  // namespace tavok_layout
