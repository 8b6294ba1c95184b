// The hover as the frames on real GL show it while a wheel scrolls a list under a pointer
// that does not move: the row that arrives under the pointer is painted hovered, the row that
// left is not, and moving on to another view ends the hover.
#include "gl_frame.h"

#include <algorithm>
#include <array>

namespace tavok_ui {
namespace {

using namespace fakes;

using Rgb = std::array<int, 3>;
const Rgb kRow{60, 60, 60}, kHovered{0, 255, 0}, kNothing{0, 0, 0};

// Rows 20 px high in a clipped list at x 0-80 below a 20 px title, one row up a notch; a
// plain blue view at x 100-160 beside it.
View<Msg> list_and_view(const TestApp::Model& m) {
  const auto offset = std::ranges::count(m.messages, std::string("scroll"));
  std::vector<View<Msg>> rows;
  for (int i = 0; i < 8; ++i)
    rows.push_back(rect(0, float(20 + 20 * (i - offset)), 80, 19, Color::rgba8(60, 60, 60))
                       .hover_fill(Color::rgba8(0, 255, 0)));
  std::vector<View<Msg>> h;
  h.push_back(View<Msg>{}
                  .absolute(pt(0), pt(0))
                  .size(pt(80), pt(kHeight))
                  .clip_children()
                  .children(std::move(rows))
                  .on_scroll([](float, float) { return std::optional<Msg>("scroll"); }));
  h.push_back(rect(100, 0, 60, kHeight, Color::rgba8(0, 0, 255)));
  return root(std::move(h));
}

class HoverGL : public GLFrame {
protected:
  void move_to(double x, double y) { runtime.window_event(loop, 1, ev::CursorMoved{x, y}); }
  void wheel_notch() { runtime.window_event(loop, 1, ev::Wheel{false, 0, -1}); }
  // The colour of the list at (40, y): rows are grey, a hovered row green, the title black.
  static void list_at(const platform::gpu::Image& img, std::uint32_t y, Rgb rgb) {
    color(img, 40, y, rgb);
  }
};

TEST_F(HoverGL, AWheelUnderAStillPointerMovesTheHoverAndLeavingTheListEndsIt) {
  TestApp::view_fn = list_and_view;
  struct Case {
    const char* name;
    std::uint32_t y; // the pointer over the list
  };
  // Over a row, whose next row arrives; over the title, where the first row arrives.
  const Case cases[] = {{"row", 30}, {"title", 10}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    // The list back at its top.
    runtime.model->messages.clear();
    runtime.dispatch_model(loop, "top");
    redraw_now();
    move_to(40, c.y);
    redraw_now();
    list_at(draw_frame(), c.y, c.y >= 20 ? kHovered : kNothing);

    wheel_notch();
    redraw_now();
    auto img = draw_frame();
    list_at(img, c.y, kHovered);
    if (c.y >= 20)
      list_at(img, c.y - 20, kRow); // the row that moved up is no longer hovered

    move_to(130, 60);
    redraw_now();
    img = draw_frame();
    list_at(img, c.y, kRow);
    EXPECT_EQ(runtime.model->messages, (std::vector<std::string>{"top", "scroll"}));
  }
}

} // namespace
} // namespace tavok_ui
