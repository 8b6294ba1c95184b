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

std::string phase(DragPhase f) {
  return f == DragPhase::Move ? "mueve" : "fin";
}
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
  const Case cases[] = {{0, 0, true}, {6, 0, true}, {0, -6, true}, {6.1, 0, false}, {5, 5, false}};
  vista([](const auto&) { return std::vector<V>{caja(100, 100, 80, 40).on_click("clic")}; });
  for (const auto& c : cases) {
    const auto antes = messages().size();
    mover(120, 120);
    pulsar();
    EXPECT_EQ(messages().size(), antes) << "never at the press";
    mover(120 + c.dx, 120 + c.dy);
    release();
    EXPECT_EQ(messages().size(), antes + (c.delivered ? 1 : 0)) << c.dx << "," << c.dy;
  }
}

TEST_F(PointerTest, ATextFieldTakesItsClickAtThePressAndTheDragOfTheSameTree) {
  vista([](const TestApp::Model& m) {
    const std::string g = gen(m);
    return std::vector<V>{caja(100, 100, 200, 30)
                              .on_click_at([g](float x, float y, float, float) {
                                return std::optional<Msg>("clic " + num(x) + "," + num(y) + g);
                              })
                              .draggable_at([g](DragPhase f, float dx, float, float x, float) {
                                return std::optional<Msg>(phase(f) + " " + num(dx) + " desde " +
                                                          num(x) + g);
                              })};
  });
  mover(110, 105);
  pulsar();
  EXPECT_EQ(messages(), Messages{"clic 10,5@0"});
  mover(130, 105);
  release();
  // The click changed the model, yet the drag is the one of the tree the press hit.
  EXPECT_EQ(messages(), (Messages{"clic 10,5@0", "mueve 20 desde 10@0", "fin 0 desde 10@0"}));
}

TEST_F(PointerTest, AScreenClickTakesThePressAlone) {
  vista([](const auto&) {
    return std::vector<V>{
        caja(100, 100, 80, 40)
            .on_press_at([](float x, float y, float w, float h) {
              return std::optional<Msg>("pantalla " + num(x) + "," + num(y) + " " + num(w) + "x" +
                                        num(h));
            })
            .focus_key(5)
            .on_long_press("largo")
            .draggable([](DragPhase, float, float) { return std::optional<Msg>("arrastre"); })};
  });
  mover(150, 110);
  pulsar();
  EXPECT_FALSE(s().pointer.arrastre);
  EXPECT_FALSE(runtime.state->long_press.pending);
  EXPECT_EQ(runtime.state->focus, std::nullopt);
  mover(152, 112);
  release();
  EXPECT_EQ(messages(), Messages{"pantalla 100,100 80x40"});
}

TEST_F(PointerTest, DoubleTapsWithinTheirTimeAndDistance) {
  struct Case {
    const char* name;
    std::chrono::milliseconds after;
    double dx;
    Messages esperado;
  };
  const Case cases[] = {
      {"400 ms, 16 px", 400ms, 16, {"clic", "doble", "clic"}},
      {"401 ms", 401ms, 0, {"clic", "clic"}},
      {"16.1 px", 100ms, 16.1, {"clic", "clic"}},
  };
  vista([](const auto&) {
    return std::vector<V>{caja(100, 100, 100, 100).on_click("clic").on_double_tap("doble")};
  });
  Instant base = t0;
  for (const auto& c : cases) {
    R r{cola};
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
    EXPECT_EQ(r.model->messages, c.esperado) << c.name;
  }
}

