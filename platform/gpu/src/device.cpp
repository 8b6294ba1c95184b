// Instance, adapter and device: bring-up, limits, error scopes and device loss.
#include "internal.h"
#include "platform/gpu/adapter_type.h"

#include <algorithm>
#include <cstring>

namespace platform::gpu {
namespace {

// Lowercases a copy of `text` byte by byte, then tests each word as a substring, so the words must
// be lowercase to match. For example "Mesa LLVMpipe" becomes "mesa llvmpipe" and matches
// "llvmpipe".
bool contains_any(const std::string& text, std::initializer_list<const char*> words) {
  std::string lower = text;
  std::ranges::transform(lower, lower.begin(), [](unsigned char c) { return std::tolower(c); });
  return std::ranges::any_of(words,
                             [&](const char* w) { return lower.find(w) != std::string::npos; });
}

std::string gl_string(GLenum name) {
  const auto* text = reinterpret_cast<const char*>(glGetString(name));
  // A null result from the driver becomes an empty string, so callers can concatenate and search
  // it without checks.
  return text != nullptr ? text : "";
}

std::uint32_t gl_int(GLenum name) {
  GLint value = 0;
  glGetIntegerv(name, &value);
  // `value` starts at 0 and is kept only when positive, so a negative or unreported query also
  // yields 0.
  return value > 0 ? static_cast<std::uint32_t>(value) : 0;
}
std::uint32_t gl_int_indexed(GLenum name, GLuint index) {
  GLint value = 0;
  glGetIntegeri_v(name, index, &value);
  return value > 0 ? static_cast<std::uint32_t>(value) : 0;
}

// Reads the context current on this thread; `request_adapter` calls it right after making its
// probe context. Fields not set here, such as the bind-group counts, keep their `Limits` defaults.
Limits query_limits() {
  Limits limits;
  limits.max_texture_dimension_1d = gl_int(GL_MAX_TEXTURE_SIZE);
  // GL has a single size limit for 1D and 2D textures, so both fields take it.
  limits.max_texture_dimension_2d = gl_int(GL_MAX_TEXTURE_SIZE);
  limits.max_texture_dimension_3d = gl_int(GL_MAX_3D_TEXTURE_SIZE);
  limits.max_texture_array_layers = gl_int(GL_MAX_ARRAY_TEXTURE_LAYERS);
  limits.max_uniform_buffer_binding_size = gl_int(GL_MAX_UNIFORM_BLOCK_SIZE);
  limits.max_storage_buffer_binding_size = gl_int(GL_MAX_SHADER_STORAGE_BLOCK_SIZE);
  // Buffer size is fixed at 2^30 bytes rather than queried.
  limits.max_buffer_size = std::uint64_t{1} << 30;
  // The caps hold whatever the driver reports, e.g. 64 attributes become 32.
  limits.max_vertex_attributes = std::min(gl_int(GL_MAX_VERTEX_ATTRIBS), 32u);
  limits.max_vertex_buffers = std::min(gl_int(GL_MAX_VERTEX_ATTRIB_BINDINGS), 16u);
  limits.max_vertex_buffer_array_stride = gl_int(GL_MAX_VERTEX_ATTRIB_STRIDE);
  limits.max_color_attachments = std::min(gl_int(GL_MAX_COLOR_ATTACHMENTS), 8u);
  limits.min_uniform_buffer_offset_alignment = gl_int(GL_UNIFORM_BUFFER_OFFSET_ALIGNMENT);
  limits.min_storage_buffer_offset_alignment = gl_int(GL_SHADER_STORAGE_BUFFER_OFFSET_ALIGNMENT);
  limits.max_compute_workgroup_storage_size = gl_int(GL_MAX_COMPUTE_SHARED_MEMORY_SIZE);
  limits.max_compute_invocations_per_workgroup = gl_int(GL_MAX_COMPUTE_WORK_GROUP_INVOCATIONS);
  limits.max_compute_workgroup_size_x = gl_int_indexed(GL_MAX_COMPUTE_WORK_GROUP_SIZE, 0);
  limits.max_compute_workgroup_size_y = gl_int_indexed(GL_MAX_COMPUTE_WORK_GROUP_SIZE, 1);
  limits.max_compute_workgroup_size_z = gl_int_indexed(GL_MAX_COMPUTE_WORK_GROUP_SIZE, 2);
  // Only the X count is read; it stands for every dimension.
  limits.max_compute_workgroups_per_dimension = gl_int_indexed(GL_MAX_COMPUTE_WORK_GROUP_COUNT, 0);
  return limits;
}

// The first limit the request asks beyond what the adapter can give, as a text.
std::optional<std::string> exceeded_limit(const Limits& want, const Limits& have) {
  char text[160];
// Each use returns at once if the request exceeds the adapter, naming the field by stringizing, so
// list order decides which limit is reported. Wanting 16384 for 2D against 8192 gives "limit
// 'max_texture_dimension_2d' of 16384 exceeds the adapter's 8192".
#define VELMORIN_GPU_MAX(field)                                                                    \
  if (want.field > have.field) {                                                                   \
    std::snprintf(text, sizeof text, "limit '%s' of %llu exceeds the adapter's %llu", #field,      \
                  static_cast<unsigned long long>(want.field),                                     \
                  static_cast<unsigned long long>(have.field));                                    \
    return std::string(text);                                                                      \
  }
  VELMORIN_GPU_MAX(max_texture_dimension_1d)
  VELMORIN_GPU_MAX(max_texture_dimension_2d)
  VELMORIN_GPU_MAX(max_texture_dimension_3d)
  VELMORIN_GPU_MAX(max_texture_array_layers)
  VELMORIN_GPU_MAX(max_bind_groups)
  VELMORIN_GPU_MAX(max_bindings_per_bind_group)
  VELMORIN_GPU_MAX(max_uniform_buffer_binding_size)
  VELMORIN_GPU_MAX(max_storage_buffer_binding_size)
  VELMORIN_GPU_MAX(max_buffer_size)
  VELMORIN_GPU_MAX(max_vertex_buffers)
  VELMORIN_GPU_MAX(max_vertex_attributes)
  VELMORIN_GPU_MAX(max_vertex_buffer_array_stride)
  VELMORIN_GPU_MAX(max_color_attachments)
  VELMORIN_GPU_MAX(max_compute_workgroup_storage_size)
  VELMORIN_GPU_MAX(max_compute_invocations_per_workgroup)
  VELMORIN_GPU_MAX(max_compute_workgroup_size_x)
  VELMORIN_GPU_MAX(max_compute_workgroup_size_y)
  VELMORIN_GPU_MAX(max_compute_workgroup_size_z)
  VELMORIN_GPU_MAX(max_compute_workgroups_per_dimension)
#undef VELMORIN_GPU_MAX
  if (want.min_uniform_buffer_offset_alignment < have.min_uniform_buffer_offset_alignment ||
      want.min_storage_buffer_offset_alignment < have.min_storage_buffer_offset_alignment) {
    // Alignments are minimums, so the test runs the other way: asking for 64 where the adapter
    // needs 256 fails.
    return std::string("buffer offset alignment below the adapter's minimum");
  }
  return std::nullopt;
}

// Runs on the device's thread only, so `report` walks the error scopes without a lock as the
// device's own calls do: it is set on the device's context alone (a callback is per-context
// state; the compile thread's shared context has none), and with GL_DEBUG_OUTPUT_SYNCHRONOUS
// the driver calls it inside the failing GL call, on the thread that made it; only the thread
// that uses the device makes its context current. Synchronous output also keeps Mesa from moving
// GL calls to a thread of its own, and llvmpipe's rasteriser and compiler threads never call it.
void GLAPIENTRY on_gl_debug(GLenum source, GLenum type, GLuint, GLenum severity, GLsizei,
                            const GLchar* message, const void* user) {
  // Compile and link failures are reported with the stage and entry point by the pipeline.
  if (type != GL_DEBUG_TYPE_ERROR || source == GL_DEBUG_SOURCE_SHADER_COMPILER)
    return;
  // `user` is the `DeviceImpl` pointer given to `glDebugMessageCallback` in `request_device`.
  auto* device = static_cast<detail::DeviceImpl*>(const_cast<void*>(user));
  // Out of memory is recognised only by the message text, in either spelling. Every other GL error
  // counts as a validation error.
  const bool memory = std::strstr(message, "out of memory") != nullptr ||
                      std::strstr(message, "OUT_OF_MEMORY") != nullptr;
  (void)severity;
  device->report(memory ? ErrorType::OutOfMemory : ErrorType::Validation,
                 std::string("GL: ") + message);
}

} // namespace

// ---------------------------------------------------------------------------------------------

std::string to_string(Backend backend) {
  switch (backend) {
  case Backend::Empty:
    return "Empty";
  case Backend::Vulkan:
    return "Vulkan";
  case Backend::Metal:
    return "Metal";
  case Backend::Dx12:
    return "Dx12";
  case Backend::Gl:
    return "Gl";
  case Backend::BrowserWebGpu:
    return "BrowserWebGpu";
  }
  // Reached only for a value outside the enumerators.
  return "Empty";
}

// Whole-set matches are named first; otherwise members are joined in a fixed order. For example
// Vulkan with Gl gives "VULKAN | GL", and an empty set gives "(empty)".
std::string to_string(Backends backends) {
  if (backends == Backends::all())
    return "all";
  if (backends == Backends::primary())
    return "PRIMARY";
  std::string text;
  const std::pair<Backend, const char*> names[] = {{Backend::Vulkan, "VULKAN"},
                                                   {Backend::Metal, "METAL"},
                                                   {Backend::Dx12, "DX12"},
                                                   {Backend::Gl, "GL"},
                                                   {Backend::BrowserWebGpu, "BROWSER_WEBGPU"}};
  for (const auto& [backend, name] : names) {
    if (!backends.contains(backend))
      continue;
    if (!text.empty())
      text += " | ";
    text += name;
  }
  return text.empty() ? "(empty)" : text;
}

std::string to_string(DeviceType type) {
  switch (type) {
  case DeviceType::Other:
    return "Other";
  case DeviceType::IntegratedGpu:
    return "IntegratedGpu";
  case DeviceType::DiscreteGpu:
    return "DiscreteGpu";
  case DeviceType::VirtualGpu:
    return "VirtualGpu";
  case DeviceType::Cpu:
    return "Cpu";
  }
  return "Other";
}

std::string to_string(DeviceLostReason reason) {
  switch (reason) {
  case DeviceLostReason::Unknown:
    return "Unknown";
  case DeviceLostReason::Destroyed:
    return "Destroyed";
  }
  return "Unknown";
}

// ---------------------------------------------------------------------------------------------

Instance::Instance(const InstanceDescriptor& descriptor)
    : m_impl(std::make_shared<detail::InstanceImpl>()) {
  // The `InstanceImpl` is shared through `shared_ptr` with every adapter, device and surface made
  // from it.
  m_impl->backends = descriptor.backends;
  m_impl->display = descriptor.display;
}

Backends Instance::backends() const {
  return m_impl->backends;
}

std::optional<Adapter> Instance::request_adapter(const RequestAdapterOptions& options) const {
  // Only the GL backend is served, so a set without Gl yields no adapter.
  if (!m_impl->backends.contains(Backend::Gl))
    return std::nullopt;
  // A surface from another instance cannot be served. A null or empty surface skips the check.
  if (options.compatible_surface != nullptr && *options.compatible_surface &&
      options.compatible_surface->m_impl->instance != m_impl) {
    return std::nullopt;
  }
  auto context = detail::create_context(m_impl->display);
  // A context failure yields no adapter; its error text is dropped here.
  if (!context)
    return std::nullopt;
  auto adapter = std::make_shared<detail::AdapterImpl>();
  adapter->instance = m_impl;
  // These strings and `query_limits` read the context just created.
  adapter->info.name = gl_string(GL_RENDERER);
  adapter->info.vendor = gl_string(GL_VENDOR);
  adapter->info.driver = gl_string(GL_VERSION);
  adapter->info.driver_info = gl_string(GL_SHADING_LANGUAGE_VERSION);
  adapter->info.backend = Backend::Gl;
  // Order decides ties: software names win first, and integrated is checked before virtual. So a
  // name holding both "virgl" and "intel" is `IntegratedGpu`. Only the integrated test also
  // searches the vendor, and anything unmatched is taken as discrete.
  if (contains_any(adapter->info.name, {"llvmpipe", "softpipe", "swrast", "software"})) {
    adapter->info.device_type = DeviceType::Cpu;
  } else if (contains_any(adapter->info.name + adapter->info.vendor,
                          {"intel", "apu", "mali", "adreno", "apple"})) {
    adapter->info.device_type = DeviceType::IntegratedGpu;
  } else if (contains_any(adapter->info.name, {"virgl", "virtio", "vmware", "svga"})) {
    adapter->info.device_type = DeviceType::VirtualGpu;
  } else {
    adapter->info.device_type = DeviceType::DiscreteGpu;
  }
  adapter->limits = query_limits();
  // The probe context is kept so the first device reuses it instead of making a second one.
  adapter->spare_context = std::move(*context);
  Adapter result;
  result.m_impl = std::move(adapter);
  return result;
}

AdapterInfo Adapter::get_info() const {
  return m_impl->info;
}
Limits Adapter::limits() const {
  return m_impl->limits;
}

std::expected<std::pair<Device, Queue>, std::string>
Adapter::request_device(const DeviceDescriptor& descriptor) const {
  // Limits are checked before any context is taken, so a refused request leaves the spare context
  // for a later one.
  if (auto exceeded = exceeded_limit(descriptor.required_limits, m_impl->limits)) {
    return std::unexpected(*exceeded);
  }
  std::unique_ptr<detail::GlContext> context;
  {
    // The lock lets only one device take the spare context; any later device finds it null and
    // makes its own.
    std::lock_guard lock(m_impl->mutex);
    context = std::move(m_impl->spare_context);
  }
  if (context == nullptr) {
    auto made = detail::create_context(m_impl->instance->display);
    if (!made)
      return std::unexpected(made.error());
    context = std::move(*made);
  }
  auto device = std::make_shared<detail::DeviceImpl>();
  device->instance = m_impl->instance;
  device->context = std::move(context);
  device->label = descriptor.label;
  device->limits = descriptor.required_limits;
  device->memory_hints = descriptor.memory_hints;
  device->adapter_type = m_impl->info.device_type;
  device->make_current();

  glEnable(GL_DEBUG_OUTPUT);
  glEnable(GL_DEBUG_OUTPUT_SYNCHRONOUS); // keeps on_gl_debug on this thread
  // First silences every message, then the next line turns errors back on. Swapping the two would
  // silence errors too.
  glDebugMessageControl(GL_DONT_CARE, GL_DONT_CARE, GL_DONT_CARE, 0, nullptr, GL_FALSE);
  glDebugMessageControl(GL_DONT_CARE, GL_DEBUG_TYPE_ERROR, GL_DONT_CARE, 0, nullptr, GL_TRUE);
  glDebugMessageCallback(on_gl_debug, device.get());
  detail::apply_context_defaults();
  // A nearest, clamp-to-edge sampler, deleted with the device.
  glCreateSamplers(1, &device->default_sampler);
  glSamplerParameteri(device->default_sampler, GL_TEXTURE_MIN_FILTER, GL_NEAREST);
  glSamplerParameteri(device->default_sampler, GL_TEXTURE_MAG_FILTER, GL_NEAREST);
  for (GLenum wrap : {GL_TEXTURE_WRAP_S, GL_TEXTURE_WRAP_T, GL_TEXTURE_WRAP_R}) {
    glSamplerParameteri(device->default_sampler, wrap, GL_CLAMP_TO_EDGE);
  }
  glCreateVertexArrays(1, &device->empty_vao);

  Device result_device;
  // `Device` and `Queue` share one `DeviceImpl`, which lives until both, and any resource holding
  // it, are released.
  result_device.m_impl = device;
  Queue queue;
  queue.m_device = device;
  return std::pair{result_device, queue};
}

// ---------------------------------------------------------------------------------------------

namespace detail {
namespace {
// Incremented in every `DeviceImpl` constructor and decremented in its destructor, across all
// threads.
std::atomic<std::size_t> g_live_devices{0};
} // namespace

std::size_t live_devices() {
  return g_live_devices.load();
}

DeviceImpl::DeviceImpl() {
  g_live_devices.fetch_add(1);
}

DeviceImpl::~DeviceImpl() {
  g_live_devices.fetch_sub(1);
  compiler.reset(); // its context shares this one's objects
  // When the context cannot be made current, GL deletion is skipped, since the calls would reach
  // another context.
  if (context == nullptr || !context->make_current())
    return;
  // Cleared first so the driver cannot call `on_gl_debug` with a pointer to this dying device.
  glDebugMessageCallback(nullptr, nullptr);
  if (default_sampler != 0)
    glDeleteSamplers(1, &default_sampler);
  if (empty_vao != 0)
    glDeleteVertexArrays(1, &empty_vao);
}

void DeviceImpl::report(ErrorType type, std::string message) {
  // The cast assumes `ErrorFilter` values match `ErrorType` values one for one.
  const auto filter = static_cast<ErrorFilter>(type);
  // Searches from the innermost scope out. A matching scope keeps only its first error and drops
  // later ones. With scopes [Validation, OutOfMemory], a validation error skips the inner scope
  // and lands in the outer one.
  for (auto scope = scopes.rbegin(); scope != scopes.rend(); ++scope) {
    if (scope->filter != filter)
      continue;
    if (!scope->error)
      scope->error = Error{type, std::move(message)};
    return;
  }
  // Copied under the lock and called outside it, so the callback may itself replace the callback
  // without deadlocking on the non-recursive mutex.
  UncapturedErrorCallback callback;
  {
    std::lock_guard lock(callback_mutex);
    callback = error_callback;
  }
  if (callback)
    callback(Error{type, std::move(message)});
}

void DeviceImpl::lose(DeviceLostReason reason, const std::string& message) {
  // `exchange` lets only the first call proceed, so the lost callback runs at most once.
  if (lost.exchange(true))
    return;
  DeviceLostCallback callback;
  {
    std::lock_guard lock(callback_mutex);
    // Moved out and cleared so a later `set_device_lost_callback` does not see the old one.
    callback = std::move(lost_callback);
    lost_callback = nullptr;
  }
  if (callback)
    callback(reason, message);
}

// Pass or fail is returned; a failure is also reported as a validation error on `device`, not on
// the owner.
bool check_owner(DeviceImpl& device, const DeviceImpl* owner, const char* what) {
  if (owner == &device)
    return true;
  device.report(ErrorType::Validation,
                std::string(what) + " belongs to another device and cannot be used here");
  return false;
}

} // namespace detail

const Limits& Device::limits() const {
  return m_impl->limits;
}
DeviceType adapter_type(const Device& device) {
  // An empty handle gives `Other` instead of dereferencing a null impl.
  return device ? device.m_impl->adapter_type : DeviceType::Other;
}

MemoryHints Device::memory_hints() const {
  return m_impl->memory_hints;
}
const std::string& Device::label() const {
  return m_impl->label;
}
bool Device::is_lost() const {
  return m_impl->lost.load();
}

void Device::push_error_scope(ErrorFilter filter) const {
  // No lock here, unlike the callbacks: scopes are touched only from the device's thread, as
  // `report` assumes.
  m_impl->scopes.push_back({filter, std::nullopt});
}

std::optional<Error> Device::pop_error_scope() const {
  // An unmatched pop returns an error rather than nullopt, which would read as "no error".
  if (m_impl->scopes.empty()) {
    return Error{ErrorType::Validation, "pop_error_scope without a matching push"};
  }
  // The innermost scope's first captured error, or nullopt if none was captured.
  auto error = std::move(m_impl->scopes.back().error);
  m_impl->scopes.pop_back();
  return error;
}

void Device::set_uncaptured_error_callback(UncapturedErrorCallback callback) const {
  std::lock_guard lock(m_impl->callback_mutex);
  m_impl->error_callback = std::move(callback);
}

void Device::set_device_lost_callback(DeviceLostCallback callback) const {
  std::lock_guard lock(m_impl->callback_mutex);
  m_impl->lost_callback = std::move(callback);
}

void Device::destroy() const {
  // Only marks the device lost and runs the lost callback; GL objects are freed in `~DeviceImpl`.
  m_impl->lose(DeviceLostReason::Destroyed, "device destroyed");
}

void Device::poll_wait() const {
  m_impl->make_current();
  // Blocks until every GL command issued on the device's context has completed.
  glFinish();
}

} // namespace platform::gpu
