// Branches of the full frame on real GL that only some views reach: a main render that fails,
// backdrop blur over the rendered frame (once for a blurred node with blurred children), and a
// text selection over rich text.
#include "gl_frame.h"

#include <tavok_ui/selection.h>

namespace tavok_ui {
namespace {

using namespace fakes;

// A failed render of the main scene is reported and the frame goes on: the GPU passes draw
// over what the frame held and it is presented, with no fingerprint kept. The next frame
// renders the scene again.
TEST_F(GLFrame, AFailedMainRenderIsReportedAndTheFrameStillPresented) {
  TestApp::view_fn = [](const TestApp::Model& m) {
    return painted_block(m, Color::rgba8(0, 0, 255));
  };
  test_hooks::script_render(
      g(), {tavok_raster::RasterError{tavok_raster::RasterError::Kind::Render, "out of memory"}});
  ASSERT_FALSE(g().presented);
  std::string output;
  {
    OutputCapture capture;
    redraw_now();
    output = capture.text();
  }
  EXPECT_EQ(output, "render error: cairo render: out of memory\n");
  EXPECT_FALSE(runtime.state->scene_fingerprint);
  EXPECT_TRUE(g().presented);
  EXPECT_EQ(runtime.state->last_gpu_work, true);
  EXPECT_TRUE(runtime.state->render_cache);
  auto img = draw_frame();
  color(img, 50, 40, {0, 0, 255}); // the painter's block
  color(img, 10, 10, {0, 0, 0});   // no scene under it

  {
    OutputCapture capture;
    redraw_now();
    output = capture.text();
  }
  EXPECT_EQ(output, "");
  EXPECT_TRUE(runtime.state->scene_fingerprint);
  img = draw_frame();
  color(img, 50, 40, {0, 0, 255});
  color(img, 10, 10, {255, 0, 0});
  color(img, 125, 15, {0, 255, 0});
}

// White on the left half, black on the right.
std::vector<View<Msg>> white_then_black() {
  std::vector<View<Msg>> h;
  h.push_back(rect(0, 0, kWidth / 2, kHeight, Color::rgba8(255, 255, 255)));
  h.push_back(rect(kWidth / 2, 0, kWidth / 2, kHeight, Color::rgba8(0, 0, 0)));
  return h;
}

View<Msg> blurred(float x, float y, float w, float h) {
  return View<Msg>{}.absolute(pt(x), pt(y)).size(pt(w), pt(h)).backdrop_blur(3);
}

TEST_F(GLFrame, BackdropBlurSoftensTheFrameInsideItsNodeOnly) {
  TestApp::view_fn = [](const TestApp::Model&) {
    auto h = white_then_black();
    h.push_back(blurred(40, 20, 80, 40));
    return root(std::move(h));
  };
  redraw_now();
  EXPECT_EQ(runtime.state->last_gpu_work, true);
  const auto img = draw_frame();
  // Across the edge inside the node: greys.
  for (const std::uint32_t x : {78u, 81u}) {
    const auto* p = img.at(x, 40);
    EXPECT_GT(p[0], 30) << x;
    EXPECT_LT(p[0], 225) << x;
  }
  // Below it the edge stays sharp.
  color(img, 78, 100, {255, 255, 255});
  color(img, 81, 100, {0, 0, 0});
}

// A blurred node skips its subtree: a blurred child inside it adds no second blur. Two
// blurred siblings over the same place, which do blur it twice, show the test can tell.
TEST_F(GLFrame, ABlurredNodeWithABlurredChildIsBlurredOnce) {
  enum class Layout { ParentAndChildBlurred, OnlyParentBlurred, SiblingsBlurred };
  static Layout layout;
  TestApp::view_fn = [](const TestApp::Model&) {
    auto h = white_then_black();
    std::vector<View<Msg>> child;
    // The child's box, (60, 30) 40 × 20, straddles the edge.
    switch (layout) {
    case Layout::ParentAndChildBlurred:
      child.push_back(blurred(20, 10, 40, 20));
      h.push_back(blurred(40, 20, 80, 40).children(std::move(child)));
      break;
    case Layout::OnlyParentBlurred:
      child.push_back(View<Msg>{}.absolute(pt(20), pt(10)).size(pt(40), pt(20)));
      h.push_back(blurred(40, 20, 80, 40).children(std::move(child)));
      break;
    case Layout::SiblingsBlurred:
      h.push_back(blurred(40, 20, 80, 40));
      h.push_back(blurred(60, 30, 40, 20));
      break;
    }
    return root(std::move(h));
  };
  const auto frame_of = [&](Layout l) {
    layout = l;
    runtime.dispatch_model(loop, "otra");
    redraw_now();
    return draw_frame();
  };
  const auto nested = frame_of(Layout::ParentAndChildBlurred);
  const auto once = frame_of(Layout::OnlyParentBlurred);
  const auto twice = frame_of(Layout::SiblingsBlurred);
  ASSERT_EQ(nested.bytes.size(), once.bytes.size());
  EXPECT_TRUE(nested.bytes == once.bytes);
  EXPECT_FALSE(twice.bytes == once.bytes);
}

// Pixels of the box whose blue stands out: the highlight over white text on black.
int bluish_pixels(const platform::gpu::Image& img, std::uint32_t x0, std::uint32_t y0,
                  std::uint32_t x1, std::uint32_t y1) {
  int n = 0;
  for (std::uint32_t y = y0; y < y1; ++y)
    for (std::uint32_t x = x0; x < x1; ++x) {
      const auto* p = img.at(x, y);
      n += p[2] > p[0] + 30 ? 1 : 0;
    }
  return n;
}

// A selection is highlighted over plain text; once a message turns the node's text rich, the
// selection stays but nothing is highlighted.
TEST_F(GLFrame, ASelectionOverRichTextDrawsNoHighlight) {
  TestApp::view_fn = [](const TestApp::Model& m) {
    auto text = View<Msg>{}
                    .absolute(pt(10), pt(40))
                    .size(pt(140), pt(30))
                    .text_aligned("hola mundo", 20, Color::rgba8(255, 255, 255), 0)
                    .selectable(3);
    if (!m.messages.empty())
      text = std::move(text).text_spans(
          {tavok_compositor::TextSpan{.start = 0, .end = 4, .weight = 700}});
    std::vector<View<Msg>> h;
    h.push_back(std::move(text));
    return root(std::move(h));
  };
  redraw_now();
  EXPECT_EQ(bluish_pixels(draw_frame(), 0, 0, kWidth, kHeight), 0);
  runtime.window_event(loop, 1, ev::CursorMoved{11, 55});
  runtime.window_event(loop, 1, ev::Button{eventloop::MouseButton::Left, true});
  redraw_now();
  runtime.window_event(loop, 1, ev::CursorMoved{149, 55});
  runtime.window_event(loop, 1, ev::Button{eventloop::MouseButton::Left, false});
  EXPECT_EQ(texto_seleccionado(), "hola mundo");
  redraw_now();
  EXPECT_GT(bluish_pixels(draw_frame(), 10, 40, 150, 70), 200);

  runtime.dispatch_model(loop, "rica");
  redraw_now();
  EXPECT_TRUE(runtime.state->selection);
  EXPECT_EQ(bluish_pixels(draw_frame(), 0, 0, kWidth, kHeight), 0);
}

} // namespace
} // namespace tavok_ui
