// Scrolling, pixel hit tests and row motions.

#include "markers.h"

#include "tavok_widget_text_editor/state.h"
#include "tavok_widget_text_editor/viewport.h"

#include <gtest/gtest.h>

namespace {

using namespace tavok_widget_text_editor;

Disposicion lineas(std::size_t n) {
  return Disposicion::create(n, 16.8f);
}

TEST(Viewport, RowCountsAndLimits) {
  Viewport v;
  const Disposicion d = lineas(1000);
  // The default view holds 200 full rows and two more are materialised; max_y is the top of the
  // last 200 rows, 16.8 × (1000 − 200).
  EXPECT_EQ(v.filas_completas(d), 200u);
  EXPECT_EQ(v.filas_a_materializar(d), 202u);
  EXPECT_FLOAT_EQ(v.max_y(d), 16.8f * 800);
  v.alto_vista = 100;
  EXPECT_EQ(v.filas_completas(d), 5u);
  EXPECT_EQ(v.filas_a_materializar(d), 7u);
  // Past the end the last row touches the bottom; a short document cannot scroll.
  const Desplazamiento end = v.desplazar_y(d, 1e9f);
  // Clamped so the document's 16800 px end meets the bottom of the 100 px view.
  EXPECT_NEAR(end.y_documento(d), 16.8f * 1000 - 100, 0.05);
  EXPECT_EQ(v.desplazar_y(lineas(3), 50), (Desplazamiento{0, 0, 0}));
  v.desplazamiento = {10, 5, 0};
  // The range starts at row 10, runs the 7 rows to materialise up to 17, and is drawn 5 px up for
  // the 5 px scrolled into row 10.
  EXPECT_EQ(v.rango_visible(d), (VisibleRange{10, 17, -5}));
  EXPECT_EQ(Viewport::por_lineas(0, EditorMetrics{}).alto_vista, 16.8f);
}

TEST(Viewport, RevealRow) {
  Viewport v;
  v.alto_vista = 16.8f * 10;
  v.margen = 2;
  const Disposicion d = lineas(100);
  v.desplazamiento = {20, 0, 0};
  EXPECT_EQ(v.asegurar_fila_visible(d, 25), v.desplazamiento); // already visible
  const Desplazamiento down = v.asegurar_fila_visible(d, 40);
  // The row's bottom plus 2 rows of margin meets the view's bottom: (40 + 1 + 2) rows less the 10
  // in view.
  EXPECT_NEAR(down.y_documento(d), 16.8f * (40 + 1 + 2) - 16.8f * 10, 1e-2);
  const Desplazamiento up = v.asegurar_fila_visible(d, 5);
  EXPECT_EQ(up.fila, 3u);
}

TEST(Viewport, HitTest) {
  const Buffer b = Buffer::from_str("abcdefghijklmnopqrstuvwxy\nxy");
  Disposicion d = lineas(2);
  d.con_ajuste(std::make_shared<const MapaAjuste>(*MapaAjuste::construir(10, 2, b.line_lens(), b)));
  const Monoespaciada mono(7.2f);
  Viewport v;
  // The text starts 10 px from the left and 7 px from the top; column 2.5 rounds to 3, and a point
  // left of the text is column 0.
  EXPECT_EQ(v.pos_en(d, b, mono, 10 + 7.2f * 2.5f, 8), (Pos{0, 3}));
  EXPECT_EQ(v.pos_en(d, b, mono, 2, 8), (Pos{0, 0}));
  // Inside a line the column stops at the row's end, 20; on a line's last row it is only rounded,
  // (900 − 10) / 7.2 is about 123.6, so 124.
  EXPECT_EQ(v.pos_en(d, b, mono, 900, 7 + 16.8f + 1), (Pos{0, 20}));      // next row's start
  EXPECT_EQ(v.pos_en(d, b, mono, 900, 7 + 16.8f * 3 + 1), (Pos{1, 124})); // callers clamp
}

TEST(Scroll, LineScrolling) {
  EditorState s = markers::state_from("|a\nb\nc\nd\ne");
  s.scroll_by(-3);
  EXPECT_EQ(s.desplazamiento().fila, 0u);
  s.scroll_by(3);
  EXPECT_EQ(s.desplazamiento().fila, 3u);
  s.scroll_by(30);
  // Scrolling past the end stops with the last line, 4, as the first visible one.
  EXPECT_EQ(s.desplazamiento().fila, 4u);
  s.set_caret_at(1, 0);
  // With 2 lines in view, a caret above the view becomes the first line shown.
  s.ensure_caret_visible(2);
  EXPECT_EQ(s.desplazamiento().fila, 1u);
  s.set_caret_at(4, 0);
  s.ensure_caret_visible(2);
  // A caret below the view becomes the last of the 2 lines shown: 4 − 2 + 1 = 3.
  EXPECT_EQ(s.desplazamiento().fila, 3u);
}

TEST(Scroll, PixelScrollAndClicks) {
  EditorState s = markers::state_from("|abc\ndef\nghi\njkl");
  Viewport v = Viewport::por_lineas(2, EditorMetrics{});
  s.desplazar_px(v, 16.8f * 1.5f);
  EXPECT_EQ(s.desplazamiento().fila, 1u);
  EXPECT_NEAR(s.desplazamiento().dy, 8.4f, 1e-3);
  // The click reads the viewport's own scroll, so it is copied from the state first.
  v.desplazamiento = s.desplazamiento();
  const auto t = TimePoint{};
  // The view's top is 25.2 px into the document, so y = 7 + 1 lands at 26.2, inside row 1; x is
  // one column in.
  s.click_en_at(v, 10 + 7.2f, 7 + 1, t);
  EXPECT_EQ(s.cursor().caret, (Pos{1, 1}));
  s.arrastrar_a(v, 10 + 7.2f * 3, 7 + 16.8f);
  // The drag point is 42 px in, row 2, column 3; the clicked position stays as the anchor, marked
  // ^.
  EXPECT_EQ(markers::text_of(s), "abc\nd^ef\nghi|\njkl");
  s.set_caret_at(3, 0);
  s.asegurar_caret_visible(v);
  EXPECT_EQ(s.desplazamiento().fila, 2u);
}

tavok_entrada::KeyEvent key(tavok_entrada::NamedKey k, bool shift = false) {
  tavok_entrada::KeyEvent e;
  e.key = k;
  e.modifiers.shift = shift;
  return e;
}

tavok_entrada::KeyEvent text_key(std::string text, bool ctrl = false) {
  tavok_entrada::KeyEvent e;
  e.key = text;
  e.text = std::move(text);
  e.modifiers.ctrl = ctrl;
  return e;
}

TEST(RowMotions, KeysMoveByRowsWhileWrapped) {
  using tavok_entrada::NamedKey;
  struct Case {
    const char* case_name;
    const char* before;
    NamedKey key_event;
    const char* expected_text;
  };
  // Rows at 10 columns: "abcd efgh " | "ijklmnopqr" | "st", then "xy".
  const Case all_cases[] = {
      {"down_keeps_column", "ab|cd efgh ijklmnopqrst\nxy", NamedKey::Down,
       "abcd efgh ij|klmnopqrst\nxy"},
      {"up_from_first_row", "ab|cd efgh ijklmnopqrst\nxy", NamedKey::Up,
       "|abcd efgh ijklmnopqrst\nxy"},
      {"down_from_last_row", "abcd efgh ijklmnopqrst\nx|y", NamedKey::Down,
       "abcd efgh ijklmnopqrst\nxy|"},
      {"end_of_inner_row", "abcd efgh ij|klmnopqrst\nxy", NamedKey::End,
       "abcd efgh ijklmnopq|rst\nxy"},
      {"home_of_inner_row", "abcd efgh ijk|lmnopqrst\nxy", NamedKey::Home,
       "abcd efgh |ijklmnopqrst\nxy"},
      {"end_of_last_row", "abcd efgh ijklmnopqrs|t\nxy", NamedKey::End,
       "abcd efgh ijklmnopqrst|\nxy"},
  };
  // End on an inner row stops at column 19, before its last character, since column 20 shows at
  // the start of the next row.
  for (const Case& c : all_cases) {
    EditorState s = markers::state_from(c.before);
    s.set_ajuste(true);
    // 20 px plus ten 7.2 px columns gives 10-column rows; preparing the map at that width is what
    // lets the keys move by rows.
    s.preparar_ajuste(20 + 7.2f * 10, EditorMetrics{});
    EXPECT_EQ(s.apply_key(key(c.key_event)), kHandled) << c.case_name;
    EXPECT_EQ(markers::text_of(s), c.expected_text) << c.case_name;
  }
  // Keys that follow an edit before the next frame read rows of the edited text: each ends
  // where it ends on the same text laid out afresh.
  const struct {
    const char* before;
    std::vector<tavok_entrada::KeyEvent> edits;
    NamedKey motion;
  } after_edit[] = {
      {"abcde|fghijklmnopqrstuvwxyz", {key(NamedKey::Enter)}, NamedKey::Down},
      {"abcde|fghijklmnopqrstuvwxyz", {key(NamedKey::Enter)}, NamedKey::End},
      {"abcdefghijklmnopqrstuvwxy|z", {text_key("a", true), text_key("q")}, NamedKey::End},
      {"abcdefghijklmnopqrstuvwxy|z", {text_key("a", true), text_key("q")}, NamedKey::Up},
      {"ab|\nxy", {text_key("0123456789abcdefghij")}, NamedKey::Up},
      {"ab|\nxy", {text_key("0123456789 abcdefghij")}, NamedKey::Home},
  };
  for (const auto& c : after_edit) {
    EditorState s = markers::state_from(c.before);
    s.set_ajuste(true);
    s.preparar_ajuste(20 + 7.2f * 10, EditorMetrics{});
    for (const auto& e : c.edits)
      s.apply_key(e);
    // A state built from the edited text and caret, with rows laid out afresh, gives the end each
    // motion must reach.
    EditorState fresh = markers::state_from(markers::text_of(s));
    fresh.set_ajuste(true);
    fresh.preparar_ajuste(20 + 7.2f * 10, EditorMetrics{});
    s.apply_key(key(c.motion));
    fresh.apply_key(key(c.motion));
    EXPECT_EQ(markers::text_of(s), markers::text_of(fresh)) << c.before;
  }

  // Without wrap the line motions run.
  EditorState s = markers::state_from("ab|cd efgh ijklmnopqrst\nxy");
  // Without wrap there are no rows to move by, so mover_renglones reports false and Down moves by
  // lines.
  EXPECT_FALSE(s.mover_renglones(1, tavok_widget_text_editor_core::Extend::No));
  s.apply_key(key(NamedKey::Down));
  EXPECT_EQ(markers::text_of(s), "abcd efgh ijklmnopqrst\nxy|");
}

} // namespace
