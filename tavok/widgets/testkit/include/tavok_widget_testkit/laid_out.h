#pragma once
// A view mounted, laid out and painted through the compositor, with the pointer questions
// the tests ask of it: which node a press at a point reaches, and what it and the drag after
// it send, found and decided as the runtime does.

#include <platform/vector/cairo_rasterizer.h>
#include <platform/vector/dump.h>
#include <platform/vector/scene.h>
#include <tavok_compositor/press.h>
#include <tavok_compositor/render/hit.h>
#include <tavok_compositor/render/montaje.h>
#include <tavok_compositor/render/pintado.h>
#include <tavok_text/typesetter.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <utility>
#include <vector>

namespace tavok_widget_testkit {

using namespace tavok_compositor;

inline tavok_text::Typesetter& typesetter() {
  static tavok_text::Typesetter ts;
  return ts;
}

// The pixels some texts add to a painted tree, in an image of `width` × `height` pixels whose
// top-left corner shows the layout point (x0, y0).
struct TextInk {
  double x0 = 0, y0 = 0;
  std::uint32_t width = 0, height = 0;
  std::vector<bool> inked; // row by row

  // The inked pixels outside `box` (layout coordinates, widened to whole pixels) and inside it.
  [[nodiscard]] std::pair<std::size_t, std::size_t> outside_inside(const Rect& box) const {
    const double left = std::floor(box.x) - x0, right = std::ceil(box.x + box.w) - x0;
    const double top = std::floor(box.y) - y0, bottom = std::ceil(box.y + box.h) - y0;
    std::size_t out = 0, in = 0;
    for (std::uint32_t y = 0; y < height; ++y)
      for (std::uint32_t x = 0; x < width; ++x)
        if (inked[std::size_t{y} * width + x])
          ++((x >= left && x < right && y >= top && y < bottom) ? in : out);
    return {out, in};
  }
};

struct LaidOut {
  LayoutTree tree;
  Mounted m;
  ComputedLayout layout;
  bool ok = false; // the layout succeeded
  // The node's handlers and the answer of the last press, kept as the runtime keeps its drag
  // until the release.
  struct Press {
    press::PressHandlers handlers;
    press::PressAnswer answer;
  };
  mutable std::optional<Press> held;

  template <class Msg> LaidOut(View<Msg> view, float w, float h) {
    m = render::montaje::mount(tree, std::move(view));
    auto l = tree.compute_with_measure_reciclando(
        m.root, w, h, render::montaje::LeafMeasure{typesetter(), m}, std::nullopt);
    ok = l.has_value();
    if (l)
      layout = std::move(*l);
  }

  [[nodiscard]] const MountedNode& node(std::size_t i) const { return m.nodes[i]; }
  [[nodiscard]] Rect rect(std::size_t i) const { return layout.get(m.nodes[i].node_id).value(); }

  // The first node (pre-order) from `from` that satisfies pred.
  [[nodiscard]] std::optional<std::size_t> find(const std::function<bool(const MountedNode&)>& pred,
                                                std::size_t from = 0) const {
    for (std::size_t i = from; i < m.nodes.size(); ++i)
      if (pred(m.nodes[i]))
        return i;
    return std::nullopt;
  }
  [[nodiscard]] std::optional<std::size_t> with_text(const std::string& text) const {
    return find([&](const MountedNode& n) { return n.text && n.text->text == text; });
  }
  [[nodiscard]] std::optional<std::size_t> with_label(const std::string& label) const {
    return find([&](const MountedNode& n) {
      return n.semantics && n.semantics->label && std::string(*n.semantics->label) == label;
    });
  }

  // The node a press at (x, y) reaches, as the runtime finds it.
  [[nodiscard]] std::optional<std::size_t> hit(float x, float y) const {
    return render::hit::hit_test_click(m.nodes, layout, x, y);
  }

