#include <gtest/gtest.h>

#include "paint_fixture.h"
#include "tavok_compositor/sugerencia.h"

namespace {

using namespace tavok_compositor;
using namespace tavok_compositor::fixtures;
using namespace tavok_compositor::sugerencia;

// [0] root, [1] spacer (when shifted), then a panel of `size` nodes: a column with a label
// and size - 2 boxes.
V frame(std::size_t size, bool shifted = false, const char* label = "Simulación") {
  std::vector<V> items;
  items.push_back(V{}.text_aligned(label, 10, Color{}, 0));
  for (std::size_t i = 2; i < size; ++i) items.push_back(box(4, 2));
  std::vector<V> top;
  if (shifted) top.push_back(box(1, 1));
  top.push_back(V{}.column().children(std::move(items)));
  return V{}.children(std::move(top));
}

struct Watch {
  tavok_text::Typesetter ts;
  DetectorBoundaries detector;
  std::vector<SugerenciaBoundary> frame(V v, render::cache::NodeIndex hovered = std::nullopt) {
    const Painted p(ts, std::move(v), 400, 300);
    return detector.observar(p.mounted.nodes, p.layout, hovered, std::nullopt);
  }
};

TEST(BoundaryHints, SmallSubtreesAreNeverSuggested) {
  Watch w;
  for (int i = 0; i < 29; ++i) EXPECT_TRUE(w.frame(frame(15)).empty());
  // The root holds 16 nodes, the panel 15.
  const auto s = w.frame(frame(15));
  ASSERT_EQ(s.size(), 1u);
  EXPECT_EQ(s[0].index, 0u);
  EXPECT_EQ(s[0].nodes, 16u);
}

TEST(BoundaryHints, SuggestedFromTheThirtiethQuietFrame) {
  Watch w;
  for (int i = 1; i < 30; ++i) ASSERT_TRUE(w.frame(frame(16)).empty()) << i;
  auto s = w.frame(frame(16));
  ASSERT_EQ(s.size(), 1u);  // the root; the panel inside it is hidden
  EXPECT_EQ(s[0].frames, 30u);
  EXPECT_EQ(s[0].label, "Simulación");
  s = w.frame(frame(16));
  EXPECT_EQ(s[0].frames, 31u);
}

TEST(BoundaryHints, ChangesHoverAndShiftsStartAgain) {
  Watch w;
  for (int i = 0; i < 30; ++i) (void)w.frame(frame(20));
  EXPECT_EQ(w.frame(frame(20, false, "Otra")).size(), 0u);  // changed: count 1
  for (int i = 0; i < 5; ++i) (void)w.frame(frame(20));
  (void)w.frame(frame(20), 3);  // hovered: not a candidate
  for (int i = 0; i < 29; ++i) EXPECT_TRUE(w.frame(frame(20)).empty());
  EXPECT_EQ(w.frame(frame(20)).size(), 1u);
  // A node inserted before the panel shifts its indices: it counts from 1 again, while the
  // root (same start, new end) does too.
  EXPECT_TRUE(w.frame(frame(20, true)).empty());
}

TEST(BoundaryHints, RealBoundariesHideWhatIsInside) {
  Watch w;
  auto v = [] { return frame(20).repaint_boundary(3); };
  for (int i = 0; i < 40; ++i) EXPECT_TRUE(w.frame(v()).empty());
}

TEST(BoundaryHints, DescribesOneLine) {
  SugerenciaBoundary s{"Simulación", 12, 40, Rect{0, 24.4f, 319.6f, 600}, 30};
  EXPECT_EQ(describir(s), "  nodo 12 · 40 nodos · (0,24 320×600) · 30 cuadros quieto «Simulación»");
  s.label = "ñandú ñandú ñandú ñandú ñandú ñandú";
  EXPECT_EQ(describir(s), "  nodo 12 · 40 nodos · (0,24 320×600) · 30 cuadros quieto "
                          "«ñandú ñandú ñandú ñandú ñand»");
  s.label.reset();
  EXPECT_EQ(describir(s), "  nodo 12 · 40 nodos · (0,24 320×600) · 30 cuadros quieto");
}

}  // namespace
