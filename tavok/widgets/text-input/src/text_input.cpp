/*
 * Keeps the state of a text field, either single-line, masked or multiline, around an editor. Key,
 * IME and pointer events are routed into that editor. Painting and layout read the editor's text
 * and caret through a cached line geometry. The box width is held in an atomic float cell that the
 * painter fills. Metrics sit behind a spin lock, so a paint on another thread can exchange them
 * without tearing a struct. Pointer hit tests reuse the same scroll that drawing used, so a click
 * lands on the character drawn under it.
 */
#include "tavok_widget_text_input/text_input.h"

#include "tavok_widget_text_input/insets.h"

#include <algorithm>
#include <bit>
#include <cmath>
#include <immintrin.h>
#include <limits>

namespace tavok_widget_text_input {

namespace ed = tavok_widget_text_editor;
namespace core = tavok_widget_text_editor_core;
using namespace text_input_event;

// The float is kept as its bit pattern in an atomic 32-bit word, so one thread can read it while
// another writes it without a lock. The relaxed order gives no ordering with any other data.
float F32Cell::get() const {
  return std::bit_cast<float>(m_bits.load(std::memory_order_relaxed));
}

void F32Cell::set(float v) {
  m_bits.store(std::bit_cast<std::uint32_t>(v), std::memory_order_relaxed);
}

namespace {

struct SpinGuard {
  explicit SpinGuard(std::atomic_flag& f) : flag(f) {
    // The acquire on taking the flag pairs with the release in the destructor, so whatever the
    // last holder wrote is visible to the next one. The lock is not re-entrant: a thread that
    // takes it twice spins forever.
    while (flag.test_and_set(std::memory_order_acquire))
      _mm_pause();
  }
  ~SpinGuard() { flag.clear(std::memory_order_release); }
  std::atomic_flag& flag;
};

// Only single_line differs between the field kinds; every other editor option is the same for all
// of them.
ed::EditorOptions editor_options(bool single_line) {
  ed::EditorOptions o;
  o.comment_prefix = "//";
  o.indent_width = 2;
  o.page_lines = 12;
  o.use_spaces = true;
  o.single_line = single_line;
  o.auto_pairs = true;
  return o;
}

} // namespace

Metricas MetricsCell::snapshot() const {
  SpinGuard lock(m_lock);
  return m_m;
}

void MetricsCell::assign(const Metricas& m) {
  // The struct is replaced only when some field differs, so assigning equal metrics leaves the
  // stored copy untouched.
  SpinGuard lock(m_lock);
  // Floats compare as floats, so a NaN always counts as a change.
  const bool same = m_m.tamano == m.tamano && m_m.alto_linea == m.alto_linea &&
                    m_m.pad_izq == m.pad_izq && m_m.pad_der == m.pad_der &&
                    m_m.pad_sup == m.pad_sup && m_m.familia == m.familia;
  if (!same)
    m_m = m;
}

TextInputState::TextInputState() : editor(EditorState::with_options(editor_options(true))) {}

TextInputState TextInputState::with_mask() {
  TextInputState s;
  s.masked = true;
  return s;
}

// The editor built by the default constructor is replaced, so the multiline field gets an editor
// without the single-line option.
TextInputState TextInputState::multiline() {
  TextInputState s;
  s.editor = EditorState::with_options(editor_options(false));
  return s;
}

void TextInputState::push_str(std::string_view s) {
  // The whole text is rebuilt and handed to set_text instead of being inserted at the caret.
  editor.set_text(editor.text() + std::string(s));
}

std::optional<std::string> TextInputState::pop() {
  std::string text = editor.text();
  if (text.empty())
    return std::nullopt;
  std::size_t i = text.size() - 1;
  // The loop steps back over UTF-8 continuation bytes (10xxxxxx) to a lead byte, so a whole code
  // point is removed. For "aé" (61 C3 A9), i moves from 2 to 1: "é" is returned and "a" is kept.
  while (i > 0 && (static_cast<unsigned char>(text[i]) & 0xC0) == 0x80)
    --i;
  std::string last = text.substr(i);
  text.erase(i);
  editor.set_text(text);
  return last;
}

void TextInputState::insertar(std::string_view s) {
  if (!s.empty())
    editor.replace_selection(s);
}

bool TextInputState::borrar_seleccion() {
  const auto [start, end] = editor.cursor().selection_range(editor.buffer());
  // With no selection nothing is replaced and false is returned, so the caller can tell a real
  // deletion from a no-op.
  if (start == end)
    return false;
  editor.replace_selection("");
  return true;
}

namespace {

// Ctrl+C or Ctrl+X (Meta too), the keys that hand the selection to the clipboard.
bool copies_or_cuts(const tavok_entrada::KeyEvent& event) {
  const auto* key = std::get_if<std::string>(&event.key);
  // Only one-character string keys count, so named keys and key releases always reach the editor.
  if (key == nullptr || key->size() != 1 || !(event.modifiers.ctrl || event.modifiers.meta) ||
      event.state == tavok_entrada::KeyState::Released)
    return false;
  const char c = (*key)[0];
  return c == 'c' || c == 'C' || c == 'x' || c == 'X';
}

} // namespace

bool TextInputState::apply_key(const tavok_entrada::KeyEvent& event) {
  // A masked field offers neither copy nor cut: its text never reaches a clipboard.
  if (masked && copies_or_cuts(event))
    return false;
  return editor.apply_key(event) != ed::kNotHandled;
}

bool TextInputState::apply_ime(const tavok_entrada::ImeEvent& event) {
  return editor.apply_ime_event(event) != ed::kNotHandled;
}

bool TextInputState::apply_key_with_clipboard(const tavok_entrada::KeyEvent& event,
                                              Clipboard& clipboard) {
  if (masked && copies_or_cuts(event))
    return false;
  return editor.apply_key_with_clipboard(event, clipboard) != ed::kNotHandled;
}

std::string TextInputState::display_text() const {
  std::string text = editor.text();
  if (!masked)
    return text;
  std::string bullets;
  // There is one bullet per code point of the real text, so caret and selection columns stay valid
  // in the masked text.
  for (std::size_t i = count_chars(text); i > 0; --i)
    bullets += "\u2022";
  return bullets;
}

LineGeometry& TextInputState::geometry(std::string_view display) const {
  // The geometry is built lazily and rebuilt only when the displayed text changes. The returned
  // reference stays valid until a call with a different text replaces the cache.
  if (!geometry_cache)
    geometry_cache = std::make_shared<LineGeometry>(std::string(display));
  else if (geometry_cache->text() != display)
    geometry_cache = std::make_shared<LineGeometry>(std::string(display), *geometry_cache);
  return *geometry_cache;
}

float TextInputState::scroll_x(std::string_view display) const {
  LineGeometry& g = geometry(display);
  const SegmentScroll s = g.scroll(editor.cursor().caret.col, ancho_caja->get());
  // The x of the scroll segment's first column, plus the scroll inside that segment, gives the
  // scroll from the text's start.
  return static_cast<float>(g.x_of(g.col_of(s.origin), 0) + s.scroll);
}

ShownText TextInputState::shown_text(std::string_view display, bool focused) const {
  // Past the scroll, at least this much of the text is laid out, so that a box that grew
  // since the width was reported still shows text to its end.
  constexpr double kShownAtLeast = 2048;
  LineGeometry& g = geometry(display);
  const float box = ancho_caja->get();
  // A caret column past the end of the displayed text is clamped to the last boundary.
  const std::size_t caret = std::min(editor.cursor().caret.col, g.chars());
  const SegmentScroll s = focused ? g.scroll(caret, box) : SegmentScroll{};
  // Only the run of segments that covers the visible span, from the scroll to at least 2048 px
  // past it, is sliced out and laid out. This keeps long texts cheap to draw.
  const SegmentRun run =
      g.cover(s.origin, s.scroll, s.scroll + std::max<double>(box, kShownAtLeast));
  ShownText out;
  const std::size_t from = g.byte_of_segment(run.first);
  out.text = display.substr(from, g.byte_of_segment(run.end) - from);
  out.offset = static_cast<float>(run.x - s.scroll);
  // Columns outside the laid-out run map to plus or minus infinity, and the painter clamps those
  // to the box's edges.
  const auto at = [&](std::size_t col) {
    constexpr float kFar = std::numeric_limits<float>::infinity();
    if (col < g.col_of(run.first))
      return -kFar;
    if (col > g.col_of(run.end))
      return kFar;
    return static_cast<float>(run.x + g.x_of(col, run.first) - s.scroll);
  };
  if (focused) {
    out.caret = at(caret);
    const auto [start, end] = editor.cursor().selection_range(editor.buffer());
    out.sel_start = at(start);
    out.sel_end = at(end);
  }
  return out;
}

std::size_t TextInputState::col_at_x(float x) const {
  LineGeometry& g = geometry(display_text());
  // An unfocused field is drawn unscrolled, so hits on it use no scroll. Every other drawn state
  // uses the caret's scroll, as painting does.
  const SegmentScroll s = drawn == Drawn::Unfocused
                              ? SegmentScroll{}
                              : g.scroll(editor.cursor().caret.col, ancho_caja->get());
  return g.nearest_col(static_cast<double>(x + s.scroll - text_left(drawn == Drawn::Focused)),
                       s.origin);
}

void TextInputState::pointer_click(float x) {
  pointer_click_at(x, std::chrono::steady_clock::now());
}

void TextInputState::pointer_click_at(float x, TimePoint when) {
  editor.register_click_at(0, col_at_x(x), when);
}

void TextInputState::pointer_drag(float x) {
  editor.extend_selection_to(0, col_at_x(x));
}

bool TextInputState::handle(TextInputEvent event, Clipboard& clipboard) {
  return handle_at(std::move(event), clipboard, std::chrono::steady_clock::now());
}

bool TextInputState::handle_at(TextInputEvent event, Clipboard& clipboard, TimePoint when) {
  if (auto* k = std::get_if<Key>(&event))
    return apply_key_with_clipboard(k->key, clipboard);
  if (auto* i = std::get_if<Ime>(&event))
    return apply_ime(i->ime);
  if (auto* c = std::get_if<Click>(&event)) {
    dragging = false;
    drag_pos.first = c->x;
    pointer_click_at(c->x, when);
    return true;
  }
  // On a drag's first event, the caret is set at the press point and the pointer x is recorded.
  // After that, each dx is added to the recorded x, and the selection is extended to the
  // accumulated position.
  if (auto* d = std::get_if<Drag>(&event)) {
    if (!dragging) {
      const std::size_t col = col_at_x(d->x);
      editor.set_caret_at(0, col);
      drag_pos.first = d->x;
      dragging = true;
    }
    drag_pos.first += d->dx;
    pointer_drag(drag_pos.first);
    return true;
  }
  if (std::holds_alternative<DragEnd>(event)) {
    dragging = false;
    // Ending a drag only clears the flag. Since the text does not change, it reports the event as
    // not handled.
    return false;
  }
  return false; // RightClick: the application opens its own menu
}

float float_target(bool focused, const EditorState& editor) {
  // The label's target is 1 (floated) when the field is focused or holds text, and 0 when it is
  // empty and unfocused.
  return focused || !editor.is_empty() ? 1.0f : 0.0f;
}

} // namespace tavok_widget_text_input
