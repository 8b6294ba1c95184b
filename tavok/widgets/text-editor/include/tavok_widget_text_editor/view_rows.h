#pragma once
// What an editor shows of its text as rows: the folds and the foldable regions they are
// read from, the soft-wrap switch with the row map it keeps (and the floors it is built
// with), the row layout of both, the scroll position over those rows and the pointer drag.
// Operations that read the text take the buffer or the document they belong to; the carets
// stay with the state, which moves them when a fold hides them or a drag extends them.

#include "tavok_widget_text_editor/document.h"
#include "tavok_widget_text_editor/geometria.h"
#include "tavok_widget_text_editor/viewport.h"

#include "tavok_widget_text_editor_core/buffer.h"
#include "tavok_widget_text_editor_core/cursor.h"
#include "tavok_widget_text_editor_core/plegado.h"

#include <cstddef>
#include <cstdint>
#include <memory>
#include <optional>
#include <utility>
#include <vector>

namespace tavok_widget_text_editor {

class ViewRows {
public:
  using Buffer = tavok_widget_text_editor_core::Buffer;
  using Plegable = tavok_widget_text_editor_core::Plegable;
  using Pos = tavok_widget_text_editor_core::Pos;

  // --- Folds: the header lines of folded regions, ascending.
  [[nodiscard]] const std::vector<std::size_t>& plegados() const { return m_folded; }
  [[nodiscard]] bool esta_plegado(std::size_t line) const;
  // Every foldable region of the text, ordered by start.
  [[nodiscard]] std::vector<Plegable> plegables(const Buffer& b) const;
  [[nodiscard]] std::optional<Plegable> plegable_en_linea(const Buffer& b, std::size_t line) const;
  // Folds the region that starts at the line; false when none does or it is folded already.
  bool fold(const Buffer& b, std::size_t line);
  // False when the line was not folded.
  bool unfold(std::size_t line);
  // Folds every outermost region (nested and overlapping ones are skipped).
  void fold_all(const Buffer& b);
  // The hidden runs of the folds, regions read from the current text.
  [[nodiscard]] std::vector<TramoPlegado> tramos_plegados(const Buffer& b) const;
  // Opens every fold that hides the line.
  void revelar(const Buffer& b, std::size_t line);

  // --- Soft wrap and the row map.
  [[nodiscard]] bool ajuste() const { return m_wrap; }
  // Switching off drops the row map.
  void set_ajuste(bool on);
  [[nodiscard]] const std::shared_ptr<const MapaAjuste>& mapa_ajuste() const { return m_wrap_map; }
  // Minimum rows per line; used only when it holds one entry per line.
  void set_floors(std::vector<std::size_t> floors) { m_floors = std::move(floors); }
  // Brings the row map up to date for a view width; kept while the wrap columns, the
  // revision, the line count and the floors stay the same. Wrapped rows never scroll
  // sideways: with wrap on the horizontal scroll goes to 0.
  void preparar_ajuste(const Document& doc, float width, const EditorMetrics& metrics);
  // Rebuilds the row map at its last width when the text changed since it was built, so
  // that a key never reads rows of an older text.
  void refresh(const Document& doc);
  // The layout of the text, the row map and the folds; the map is not rebuilt here.
  [[nodiscard]] Disposicion disposicion(const Buffer& b, const EditorMetrics& metrics) const;

  // --- Scroll: first visible row, pixels into it, horizontal pixels.
  [[nodiscard]] const Desplazamiento& desplazamiento() const { return m_scroll; }
  // By whole lines (32-bit arithmetic on the first row), kept within [0, last line].
  void scroll_by(std::int32_t delta_lines, std::size_t last_line);
  // Keeps `line` inside a window of `visible_lines` lines from the first row (0: nothing).
  void ensure_line_visible(std::size_t line, std::size_t visible_lines, std::size_t last_line);
  // By pixels over the rows prepared for the viewport's width.
  void desplazar_px(const Document& doc, const Viewport& viewport, float delta_y);
  // Just enough to show the row of `pos` with the viewport's margin, over rows prepared for
  // its width.
  void scroll_to_show(const Document& doc, const Viewport& viewport, Pos pos);
  // The position under a pixel of the viewport; rows are read as they are, not prepared.
  [[nodiscard]] Pos pos_en(const Buffer& b, const Viewport& viewport, float x, float y) const;

  // --- Pointer drag by accumulated deltas: one row per line, whole-line scroll.
  struct DragStep {
    std::optional<Pos> press; // a new drag: the caret is placed here first
    Pos caret;                // where the caret goes, clamped into the text
  };
  // A drag continues while every event carries the same press point (x, y); anything else
  // starts a new one.
  DragStep drag(const Buffer& b, const EditorMetrics& metrics, float x, float y, float dx,
                float dy);
  void end_drag() { m_drag.active = false; }

  // --- Changes of the text, reported after the buffer changed.
  // Folds below the change follow their lines and a fold whose header was removed goes
  // away; the regions and the row map are measured again only on the changed lines.
  void note_change(const Buffer& b, const LineChange& change);
  // The whole text was replaced: regions and rows are read afresh; the folds stay as they are.
  void text_replaced();

private:
  // The indentation of every line and the last line of the region each line opens, kept up
  // to date from the line changes of the edits.
  struct Indents {
    std::vector<std::uint32_t> widths; // kNoText for a blank line
    std::vector<std::uint32_t> ends;   // last line of the region the line opens; 0: none
    std::vector<std::size_t> pending;  // lines whose indentation is to be measured again
    std::size_t lines = 0;             // line count after the last change noted
    bool valid = false;
    bool ends_valid = false;
  };
  void note_indents(const Buffer& b, const LineChange& change);
  const Indents& indents(const Buffer& b) const;
  void wrap_to_columns(const Document& doc, std::size_t columns);
  [[nodiscard]] std::uint64_t floors_hash() const;
  [[nodiscard]] std::shared_ptr<const MapaAjuste> identity_with_floors(const Buffer& b) const;

  std::vector<std::size_t> m_folded;
  mutable Indents m_indents;
  bool m_wrap = false;
  std::shared_ptr<const MapaAjuste> m_wrap_map;
  // What the row map was built from.
  struct WrapKey {
    std::size_t columns = 0;
    std::uint64_t revision = 0;
    std::size_t lines = 0;
    std::uint64_t floor_hash = 0;
    friend bool operator==(const WrapKey&, const WrapKey&) = default;
  };
  std::optional<WrapKey> m_wrap_key;
  std::vector<std::size_t> m_floors;
  // Line changes since the row map was built, so that an edit re-cuts only its lines; off
  // after text_replaced or when too many piled up.
  std::vector<LineChange> m_wrap_changes;
  bool m_changes_valid = false;
  Desplazamiento m_scroll; // the state's scroll_fila, scroll_dy and scroll_x
  struct Drag {
    bool active = false;
    float x = 0, y = 0;   // press point
    float dx = 0, dy = 0; // accumulated movement
  } m_drag;
};

} // namespace tavok_widget_text_editor
