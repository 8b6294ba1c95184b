/*
 * Publishes the last frame's measured rectangles for readers on any thread. Each publication
 * stamps a frame number from an atomic counter and swaps in a new immutable set under a mutex, and
 * readers get a shared pointer to whichever set was current. Until the first publication that
 * pointer is null.
 */
#include "tavok_ui/geometria.h"

#include <atomic>
#include <mutex>

namespace tavok_ui::geometria {
namespace {

std::atomic<std::uint64_t> CUADRO{0};
std::mutex GEOMETRY_MUTEX;
std::shared_ptr<const Geometria> GEOMETRIA;

} // namespace

std::optional<std::array<float, 4>> Geometria::rect(std::uint64_t key) const {
  // A linear scan that returns the first entry with the key.
  for (const Medido& m : medidos)
    if (m.key == key)
      return m.rect;
  return std::nullopt;
}

void publicar_geometria(Geometria g) {
  // Numbers start at 1: the first call's fetch_add returns 0.
  g.cuadro = CUADRO.fetch_add(1) + 1;
  auto fresh = std::make_shared<const Geometria>(std::move(g));
  {
    std::lock_guard lock(GEOMETRY_MUTEX);
    GEOMETRIA.swap(fresh);
  }
  // The previous set is released here, outside the lock, unless a reader still holds it.
}

std::shared_ptr<const Geometria> geometria() {
  std::lock_guard lock(GEOMETRY_MUTEX);
  return GEOMETRIA;
}

std::uint64_t frames_published() {
  return CUADRO.load();
}

void publicar_de(const tavok_compositor::Mounted& mounted,
                 const tavok_compositor::ComputedLayout& layout) {
  const auto& nodes = mounted.nodes;
  publish_nodes(
      nodes.size(),
      [&](std::size_t i) -> std::optional<std::uint64_t> {
        // Nodes without rare data or without a geometry id yield no key, and nodes absent from the
        // layout yield no rectangle.
        return nodes[i].rare ? nodes[i].rare->geometry_id : std::nullopt;
      },
      [&](std::size_t i) -> std::optional<std::array<float, 4>> {
        const auto r = layout.get(nodes[i].node_id);
        if (!r)
          return std::nullopt;
        return std::array<float, 4>{r->x, r->y, r->w, r->h};
      });
}

} // namespace tavok_ui::geometria
