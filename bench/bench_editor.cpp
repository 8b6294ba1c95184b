// Editor core: edits and index conversions on large buffers, typing with undo.

#include "tavok_widget_text_editor_core/buffer.h"
#include "tavok_widget_text_editor_core/ops.h"
#include "tavok_widget_text_editor_core/undo.h"

#include <benchmark/benchmark.h>

#include <random>
#include <string>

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

} // namespace

BENCHMARK_CAPTURE(insert_delete, 1mb, 1 << 20)->Name("editor/insert_1mb");
BENCHMARK_CAPTURE(insert_delete, 10mb, 10 << 20)->Name("editor/insert_10mb");
BENCHMARK_CAPTURE(offset_to_pos, 1mb, 1 << 20)->Name("editor/offset_to_pos_1mb");
BENCHMARK_CAPTURE(offset_to_pos, 10mb, 10 << 20)->Name("editor/offset_to_pos_10mb");
BENCHMARK(type_1000)->Name("editor/type_1000");