TEST_F(PointerTest, ADeferringNodeHoldsTheClickFor400ms) {
  vista([](const auto&) {
    return std::vector<V>{
        caja(100, 100, 100, 100).on_click("clic").on_double_tap("doble").double_tap_mode(1)};
  });
  // A single tap: delivered by the idle handler 400 ms after the press.
  mover(120, 120);
  pulsar();
  en(50ms);
  release();
  EXPECT_TRUE(messages().empty());
  EXPECT_EQ(idle(), (Flow{Flow::Kind::Until, t0 + 400ms}));
  en(399ms);
  idle();
  EXPECT_TRUE(messages().empty());
  en(400ms);
  idle();
  EXPECT_EQ(messages(), Messages{"clic"});
  // Released after the window: delivered at the release.
  en(2s);
  pulsar();
  en(2s + 450ms);
  release();
  EXPECT_EQ(messages(), (Messages{"clic", "clic"}));
  // A double tap delivers only the gesture.
  en(5s);
  pulsar();
  release();
  en(5s + 200ms);
  pulsar();
  release();
  en(6s);
  idle();
  EXPECT_EQ(messages(), (Messages{"clic", "clic", "doble"}));
}

TEST_F(PointerTest, ALongPressFiresAt500msUnlessThePointerLeft8px) {
  struct Case {
    double dx;
    bool largo, clic;
  };
  const Case cases[] = {{0, true, true}, {7, true, false}, {8, true, false}, {8.5, false, false}};
  vista([](const auto&) {
    return std::vector<V>{caja(100, 100, 100, 100)
                              .on_click("clic")
                              .on_long_press_at([](float x, float y, float w, float) {
                                return std::optional<Msg>("largo " + num(x) + "," + num(y) + " " +
                                                          num(w));
                              })};
  });
  for (const auto& c : cases) {
    R r{cola};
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
    Messages esperado;
    if (c.largo)
      esperado.push_back("largo 10,20 100");
    if (c.clic)
      esperado.push_back("clic");
    EXPECT_EQ(r.model->messages, esperado) << c.dx;
  }
}

// A source at (10, 10) that drags key 7 and a drop target at (200, 10) that springs.
void drag_and_target() {
  TestApp::view_fn = [](const TestApp::Model&) {
    std::vector<V> h;
    h.push_back(caja(10, 10, 50, 50).drag_key(7).draggable([](DragPhase f, float, float) {
      return f == DragPhase::End ? std::optional<Msg>("fin") : std::nullopt;
    }));
    h.push_back(caja(200, 10, 100, 100)
                    .on_spring("resorte")
                    .on_drop([](const tavok_compositor::SharedDragPayload&) {
                      return std::optional<Msg>("soltado");
                    }));
    return V{}.size(pt(1120), pt(720)).children(std::move(h));
  };
}

TEST_F(PointerTest, ADragOverATargetSpringsOnceSetsItsCursorsAndDrops) {
  drag_and_target();
  mover(20, 20);
  pulsar();
  ASSERT_TRUE(s().pointer.arrastre);
  ASSERT_TRUE(s().drag);
  EXPECT_EQ(s().drag->drag_key, 7u);
  en(10ms);
  mover(220, 20);
  EXPECT_EQ(s().render_cache->drop_target, 2u);
  EXPECT_TRUE(s().pointer.arrastre->sobre_destino);
  en(300ms);
  mover(225, 20);
  EXPECT_TRUE(messages().empty());
  en(570ms);
  mover(230, 20);
  EXPECT_EQ(messages(), Messages{"resorte"});
  en(900ms);
  mover(231, 20);
  EXPECT_EQ(messages(), Messages{"resorte"});
  // Away and back: the count starts again.
  en(1s);
  mover(600, 400);
  en(1100ms);
  mover(240, 30);
  en(1500ms);
  mover(241, 30);
  EXPECT_EQ(messages().size(), 1u);
  en(1700ms);
  mover(242, 30);
  EXPECT_EQ(messages(), (Messages{"resorte", "resorte"}));
  // Ctrl asks for the copy cursor; the platform is called only when the code changes.
  mods({.ctrl = true});
  mover(243, 30);
  mover(244, 30);
  mods({});
  EXPECT_EQ(loop.cursors,
            (std::vector<std::uint8_t>{cur::kGrabbing, cur::kNoDrop, cur::kGrabbing, cur::kCopy}));
  release();
  EXPECT_EQ(messages(), (Messages{"resorte", "resorte", "soltado", "fin"}));
  EXPECT_EQ(loop.cursors.back(), cur::kDefault);
  EXPECT_FALSE(s().pointer.arrastre);
  EXPECT_FALSE(s().drag);
}

