// Wrap cuts, row maps, folds and the row layout.

#include "markers.h"

#include "tavok_widget_text_editor/geometria.h"
#include "tavok_widget_text_editor/state.h"

#include "tavok_widget_text_editor_core/plegado.h"

#include <gtest/gtest.h>

#include <limits>
#include <optional>
#include <random>

namespace {

using namespace tavok_widget_text_editor;
using V = std::vector<std::size_t>;

TEST(Wrap, Cuts) {
  struct Case {
    const char* line;
    std::size_t cols;
    V cuts;
  };
  // Each expected cut falls right after the last space among a row's first cols characters, or at
  // cols when there is none. For "ab cd ef gh ij kl" at 5 columns, the first five are "ab cd",
  // whose last space is at 2, so the cut is 3. In "añb ñañañañ" at 4 columns, ñ counts as one
  // character, giving 4 and then a hard cut at 8.
  const Case all_cases[] = {
      {"aaaaaaaaaabbbbbbbbbbccccc", 10, {10, 20}},
      {"abcd efgh ijkl", 10, {10}},
      {"abcdefghij", 10, {}},
      {"abcdefghij\r\n", 10, {}},
      {"ab cd ef gh ij kl", 5, {3, 6, 9, 12}},
      {"añb ñañañañ", 4, {4, 8}},
  };
  for (const Case& c : all_cases)
    EXPECT_EQ(cortes_de_linea(c.line, c.cols), c.cuts) << c.line;
}

// Any float may arrive; a non-finite one never reaches the conversion to a column count
// (inf / inf is NaN, and converting NaN to size_t is undefined).
TEST(Wrap, WidthInColumns) {
  constexpr float inf = std::numeric_limits<float>::infinity();
  constexpr float nan = std::numeric_limits<float>::quiet_NaN();
  constexpr float cw = EditorMetrics{}.char_width;
  const struct {
    const char* name;
    float width;
    float char_width;
    std::optional<std::size_t> cols;
  } cases[] = {
      {"no room past the margin", 20, cw, std::nullopt},
      {"a narrow view", 30, cw, 8},
      {"forty columns", 20 + cw * 40 + 1, cw, 40},
      {"characters too thin", 500, 0.01f, std::nullopt},
      {"a finite width past every count", std::numeric_limits<float>::max(), 0.02f,
       std::numeric_limits<std::size_t>::max()},
      {"an infinite width", inf, cw, std::nullopt},
      {"an infinite character width", 500, inf, std::nullopt},
      {"both infinite", inf, inf, std::nullopt},
      {"a width of minus infinity", -inf, cw, std::nullopt},
      {"a character width of minus infinity", 500, -inf, std::nullopt},
      {"a NaN width", nan, cw, std::nullopt},
      {"a NaN character width", 500, nan, std::nullopt},
      {"an infinite width over NaN characters", inf, nan, std::nullopt},
  };
  // Twenty pixels go before any column: the forty-column case is 20 + 40 widths + 1 and floors to
  // 40, and a width of 20 leaves none. A character width of 0.01 is refused, while 0.02 over the
  // largest float saturates at the largest size_t.
  for (const auto& c : cases) {
    EditorMetrics m;
    m.char_width = c.char_width;
    EXPECT_EQ(ancho_ajuste_cols(c.width, m), c.cols) << c.name;
  }
}

TEST(Wrap, MapAndFloors) {
  const Buffer b = Buffer::from_str("short\nabcdefghijklmnopqrstuvwxy\nx");
  // No line exceeds 40 columns, so no map is built.
  EXPECT_EQ(MapaAjuste::construir(40, 3, b.line_lens(), b), std::nullopt);
  const auto m = MapaAjuste::construir(10, 3, b.line_lens(), b);
  ASSERT_TRUE(m);
  // primera_fila holds each line's first row plus the total at the end, so the 25-character line
  // takes rows 1 to 3; columnas holds each row's starting column.
  EXPECT_EQ(m->primera_fila, (std::vector<std::uint32_t>{0, 1, 4, 5}));
  EXPECT_EQ(m->columnas, (std::vector<std::uint32_t>{0, 0, 10, 20, 0}));
  const MapaAjuste pisos = con_piso(*MapaAjuste::identidad(3), V{1, 3, 1});
  EXPECT_EQ(pisos.total(), 5u);
  EXPECT_EQ(pisos.columnas, (std::vector<std::uint32_t>{0, 0, kFillerRow, kFillerRow, 0}));
  EXPECT_EQ(con_piso(*m, V{1, 1}).columnas, m->columnas); // wrong count: unchanged
}

TEST(Wrap, StatePreparesTheMapOnlyWhenNeeded) {
  EditorState s = markers::state_from("|short\nabcdefghijklmnopqrstuvwxy\nx");
  EditorMetrics m;
  const float width = 20 + 7.2f * 10;
  s.preparar_ajuste(width, m);
  EXPECT_FALSE(s.mapa_ajuste()); // wrap off, no floors
  s.set_ajuste(true);
  s.preparar_ajuste(10, m); // too narrow: left as it was
  EXPECT_FALSE(s.mapa_ajuste());
  // Twenty pixels plus ten character widths give ten columns, enough to wrap the 25-character
  // line.
  s.preparar_ajuste(width, m);
  ASSERT_TRUE(s.mapa_ajuste());
  const auto first = s.mapa_ajuste();
  s.preparar_ajuste(width, m);
  EXPECT_EQ(s.mapa_ajuste(), first); // same key: reused
  EXPECT_EQ(s.disposicion(m).filas(), 5u);
  // Turning wrap off returns false and drops the map.
  EXPECT_FALSE(s.alternar_ajuste());
  EXPECT_FALSE(s.mapa_ajuste());
  s.set_floors({1, 1, 3});
  s.preparar_ajuste(width, m);
  ASSERT_TRUE(s.mapa_ajuste());
  EXPECT_EQ(s.disposicion(m).filas(), 5u);
}

TEST(Layout, RowsOfWrappedLines) {
  const Buffer b = Buffer::from_str("short\nabcdefghijklmnopqrstuvwxy\nx");
  Disposicion d = Disposicion::create(3, 16.8f);
  d.con_ajuste(std::make_shared<const MapaAjuste>(*MapaAjuste::construir(10, 3, b.line_lens(), b)));
  EXPECT_EQ(d.filas(), 5u);
  EXPECT_EQ(d.fila_de_pos(1, 0), 1u);
  EXPECT_EQ(d.fila_de_pos(1, 10), 2u);
  EXPECT_EQ(d.fila_de_pos(1, 25), 3u);
  EXPECT_EQ(d.fila_de_pos(2, 0), 4u);
  EXPECT_EQ(d.linea_de_fila(2), (RowDescription{1, 10, 20}));
  // The last row of a line has no end column and runs to the line's end.
  EXPECT_EQ(d.linea_de_fila(3), (RowDescription{1, 20, std::nullopt}));
  EXPECT_EQ(texto_de_fila(b.line(1), d.linea_de_fila(2)), "klmnopqrst");
  EXPECT_EQ(texto_de_fila(b.line(0), d.linea_de_fila(0)), "short");
  // A map for another line count is dropped.
  Disposicion other = Disposicion::create(4, 16.8f);
  other.con_ajuste(d.mapa);
  EXPECT_EQ(other.filas(), 4u);
  // fila_en_y divides by the row height and clamps: 33.6 px is row 2, a negative y is row 0, and a
  // huge y is the last row, 4.
  EXPECT_EQ(d.fila_en_y(16.8f * 2), 2u);
  EXPECT_EQ(d.fila_en_y(-3), 0u);
  EXPECT_EQ(d.fila_en_y(1e6f), 4u);
  EXPECT_FLOAT_EQ(d.alto_total(), 16.8f * 5);
}

TEST(Layout, FoldedRuns) {
  Disposicion d = Disposicion::create(10, 16.8f);
  d.con_pliegues({{3, 5}, {5, 6}, {8, 8}, {0, 2}, {9, 12}});
  EXPECT_EQ(d.tramos, (std::vector<TramoPlegado>{{3, 6}, {8, 9}}));
  EXPECT_EQ(d.filas(), 4u); // lines 0, 1, 2, 7
  EXPECT_EQ(d.fila_de_pos(4, 3), 2u);
  EXPECT_EQ(d.fila_de_pos(7, 0), 3u);
  EXPECT_EQ(d.linea_de_fila(3).line, 7u);
  EXPECT_TRUE(d.esta_oculta(9));
  EXPECT_FALSE(d.esta_oculta(7));
  EXPECT_EQ(d.pliegue_que_oculta(5), (TramoPlegado{3, 6}));
}

constexpr const char* kBlocks = "a\n  b\n    c\n    d\n  e\nf\n";

TEST(Folds, ToggleFoldAllAndRescue) {
  EditorState s = markers::state_from("a\n  b\n    c\n    d|\n  e\nf\n");
  EXPECT_FALSE(s.alternar_pliegue(2));
  EXPECT_TRUE(s.alternar_pliegue(1));
  EXPECT_EQ(s.cursor().caret, (Pos{1, 0})); // rescued to the header
  EXPECT_EQ(s.tramos_plegados(), (std::vector<TramoPlegado>{{2, 3}}));
  EXPECT_TRUE(s.alternar_pliegue(1));
  EXPECT_TRUE(s.plegados().empty());
  s.plegar_todo();
  EXPECT_EQ(s.plegados(), V{0});
  s.revelar(3);
  EXPECT_TRUE(s.plegados().empty());
  EXPECT_EQ(s.lineas_pegajosas(3, 2), (V{0, 1}));
  EXPECT_EQ(s.lineas_pegajosas(3, 1), (V{1}));
  EXPECT_TRUE(s.lineas_pegajosas(3, 0).empty());
  (void)kBlocks;
}

TEST(Folds, FollowEditsAboveThem) {
  EditorState s = markers::state_from("|x\na\n  b\n  c\nd");
  ASSERT_TRUE(s.alternar_pliegue(1));
  tavok_entrada::KeyEvent enter;
  enter.key = tavok_entrada::NamedKey::Enter;
  s.apply_key(enter); // a line above the fold
  EXPECT_EQ(s.plegados(), V{2});
  EXPECT_EQ(s.tramos_plegados(), (std::vector<TramoPlegado>{{3, 4}}));
  tavok_entrada::KeyEvent undo;
  undo.key = std::string("z");
  undo.modifiers.ctrl = true;
  s.apply_key(undo);
  EXPECT_EQ(s.plegados(), V{1});
  // Removing the header's line drops the fold.
  s.set_caret_at(0, 0);
  s.extend_selection_to(2, 0);
  tavok_entrada::KeyEvent del;
  del.key = tavok_entrada::NamedKey::Delete;
  s.apply_key(del);
  EXPECT_TRUE(s.plegados().empty());
}

} // namespace

