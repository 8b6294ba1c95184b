/*
 * Builds painted views for scene tests. Painted mounts a View<Msg> into its own LayoutTree and
 * lays it out at the given size, measuring leaves with the Typesetter. paint_dump then paints
 * every mounted node with an identity transform and returns the scene as text. kids and box are
 * shorthands for child lists and fixed-size boxes.
 */
#pragma once
// A view mounted, laid out and painted, for tests that read the scene as text.

#include <optional>
#include <string>

#include "platform/vector/dump.h"
#include "tavok_compositor/render/montaje.h"
#include "tavok_compositor/render/pintado.h"
#include "tavok_text/typesetter.h"
#include "test_msg.h"

namespace tavok_compositor::fixtures {

using V = View<Msg>;

struct Painted {
  LayoutTree tree;
  Mounted mounted;
  ComputedLayout layout;

  Painted(tavok_text::Typesetter& ts, V view, float width = 200, float height = 100) {
    mounted = render::montaje::mount(tree, std::move(view));
    // No earlier layout is passed in, so each Painted lays out from scratch.
    layout = *tree.compute_with_measure_reciclando(mounted.root, width, height,
                                                   render::montaje::LeafMeasure{ts, mounted},
                                                   std::nullopt);
  }
};

// The scene of paint_range over the whole list, as text.
inline std::string paint_dump(tavok_text::Typesetter& ts, const Painted& p,
                              render::pintado::NodeIndex hovered = std::nullopt,
                              render::pintado::NodeIndex pressed = std::nullopt) {
  platform::vector::Scene scene;
  platform::geom::Affine t;
  // The range 0 to size covers every node. The default Affine is the identity, which is why the
  // dumps show xf(1 0 0 1 0 0) for untransformed nodes.
  render::pintado::paint_range(scene, p.mounted.nodes, p.layout, ts, hovered, pressed, 0,
                               p.mounted.nodes.size(), t);
  return platform::vector::dump(scene);
}

template <class... T>
std::vector<V> kids(T&&... v) {
  std::vector<V> out;
  (out.push_back(std::forward<T>(v)), ...);
  return out;
}

inline V box(float w, float h) { return V{}.size(pt(w), pt(h)); }

}  // namespace tavok_compositor::fixtures