TEST_F(PointerTest, FilesDraggedOutOfTheWindowAreHandedOverOnce) {
  vista([](const auto&) {
    return std::vector<V>{caja(10, 10, 50, 50)
                              .drag_payload({"dos", {"/tmp/a.json", "/tmp/b.json"}})
                              .draggable([](DragPhase f, float, float) {
                                return f == DragPhase::End ? std::optional<Msg>("fin")
                                                           : std::nullopt;
                              })};
  });
  OutputCapture output;
  mover(20, 20);
  pulsar();
  mover(-5, 20);
  mover(-30, 25);
  mover(1200, 25);
  EXPECT_FALSE(s().pointer.arrastre->carga);
  EXPECT_FALSE(s().drag->payload);
  release();
  const std::string text = output.text();
  EXPECT_EQ(text, "tavok: arrastre entregado al compositor — 2 archivo(s)\n"
                   "tavok: …pero no hay puente (¿X11?), se queda adentro\n");
  EXPECT_EQ(messages(), Messages{"fin"});
  EXPECT_FALSE(s().pointer.delivered);
}

TEST_F(PointerTest, AFlingEndsWithItsVelocityAndAFocusLossEndsADragWithout) {
  vista([](const auto&) {
    return std::vector<V>{caja(10, 10, 100, 100).on_drag_fling([](DragPhase f, float a, float b) {
      return f == DragPhase::End ? std::optional<Msg>("fin " + num(a) + "," + num(b))
                                 : std::nullopt;
    })};
  });
  mover(20, 20);
  pulsar();
  for (int i = 1; i <= 4; ++i) {
    en(std::chrono::milliseconds(10 * i));
    mover(20 + 10 * i, 20);
  }
  en(50ms);
  release();
  // 40 px over the 40 ms since the first kept step.
  EXPECT_EQ(messages(), Messages{"fin 1000,0"});

  en(1s);
  pulsar();
  en(1010ms);
  mover(80, 20);
  user_event(ev::Focus{true});
  EXPECT_TRUE(s().pointer.arrastre);
  user_event(ev::Focus{false});
  EXPECT_FALSE(s().pointer.arrastre);
  EXPECT_EQ(messages().back(), "fin 0,0");
  release();
  EXPECT_EQ(messages().size(), 2u);
}

TEST_F(PointerTest, HoverEntersAndLeavesAndSetsTheNodesCursor) {
  const platform::geom::Color gris{0.5f, 0.5f, 0.5f, 1};
  vista([gris](const auto&) {
    return std::vector<V>{caja(0, 0, 100, 100)
                              .hover_fill(gris)
                              .on_pointer_enter("entra A")
                              .on_pointer_leave("sale A")
                              .cursor(cur::kPointer),
                          caja(200, 0, 100, 100)
                              .hover_fill(gris)
                              .on_pointer_enter("entra B")
                              .on_pointer_leave("sale B")
                              .cursor(cur::kText)};
  });
  mover(50, 50); // no frame yet: the hover waits for one
  EXPECT_TRUE(messages().empty());
  cuadro();
  mover(51, 50);
  EXPECT_EQ(messages(), Messages{"entra A"});
  cuadro();
  mover(250, 50);
  cuadro();
  mover(500, 500);
  EXPECT_EQ(messages(), (Messages{"entra A", "sale A", "entra B", "sale B"}));
  EXPECT_EQ(loop.cursors, (std::vector<std::uint8_t>{cur::kPointer, cur::kText, cur::kDefault}));
}

TEST_F(PointerTest, PointerMoveHandlersGetTheLocalPoint) {
  vista([](const auto&) {
    return std::vector<V>{
        caja(100, 200, 50, 50).on_pointer_move([](float x, float y, float w, float) {
          return std::optional<Msg>(num(x) + "," + num(y) + " " + num(w));
        })};
  });
  cuadro();
  mover(110, 230);
  EXPECT_EQ(messages(), Messages{"10,30 50"});
}

