// What the window surface and the raw surface share: errors, the colour-format chain, the
// present mode, checked configuration and the intermediate textures.
#include <tavok_hal/aviso.h>
#include <tavok_hal/surface.h>

#include "environment.h"

#include <algorithm>

namespace tavok_hal {
namespace {

// Formats a list as "[a, b]" for the degraded-format report; an empty list gives "[]".
std::string list(const std::vector<gpu::TextureFormat>& formats) {
  std::string text = "[";
  for (std::size_t i = 0; i < formats.size(); ++i) {
    if (i > 0)
      text += ", ";
    text += gpu::to_string(formats[i]);
  }
  return text + "]";
}

bool contains(const std::vector<gpu::TextureFormat>& formats, gpu::TextureFormat f) {
  return std::ranges::find(formats, f) != formats.end();
}

} // namespace

// Gives human-readable text for each kind; only Other carries the stored text. The final return
// covers a value outside the listed kinds.
std::string SurfaceError::display() const {
  switch (kind) {
  case Kind::Lost:
    return "surface lost";
  case Kind::Outdated:
    return "surface outdated";
  case Kind::OutOfMemory:
    return "surface out of memory";
  case Kind::Timeout:
    return "surface timeout";
  case Kind::Occluded:
    return "ventana tapada (no es falla: saltear el cuadro)";
  case Kind::DeviceLost:
    return "device lost (full GPU-stack rebuild required)";
  case Kind::Other:
    return "surface error: " + text;
  }
  return {};
}

// Gives kind names for logs and test output, with Other's text quoted, as in Other("x").
std::string SurfaceError::debug() const {
  switch (kind) {
  case Kind::Lost:
    return "Lost";
  case Kind::Outdated:
    return "Outdated";
  case Kind::OutOfMemory:
    return "OutOfMemory";
  case Kind::Timeout:
    return "Timeout";
  case Kind::Occluded:
    return "Occluded";
  case Kind::DeviceLost:
    return "DeviceLost";
  case Kind::Other:
    return "Other(\"" + text + "\")";
  }
  return {};
}

// Falls back to "srgb8" for a value outside the three targets, the same name as the default
// target.
std::string target_name(ColorTarget target) {
  switch (target) {
  case ColorTarget::Srgb8:
    return "srgb8";
  case ColorTarget::Rgb10:
    return "rgb10";
  case ColorTarget::Float16:
    return "float16";
  }
  return "srgb8";
}

// Lists the formats that count as granting a target, in order of preference within it: Srgb8 tries
// Bgra8Unorm before Rgba8Unorm.
std::vector<gpu::TextureFormat> candidates(ColorTarget target) {
  switch (target) {
  case ColorTarget::Srgb8:
    return {gpu::TextureFormat::Bgra8Unorm, gpu::TextureFormat::Rgba8Unorm};
  case ColorTarget::Rgb10:
    return {gpu::TextureFormat::Rgb10a2Unorm};
  case ColorTarget::Float16:
    return {gpu::TextureFormat::Rgba16Float};
  }
  return {};
}

// Returns each target followed by the weaker ones to fall back to, best first; Srgb8 has nothing
// below it.
std::vector<ColorTarget> target_chain(ColorTarget target) {
  switch (target) {
  case ColorTarget::Srgb8:
    return {ColorTarget::Srgb8};
  case ColorTarget::Rgb10:
    return {ColorTarget::Rgb10, ColorTarget::Srgb8};
  case ColorTarget::Float16:
    return {ColorTarget::Float16, ColorTarget::Rgb10, ColorTarget::Srgb8};
  }
  return {};
}

// Reads TAVOK_COLOR. An unset or empty value gives no request, so no report is written. Each known
// alias maps to its target. Any other value writes a warning and counts as an explicit Srgb8
// request, which is still reported.
std::optional<ColorTarget> objetivo_pedido() {
  const auto value = environment::read_switch("TAVOK_COLOR");
  if (!value || value->empty())
    return std::nullopt;
  if (*value == "8" || *value == "srgb" || *value == "srgb8")
    return ColorTarget::Srgb8;
  if (*value == "10" || *value == "rgb10" || *value == "10bit")
    return ColorTarget::Rgb10;
  if (*value == "f16" || *value == "hdr" || *value == "float16")
    return ColorTarget::Float16;
  aviso::escribir("tavok-hal: TAVOK_COLOR=«", *value, "» no reconocido; uso srgb8");
  return ColorTarget::Srgb8;
}

std::optional<gpu::TextureFormat> elegir_formato(const std::vector<gpu::TextureFormat>& formats,
                                                 ColorTarget target) {
  // Walks the chain best target first, so a format of a better target always wins: with Float16
  // asked for and {Bgra8Unorm, Rgb10a2Unorm} offered, Rgb10a2Unorm is picked. If nothing from the
  // chain is offered, the result is nullopt.
  for (auto link : target_chain(target)) {
    for (auto candidate : candidates(link)) {
      if (contains(formats, candidate))
        return candidate;
    }
  }
  return std::nullopt;
}

std::string informe_formato(ColorTarget target, std::optional<gpu::TextureFormat> chosen,
                            const std::vector<gpu::TextureFormat>& formats) {
  // A chosen format counts as granted only if it is one of the requested target's own candidates.
  // Anything else, including a fallback from a weaker target or the offered list's first entry, is
  // reported as degraded along with both lists.
  if (!chosen)
    return "TAVOK_COLOR=" + target_name(target) + ": la surface no ofrece ningún formato";
  const auto own = candidates(target);
  if (contains(own, *chosen)) {
    return "TAVOK_COLOR=" + target_name(target) + " concedido: " + gpu::to_string(*chosen);
  }
  return "TAVOK_COLOR=" + target_name(target) + " DEGRADADO a " + gpu::to_string(*chosen) +
         ": la surface no ofrece ninguno de " + list(own) + "; ofrece " + list(formats);
}

std::optional<gpu::TextureFormat>
formato_de_swapchain(const std::vector<gpu::TextureFormat>& formats,
                     const std::string& report_label) {
  // Without a request the target is Srgb8 and nothing is logged. A non-empty list always yields a
  // format: the chain's pick, or else the first offered format. Example: TAVOK_COLOR=f16 with
  // {Bgra8Unorm} offered goes through Float16, Rgb10 and Srgb8, lands on Bgra8Unorm and is logged
  // as degraded.
  const auto requested = objetivo_pedido();
  const auto target = requested.value_or(ColorTarget::Srgb8);
  std::optional<gpu::TextureFormat> chosen;
  if (!formats.empty())
    chosen = elegir_formato(formats, target).value_or(formats.front());
  if (requested)
    aviso::escribir("tavok-hal[", report_label, "]: ", informe_formato(target, chosen, formats));
  return chosen;
}

gpu::PresentMode choose_present_mode(const std::vector<gpu::PresentMode>& modes) {
  auto listed = [&](gpu::PresentMode m) { return std::ranges::find(modes, m) != modes.end(); };
  // TAVOK_PRESENT_MODE is honoured only when it names a mode the surface lists. An unknown name or
  // an unlisted mode falls through to the default.
  if (const auto value = environment::read_switch("TAVOK_PRESENT_MODE")) {
    std::optional<gpu::PresentMode> requested;
    if (*value == "fifo" || *value == "vsync")
      requested = gpu::PresentMode::Fifo;
    if (*value == "fifo_relaxed" || *value == "fiforelaxed")
      requested = gpu::PresentMode::FifoRelaxed;
    if (*value == "mailbox")
      requested = gpu::PresentMode::Mailbox;
    if (*value == "immediate" || *value == "novsync")
      requested = gpu::PresentMode::Immediate;
    if (requested && listed(*requested))
      return *requested;
  }
  // The default prefers Mailbox when it is listed; otherwise Fifo is returned without checking the
  // list.
  return listed(gpu::PresentMode::Mailbox) ? gpu::PresentMode::Mailbox : gpu::PresentMode::Fifo;
}

std::expected<void, std::string> configure_checked(const gpu::Device& device,
                                                   const gpu::Surface& surface,
                                                   const gpu::SurfaceConfiguration& config) {
  // Only validation errors are captured. The scope is popped right after configure, so only errors
  // from this one call are returned as text.
  device.push_error_scope(gpu::ErrorFilter::Validation);
  surface.configure(device, config);
  if (auto error = device.pop_error_scope())
    return std::unexpected(error->message);
  return {};
}

// Describes a single 2D Rgba8Unorm texture of the given size, whatever format the swapchain uses.
gpu::TextureDescriptor intermediate_descriptor(std::uint32_t width, std::uint32_t height) {
  // CopySrc beside the three uses of a frame, so that a frame can be read back for checks;
  // CopyDst, so that a kept picture of the same size is copied in without a shader pass.
  return {"tavok-intermediate",
          {width, height, 1},
          1,
          1,
          gpu::TextureDimension::D2,
          gpu::TextureFormat::Rgba8Unorm,
          gpu::TextureUsage::TextureBinding | gpu::TextureUsage::StorageBinding |
              gpu::TextureUsage::RenderAttachment | gpu::TextureUsage::CopySrc |
              gpu::TextureUsage::CopyDst};
}

Intermediate intermediate_of(gpu::Texture texture) {
  // The view is made before the texture is moved into the result, because after the move the local
  // no longer holds the texture.
  auto view = texture.create_view();
  return {std::move(texture), std::move(view)};
}

Intermediate create_intermediate(const gpu::Device& device, std::uint32_t width,
                                 std::uint32_t height) {
  return intermediate_of(device.create_texture(intermediate_descriptor(width, height)));
}

std::expected<Intermediate, std::string>
create_intermediate_checked(const gpu::Device& device, std::uint32_t width, std::uint32_t height) {
  // Wraps the same creation in a validation scope, so a texture the device rejects, for example
  // one beyond its size limits, is reported to the caller as text.
  device.push_error_scope(gpu::ErrorFilter::Validation);
  auto done = create_intermediate(device, width, height);
  if (auto error = device.pop_error_scope())
    return std::unexpected(error->message);
  return done;
}

std::expected<Frame, SurfaceError> frame_from(gpu::SurfaceTexture current,
                                              const Intermediate& first, const Intermediate& second,
                                              const gpu::SurfaceConfiguration& config) {
  using S = gpu::SurfaceStatus;
  // Good and Suboptimal give a frame that draws into the first intermediate, with the second as
  // overlay, sized from the config. Validation becomes Other with the status name. Outdated and
  // Lost become DeviceLost; the callers here pass those only after a repair attempt.
  switch (current.status) {
  case S::Good:
  case S::Suboptimal: {
    Frame frame;
    frame.swapchain_view = current.texture.create_view();
    frame.swapchain_texture = std::move(current.texture);
    frame.target_texture = first.texture;
    frame.target_view = first.view;
    frame.overlay_view = second.view;
    frame.width = config.width;
    frame.height = config.height;
    return frame;
  }
  case S::Timeout:
    return std::unexpected(SurfaceError{SurfaceError::Kind::Timeout, {}});
  case S::Occluded:
    return std::unexpected(SurfaceError{SurfaceError::Kind::Occluded, {}});
  case S::Validation:
    return std::unexpected(SurfaceError{SurfaceError::Kind::Other, gpu::to_string(current.status)});
  case S::Outdated:
  case S::Lost:
    break;
  }
  return std::unexpected(SurfaceError{SurfaceError::Kind::DeviceLost, {}});
}

// Builds the error text naming the adapter's backend and device type, used when a surface offers
// no formats at all.
std::string no_formats(const gpu::Adapter& adapter) {
  const auto info = adapter.get_info();
  const auto backend = gpu::to_string(info.backend);
  return "la superficie no expone formatos (adapter " + backend + "/" +
         gpu::to_string(info.device_type) + "): el compositor no la soporta por " + backend +
         " WSI";
}

} // namespace tavok_hal
