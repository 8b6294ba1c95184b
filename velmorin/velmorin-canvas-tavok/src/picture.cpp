// The plan's picture: 1. shapes in fixed point, binned into bands of rows; 2. coverage at
// four samples a pixel with the top-left rule, blended per sample, averaged; 3. the pool of
// band workers; 4. areas and the choice of path.

#include "velmorin_canvas_tavok/picture.h"

#include <algorithm>
#include <atomic>
#include <cmath>
#include <condition_variable>
#include <cstdlib>
#include <cstring>
#include <functional>
#include <mutex>
#include <string_view>
#include <thread>

#include "depth_merge.h"

namespace velmorin_canvas_tavok {

namespace {

// ---- 1. shapes -------------------------------------------------------------------------

// Vertices are snapped to 1/256 of a pixel, as GL rasterisers snap them.
constexpr std::int64_t kSub = 256;
// The standard 4-sample pattern, y downwards, in 1/256 of a pixel.
constexpr std::int64_t kSampleX[4] = {96, 224, 32, 160};
constexpr std::int64_t kSampleY[4] = {32, 96, 160, 224};
constexpr std::int32_t kBandRows = 16;
// Further than this from the area (in pixels) a vertex would overflow the fixed point.
constexpr double kFarthest = 1 << 22;

// A convex outline of 3 or 4 corners, clockwise on the screen, relative to the area's
// corner, and its colour as quantised straight RGBA.
struct Shape {
  std::int32_t x[4], y[4];
  std::uint8_t corners = 0;
  std::array<std::uint8_t, 4> rgba{};
};

struct Scratch {
  std::vector<Shape> shapes;
  std::vector<std::vector<std::uint32_t>> bands; // indices into shapes, in drawing order
};

std::int64_t floor_div(std::int64_t a, std::int64_t b) {
  return a >= 0 ? a / b : -((-a + b - 1) / b);
}

// Adds the outline (points in node pixels) unless it is degenerate, lies off the area or
// has a vertex too far off; corners that repeat their predecessor are dropped.
void add_shape(Scratch& s, const float (&xs)[4], const float (&ys)[4], const Rgba& colour,
               PictureArea area) {
  Shape shape;
  for (int k = 0; k < 4; ++k) {
    const double fx = double(xs[k]) - area.x, fy = double(ys[k]) - area.y;
    if (!(std::abs(fx) < kFarthest && std::abs(fy) < kFarthest))
      return;
    const auto x = std::int32_t(std::lround(fx * kSub)), y = std::int32_t(std::lround(fy * kSub));
    const int n = shape.corners;
    if (n > 0 && shape.x[n - 1] == x && shape.y[n - 1] == y)
      continue;
    shape.x[n] = x;
    shape.y[n] = y;
    ++shape.corners;
  }
  while (shape.corners > 1 && shape.x[shape.corners - 1] == shape.x[0] &&
         shape.y[shape.corners - 1] == shape.y[0])
    --shape.corners;
  if (shape.corners < 3)
    return;
  std::int64_t area2 = 0;
  for (int k = 0; k < shape.corners; ++k) {
    const int n = (k + 1) % shape.corners;
    area2 += std::int64_t(shape.x[k]) * shape.y[n] - std::int64_t(shape.x[n]) * shape.y[k];
  }
  if (area2 == 0)
    return;
  if (area2 < 0) {
    std::reverse(shape.x, shape.x + shape.corners);
    std::reverse(shape.y, shape.y + shape.corners);
  }
  const auto [min_y, max_y] = std::minmax_element(shape.y, shape.y + shape.corners);
  const auto [min_x, max_x] = std::minmax_element(shape.x, shape.x + shape.corners);
  const std::int64_t last_row = std::int64_t(area.height) - 1;
  const std::int64_t row0 = std::max<std::int64_t>(floor_div(*min_y, kSub), 0);
  const std::int64_t row1 = std::min(floor_div(*max_y, kSub), last_row);
  if (row0 > row1 || floor_div(*max_x, kSub) < 0 || floor_div(*min_x, kSub) >= area.width)
    return;
  shape.rgba = quantize(colour);
  if (shape.rgba[3] == 0)
    return;
  const auto index = std::uint32_t(s.shapes.size());
  s.shapes.push_back(shape);
  for (std::int64_t b = row0 / kBandRows; b <= row1 / kBandRows; ++b)
    s.bands[std::size_t(b)].push_back(index);
}

// ---- 2. coverage and blending ----------------------------------------------------------

// One sample: premultiplied RGBA, red in the low byte.
using Sample = std::uint32_t;

Sample blend(Sample dst, const std::array<std::uint8_t, 4>& src) {
  const std::uint32_t a = src[3];
  if (a == 255)
    return src[0] | (src[1] << 8) | (std::uint32_t(src[2]) << 16) | 0xff000000u;
  const std::uint32_t keep = 255 - a;
  Sample out = 0;
  for (int c = 0; c < 3; ++c) {
    const std::uint32_t d = (dst >> (8 * c)) & 0xff;
    out |= ((src[c] * a + d * keep + 127) / 255) << (8 * c);
  }
  const std::uint32_t da = dst >> 24;
  return out | ((a + (da * keep + 127) / 255) << 24);
}

struct Edge {
  std::int64_t dx, dy, ax, ay, bias;
  // The edge function at a point: positive inside, zero on the edge.
  std::int64_t at(std::int64_t px, std::int64_t py) const { return dx * (py - ay) - dy * (px - ax); }
};

void draw_band(const Scratch& s, std::size_t band, PictureArea area, std::vector<Sample>& samples,
               std::uint8_t* out) {
  const std::int64_t row0 = std::int64_t(band) * kBandRows;
  const std::int64_t rows = std::min<std::int64_t>(kBandRows, std::int64_t(area.height) - row0);
  const std::int64_t w = area.width;
  samples.assign(std::size_t(rows * w * 4), 0);
  for (const std::uint32_t index : s.bands[band]) {
    const Shape& sh = s.shapes[index];
    Edge edges[4];
    std::int64_t min_x = sh.x[0], max_x = sh.x[0], min_y = sh.y[0], max_y = sh.y[0];
    for (int k = 0; k < sh.corners; ++k) {
      const int n = (k + 1) % sh.corners;
      Edge& e = edges[k];
      e.ax = sh.x[k];
      e.ay = sh.y[k];
      e.dx = std::int64_t(sh.x[n]) - sh.x[k];
      e.dy = std::int64_t(sh.y[n]) - sh.y[k];
      // Top-left rule: a sample exactly on a top or left edge is inside, on any other edge
      // outside, so two shapes sharing an edge cover each sample of it once.
      e.bias = (e.dy < 0 || (e.dy == 0 && e.dx > 0)) ? 0 : 1;
      min_x = std::min<std::int64_t>(min_x, sh.x[k]);
      max_x = std::max<std::int64_t>(max_x, sh.x[k]);
      min_y = std::min<std::int64_t>(min_y, sh.y[k]);
      max_y = std::max<std::int64_t>(max_y, sh.y[k]);
    }
    const std::int64_t x0 = std::max<std::int64_t>(floor_div(min_x, kSub), 0);
    const std::int64_t x1 = std::min<std::int64_t>(floor_div(max_x, kSub), w - 1);
    const std::int64_t y0 = std::max(floor_div(min_y, kSub), row0);
    const std::int64_t y1 = std::min(floor_div(max_y, kSub), row0 + rows - 1);
    // The edge functions of each sample at the row's first pixel, stepped along the row.
    for (std::int64_t y = y0; y <= y1; ++y) {
      std::int64_t value[4][4];
      for (int k = 0; k < sh.corners; ++k)
        for (int q = 0; q < 4; ++q)
          value[k][q] = edges[k].at(x0 * kSub + kSampleX[q], y * kSub + kSampleY[q]) - edges[k].bias;
      Sample* px = &samples[std::size_t(((y - row0) * w + x0) * 4)];
      for (std::int64_t x = x0; x <= x1; ++x, px += 4) {
        for (int q = 0; q < 4; ++q) {
          bool inside = true;
          for (int k = 0; k < sh.corners; ++k)
            inside &= value[k][q] >= 0;
          if (inside)
            px[q] = blend(px[q], sh.rgba);
        }
        for (int k = 0; k < sh.corners; ++k) {
          const std::int64_t step = -edges[k].dy * kSub;
          for (int q = 0; q < 4; ++q)
            value[k][q] += step;
        }
      }
    }
  }
  // The resolve: each channel the rounded mean of its four samples.
  for (std::int64_t i = 0; i < rows * w; ++i) {
    const Sample* p = &samples[std::size_t(i * 4)];
    std::uint8_t* o = out + (row0 * w + i) * 4;
    for (int c = 0; c < 4; ++c) {
      std::uint32_t sum = 2;
      for (int q = 0; q < 4; ++q)
        sum += (p[q] >> (8 * c)) & 0xff;
      o[c] = std::uint8_t(sum >> 2);
    }
  }
}

// ---- 3. band workers -------------------------------------------------------------------

// Threads kept for the process, waiting between pictures. The caller works on bands too.
class BandPool {
public:
  // Never destroyed: its threads wait in it until the process ends.
  static BandPool& shared() {
    static BandPool* pool = new BandPool;
    return *pool;
  }

