// A simulator-shaped view tree (menubar, a side panel of labels and sliders, a status bar and
// the world canvas) of about 2,000 nodes, with text measured by the typesetter.
// - view/: building, mounting and laying it out (timed whole; mount+layout_us is the part
//   after the build): the first frame (fresh mount, everything
//   laid out) and a steady frame (same shape and content: the retained mount re-uses every
//   layout node). The typesetter's shape cache is warm, as after the program's first frame.
// - paint/: painting it into a vector scene through the repaint cache, with the menubar, the
//   side panel and the status bar as cache boundaries: every boundary replayed, every
//   boundary recorded anew, and the same tree without boundaries.

#include <benchmark/benchmark.h>

#include <chrono>
#include <memory>
#include <optional>
#include <string>
#include <variant>
#include <vector>

#include "tavok_compositor/tavok_compositor.h"
#include "tavok_text/typesetter.h"

namespace {

namespace tc = tavok_compositor;
using tc::pct;
using tc::pt;

// Shaped like an application's message: small variants and a shared immutable payload.
struct Select {
  int index = 0;
};
struct ParamDelta {
  int slot = 0;
  float delta = 0;
};
struct PlanReady {
  std::shared_ptr<const std::vector<float>> cells;
};
using Msg = std::variant<Select, ParamDelta, PlanReady>;
using V = tc::View<Msg>;

const tc::Color kText{0.9f, 0.9f, 0.92f, 1};
const tc::Color kMuted{0.6f, 0.6f, 0.65f, 1};
const tc::Color kPanel{0.12f, 0.12f, 0.14f, 1};
const tc::Color kButton{0.2f, 0.2f, 0.24f, 1};
const tc::Color kHover{0.26f, 0.26f, 0.3f, 1};
const tc::Color kAccent{0.35f, 0.55f, 0.95f, 1};

struct Builder {
  std::size_t nodes = 0;

