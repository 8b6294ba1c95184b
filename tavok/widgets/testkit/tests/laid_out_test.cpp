/*
 * Checks that LaidOut's click and drag pick the handler the runtime would, using three 40×20 boxes
 * set in a row inside a 200×40 root, each handler echoing its name and arguments. Each case
 * presses at y 5, drags 3 right, then releases, and expects no drag to remain afterwards.
 */
#include "tavok_widget_testkit/laid_out.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace tavok_widget_testkit {
namespace {

using Msg = std::string;
using V = View<Msg>;

std::string num(float v) {
  // Truncates toward zero, so the expected messages hold whole numbers only.
  return std::to_string(static_cast<int>(v));
}

V box(float x, float y) {
  return V{}.absolute(pt(x), pt(y)).size(pt(40), pt(20));
}

// Each node answers with its name and what it was called with.
std::vector<V> nodes() {
  std::vector<V> out;
  out.push_back(box(0, 0).on_click("button").on_click_at([](float x, float y, float, float) {
    return std::optional<Msg>("button at " + num(x) + "," + num(y));
  }));
  out.push_back(box(50, 0).on_click("handle").draggable([](DragPhase p, float dx, float) {
    return std::optional<Msg>((p == DragPhase::End ? "handle end " : "handle ") + num(dx));
  }));
  out.push_back(box(100, 0)
                    .on_click_at([](float x, float, float, float) {
                      // The x here is relative to the box: a press at 107 on the box at 100 yields
                      // 7.
                      return std::optional<Msg>("field caret " + num(x));
                    })
                    .draggable_at([](DragPhase p, float dx, float, float x, float) {
                      // The x is the press point kept from the click, so the move and the end both
                      // report 7; dx reads 0 at the end because LaidOut::drag zeroes it for that
                      // phase.
                      return std::optional<Msg>((p == DragPhase::End ? "field end " : "field ") +
                                                num(dx) + " from " + num(x));
                    }));
  return out;
}

TEST(LaidOut, APressIsDecidedAsTheRuntimeDecidesIt) {
  const LaidOut lo(V{}.size(pt(200), pt(40)).children(nodes()), 200, 40);
  ASSERT_TRUE(lo.ok);
  const struct {
    const char* name;
    float x;
    const char* click;     // empty: none
    std::vector<Msg> drag; // a step of 3, then the end
  } cases[] = {
      {"on_click_at answers before on_click", 5, "button at 5,5", {}},
      {"a drag handler takes the press from on_click", 55, "", {"handle 3", "handle end 0"}},
      {"a positional drag clicks with on_click_at",
       107,
       "field caret 7",
       {"field 3 from 7", "field end 0 from 7"}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    // A press that sends nothing compares as the empty string, matching the cases' empty click.
    EXPECT_EQ(lo.click<Msg>(c.x, 5).value_or(""), c.click);
    std::vector<Msg> drag;
    for (auto phase : {DragPhase::Move, DragPhase::End})
      if (auto m = lo.drag<Msg>(3, 0, phase))
        drag.push_back(*m);
    EXPECT_EQ(drag, c.drag);
    EXPECT_FALSE(lo.drag<Msg>(3, 0)) << "the release ends the drag";
  }
}

} // namespace
} // namespace tavok_widget_testkit
