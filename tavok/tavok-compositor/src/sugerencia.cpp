/*
 * Watches subtrees across frames and suggests those that stay unchanged long enough to become
 * cache boundaries. observar walks the nodes in pre-order, where subtree_end is one past a node's
 * last descendant. Stacks of subtree ends track whether the walk is inside an excluding ancestor,
 * or inside a boundary or suggestion that is already covered. Each qualifying subtree is hashed
 * and its run of identical frames is counted, keyed by its index range. m_previous and m_current
 * are swapped at the end of each call, so each call compares against the one before it; clear
 * resets every count. describir formats one suggestion as a text line.
 */
#include "tavok_compositor/sugerencia.h"

#include <cmath>

namespace tavok_compositor::sugerencia {

using render::cache::excludes_boundaries;
using render::cache::refuses_caching;

DetectorBoundaries DetectorBoundaries::con(std::size_t min_nodes, std::uint32_t stable_frames) {
  return DetectorBoundaries(min_nodes, stable_frames, 0);
}

void DetectorBoundaries::clear() {
  m_previous.clear();
  m_current.clear();
}

std::vector<SugerenciaBoundary> DetectorBoundaries::observar(std::span<const MountedNode> nodes,
                                                             const ComputedLayout& layout,
                                                             render::cache::NodeIndex hovered,
                                                             render::cache::NodeIndex pressed) {
  std::vector<SugerenciaBoundary> out;
  // 1.
  m_current.clear();
  // 2.
  std::vector<std::size_t> exclusion, covered;
  for (std::size_t i = 0; i < nodes.size(); ++i) {
    while (!exclusion.empty() && exclusion.back() <= i) exclusion.pop_back();
    while (!covered.empty() && covered.back() <= i) covered.pop_back();
    const MountedNode& n = nodes[i];
    // The end is clamped so that a subtree_end past the node list cannot index out of range.
    const std::size_t end = std::min(n.subtree_end, nodes.size());
    const bool boundary = n.rare && n.rare->cache_boundary;
    // Inside a covered region nothing is suggested. Only nested boundaries are pushed, so that
    // their ends keep the stack correct.
    if (!covered.empty()) {
      // 3.
      if (boundary) covered.push_back(end);
    } else if (boundary) {
      // 4.
      covered.push_back(end);
    } else {
      // 5.
      const auto inside = [&](render::cache::NodeIndex idx) {
        return idx && *idx >= i && *idx < end;
      };
      // end - i counts the node itself plus all its descendants. A subtree holding the hovered or
      // pressed node is rejected.
      bool candidate = exclusion.empty() && end - i >= m_min_nodes && !inside(hovered) &&
                       !inside(pressed);
      // One node anywhere in the subtree that refuses caching rules out the whole subtree.
      for (std::size_t j = i; candidate && j < end; ++j) candidate = !refuses_caching(nodes[j]);
      if (candidate) {
        // 6.
        const Rect rect = layout.get(n.node_id).value_or(Rect{});
        const std::uint64_t hash =
            render::cache::boundary_hash(nodes, layout, i, end, rect.x, rect.y);
        std::uint32_t frames = 1;
        // The count continues only when the same (start, end) range had the same hash on the
        // previous call. Any change to the hash, or a missing range, restarts the count at 1. With
        // m_stable_frames = 3, the subtree is reported on its third identical call in a row.
        if (auto it = m_previous.find({i, end}); it != m_previous.end() && it->second.hash == hash) {
          frames = it->second.frames + 1;
        }
        // Only candidates are written to m_current, so a subtree that fails to qualify for one
        // call loses its count.
        m_current[{i, end}] = {hash, frames};
        // 7.
        if (frames >= m_stable_frames) {
          std::optional<std::string> label;
          // The label is the first text found in pre-order within the subtree.
          for (std::size_t j = i; j < end && !label; ++j) {
            if (nodes[j].text) label = nodes[j].text->text;
          }
          out.push_back({std::move(label), i, end - i, rect, frames});
          // Once a subtree is reported it counts as covered, so none of its descendants is
          // suggested as well.
          covered.push_back(end);
        }
      }
    }
    // 8.
    if (excludes_boundaries(n)) exclusion.push_back(n.subtree_end);
  }
  // 9.
  std::swap(m_previous, m_current);
  return out;
}

std::string describir(const SugerenciaBoundary& s) {
  // llround rounds halves away from zero, so 2.5 becomes 3 and -2.5 becomes -3.
  auto whole = [](float v) { return std::to_string(static_cast<long long>(std::llround(v))); };
  std::string line = "  nodo " + std::to_string(s.index) + " · " + std::to_string(s.nodes) +
                     " nodos · (" + whole(s.rect.x) + "," + whole(s.rect.y) + " " +
                     whole(s.rect.w) + "×" + whole(s.rect.h) + ") · " +
                     std::to_string(s.frames) + " cuadros quieto";
  if (s.label) {
    // The first 28 characters (scalar values) of the label.
    const std::string& l = *s.label;
    std::size_t bytes = 0;
    // Each step moves past one lead byte and then any UTF-8 continuation bytes (10xxxxxx), so the
    // cut never splits a code point. For example, "adiós" is 6 bytes and 5 characters, and is kept
    // whole.
    for (int chars = 0; bytes < l.size() && chars < 28; ++chars) {
      ++bytes;
      while (bytes < l.size() && (static_cast<unsigned char>(l[bytes]) & 0xC0) == 0x80) ++bytes;
    }
    line += " «" + l.substr(0, bytes) + "»";
  }
  return line;
}

}  // namespace tavok_compositor::sugerencia