namespace {

// After every edit the kept row map is the one built from scratch.
TEST(Wrap, EditsRecutOnlyTheirLinesAndMatchAFullBuild) {
  using tavok_entrada::KeyEvent;
  using tavok_entrada::NamedKey;
  EditorState s = markers::state_from("|short\nabcd efgh ijkl mnop\nxy\nqrst uvwx yzab cdef\nz");
  s.set_ajuste(true);
  const EditorMetrics m;
  const float width = 20 + 7.2f * 10;
  s.preparar_ajuste(width, m);
  // Each check prepares again and compares with a map built from scratch at ten columns. The
  // ASSERT only leaves the lambda, so later steps still run.
  const auto check = [&](const char* step) {
    s.preparar_ajuste(width, m);
    const Buffer& b = s.buffer();
    const auto full = MapaAjuste::construir(10, b.len_lines(), b.line_lens(), b);
    ASSERT_EQ(full.has_value(), s.mapa_ajuste() != nullptr) << step;
    if (full) {
      EXPECT_EQ(s.mapa_ajuste()->primera_fila, full->primera_fila) << step;
      EXPECT_EQ(s.mapa_ajuste()->columnas, full->columnas) << step;
    }
  };
  KeyEvent type;
  type.key = std::string("w");
  type.text = "wwwwwwwwwwww";
  s.apply_key(type);
  check("typing a long word on the first line");
  KeyEvent enter;
  enter.key = NamedKey::Enter;
  s.set_caret_at(1, 5);
  // Two cursors each get a newline from one key, touching two lines at once.
  s.add_cursor_at(3, 4);
  s.apply_key(enter);
  check("two newlines");
  s.set_caret_at(0, 0);
  s.extend_selection_to(4, 3);
  KeyEvent del;
  del.key = NamedKey::Delete;
  s.apply_key(del);
  check("a removal over lines");
  KeyEvent undo;
  undo.key = std::string("z");
  undo.modifiers.ctrl = true;
  s.apply_key(undo);
  check("undo");
  // set_text replaces every line, and the old map must not survive it.
  s.set_text("a\nb");
  check("set_text");
}

} // namespace

