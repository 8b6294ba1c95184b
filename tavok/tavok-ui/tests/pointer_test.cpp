// Pointer gestures of the main window, driven through the runtime with a fake platform and a
// clock of the test's own: click timing, screen clicks, double taps, long presses, drags with
// drop targets, spring hover and cursors, files dragged out, hover, right and middle clicks,
// the overlay's exclusive hit tests, focus loss, ripples and focus at the press.
#include "capture.h"
#include "input_fixture.h"

namespace tavok_ui {
namespace {

using namespace fakes;
using namespace std::chrono_literals;
using tavok_compositor::DragPhase;
using B = eventloop::MouseButton;
namespace cur = tavok_compositor::cursor;

// Every phase other than Move prints as "fin".
std::string phase(DragPhase f) {
  return f == DragPhase::Move ? "mueve" : "fin";
}
// %g prints whole numbers without decimals, so 10 prints as "10" and 1000 as "1000", as the
// expected messages need.
std::string num(float v) {
  char b[32];
  std::snprintf(b, sizeof b, "%g", v);
  return b;
}

class PointerTest : public InputTest {};

TEST_F(PointerTest, AClickIsDeliveredAtReleaseUnlessThePointerWentBeyond6px) {
  struct Case {
    double dx, dy;
    bool delivered;
  };
  // A 6 px move along one axis still clicks, while 6.1 px does not. The diagonal 5,5 case, about
  // 7.07 px away, also drops the click, so the limit applies to the straight-line distance.
  const Case cases[] = {{0, 0, true}, {6, 0, true}, {0, -6, true}, {6.1, 0, false}, {5, 5, false}};
  view([](const auto&) { return std::vector<V>{box(100, 100, 80, 40).on_click("clic")}; });
  for (const auto& c : cases) {
    const auto before = messages().size();
    move_to(120, 120);
    press();
    EXPECT_EQ(messages().size(), before) << "never at the press";
    move_to(120 + c.dx, 120 + c.dy);
    release();
    EXPECT_EQ(messages().size(), before + (c.delivered ? 1 : 0)) << c.dx << "," << c.dy;
  }
}

TEST_F(PointerTest, ATextFieldTakesItsClickAtThePressAndTheDragOfTheSameTree) {
  view([](const TestApp::Model& m) {
    // The suffix from gen(m) records which model built each closure, so the messages show which
    // tree a handler came from.
    const std::string g = gen(m);
    return std::vector<V>{box(100, 100, 200, 30)
                              .on_click_at([g](float x, float y, float, float) {
                                return std::optional<Msg>("clic " + num(x) + "," + num(y) + g);
                              })
                              .draggable_at([g](DragPhase f, float dx, float, float x, float) {
                                return std::optional<Msg>(phase(f) + " " + num(dx) + " desde " +
                                                          num(x) + g);
                              })};
  });
  move_to(110, 105);
  press();
  // The press delivers the click at once, with press-local coordinates: 110 − 100 = 10 and 105 −
  // 100 = 5.
  EXPECT_EQ(messages(), Messages{"clic 10,5@0"});
  move_to(130, 105);
  release();
  // The click changed the model, yet the drag is the one of the tree the press hit.
  EXPECT_EQ(messages(), (Messages{"clic 10,5@0", "mueve 20 desde 10@0", "fin 0 desde 10@0"}));
}

TEST_F(PointerTest, AScreenClickTakesThePressAlone) {
  view([](const auto&) {
    return std::vector<V>{
        box(100, 100, 80, 40)
            .on_press_at([](float x, float y, float w, float h) {
              return std::optional<Msg>("pantalla " + num(x) + "," + num(y) + " " + num(w) + "x" +
                                        num(h));
            })
            .focus_key(5)
            .on_long_press("largo")
            .draggable([](DragPhase, float, float) { return std::optional<Msg>("arrastre"); })};
  });
  // The press handler receives the node's own rectangle, not the pointer. Taking the press keeps
  // the node's drag, long press and focus from starting, and the release adds no message.
  move_to(150, 110);
  press();
  EXPECT_FALSE(s().drag);
  EXPECT_FALSE(runtime.state->long_press.pending);
  EXPECT_EQ(runtime.state->focus, std::nullopt);
  move_to(152, 112);
  release();
  EXPECT_EQ(messages(), Messages{"pantalla 100,100 80x40"});
}

TEST_F(PointerTest, DoubleTapsWithinTheirTimeAndDistance) {
  struct Case {
    const char* name;
    std::chrono::milliseconds after;
    double dx;
    Messages expected;
  };
  // A second tap within 400 ms and 16 px, both inclusive, delivers "doble" and then still delivers
  // its click. At 401 ms or 16.1 px it is just a second click.
  const Case cases[] = {
      {"400 ms, 16 px", 400ms, 16, {"clic", "doble", "clic"}},
      {"401 ms", 401ms, 0, {"clic", "clic"}},
      {"16.1 px", 100ms, 16.1, {"clic", "clic"}},
  };
  view([](const auto&) {
    return std::vector<V>{box(100, 100, 100, 100).on_click("clic").on_double_tap("doble")};
  });
  Instant base = t0;
  for (const auto& c : cases) {
    // A fresh runtime and loop for each case, so the first tap of one case cannot pair with a tap
    // from another.
    R r{queue};
    InputLoop b;
    b.current_time = base;
    r.resumed(b);
    auto ev = [&](eventloop::WindowEvent e) { r.window_event(b, 1, std::move(e)); };
    ev(ev::CursorMoved{120, 120});
    ev(ev::Button{B::Left, true});
    ev(ev::Button{B::Left, false});
    b.current_time = base + c.after;
    ev(ev::CursorMoved{120 + c.dx, 120});
    ev(ev::Button{B::Left, true});
    ev(ev::Button{B::Left, false});
    EXPECT_EQ(r.model->messages, c.expected) << c.name;
  }
}

TEST_F(PointerTest, ADeferringNodeHoldsTheClickFor400ms) {
  view([](const auto&) {
    return std::vector<V>{
        box(100, 100, 100, 100).on_click("clic").on_double_tap("doble").double_tap_mode(1)};
  });
  // A single tap: delivered by the idle handler 400 ms after the press.
  move_to(120, 120);
  press();
  at(50ms);
  release();
  EXPECT_TRUE(messages().empty());
  // The idle handler asks to wake 400 ms after the press at t0, not after the release at 50 ms.
  EXPECT_EQ(idle(), (Flow{Flow::Kind::Until, t0 + 400ms}));
  at(399ms);
  idle();
  EXPECT_TRUE(messages().empty());
  at(400ms);
  idle();
  EXPECT_EQ(messages(), Messages{"clic"});
  // Released after the window: delivered at the release.
  at(2s);
  press();
  at(2s + 450ms);
  release();
  // A release 450 ms after the press falls outside the window, so its click is delivered at once.
  EXPECT_EQ(messages(), (Messages{"clic", "clic"}));
  // A double tap delivers only the gesture.
  at(5s);
  press();
  release();
  at(5s + 200ms);
  press();
  release();
  at(6s);
  idle();
  // The second tap came 200 ms after the first, so the click held from the first tap is dropped
  // and only "doble" is delivered.
  EXPECT_EQ(messages(), (Messages{"clic", "clic", "doble"}));
}

TEST_F(PointerTest, ALongPressFiresAt500msUnlessThePointerLeft8px) {
  struct Case {
    double dx;
    bool long_press, click;
  };
  // Moves of up to 8 px, inclusive, still fire the long press. The click survives only with no
  // movement, because 7 px already passes the 6 px click limit.
  const Case cases[] = {{0, true, true}, {7, true, false}, {8, true, false}, {8.5, false, false}};
  view([](const auto&) {
    return std::vector<V>{box(100, 100, 100, 100)
                              .on_click("clic")
                              .on_long_press_at([](float x, float y, float w, float) {
                                return std::optional<Msg>("largo " + num(x) + "," + num(y) + " " +
                                                          num(w));
                              })};
  });
  for (const auto& c : cases) {
    R r{queue};
    InputLoop b;
    b.current_time = t0;
    r.resumed(b);
    auto ev = [&](eventloop::WindowEvent e) { r.window_event(b, 1, std::move(e)); };
    ev(ev::CursorMoved{110, 120});
    ev(ev::Button{B::Left, true});
    ev(ev::CursorMoved{110 + c.dx, 120});
    b.current_time = t0 + 499ms;
    r.about_to_wait(b);
    EXPECT_TRUE(r.model->messages.empty());
    b.current_time = t0 + 500ms;
    r.about_to_wait(b);
    ev(ev::Button{B::Left, false});
    Messages expected;
    if (c.long_press)
      expected.push_back("largo 10,20 100");
    if (c.click)
      expected.push_back("clic");
    EXPECT_EQ(r.model->messages, expected) << c.dx;
  }
}

// A source at (10, 10) that drags key 7 and a drop target at (200, 10) that springs.
void drag_and_target() {
  // Assigns the view directly. The target is the root's second child, and the test below expects
  // its index to be 2.
  TestApp::view_fn = [](const TestApp::Model&) {
    std::vector<V> h;
    h.push_back(box(10, 10, 50, 50).drag_key(7).draggable([](DragPhase f, float, float) {
      return f == DragPhase::End ? std::optional<Msg>("fin") : std::nullopt;
    }));
    h.push_back(box(200, 10, 100, 100)
                    .on_spring("resorte")
                    .on_drop([](const tavok_compositor::SharedDragPayload&) {
                      return std::optional<Msg>("soltado");
                    }));
    return V{}.size(pt(1120), pt(720)).children(std::move(h));
  };
}

TEST_F(PointerTest, ADragOverATargetSpringsOnceSetsItsCursorsAndDrops) {
  drag_and_target();
  move_to(20, 20);
  press();
  ASSERT_TRUE(s().drag);
  EXPECT_EQ(s().drag->clave, 7u);
  at(10ms);
  move_to(220, 20);
  // The pointer is over the target from 10 ms on.
  EXPECT_EQ(s().render_cache->drop_target, 2u);
  EXPECT_TRUE(s().drag->sobre_destino);
  at(300ms);
  move_to(225, 20);
  EXPECT_TRUE(messages().empty());
  at(570ms);
  move_to(230, 20);
  EXPECT_EQ(messages(), Messages{"resorte"});
  at(900ms);
  move_to(231, 20);
  // The spring fired between 300 and 570 ms, and staying longer on the target does not fire it
  // again.
  EXPECT_EQ(messages(), Messages{"resorte"});
  // Away and back: the count starts again.
  at(1s);
  move_to(600, 400);
  at(1100ms);
  move_to(240, 30);
  at(1500ms);
  move_to(241, 30);
  // Re-entered at 1100 ms, the target has not sprung by 1500 ms but has by 1700 ms.
  EXPECT_EQ(messages().size(), 1u);
  at(1700ms);
  move_to(242, 30);
  EXPECT_EQ(messages(), (Messages{"resorte", "resorte"}));
  // Ctrl asks for the copy cursor; the platform is called only when the code changes.
  mods({.ctrl = true});
  move_to(243, 30);
  move_to(244, 30);
  mods({});
  // Leaving the target gave no-drop and returning gave grabbing. Two moves with Ctrl held add only
  // one copy cursor.
  EXPECT_EQ(loop.cursors,
            (std::vector<std::uint8_t>{cur::kGrabbing, cur::kNoDrop, cur::kGrabbing, cur::kCopy}));
  release();
  // The target's drop message comes before the source's End message.
  EXPECT_EQ(messages(), (Messages{"resorte", "resorte", "soltado", "fin"}));
  EXPECT_EQ(loop.cursors.back(), cur::kDefault);
  EXPECT_FALSE(s().drag);
}

TEST_F(PointerTest, FilesDraggedOutOfTheWindowAreHandedOverOnce) {
  // The notice says where the files went: to the desktop's bridge, or nowhere without one.
  const struct {
    bool bridge;
    const char* notice;
  } cases[] = {
      {false, "tavok: …pero no hay puente (¿X11?), se queda adentro\n"},
      {true, "tavok: arrastre entregado al compositor — 2 archivo(s)\n"},
  };
  view([](const auto&) {
    return std::vector<V>{box(10, 10, 50, 50)
                              .drag_payload({"dos", {"/tmp/a.json", "/tmp/b.json"}})
                              .draggable([](DragPhase f, float, float) {
                                return f == DragPhase::End ? std::optional<Msg>("fin")
                                                           : std::nullopt;
                              })};
  });
  for (const auto& c : cases) {
    SCOPED_TRACE(c.bridge ? "with a bridge" : "without a bridge");
    runtime.state->puente.reset();
    if (c.bridge)
      runtime.state->puente.emplace();
    OutputCapture output;
    move_to(20, 20);
    press();
    // Leaving past the left edge hands the payload to the desktop, so the drag no longer carries
    // it, even after the pointer ends up past the window's right side at 1200.
    move_to(-5, 20);
    move_to(-30, 25);
    move_to(1200, 25);
    EXPECT_FALSE(s().drag->carga);
    release();
    // The notice is printed once for the whole drag and is seen by the time of the release.
    // Without a bridge it says the files stay in the window.
    EXPECT_EQ(output.text(), c.notice);
    EXPECT_FALSE(s().pointer.delivered);
  }
  // The source still gets its End message in both cases.
  EXPECT_EQ(messages(), (Messages{"fin", "fin"}));
}

TEST_F(PointerTest, AFlingEndsWithItsVelocityAndAFocusLossEndsADragWithout) {
  view([](const auto&) {
    return std::vector<V>{box(10, 10, 100, 100).on_drag_fling([](DragPhase f, float a, float b) {
      return f == DragPhase::End ? std::optional<Msg>("fin " + num(a) + "," + num(b))
                                 : std::nullopt;
    })};
  });
  move_to(20, 20);
  press();
  for (int i = 1; i <= 4; ++i) {
    at(std::chrono::milliseconds(10 * i));
    move_to(20 + 10 * i, 20);
  }
  at(50ms);
  release();
  // 40 px over the 40 ms since the first kept step.
  EXPECT_EQ(messages(), Messages{"fin 1000,0"});

  at(1s);
  press();
  at(1010ms);
  move_to(80, 20);
  user_event(ev::Focus{true});
  EXPECT_TRUE(s().drag);
  // Gaining focus does nothing to the drag. Losing focus ends it with zero velocity, so the later
  // release adds no message.
  user_event(ev::Focus{false});
  EXPECT_FALSE(s().drag);
  EXPECT_EQ(messages().back(), "fin 0,0");
  release();
  EXPECT_EQ(messages().size(), 2u);
}

TEST_F(PointerTest, HoverEntersAndLeavesAndSetsTheNodesCursor) {
  const platform::geom::Color grey{0.5f, 0.5f, 0.5f, 1};
  view([grey](const auto&) {
    return std::vector<V>{box(0, 0, 100, 100)
                              .hover_fill(grey)
                              .on_pointer_enter("entra A")
                              .on_pointer_leave("sale A")
                              .cursor(cur::kPointer),
                          box(200, 0, 100, 100)
                              .hover_fill(grey)
                              .on_pointer_enter("entra B")
                              .on_pointer_leave("sale B")
                              .cursor(cur::kText)};
  });
  // Without a frame there is no laid-out tree to test the hover against.
  move_to(50, 50); // no frame yet: the hover waits for one
  EXPECT_TRUE(messages().empty());
  full_frame();
  move_to(51, 50);
  EXPECT_EQ(messages(), Messages{"entra A"});
  full_frame();
  move_to(250, 50);
  full_frame();
  move_to(500, 500);
  EXPECT_EQ(messages(), (Messages{"entra A", "sale A", "entra B", "sale B"}));
  // The platform cursor is set only when the code changes: pointer over A, text over B, and
  // default outside both.
  EXPECT_EQ(loop.cursors, (std::vector<std::uint8_t>{cur::kPointer, cur::kText, cur::kDefault}));
}

TEST_F(PointerTest, PointerMoveHandlersGetTheLocalPoint) {
  view([](const auto&) {
    return std::vector<V>{
        box(100, 200, 50, 50).on_pointer_move([](float x, float y, float w, float) {
          return std::optional<Msg>(num(x) + "," + num(y) + " " + num(w));
        })};
  });
  full_frame();
  move_to(110, 230);
  // The point is local to the node: 110 − 100 = 10 and 230 − 200 = 30. The 50 is the node's width.
  EXPECT_EQ(messages(), Messages{"10,30 50"});
}

TEST_F(PointerTest, RightClicksWaitForTheReleaseAndMiddleClicksDoNot) {
  view([](const auto&) {
    return std::vector<V>{
        box(100, 100, 100, 100).on_right_click_at([](float x, float y, float, float) {
          return std::optional<Msg>("derecho " + num(x) + "," + num(y));
        }),
        box(300, 100, 100, 100).on_right_click_screen([](float x, float y, float w, float) {
          return std::optional<Msg>("pantalla " + num(x) + "," + num(y) + " " + num(w));
        }),
        box(500, 100, 100, 100).on_right_click("menu").on_middle_click("medio")};
  });
  move_to(110, 120);
  button(B::Right, true);
  // A right press alone delivers nothing. The message comes at the release.
  EXPECT_TRUE(messages().empty());
  button(B::Right, false);
  move_to(310, 120);
  button(B::Right, true);
  // The screen variant receives window coordinates, 310,120, plus the node's width.
  button(B::Right, false);
  move_to(510, 120);
  button(B::Right, true);
  move_to(520, 120); // beyond 6 px: dropped
  button(B::Right, false);
  button(B::Middle, true);
  button(B::Middle, false);
  // A press of another button adds no message.
  button(B::Other, true);
  EXPECT_EQ(messages(), (Messages{"derecho 10,20", "pantalla 310,120 100", "medio"}));
}

TEST_F(PointerTest, WhileAnOverlayExistsTheMainTreeTakesNoClicks) {
  view([](const auto&) { return std::vector<V>{box(0, 0, 200, 200).on_click("principal")}; });
  overlay([](const auto&) { return std::vector<V>{box(500, 500, 100, 100).on_click("overlay")}; });
  // The overlay's presence alone makes the main tree ignore clicks, even though the overlay covers
  // only 500 to 600.
  click(50, 50);
  EXPECT_TRUE(messages().empty());
  click(550, 550);
  EXPECT_EQ(messages(), Messages{"overlay"});
}

TEST_F(PointerTest, ATreeBuiltForAPressIsPaintedByTheNextFrame) {
  int views_built = 0;
  view([&views_built](const auto&) {
    ++views_built;
    return std::vector<V>{box(0, 0, 100, 100).on_click("clic")};
  });
  full_frame();
  full_frame(); // nothing changed: the kept scene is presented again
  // The counts trace the rebuilds: the first frame builds the view, the unchanged second frame
  // does not, the press after the model change builds it again, and the next frame builds it once
  // more.
  EXPECT_EQ(views_built, 1);
  runtime.dispatch_model(loop, "cambio");
  move_to(50, 50);
  press(); // builds the tree to hit-test, without painting it
  EXPECT_EQ(views_built, 2);
  full_frame();
  EXPECT_EQ(views_built, 3);
}

TEST_F(PointerTest, APressFocusesAndStartsARipple) {
  view([](const auto&) {
    return std::vector<V>{
        box(100, 100, 80, 40)
            .focus_key(9)
            .ripple({platform::geom::Color{1, 1, 1, 0.3f}, 42, std::chrono::milliseconds(300)})};
  });
  full_frame();
  move_to(130, 110);
  press();
  EXPECT_EQ(runtime.state->focus, 9u);
  ASSERT_EQ(s().ripples.splashes.size(), 1u);
  EXPECT_EQ(s().ripples.splashes[0].key, 42u);
  // The ripple starts at the press-local point: 130 − 100 = 30 and 110 − 100 = 10.
  EXPECT_EQ(s().ripples.splashes[0].x, 30);
  EXPECT_EQ(s().ripples.splashes[0].y, 10);
  EXPECT_FALSE(s().render_cache); // the frame repaints what changed
  release();
  move_to(600, 600);
  press(); // nothing focusable there: the focus stays
  EXPECT_EQ(runtime.state->focus, 9u);
}

} // namespace
} // namespace tavok_ui