  V label(std::string text, float size = 12, tc::Color color = kText) {
    ++nodes;
    return V{}.text_aligned(std::move(text), size, color, 0);
  }
  V button(std::string text, int index) {
    ++nodes;
    return V{}.row().height(pt(24)).padding(0, 10, 0, 10).justify_content(tc::AlignContent::Center)
        .align_items(tc::AlignItems::Center).fill(kButton).hover_fill(kHover).corner_radius(6)
        .shadow({tc::Color{0, 0, 0, 0.15f}, 5, 0, 1.5, -1})
        .border(1, tc::Color{1, 1, 1, 0.08f})
        .on_click(Select{index})
        .role(tc::role::kButton)
        .children(one(label(std::move(text)).text_no_wrap()));
  }
  // The slider row of the widgets: label box, track holder (track, fill, thumb), value box.
  V slider(int slot, float value) {
    nodes += 5;  // row, label box, holder, track, value box
    std::vector<V> track_parts;
    ++nodes;
    track_parts.push_back(V{}.absolute(pt(0), pt(0)).size(pct(value * 100), pt(6))
                              .fill(kAccent).corner_radius(3));
    ++nodes;
    track_parts.push_back(V{}.absolute(pct(value * 100), pt(-4)).size(pt(14), pt(14))
                              .fill(kText).corner_radius(7));
    V track = V{}.width(pct(100)).height(pt(6)).fill(kButton).corner_radius(3)
                  .children(std::move(track_parts));
    V holder = V{}.row().flex_grow(1).flex_shrink(1).height(pct(100))
                   .align_items(tc::AlignItems::Center).cursor(tc::cursor::kPointer)
                   .draggable([slot](tc::DragPhase phase, float dx, float) -> std::optional<Msg> {
                     if (phase == tc::DragPhase::End) return std::nullopt;
                     return ParamDelta{slot, dx / 100};
                   })
                   .role(tc::role::kSlider)
                   .aria_value(std::to_string(value))
                   .children(one(std::move(track)));
    std::vector<V> row;
    row.push_back(V{}.width(pt(110)).flex_shrink(1).children(
        one(label("parámetro " + std::to_string(slot), 12, kMuted))));
    row.push_back(std::move(holder));
    row.push_back(V{}.width(pt(48)).children(one(label(std::to_string(value).substr(0, 4)))));
    return V{}.row().gap(8).width(pct(100)).height(pt(26)).flex_shrink(1)
        .children(std::move(row));
  }
  static std::vector<V> one(V v) {
    std::vector<V> out;
    out.push_back(std::move(v));
    return out;
  }
};

// One panel section: 120 labels, with 37 sliders among them, within `budget` nodes.
V section(Builder& b, int block, std::size_t budget, int variant) {
  const std::size_t start = b.nodes;
  auto left = [&] { return budget - std::min(budget, b.nodes - start); };
  std::vector<V> items;
  int sliders = 0;
  for (int i = 0; i < 120 && left() > 0; ++i) {
    std::string t = "etiqueta " + std::to_string(block) + "." + std::to_string(i);
    if (i % 9 == 0) t += " con un texto algo más largo que se parte en dos líneas";
    items.push_back(b.label(std::move(t)));
    if (i % 10 == 9) {
      for (int k = 0; k < 3 && sliders < 37 && left() >= 9; ++k, ++sliders) {
        items.push_back(b.slider(block * 100 + sliders, 0.1f * static_cast<float>(k + 1)));
      }
    }
  }
  while (sliders < 37 && left() >= 9) items.push_back(b.slider(block * 100 + sliders++, 0.5f));
  ++b.nodes;
  return V{}.column().gap(4).fill(variant % 2 ? kPanel : kButton).children(std::move(items));
}

// variant changes the fill of every section and of the status bar; boundaries marks the
// menubar, the side panel and the status bar as repaint-cache boundaries.
V build(std::size_t target, std::size_t* count, int variant = 0, bool boundaries = false) {
  Builder b;
  std::vector<V> titles;
  int index = 0;
  for (const char* t : {"Archivo", "Editar", "Ver", "Mundo", "Laboratorio", "Ayuda"}) {
    titles.push_back(b.button(t, index++));
  }
  ++b.nodes;
  V menubar = V{}.row().gap(2).width(pct(100)).height(pt(30)).padding(0, 6, 0, 6).fill(kPanel)
                  .role(tc::role::kMenuBar).children(std::move(titles));

  std::vector<V> tabs;
  for (const char* t : {"Mundo", "Conceptos", "ψ", "Lab", "Vista"}) {
    tabs.push_back(b.button(t, index++));
  }
  ++b.nodes;
  std::vector<V> panel_children;
  panel_children.push_back(V{}.row().gap(4).flex_wrap(tc::FlexWrap::Wrap).children(std::move(tabs)));
  // The panel, the status bar, the canvas and the frame add 12 nodes after the sections.
  for (int block = 0; b.nodes + 12 < target; ++block) {
    panel_children.push_back(
        section(b, block, std::min<std::size_t>(400, target - 13 - b.nodes), variant));
  }
  b.nodes += 2;
  V scrolled = V{}.column().gap(10).width(pct(100)).margin(-120, 0, 0, 0).padding(14)
                   .on_scroll([](float, float dy) -> std::optional<Msg> {
                     return ParamDelta{-1, dy};
                   })
                   .children(std::move(panel_children));
  V side = V{}.column().size(pt(240), pct(100)).fill(kPanel).clip_children()
               .overflow(tc::Overflow::Clip, tc::Overflow::Clip).children(Builder::one(std::move(scrolled)));
  ++b.nodes;
  V canvas = V{}.flex_grow(1).flex_shrink(1)
                 .paint_with([](platform::vector::Scene&, tavok_text::Typesetter&, tc::PaintRect) {})
                 .on_click_at([](float, float, float, float) -> std::optional<Msg> {
                   return Select{-1};
                 });
  ++b.nodes;
  std::vector<V> middle_kids;
  middle_kids.push_back(std::move(canvas));
  middle_kids.push_back(std::move(side));
  V middle = V{}.row().width(pct(100)).min_width(pt(0)).min_height(pt(0)).flex_grow(1)
                 .flex_shrink(1).align_items(tc::AlignItems::Stretch)
                 .children(std::move(middle_kids));

  std::vector<V> status_items;
  for (const char* t : {"tick 1234", "población 2500", "gini 0.31", "60 fps"}) {
    status_items.push_back(b.label(t, 11, kMuted));
  }
  ++b.nodes;
  V status = V{}.row().gap(16).width(pct(100)).height(pt(24)).padding(0, 8, 0, 8)
                 .fill(variant % 2 ? kPanel : kButton)
                 .children(std::move(status_items));
  ++b.nodes;
  if (boundaries) {
    menubar = std::move(menubar).repaint_boundary(1);
    middle.node().children[1].raro().cache_boundary = 2;
    status = std::move(status).repaint_boundary(3);
  }
  std::vector<V> frame;
  frame.push_back(std::move(menubar));
  frame.push_back(std::move(middle));
  frame.push_back(std::move(status));
  *count = b.nodes;
  return V{}.column().size(pct(100), pct(100)).fill(tc::Color{0.08f, 0.08f, 0.1f, 1})
      .children(std::move(frame));
}

struct Frame {
  tavok_text::Typesetter ts;
  tc::LayoutTree tree;
  std::optional<tc::render::retenido::RetainedLayout> retained;
  std::optional<tc::Mounted> mounted;
  std::optional<tc::ComputedLayout> layout;

