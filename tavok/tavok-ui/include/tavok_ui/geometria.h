// Node geometry published process-wide after every full frame of the main window, so code
// outside the view tree can ask where a node with a geometry key was drawn.
#pragma once

#include <tavok_compositor/mounted.h>

#include <array>
#include <cstdint>
#include <memory>
#include <optional>
#include <vector>

namespace tavok_ui::geometria {

struct Medido {
  std::array<float, 4> rect{}; // x, y, w, h in the frame's layout coordinates
  std::uint64_t key = 0;
  std::uint32_t index = 0; // position in the frame's mounted list (pre-order)
};

struct Geometria {
  std::vector<Medido> medidos; // in mounted-list order
  std::uint64_t cuadro = 0;    // publication number, 1 for the first of the process

  // The rectangle of the first node with that key.
  std::optional<std::array<float, 4>> rect(std::uint64_t key) const;
};

// Stamps the set with the next publication number and makes it the latest.
void publicar_geometria(Geometria g);
// The latest publication, shared and immutable; none before the first.
std::shared_ptr<const Geometria> geometria();
// Publications so far.
std::uint64_t frames_published();

// Collects the keyed nodes of a frame and publishes them. `key_at(i)` gives node i's geometry
// key, `rect(i)` its rectangle in the layout. Until some node has carried a key, this only
// walks the list; once something was published, every frame publishes, an empty set included,
// so a node that loses its key stops being findable at the next frame.
template <typename KeyOf, typename Rect>
void publish_nodes(std::size_t node_count, KeyOf&& key_at, Rect&& rect) {
  std::vector<Medido> medidos;
  for (std::size_t i = 0; i < node_count; ++i) {
    const std::optional<std::uint64_t> k = key_at(i);
    if (!k)
      continue;
    const std::optional<std::array<float, 4>> r = rect(i);
    if (!r)
      continue;
    medidos.push_back({*r, *k, static_cast<std::uint32_t>(i)});
  }
  if (medidos.empty() && frames_published() == 0)
    return;
  publicar_geometria({std::move(medidos), 0});
}

// The frame pipeline's call after every full frame of the main window.
void publicar_de(const tavok_compositor::Mounted& mounted,
                 const tavok_compositor::ComputedLayout& layout);

} // namespace tavok_ui::geometria
