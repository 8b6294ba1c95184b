#pragma once
// Cache-boundary suggestions: a diagnostic that watches the mounted tree frame after frame and
// reports the subtrees that could be cached, are not, and have stayed unchanged for a number
// of consecutive frames.

#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <unordered_map>
#include <vector>

#include "tavok_compositor/render/cache.h"

namespace tavok_compositor::sugerencia {

struct SugerenciaBoundary {
  std::optional<std::string> label;  // the first text of the subtree, whole
  std::size_t index = 0;             // the subtree's root in the mounted list
  std::size_t nodes = 0;
  Rect rect;  // the root's rectangle; zeros when it has none
  std::uint32_t frames = 0;
};

class DetectorBoundaries {
public:
  // Suggests subtrees of 16 nodes or more after 30 unchanged frames.
  DetectorBoundaries() : DetectorBoundaries(con(16, 30)) {}
  [[nodiscard]] static DetectorBoundaries con(std::size_t min_nodes, std::uint32_t stable_frames);

  void clear();
  // This frame's suggestions, in list order of their roots. Subtrees are identified by their
  // position in the list: one that moves starts counting again.
  [[nodiscard]] std::vector<SugerenciaBoundary> observar(std::span<const MountedNode> nodes,
                                                         const ComputedLayout& layout,
                                                         render::cache::NodeIndex hovered,
                                                         render::cache::NodeIndex pressed);

private:
  struct Span {
    std::size_t start = 0;
    std::size_t end = 0;
    bool operator==(const Span&) const = default;
  };
  struct SpanHash {
    std::size_t operator()(const Span& s) const { return s.start * 0x9e3779b97f4a7c15ULL ^ s.end; }
  };
  struct Seen {
    std::uint64_t hash = 0;
    std::uint32_t frames = 0;
  };
  DetectorBoundaries(std::size_t min_nodes, std::uint32_t stable_frames, int)
      : m_min_nodes(min_nodes), m_stable_frames(stable_frames) {}

  std::unordered_map<Span, Seen, SpanHash> m_previous;
  std::unordered_map<Span, Seen, SpanHash> m_current;
  std::size_t m_min_nodes = 16;
  std::uint32_t m_stable_frames = 30;
};

// "  nodo 12 · 40 nodos · (0,24 320×600) · 30 cuadros quieto «Simulación»"
[[nodiscard]] std::string describir(const SugerenciaBoundary& s);

}  // namespace tavok_compositor::sugerencia
