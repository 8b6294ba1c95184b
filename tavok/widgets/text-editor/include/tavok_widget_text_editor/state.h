#pragma once
// The complete editing state of one document: text, a primary cursor and any number of
// extra cursors, undo history, options, folds, soft wrap, input-method composition,
// highlight cache, scroll and pointer state; and the key map that turns one key event into
// an edit or a caret motion.
//
// Key and input-method entry points return one byte: kEdited (the text changed and the
// revision went up by one), kHandled (caret, selection, cursors or clipboard only) or
// kNotHandled (the caller may use the key for something else).
//
// Built from members: the text with its history (Document), the cursors and guard lines
// (Selections), and what is shown of it as rows: folds, wrap, scroll and drag (ViewRows).
// Sections of the implementation: state.cpp (the multi-cursor edit routine, find and
// replace), keys.cpp (key map tables and text input), pointer.cpp (clicks, selection, input
// method), folds.cpp (folds and soft wrap) and viewport.cpp (scrolling, pixel hit tests
// and row motions) over view_rows.cpp.

#include "tavok_widget_text_editor/document.h"
#include "tavok_widget_text_editor/geometria.h"
#include "tavok_widget_text_editor/selections.h"
#include "tavok_widget_text_editor/view_rows.h"
#include "tavok_widget_text_editor/viewport.h"

#include "tavok_entrada/ime.h"
#include "tavok_entrada/key.h"
#include "tavok_widget_text_editor_core/buffer.h"
#include "tavok_widget_text_editor_core/clipboard.h"
#include "tavok_widget_text_editor_core/cursor.h"
#include "tavok_widget_text_editor_core/find.h"
#include "tavok_widget_text_editor_core/highlight.h"
#include "tavok_widget_text_editor_core/ops.h"
#include "tavok_widget_text_editor_core/plegado.h"
#include "tavok_widget_text_editor_core/undo.h"

#include <chrono>
#include <cstddef>
#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace tavok_widget_text_editor {

using tavok_widget_text_editor_core::Buffer;
using tavok_widget_text_editor_core::Clipboard;
using tavok_widget_text_editor_core::Cursor;
using tavok_widget_text_editor_core::EditDelta;
using tavok_widget_text_editor_core::FindQuery;
using tavok_widget_text_editor_core::InputEdit;
using tavok_widget_text_editor_core::Language;
using tavok_widget_text_editor_core::Plegable;
using tavok_widget_text_editor_core::Pos;
using tavok_widget_text_editor_core::SpanLines;
using tavok_widget_text_editor_core::UndoStack;

inline constexpr std::uint8_t kEdited = 0;
inline constexpr std::uint8_t kHandled = 1;
inline constexpr std::uint8_t kNotHandled = 2;

struct EditorOptions {
  std::string_view comment_prefix = "//"; // toggled by Ctrl+/
  std::size_t indent_width = 2;           // indent unit in spaces
  std::size_t page_lines = 12;            // lines or rows moved by PageUp and PageDown
  bool use_spaces = true;                 // indent with spaces, else one tab
  bool single_line = false;
  bool auto_pairs = true; // insert closing brackets and quotes
};

// Something to show beside the text; the state only keeps the list.
struct Diagnostic {
  std::string message;
  std::optional<std::string> detail;
  friend bool operator==(const Diagnostic&, const Diagnostic&) = default;
};

// The input method's composition in progress.
struct Preedit {
  std::string text;                                          // never empty while stored
  std::optional<std::pair<std::size_t, std::size_t>> cursor; // as the event carried it
  friend bool operator==(const Preedit&, const Preedit&) = default;
};

using TimePoint = std::chrono::steady_clock::time_point;

class EditorState {
public:
  EditorState() : EditorState(EditorOptions{}) {}
  explicit EditorState(EditorOptions options);
  [[nodiscard]] static EditorState with_options(EditorOptions options) {
    return EditorState(options);
  }

  // --- Text.
  void set_text(std::string_view text);
  [[nodiscard]] std::string text() const { return m_document.buffer().text(); }
  [[nodiscard]] bool is_empty() const { return m_document.buffer().is_empty(); }
  [[nodiscard]] std::size_t line_count() const { return m_document.buffer().len_lines(); }
  [[nodiscard]] std::optional<std::string> line(std::size_t l) const;
  [[nodiscard]] std::optional<std::string> selected_text() const;
  [[nodiscard]] bool has_selection() const { return m_selections.primary().has_selection(); }

