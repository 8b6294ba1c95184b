// Layout of a simulator-shaped tree (menubar, a side panel of labels and sliders, a status
// bar and the world canvas) scaled to a node count: a full layout, a re-layout with one
// text leaf dirty, and a re-layout with nothing dirty.

#include <benchmark/benchmark.h>

#include <cmath>
#include <string>
#include <vector>

#include "tavok_layout/tavok_layout.h"

namespace {

namespace fg = platform::flexgrid;
using tavok_layout::LayoutTree;
using tavok_layout::NodeId;
using tavok_layout::Style;

// Holds the tree, its root, every leaf (dirtied by invalidate_all), the panel's label leaves (used
// by the one-dirty run), text widths indexed by node slot, and the number of nodes created.
struct Scene {
  LayoutTree tree;
  NodeId root;
  std::vector<NodeId> leaves;
  std::vector<NodeId> labels;
  std::vector<float> text_width;  // max-content width of text leaves by slot; 0: no text
  // Counts each node made through text, node and leaf; build reads it to stop at the target size.
  std::size_t nodes = 0;
};

// Text like an Inter label: 7 px per character, 16 px lines, wrapped at the width.
struct Measure {
  // Borrowed, so the Scene must outlive the Measure.
  const Scene* scene;
  tavok_layout::ContentSize operator()(NodeId n, tavok_layout::KnownSize known,
                                       tavok_layout::AvailableSize avail) const {
    // A slot beyond text_width, or one that holds 0, measures as 0 × 0, which covers containers
    // and non-text leaves.
    const float full = n.slot() < scene->text_width.size() ? scene->text_width[n.slot()] : 0.0f;
    if (full == 0) return {0, 0};
    // The wrap width comes from a known width first, then a definite available width, then 42 for
    // min-content; under max-content the full width stays.
    float max = full;
    if (known.width) max = *known.width;
    else if (avail.width.kind == fg::AvailableSpace::Kind::Definite) max = avail.width.value;
    else if (avail.width.kind == fg::AvailableSpace::Kind::MinContent) max = 42;
    // For example, full 140 (20 characters) at max 100 gives ceil(1.4) = 2 lines, so the result is
    // 100 wide and 32 high.
    const float lines = max > 0 && full > max ? std::ceil(full / max) : 1;
    // The width never drops below 42 unless the text itself is narrower than that.
    return {std::min(full, std::max(max, 42.0f)), 16 * lines};
  }
};

// A row with a horizontal gap whose children are centred across it.
Style row(float gap) {
  Style s;
  s.gap.width = fg::pt(gap);
  s.align_items = fg::AlignItems::Center;
  return s;
}
Style column(float gap) {
  Style s;
  s.flex_direction = fg::FlexDirection::Column;
  s.gap.height = fg::pt(gap);
  return s;
}

// Text leaves use the default style, and their width is 7 × t.size(), where size counts bytes, so
// a character such as "á" counts twice.
NodeId text(Scene& sc, const std::string& t) {
  const NodeId id = *sc.tree.leaf({});
  // Growing with zeros keeps the slots of non-text nodes at width 0.
  if (sc.text_width.size() <= id.slot()) sc.text_width.resize(id.slot() + 1, 0.0f);
  sc.text_width[id.slot()] = 7.0f * static_cast<float>(t.size());
  sc.leaves.push_back(id);
  ++sc.nodes;
  return id;
}
NodeId node(Scene& sc, Style s, const std::vector<NodeId>& kids) {
  ++sc.nodes;
  return *sc.tree.node(std::move(s), kids);
}
// Non-text leaves also go into leaves, so invalidate_all dirties them too.
NodeId leaf(Scene& sc, Style s) {
  ++sc.nodes;
  const NodeId id = *sc.tree.leaf(std::move(s));
  sc.leaves.push_back(id);
  return id;
}

// Two nodes: the padded row and its text.
NodeId button(Scene& sc, const std::string& label) {
  Style s = row(0);
  s.padding = {fg::pt(10), fg::pt(10), fg::pt(0), fg::pt(0)};
  s.size.height = fg::pt(24);
  s.justify_content = fg::AlignContent::Center;
  return node(sc, s, {text(sc, label)});
}

// The slider row of the widgets: label box, track holder with its track, value box.
NodeId slider(Scene& sc, int i) {
  Style label_box;
  label_box.size.width = fg::pt(110);
  label_box.flex_shrink = 1;
  Style holder = row(0);
  holder.flex_grow = 1;
  holder.flex_shrink = 1;
  holder.size.height = fg::pct(100);
  holder.justify_content = fg::AlignContent::Center;
  Style track;
  track.size = {fg::pct(100), fg::pt(6)};
  Style value_box;
  value_box.size.width = fg::pt(48);
  Style r = row(8);
  r.size = {fg::pct(100), fg::pt(26)};
  r.flex_shrink = 1;
  // Each slider makes 7 nodes (label box and text, holder and track, value box and text, and the
  // row), the 7 that kBlockNodes counts.
  const NodeId l = node(sc, label_box, {text(sc, "parametro " + std::to_string(i))});
  const NodeId h = node(sc, holder, {leaf(sc, track)});
  const NodeId v = node(sc, value_box, {text(sc, "0." + std::to_string(i % 100))});
  return node(sc, r, {l, h, v});
}

// One block of the side panel: 120 labels and 37 sliders of 7 nodes, or fewer to stay
// within budget nodes.
constexpr std::size_t kBlockNodes = 120 + 37 * 7;
// Adds labels, inserting up to 12 sliders after every 40th label, then one more slider, then
// "relleno" texts until the budget is used; every ninth label has a long text that wraps.
void panel_block(Scene& sc, std::vector<NodeId>& out, int block, std::size_t budget) {
  const std::size_t start = sc.nodes;
  // The nodes still allowed: budget minus the nodes made since start, never below 0.
  auto left = [&] { return budget - std::min(budget, sc.nodes - start); };
  for (int i = 0; i < 120 && left() > 0; ++i) {
    std::string t = "etiqueta " + std::to_string(block) + "." + std::to_string(i);
    if (i % 9 == 0) t += " con un texto algo más largo que se parte en dos líneas";
    const NodeId id = text(sc, t);
    sc.labels.push_back(id);
    out.push_back(id);
    if (i % 40 == 39) {
      // A slider is added only when 7 nodes remain, so the block never goes over budget.
      for (int k = 0; k < 12 && left() >= 7; ++k) out.push_back(slider(sc, block * 100 + i + k));
    }
  }
  if (left() >= 7) out.push_back(slider(sc, block * 100 + 99));
  while (left() > 0) out.push_back(text(sc, "relleno"));
}

std::unique_ptr<Scene> build(std::size_t target) {
  auto sc = std::make_unique<Scene>();
  std::vector<NodeId> titles;
  // Six buttons of 2 nodes each, plus the bar, make the 13 nodes of the menubar.
  for (const char* t : {"Archivo", "Editar", "Ver", "Mundo", "Laboratorio", "Ayuda"}) {
    titles.push_back(button(*sc, t));
  }
  Style bar = row(2);
  bar.size = {fg::pct(100), fg::pt(30)};
  bar.padding = {fg::pt(6), fg::pt(6), fg::pt(0), fg::pt(0)};
  const NodeId menubar = node(*sc, bar, titles);

  std::vector<NodeId> tabs;
  for (const char* t : {"mundo", "conceptos", "psi", "lab", "vista"}) tabs.push_back(button(*sc, t));
  Style tabs_style = row(4);
  tabs_style.flex_wrap = fg::FlexWrap::Wrap;
  std::vector<NodeId> panel_children{node(*sc, tabs_style, tabs)};
  // Sections of the panel until the tree holds the target: the panel, the status bar, the
  // canvas and the frame add 12 nodes after this loop.
  for (int block = 0; sc->nodes + 12 < target; ++block) {
    std::vector<NodeId> items;
    // The budget leaves one node for the section itself; the loop condition ensures nodes + 13 ≤
    // target, so the subtraction cannot wrap.
    panel_block(*sc, items, block, std::min<std::size_t>(kBlockNodes, target - 13 - sc->nodes));
    Style section = column(4);
    panel_children.push_back(node(*sc, section, items));
  }
  // The panel clips a column that scrolls by its negative top margin.
  Style inner = column(10);
  inner.size.width = fg::pct(100);
  // Shifts the column up by 120 px, as if it had been scrolled.
  inner.margin.top = fg::pt(-120);
  inner.padding = {fg::pt(14), fg::pt(14), fg::pt(14), fg::pt(14)};
  const NodeId scrolled = node(*sc, inner, panel_children);
  Style panel = column(0);
  panel.size = {fg::pt(240), fg::pct(100)};
  panel.overflow = {fg::Overflow::Clip, fg::Overflow::Clip};
  const NodeId side = node(*sc, panel, {scrolled});
  Style canvas;
  canvas.flex_grow = 1;
  canvas.flex_shrink = 1;
  const NodeId world = leaf(*sc, canvas);
  Style body = row(0);
  body.size.width = fg::pct(100);
  // A zero minimum lets the body shrink below the minimum size of its contents.
  body.min_size = {fg::pt(0), fg::pt(0)};
  body.flex_grow = 1;
  body.flex_shrink = 1;
  body.align_items = fg::AlignItems::Stretch;
  // The canvas comes first, with the panel to its right.
  const NodeId middle = node(*sc, body, {world, side});

  std::vector<NodeId> status_items;
  for (const char* t : {"tick 1234", "población 2500", "gini 0.31", "60 fps"}) {
    status_items.push_back(text(*sc, t));
  }
  Style status = row(16);
  status.size = {fg::pct(100), fg::pt(24)};
  status.padding = {fg::pt(8), fg::pt(8), fg::pt(0), fg::pt(0)};
  const NodeId status_bar = node(*sc, status, status_items);

  Style frame = column(0);
  frame.size = {fg::pct(100), fg::pct(100)};
  sc->root = node(*sc, frame, {menubar, middle, status_bar});
  return sc;
}

// Only leaves are marked dirty here.
void invalidate_all(Scene& sc) {
  for (NodeId l : sc.leaves) sc.tree.mark_dirty(l);
}

// Every node dirty, and the window one pixel wider or narrower than last time, so that the
// boxes move and are rounded again, as after a fresh mount.
void full(benchmark::State& state, std::size_t n) {
  auto sc = build(n);
  Measure m{sc.get()};
  std::optional<tavok_layout::ComputedLayout> map;
  // Alternates 1120 and 1119, so each timed layout sees a different width.
  float width = 1120;
  for (auto _ : state) {
    // Dirtying and the width change are left out of the time.
    state.PauseTiming();
    invalidate_all(*sc);
    width = width == 1120 ? 1119 : 1120;
    state.ResumeTiming();
    // The previous ComputedLayout is moved into each call and the new one taken back; r is
    // dereferenced without a check.
    auto r = sc->tree.compute_with_measure_reciclando(sc->root, width, 720, m, std::move(map));
    map = std::move(*r);
    benchmark::DoNotOptimize(map);
  }
  // After the loop, one untimed full pass at 1120 with reset stats reports how many node layouts
  // and measure calls a single pass makes.
  state.counters["nodes"] = static_cast<double>(sc->nodes);
  invalidate_all(*sc);
  sc->tree.engine().reset_stats();
  (void)sc->tree.compute_with_measure_reciclando(sc->root, 1120, 720, m, std::nullopt);
  state.counters["runs"] = static_cast<double>(sc->tree.engine().stats().node_layouts);
  state.counters["measures"] = static_cast<double>(sc->tree.engine().stats().measure_calls);
}

void BM_full_500(benchmark::State& s) { full(s, 500); }
void BM_full_2000(benchmark::State& s) { full(s, 2000); }
void BM_full_10000(benchmark::State& s) { full(s, 10000); }

// The map is computed once untimed, then each iteration dirties the same middle label and lays out
// again.
void BM_one_dirty_2000(benchmark::State& state) {
  auto sc = build(2000);
  Measure m{sc.get()};
  std::optional<tavok_layout::ComputedLayout> map =
      *sc->tree.compute_with_measure_reciclando(sc->root, 1120, 720, m, std::nullopt);
  const NodeId label = sc->labels[sc->labels.size() / 2];
  for (auto _ : state) {
    sc->tree.mark_dirty(label);
    auto r = sc->tree.compute_with_measure_reciclando(sc->root, 1120, 720, m, std::move(map));
    map = std::move(*r);
    benchmark::DoNotOptimize(map);
  }
  state.counters["nodes"] = static_cast<double>(sc->nodes);
  // The counters come from one untimed pass with just that label dirty.
  sc->tree.mark_dirty(label);
  sc->tree.engine().reset_stats();
  (void)sc->tree.compute_with_measure_reciclando(sc->root, 1120, 720, m, std::nullopt);
  state.counters["runs"] = static_cast<double>(sc->tree.engine().stats().node_layouts);
  state.counters["measures"] = static_cast<double>(sc->tree.engine().stats().measure_calls);
}

// Nothing is dirtied, so this times a layout that has nothing to redo.
void BM_clean_2000(benchmark::State& state) {
  auto sc = build(2000);
  Measure m{sc.get()};
  std::optional<tavok_layout::ComputedLayout> map =
      *sc->tree.compute_with_measure_reciclando(sc->root, 1120, 720, m, std::nullopt);
  for (auto _ : state) {
    auto r = sc->tree.compute_with_measure_reciclando(sc->root, 1120, 720, m, std::move(map));
    map = std::move(*r);
    benchmark::DoNotOptimize(map);
  }
  state.counters["nodes"] = static_cast<double>(sc->nodes);
}

}  // namespace

BENCHMARK(BM_full_500)->Name("layout/full_500")->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_full_2000)->Name("layout/full_2000")->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_full_10000)->Name("layout/full_10000")->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_one_dirty_2000)->Name("layout/one_dirty_2000")->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_clean_2000)->Name("layout/clean_2000")->Unit(benchmark::kMicrosecond);
