#pragma once
// Pixels to document positions and back: scroll positions, the visible window of a view,
// revealing a row, and caret motions by display row. The text area starts 10 px right of the
// view's left edge and 7 px below its top; pixel coordinates are relative to the view.

#include "tavok_widget_text_editor/geometria.h"

#include "tavok_widget_text_editor_core/buffer.h"
#include "tavok_widget_text_editor_core/cursor.h"

#include <cstddef>
#include <string_view>
#include <tuple>

namespace tavok_widget_text_editor {

inline constexpr float kInsetX = 10.0f;
inline constexpr float kInsetY = 7.0f;

class MedidorTexto {
public:
  virtual ~MedidorTexto() = default;
  [[nodiscard]] virtual float ancho(std::string_view text) const = 0;
  [[nodiscard]] virtual float x_de_columna(std::string_view text, std::size_t col) const = 0;
  // May lie beyond the text; callers clamp.
  [[nodiscard]] virtual std::size_t columna_en_x(std::string_view text, float x) const = 0;
};

class Monoespaciada final : public MedidorTexto {
public:
  explicit Monoespaciada(float char_width) : m_width(char_width) {}
  [[nodiscard]] float ancho(std::string_view text) const override;
  [[nodiscard]] float x_de_columna(std::string_view, std::size_t col) const override;
  // The nearest character boundary.
  [[nodiscard]] std::size_t columna_en_x(std::string_view, float x) const override;

private:
  float m_width;
};

// A scroll position: first visible row, pixels into it (>= 0), horizontal pixels.
struct Desplazamiento {
  std::size_t fila = 0;
  float dy = 0;
  float dx = 0;
  friend bool operator==(const Desplazamiento&, const Desplazamiento&) = default;

  [[nodiscard]] Desplazamiento normalizar(const Disposicion& d) const;
  [[nodiscard]] float y_documento(const Disposicion& d) const;
  [[nodiscard]] static Desplazamiento desde_y(float y, float dx, const Disposicion& d);
};

struct VisibleRange {
  std::size_t first = 0;
  std::size_t end = 0; // exclusive
  float y_offset = 0;  // where the first row is drawn, relative to the text area's top
  friend bool operator==(const VisibleRange&, const VisibleRange&) = default;
};

struct Viewport {
  Desplazamiento desplazamiento;
  std::size_t margen = 0; // rows of context kept visible around a revealed row
  float ancho_vista = 0;  // view width, pixels (for the wrap width)
  float alto_vista = 0;   // view height, pixels; <= 0: not given (200 rows)
  EditorMetrics metricas;

  [[nodiscard]] static Viewport por_lineas(std::size_t lines, const EditorMetrics& m);
  [[nodiscard]] Desplazamiento desplazar_y(const Disposicion& d, float delta) const;
  [[nodiscard]] VisibleRange rango_visible(const Disposicion& d) const;
  [[nodiscard]] std::size_t filas_completas(const Disposicion& d) const;
  [[nodiscard]] std::size_t filas_a_materializar(const Disposicion& d) const;
  [[nodiscard]] Desplazamiento asegurar_fila_visible(const Disposicion& d, std::size_t fila) const;
  [[nodiscard]] float max_y(const Disposicion& d) const;
  [[nodiscard]] tavok_widget_text_editor_core::Pos
  pos_en(const Disposicion& d, const tavok_widget_text_editor_core::Buffer& text,
         const MedidorTexto& measurer, float x, float y) const;
};

// One row up or down (delta rows) for one cursor.
void mover_un_renglon(const Disposicion& d, const tavok_widget_text_editor_core::Buffer& b,
                      tavok_widget_text_editor_core::Cursor& c, std::ptrdiff_t delta,
                      tavok_widget_text_editor_core::Extend extend);
// To the start or end of the caret's row for one cursor.
void borde_de_un_renglon(const Disposicion& d, const tavok_widget_text_editor_core::Buffer& b,
                         tavok_widget_text_editor_core::Cursor& c, bool start,
                         tavok_widget_text_editor_core::Extend extend);

} // namespace tavok_widget_text_editor
