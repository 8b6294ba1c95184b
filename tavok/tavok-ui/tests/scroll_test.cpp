// Wheel, Ctrl+wheel zoom, pinch and rotation in the main window: line and pixel steps under
// the wheel policy, steps summed while no tree exists, zoom steps of pinch nodes, the phases
// the gesture handlers receive, and the hover of rows that a wheel moves under the pointer.
#include "input_fixture.h"

#include <tavok_entrada/rueda.h>

#include <algorithm>

namespace tavok_ui {
namespace {

using namespace fakes;
using namespace std::chrono_literals;
using tavok_entrada::PoliticaRueda;
using tavok_entrada::SentidoRueda;

std::string num(float v) {
  char b[32];
  std::snprintf(b, sizeof b, "%.4g", v == 0 ? 0.0f : v); // no "-0"
  return b;
}

class Wheel : public InputTest {
protected:
  void TearDown() override {
    tavok_entrada::fijar_politica_rueda({});
    InputTest::TearDown();
  }
  // A scrolling panel with a pinch node inside at (100, 100) and a plain area elsewhere.
  void panel(bool pinch_responds = true) {
    view([pinch_responds](const auto&) {
      return std::vector<V>{
          box(0, 0, 600, 600)
              .on_scroll([](float dx, float dy) {
                return std::optional<Msg>("scroll " + num(dx) + "," + num(dy));
              })
              .children({box(100, 100, 200, 200)
                             .on_scale([pinch_responds](std::uint8_t f, float v, float x, float y) {
                               if (!pinch_responds)
                                 return std::optional<Msg>();
                               return std::optional<Msg>("escala " + std::to_string(f) + " " +
                                                         num(v) + " @" + num(x) + "," + num(y));
                             })})};
    });
  }
  void wheel(bool pixels, double x, double y) { user_event(ev::Wheel{pixels, x, y}); }
};

TEST_F(Wheel, LineAndPixelStepsUnderThePolicy) {
  struct Case {
    const char* name;
    PoliticaRueda policy;
    bool pixels;
    double y;
    const char* expected;
  };
  const Case cases[] = {
      {"a notch towards the user", {}, false, -1, "scroll 0,1"},
      {"a mouse notch, classic", {}, false, 1, "scroll 0,-1"},
      {"a mouse notch, natural",
       {SentidoRueda::Natural, SentidoRueda::Clasico},
       false,
       1,
       "scroll 0,1"},
      {"40 touchpad pixels, classic", {}, true, 40, "scroll 0,-2"},
      {"40 touchpad pixels, natural",
       {SentidoRueda::Clasico, SentidoRueda::Natural},
       true,
       40,
       "scroll 0,2"},
  };
  panel();
  move_to(400, 400);
  for (const auto& c : cases) {
    tavok_entrada::fijar_politica_rueda(c.policy);
    full_frame();
    wheel(c.pixels, 0, c.y);
    ASSERT_FALSE(messages().empty()) << c.name;
    EXPECT_EQ(messages().back(), c.expected) << c.name;
  }
}

TEST_F(Wheel, NotchesBeforeATreeExistsAreAppliedOnceAfterTheFrame) {
  panel();
  move_to(400, 400);
  wheel(false, 0, -1);
  wheel(false, 0, -1);
  wheel(false, 0.5, -1);
  EXPECT_TRUE(messages().empty());
  EXPECT_TRUE(s().pointer.wheel.pending);
  full_frame();
  EXPECT_EQ(messages(), Messages{"scroll 0.5,3"});
  EXPECT_FALSE(s().pointer.wheel.pending);
}

TEST_F(Wheel, CtrlWheelZoomsAPinchNodeInsteadOfScrolling) {
  panel();
  mods({.ctrl = true});
  move_to(150, 120);
  full_frame();
  wheel(false, 0, -1); // dy = +1
  full_frame();
  wheel(false, 0, 1);
  EXPECT_EQ(messages(), (Messages{"escala 1 0.9091 @50,20", "escala 1 1.1 @50,20"}));
  // Off the pinch node, Ctrl+wheel scrolls.
  move_to(500, 500);
  full_frame();
  wheel(false, 0, -1);
  EXPECT_EQ(messages().back(), "scroll 0,1");
}

TEST_F(Wheel, APinchNodeThatAnswersNothingNeitherZoomsNorScrolls) {
  panel(false);
  mods({.ctrl = true});
  move_to(150, 120);
  full_frame();
  wheel(false, 0, -1);
  EXPECT_TRUE(messages().empty());
}

TEST_F(Wheel, PinchAndRotationReachTheNodeUnderThePointer) {
  using F = eventloop::GesturePhase;
  view([](const auto&) {
    auto gesture = [](const char* what) {
      return [what](std::uint8_t f, float v, float x, float y) {
        return std::optional<Msg>(std::string(what) + " " + std::to_string(f) + " " + num(v) +
                                  " @" + num(x) + "," + num(y));
      };
    };
    return std::vector<V>{
        box(100, 100, 200, 200).on_scale(gesture("escala")).on_rotate(gesture("giro"))};
  });
  move_to(110, 130);
  user_event(ev::Pinch{F::Started, 0}); // no tree yet: nothing
  EXPECT_TRUE(messages().empty());
  const eventloop::WindowEvent events[] = {
      ev::Pinch{F::Started, 0.5},  ev::Pinch{F::Change, 0.25},  ev::Pinch{F::Ended, 0.5},
      ev::Rotation{F::Started, 3}, ev::Rotation{F::Change, 90}, ev::Rotation{F::Cancelled, 3}};
  for (const auto& e : events) {
    full_frame();
    user_event(e);
  }
  EXPECT_EQ(messages(), (Messages{"escala 0 1 @10,30", "escala 1 1.25 @10,30", "escala 2 1 @10,30",
                                  "giro 0 0 @10,30", "giro 1 1.571 @10,30", "giro 2 0 @10,30"}));
  // Nothing under the pointer asks for them.
  move_to(900, 600);
  full_frame();
  user_event(ev::Pinch{F::Change, 0.1});
  EXPECT_EQ(messages().size(), 6u);
}

// A list of rows 20 px high below a 40 px title, scrolled one row a notch, each row with a
// hover fill and enter and leave messages; beside it, a plain view where nothing hovers.
struct HoverCase {
  enum class Change : std::uint8_t {
    Wheel,           // a notch while the pointer stays over the list
    MoveWithoutTree, // the pointer reaches the list just after a message took the tree
  };
  const char* name;
  Change change;
  double y;          // where the pointer is over the list
  Messages expected; // once the pointer has moved on to the plain view
};

class HoverUnderWheel : public Wheel, public ::testing::WithParamInterface<HoverCase> {
protected:
  void SetUp() override {
    Wheel::SetUp();
    view([](const TestApp::Model& m) {
      const auto offset = std::ranges::count_if(
          m.messages, [](const std::string& msg) { return msg.starts_with("scroll"); });
      const platform::geom::Color grey{0.5f, 0.5f, 0.5f, 1};
      std::vector<V> rows;
      for (int i = 0; i < 10; ++i)
        rows.push_back(box(0, float(40 + 20 * (i - offset)), 200, 20)
                           .hover_fill(grey)
                           .on_pointer_enter("entra " + std::to_string(i))
                           .on_pointer_leave("sale " + std::to_string(i)));
      return std::vector<V>{box(0, 0, 200, 240)
                                .clip_children()
                                .children(std::move(rows))
                                .on_scroll([](float dx, float dy) {
                                  return std::optional<Msg>("scroll " + num(dx) + "," + num(dy));
                                }),
                            box(600, 0, 400, 400).fill(grey)};
    });
  }
};

TEST_P(HoverUnderWheel, TheHoverIsWhatIsUnderThePointerAndEndsOffTheList) {
  const auto& c = GetParam();
  move_to(800, 100);
  full_frame();
  if (c.change == HoverCase::Change::MoveWithoutTree)
    runtime.dispatch_model(loop, "m");
  move_to(100, c.y);
  full_frame();
  if (c.change == HoverCase::Change::Wheel) {
    wheel(false, 0, -1);
    full_frame();
  }
  move_to(800, 100);
  full_frame();
  EXPECT_EQ(messages(), c.expected);
  EXPECT_EQ(s().pointer.hover, std::nullopt);
}

using Change = HoverCase::Change;
INSTANTIATE_TEST_SUITE_P(Cases, HoverUnderWheel,
                         ::testing::Values(HoverCase{"TheNextRowArrives",
                                                     Change::Wheel,
                                                     50,
                                                     {"entra 0", "scroll 0,1", "sale 0", "entra 1",
                                                      "sale 1"}},
                                           HoverCase{"ARowArrivesUnderTheTitle",
                                                     Change::Wheel,
                                                     30,
                                                     {"scroll 0,1", "entra 0", "sale 0"}},
                                           HoverCase{"NoTreeWhenThePointerArrives",
                                                     Change::MoveWithoutTree,
                                                     50,
                                                     {"m", "entra 0", "sale 0"}}),
                         [](const auto& info) { return std::string(info.param.name); });

} // namespace
} // namespace tavok_ui
