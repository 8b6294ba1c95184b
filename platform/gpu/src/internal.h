// The objects behind the public handles, shared by the sources of the GPU layer.
#pragma once

#include <platform/gpu/gpu.h>
#include <platform/gpu/readback.h>

#include <epoxy/egl.h>
#include <epoxy/gl.h>

#include <atomic>
#include <condition_variable>
#include <cstddef>
#include <functional>
#include <map>
#include <memory>
#include <mutex>
#include <optional>
#include <span>
#include <string>
#include <thread>
#include <vector>

namespace platform::gpu::detail {

// One OpenGL context: made by SDL on an SDL window, or by EGL (surfaceless or on an X11
// display). A device owns one; GL objects live in it.
struct GlContext {
  enum class Kind { Sdl, Egl };
  Kind kind = Kind::Egl;
  SDL_Window* sdl_window = nullptr; // the window the SDL context was made on
  std::uint32_t sdl_window_id = 0;  // with the window's tag, tells whether it still exists
  bool sdl_on_egl = false;          // SDL's driver makes EGL contexts (and window surfaces)
  void* sdl_context = nullptr;
  EGLDisplay egl_display = EGL_NO_DISPLAY;
  EGLContext egl_context = EGL_NO_CONTEXT;
  bool robust = false;

  GlContext() = default;
  GlContext(const GlContext&) = delete;
  GlContext& operator=(const GlContext&) = delete;
  ~GlContext();

  // Current on this thread with any drawable (GL work into textures needs none). False when
  // it cannot be made so (its SDL window is gone): GL calls then would reach another context.
  bool make_current();
  // Current with the default framebuffer of an SDL window or an EGL surface.
  void make_current_on(SDL_Window* window);
  void make_current_on(EGLSurface surface);
  // Current on a worker thread that only compiles and draws into textures: with no drawable
  // where the platform allows it, else on the SDL window where GLX allows that. False when
  // neither works: EGL forbids one surface current on two threads.
  [[nodiscard]] bool make_current_on_worker();
  // Leaves this thread with no context and frees what the platform kept for it (a worker that
  // is about to end); harmless when nothing was made current.
  void release_from_worker();
  // Whether the SDL window it was made on still exists. Once it is gone, SDL may have unloaded
  // its GL library with it, and the context's handle may already name another context.
  [[nodiscard]] bool sdl_window_alive() const;
};

// EGL display for an X11 connection, or the surfaceless platform when `x11_display` is null.
// Displays are initialised once and kept for the process (EGL does not count references).
[[nodiscard]] std::expected<EGLDisplay, std::string> egl_display_for(void* x11_display);
[[nodiscard]] std::expected<std::unique_ptr<GlContext>, std::string>
create_context(const DisplayHandle& display);
// A context of the same kind that shares `main`'s programs, textures, buffers and samplers,
// for a worker thread. Made on the thread that uses `main`, which it leaves current there.
[[nodiscard]] std::expected<std::unique_ptr<GlContext>, std::string>
create_shared_context(GlContext& main);
// The state every context of ours starts with (clip control, seamless cubes, sRGB writes,
// byte-aligned transfers); a software rasteriser builds a program's code for it.
void apply_context_defaults();

// An EGL window surface. EGL allows one per native window, so the surfaces an instance makes
// for the same X11 window share it.
struct EglWindowSurface {
  EGLDisplay display = EGL_NO_DISPLAY;
  EGLSurface surface = EGL_NO_SURFACE;
  ~EglWindowSurface();
};

// Forgets that `drawable` is current on this thread (it is about to be destroyed).
void forget_drawable(const void* drawable);

struct InstanceImpl {
  Backends backends;
  DisplayHandle display;
  std::mutex mutex;
  std::map<unsigned long, std::weak_ptr<EglWindowSurface>> egl_windows;
  int failing_surface_creations = 0;
  std::string failing_surface_message;
};

struct AdapterImpl {
  std::shared_ptr<InstanceImpl> instance;
  AdapterInfo info;
  Limits limits;
  std::unique_ptr<GlContext> spare_context; // the probe context, handed to the first device
  std::mutex mutex;
};

struct CompileThread;

struct ErrorScope {
  ErrorFilter filter;
  std::optional<Error> error;
};

struct DeviceImpl {
  std::shared_ptr<InstanceImpl> instance;
  std::unique_ptr<GlContext> context;
  std::string label;
  Limits limits;
  MemoryHints memory_hints = MemoryHints::Performance;
  DeviceType adapter_type = DeviceType::Other; // the kind of the adapter it was made from

  std::atomic<bool> lost{false};
  std::mutex callback_mutex;
  DeviceLostCallback lost_callback;
  UncapturedErrorCallback error_callback;
  std::vector<ErrorScope> scopes;

