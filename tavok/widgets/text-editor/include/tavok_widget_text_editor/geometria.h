#pragma once
// Rows of the editor view: soft-wrap cuts, the row map of a document, and the layout that
// maps (line, column) positions to visible rows and back when folds hide lines.
//
// Three numberings: a line of the buffer; a global row (the row map before folding: the rows
// of line 0, then those of line 1, ...); a visible row (global rows no fold hides, from 0).

#include "tavok_widget_text_editor_core/buffer.h"

#include <cstddef>
#include <cstdint>
#include <limits>
#include <memory>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

namespace tavok_widget_text_editor {

// Text metrics a view hands in. The defaults are what the state uses when it needs the row
// structure without a view.
struct EditorMetrics {
  float font_size = 12.0f;             // carried for the view
  float line_height = 16.8f;           // one row, pixels
  float char_width = 7.2f;             // one character's advance, pixels
  float gutter_width = 42.0f;          // carried for the view
  std::uint8_t settings[3] = {0, 0, 0}; // carried for the view
};

// A run of hidden lines, both ends inclusive.
struct TramoPlegado {
  std::size_t inicio = 0;
  std::size_t fin = 0;
  friend bool operator==(const TramoPlegado&, const TramoPlegado&) = default;
};

inline constexpr std::uint32_t kFillerRow = std::numeric_limits<std::uint32_t>::max();

// Rows of every line; immutable once built and shared between layouts.
struct MapaAjuste {
  std::vector<std::uint32_t> primera_fila; // per line, plus the total as last entry
  std::vector<std::uint32_t> columnas;     // per global row: start column, or kFillerRow
  std::size_t ancho_cols = std::numeric_limits<std::size_t>::max(); // max: identity map
  std::size_t lineas = 0;

  // None when c or n is 0, or when no line is cut: no line's text, its break dropped, is
  // longer than c (such a document keeps no map).
  [[nodiscard]] static std::optional<MapaAjuste>
  construir(std::size_t c, std::size_t n, std::span<const std::size_t> lens,
            const tavok_widget_text_editor_core::Buffer& b);
  [[nodiscard]] static std::optional<MapaAjuste> identidad(std::size_t n);
  [[nodiscard]] std::size_t total() const { return columnas.size(); }
};

// A change of the text in lines: `removed_lines` + 1 lines from `linea` became `inserted_lines`
// + 1.
struct LineChange {
  std::size_t line = 0;
  std::size_t removed_lines = 0;
  std::size_t inserted_lines = 0;
  friend bool operator==(const LineChange&, const LineChange&) = default;
};

// The map of `old` (none: a document without wrapped lines) brought up to date with the
// changes, made in this order, re-cutting only the lines they touched. Same result as
// construir on the current text, in time linear in the line count with no text read but
// the changed lines'. None when the changes do not fit the text.
[[nodiscard]] std::optional<MapaAjuste> update_map(const MapaAjuste* old, std::size_t c,
                                                   std::size_t old_lines,
                                                   std::span<const LineChange> changes,
                                                   const tavok_widget_text_editor_core::Buffer& b);

// Pads every line with filler rows up to its floor; unchanged when the counts differ.
[[nodiscard]] MapaAjuste con_piso(const MapaAjuste& mapa, std::span<const std::size_t> pisos);

// Start columns of the second and later rows of one line wrapped at `c` columns.
[[nodiscard]] std::vector<std::size_t> cortes_de_linea(std::string_view line, std::size_t c);

// The wrap width in columns for a view width; none when the view is too narrow to wrap or
// the width or the character width is not finite.
[[nodiscard]] std::optional<std::size_t> ancho_ajuste_cols(float width, const EditorMetrics& m);

// One row: its line, its start column, and the next row's start when that row belongs to
// the same line.
struct RowDescription {
  std::size_t line = 0;
  std::size_t start = 0;
  std::optional<std::size_t> next_start;
  friend bool operator==(const RowDescription&, const RowDescription&) = default;
  [[nodiscard]] bool is_whole_line() const { return start == 0 && !next_start; }
};

[[nodiscard]] RowDescription linea_de_fg(std::size_t lineas, const MapaAjuste* mapa,
                                         std::size_t global);

// The row layout of one frame or operation: line count, optional row map and folded runs
// with prefix sums, so every conversion is a binary search.
struct Disposicion {
  std::vector<TramoPlegado> tramos;         // ascending, merged, not adjacent
  std::vector<std::size_t> ocultas_previas; // global rows hidden by earlier runs
  std::vector<std::size_t> inicio_global;   // first global row a run hides
  std::vector<std::size_t> ocultas;         // global rows a run hides
  std::vector<std::size_t> inicio_visible;  // visible row where a run's rows would start
  std::size_t lineas = 1;
  std::shared_ptr<const MapaAjuste> mapa; // none: one row per line
  float alto_fila = 16.8f;                // at least 0.1

  [[nodiscard]] static Disposicion create(std::size_t lineas, float alto_fila);
  // A map built for another line count is dropped.
  Disposicion& con_ajuste(std::shared_ptr<const MapaAjuste> m);
  Disposicion& con_pliegues(std::vector<TramoPlegado> runs);
  void reindexar();

  [[nodiscard]] std::size_t base() const;
  [[nodiscard]] std::size_t visible_rows() const;
  [[nodiscard]] std::size_t filas() const;
  [[nodiscard]] std::size_t last_row() const;
  [[nodiscard]] float alto_total() const;
  [[nodiscard]] float y_de(std::size_t fila) const;
  [[nodiscard]] std::size_t fila_en_y(float y) const;
  [[nodiscard]] std::size_t fila_de_pos(std::size_t line, std::size_t col) const;
  [[nodiscard]] std::size_t fila_de_linea(std::size_t line) const { return fila_de_pos(line, 0); }
  [[nodiscard]] RowDescription linea_de_fila(std::size_t fila) const;
  [[nodiscard]] bool esta_oculta(std::size_t line) const;
  [[nodiscard]] std::optional<TramoPlegado> pliegue_que_oculta(std::size_t line) const;
};

// The row's characters of a line (its break dropped); empty for filler rows.
[[nodiscard]] std::string texto_de_fila(std::string_view line, const RowDescription& row);
// Byte offset of character `col`, or the text's length when it has fewer characters.
[[nodiscard]] std::size_t byte_de_columna(std::string_view text, std::size_t col);

} // namespace tavok_widget_text_editor
