#include "graphics_impl.h"

#include "eventloop/graphics_testing.h"
#include <tavok_ui/fatal.h>
#include <tavok_ui/timing.h>

#include <tavok_hal/aviso.h>
#include <tavok_hal/test_hooks.h>

#include <platform/gpu/adapter_type.h>
#include <platform/gpu/readback.h>
#include <tavok_raster/gpu.h>
#include <tavok_raster/gpu_composite.h>

namespace tavok_ui::eventloop {

void DeleteGraphics::operator()(Graphics* g) const noexcept {
  delete g;
}

namespace {

// One triangle drawn (`batch`) or one texture composited (`composite`) with the 2D batch's
// pipelines: a driver compiles a pipeline's code at its first draw, and the first frame that
// draws with it would otherwise wait for it.
void warm_gpu_batch(const tavok_hal::Hal& hal,
                    const std::shared_ptr<const tavok_raster::gpu::GpuPipelines>& pipelines,
                    bool batch, bool composite) {
  namespace g = platform::gpu;
  namespace raster_gpu = tavok_raster::gpu;
  if (!batch && !composite)
    return;
  const auto texture = [&] {
    return hal.device.create_texture(
        {"tavok-ui-calentar-lote",
         {2, 2, 1},
         1,
         1,
         g::TextureDimension::D2,
         g::TextureFormat::Rgba8Unorm,
         g::TextureUsage::RenderAttachment | g::TextureUsage::TextureBinding});
  };
  auto target = texture(), source = texture();
  auto view = target.create_view(), source_view = source.create_view();
  auto encoder = hal.device.create_command_encoder();
  if (batch) {
    raster_gpu::GpuBatch triangles(pipelines);
    triangles.add_tri(0, 0, 2, 0, 0, 2, {0, 0, 0, 0}, {0, 0, 0, 0}, {0, 0, 0, 0});
    triangles.dirty = raster_gpu::DirtyRect{0, 0, 2, 2};
    raster_gpu::flush(std::move(triangles), hal.device, hal.queue, encoder, view, 2, 2, {});
  }
  if (composite)
    raster_gpu::composite_texture(*pipelines, hal.device, hal.queue, encoder, view, 2, 2,
                                  source_view, 0, 0, 2, 2, {0, 0, 2, 2});
  hal.queue.submit(encoder.finish());
}

// Built ahead, on the device's compile thread, and kept with the device for its painters.
std::shared_ptr<const tavok_raster::gpu::GpuPipelines>
batch_pipelines_for(const tavok_hal::Hal& hal) {
  return tavok_raster::gpu::pipelines_for(hal.device, platform::gpu::TextureFormat::Rgba8Unorm);
}

} // namespace

GraphicsPtr start_graphics(const tavok_hal::Window& window) {
  GraphicsPtr g(new Graphics);
  g->window = window;
  timing_hito("resumed:antes-de-Hal");
  auto hal = tavok_hal::Hal::new_con_display(window);
  if (!hal)
    fatal("hal: " + hal.error().display());
  g->hal = std::move(*hal);
  timing_hito("resumed:Hal-listo");
  auto surface = tavok_hal::WindowSurface::create(g->hal, window);
  if (!surface)
    fatal("surface: " + surface.error().display());
  g->surface.emplace(std::move(*surface));
  const auto& size = g->surface->configuration();
  g->raster_ahead =
      g->hal.device.create_texture_ahead(raster_texture(kRasterLabel, size.width, size.height));
  auto renderer = tavok_raster::Renderer::create(g->hal);
  if (!renderer)
    fatal("renderer: " + renderer.error().display());
  g->renderer.emplace(std::move(*renderer));
  timing_hito("resumed:renderer-listo");
  // On a software adapter the triangle batch's code takes about a tenth of a second to build,
  // and the first frames need not draw with it (an application may composite a picture drawn
  // on its workers instead): it is built when the loop is first idle after a frame, or by the
  // first frame that draws with it. The composite's code is built on the compile thread
  // meanwhile.
  g->batch_warm_pending =
      platform::gpu::adapter_type(g->hal.device) == platform::gpu::DeviceType::Cpu;
  // After the overlay compositor, whose code the first frame needs first.
  g->overlay_compositor.emplace(tavok_hal::OverlayCompositor::create(g->hal.device));
  g->batch_pipelines = batch_pipelines_for(g->hal);
  warm_gpu_batch(g->hal, g->batch_pipelines, !g->batch_warm_pending, !g->batch_warm_pending);
  g->blur_compositor.emplace(tavok_hal::BlurCompositor::create(g->hal.device));
  g->color_filter_compositor.emplace(tavok_hal::ColorFilterCompositor::create(g->hal.device));
  return g;
}

void warm_when_idle(Graphics& g) {
  if (!g.batch_warm_pending || !g.presented)
    return;
  g.batch_warm_pending = false;
  warm_gpu_batch(g.hal, g.batch_pipelines, true, false);
}

void resize_surface(Graphics& g, std::uint32_t width, std::uint32_t height) {
  g.surface->resize(width, height);
  g.target_is_raster = false;
}

std::pair<std::uint32_t, std::uint32_t> surface_size(const Graphics& g) {
  const auto& c = g.surface->configuration();
  return {c.width, c.height};
}

bool rebuild_graphics(Graphics& g) {
  g.frame.reset();
  // The platform's surface for the window must be free before a new one is made.
  g.surface->soltar_vk_surface();
  std::expected<std::pair<tavok_hal::Hal, tavok_hal::WindowSurface>, tavok_hal::HalError> fresh =
      std::unexpected(tavok_hal::HalError{});
  if (!g.scripted_rebuild.empty()) {
    fresh = std::unexpected(g.scripted_rebuild.front());
    g.scripted_rebuild.pop_front();
  } else {
    fresh = tavok_hal::Hal::recreate_for_window(g.window);
  }
  if (!fresh) {
    tavok_hal::aviso::escribir("tavok-ui: rebuild de device tras DeviceLost falló: ",
                               fresh.error().display(), "; reintento al próximo frame");
    return false;
  }
  auto renderer = tavok_raster::Renderer::create(fresh->first);
  if (!renderer) {
    tavok_hal::aviso::escribir(
        "tavok-ui: el renderer vectorial no se reinicializó tras DeviceLost: ",
        renderer.error().display(), "; reintento al próximo frame");
    return false;
  }
  const auto& device = fresh->first.device;
  g.overlay_compositor.emplace(tavok_hal::OverlayCompositor::create(device));
  g.blur_compositor.emplace(tavok_hal::BlurCompositor::create(device));
  g.color_filter_compositor.emplace(tavok_hal::ColorFilterCompositor::create(device));
  g.surface.emplace(std::move(fresh->second));
  g.renderer.emplace(std::move(*renderer));
  g.hal = std::move(fresh->first);
  g.batch_pipelines = batch_pipelines_for(g.hal);
  // Textures of the lost device hold nothing valid and belong to no live context.
  g.over = {};
  g.raster.reset();
  g.target_is_raster = false;
  return true;
}

void notify_stack_rebuilt(std::size_t secondary_count) {
  tavok_hal::aviso::escribir("tavok-ui: stack GPU reconstruido tras DeviceLost "
                             "(device+surface+renderer+compositores+",
                             secondary_count, " secundaria/s).");
}

namespace test_hooks {

void script_acquire(Graphics& g, std::vector<tavok_hal::SurfaceError> failures) {
  g.scripted_acquire.insert(g.scripted_acquire.end(), failures.begin(), failures.end());
}

void script_rebuild(Graphics& g, std::vector<tavok_hal::HalError> failures) {
  g.scripted_rebuild.insert(g.scripted_rebuild.end(), failures.begin(), failures.end());
}

void script_secondary_surface(Graphics& g, std::vector<std::optional<tavok_hal::HalError>> r) {
  g.secondary_surface_scripted.insert(g.secondary_surface_scripted.end(), r.begin(), r.end());
}

void script_render(Graphics& g, std::vector<tavok_raster::RasterError> failures) {
  g.scripted_render.insert(g.scripted_render.end(), failures.begin(), failures.end());
}

std::expected<platform::gpu::Image, std::string> read_frame(Graphics& g) {
  return platform::gpu::read_texture(g.hal.device, g.hal.queue,
                                     tavok_hal::test_hooks::target_texture(*g.surface));
}

std::optional<platform::gpu::Image> read_over(Graphics& g) {
  if (!g.over.over_texture)
    return std::nullopt;
  auto img = platform::gpu::read_texture(g.hal.device, g.hal.queue, g.over.over_texture->texture);
  if (!img)
    return std::nullopt;
  return std::move(*img);
}

std::uint64_t rasterizations(const Graphics& g) {
  return g.rasterizations;
}
std::uint64_t over_renders(const Graphics& g) {
  return g.over_renders;
}
std::uint64_t raster_pixels(const Graphics& g) {
  return g.raster_pixels;
}
void forget_raster(Graphics& g) {
  if (g.raster)
    g.raster->scene_hash.reset();
  if (g.renderer)
    g.renderer->forget_kept();
}
const tavok_hal::Hal& hal(const Graphics& g) {
  return g.hal;
}

} // namespace test_hooks

} // namespace tavok_ui::eventloop
