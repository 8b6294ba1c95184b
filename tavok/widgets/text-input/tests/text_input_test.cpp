#include "tavok_widget_text_input/text_input.h"

#include <tavok_widget_text_editor_core/clipboard.h>

#include <gtest/gtest.h>

#include <cmath>

namespace tavok_widget_text_input {
namespace {

using namespace std::chrono_literals;
using namespace text_input_event;
using tavok_entrada::KeyEvent;
using tavok_entrada::NamedKey;
using tavok_widget_text_editor_core::MemClipboard;

KeyEvent ctrl(const char* c) {
  KeyEvent e;
  e.key = std::string(c);
  e.text = c;
  e.modifiers.ctrl = true;
  return e;
}

KeyEvent typed(const char* c) {
  KeyEvent e;
  e.key = std::string(c);
  e.text = c;
  return e;
}

KeyEvent named(NamedKey k) {
  KeyEvent e;
  e.key = k;
  return e;
}

TEST(Measure, PrefixWidthsAndColumns) {
  const Metricas m;
  EXPECT_EQ(prefix_width("abc", 0), 0);
  const float ab = prefix_width("abc", 2);
  EXPECT_GT(ab, 0);
  EXPECT_FLOAT_EQ(prefix_width("abc", 9), prefix_width("abc", 3));
  EXPECT_GT(prefix_width("ab  c", 4), ab); // trailing spaces count
  // The nearest boundary; a tie goes right; beyond the end the count; left of the pad 0.
  const float w1 = prefix_width("abc", 1);
  const float w2 = prefix_width("abc", 2);
  EXPECT_EQ(col_from_x_pad_m("abc", 11 + (w1 + w2) / 2, 11, m), 2u);
  EXPECT_EQ(col_from_x_pad_m("abc", 11 + (w1 + w2) / 2 - 0.5f, 11, m), 1u);
  EXPECT_EQ(col_from_x_pad_m("abc", 500, 11, m), 3u);
  EXPECT_EQ(col_from_x_pad_m("abc", 5, 11, m), 0u);
  EXPECT_EQ(col_from_x_pad_m("", 50, 11, m), 0u);
}

TEST(Measure, MetricsConstructors) {
  const Metricas mono = Metricas::mono(13);
  EXPECT_EQ(mono.familia, "Liberation Mono");
  EXPECT_EQ(mono.alto_linea, 18);                  // 18.2 rounded
  EXPECT_EQ(Metricas::mono(12.5f).alto_linea, 18); // 17.5 rounds away from zero
  const Metricas z2 = Metricas{}.con_zoom(2);
  EXPECT_EQ(z2.tamano, 26);
  EXPECT_EQ(z2.alto_linea, 38);
  EXPECT_EQ(Metricas{}.con_zoom(5).tamano, 39);
  EXPECT_EQ(Metricas{}.con_zoom(0.1f).tamano, 6.5f);
  EXPECT_EQ(z2.pad_izq, 8);
}

TEST(State, TextOperations) {
  TextInputState s;
  EXPECT_TRUE(s.editor.options().single_line);
  s.push_str("añ");
  EXPECT_EQ(s.text(), "añ");
  EXPECT_EQ(s.pop(), "ñ");
  EXPECT_EQ(s.text(), "a");
  EXPECT_EQ(s.editor.cursor().caret.col, 1u);
  EXPECT_TRUE(s.editor.undo().undo_steps().empty());
  s.clear();
  EXPECT_EQ(s.pop(), std::nullopt);
  s.insertar("hola");
  s.insertar("");
  EXPECT_EQ(s.editor.undo().undo_steps().size(), 1u);
  EXPECT_FALSE(s.borrar_seleccion());
  s.select_all();
  EXPECT_TRUE(s.borrar_seleccion());
  EXPECT_TRUE(s.is_empty());
  EXPECT_FALSE(TextInputState::multiline().editor.options().single_line);
  EXPECT_EQ(TextInputState::with_mask().display_text(), "");
  TextInputState masked = TextInputState::with_mask();
  masked.set_text("añb");
  EXPECT_EQ(masked.display_text(), "•••");
}

TEST(State, SharedCells) {
  const TextInputState s;
  const TextInputState copy = s; // painters hold the same cells
  s.fijar_ancho_caja(120);
  EXPECT_EQ(copy.ancho_caja->get(), 120);
  s.fijar_ancho_caja(std::nanf(""));
  EXPECT_EQ(s.ancho_caja->get(), 0);
  s.sellar_actividad(77);
  EXPECT_EQ(copy.actividad_ms(), 77u);
  const Metricas m = Metricas::mono(14);
  s.set_metricas(m);
  EXPECT_EQ(copy.metricas(), m);
  Metricas nan = m;
  nan.tamano = std::nanf("");
  s.set_metricas(nan);
  EXPECT_TRUE(std::isnan(s.metricas().tamano));
  EXPECT_GT(s.ancho_caracter(), 0);
}

TEST(State, ScrollFollowsTheCaret) {
  TextInputState s;
  s.set_text("abcdefghijklmnopqrstuvwxyz abcdefghijklmnopqrstuvwxyz");
  const std::string display = s.display_text();
  EXPECT_EQ(s.scroll_x(display), 0); // never painted
  const float text_w = prefix_width(display, 53);
  s.fijar_ancho_caja(1000);
  EXPECT_EQ(s.scroll_x(display), 0); // fits
  const float w = 122;
  s.fijar_ancho_caja(w);
  EXPECT_NEAR(s.scroll_x(display), text_w - (w - 22), 1e-3); // caret at the end
  s.editor.set_caret_at(0, 0);
  EXPECT_EQ(s.scroll_x(display), 0);
  // With the caret 20 px before the end: 12 px less.
  for (std::size_t col = 53; col-- > 0;) {
    const float cx = prefix_width(display, col);
    if (text_w - cx >= 20) {
      s.editor.set_caret_at(0, col);
      EXPECT_NEAR(s.scroll_x(display), std::clamp(cx - (w - 22) + 8, 0.0f, text_w - (w - 22)),
                  1e-3);
      break;
    }
  }
}

TEST(Events, Table) {
  TextInputState s;
  s.set_text("hola mundo");
  MemClipboard clip;
  const auto t = tavok_widget_text_editor::TimePoint{} + 10s;
  const float x4 = 11 + prefix_width("hola mundo", 4);
  EXPECT_TRUE(s.handle_at(Click{x4}, clip, t));
  EXPECT_EQ(s.editor.cursor().caret.col, 4u);
  EXPECT_TRUE(s.handle_at(Click{x4}, clip, t + 100ms)); // double click: a word
  EXPECT_TRUE(s.editor.has_selection());
  EXPECT_FALSE(s.handle_at(DragEnd{}, clip, t));
  EXPECT_FALSE(s.handle_at(RightClick{3, 4}, clip, t));
  // A drag: press at x, then +5 and -2: the selection runs from the press to x + 3.
  const float x2 = 11 + prefix_width("hola mundo", 2);
  EXPECT_TRUE(s.handle_at(Drag{x2, 5}, clip, t));
  EXPECT_TRUE(s.dragging);
  EXPECT_TRUE(s.handle_at(Drag{x2, -2}, clip, t));
  EXPECT_EQ(s.drag_pos.first, x2 + 3);
  EXPECT_EQ(s.editor.cursor().anchor, (tavok_widget_text_editor_core::Pos{0, 2}));
  EXPECT_EQ(s.editor.cursor().caret.col, s.col_at_x(x2 + 3));
  EXPECT_FALSE(s.handle_at(DragEnd{}, clip, t));
  EXPECT_FALSE(s.dragging);
  // Keys go to the key map with the clipboard; Enter is not handled in one line.
  KeyEvent enter;
  enter.key = NamedKey::Enter;
  EXPECT_FALSE(s.handle_at(Key{enter}, clip, t));
  clip.set("a\nb");
  s.editor.set_caret_at(0, 0);
  EXPECT_TRUE(s.handle_at(Key{ctrl("v")}, clip, t));
  EXPECT_EQ(s.text(), "a bhola mundo");
  EXPECT_TRUE(s.handle_at(Ime{tavok_entrada::ImeCommit{"x\ny"}}, clip, t));
  EXPECT_EQ(s.text(), "a bx yhola mundo");
  EXPECT_FALSE(s.handle_at(Ime{tavok_entrada::ImeEnabled{}}, clip, t));
  // A click on an empty field puts the caret at 0.
  TextInputState empty;
  EXPECT_TRUE(empty.handle_at(Click{200}, clip, t));
  EXPECT_EQ(empty.editor.cursor().caret.col, 0u);
  EXPECT_EQ(float_target(false, empty.editor), 0);
  EXPECT_EQ(float_target(true, empty.editor), 1);
  EXPECT_EQ(float_target(false, s.editor), 1);
}

TEST(Events, MaskedFieldNeverHandsItsTextToTheClipboard) {
  const auto t = tavok_widget_text_editor::TimePoint{} + 10s;
  for (const char* key : {"c", "x", "C", "X"}) {
    TextInputState s = TextInputState::with_mask();
    s.set_text("secreto");
    s.select_all();
    MemClipboard clip;
    EXPECT_FALSE(s.handle_at(Key{ctrl(key)}, clip, t)) << key;
    KeyEvent meta = ctrl(key);
    meta.modifiers.ctrl = false;
    meta.modifiers.meta = true;
    EXPECT_FALSE(s.apply_key_with_clipboard(meta, clip)) << key;
    EXPECT_FALSE(s.apply_key(ctrl(key))) << key; // no clipboard: cut would still delete
    EXPECT_EQ(clip.get(), std::nullopt) << key;
    EXPECT_EQ(s.text(), "secreto") << key;
  }
  // Paste still reaches a masked field, and an unmasked field still copies.
  TextInputState s = TextInputState::with_mask();
  MemClipboard clip;
  clip.set("clave");
  EXPECT_TRUE(s.handle_at(Key{ctrl("v")}, clip, t));
  EXPECT_EQ(s.text(), "clave");
  TextInputState plain;
  plain.set_text("visible");
  plain.select_all();
  EXPECT_TRUE(plain.handle_at(Key{ctrl("c")}, clip, t));
  EXPECT_EQ(clip.get(), "visible");
}

TEST(Events, SingleLineFieldNeverTakesALineBreak) {
  const auto t = tavok_widget_text_editor::TimePoint{} + 10s;
  TextInputState s;
  s.set_text("iglesia");
  MemClipboard clip;
  EXPECT_FALSE(s.handle_at(Key{ctrl("d")}, clip, t));
  EXPECT_EQ(s.text(), "iglesia");
  clip.set("a\u2028b\r\nc");
  EXPECT_TRUE(s.handle_at(Key{ctrl("v")}, clip, t));
  EXPECT_EQ(s.editor.line_count(), 1u);
}

TEST(Events, MaskedFieldHitTestsTheBullets) {
  TextInputState s = TextInputState::with_mask();
  s.set_text("añb");
  const float x = 11 + prefix_width("•••", 2);
  EXPECT_EQ(s.col_at_x(x), 2u);
}

// The hit test reads prefix widths measured once per text; its column is the one the
// measurement of every prefix gives (a linear walk over the prefix widths, with the scroll
// that follows the caret), for marks, emoji, right-to-left text, tabs and a text longer than
// its box; and it follows the text when it changes.
TEST(Pointer, ColumnUnderXEqualsTheOnePrefixMeasurementsGive) {
  const struct {
    const char* name;
    std::string text;
    bool masked;
  } cases[] = {
      {"ascii", "hola mundo, abc", false},
      {"combining marks", "e\u0301te\u0301 n\u0303o", false},
      {"emoji", "a\U0001F600b\U0001F44D\U0001F3FDc", false},
      {"right to left", "\u05E9\u05DC\u05D5\u05DD \u05E2\u05D5\u05DC\u05DD", false},
      {"mixed directions", "ab \u05E9\u05DC\u05D5\u05DD cd", false},
      {"tabs and spaces", "a\tb  c ", false},
      {"wide", "\u6F22\u5B57\u304B\u306A", false},
      {"masked", "sec\u00F1ret", true},
      {"longer than the box", std::string(60, 'w') + " tail of the text", false},
  };
  for (const auto& c : cases) {
    TextInputState s = c.masked ? TextInputState::with_mask() : TextInputState();
    s.set_text(c.text);
    s.fijar_ancho_caja(120);
    const std::string display = s.display_text();
    const std::size_t count = count_chars(display);
    for (std::size_t caret : {std::size_t{0}, count / 2, count}) {
      s.editor.set_caret_at(0, caret);
      const float scroll = s.scroll_x(display);
      std::vector<float> widths;
      for (std::size_t k = 0; k <= count; ++k)
        widths.push_back(prefix_width(display, k));
      for (float x = -4; x < 11 + widths.back() + 12; x += 0.25f) {
        // The nearest boundary by walking the prefixes; a tie goes right.
        const float a = std::max(x + scroll - 11, 0.0f);
        std::size_t expected = count;
        if (!(a > 0))
          expected = 0;
        for (std::size_t k = 1; k <= count && expected == count && a > 0; ++k)
          if (a < widths[k])
            expected = a < (widths[k - 1] + widths[k]) / 2 ? k - 1 : k;
        ASSERT_EQ(s.col_at_x(x), expected) << c.name << " caret " << caret << " x " << x;
      }
    }
  }
  // A changed text is measured again.
  TextInputState s;
  s.set_text("iiii");
  const float far = 11 + prefix_width("iiii", 4) + 1;
  EXPECT_EQ(s.col_at_x(far), 4u);
  s.set_text("iiiiiiii");
  EXPECT_EQ(s.col_at_x(far), 4u + (far - 11 > prefix_width("iiiiiiii", 5) ? 1u : 0u));
}

// A name repeated to 320,000 characters, as a long paste brings it.
const std::string& long_line() {
  static const std::string line = [] {
    std::string out;
    while (out.size() < 320000)
      out += "Concepto Nuevo ";
    out.resize(320000);
    return out;
  }();
  return line;
}

// A field into which `text` was pasted through the clipboard, its caret at the end.
TextInputState with_pasted(const std::string& text, MemClipboard& clip) {
  TextInputState s;
  clip.set(text);
  EXPECT_TRUE(s.handle_at(Key{ctrl("v")}, clip, tavok_widget_text_editor::TimePoint{} + 10s));
  return s;
}

// A pasted line of 320,000 characters lies past 2^31 Pango units (2.1 M px): its prefixes
// still measure finite and growing, the scroll holds the caret at the box's end, and a click
// finds the columns under it from there.
TEST(Pointer, APasteOfThreeHundredTwentyThousandCharactersMeasuresWhole) {
  MemClipboard clip;
  TextInputState s = with_pasted(long_line(), clip);
  const std::string display = s.display_text();
  ASSERT_EQ(count_chars(display), 320000u);
  float last = 0;
  for (std::size_t k : {1000u, 40000u, 160000u, 250000u, 319999u, 320000u}) {
    const float w = prefix_width(display, k);
    ASSERT_TRUE(std::isfinite(w)) << k;
    EXPECT_GT(w, last) << k;
    last = w;
  }
  const float text_w = last;
  EXPECT_GT(text_w, 2.1e6f);
  const float box = 200, avail = box - 22;
  s.fijar_ancho_caja(box);
  EXPECT_EQ(s.scroll_x(display), text_w - avail); // the caret ends the paste
  const std::size_t end = s.col_at_x(11 + avail);
  const std::size_t middle = s.col_at_x(11 + avail / 2);
  const std::size_t start = s.col_at_x(11);
  EXPECT_EQ(end, 320000u);
  EXPECT_LT(middle, end);
  EXPECT_LT(start, middle);
  EXPECT_GT(start, 320000u - 60u); // 178 px hold a few dozen characters
  s.editor.set_caret_at(0, 0);
  EXPECT_EQ(s.scroll_x(display), 0);
}

// Keys into a pasted line of 320,000 characters measure and lay out only the segments around
// what shows, however long the line, and the field still shows its end with the caret at the
// box's end; once the field is emptied it holds nothing of the long line.
TEST(LongLine, AKeyMeasuresOnlyTheSegmentsThatShow) {
  const auto t = tavok_widget_text_editor::TimePoint{} + 10s;
  MemClipboard clip;
  TextInputState s = with_pasted(long_line(), clip);
  const float box = 212;
  s.fijar_ancho_caja(box);
  for (int key = 0; key <= 20; ++key) {
    SCOPED_TRACE(key);
    if (key > 0) {
      ASSERT_TRUE(s.handle_at(Key{typed("k")}, clip, t));
    }
    const std::string display = s.display_text();
    const ShownText shown = s.shown_text(display, true);
    ASSERT_LE(s.geometry_cache->measured(), 4u);
    ASSERT_LE(shown.text.size(), 3 * tavok_text::kMaxSegmentChars);
    ASSERT_TRUE(display.ends_with(shown.text));
    ASSERT_FLOAT_EQ(shown.caret, box - 22); // the caret ends the line: drawn at the box's end
    ASSERT_LT(shown.offset, -(box - 22) * 2);
  }
  // A click finds the column under it from the segments measured already.
  EXPECT_EQ(s.col_at_x(11 + box - 22), 320020u);
  EXPECT_LE(s.geometry_cache->measured(), 6u);
  // Unfocused, the line's start shows.
  const ShownText start = s.shown_text(s.display_text(), false);
  EXPECT_EQ(start.offset, 0);
  EXPECT_TRUE(long_line().starts_with(start.text));
  EXPECT_LE(start.text.size(), 3 * tavok_text::kMaxSegmentChars);

  ASSERT_TRUE(s.handle_at(Key{ctrl("a")}, clip, t));
  ASSERT_TRUE(s.handle_at(Key{named(NamedKey::Backspace)}, clip, t));
  EXPECT_EQ(s.shown_text("nombre", true).text, "nombre");
  EXPECT_EQ(s.geometry_cache->text(), "nombre");
}

// Keys, deletes and selections at the start and in the middle of a pasted line without white
// space: the geometry carried from edit to edit cuts, shows and places the caret and the
// selection exactly as one made afresh does, and measures only the segments around the edit.
TEST(LongLine, EditsAwayFromTheEndShowAsAFreshFieldDoes) {
  const auto t = tavok_widget_text_editor::TimePoint{} + 10s;
  std::string solid;
  while (solid.size() < 320000)
    solid += "conceptoLargo7_";
  MemClipboard clip;
  for (const std::size_t place : {std::size_t{0}, std::size_t{160000}}) {
    SCOPED_TRACE(place);
    TextInputState s = with_pasted(solid, clip);
    s.fijar_ancho_caja(212);
    s.editor.set_caret_at(0, place);
    (void)s.shown_text(s.display_text(), true);
    for (int edit = 0; edit < 12; ++edit) {
      SCOPED_TRACE(edit);
      ASSERT_TRUE(s.handle_at(Key{edit % 3 == 2 ? named(NamedKey::Delete) : typed("k")}, clip, t));
      if (edit % 4 == 3) {
        const std::size_t col = s.editor.cursor().caret.col;
        s.editor.extend_selection_to(0, col >= 5 ? col - 5 : col + 5);
      }
      const std::string display = s.display_text();
      const ShownText shown = s.shown_text(display, true);
      ASSERT_LE(s.geometry_cache->measured(), 3u);
      TextInputState fresh = s;
      fresh.geometry_cache.reset();
      const ShownText expected = fresh.shown_text(display, true);
      ASSERT_EQ(shown.text, expected.text);
      ASSERT_EQ(shown.offset, expected.offset);
      ASSERT_EQ(shown.caret, expected.caret);
      ASSERT_EQ(shown.sel_start, expected.sel_start);
      ASSERT_EQ(shown.sel_end, expected.sel_end);
      LineGeometry& carried = *s.geometry_cache;
      LineGeometry& made = *fresh.geometry_cache;
      ASSERT_EQ(carried.segments(), made.segments());
      for (std::size_t i = 0; i < made.segments(); ++i)
        ASSERT_EQ(carried.byte_of_segment(i), made.byte_of_segment(i)) << i;
      // The widths carried over around the caret are those of the segments' texts now.
      const std::size_t at = made.segment_of(s.editor.cursor().caret.col);
      for (std::size_t i = at > 2 ? at - 2 : 0; i < std::min(at + 3, made.segments()); ++i)
        ASSERT_EQ(carried.width(i), made.width(i)) << i;
      ASSERT_EQ(s.col_at_x(11 + 100), fresh.col_at_x(11 + 100));
    }
  }
}

} // namespace
} // namespace tavok_widget_text_input