  // Runs task(i) for every i below n, on the pool and the calling thread, and waits.
  void run(std::size_t n, const std::function<void(std::size_t)>& task) {
    std::lock_guard one_at_a_time(m_run);
    {
      std::lock_guard lock(m_mutex);
      m_task = &task;
      m_count = n;
      m_next.store(0);
      m_busy = m_threads.size();
      ++m_generation;
    }
    m_wake.notify_all();
    work(task, n);
    std::unique_lock lock(m_mutex);
    m_done.wait(lock, [&] { return m_busy == 0; });
    m_task = nullptr;
  }

  // The caller's own scratch, reused by every picture (one picture at a time).
  Scratch& scratch() { return m_scratch; }
  std::mutex& picture_lock() { return m_picture; }

private:
  BandPool() {
    const unsigned cores = std::max(2u, std::thread::hardware_concurrency());
    for (unsigned i = 0; i + 1 < std::min(cores, 8u); ++i)
      m_threads.emplace_back([this] { loop(); });
  }

  void work(const std::function<void(std::size_t)>& task, std::size_t n) {
    for (std::size_t i = m_next.fetch_add(1); i < n; i = m_next.fetch_add(1))
      task(i);
  }

  void loop() {
    std::uint64_t seen = 0;
    for (;;) {
      const std::function<void(std::size_t)>* task = nullptr;
      std::size_t n = 0;
      {
        std::unique_lock lock(m_mutex);
        m_wake.wait(lock, [&] { return m_generation != seen; });
        seen = m_generation;
        task = m_task;
        n = m_count;
      }
      work(*task, n);
      std::lock_guard lock(m_mutex);
      if (--m_busy == 0)
        m_done.notify_one();
    }
  }

