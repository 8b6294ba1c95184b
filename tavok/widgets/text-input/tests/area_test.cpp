#include "tavok_widget_text_input/area.h"
#include "tavok_widget_text_input/rico.h"
#include "tavok_widget_text_input/text_input.h"

#include <tavok_widget_text_editor_core/clipboard.h>

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <limits>
#include <sstream>
#include <unistd.h>

namespace tavok_widget_text_input {
namespace {

using area::VisualRow;
using tavok_entrada::KeyEvent;
using tavok_entrada::NamedKey;
using tavok_widget_text_editor_core::MemClipboard;
using Pos = tavok_widget_text_editor_core::Pos;

// A box whose wrap width lies between the widths of "aaa " and "aaa b".
TextInputState area_for(const std::string& text) {
  TextInputState s = TextInputState::multiline();
  s.set_text(text);
  const Metricas m;
  const float w4 = prefix_width_m("aaa bbb", 4, m);
  const float w5 = medir_crudo("aaa b", m);
  s.fijar_ancho_caja((w4 + w5) / 2 + m.pad_izq + m.pad_der);
  return s;
}

AreaEvent key(NamedKey k, bool shift = false, bool ctrl = false) {
  KeyEvent e;
  e.key = k;
  e.modifiers.shift = shift;
  e.modifiers.ctrl = ctrl;
  return area_event::Key{e};
}

TEST(Area, VisualRows) {
  const Metricas m;
  EXPECT_EQ(area::visual_layout("", 100, m), (std::vector<VisualRow>{{0, 0, 0}}));
  EXPECT_EQ(area::visual_layout("ab\n\ncd", 0, m),
            (std::vector<VisualRow>{{0, 0, 2}, {1, 0, 0}, {2, 0, 2}}));
  const TextInputState s = area_for("aaa bbb");
  EXPECT_EQ(area::visual_layout("aaa bbb", s.current_wrap_width(), m),
            (std::vector<VisualRow>{{0, 0, 4}, {0, 4, 7}}));
  // A word wider than the box breaks mid-word, at least one character a row.
  const auto rows = area::visual_layout("abcdefghij", medir_crudo("abc", m), m);
  ASSERT_GT(rows.size(), 2u);
  for (const VisualRow& r : rows)
    EXPECT_GE(r.hasta, r.desde + 1);
  EXPECT_EQ(rows.back().hasta, 10u);
  EXPECT_EQ(area::visual_layout("abc", 1, m).size(), 1u);
  // A caret at the wrap point belongs to the later row; at the end of the line, its last.
  const std::vector<VisualRow> two{{0, 0, 4}, {0, 4, 7}};
  EXPECT_EQ(area::caret_vrow(two, 0, 4), 1u);
  EXPECT_EQ(area::caret_vrow(two, 0, 7), 1u);
  EXPECT_EQ(area::caret_vrow(two, 3, 0), 0u);
  EXPECT_EQ(area::nth_line("a\nb", 1), "b");
  EXPECT_EQ(area::nth_line("a\nb", 2), "");
  EXPECT_EQ(area::seg_width("abc", 2, 1, m), 0);
}

TEST(Area, RowMovesAndQueries) {
  TextInputState s = area_for("aaa bbb");
  EXPECT_EQ(s.renglones_visuales(), 2u);
  s.editor.set_caret_at(0, 1);
  EXPECT_TRUE(s.en_primer_renglon_visual());
  MemClipboard clip;
  EXPECT_TRUE(s.handle_area(key(NamedKey::End), clip));
  EXPECT_EQ(s.editor.cursor().caret, (Pos{0, 3})); // before the space the row broke at
  EXPECT_TRUE(s.handle_area(key(NamedKey::Down), clip));
  EXPECT_EQ(s.editor.cursor().caret.line, 0u);
  EXPECT_GE(s.editor.cursor().caret.col, 4u);
  EXPECT_TRUE(s.x_preferida);
  EXPECT_TRUE(s.en_ultimo_renglon_visual());
  EXPECT_TRUE(s.handle_area(key(NamedKey::Down), clip)); // past the last row: to its end
  EXPECT_EQ(s.editor.cursor().caret, (Pos{0, 7}));
  EXPECT_FALSE(s.x_preferida);
  EXPECT_TRUE(s.handle_area(key(NamedKey::Up), clip));
  EXPECT_EQ(s.editor.cursor().caret.line, 0u);
  s.editor.set_caret_at(0, 2);
  EXPECT_TRUE(s.handle_area(key(NamedKey::Up, true), clip)); // from the first row: to (0, 0)
  EXPECT_EQ(s.editor.cursor().caret, (Pos{0, 0}));
  EXPECT_TRUE(s.editor.has_selection());
  EXPECT_TRUE(s.handle_area(key(NamedKey::Home), clip));
  // Ctrl+Up is the editor's own key.
  s.editor.set_caret_at(0, 5);
  s.x_preferida = 3;
  EXPECT_TRUE(s.handle_area(key(NamedKey::Up, false, true), clip));
  EXPECT_FALSE(s.x_preferida);
  EXPECT_EQ(s.avance_en_renglon(),
            static_cast<std::size_t>(s.current_wrap_width() / s.ancho_caracter()));
  // Empty text: one empty row of advance 0, Up and Down stay put.
  TextInputState e = area_for("");
  EXPECT_EQ(e.renglones_visuales(), 1u);
  EXPECT_EQ(e.avance_en_renglon(), 0u);
  EXPECT_TRUE(e.handle_area(key(NamedKey::Down), clip));
  EXPECT_EQ(e.editor.cursor().caret, (Pos{0, 0}));
}

// The area cuts lines where the editor does, at every kind of break: Down from the first line
// reaches the second and Up from the second comes back to the first.
TEST(Area, RowsFollowEveryLineBreak) {
  const Metricas m;
  MemClipboard clip;
  for (const char* brk : {"\n", "\r\n", "\r", "\v", "\f", "\u0085", "\u2028", "\u2029"}) {
    SCOPED_TRACE(testing::PrintToString(std::string(brk)));
    const std::string text = std::string("ab") + brk + "cd" + brk + "ef";
    TextInputState s = area_for(text);
    EXPECT_EQ(area::visual_layout(text, 0, m).size(), s.editor.line_count());
    // As in the editor, a line's columns take in its break but for a final LF.
    std::string second = std::string("cd") + brk;
    if (second.ends_with('\n'))
      second.pop_back();
    EXPECT_EQ(area::nth_line(text, 1), second);
    s.editor.set_caret_at(0, 1);
    EXPECT_TRUE(s.handle_area(key(NamedKey::Down), clip));
    EXPECT_EQ(s.editor.cursor().caret, (Pos{1, 1}));
    EXPECT_TRUE(s.handle_area(key(NamedKey::Down), clip));
    EXPECT_EQ(s.editor.cursor().caret, (Pos{2, 1}));
    EXPECT_TRUE(s.handle_area(key(NamedKey::Up), clip));
    EXPECT_TRUE(s.handle_area(key(NamedKey::Up), clip));
    EXPECT_EQ(s.editor.cursor().caret, (Pos{0, 1}));
    // A click on the third row lands on the third line.
    EXPECT_EQ(s.line_col_at(m.pad_izq, m.pad_sup + m.alto_linea * 2.5f).first, 2u);
  }
}

// Line heights that are zero or no number still hit a row of the text.
TEST(Area, HitTestsWithBrokenLineHeights) {
  const float nan = std::numeric_limits<float>::quiet_NaN();
  const float inf = std::numeric_limits<float>::infinity();
  for (const float h : {0.0f, -1.0f, nan, inf, 1e-30f}) {
    TextInputState s = area_for("aaa bbb\nccc");
    Metricas m;
    m.alto_linea = h;
    s.set_metricas(m);
    for (const float y : {0.0f, 5.0f, 1e30f, nan, -inf}) {
      const auto [line, col] = s.line_col_at(m.pad_izq + 3, y);
      EXPECT_LT(line, s.editor.line_count()) << h << " " << y;
      EXPECT_LE(col, s.editor.buffer().line_len_chars(line)) << h << " " << y;
    }
    s.fijar_ancho_caja(nan);
    EXPECT_GE(s.avance_en_renglon(), 1u);
  }
}

TEST(Area, PointsAndEvents) {
  TextInputState s = area_for("aaa bbb\nccc");
  const Metricas m;
  // Above the text: the first row; below it: the last; right of a row: its end.
  EXPECT_EQ(s.line_col_at(m.pad_izq, -50), (std::pair<std::size_t, std::size_t>{0, 0}));
  EXPECT_EQ(s.line_col_at(500, 1000), (std::pair<std::size_t, std::size_t>{1, 3}));
  EXPECT_EQ(s.line_col_at(500, m.pad_sup + 1), (std::pair<std::size_t, std::size_t>{0, 4}));
  MemClipboard clip;
  using namespace area_event;
  EXPECT_TRUE(s.handle_area(Click{500, m.pad_sup + m.alto_linea + 1}, clip));
  EXPECT_EQ(s.editor.cursor().caret, (Pos{0, 7}));
  EXPECT_TRUE(s.handle_area(Drag{m.pad_izq, m.pad_sup + 1, 0, 0}, clip));
  EXPECT_TRUE(s.handle_area(Drag{m.pad_izq, m.pad_sup + 1, 0, m.alto_linea * 2}, clip));
  EXPECT_EQ(s.editor.cursor().anchor, (Pos{0, 0}));
  EXPECT_EQ(s.editor.cursor().caret.line, 1u);
  EXPECT_FALSE(s.handle_area(DragEnd{}, clip));
  EXPECT_FALSE(s.dragging);
  EXPECT_FALSE(s.handle_area(RightClick{1, 2}, clip));
  s.editor.set_caret_at(1, 3);
  EXPECT_TRUE(s.handle_area(key(NamedKey::Enter), clip)); // a new line in the area
  EXPECT_EQ(s.editor.line_count(), 3u);
}

TEST(RichCaret, BlinkAndChase) {
  rico::CaretEstilo e;
  e.espera_ms = 500;
  e.periodo_ms = 0;
  EXPECT_TRUE(e.visible_en(1600, 1000)); // floor(100 / 1) = 100, even
  EXPECT_FALSE(e.visible_en(1601, 1000));
  EXPECT_TRUE(e.visible_en(900, 1000));
  e.parpadeo = false;
  EXPECT_TRUE(e.visible_en(1601, 1000));
  const rico::Step near = rico::perseguir(10.3, 20.3, 10, 20, false, 16, e, false);
  EXPECT_EQ(near.x, 10.3);
  EXPECT_FALSE(near.continues);
  const rico::Step step = rico::perseguir(100, 20, 0, 20, false, 16, e, false);
  EXPECT_TRUE(step.continues);
  EXPECT_GT(step.x, 0);
  EXPECT_LE(step.x, 50); // at most half the way per step
  EXPECT_FALSE(rico::perseguir(100, 40, 0, 20, true, 16, e, false).continues); // another row
  EXPECT_FALSE(rico::perseguir(100, 20, 0, 20, true, 16, e, true).continues);  // a jump
}

std::string read(const std::filesystem::path& p) {
  std::ifstream in(p);
  std::stringstream ss;
  ss << in.rdbuf();
  return ss.str();
}

TEST(RichCaret, JitterLogIsOwnerOnlyAndNeverFollowsALink) {
  // A fresh private folder, so nothing another user planted is written through.
  std::string templ = (std::filesystem::temp_directory_path() / "tavok-jitter-XXXXXX").string();
  ASSERT_NE(::mkdtemp(templ.data()), nullptr);
  const std::filesystem::path dir = templ;
  const auto log = dir / "jitter.log";
  rico::warn_unstable_width_at(log, 10.0f, 10.5f); // under 1 px: nothing
  EXPECT_FALSE(std::filesystem::exists(log));
  rico::warn_unstable_width_at(log, 120.0f, 96.25f);
  EXPECT_EQ(read(log), "#0 ancho 120.0 -> 96.2\n");
  EXPECT_EQ(std::filesystem::status(log).permissions() & std::filesystem::perms::all,
            std::filesystem::perms::owner_read | std::filesystem::perms::owner_write);
  // A planted link is not followed.
  const auto target = dir / "victim";
  { std::ofstream(target) << "keep"; }
  const auto link = dir / "link.log";
  std::filesystem::create_symlink(target, link);
  rico::warn_unstable_width_at(link, 50.0f, 10.0f);
  EXPECT_EQ(read(target), "keep");
  // At most 200 lines per process.
  for (int i = 0; i < 250; ++i)
    rico::warn_unstable_width_at(log, 50.0f, 10.0f);
  std::size_t lines = 0;
  for (char c : read(log))
    lines += c == '\n';
  EXPECT_EQ(lines, 199u); // the link's attempt took one of the 200
  std::filesystem::remove_all(dir);
}

} // namespace
} // namespace tavok_widget_text_input
