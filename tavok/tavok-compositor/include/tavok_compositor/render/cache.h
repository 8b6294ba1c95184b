#pragma once
// The repaint cache. A view marks a subtree as a cache boundary (cache_boundary, a key of its
// choosing); the subtree is recorded once into a scene of its own, relative to its top-left
// corner, and that scene is appended to the frame's scene while a content hash of the subtree
// stays the same. Everything else is painted directly.

#include <cstdint>
#include <span>

#include "platform/vector/hash.h"
#include "tavok_compositor/key_map.h"
#include "tavok_compositor/render/pintado.h"

namespace tavok_compositor::render::cache {

using pintado::NodeIndex;
using pintado::Scene;

struct CachedBoundary {
  Scene scene;
  std::uint64_t hash = 0;
};

class RepaintCache {
public:
  RepaintCache() = default;

  // Empties the keys seen, keeping their storage.
  void begin_frame() { m_seen.clear(); }
  // Drops every entry whose key was not seen this frame.
  void gc();
  // Drops every entry; the keys seen and the counters stay.
  void clear() { m_entries.clear(); }

  // Boundaries replayed with an unchanged hash, and recorded anew; both only grow.
  [[nodiscard]] std::uint64_t hits() const { return m_hits; }
  [[nodiscard]] std::uint64_t misses() const { return m_misses; }
  [[nodiscard]] std::size_t size() const { return m_entries.size(); }

private:
  friend void paint_cached(Scene&, std::span<const MountedNode>, const ComputedLayout&,
                           tavok_text::Typesetter&, NodeIndex, NodeIndex, RepaintCache&);
  KeyMap<CachedBoundary> m_entries;
  KeySet m_seen;
  std::uint64_t m_hits = 0;
  std::uint64_t m_misses = 0;
};

// Paints the whole list, replaying boundaries whose content is unchanged and recording those
// whose content changed.
void paint_cached(Scene& scene, std::span<const MountedNode> nodes, const ComputedLayout& layout,
                  tavok_text::Typesetter& ts, NodeIndex hovered, NodeIndex pressed,
                  RepaintCache& cache);

// The content hash of nodes [start, end) with positions relative to the origin: everything
// that changes how the range paints, so that a replayed scene is never stale.
[[nodiscard]] std::uint64_t boundary_hash(std::span<const MountedNode> nodes,
                                          const ComputedLayout& layout, std::size_t start,
                                          std::size_t end, float origin_x, float origin_y);

void hash_color(const Color& c, platform::vector::Hasher& h);

// Whether the node opens a layer, clips, transforms, sticks or belongs to the over layer: a
// boundary inside its subtree could not be painted as a piece of its own.
[[nodiscard]] bool excludes_boundaries(const MountedNode& n);
// Whether the node must be painted afresh every frame (custom drawing, masks, animations).
[[nodiscard]] bool refuses_caching(const MountedNode& n);

}  // namespace tavok_compositor::render::cache