  void run(V view) {
    auto r = tc::render::retenido::mount_incremental_reciclando(
        tree, std::move(view), std::move(retained), std::move(mounted));
    retained = std::move(r.retained);
    mounted = std::move(r.mounted);
    auto l = tree.compute_with_measure_reciclando(
        mounted->root, 1120, 720,
        tc::render::montaje::LeafMeasure{ts, *mounted, tc::render::montaje::ConsultIntrinsic::Yes},
        std::move(layout));
    layout = std::move(*l);
  }
};

constexpr std::size_t kNodes = 2000;

// The timed loop is the whole frame, build + mount + layout; the counter mount+layout_us is
// the part after the build, clocked inside the loop.
void frame_bench(benchmark::State& state, bool retained) {
  Frame f;
  std::size_t nodes = 0;
  f.run(build(kNodes, &nodes));  // warms the typesetter's cache
  double mount_layout = 0;
  for (auto _ : state) {
    V view = build(kNodes, &nodes);
    if (!retained) f.retained.reset();  // no retained state: every layout node is new
    const auto t0 = std::chrono::steady_clock::now();
    f.run(std::move(view));
    mount_layout +=
        std::chrono::duration<double, std::micro>(std::chrono::steady_clock::now() - t0).count();
    benchmark::DoNotOptimize(f.layout);
  }
  state.counters["mount+layout_us"] = mount_layout / static_cast<double>(state.iterations());
  state.counters["nodes"] = static_cast<double>(f.mounted->nodes.size());
  f.tree.engine().reset_stats();
  if (!retained) f.retained.reset();
  f.run(build(kNodes, &nodes));
  state.counters["relayouts"] = static_cast<double>(f.tree.engine().stats().node_layouts);
}

// A frame with no retained state: every layout node is made and laid out.
void BM_mount_first(benchmark::State& state) { frame_bench(state, false); }
// A frame whose tree equals the last one: every layout node is re-used, none laid out again.
void BM_mount_steady(benchmark::State& state) { frame_bench(state, true); }

// A mounted and laid-out tree painted frame after frame.
struct Painting {
  Frame frame;
  tc::render::cache::RepaintCache cache;
  platform::vector::Scene scene;

  void paint(const tc::Mounted& m, const tc::ComputedLayout& layout) {
    scene.reset();
    tc::render::cache::paint_cached(scene, m.nodes, layout, frame.ts, std::nullopt, std::nullopt,
                                    cache);
  }
};

struct Laid {
  tc::LayoutTree tree;
  tc::Mounted mounted;
  tc::ComputedLayout layout;
  Laid(tavok_text::Typesetter& ts, V view) {
    mounted = tc::render::montaje::mount(tree, std::move(view));
    layout = *tree.compute_with_measure_reciclando(
        mounted.root, 1120, 720, tc::render::montaje::LeafMeasure{ts, mounted}, std::nullopt);
  }
};

void paint_bench(benchmark::State& state, bool boundaries, bool alternate) {
  Painting p;
  std::size_t nodes = 0;
  Laid a(p.frame.ts, build(kNodes, &nodes, 0, boundaries));
  Laid b(p.frame.ts, build(kNodes, &nodes, 1, boundaries));
  p.paint(a.mounted, a.layout);  // records, and warms the typesetter
  p.paint(b.mounted, b.layout);
  const std::uint64_t hits = p.cache.hits(), misses = p.cache.misses();
  const std::uint64_t shaped = p.frame.ts.cache().misses;
  int i = 0;
  for (auto _ : state) {
    const Laid& l = alternate && (i++ % 2) ? b : a;
    p.paint(l.mounted, l.layout);
    benchmark::DoNotOptimize(p.scene);
  }
  const auto frames = static_cast<double>(state.iterations());
  state.counters["nodes"] = static_cast<double>(a.mounted.nodes.size());
  state.counters["hits/frame"] = static_cast<double>(p.cache.hits() - hits) / frames;
  state.counters["misses/frame"] = static_cast<double>(p.cache.misses() - misses) / frames;
  state.counters["shaped/frame"] = static_cast<double>(p.frame.ts.cache().misses - shaped) / frames;
}

void BM_paint_hits(benchmark::State& state) { paint_bench(state, true, false); }
void BM_paint_misses(benchmark::State& state) { paint_bench(state, true, true); }
void BM_paint_nocache(benchmark::State& state) { paint_bench(state, false, false); }

// Building the view tree alone, for scale.
void BM_build(benchmark::State& state) {
  std::size_t nodes = 0;
  for (auto _ : state) {
    V view = build(kNodes, &nodes);
    benchmark::DoNotOptimize(view);
  }
  state.counters["nodes"] = static_cast<double>(nodes);
}

}  // namespace

BENCHMARK(BM_mount_first)->Name("view/mount_first_2000")->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_mount_steady)->Name("view/mount_steady_2000")->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_build)->Name("view/build_2000")->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_paint_hits)->Name("paint/hits_2000")->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_paint_misses)->Name("paint/misses_2000")->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_paint_nocache)->Name("paint/nocache_2000")->Unit(benchmark::kMicrosecond);
