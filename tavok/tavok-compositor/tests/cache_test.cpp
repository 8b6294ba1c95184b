/*
 * Tests the repaint cache. paint_cached records a repaint boundary's subtree the first time and
 * replays it while the boundary's hash stays the same. A fixture tree with one boundary (key 7) is
 * painted through Frames, which keeps one Typesetter and one RepaintCache across calls so that
 * hits and misses accumulate. Knobs varies one input at a time. The tests check the counters over
 * a frame sequence, that a replay equals direct painting both in the dump and in pixels, that the
 * cache empties when boundaries disappear, which properties change boundary_hash, and that
 * over-layer content stays out of the cached main pass.
 */
#include <gtest/gtest.h>

#include <functional>

#include "paint_fixture.h"
#include "platform/vector/cairo_rasterizer.h"
#include "tavok_compositor/render/cache.h"
#include "tavok_compositor/render/capas.h"

namespace {

using namespace tavok_compositor;
using namespace tavok_compositor::fixtures;
using namespace tavok_compositor::render::cache;
using render::pintado::NodeIndex;

const Color kRed{1, 0, 0, 1};

struct Knobs {
  float scroll = 0;            // moves the boundary down
  Color label = {0, 0, 0, 1};  // colour of the text inside it
  std::string text = "hola";
  std::string family = "Inter";
  bool alpha_around = false;  // an ancestor with opacity
  bool own_alpha = false;     // opacity on the boundary's own node
  bool painter = false;       // a custom painter inside
};

// [0] column: [1] spacer, [2] boundary 7: [3] box, [4] text; [5] box after it
V frame(const Knobs& k) {
  V label = V{}.text_aligned(k.text, 10, k.label, 0).text_family(k.family);
  V inner = box(20, 10).fill(kRed);
  // The painter draws nothing; only its presence matters, since a subtree holding one is painted
  // directly.
  if (k.painter) {
    inner = std::move(inner).paint_with([](platform::vector::Scene&, tavok_text::Typesetter&,
                                           PaintRect) {});
  }
  // This is node 2 in pre-order, and its children are nodes 3 and 4.
  V boundary = box(50, 30).column().fill(Color{0, 0, 1, 1}).repaint_boundary(7).children(
      kids(std::move(inner), std::move(label)));
  if (k.own_alpha) boundary = std::move(boundary).alpha(0.5f);
  // The spacer's height is the scroll amount, so scrolling only moves the boundary down without
  // changing anything inside it.
  V root = V{}.column().children(kids(box(10, k.scroll), std::move(boundary), box(5, 5).fill(kRed)));
  if (k.alpha_around) root = std::move(root).alpha(0.9f);
  return root;
}

struct Frames {
  tavok_text::Typesetter ts;
  RepaintCache cache;