  std::mutex m_run, m_picture, m_mutex;
  std::condition_variable m_wake, m_done;
  const std::function<void(std::size_t)>* m_task = nullptr;
  std::size_t m_count = 0, m_busy = 0;
  std::atomic<std::size_t> m_next{0};
  std::uint64_t m_generation = 0;
  std::vector<std::jthread> m_threads;
  Scratch m_scratch;
};

std::atomic<int> g_adapter_type{-1}; // the last adapter kind a painter saw; -1 before any

// The path VELMORIN_MAP_RASTER forces, if it names one.
std::optional<MapRaster> forced_raster() {
  if (const char* v = std::getenv("VELMORIN_MAP_RASTER")) {
    if (std::string_view(v) == "cpu")
      return MapRaster::Picture;
    if (std::string_view(v) == "gpu")
      return MapRaster::Batch;
  }
  return std::nullopt;
}

} // namespace

PlanPicture draw_plan_picture(const RenderPlan& plan, PlanOffset offset, PictureArea area,
                              PlanPicture storage) {
  PlanPicture picture{area, offset, std::move(storage.rgba)};
  // No clearing: every band's resolve writes each pixel of its rows.
  picture.rgba.resize(std::size_t(area.width) * area.height * 4);
  if (area.width == 0 || area.height == 0)
    return picture;
  BandPool& pool = BandPool::shared();
  std::lock_guard lock(pool.picture_lock());
  Scratch& s = pool.scratch();
  s.shapes.clear();
  const std::size_t bands = (area.height + kBandRows - 1) / kBandRows;
  if (s.bands.size() < bands)
    s.bands.resize(bands);
  for (std::size_t b = 0; b < bands; ++b)
    s.bands[b].clear();
  s.shapes.reserve(plan.quads.size() + plan.polygons.size());
  const float ox = offset.x, oy = offset.y;
  detail::merge_by_depth(
      plan,
      [&](const velmorin_render_plan::Quad& q) {
        // The same sums as the triangle batch's corners.
        const float l = q.x + ox, t = q.y + oy, r = l + q.w, b = t + q.h;
        const float xs[4] = {l, r, r, l}, ys[4] = {t, t, b, b};
        add_shape(s, xs, ys, q.rgba, area);
      },
      [&](const velmorin_render_plan::Polygon& p) {
        float xs[4], ys[4];
        for (int k = 0; k < 4; ++k) {
          xs[k] = p.points[k].x + ox;
          ys[k] = p.points[k].y + oy;
        }
        add_shape(s, xs, ys, p.rgba, area);
      });
  std::uint8_t* out = picture.rgba.data();
  pool.run(bands, [&](std::size_t band) {
    thread_local std::vector<Sample> samples;
    draw_band(s, band, area, samples, out);
  });
  // Keep the room for the next picture, but not a large burst of it.
  if (s.shapes.capacity() > 4 * s.shapes.size() + 4096)
    std::vector<Shape>().swap(s.shapes);
  return picture;
}

// ---- 4. areas and the path -------------------------------------------------------------

PictureArea picture_area(const RenderPlan& plan, PlanOffset offset, CanvasRect rect) {
  const auto& b = plan.bounds;
  const double x0 = std::max(std::floor(double(rect.x)) - kPictureMargin,
                             std::floor(double(b.min_x) + offset.x) - 1);
  const double y0 = std::max(std::floor(double(rect.y)) - kPictureMargin,
                             std::floor(double(b.min_y) + offset.y) - 1);
  const double x1 = std::min(std::ceil(double(rect.x) + rect.w) + kPictureMargin,
                             std::ceil(double(b.max_x) + offset.x) + 1);
  const double y1 = std::min(std::ceil(double(rect.y) + rect.h) + kPictureMargin,
                             std::ceil(double(b.max_y) + offset.y) + 1);
  // A picture larger than any screen is never needed; an odd one is not drawn.
  constexpr double kLargest = 8192;
  if (!(x1 > x0 && y1 > y0) || x1 - x0 > kLargest || y1 - y0 > kLargest)
    return {};
  return {std::int32_t(x0), std::int32_t(y0), std::uint32_t(x1 - x0), std::uint32_t(y1 - y0)};
}

PlanPicture draw_pane_picture(const RenderPlan& plan, CanvasRect rect, float pan_x, float pan_y,
                              PlanPicture storage) {
  const PlanOffset offset = plan_offset(plan, rect, pan_x, pan_y);
  return draw_plan_picture(plan, offset, picture_area(plan, offset, rect), std::move(storage));
}

PictureArea placed_area(const PlanPicture& picture, PlanOffset offset) {
  const auto dx = std::lround(double(offset.x) - picture.offset.x);
  const auto dy = std::lround(double(offset.y) - picture.offset.y);
  PictureArea a = picture.area;
  a.x = std::int32_t(a.x + dx);
  a.y = std::int32_t(a.y + dy);
  return a;
}

bool picture_covers(const PlanPicture& picture, const RenderPlan& plan, PlanOffset offset,
                    CanvasRect rect) {
  const auto& b = plan.bounds;
  // The part of the node the plan can draw on.
  const double x0 = std::max(double(rect.x), double(b.min_x) + offset.x);
  const double y0 = std::max(double(rect.y), double(b.min_y) + offset.y);
  const double x1 = std::min(double(rect.x) + rect.w, double(b.max_x) + offset.x);
  const double y1 = std::min(double(rect.y) + rect.h, double(b.max_y) + offset.y);
  if (!(x1 > x0 && y1 > y0))
    return true;
  const PictureArea a = placed_area(picture, offset);
  return a.x <= x0 && a.y <= y0 && double(a.x) + a.width >= x1 && double(a.y) + a.height >= y1;
}

MapRaster map_raster_for(platform::gpu::DeviceType type) {
  g_adapter_type.store(int(type), std::memory_order_relaxed);
  if (const auto forced = forced_raster())
    return *forced;
  return type == platform::gpu::DeviceType::Cpu ? MapRaster::Picture : MapRaster::Batch;
}

MapRaster map_raster() {
  if (const auto forced = forced_raster())
    return *forced;
  const int seen = g_adapter_type.load(std::memory_order_relaxed);
  return seen < 0 || seen == int(platform::gpu::DeviceType::Cpu) ? MapRaster::Picture
                                                                  : MapRaster::Batch;
}

} // namespace velmorin_canvas_tavok
