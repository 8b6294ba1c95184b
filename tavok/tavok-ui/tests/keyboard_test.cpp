// Keys, Tab focus moves, selectable text and copying it, the key probe's line and the window
// events of the main window.
#include "eventloop/keys.h"
#include "eventloop/selection.h"
#include "input_fixture.h"

#include <tavok_ui/selection.h>

namespace tavok_ui {
namespace {

using namespace fakes;
using tavok_entrada::NamedKey;

// Builds the views its cases need: three focusable boxes, or selectable text. The drag helper
// draws a frame between the press and the move, so the render cache that the selection's text is
// read from exists while the pointer crosses the text.
class Keyboard : public InputTest {
protected:
  void SetUp() override {
    InputTest::SetUp();
    // The published selection outlives any one fixture. Clearing it here stops a selection left by
    // an earlier case from showing up in texto_seleccionado.
    publicar_seleccion(std::nullopt); // process-wide
  }
  // Three 50×50 boxes side by side with focus keys 1, 2 and 3 in tree order. The Tab cases rely on
  // that order for "next" and "previous".
  void focusables() {
    view([](const auto&) {
      return std::vector<V>{box(0, 0, 50, 50).focus_key(1), box(100, 0, 50, 50).focus_key(2),
                            box(200, 0, 50, 50).focus_key(3)};
    });
  }
  // "hola mundo" at (100, 100), selectable with key 3.
  void text(std::string t = "hola mundo") {
    // The text is captured by value because the closure is stored as the view and is called after
    // this helper returns.
    view([t](const auto&) {
      return std::vector<V>{box(100, 100, 400, 40)
                                .text_aligned(t, 20, platform::geom::Color{0, 0, 0, 1}, 0)
                                .selectable(3)};
    });
  }
  // The drag runs along y = 110, inside the text box, which spans y 100 to 140.
  void drag_across(double x0, double x1) {
    move_to(x0, 110);
    press();
    full_frame();
    move_to(x1, 110);
    release();
  }
};

TEST_F(Keyboard, TabMovesTheFocusWithWrapAround) {
  struct Case {
    std::optional<std::uint64_t> before;
    bool shift;
    std::uint64_t after;
  };
  // Traced: no focus goes to the first key (1) and 1 goes to 2. Tab after 3 wraps to 1. Shift with
  // no focus picks the last key (3), and Shift from 1 wraps back to 3. A key that names no node
  // (99) behaves like no focus and goes to 1.
  const Case cases[] = {{std::nullopt, false, 1}, {1, false, 2}, {3, false, 1},
                        {std::nullopt, true, 3},  {1, true, 3},  {99, false, 1}};
  focusables();
  for (const auto& c : cases) {
    runtime.state->focus = c.before;
    mods({.shift = c.shift});
    key(named("Tab"));
    EXPECT_EQ(runtime.state->focus, c.after);
  }
  // Every Tab press that moved the focus was used up by the runtime, so the application saw none
  // of them.
  EXPECT_TRUE(TestApp::keys.empty());
  // Its release, and Tab without focusable nodes, reach the application.
  key(named("Tab", false));
  // The new view has no focus key. The model dispatch comes before the Tab, so the key meets this
  // view and not the old one.
  view([](const auto&) { return std::vector<V>{box(0, 0, 50, 50)}; });
  runtime.dispatch_model(loop, "otra vista");
  key(named("Tab"));
  // Index 0 is the Tab release from above and index 1 is this press. Neither moved any focus.
  ASSERT_EQ(TestApp::keys.size(), 2u);
  EXPECT_EQ(TestApp::keys[1].state, tavok_entrada::KeyState::Pressed);
  EXPECT_TRUE(tavok_entrada::is_named(TestApp::keys[1].key, NamedKey::Tab));
}

TEST_F(Keyboard, DraggingAcrossTextSelectsItAndCtrlCCopiesIt) {
  text();
  // The drag runs from x 100 to 495, across the whole 400-wide box that starts at 100. That
  // selects all of "hola mundo", and after the release the selection is no longer marked as being
  // dragged.
  drag_across(100, 495);
  EXPECT_EQ(texto_seleccionado(), "hola mundo");
  ASSERT_TRUE(s().selection);
  EXPECT_FALSE(s().selection->arrastrando);
  struct Case {
    const char* name;
    tavok_entrada::Modifiers mods;
    PlatformKey key;
    bool copies;
  };
  // Only Ctrl or Meta with a "c" character copies, and the letter may be upper case because of
  // Shift. Plain c, Alt+c and Ctrl+x all go to the application.
  const Case cases[] = {
      {"ctrl+c", {.ctrl = true}, {{LogicalKey::Kind::Character, "c"}, std::nullopt}, true},
      {"meta+c", {.meta = true}, {{LogicalKey::Kind::Character, "c"}, std::nullopt}, true},
      {"ctrl+shift+C",
       {.shift = true, .ctrl = true},
       {{LogicalKey::Kind::Character, "C"}, std::nullopt},
       true},
      {"c alone", {}, character("c"), false},
      {"alt+c", {.alt = true}, character("c"), false},
      {"ctrl+x", {.ctrl = true}, {{LogicalKey::Kind::Character, "x"}, std::nullopt}, false},
  };
  // The clipboard and the key log are cleared for each case. A copy therefore shows up as exactly
  // one clipboard text with no key forwarded, and a non-copy as one forwarded key with an empty
  // clipboard.
  for (const auto& c : cases) {
    loop.clipboard_texts.clear();
    TestApp::keys.clear();
    mods(c.mods);
    key(c.key);
    EXPECT_EQ(loop.clipboard_texts,
              c.copies ? std::vector<std::string>{"hola mundo"} : std::vector<std::string>{})
        << c.name;
    EXPECT_EQ(TestApp::keys.size(), c.copies ? 0u : 1u) << c.name;
  }
}

TEST_F(Keyboard, PartialBackwardAndClearedSelections) {
  text();
  // Right to left, from the end to just past the start of the second word.
  const float hello =
      s().typesetter
          ->layout("hola ", 20, std::nullopt, 0, 1.2f, false, std::nullopt, 400, false, false, 0, 0)
          .full_width;
  // The end point is 100 + width("hola ") + 2, two pixels into the "m". The anchor is at 495, near
  // the end, so the range runs backward, yet the text still comes out in reading order as "mundo".
  drag_across(495, 100 + hello + 2);
  const auto partial = texto_seleccionado();
  ASSERT_TRUE(partial);
  EXPECT_EQ(*partial, "mundo");
  // A press on no selectable text clears it and publishes nothing.
  move_to(900, 600);
  // The selection is dropped at the press itself, before any release.
  press();
  EXPECT_FALSE(s().selection);
  EXPECT_EQ(texto_seleccionado(), std::nullopt);
  release();
  // With nothing selected, Ctrl+C is the application's.
  mods({.ctrl = true});
  key({{LogicalKey::Kind::Character, "c"}, std::nullopt});
  EXPECT_TRUE(loop.clipboard_texts.empty());
  EXPECT_EQ(TestApp::keys.size(), 1u);
}

TEST_F(Keyboard, ASelectionEndingInsideACharacterYieldsNoText) {
  text("año");
  full_frame();
  // The third value matches selectable(3) in text(). "a" is one byte and "ñ" two bytes in UTF-8,
  // so a range from 0 to 2 stops inside "ñ".
  s().selection = eventloop::Selection{0, 2, 3, false}; // "a" and half of "ñ"
  EXPECT_EQ(eventloop::selection::texto_de_seleccion(*s().render_cache, *s().selection),
            std::nullopt);
  // Byte 3 ends after the two-byte "ñ", so the range now covers whole characters and yields "añ".
  s().selection->foco = 3;
  EXPECT_EQ(eventloop::selection::texto_de_seleccion(*s().render_cache, *s().selection), "añ");
  s().selection->foco = 2;
  // With the range back inside a character there is no text to copy. Ctrl+C copies nothing and is
  // forwarded to the application instead.
  mods({.ctrl = true});
  key({{LogicalKey::Kind::Character, "c"}, std::nullopt});
  EXPECT_TRUE(loop.clipboard_texts.empty());
  EXPECT_EQ(TestApp::keys.size(), 1u);
}

TEST_F(Keyboard, HighlightRectanglesFollowTheLines) {
  namespace sel = eventloop::selection;
  auto& ts = *s().typesetter;
  auto width = [&](const char* t) {
    return ts.layout(t, 20, std::nullopt, 0, 1.2f, false, std::nullopt, 400, false, false, 0, 0)
        .full_width;
  };
  const auto text_spec = tavok_compositor::TextSpec::aligned("hola mundo", 20, {}, 0);
  // The range from 5 to 10 covers "mundo". Its rectangle starts at width("hola ") and is as wide
  // as "mundo", and the two ends may be given in either order.
  const auto r = sel::selection_rects(ts, text_spec, 400, 40, 10, 5); // either order
  ASSERT_EQ(r.size(), 1u);
  EXPECT_NEAR(r[0].x, width("hola "), 0.01f);
  EXPECT_NEAR(r[0].w, width("hola mundo") - width("hola "), 0.01f);
  // An empty range (3 to 3) gives no rectangles.
  EXPECT_TRUE(sel::selection_rects(ts, text_spec, 400, 40, 3, 3).empty());
  const auto two = tavok_compositor::TextSpec::aligned("uno\ndos", 20, {}, 0);
  // In "uno\ndos", bytes 1 to 6 run from after the "u" to after "do". The newline sits at byte 3,
  // so this gives one rectangle per line, with the second one lower down.
  const auto rr = sel::selection_rects(ts, two, 400, 80, 1, 6);
  ASSERT_EQ(rr.size(), 2u);
  EXPECT_NEAR(rr[0].w, width("uno") - width("u"), 0.01f);
  EXPECT_GT(rr[1].y, rr[0].y);
  EXPECT_NEAR(rr[1].w, width("do"), 0.01f);

  // Painted on plain text only.
  text();
  full_frame();
  platform::vector::Scene scene;
  const auto& c = *s().render_cache;
  sel::paint_selection(scene, ts, c.mounted, c.computed_layout, {0, 4, 3, false});
  EXPECT_FALSE(scene.empty());
  scene.reset();
  // The third value, 99, matches no mounted selectable node, so nothing is painted.
  sel::paint_selection(scene, ts, c.mounted, c.computed_layout, {0, 4, 99, false});
  EXPECT_TRUE(scene.empty());
}

TEST_F(Keyboard, TheFramePaintsTheSelection) {
  text();
  full_frame();
  ASSERT_TRUE(s().scene_fingerprint);
  const auto hash_before = s().scene_fingerprint->scene_hash;
  // The only change between the two frames is the selection, so a different scene hash shows that
  // the highlight reached the painted scene.
  drag_across(100, 495);
  full_frame();
  ASSERT_TRUE(s().scene_fingerprint);
  EXPECT_NE(s().scene_fingerprint->scene_hash, hash_before);
}

TEST_F(Keyboard, KeyProbeLine) {
  EXPECT_EQ(
      probe_line(character("a"), {.ctrl = true}, 5),
      "tavok-key: t=5 state=Pressed repeat=false logical=Character(\"a\") text=Some(\"a\") "
      "text_all_mods=None mods=Modifiers { shift: false, ctrl: true, alt: false, meta: false }");
  // The second and third arguments of named() make a released key marked as repeating. A named key
  // carries no text, so both text fields print None.
  EXPECT_EQ(
      probe_line(named("ArrowLeft", false, true), {}, 0),
      "tavok-key: t=0 state=Released repeat=true logical=Named(ArrowLeft) text=None "
      "text_all_mods=None mods=Modifiers { shift: false, ctrl: false, alt: false, meta: false }");
}

TEST_F(Keyboard, KeyIsChar) {
  using tavok_entrada::Key;
  // A match needs the key's text to begin with the letter in either case, as "C" and "cx" show. A
  // multibyte "ç", empty text and named keys never match.
  EXPECT_TRUE(key_is_char(Key{std::string("c")}, 'c'));
  EXPECT_TRUE(key_is_char(Key{std::string("C")}, 'c'));
  EXPECT_TRUE(key_is_char(Key{std::string("cx")}, 'c'));
  EXPECT_FALSE(key_is_char(Key{std::string("ç")}, 'c'));
  EXPECT_FALSE(key_is_char(Key{std::string("")}, 'c'));
  EXPECT_FALSE(key_is_char(Key{NamedKey::Enter}, 'c'));
}

TEST_F(Keyboard, WindowEvents) {
  loop.redraws.clear();
  // The loop's redraw log is cleared first, so the index checked below counts only the redraws
  // from these events.
  user_event(ev::Resized{800, 600, true});
  EXPECT_TRUE(runtime.state->fullscreen);
  user_event(ev::ScaleChanged{2});
  // The test expects the second redraw recorded here to carry the new scale factor 2.
  EXPECT_EQ(loop.redraws[1], 2);
  user_event(ev::Resized{800, 600, false});
  EXPECT_FALSE(runtime.state->fullscreen);
  user_event(ev::CloseRequested{});
  // A close request ends the loop.
  EXPECT_TRUE(loop.exited);
}

} // namespace
} // namespace tavok_ui