  [[nodiscard]] const Buffer& buffer() const { return m_document.buffer(); }
  [[nodiscard]] const Cursor& cursor() const { return m_selections.primary(); }
  [[nodiscard]] const std::vector<Cursor>& extra_cursors() const { return m_selections.extras(); }
  [[nodiscard]] const UndoStack& undo() const { return m_document.history(); }
  [[nodiscard]] const EditorOptions& options() const { return m_options; }
  [[nodiscard]] std::uint64_t revision() const { return m_document.revision(); }
  [[nodiscard]] bool touched() const { return m_touched; }
  [[nodiscard]] const std::optional<Preedit>& preedit() const { return m_preedit; }
  [[nodiscard]] const std::vector<Diagnostic>& diagnostics() const { return m_diagnostics; }
  [[nodiscard]] std::uint32_t click_count() const { return m_click_count; }

  // --- Keys.
  std::uint8_t apply_key_with_clipboard(const tavok_entrada::KeyEvent& event, Clipboard& clipboard);
  std::uint8_t apply_key(const tavok_entrada::KeyEvent& event);

  // --- Cursors and guard lines.
  // The primary cursor, then the extra cursors in creation order.
  [[nodiscard]] std::vector<Cursor> all_cursors() const { return m_selections.all(); }
  void add_cursor_at(std::size_t line, std::size_t col) {
    m_selections.add_at(m_document.buffer(), line, col);
  }
  void dedupe_cursors() { m_selections.dedupe(m_document.buffer()); }
  // Every caret and anchor clamped into the text, then duplicates removed.
  void settle_cursors() { m_selections.settle(m_document.buffer()); }
  void select_all() { m_selections.select_all(m_document.buffer()); }
  void set_guard_lines(std::vector<std::size_t> lines) {
    m_selections.set_guard_lines(std::move(lines));
  }
  [[nodiscard]] const std::vector<std::size_t>& guard_lines() const {
    return m_selections.guard_lines();
  }
  [[nodiscard]] bool is_guard_line(std::size_t line) const {
    return m_selections.is_guard_line(line);
  }
  void snap_off_guards(int direction) { m_selections.snap_all(m_document.buffer(), direction); }

  // --- Edits made outside the key map.
  // Replaces the primary cursor's selection (or inserts at its caret) as one undoable edit.
  void replace_selection(std::string_view text);
  // Records an edit the caller already applied to the buffer.
  void registrar_edicion(const EditDelta& delta);
  bool reemplazar_siguiente(const FindQuery& query, std::string_view replacement);
  std::size_t reemplazar_todo(const FindQuery& query, std::string_view replacement);
  void set_diagnostics(std::vector<Diagnostic> diagnostics) {
    m_diagnostics = std::move(diagnostics);
  }
  // One span list per line for the language, cached per revision.
  [[nodiscard]] SpanLines highlighted_spans(Language language) const {
    return m_document.highlighted_spans(language);
  }
  // Edits not yet handed to the highlighter (for inspection).
  [[nodiscard]] const std::vector<InputEdit>& pending_edits() const {
    return m_document.pending_edits();
  }

  // --- Clicks, selection and input method.
  void register_click(std::size_t line, std::size_t col);
  void register_click_at(std::size_t line, std::size_t col, TimePoint when);
  void select_word_at(std::size_t line, std::size_t col);
  void select_paragraph_at(std::size_t line, std::size_t col);
  void set_caret_at(std::size_t line, std::size_t col);
  void extend_selection_to(std::size_t line, std::size_t col);
  std::uint8_t apply_ime_event(const tavok_entrada::ImeEvent& event);

  // --- Folding.
  [[nodiscard]] std::vector<Plegable> plegables() const;
  [[nodiscard]] std::optional<Plegable> plegable_en_linea(std::size_t line) const;
  [[nodiscard]] bool hay_plegable_en(std::size_t line) const;
  [[nodiscard]] bool esta_plegado(std::size_t line) const;
  bool alternar_pliegue(std::size_t line);
  void plegar_todo();
  [[nodiscard]] std::vector<TramoPlegado> tramos_plegados() const;
  [[nodiscard]] const std::vector<std::size_t>& plegados() const { return m_rows.plegados(); }
  void revelar(std::size_t line);
  void revelar_caret();
  void rescatar_caret();
  [[nodiscard]] std::vector<std::size_t> lineas_pegajosas(std::size_t line,
                                                          std::size_t maximum) const;