  std::uint64_t submissions = 0; // submits so far, lost device included
  std::atomic<std::uint64_t> program_links{0}; // programs linked on either thread
  std::atomic<std::uint64_t> textures_ahead{0}; // texture storages made on the compile thread
  // Made at the first pipeline compiled ahead; none where no shared context can be made.
  std::unique_ptr<CompileThread> compiler;
  bool compiler_unavailable = false;

  unsigned default_sampler = 0; // nearest, clamp to edge: for textures bound without one
  unsigned empty_vao = 0;

  DeviceImpl();
  DeviceImpl(const DeviceImpl&) = delete;
  DeviceImpl& operator=(const DeviceImpl&) = delete;
  ~DeviceImpl();
  // False when its context cannot be made current: nothing of it may be touched then (its
  // objects go with the context).
  bool make_current() { return context->make_current(); }
  void report(ErrorType type, std::string message);
  void lose(DeviceLostReason reason, const std::string& message);
};

// Devices made and not yet destroyed, in the whole process.
std::size_t live_devices();

// A resource records the device it belongs to; using it elsewhere is a validation error.
bool check_owner(DeviceImpl& device, const DeviceImpl* owner, const char* what);

struct GlFormat {
  unsigned internal = 0; // sized internal format
  unsigned external = 0; // pixel transfer format
  unsigned type = 0;     // pixel transfer type
  unsigned bytes = 0;    // bytes per texel in transfers
};
GlFormat gl_format(TextureFormat format);
unsigned gl_compare(CompareFunction function);

struct BufferImpl {
  std::shared_ptr<DeviceImpl> device;
  unsigned id = 0;
  BufferDescriptor descriptor;
  ~BufferImpl();
};

struct SurfaceImpl;

struct TextureImpl {
  std::shared_ptr<DeviceImpl> device;
  unsigned id = 0;
  unsigned target = 0;
  TextureDescriptor descriptor;
  // A swapchain texture: drawing into it draws into the surface's default framebuffer.
  SurfaceImpl* surface = nullptr;
  ~TextureImpl();
};

struct TextureViewImpl {
  std::shared_ptr<TextureImpl> texture;
  TextureFormat format = TextureFormat::Undefined;
  TextureViewDimension dimension = TextureViewDimension::D2;
  std::uint32_t base_mip = 0, mip_count = 1;
  std::uint32_t base_layer = 0, layer_count = 1;
  unsigned view_id = 0; // a GL texture view when the view is not the whole texture
  unsigned sample_id() const { return view_id != 0 ? view_id : texture->id; }
  ~TextureViewImpl();
};

struct SamplerImpl {
  std::shared_ptr<DeviceImpl> device;
  unsigned id = 0;
  SamplerDescriptor descriptor;
  ~SamplerImpl();
};

struct BindGroupLayoutImpl {
  std::shared_ptr<DeviceImpl> device;
  BindGroupLayoutDescriptor descriptor;
};

struct BoundResource {
  enum class Kind { UniformBuffer, StorageBuffer, SampledTexture, StorageTexture, Sampler };
  Kind kind = Kind::UniformBuffer;
  std::uint32_t binding = 0;
  bool dynamic = false;
  std::shared_ptr<BufferImpl> buffer;
  std::uint64_t offset = 0, size = 0;
  std::shared_ptr<TextureViewImpl> view;
  std::shared_ptr<SamplerImpl> sampler; // for a sampled texture: the one it is read with
  StorageTextureAccess access = StorageTextureAccess::WriteOnly;
};

struct BindGroupImpl {
  std::shared_ptr<DeviceImpl> device;
  std::shared_ptr<BindGroupLayoutImpl> layout;
  std::vector<BoundResource> resources; // by binding
  bool valid = true;
};

struct PipelineLayoutImpl {
  std::shared_ptr<DeviceImpl> device;
  std::vector<std::shared_ptr<BindGroupLayoutImpl>> groups;
};

struct ShaderModuleImpl {
  std::shared_ptr<DeviceImpl> device;
  std::string label;
  std::string glsl;
};

// Work handed to the compile thread, as its caller waits on it. Its results are written
// before `done` is set under the mutex, and read once `done` is seen.
struct PendingWork {
  std::mutex mutex;
  std::condition_variable finished;
  bool started = false, done = false, cancelled = false;
};

// A program the compile thread links (and draws once) for a pipeline. Plain data only: the
// thread never holds a handle, so no GL object is ever released there.
struct PendingLink : PendingWork {
  // The compile thread could not make its context current: the device's thread links it.
  bool no_context = false;
  std::expected<unsigned, std::string> program = std::unexpected(std::string("not linked"));
  std::vector<std::pair<unsigned, ShaderModuleImpl>> stages;
  std::vector<std::string> entries;
  RenderPipelineDescriptor descriptor; // module/layout pointers cleared
  // Bound for the warm-up draw; the pipeline keeps them alive until the link is settled.
  std::vector<std::pair<std::uint32_t, const BindGroupImpl*>> groups;
};

// A texture's storage made (allocated and zeroed) on the compile thread. The thread only makes
// it; the id passes to a TextureImpl at take(), on the device's thread, which releases it there.
struct PendingTextureImpl : PendingWork {
  unsigned id = 0, target = 0; // id 0 once done: not made there
  TextureDescriptor descriptor;
  Texture made; // made at once on the device's thread
};

// A texture's GL name and target with its storage made and zeroed, on the current context.
std::pair<unsigned, unsigned> make_texture_storage(const TextureDescriptor& descriptor);

struct RenderPipelineImpl {
  std::shared_ptr<DeviceImpl> device;
  RenderPipelineDescriptor descriptor; // module/layout pointers cleared after creation
  unsigned program = 0;
  unsigned vao = 0;
  std::vector<VertexBufferLayout> buffers;
  bool valid = false;
  std::shared_ptr<PendingLink> pending; // of a pipeline made ahead; set once at creation
  bool settled = true;                  // false until the pending link is taken over
  std::vector<BindGroup> warm_groups;   // what the pending warm-up draw binds
  ~RenderPipelineImpl();
};

// Waits for a pending program (if any) and finishes the pipeline on the device's thread: its
// vertex array, or the validation error of a failed link.
void settle(RenderPipelineImpl& pipeline);

// A worker with a GL context sharing the device's objects: links programs and draws each
// once into 1×1 attachments of the pipeline's formats, so that a driver which builds a
// program's code at its first draw (llvmpipe) does so here, not in a frame; and makes the
// storage of textures asked for ahead.
struct CompileThread {
  std::unique_ptr<GlContext> context;
  DeviceImpl* device = nullptr; // for its counts only
  std::mutex mutex;
  std::condition_variable wake;
  std::vector<std::shared_ptr<PendingLink>> queue;
  std::vector<std::shared_ptr<PendingTextureImpl>> textures; // made before any queued link
  // False once its context could not be made current there: nothing more is sent to it.
  std::atomic<bool> usable{true};
  std::jthread thread;