TEST_F(PointerTest, RightClicksWaitForTheReleaseAndMiddleClicksDoNot) {
  vista([](const auto&) {
    return std::vector<V>{
        caja(100, 100, 100, 100).on_right_click_at([](float x, float y, float, float) {
          return std::optional<Msg>("derecho " + num(x) + "," + num(y));
        }),
        caja(300, 100, 100, 100).on_right_click_screen([](float x, float y, float w, float) {
          return std::optional<Msg>("pantalla " + num(x) + "," + num(y) + " " + num(w));
        }),
        caja(500, 100, 100, 100).on_right_click("menu").on_middle_click("medio")};
  });
  mover(110, 120);
  button(B::Right, true);
  EXPECT_TRUE(messages().empty());
  button(B::Right, false);
  mover(310, 120);
  button(B::Right, true);
  button(B::Right, false);
  mover(510, 120);
  button(B::Right, true);
  mover(520, 120); // beyond 6 px: dropped
  button(B::Right, false);
  button(B::Middle, true);
  button(B::Middle, false);
  button(B::Other, true);
  EXPECT_EQ(messages(), (Messages{"derecho 10,20", "pantalla 310,120 100", "medio"}));
}

TEST_F(PointerTest, WhileAnOverlayExistsTheMainTreeTakesNoClicks) {
  vista([](const auto&) { return std::vector<V>{caja(0, 0, 200, 200).on_click("principal")}; });
  overlay([](const auto&) { return std::vector<V>{caja(500, 500, 100, 100).on_click("overlay")}; });
  clic(50, 50);
  EXPECT_TRUE(messages().empty());
  clic(550, 550);
  EXPECT_EQ(messages(), Messages{"overlay"});
}

TEST_F(PointerTest, ATreeBuiltForAPressIsPaintedByTheNextFrame) {
  int vistas = 0;
  vista([&vistas](const auto&) {
    ++vistas;
    return std::vector<V>{caja(0, 0, 100, 100).on_click("clic")};
  });
  cuadro();
  cuadro(); // nothing changed: the kept scene is presented again
  EXPECT_EQ(vistas, 1);
  runtime.dispatch_model(loop, "cambio");
  mover(50, 50);
  pulsar(); // builds the tree to hit-test, without painting it
  EXPECT_EQ(vistas, 2);
  cuadro();
  EXPECT_EQ(vistas, 3);
}

TEST_F(PointerTest, APressFocusesAndStartsARipple) {
  vista([](const auto&) {
    return std::vector<V>{
        caja(100, 100, 80, 40)
            .focus_key(9)
            .ripple({platform::geom::Color{1, 1, 1, 0.3f}, 42, std::chrono::milliseconds(300)})};
  });
  cuadro();
  mover(130, 110);
  pulsar();
  EXPECT_EQ(runtime.state->focus, 9u);
  ASSERT_EQ(s().ripples.splashes.size(), 1u);
  EXPECT_EQ(s().ripples.splashes[0].key, 42u);
  EXPECT_EQ(s().ripples.splashes[0].x, 30);
  EXPECT_EQ(s().ripples.splashes[0].y, 10);
  EXPECT_FALSE(s().render_cache); // the frame repaints what changed
  release();
  mover(600, 600);
  pulsar(); // nothing focusable there: the focus stays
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
    h.push_back(caja(10, 20, 100, 50).on_click("clic"));
    h.push_back(caja(0, 0, 300, 300).over_layer().children({caja(200, 200, 10, 10)}));
    return V{}.size(pt(1120), pt(720)).children(std::move(h));
  };
  PairedRuntime<TestApp> r{std::make_shared<PairedRuntime<TestApp>::MessageQueue>(nullptr)};
  InputLoop b;
  r.resumed(b);
  r.window_event(b, 1, ev::CursorMoved{50.4, 30.6});
  r.window_event(b, 1, ev::Button{eventloop::MouseButton::Left, true});
  r.window_event(b, 1, ev::CursorMoved{900, 700});
  r.window_event(b, 1, ev::Button{eventloop::MouseButton::Left, true});
  std::fflush(stdout);
  std::exit(0);
}

TEST(PointerDiag, ClickDiagnosticsDescribeThePress) {
  GTEST_FLAG_SET(death_test_style, "threadsafe");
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
