#pragma once
// A text field's state: the code editor's state (single-line, or multi-line for the text
// area) with what a field on screen needs besides: a mask for secret text, the pointer drag,
// measuring metrics, an activity clock for the caret, and cells through which painters
// captured in earlier views report the box width and read the scroll after the state moved.

#include "tavok_widget_text_input/line_geometry.h"
#include "tavok_widget_text_input/metricas.h"

#include <tavok_entrada/ime.h>
#include <tavok_entrada/key.h>
#include <tavok_widget_text_editor/state.h>
#include <tavok_widget_text_editor_core/clipboard.h>

#include <atomic>
#include <chrono>
#include <cstddef>
#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <variant>
#include <vector>

namespace tavok_widget_text_input {

using tavok_widget_text_editor::EditorState;
using tavok_widget_text_editor::TimePoint;
using tavok_widget_text_editor_core::Clipboard;

// An f32 in an atomic word, shared between the state and its painters.
class F32Cell {
public:
  [[nodiscard]] float get() const;
  void set(float v);

private:
  std::atomic<std::uint32_t> m_bits{0};
};

// The metrics behind a spin lock held only to compare, copy or replace them.
class MetricsCell {
public:
  [[nodiscard]] Metricas snapshot() const;
  // Replaces the record unless it is equal (floats compare as floats: NaN always differs).
  void assign(const Metricas& m);

private:
  mutable std::atomic_flag m_lock;
  Metricas m_m;
};

// Where a painter's chasing caret is drawn and where it heads; all zero at rest.
struct CaretAnim {
  double x = 0, y = 0;               // drawn position
  double target_x = 0, target_y = 0; // target
  bool in_progress = false;
  std::uint64_t last_ms = 0; // time of the last step
};

// Events of the field. Pointer positions are local to the field's outer box.
namespace text_input_event {
struct Key {
  tavok_entrada::KeyEvent key;
};
struct Ime {
  tavok_entrada::ImeEvent ime;
};
struct Click {
  float x = 0;
};
struct Drag {
  float x = 0;  // the press that started the drag, the same in every event of one drag
  float dx = 0; // movement since the previous drag event
};
struct DragEnd {};
struct RightClick {
  float x = 0, y = 0; // window coordinates
};
} // namespace text_input_event

using TextInputEvent =
    std::variant<text_input_event::Key, text_input_event::Ime, text_input_event::Click,
                 text_input_event::Drag, text_input_event::DragEnd, text_input_event::RightClick>;

// Events of the multi-line area: the same kinds with two-dimensional positions local to the
// area's box.
namespace area_event {
using text_input_event::DragEnd;
using text_input_event::Ime;
using text_input_event::Key;
using text_input_event::RightClick;
struct Click {
  float x = 0, y = 0;
};
struct Drag {
  float x = 0, y = 0;   // press point of the drag
  float dx = 0, dy = 0; // movement since the previous drag event
};
} // namespace area_event

using AreaEvent = std::variant<area_event::Key, area_event::Ime, area_event::Click,
                               area_event::Drag, area_event::DragEnd, area_event::RightClick>;

// What a field lays out of its display text and where, x's from the text area's left edge:
// the whole text when it is short, else the segments of it that show.
struct ShownText {
  std::string text;
  float offset = 0; // where `text` starts
  float caret = 0;
  float sel_start = 0; // the selection's ends; minus or plus infinity beyond `text`
  float sel_end = 0;
};

// How the field's last view drew it, which places its text under the pointer: unfocused in
// the thin frame and unscrolled, focused in the thick frame and scrolled to the caret. Before
// any view a pointer x is taken in the thin frame, with the caret's scroll.
enum class Drawn : std::uint8_t { NotYet, Unfocused, Focused };

struct TextInputState {
  EditorState editor;
  std::optional<float> x_preferida; // caret x kept by the area's vertical moves
  std::shared_ptr<F32Cell> ancho_caja = std::make_shared<F32Cell>(); // inner box width
  std::shared_ptr<F32Cell> scroll_y = std::make_shared<F32Cell>();   // the area's scroll
  std::shared_ptr<MetricsCell> metrics_cell = std::make_shared<MetricsCell>();
  std::shared_ptr<std::atomic<std::uint64_t>> actividad =
      std::make_shared<std::atomic<std::uint64_t>>(0); // last activity, ms
  std::shared_ptr<CaretAnim> caret_anim = std::make_shared<CaretAnim>();
  std::pair<float, float> drag_pos{0, 0}; // where the running drag has reached
  bool masked = false;                    // shown as one "•" per character
  bool dragging = false;
  mutable Drawn drawn = Drawn::NotYet; // set by each view built from the state
  // Where the display text's characters lie, kept while the display text stays the same.
  mutable std::shared_ptr<LineGeometry> geometry_cache;