  // --- Soft wrap and rows.
  void set_ajuste(bool on);
  bool alternar_ajuste();
  [[nodiscard]] bool ajuste() const { return m_rows.ajuste(); }
  // Brings the row map up to date for a view width.
  void preparar_ajuste(float width, const EditorMetrics& metrics);
  [[nodiscard]] Disposicion disposicion(const EditorMetrics& metrics) const;
  [[nodiscard]] const std::shared_ptr<const MapaAjuste>& mapa_ajuste() const {
    return m_rows.mapa_ajuste();
  }
  // Minimum rows per line; used only when it holds one entry per line.
  void set_floors(std::vector<std::size_t> floors) { m_rows.set_floors(std::move(floors)); }

  // --- Scrolling, pixels and row motions.
  [[nodiscard]] Desplazamiento desplazamiento() const { return m_rows.desplazamiento(); }
  void scroll_by(std::int32_t delta_lines);
  void ensure_caret_visible(std::size_t visible_lines);
  void desplazar_px(const Viewport& viewport, float delta_y);
  void asegurar_caret_visible(const Viewport& viewport);
  [[nodiscard]] Pos pos_en(const Viewport& viewport, float x, float y) const;
  void click_en(const Viewport& viewport, float x, float y);
  void click_en_at(const Viewport& viewport, float x, float y, TimePoint when);
  void arrastrar_a(const Viewport& viewport, float x, float y);
  void pointer_drag(const EditorMetrics& metrics, float x, float y, float dx, float dy);
  bool mover_renglones(std::ptrdiff_t delta, tavok_widget_text_editor_core::Extend extend);
  bool borde_de_renglon(bool start, tavok_widget_text_editor_core::Extend extend);

private:
  using Op = std::function<std::optional<EditDelta>(Buffer&, Cursor&)>;
  // Which cursors an edit runs once for: those whose selections share a place are merged
  // first; of cursors that share a line, an operation on whole lines runs for the first and
  // the others follow its edit (ByLineWhenSeveral: only where one of them selects several
  // lines, as Tab indents several lines but types at a caret).
  enum class Grouping { BySelection, ByLine, ByLineWhenSeveral };

  // Applies `op` to every cursor from the largest caret offset down; every edit is queued
  // for the highlighter and pushed for undo; carets of cursors already edited follow the
  // text that later (lower) edits shift. True when the text changed.
  bool apply_edit_all(const Op& op, tavok_widget_text_editor_core::Coalesce coalesce,
                      Grouping grouping = Grouping::BySelection);
  // Moves the lines of every cursor one line up or down as one edit.
  std::uint8_t move_line_blocks(bool up);
  // The text as this editor may hold it: line breaks become spaces in a single-line editor.
  [[nodiscard]] std::string as_single_line(std::string_view text) const;
  // The bookkeeping of one change of the text: the highlighter's edit, the folds and rows.
  void record_change(std::size_t at, std::string_view removed, std::string_view inserted);
  // An edit of the primary cursor alone: noted, pushed without coalescing (unless `push_undo`
  // is off: the history made it), extra cursors shifted with the text.
  void edit_primary(const std::function<std::optional<EditDelta>()>& edit, bool push_undo = true);
  // Key -> command tables (keys.cpp).
  struct KeyMap;
  std::uint8_t text_input(const tavok_entrada::KeyEvent& event);
  std::uint8_t undo_redo(bool redo);
  void snap_cursor(Cursor& c, int direction) const {
    m_selections.snap(c, m_document.buffer(), direction);
  }

  Document m_document;
  Selections m_selections;
  ViewRows m_rows;
  std::vector<Diagnostic> m_diagnostics;
  EditorOptions m_options;
  std::optional<Preedit> m_preedit;
  std::optional<std::pair<TimePoint, Pos>> m_last_click;
  std::uint32_t m_click_count = 0;
  bool m_touched = true;
};

// The parser's edit of a delta starting at byte `start_byte`, row `start_row` and byte
// column `start_col`.
[[nodiscard]] InputEdit compute_input_edit(std::size_t start_byte, std::size_t start_row,
                                           std::size_t start_col, const EditDelta& delta);

} // namespace tavok_widget_text_editor