namespace tavok_ui {
namespace {

using namespace fakes;

// The switch is read once per process: the case runs in a child, whose notices go to the
// standard error that the death test reads.
void diagnosed_press() {
  setenv("TAVOK_CLICK_DIAG", "1", 1);
  std::fflush(stdout);
  dup2(STDERR_FILENO, STDOUT_FILENO);
  TestApp::view_fn = [](const TestApp::Model&) {
    std::vector<V> h;
    h.push_back(box(10, 20, 100, 50).on_click("clic"));
    h.push_back(box(0, 0, 300, 300).over_layer().children({box(200, 200, 10, 10)}));
    return V{}.size(pt(1120), pt(720)).children(std::move(h));
  };
  // Built outside the fixture, so this child process owns the only runtime and the only reading of
  // the switch.
  PairedRuntime<TestApp> r{std::make_shared<PairedRuntime<TestApp>::MessageQueue>(nullptr)};
  InputLoop b;
  r.resumed(b);
  // The fractional cursor prints rounded as (50,31) in the expected lines. The first press finds
  // the cache cold and rebuilds it, and the second press at (900,700) finds it current and hits
  // nothing.
  r.window_event(b, 1, ev::CursorMoved{50.4, 30.6});
  r.window_event(b, 1, ev::Button{eventloop::MouseButton::Left, true});
  r.window_event(b, 1, ev::CursorMoved{900, 700});
  r.window_event(b, 1, ev::Button{eventloop::MouseButton::Left, true});
  std::fflush(stdout);
  std::exit(0);
}

TEST(PointerDiag, ClickDiagnosticsDescribeThePress) {
  GTEST_FLAG_SET(death_test_style, "threadsafe");
  // Node indices follow tree order: root 0, the clickable box 1, the over box 2 and its child 3,
  // so the over subtree ends at 4. The over box contains the cursor, yet the winner is the box
  // with on_click.
  EXPECT_EXIT(
      diagnosed_press(), ::testing::ExitedWithCode(0),
      "\\[click-diag\\] handle_left_press cursor=\\(50,31\\) cache=frío→reconstruido\n"
      "\\[click-diag\\] cursor=\\(50,31\\) GANA idx=1 rect=Some\\(10, 20, 100, 50\\) "
      "on_click=true on_click_screen=false over_layer=false\n"
      "\\[click-diag\\]   over idx=2 subtree_end=4 rect=\\(0,0,300,300\\) → contiene el cursor\n"
      "\\[click-diag\\] handle_left_press cursor=\\(900,700\\) cache=vigente\n"
      "\\[click-diag\\] cursor=\\(900,700\\) sin hit\n");
}

} // namespace
} // namespace tavok_ui