  TextInputState();
  // A field whose text is shown masked.
  [[nodiscard]] static TextInputState with_mask();
  [[nodiscard]] static TextInputState multiline();

  // --- Text.
  [[nodiscard]] std::string text() const { return editor.text(); }
  [[nodiscard]] bool is_empty() const { return editor.is_empty(); }
  void set_text(std::string_view text) { editor.set_text(text); }
  void clear() { editor.set_text(""); }
  void push_str(std::string_view s);
  std::optional<std::string> pop();
  void insertar(std::string_view s);
  bool borrar_seleccion();
  void select_all() { editor.select_all(); }
  bool apply_key(const tavok_entrada::KeyEvent& event);
  bool apply_ime(const tavok_entrada::ImeEvent& event);
  bool apply_key_with_clipboard(const tavok_entrada::KeyEvent& event, Clipboard& clipboard);

  // --- Pointer (x local to the outer box).
  [[nodiscard]] std::size_t col_at_x(float x) const;
  void pointer_click(float x);
  void pointer_click_at(float x, TimePoint when);
  void pointer_drag(float x);
  // Horizontal scroll of the shown text from the line's start, recomputed from the caret: the
  // field's own scroll (LineGeometry::scroll) with the segments before its origin added.
  [[nodiscard]] float scroll_x(std::string_view display) const;
  [[nodiscard]] std::string display_text() const;
  // What the field shows of `display` (the display text, or the placeholder) in the box
  // width the painter last reported: scrolled to the caret when focused.
  [[nodiscard]] ShownText shown_text(std::string_view display, bool focused) const;
  [[nodiscard]] LineGeometry& geometry(std::string_view display) const;

  // --- Events: whether the field changed.
  bool handle(TextInputEvent event, Clipboard& clipboard);
  bool handle_at(TextInputEvent event, Clipboard& clipboard, TimePoint when);

  // --- Shared cells.
  [[nodiscard]] std::uint64_t actividad_ms() const {
    return actividad->load(std::memory_order_relaxed);
  }
  void sellar_actividad(std::uint64_t ms) const { actividad->store(ms, std::memory_order_relaxed); }
  void fijar_ancho_caja(float w) const { ancho_caja->set(w > 0 ? w : 0); }
  [[nodiscard]] Metricas metricas() const { return metrics_cell->snapshot(); }
  void set_metricas(const Metricas& m) const { metrics_cell->assign(m); }
  void aplicar_metricas(const Metricas& m) const { set_metricas(m); }
  [[nodiscard]] float ancho_caracter() const { return medir_crudo("0", metricas()); }

  // --- The multi-line area (area.cpp).
  bool handle_area(AreaEvent event, Clipboard& clipboard);
  bool handle_area_at(AreaEvent event, Clipboard& clipboard, TimePoint when);
  [[nodiscard]] std::pair<std::size_t, std::size_t> line_col_at(float x, float y) const;
  void set_caret_2d(float x, float y);
  void extend_sel_2d(float x, float y);
  void place_caret_2d(float x, float y);
  void place_caret_2d_at(float x, float y, TimePoint when);
  [[nodiscard]] std::size_t vrow_del_caret() const;
  [[nodiscard]] bool en_primer_renglon_visual() const { return vrow_del_caret() == 0; }
  [[nodiscard]] bool en_ultimo_renglon_visual() const;
  [[nodiscard]] std::size_t renglones_visuales() const;
  [[nodiscard]] std::size_t renglones_visuales_de(std::string_view text) const;
  [[nodiscard]] std::size_t avance_en_renglon() const;
  bool move_vertical_visual(int direction, bool extend);
  bool move_horizontal_visual(bool to_end, bool extend);
  // The area's wrap width from the box width and the paddings.
  [[nodiscard]] float current_wrap_width() const;
};

// 1 when focused or when the text is not empty (where a floating placeholder rests), else 0.
[[nodiscard]] float float_target(bool focused, const EditorState& editor);

} // namespace tavok_widget_text_input
