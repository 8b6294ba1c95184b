#include <gtest/gtest.h>

#include "fixture.h"

namespace velmorin_app_tavok {
namespace {

using tavok_compositor::DragPhase;
using tavok_compositor::ViewNode;

// The world canvas: the node that carries the map's drag handler.
const ViewNode* find_canvas(const ViewNode& node) {
  if (node.rare && node.rare->on_drag_at)
    return &node;
  for (const auto& child : node.children)
    if (const auto* found = find_canvas(child))
      return found;
  return nullptr;
}

TEST(MainView, StatusLineOverTheWorldCanvas) {
  auto m = testing::small_model();
  const auto view = Velmorin::view(m);
  const auto& root = view.node();
  ASSERT_EQ(root.children.size(), 2u);
  ASSERT_TRUE(root.children[0].text);
  EXPECT_NE(root.children[0].text->text.find("poblaci\xc3\xb3n 120"), std::string::npos);
  const auto* canvas = find_canvas(root);
  ASSERT_NE(canvas, nullptr);
  EXPECT_TRUE(canvas->rare->on_click_at);
}

// A gesture on the map: the press, then the drag handler's moves and its release.
std::vector<Msg> gesture(const ViewNode& canvas, std::initializer_list<std::pair<float, float>> moves) {
  std::vector<Msg> out;
  const auto take = [&](const tavok_compositor::AnyMsg& any) {
    if (const auto* msg = any.get<Msg>())
      out.push_back(*msg);
  };
  take((*canvas.rare->on_click_at)(400, 300, 800, 600));
  for (const auto& [dx, dy] : moves)
    take((*canvas.rare->on_drag_at)(DragPhase::Move, dx, dy, 400, 300));
  take((*canvas.rare->on_drag_at)(DragPhase::End, 0, 0, 400, 300));
  return out;
}

TEST(MainView, APressThatTravelsPansAndCreatesNoConcept) {
  auto m = testing::small_model();
  m = testing::feed(std::move(m), {Msg::Tick{}});
  const auto view = Velmorin::view(m);
  const auto* canvas = find_canvas(view.node());
  ASSERT_NE(canvas, nullptr);

  const auto dragged = gesture(*canvas, {{6, 0}, {6, 2}});
  ASSERT_EQ(dragged.size(), 2u);
  for (const auto& msg : dragged)
    EXPECT_TRUE(std::holds_alternative<Msg::Pan>(msg.v));

  const auto clicked = gesture(*canvas, {});
  ASSERT_EQ(clicked.size(), 1u);
  const auto* click = std::get_if<Msg::MapClick>(&clicked[0].v);
  ASSERT_NE(click, nullptr);
  // The canvas centre shows the centre of the plan: for an empty plan, grid point (0, 0).
  EXPECT_NEAR(click->x, 0.0f, 1e-3);
  EXPECT_NEAR(click->y, 0.0f, 1e-3);
}

} // namespace
} // namespace velmorin_app_tavok