namespace {

// Fold regions are kept across edits rather than derived from the whole text each time;
// after random edits (several carets, line breaks of every kind, indentation typed and
// removed, undo and redo) they are the regions derived afresh from the text.
TEST(Folds, KeptRegionsEqualFreshOnesAfterRandomEdits) {
  namespace core = tavok_widget_text_editor_core;
  using tavok_entrada::KeyEvent;
  using tavok_entrada::NamedKey;
  const auto typed = [](const char* text) {
    KeyEvent e;
    e.key = std::string(text);
    e.text = text;
    return e;
  };
  const auto named = [](NamedKey k) {
    KeyEvent e;
    e.key = k;
    return e;
  };
  const auto ctrl = [](const char* key) {
    KeyEvent e;
    e.key = std::string(key);
    e.modifiers.ctrl = true;
    return e;
  };
  const std::vector<KeyEvent> keys = {
      typed("x"),
      typed("  "),
      typed("\t"),
      typed("\n"),
      typed("\r"),
      typed("\r\n"),
      typed("\u2028"),
      typed("\n    y\n"),
      named(NamedKey::Enter),
      named(NamedKey::Backspace),
      named(NamedKey::Delete),
      named(NamedKey::Tab),
      ctrl("z"),
      ctrl("y"),
  };
  // A fixed seed makes every run repeat the same edits.
  std::mt19937 rng(21);
  EditorState s;
  std::string start;
  for (int f = 0; f < 12; ++f)
    start += "fn f() {\n    if x {\n        y();\n\n    }\n}\n\t\tz\n";
  s.set_text(start);
  for (int step = 0; step < 400; ++step) {
    // Halfway through, set_text replaces the whole text, so the kept regions must also follow a
    // full reset.
    if (step == 200)
      s.set_text(start + "tail\n  more\n");
    const std::size_t lines = s.line_count();
    const std::size_t line = rng() % lines;
    // Caret columns go up to the line's length, so the end of the line is included. Extra cursors
    // and selection ends may pass that length and are left to clamping.
    s.set_caret_at(line, rng() % (s.buffer().line_len_chars(line) + 1));
    if (rng() % 4 == 0)
      s.add_cursor_at(rng() % lines, rng() % 6);
    if (rng() % 5 == 0)
      s.extend_selection_to(rng() % lines, rng() % 4);
    s.apply_key(keys[rng() % keys.size()]);
    if (rng() % 3 != 0)
      continue; // let changes pile up between reads
    std::vector<std::string> texts;
    for (std::size_t l = 0; l < s.line_count(); ++l)
      texts.push_back(s.buffer().line(l));
    // The line source answers nothing past the last line, and the loop below asks one line past it
    // to check that edge.
    const core::LineSource source = [&](std::size_t l) -> std::optional<std::string> {
      return l < texts.size() ? std::optional(texts[l]) : std::nullopt;
    };
    const std::vector<Plegable> fresh = core::plegables(texts);
    ASSERT_EQ(s.plegables(), fresh) << "step " << step;
    for (std::size_t l = 0; l <= texts.size(); ++l) {
      ASSERT_EQ(s.hay_plegable_en(l), core::hay_plegable_en(l, source)) << step << " " << l;
      const auto region = core::plegable_desde(l, source);
      const auto kept = s.plegable_en_linea(l);
      ASSERT_EQ(kept.has_value(), region.has_value()) << step << " " << l;
      if (kept) {
        ASSERT_EQ(kept->fin, region->second) << step << " " << l;
      }
    }
    s.plegar_todo();
    std::vector<TramoPlegado> runs;
    // Each folded header's run starts on the line after it and ends where its fresh region ends.
    for (std::size_t f : s.plegados())
      if (const auto r = core::plegable_desde(f, source))
        runs.push_back({f + 1, r->second});
    ASSERT_EQ(s.tramos_plegados(), runs) << "step " << step;
    if (rng() % 2 == 0)
      for (std::size_t f : std::vector<std::size_t>(s.plegados()))
        s.alternar_pliegue(f);
  }
}

} // namespace
