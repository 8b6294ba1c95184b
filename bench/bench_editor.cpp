// Editor core: edits and index conversions on large buffers, typing with undo.
// field/: keys into a single-line field holding a 320,000-character paste, with a space every
// 15 characters or none, at its start, in its middle and at its end, each followed by the next
// frame of a real runtime on a hidden window (view, mount, layout, paint, rasterisation,
// present), with the heap the keys added and the heap and resident set after 50 keys and
// after the field is emptied; and the paste itself, and Home and End right after it, each with
// its frame.

#include "tavok_widget_text_editor/state.h"
#include "tavok_widget_text_editor/view.h"
#include "tavok_widget_text_editor_core/buffer.h"
#include "tavok_widget_text_editor_core/highlight.h"
#include "tavok_widget_text_editor_core/ops.h"
#include "tavok_widget_text_editor_core/sintaxis.h"
#include "tavok_widget_text_editor_core/undo.h"
#include "tavok_widget_text_input/text_input.h"
#include "tavok_widget_text_input/view.h"

#include "eventloop/graphics_testing.h"
#include "eventloop/window_runtime.h"
#include "hidden_window.h"

#include <benchmark/benchmark.h>

#include <malloc.h>

#include <fstream>
#include <random>
#include <string>
#include <utility>
#include <variant>

