/*
 * Checks how press::answer picks the handling for a press. The choice depends on which handlers a
 * node has and on whether the node has a laid-out box. handlers builds a PressHandlers from Has
 * bit flags, and each handler answers with a string message so the test can tell which one ran.
 * Recorded is a gesture that reports its press point and box size. The table gives the expected
 * kind, click message and click_starts_drag for each combination.
 */
#include <gtest/gtest.h>

#include <string>

#include "hit_fixture.h"
#include "tavok_compositor/press.h"

namespace tavok_compositor {
namespace {

using fixtures::fn;
using press::PressHandlers;
using press::PressKind;

AnyMsg text(std::string s) {
  // Wrapping the string in an AnyMsg lets the test read it back through clone<std::string>.
  return AnyMsg::of(std::move(s));
}

// A gesture whose press answers "gesture x,y w×h".
class Recorded : public GestureRecord {
public:
  AnyMsg press(float x, float y, float w, float h) override {
    // The coordinates are cut to ints, so a press at (5, 7) in a 40×20 box reads "gesture 5,7
    // 40x20".
    return text("gesture " + std::to_string(int(x)) + "," + std::to_string(int(y)) + " " +
                std::to_string(int(w)) + "x" + std::to_string(int(h)));
  }
  // Move and release return empty messages, because only the press result is checked.
  AnyMsg move(float, float) override { return {}; }
  AnyMsg release() override { return {}; }
};

// The handlers a case gives its node.
enum Has : unsigned { Click = 1, ClickAt = 2, Drag = 4, DragAt = 8, Fling = 16, Gesture = 32 };

PressHandlers handlers(unsigned has) {
  PressHandlers h;
  if (has & Click)
    h.on_click = text("click");
  if (has & ClickAt)
    h.on_click_at = fn<AnyMsg(float, float, float, float)>([](float x, float y, float, float) {
      return text("at " + std::to_string(int(x)) + "," + std::to_string(int(y)));
    });
  if (has & Drag)
    h.on_drag =
        fn<AnyMsg(DragPhase, float, float)>([](DragPhase, float, float) { return AnyMsg{}; });
  if (has & DragAt)
    h.on_drag_at = fn<AnyMsg(DragPhase, float, float, float, float)>(
        [](DragPhase, float, float, float, float) { return AnyMsg{}; });
  if (has & Fling)
    h.on_drag_fling =
        fn<AnyMsg(DragPhase, float, float)>([](DragPhase, float, float) { return AnyMsg{}; });
  if (has & Gesture)
    h.gesture = fn<std::unique_ptr<GestureRecord>()>(
        []() -> std::unique_ptr<GestureRecord> { return std::make_unique<Recorded>(); });
  return h;
}

TEST(Press, TheFirstKindThatAppliesAnswersThePress) {
  // The box sits at (100, 50), so a press at (105, 57) is (5, 7) in node coordinates.
  const Rect box{100, 50, 40, 20};
  const struct {
    const char* name;
    unsigned has;
    bool laid_out;
    PressKind kind;
    // An empty expected string means no click message, because value_or("") turns a missing string
    // into "".
    const char* click; // empty: none
    bool click_starts_drag;
  } cases[] = {
      {"a fling takes the press whole", Fling | Gesture | Click, true, PressKind::Fling, "", false},
      {"a gesture comes before every click handler", Gesture | Click | ClickAt | Drag, true,
       PressKind::Gesture, "gesture 5,7 40x20", true},
      {"a gesture needs the node laid out", Gesture | Click, false, PressKind::Click, "click",
       false},
      {"a positional drag clicks with on_click_at", DragAt | Click | ClickAt, true,
       PressKind::Positional, "at 5,7", true},
      {"a positional drag clicks nothing without on_click_at", DragAt | Click, true,
       PressKind::Positional, "", true},
      {"a plain click prefers on_click_at where laid out", Click | ClickAt, true, PressKind::Click,
       "at 5,7", false},
      {"and on_click where not", Click | ClickAt, false, PressKind::Click, "click", false},
      {"a delta drag clicks nothing", Drag | Click, true, PressKind::Delta, "", false},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    const auto a =
        press::answer(handlers(c.has), c.laid_out ? std::optional(box) : std::nullopt, 105, 57);
    EXPECT_EQ(a.kind, c.kind);
    EXPECT_EQ(a.click.clone<std::string>().value_or(""), c.click);
    EXPECT_EQ(a.click_starts_drag(), c.click_starts_drag);
    // A gesture object is expected exactly when the kind is Gesture.
    EXPECT_EQ(a.gesture != nullptr, c.kind == PressKind::Gesture);
    // Node-relative coordinates are only checked when the node has a box.
    if (c.laid_out) {
      EXPECT_EQ(a.x, 5);
      EXPECT_EQ(a.y, 7);
    }
  }
}

} // namespace
} // namespace tavok_compositor