  // Each call builds a fresh tree and layout, but the cache member persists, so a later call can
  // replay what an earlier one recorded.
  std::string paint(const Knobs& k, NodeIndex hovered = std::nullopt) {
    const Painted p(ts, frame(k), 200, 200);
    platform::vector::Scene scene;
    paint_cached(scene, p.mounted.nodes, p.layout, ts, hovered, std::nullopt, cache);
    return platform::vector::dump(scene);
  }
  std::string direct(const Knobs& k) {
    const Painted p(ts, frame(k), 200, 200);
    return paint_dump(ts, p);
  }
  // Returns a pair of (hits, misses).
  std::pair<std::uint64_t, std::uint64_t> counters() const { return {cache.hits(), cache.misses()}; }
};

using Counts = std::pair<std::uint64_t, std::uint64_t>;  // hits, misses

TEST(RepaintCache, CountersOverASequenceOfFrames) {
  struct Step {
    const char* name;
    Knobs knobs;
    NodeIndex hovered;
    Counts after;
  };
  // The expected counts are cumulative. Scrolling still hits because the hash is taken relative to
  // the boundary's origin. Hovering node 3, which lies inside the boundary, moves neither counter,
  // and the next unhovered frame records again. The changes to text colour, text and font family
  // each cost one miss. An opacity around the boundary, or a painter inside it, leaves both counts
  // unchanged.
  const Step steps[] = {
      {"first frame records", {}, std::nullopt, {0, 1}},
      {"same frame replays", {}, std::nullopt, {1, 1}},
      {"scrolled by 30 still replays", {.scroll = 30}, std::nullopt, {2, 1}},
      {"hovered inside: painted directly", {.scroll = 30}, 3, {2, 1}},
      {"hover gone: recorded anew", {.scroll = 30}, std::nullopt, {2, 2}},
      {"then replays", {.scroll = 30}, std::nullopt, {3, 2}},
      {"text colour changes", {.scroll = 30, .label = kRed}, std::nullopt, {3, 3}},
      {"text changes", {.scroll = 30, .label = kRed, .text = "adiós"}, std::nullopt, {3, 4}},
      {"font family changes", {.scroll = 30, .label = kRed, .text = "adiós", .family = "DejaVu Sans"},
       std::nullopt, {3, 5}},
      {"boundary's own opacity is cached", {.own_alpha = true}, std::nullopt, {3, 6}},
      {"and replayed", {.own_alpha = true}, std::nullopt, {4, 6}},
      {"inside an opacity: never cached", {.alpha_around = true}, std::nullopt, {4, 6}},
      {"holding a painter: painted directly", {.painter = true}, std::nullopt, {4, 6}},
  };
  // A single Frames runs through all steps, so each step depends on the cache state left by the
  // ones before it.
  Frames f;
  for (const Step& s : steps) {
    SCOPED_TRACE(s.name);
    f.paint(s.knobs, s.hovered);
    EXPECT_EQ(f.counters(), s.after);
  }
}

TEST(RepaintCache, ReplayedFrameMatchesADirectPaint) {
  Frames f;
  const std::string first = f.paint({});
  EXPECT_EQ(f.paint({}), first);
  EXPECT_EQ(f.counters(), (Counts{1, 1}));
  // The recorded scene replays under the boundary's translation: the same pixels as painting
  // it directly, drawn 30 px further down when scrolled.
  const std::string scrolled = f.paint({.scroll = 30});
  // The boundary's 50 × 30 path is recorded at (0,0) and replayed under a translation of 30 in y.
  EXPECT_NE(scrolled.find("xf(1 0 0 1 0 30) M0,0 L50,0 L50,30 L0,30 Z"), std::string::npos);
  EXPECT_EQ(f.counters(), (Counts{2, 1}));
}

TEST(RepaintCache, ReplayedPixelsEqualDirectPixels) {
  Frames f;
  const Knobs scrolled{.scroll = 30};
  const Painted p(f.ts, frame(scrolled), 200, 200);
  platform::vector::Scene cached, direct;
  // The first pass misses and records; the second hits and replays. Because reset runs before each
  // pass, the scene compared below holds only the replay.
  for (int i = 0; i < 2; ++i) {  // record, then replay
    cached.reset();
    paint_cached(cached, p.mounted.nodes, p.layout, f.ts, std::nullopt, std::nullopt, f.cache);
  }
  ASSERT_EQ(f.counters(), (Counts{1, 1}));
  platform::geom::Affine t;
  render::pintado::paint_range(direct, p.mounted.nodes, p.layout, f.ts, std::nullopt,
                               std::nullopt, 0, p.mounted.nodes.size(), t);
  platform::vector::CairoRasterizer a, b;
  // An 80 × 120 white canvas covers the spacer, the boundary at y 30–60 and the box after it.
  const auto img_a = *a.render(cached, {80, 120, Color{1, 1, 1, 1}});
  const auto img_b = *b.render(direct, {80, 120, Color{1, 1, 1, 1}});
  int differing = 0;
  for (std::uint32_t y = 0; y < 120; ++y) {
    // The bool adds 1 for each pixel whose RGBA value differs.
    for (std::uint32_t x = 0; x < 80; ++x) differing += img_a.rgba_at(x, y) != img_b.rgba_at(x, y);
  }
  EXPECT_EQ(differing, 0);
}

TEST(RepaintCache, WithoutBoundariesTheCacheEmptiesAndPaintsDirectly) {
  Frames f;
  f.paint({});
  // One boundary was seen, so one entry is stored.
  EXPECT_EQ(f.cache.size(), 1u);
  const Painted p(f.ts, V{}.children(kids(box(5, 5).fill(kRed))));
  platform::vector::Scene scene;
  // The new tree has no boundaries, so the cache drops its entry and paints directly, which the
  // dump comparison confirms.
  paint_cached(scene, p.mounted.nodes, p.layout, f.ts, std::nullopt, std::nullopt, f.cache);
  EXPECT_EQ(f.cache.size(), 0u);
  EXPECT_EQ(platform::vector::dump(scene), paint_dump(f.ts, p));
}

TEST(RepaintCache, HashCoversWhatChangesThePicture) {
  tavok_text::Typesetter ts;
  auto hash_of = [&](V v) {
    const Painted p(ts, std::move(v));
    // The hash covers the whole tree as a single range, with origin (0,0).
    return boundary_hash(p.mounted.nodes, p.layout, 0, p.mounted.nodes.size(), 0, 0);
  };
  auto base = [] { return box(20, 20).fill(kRed).text_aligned("a", 10, kRed, 0); };
  const std::uint64_t h = hash_of(base());
  EXPECT_EQ(hash_of(base()), h);
  // Each variant differs from base in exactly one property, and each must change the hash.
  const std::pair<const char*, V> changed[] = {
      {"effects", base().effects({{2, {Color{0, 0, 0, 1}, 2, 0, 0, 0}}})},
      {"blend", base().blend(BlendMode{platform::vector::Mix::Multiply, platform::vector::Compose::SrcOver})},
      {"clip inset", base().clip_inset({1, 1, 1, 1})},
      {"clip path", base().clip_path("M0 0 L5 5 Z")},
      {"letter spacing", base().text_letter_spacing(1)},
      {"underline", base().text_underline()},
      {"line limit", base().text_max_lines(1, true)},
      {"runs", base().text_runs({{0, 1, kRed}})},
      {"sticky", base().sticky({.top = 1.0f})},
      {"transform origin", base().transform_origin({.anchor_x = 0})},
      {"clip ellipse", base().clip_ellipse({})},
      {"clip polygon", base().clip_polygon({})},
      {"clip padding", base().clip_padding({1, 0, 0, 0})},
      {"family", base().text_family("DejaVu Sans")},
      {"no wrap", base().text_no_wrap()},
      {"break anywhere", base().text_break_anywhere()},
      {"strikethrough", base().text_strikethrough()},
      {"spans", base().text_spans({{.start = 0, .end = 1, .weight = 700.0f}})},
      {"over layer", base().over_layer()},
  };
  // These text fields are set on the TextSpec directly. base already sets text, so the dereference
  // has a value to act on.
  auto text_field = [&](auto set) {
    V v = base();
    set(*v.node().text);
    return v;
  };
  const std::pair<const char*, V> text_fields[] = {
      {"features", text_field([](TextSpec& t) { t.features = "smcp"; })},
      {"variations", text_field([](TextSpec& t) { t.variations = "wght 500"; })},
      {"word spacing", text_field([](TextSpec& t) { t.word_spacing = 2; })},
      {"font width", text_field([](TextSpec& t) { t.width = 90; })},
  };
  for (const auto& [name, v] : text_fields) {
    SCOPED_TRACE(name);
    // V(v) makes a copy because v is const and hash_of takes its argument by value.
    EXPECT_NE(hash_of(V(v)), h);
  }
  for (const auto& [name, v] : changed) {
    SCOPED_TRACE(name);
    EXPECT_NE(hash_of(V(v)), h);
  }
}

TEST(RepaintCache, MovedBoundaryWithAWindowStickyNodeIsRecordedAgain) {
  tavok_text::Typesetter ts;
  // Node 2 is the 20 × 20 box and node 3 is its child; the spacer of height y moves them down. The
  // hash is taken over [2, 4) relative to the box's rect.
  auto hash_at = [&](float y, bool sticky) {
    V child = box(10, 10).fill(kRed);
    if (sticky) child = std::move(child).sticky({.top = 0.0f});
    const Painted p(ts, V{}.column().children(kids(box(1, y), box(20, 20).children(kids(std::move(child))))));
    const Rect r = *p.layout.get(p.mounted.nodes[2].node_id);
    return boundary_hash(p.mounted.nodes, p.layout, 2, 4, r.x, r.y);
  };
  // Without sticky, the relative hash ignores the move. A node that sticks to the window depends
  // on its absolute position, so the hash must change.
  EXPECT_EQ(hash_at(0, false), hash_at(30, false));
  EXPECT_NE(hash_at(0, true), hash_at(30, true));
}

// Over-flagged content is painted once, by the over pass, wherever it stands among the
// pieces the cache paints: at the start of a gap, of the tail, of the whole tree, or as a
// boundary itself.
TEST(RepaintCache, OverContentIsLeftToTheOverPass) {
  const Color translucent{0, 1, 0, 0.5f};
  // This colour string is used only by over-flagged nodes, so finding it marks where over content
  // was painted.
  const std::string over_fill = "color(0 1 0 0.5)";
  auto over = [&] { return box(8, 8).fill(translucent).over_layer(); };
  auto boundary = [](std::uint64_t key) {
    return box(20, 10).fill(kRed).repaint_boundary(key).children(kids(box(5, 5).fill(kRed)));
  };
  const std::pair<const char*, std::function<V()>> cases[] = {
      {"right after a boundary", [&] { return V{}.column().children(kids(boundary(7), over())); }},
      {"between two boundaries",
       [&] { return V{}.column().children(kids(boundary(7), over(), boundary(8))); }},
      {"with its subtree, after a boundary",
       [&] {
         return V{}.column().children(
             kids(boundary(7), over().children(kids(box(4, 4).fill(translucent))), box(5, 5)));
       }},
      {"the root of a tree without boundaries", [&] { return over(); }},
      {"a boundary that is over-flagged",
       [&] { return V{}.column().children(kids(boundary(7), boundary(8).fill(translucent).over_layer())); }},
  };
  for (const auto& [name, view] : cases) {
    SCOPED_TRACE(name);
    tavok_text::Typesetter ts;
    RepaintCache cache;
    const Painted p(ts, view(), 200, 200);
    platform::vector::Scene main, over_scene;
    paint_cached(main, p.mounted.nodes, p.layout, ts, std::nullopt, std::nullopt, cache);
    // The over pass is run at origin (0,0) for comparison with the main scene.
    render::capas::paint_over_layers_at(over_scene, p.mounted.nodes, p.layout, ts, std::nullopt,
                                        std::nullopt, 0, 0);
    const std::string m = platform::vector::dump(main), o = platform::vector::dump(over_scene);
    EXPECT_EQ(m.find(over_fill), std::string::npos) << m;
    EXPECT_NE(o.find(over_fill), std::string::npos) << o;
  }
}

}  // namespace