namespace {

using namespace tavok_widget_text_editor_core;

// Source-like text of about `bytes` bytes: lines of 20 to 100 characters.
std::string sample_text(std::size_t bytes) {
  std::mt19937 rng(3);
  std::string out;
  out.reserve(bytes + 128);
  while (out.size() < bytes) {
    const std::size_t len = 20 + rng() % 80;
    for (std::size_t i = 0; i < len; ++i)
      out += static_cast<char>(i % 7 == 6 ? ' ' : 'a' + rng() % 26);
    out += '\n';
  }
  return out;
}

const Buffer& big_buffer(std::size_t bytes) {
  static const Buffer one = Buffer::from_str(sample_text(1 << 20));
  static const Buffer ten = Buffer::from_str(sample_text(10 << 20));
  return bytes > (1 << 20) ? ten : one;
}

// One random insertion and one random deletion per iteration (the text keeps its size).
void insert_delete(benchmark::State& state, std::size_t bytes) {
  Buffer b = big_buffer(bytes);
  std::mt19937 rng(5);
  for (auto _ : state) {
    const std::size_t at = rng() % b.len_chars();
    b.insert(at, "xy");
    b.remove(at, at + 2);
  }
  state.SetItemsProcessed(state.iterations() * 2);
}

void offset_to_pos(benchmark::State& state, std::size_t bytes) {
  const Buffer& b = big_buffer(bytes);
  std::mt19937 rng(5);
  for (auto _ : state) {
    const Pos p = b.offset_to_pos(rng() % b.len_chars());
    benchmark::DoNotOptimize(b.pos_to_offset(p));
  }
  state.SetItemsProcessed(state.iterations() * 2);
}

// 1,000 characters typed one by one in the middle of a 1 MB buffer, each recorded for undo.
void type_1000(benchmark::State& state) {
  for (auto _ : state) {
    state.PauseTiming();
    Buffer b = big_buffer(1 << 20);
    Cursor c;
    c.set_caret(b, b.len_lines() / 2, 3);
    UndoStack undo;
    state.ResumeTiming();
    for (int i = 0; i < 1000; ++i)
      undo.push_coalesce(replace_selection(b, c, i % 40 == 39 ? "\n" : "k"), Coalesce::Yes);
    benchmark::DoNotOptimize(b.len_chars());
  }
  state.SetItemsProcessed(state.iterations() * 1000);
}

// About `lines` lines of Rust: functions with strings, comments, calls and loops, grouped
// as methods of `impl` blocks of 50 (Grouping::Impls) or all at the top level (Flat).
enum class Grouping { Impls, Flat };
std::string rust_source(std::size_t lines, Grouping grouping) {
  std::string out;
  std::size_t n = 0;
  const bool impls = grouping == Grouping::Impls;
  const std::string indent = impls ? "    " : "";
  for (std::size_t f = 0; n < lines; ++f) {
    const std::string id = std::to_string(f);
    if (impls && f % 50 == 0)
      out += "pub struct Block" + id + ";\n\nimpl Block" + id + " {\n";
    out += indent + "/// Sums the items of block " + id + ".\n";
    out += indent + "pub fn block_" + id + "(items: &[u64], name: &str) -> Option<u64> {\n";
    out += indent + "    let mut total: u64 = 0; // running sum\n";
    out += indent + "    for (i, x) in items.iter().enumerate() {\n";
    out += indent +
           "        if i % 3 == 0 { total += x * 2; } else { total += helper(*x, \"k\\n\"); }\n";
    out += indent + "    }\n";
    out += indent + "    println!(\"{} {}\", name, total);\n";
    out += indent + "    Some(total)\n";
    out += indent + "}\n\n";
    n += 10;
    if (impls && f % 50 == 49) {
      out += "}\n\n";
      n += 5;
    }
  }
  if (impls)
    out += "}\n";
  return out;
}

// About `lines` lines of Python: top-level functions with a docstring, a loop, a condition,
// strings and comments.
std::string python_source(std::size_t lines) {
  std::string out;
  for (std::size_t f = 0, n = 0; n < lines; ++f, n += 10) {
    const std::string id = std::to_string(f);
    out += "def block_" + id + "(items, name):\n";
    out += "    \"\"\"Sums the items of block " + id + ".\"\"\"\n";
    out += "    total = 0  # running sum\n";
    out += "    for i, x in enumerate(items):\n";
    out += "        if i % 3 == 0:\n";
    out += "            total += x * 2\n";
    out += "        else:\n";
    out += "            total += helper(x, 'k\\n')\n";
    out += "    print(f\"{name} {total}\")\n";
    out += "    return total\n\n\n";
  }
  return out;
}

const std::string& rust_100k(Grouping grouping) {
  static const std::string impls = rust_source(100'000, Grouping::Impls);
  static const std::string flat = rust_source(100'000, Grouping::Flat);
  return grouping == Grouping::Impls ? impls : flat;
}

// Highlight after a one-character edit in the middle of a 100k-line file, re-parsing the
// document's edited tree. The text copy out of the buffer is not timed.
void rust_incremental(benchmark::State& state, Grouping grouping) {
  Buffer b = Buffer::from_str(rust_100k(grouping));
  const Highlighter h(Language::Rust);
  TreeCache tree;
  (void)h.highlight(b.text(), tree);
  const std::size_t at = b.pos_to_offset(b.len_lines() / 2 + 2, 20);
  bool inserted = false;
  for (auto _ : state) {
    state.PauseTiming();
    const InputEdit edit = inserted ? input_edit(b, at, "x", "") : input_edit(b, at, "", "x");
    if (inserted)
      b.remove(at, at + 1);
    else
      b.insert(at, "x");
    inserted = !inserted;
    const std::string text = b.text();
    state.ResumeTiming();
    tree.apply_pending_edits(std::span(&edit, 1));
    benchmark::DoNotOptimize(h.highlight(text, tree).size());
  }
}

void rust_cold(benchmark::State& state) {
  const Highlighter h(Language::Rust);
  for (auto _ : state)
    benchmark::DoNotOptimize(h.highlight(rust_100k(Grouping::Impls)));
}

// The table-driven lexer over 1 MB of C-like text.
void table_mb(benchmark::State& state) {
  std::string text;
  for (std::size_t f = 0; text.size() < (1 << 20); ++f) {
    text += "#include <stdio.h>\n/* block " + std::to_string(f) + " */\n";
    text += "static int sum_" + std::to_string(f) + "(const int* xs, size_t n) {\n";
    text +=
        "  int total = 0; // running\n  for (size_t i = 0; i < n; ++i) total += xs[i] * 0x1F;\n";
    text += "  printf(\"%d\\n\", total);\n  return total;\n}\n";
  }
  for (auto _ : state)
    benchmark::DoNotOptimize(sintaxis::tokenizar(text, sintaxis::C));
  state.SetBytesProcessed(state.iterations() * static_cast<std::int64_t>(text.size()));
}

// About `bytes` of C: functions with block and line comments, strings, numbers and
// directives, as a lexer sees a large source file.
std::string c_source(std::size_t bytes) {
  std::string text;
  for (std::size_t f = 0; text.size() < bytes; ++f) {
    const std::string id = std::to_string(f);
    text += "#include <stdio.h>\n/* block " + id + "\n   spans two lines */\n";
    text += "static int sum_" + id + "(const int* xs, size_t n) {\n";
    text +=
        "  int total = 0; // running\n  for (size_t i = 0; i < n; ++i) total += xs[i] * 0x1F;\n";
    text += "  printf(\"%d\\n\", total);\n  return total;\n}\n";
  }
  return text;
}

tavok_entrada::KeyEvent typed(const char* text) {
  tavok_entrada::KeyEvent key;
  key.key = std::string(text);
  key.text = text;
  return key;
}

// Bytes the heap holds now (in use, not counting free blocks).
std::size_t heap_in_use() {
  return mallinfo2().uordblks;
}

// One key typed in the middle of a large document, then its spans: the user's path, from
// the key to the spans the view reads (the text copy for the highlighter included).
void key_then_spans(benchmark::State& state, const std::string& text, Language language,
                    std::size_t line) {
  namespace ed = tavok_widget_text_editor;
  ed::EditorState editor;
  editor.set_text(text);
  benchmark::DoNotOptimize(editor.highlighted_spans(language).size());
  editor.set_caret_at(line, 4);
  const tavok_entrada::KeyEvent key = typed("k");
  for (auto _ : state) {
    editor.apply_key(key);
    benchmark::DoNotOptimize(editor.highlighted_spans(language).size());
  }
}

void rust_flat_key(benchmark::State& state) {
  key_then_spans(state, rust_100k(Grouping::Flat), Language::Rust, 50'002);
}

void python_flat_key(benchmark::State& state) {
  static const std::string text = python_source(100'000);
  key_then_spans(state, text, Language::Python, 50'002);
}

// The first key in each of many places of a long flat file: what a key costs where nothing
// was typed before.
void rust_flat_first_key(benchmark::State& state) {
  namespace ed = tavok_widget_text_editor;
  ed::EditorState editor;
  editor.set_text(rust_100k(Grouping::Flat));
  benchmark::DoNotOptimize(editor.highlighted_spans(Language::Rust).size());
  const tavok_entrada::KeyEvent key = typed("k");
  std::size_t line = 2;
  for (auto _ : state) {
    state.PauseTiming();
    line = (line + 7'010) % 99'000;
    editor.set_caret_at(line, 4);
    state.ResumeTiming();
    editor.apply_key(key);
    benchmark::DoNotOptimize(editor.highlighted_spans(Language::Rust).size());
  }
}

void c_10mb_key(benchmark::State& state) {
  static const std::string text = c_source(10 << 20);
  key_then_spans(state, text, Language::C, 150'003);
  // What the spans of the whole file hold on the heap.
  const std::size_t before = heap_in_use();
  {
    const SpanLines spans = Highlighter(Language::C).highlight(text);
    state.counters["spans_MB"] = static_cast<double>(heap_in_use() - before) / (1 << 20);
    state.counters["lines"] = static_cast<double>(spans.size());
  }
}

// A layout of a 100k-line document after fold-all, each after one key typed on a header line.
void layout_all_folded(benchmark::State& state) {
  namespace ed = tavok_widget_text_editor;
  ed::EditorState editor;
  editor.set_text(rust_100k(Grouping::Flat));
  editor.plegar_todo();
  std::size_t header = 50'000;
  while (!editor.esta_plegado(header))
    ++header;
  editor.set_caret_at(header, 3);
  const tavok_entrada::KeyEvent key = typed("k");
  const ed::EditorMetrics metrics;
  for (auto _ : state) {
    editor.apply_key(key);
    benchmark::DoNotOptimize(editor.disposicion(metrics).filas());
  }
  state.counters["folds"] = static_cast<double>(editor.plegados().size());
}

// The column under the pointer in a single-line field of 50,000 characters, at varying x
// (as a drag sends them).
void col_at_x_50k(benchmark::State& state) {
  tavok_widget_text_input::TextInputState field;
  std::string text;
  std::mt19937 rng(11);
  while (text.size() < 50'000)
    text += static_cast<char>(text.size() % 9 == 8 ? ' ' : 'a' + rng() % 26);
  field.set_text(text);
  field.fijar_ancho_caja(400);
  field.editor.set_caret_at(0, 25'000);
  float x = 0;
  std::size_t sum = 0;
  for (auto _ : state) {
    x = x > 400 ? 0 : x + 3.7f;
    sum += field.col_at_x(x);
  }
  benchmark::DoNotOptimize(sum);
}

// ------------------------------------------------------------------ a long field, frame by frame

namespace tc = tavok_compositor;
namespace ti = tavok_widget_text_input;

MemClipboard& field_clipboard() {
  static MemClipboard clipboard;
  return clipboard;
}

// Puts the field's caret at a column, as a click there would.
struct PlaceCaret {
  std::size_t col = 0;
};
using FieldMsg = std::variant<ti::TextInputEvent, PlaceCaret>;

// A side panel with the field and a list row that shows the field's text on one line, as
// the simulator's concept list shows a name while it is being typed.
struct LongFieldApp : hidden_window::UnusedHooks<FieldMsg> {
  using Msg = FieldMsg;
  struct Model {
    ti::TextInputState field;
  };
  using V = tc::View<Msg>;

  static Model init(const tavok_ui::Handle<Msg>&) { return {}; }
  static Model update(Model m, Msg msg, const tavok_ui::Handle<Msg>&) {
    if (auto* place = std::get_if<PlaceCaret>(&msg))
      m.field.editor.set_caret_at(0, place->col);
    else
      (void)m.field.handle(std::get<ti::TextInputEvent>(std::move(msg)), field_clipboard());
    return m;
  }
  static V view(const Model& m) {
    std::vector<V> panel;
    panel.push_back(V{}.row()
                        .size(tc::pct(100), tc::pt(20))
                        .padding(0, 6, 0, 8)
                        .align_items(tc::AlignItems::Center)
                        .text_aligned("\xc2\xb7  " + m.field.text(), 12, tc::Color{1, 1, 1, 1}, 0)
                        .text_max_lines(1, true)
                        .text_break_anywhere());
    panel.push_back(ti::text_input_view_full<Msg>(m.field, "nombre", true, ti::TextInputPalette{},
                                                  [](ti::TextInputEvent e) { return Msg{e}; }));
    std::vector<V> columns;
    columns.push_back(V{}.flex_grow(1));
    columns.push_back(V{}.column()
                          .size(tc::pt(240), tc::pct(100))
                          .padding(14)
                          .gap(6)
                          .fill(tc::Color{0.12f, 0.12f, 0.14f, 1})
                          .clip_children()
                          .children(std::move(panel)));
    return V{}.row().size(tc::pct(100), tc::pct(100)).children(std::move(columns));
  }
  static std::string title() { return "campo"; }
  static tavok_ui::LogicalSize initial_size() { return {1120, 720}; }
};

tavok_entrada::KeyEvent ctrl_key(const char* key) {
  tavok_entrada::KeyEvent e = typed(key);
  e.modifiers.ctrl = true;
  e.text.reset();
  return e;
}

tavok_entrada::KeyEvent named_key(tavok_entrada::NamedKey key) {
  tavok_entrada::KeyEvent e;
  e.key = key;
  return e;
}

// The heap in use and the resident set, in MB, as counters named after `when`.
void count_memory(benchmark::State& state, const std::string& when) {
  std::ifstream statm("/proc/self/statm");
  std::size_t pages = 0, resident = 0;
  statm >> pages >> resident;
  state.counters["heap_MB_" + when] = static_cast<double>(heap_in_use()) / (1 << 20);
  state.counters["rss_MB_" + when] =
      static_cast<double>(resident) * static_cast<double>(sysconf(_SC_PAGESIZE)) / (1 << 20);
}

// The name pasted into the field: 320,000 characters, with a space every 15 or none (one
// cluster after another, as a pasted identifier or a line of base64 is).
enum class Spacing { Spaced, Solid };
constexpr std::size_t kLongName = 320'000;

std::string long_name(Spacing spacing) {
  const std::string word = spacing == Spacing::Spaced ? "concepto largo " : "conceptoLargo7_";
  std::string line;
  while (line.size() < kLongName)
    line += word;
  line.resize(kLongName);
  return line;
}

// The field's frames driven by hand: keys and caret moves, each followed by the next frame.
struct FieldDriver {
  tavok_ui::eventloop::PairedRuntime<LongFieldApp>& rt;
  hidden_window::Loop& loop;

  void frame() {
    rt.window_event(loop, 1, tavok_ui::eventloop::ev::RedrawRequested{});
    tavok_ui::eventloop::test_hooks::hal(*rt.state->graphics).device.poll_wait();
  }
  void key(tavok_entrada::KeyEvent k) {
    rt.dispatch_model(loop, ti::TextInputEvent{ti::text_input_event::Key{std::move(k)}});
    frame();
  }
  void place_caret(std::size_t col) {
    rt.dispatch_model(loop, PlaceCaret{col});
    frame();
  }
  // The field emptied, then `name` pasted into it, and the frame after that.
  void paste_into_empty(const std::string& name) {
    empty();
    field_clipboard().set(name);
    key(ctrl_key("v"));
  }
  void empty() {
    key(ctrl_key("a"));
    key(named_key(tavok_entrada::NamedKey::Backspace));
  }
};

template <class Body> void with_field(benchmark::State& state, Body&& body) {
  hidden_window::with_runtime<LongFieldApp>(state, [&](auto& rt, hidden_window::Loop& loop) {
    FieldDriver field{rt, loop};
    for (int i = 0; i < 3; ++i)
      field.frame();
    body(field);
  });
}

enum class Place { Start, Middle, End };

// Each iteration: one key typed at the start, in the middle or at the end of a
// 320,000-character line, then the next frame. The heap and resident set are counted before
// the paste, after the keys and after the field is emptied: the keys must not add to them.
void key_into_long_field(benchmark::State& state, Spacing spacing, Place place) {
  with_field(state, [&](FieldDriver& field) {
    count_memory(state, "before");
    field.paste_into_empty(long_name(spacing));
    field.frame(); // the box width the first frame reported
    switch (place) {
    case Place::Start:
      field.key(named_key(tavok_entrada::NamedKey::Home));
      break;
    case Place::Middle:
      field.place_caret(kLongName / 2);
      break;
    case Place::End:
      break;
    }
    const auto heap_at_first_key = static_cast<double>(heap_in_use());
    for (auto _ : state)
      field.key(typed("k"));
    state.counters["heap_KB_per_key"] = (static_cast<double>(heap_in_use()) - heap_at_first_key) /
                                        1024 / static_cast<double>(state.iterations());
    count_memory(state, "after_keys");
    field.empty();
    field.frame();
    count_memory(state, "emptied");
  });
}

// What a move or a paste costs right after a paste: each iteration empties the field and
// pastes the line (for Paste, only puts it on the clipboard), then presses Home (for
// EndAfterHome) untimed, then times the step's key and its frame.
enum class Step { Paste, Home, EndAfterHome };

void step_after_paste(benchmark::State& state, Spacing spacing, Step step) {
  using tavok_entrada::NamedKey;
  with_field(state, [&](FieldDriver& field) {
    const std::string name = long_name(spacing);
    for (auto _ : state) {
      state.PauseTiming();
      if (step == Step::Paste) {
        field.empty();
        field_clipboard().set(name);
      } else {
        field.paste_into_empty(name);
      }
      if (step == Step::EndAfterHome)
        field.key(named_key(NamedKey::Home));
      state.ResumeTiming();
      switch (step) {
      case Step::Paste:
        field.key(ctrl_key("v"));
        break;
      case Step::Home:
        field.key(named_key(NamedKey::Home));
        break;
      case Step::EndAfterHome:
        field.key(named_key(NamedKey::End));
        break;
      }
    }
  });
}

// Every place of a key and every step after a paste, in both kinds of text, one run: the
// ratios between them are what the field promises.
const bool kFieldBenchmarks = [] {
  const std::pair<Spacing, std::string> spacings[] = {{Spacing::Spaced, "spaced"},
                                                      {Spacing::Solid, "solid"}};
  const std::pair<Place, std::string> places[] = {
      {Place::Start, "start"}, {Place::Middle, "middle"}, {Place::End, "end"}};
  const std::pair<Step, std::string> steps[] = {{Step::Paste, "paste_320k_next_frame"},
                                                {Step::Home, "home_after_paste"},
                                                {Step::EndAfterHome, "end_after_paste_and_home"}};
  for (const auto& [spacing, spaced] : spacings)
    for (const auto& [place, where] : places)
      benchmark::RegisterBenchmark(("field/key_320k_next_frame/" + spaced + "/" + where).c_str(),
                                   key_into_long_field, spacing, place)
          ->Unit(benchmark::kMillisecond)
          ->Iterations(50);
  for (const auto& [spacing, spaced] : spacings)
    for (const auto& [step, what] : steps)
      benchmark::RegisterBenchmark(("field/" + what + "/" + spaced).c_str(), step_after_paste,
                                   spacing, step)
          ->Unit(benchmark::kMillisecond)
          ->Iterations(5);
  return true;
}();

} // namespace

// One screen (60 rows) of a 100k-line document with soft wrap, rebuilt after one typed
// character: the row map, the layout and each row's text and place in the window.
void rows_after_edit(benchmark::State& state) {
  namespace ed = tavok_widget_text_editor;
  std::string text;
  std::mt19937 rng(7);
  for (int l = 0; l < 100000; ++l) {
    const std::size_t len = 20 + rng() % 100;
    for (std::size_t i = 0; i < len; ++i)
      text += static_cast<char>(i % 6 == 5 ? ' ' : 'a' + rng() % 26);
    text += '\n';
  }
  ed::EditorState editor;
  editor.set_text(text);
  editor.set_ajuste(true);
  const ed::EditorMetrics metrics;
  ed::Viewport viewport;
  viewport.ancho_vista = 20 + metrics.char_width * 80;
  viewport.alto_vista = metrics.line_height * 58;
  editor.set_caret_at(50000, 10);
  editor.asegurar_caret_visible(viewport);
  tavok_entrada::KeyEvent key;
  key.key = std::string("k");
  key.text = "k";
  std::size_t chars = 0;
  for (auto _ : state) {
    editor.apply_key(key);
    editor.preparar_ajuste(viewport.ancho_vista, metrics);
    const ed::Disposicion d = editor.disposicion(metrics);
    viewport.desplazamiento = editor.desplazamiento();
    const ed::VisibleRange range = viewport.rango_visible(d);
    const ed::Ventana window{&d, range.first, range.end - range.first};
    for (std::size_t r = 0; r < window.cantidad; ++r) {
      const ed::RowDescription row = window.fila_de(r);
      chars += ed::texto_de_fila(editor.buffer().line(row.line), row).size();
    }
    benchmark::DoNotOptimize(window.ubicar(editor.cursor().caret.line, editor.cursor().caret.col));
  }
  benchmark::DoNotOptimize(chars);
}

BENCHMARK_CAPTURE(rust_incremental, impls, Grouping::Impls)
    ->Name("highlight/rust_incremental")
    ->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(rust_incremental, flat, Grouping::Flat)
    ->Name("highlight/rust_incremental_flat")
    ->Unit(benchmark::kMillisecond);
BENCHMARK(rust_flat_key)->Name("highlight/rust_flat_key")->Unit(benchmark::kMillisecond);
BENCHMARK(python_flat_key)->Name("highlight/python_flat_key")->Unit(benchmark::kMillisecond);
BENCHMARK(rust_flat_first_key)
    ->Name("highlight/rust_flat_first_key")
    ->Unit(benchmark::kMillisecond)
    ->Iterations(12);
BENCHMARK(c_10mb_key)->Name("highlight/c_10mb_key")->Unit(benchmark::kMillisecond);
BENCHMARK(layout_all_folded)->Name("fold/layout_all_folded_100k")->Unit(benchmark::kMillisecond);
BENCHMARK(col_at_x_50k)->Name("input/col_at_x_50k")->Unit(benchmark::kMillisecond);
BENCHMARK(rust_cold)->Name("highlight/rust_cold")->Unit(benchmark::kMillisecond);
BENCHMARK(table_mb)->Name("lexer/table_mb")->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(insert_delete, 1mb, 1 << 20)->Name("editor/insert_1mb");
BENCHMARK_CAPTURE(insert_delete, 10mb, 10 << 20)->Name("editor/insert_10mb");
BENCHMARK_CAPTURE(offset_to_pos, 1mb, 1 << 20)->Name("editor/offset_to_pos_1mb");
BENCHMARK_CAPTURE(offset_to_pos, 10mb, 10 << 20)->Name("editor/offset_to_pos_10mb");
BENCHMARK(type_1000)->Name("editor/type_1000");
BENCHMARK(rows_after_edit)->Name("editor/rows_after_edit")->Unit(benchmark::kMillisecond);