  // What a primary press at (x, y) sends, decided as the runtime decides it; the drag it starts
  // (a gesture's included) is kept for drag().
  template <class Msg> [[nodiscard]] std::optional<Msg> click(float x, float y) const {
    held.reset();
    const auto i = hit(x, y);
    if (!i)
      return std::nullopt;
    Press p{press::PressHandlers::of(m.nodes[*i]), {}};
    p.answer = press::answer(p.handlers, layout.get(m.nodes[*i].node_id), x, y);
    auto click = std::move(p.answer.click);
    if (p.answer.kind != press::PressKind::Click)
      held = std::move(p);
    return take_msg<Msg>(std::move(click));
  }
  // What the drag the last press started sends for a pointer step, or at its end (which drops
  // it); none without one. A fling ends at rest: the kit keeps no velocity samples.
  template <class Msg>
  [[nodiscard]] std::optional<Msg> drag(float dx, float dy,
                                        DragPhase phase = DragPhase::Move) const {
    if (!held)
      return std::nullopt;
    if (phase == DragPhase::End) {
      dx = dy = 0;
    }
    const Press& p = *held;
    AnyMsg out;
    switch (p.answer.kind) {
    case press::PressKind::Fling:
      out = (*p.handlers.on_drag_fling)(phase, dx, dy);
      break;
    case press::PressKind::Gesture:
      out = phase == DragPhase::Move ? p.answer.gesture->move(dx, dy) : p.answer.gesture->release();
      break;
    case press::PressKind::Positional:
      out = (*p.handlers.on_drag_at)(phase, dx, dy, p.answer.x, p.answer.y);
      break;
    case press::PressKind::Click:
      break;
    case press::PressKind::Delta:
      out = (*p.handlers.on_drag)(phase, dx, dy);
      break;
    }
    if (phase == DragPhase::End)
      held.reset();
    return take_msg<Msg>(std::move(out));
  }

  // Where node i's text is drawn: the union of its line boxes, laid out and placed as the
  // painter places them (plain and rich text; none for a node without text or with colour
  // runs, or an empty text).
  [[nodiscard]] std::optional<Rect> text_box(std::size_t i) const {
    const MountedNode& n = m.nodes[i];
    if (!n.text || n.text->runs || n.text->text.empty())
      return std::nullopt;
    const Rect r = rect(i);
    const auto [l, top] = render::pintado::place_text(typesetter(), *n.text, r);
    if (l.lines.empty())
      return std::nullopt;
    float x0 = 1e30f, y0 = 1e30f, x1 = -1e30f, y1 = -1e30f;
    for (const auto& line : l.lines) {
      x0 = std::min(x0, r.x + line.x);
      y0 = std::min(y0, float(top) + line.y);
      x1 = std::max(x1, r.x + line.x + line.width);
      y1 = std::max(y1, float(top) + line.y + line.height);
    }
    return Rect{x0, y0, x1 - x0, y1 - y0};
  }

  // The parent of node i in the mounted list; none for the root.
  [[nodiscard]] std::optional<std::size_t> parent(std::size_t i) const {
    for (std::size_t k = i; k-- > 0;)
      if (m.nodes[k].subtree_end > i)
        return k;
    return std::nullopt;
  }

  // Nodes [from, to) painted into a scene, as text.
  [[nodiscard]] std::string paint(std::size_t from, std::size_t to) const {
    platform::vector::Scene scene;
    platform::geom::Affine transform;
    render::pintado::paint_range(scene, m.nodes, layout, typesetter(), std::nullopt, std::nullopt,
                                 from, to, transform);
    return platform::vector::dump(scene);
  }
  [[nodiscard]] std::string paint() const { return paint(0, m.nodes.size()); }
  // What the texts of nodes [from, to) add to the whole tree as the Cairo painter draws it:
  // painted with those texts and every other in a transparent ink, and again with all of them
  // transparent.
  [[nodiscard]] TextInk text_ink(std::size_t from, std::size_t to, double x0, double y0,
                                 std::uint32_t width, std::uint32_t height) const {
    auto behind = m.nodes;
    for (auto& n : behind)
      if (n.text)
        n.text->color.a = 0;
    auto drawn = behind;
    for (std::size_t i = from; i < to; ++i)
      if (drawn[i].text)
        drawn[i].text->color = m.nodes[i].text->color;
    static platform::vector::CairoRasterizer raster(1);
    auto pixels = [&](const std::vector<MountedNode>& nodes) {
      platform::vector::Scene scene;
      auto shift = platform::geom::Affine::translate(-x0, -y0);
      render::pintado::paint_range(scene, nodes, layout, typesetter(), std::nullopt, std::nullopt,
                                   0, nodes.size(), shift);
      std::vector<std::uint32_t> out;
      const auto image = raster.render(scene, {width, height, {0, 0, 0, 1}});
      if (!image)
        return out;
      for (std::uint32_t y = 0; y < height; ++y)
        for (std::uint32_t x = 0; x < width; ++x)
          out.push_back(image->rgba_at(x, y));
      return out;
    };
    const auto with = pixels(drawn), without = pixels(behind);
    TextInk ink{x0, y0, width, height, {}};
    ink.inked.resize(std::size_t{width} * height, false);
    for (std::size_t k = 0; k < with.size() && k < without.size(); ++k)
      ink.inked[k] = with[k] != without[k];
    return ink;
  }

  // Just the node itself, without its subtree.
  [[nodiscard]] std::string paint_one(std::size_t i) const { return paint(i, i + 1); }
};

} // namespace tavok_widget_testkit
