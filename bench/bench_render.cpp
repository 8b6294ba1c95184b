// Rendering benchmarks: scene fingerprints, Cairo replay of a simulator-like frame, its
// upload, the GPU triangle batch and the typesetter's layout cache.
#include <benchmark/benchmark.h>

#include <optional>
#include <string>

#include "platform/gpu/gpu.h"
#include "platform/vector/cairo_rasterizer.h"
#include "tavok_raster/gpu.h"
#include "tavok_raster/huella.h"
#include "tavok_raster/renderer.h"
#include "tavok_text/draw.h"

#include "offscreen_gpu.h"

namespace {

using namespace platform::vector;
namespace g = platform::gpu;

// BM_SimFrame scales this size, e.g. 2x renders into 2240 × 1440.
constexpr std::uint32_t kWidth = 1120, kHeight = 720;

// About what a simulator frame holds: a side panel of cards and controls (200 rounded
// rectangles, a fifth with gradients, some with shadows and borders) and 60 lines of text.
Scene sim_frame(tavok_text::Typesetter& ts) {
  Scene s;
  s.fill(Fill::NonZero, Affine{}, Color{0.09f, 0.1f, 0.12f, 1}, std::nullopt,
         platform::geom::Rect{0, 0, kWidth, kHeight});
  for (int i = 0; i < 200; ++i) {
    // Four columns 88 apart at x = 760 to 1024, rows 14.2 apart; i = 199 lands at y = 8 + 49 ×
    // 14.2 = 703.8.
    double x = 760 + (i % 4) * 88, y = 8 + (i / 4) * 14.2;
    auto rr = platform::geom::RoundedRect::from_rect(
        platform::geom::Rect::from_origin_size(x, y, 80, 12), 4);
    // Of the 200 boxes, 20 get a shadow drawn under them, 40 a gradient fill instead of a solid
    // one, and 67 (every third) a border.
    if (i % 10 == 0)
      s.draw_blurred_rounded_rect(Affine{}, rr.rect, {0, 0, 0, 0.4f}, 4, 3);
    if (i % 5 == 0) {
      auto grad = Gradient::linear({x, y}, {x + 80, y})
                      .with_stops({{0, {0.2f, 0.4f, 0.9f, 1}}, {1, {0.6f, 0.2f, 0.8f, 1}}});
      s.fill(Fill::NonZero, Affine{}, grad, std::nullopt, rr);
    } else {
      s.fill(Fill::NonZero, Affine{}, Color{0.18f, 0.19f, 0.22f, 1}, std::nullopt, rr);
    }
    if (i % 3 == 0)
      s.stroke(Stroke::with_width(1), Affine{}, Color{0.4f, 0.4f, 0.45f, 1}, std::nullopt, rr);
  }
  for (int i = 0; i < 60; ++i) {
    std::string text = "Parámetro " + std::to_string(i) + " · población 2500 · Gini 0.31";
    tavok_text::draw_block(
        s, ts,
        {.text = text, .x = 12, .y = 8 + i * 11.8, .size = 11, .color = {0.9f, 0.9f, 0.92f, 1}});
  }
  return s;
}

// A single typesetter shared by every benchmark in this file, so its layout cache carries over
// from one to the next.
tavok_text::Typesetter& typesetter() {
  static tavok_text::Typesetter ts;
  return ts;
}

// 2000 items on a 100 × 20 grid, alternating stroked rectangles moved by (1,1) and filled rounded
// ones; only the fingerprint is timed.
void BM_Fingerprint2000(benchmark::State& state) {
  Scene s;
  for (int i = 0; i < 2000; ++i) {
    auto r = platform::geom::Rect::from_origin_size(i % 100 * 10.0, i / 100 * 10.0, 8, 8);
    if (i % 2)
      s.fill(Fill::NonZero, Affine{}, Color{1, 0, 0, 1}, std::nullopt,
             platform::geom::RoundedRect::from_rect(r, 2));
    else
      s.stroke(Stroke::with_width(1), Affine::translate(1, 1), Color{0, 0, 1, 1}, std::nullopt, r);
  }
  for (auto _ : state)
    benchmark::DoNotOptimize(tavok_raster::huella::huella_escena(s));
}
BENCHMARK(BM_Fingerprint2000)->Name("scene/fingerprint_2000")->Unit(benchmark::kMicrosecond);

// The offscreen context and a renderer on it; none (the benchmark skipped) without either.
struct RendererSetUp {
  const tavok_hal::Hal* hal;
  std::expected<tavok_raster::Renderer, tavok_raster::RasterError> renderer;
};
// Marks the benchmark skipped and returns nullopt when either the context or the renderer is
// missing; callers then just return.
std::optional<RendererSetUp> renderer_or_skip(benchmark::State& state) {
  const auto* h = offscreen::hal();
  if (!h) {
    state.SkipWithError("no GPU context");
    return std::nullopt;
  }
  auto renderer = tavok_raster::Renderer::create(*h);
  if (!renderer) {
    state.SkipWithError("no renderer");
    return std::nullopt;
  }
  return RendererSetUp{h, std::move(renderer)};
}

void BM_SimFrame(benchmark::State& state, double scale, std::size_t most_bands) {
  Scene frame = sim_frame(typesetter());
  Scene scaled;
  // The content is the same at any scale: the frame is drawn under a scale transform into a target
  // scaled to match.
  scaled.append(frame, Affine::scale(scale));
  // 0 selects the default constructor, and any other value is passed as the band count.
  CairoRasterizer r = most_bands == 0 ? CairoRasterizer() : CairoRasterizer(most_bands);
  RenderParams p{std::uint32_t(kWidth * scale), std::uint32_t(kHeight * scale), {0, 0, 0, 1}};
  for (auto _ : state)
    benchmark::DoNotOptimize(r.render(scaled, p));
}
// As many bands as the machine allows, and one band on the calling thread alone; in wall
// time, as the bands' work is spread over threads.
BENCHMARK_CAPTURE(BM_SimFrame, 1x, 1.0, 0)
    ->Name("raster/sim_frame")
    ->Unit(benchmark::kMillisecond)
    ->UseRealTime();
BENCHMARK_CAPTURE(BM_SimFrame, 1x_one_band, 1.0, 1)
    ->Name("raster/sim_frame_one_band")
    ->Unit(benchmark::kMillisecond)
    ->UseRealTime();
// The whole raster by the most bands allowed, whatever the machine's cores, to choose their
// number from.
void BM_SimFrameBands(benchmark::State& state) {
  Scene frame = sim_frame(typesetter());
  // state.range(0) runs from 1 to 7, set by DenseRange below.
  CairoRasterizer r(static_cast<std::size_t>(state.range(0)));
  RenderParams p{kWidth, kHeight, {0, 0, 0, 1}};
  for (auto _ : state)
    benchmark::DoNotOptimize(r.render(frame, p));
}
BENCHMARK(BM_SimFrameBands)
    ->Name("raster/sim_frame_bands")
    ->DenseRange(1, 7)
    ->Unit(benchmark::kMillisecond)
    ->UseRealTime();
BENCHMARK_CAPTURE(BM_SimFrame, 2x, 2.0, 0)
    ->Name("raster/sim_frame_2x")
    ->Unit(benchmark::kMillisecond)
    ->UseRealTime();

// Rasterises once, untimed, then times only the upload of that same image and the wait for it.
void BM_Upload(benchmark::State& state) {
  auto set_up = renderer_or_skip(state);
  if (!set_up)
    return;
  const auto* h = set_up->hal;
  auto& renderer = set_up->renderer;
  Scene frame = sim_frame(typesetter());
  CairoRasterizer r;
  auto image = r.render(frame, {kWidth, kHeight, {0, 0, 0, 1}});
  auto tex = offscreen::target(h->device, kWidth, kHeight);
  auto view = tex.create_view();
  for (auto _ : state) {
    renderer->upload(*h, *image, view);
    h->device.poll_wait();
  }
}
BENCHMARK(BM_Upload)->Name("raster/upload")->Unit(benchmark::kMillisecond);

// Replay and upload together: what a presented frame costs the renderer.
void BM_RenderToView(benchmark::State& state) {
  auto set_up = renderer_or_skip(state);
  if (!set_up)
    return;
  const auto* h = set_up->hal;
  auto& renderer = set_up->renderer;
  Scene frame = sim_frame(typesetter());
  auto tex = offscreen::target(h->device, kWidth, kHeight);
  auto view = tex.create_view();
  for (auto _ : state) {
    // The result is kept only so it is not optimised away; a failure is not checked.
    auto ok = renderer->render_to_view(*h, frame, view, kWidth, kHeight, {0, 0, 0, 1});
    benchmark::DoNotOptimize(ok);
    h->device.poll_wait();
  }
}
BENCHMARK(BM_RenderToView)->Name("raster/sim_frame_render_to_view")->Unit(benchmark::kMillisecond);

// The kept picture as frames go by with only a status line changing (the map drawn apart):
// the replay and upload of the boxes that changed, against a whole render_to_view above.
void BM_RenderKeptStatusLine(benchmark::State& state) {
  auto set_up = renderer_or_skip(state);
  if (!set_up)
    return;
  const auto* h = set_up->hal;
  auto& renderer = set_up->renderer;
  const Scene frame = sim_frame(typesetter());
  // Two copies of the frame that differ only in the status line's tick, 1000 or 1001, drawn in
  // turn so that consecutive frames always differ.
  Scene frames[2];
  for (int i = 0; i < 2; ++i) {
    frames[i] = frame;
    tavok_text::draw_block(frames[i], typesetter(),
                           {.text = "tick " + std::to_string(1000 + i) + " · 11.1 ticks/s",
                            .x = 12,
                            .y = 700,
                            .size = 11,
                            .color = {0.9f, 0.9f, 0.92f, 1}});
  }
  auto tex = offscreen::target(h->device, kWidth, kHeight);
  auto view = tex.create_view();
  std::uint64_t pixels = 0, n = 0;
  for (auto _ : state) {
    auto ok = renderer->render_kept(*h, frames[n % 2], view, kWidth, kHeight, {0, 0, 0, 1});
    // The first frame's pixels are left out, and the average below divides by the n - 1 frames
    // counted, e.g. 5 iterations average frames 1 to 4.
    if (ok && n > 0)
      pixels += ok->pixels;
    ++n;
    h->device.poll_wait();
  }
  // The n > 1 guard avoids dividing by zero when at most one frame ran.
  state.counters["pixels_per_frame"] = n > 1 ? double(pixels) / double(n - 1) : 0;
}
BENCHMARK(BM_RenderKeptStatusLine)
    ->Name("raster/sim_frame_render_kept_status_line")
    ->Unit(benchmark::kMillisecond);

// Builds 115,200 triangles untimed, then times only the flush, submit and wait.
void BM_BatchFlush(benchmark::State& state) {
  const auto* h = offscreen::hal();
  if (!h)
    return state.SkipWithError("no GPU context");
  auto pipes = tavok_raster::gpu::pipelines_for(h->device, g::TextureFormat::Rgba8Unorm);
  offscreen::keep(pipes);
  auto tex = offscreen::target(h->device, kWidth, kHeight);
  auto view = tex.create_view();
  for (auto _ : state) {
    state.PauseTiming();
    tavok_raster::gpu::GpuBatch batch(pipes);
    // Reserves the exact byte size: 115,200 triangles × 3 vertices × kTriVertexBytes.
    batch.triangles.reserve(115200 * 3 * tavok_raster::gpu::kTriVertexBytes);
    for (int i = 0; i < 115200; ++i) {
      // 480 triangles per row, 2.3 apart, reach x = 1104, and 240 rows of 3 px fill exactly the
      // 720 px of height.
      float x = float(i % 480) * 2.3f, y = float(i / 480) * 3.0f;
      Color c{float(i % 7) / 7, 0.5f, 0.3f, 1};
      batch.add_tri(x, y, x + 2.3f, y, x, y + 3, c, c, c);
    }
    state.ResumeTiming();
    auto enc = h->device.create_command_encoder();
    tavok_raster::gpu::flush(std::move(batch), h->device, h->queue, enc, view, kWidth, kHeight, {});
    h->queue.submit(enc.finish());
    h->device.poll_wait();
  }
}
BENCHMARK(BM_BatchFlush)->Name("batch/flush_115200")->Unit(benchmark::kMillisecond);

// One identical untimed call first, so every timed call repeats a layout that is already cached.
void BM_CacheHit(benchmark::State& state) {
  auto& ts = typesetter();
  (void)ts.layout("Velocidad de difusión", 13, std::nullopt, 0, 1.2f, false, std::nullopt, 400,
                  false, false, 0, 0);
  for (auto _ : state)
    benchmark::DoNotOptimize(ts.layout("Velocidad de difusión", 13, std::nullopt, 0, 1.2f, false,
                                       std::nullopt, 400, false, false, 0, 0));
}
BENCHMARK(BM_CacheHit)->Name("text/cache_hit");

void BM_CacheMiss(benchmark::State& state) {
  auto& ts = typesetter();
  std::uint64_t n = 0;
  std::string text;
  for (auto _ : state) {
    // The counter makes each text new within the run, and building the string is part of the time.
    text = "Etiqueta " + std::to_string(n++);
    benchmark::DoNotOptimize(
        ts.layout(text, 13, std::nullopt, 0, 1.2f, false, std::nullopt, 400, false, false, 0, 0));
  }
}
BENCHMARK(BM_CacheMiss)->Name("text/cache_miss")->Unit(benchmark::kMicrosecond);

void BM_TextWidth(benchmark::State& state) {
  (void)tavok_text::text_width("Archivo", 14);
  for (auto _ : state)
    benchmark::DoNotOptimize(tavok_text::text_width("Archivo", 14));
}
BENCHMARK(BM_TextWidth)->Name("text/width");

} // namespace

OFFSCREEN_BENCHMARK_MAIN()