  ~CompileThread();
  void start();
  void push(std::shared_ptr<PendingLink> job);
  void push(std::shared_ptr<PendingTextureImpl> job);
};

// The device's compile thread, started on first use (on the device's thread); null where no
// shared context can be made.
CompileThread* compile_thread_of(DeviceImpl& device);

struct ComputePipelineImpl {
  std::shared_ptr<DeviceImpl> device;
  std::string label;
  unsigned program = 0;
  bool valid = false;
  ~ComputePipelineImpl();
};

// Recorded commands run at submit, in order, with the device's context current.
struct CommandList {
  std::shared_ptr<DeviceImpl> device;
  std::string label;
  std::vector<std::function<void(DeviceImpl&)>> commands;
  bool pass_open = false;
  bool finished = false;
  bool submitted = false;
};

// Compiles and links one program from stages of shader modules; the error is the info log.
[[nodiscard]] std::expected<unsigned, std::string>
link_program(const std::vector<std::pair<unsigned, const ShaderModuleImpl*>>& stages,
             const std::vector<std::string>& entries);

// Binds the resources of a bind group at GL bindings of group `index`.
void bind_group_resources(const BindGroupImpl& group, std::uint32_t index,
                          std::span<const std::uint32_t> dynamic_offsets);
bool group_has_storage(const BindGroupImpl& group);
// Sets the fixed-function state of a render pipeline (blending, depth, culling, sampling).
void apply_pipeline_state(const RenderPipelineImpl& pipeline);
// The same from a descriptor, for a program and vertex array of the current context.
void apply_pipeline_state(const RenderPipelineDescriptor& descriptor, unsigned program,
                          unsigned vao);

struct SurfaceImpl {
  std::shared_ptr<InstanceImpl> instance;
  WindowHandle window;
  std::shared_ptr<EglWindowSurface> egl; // raw X11 windows
  EGLSurface egl_surface() const { return egl != nullptr ? egl->surface : EGL_NO_SURFACE; }
  std::shared_ptr<DeviceImpl> device; // of the last configure
  std::optional<SurfaceConfiguration> config;
  std::shared_ptr<TextureImpl> texture; // the swapchain texture of the configuration
  int applied_interval = 1000;          // none applied yet
  int effective_interval = 1000;        // what the window system took

  // Test hooks.
  std::vector<SurfaceStatus> queued_statuses;
  int failing_configures = 0;
  std::string failing_configure_message;
  std::optional<SurfaceCapabilities> capabilities_override;
  bool capture = false;
  std::optional<Image> last_presented;
  int presents = 0;

  ~SurfaceImpl();
  // The size of the drawable as the window system sees it now.
  std::pair<std::uint32_t, std::uint32_t> drawable_size() const;
  void make_current_on(GlContext& context) const;
};

} // namespace platform::gpu::detail
