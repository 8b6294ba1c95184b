// A small GPU layer in WebGPU's shape on OpenGL 4.5 core.
//
// Objects are reference-counted handles: a copy refers to the same GPU object, and the object
// is released with its last handle (commands recorded but not yet submitted keep what they
// use alive). A default-constructed handle is empty. Every object belongs to the device that
// made it; using it with another device is a validation error and the command is skipped.
//
// All GL work happens on the thread that uses the device (the one that created it); only the
// device-lost path and the error callbacks may be reached from other threads. Queue writes
// are buffered and applied at the next submit, before the submitted commands run, as WebGPU
// orders them.
#pragma once

#include <platform/gpu/types.h>

#include <cstddef>
#include <expected>
#include <functional>
#include <memory>
#include <optional>
#include <span>
#include <string>
#include <vector>

namespace platform::gpu {

namespace detail {
struct InstanceImpl;
struct AdapterImpl;
struct DeviceImpl;
struct BufferImpl;
struct TextureImpl;
struct TextureViewImpl;
struct PendingTextureImpl;
struct SamplerImpl;
struct BindGroupLayoutImpl;
struct BindGroupImpl;
struct PipelineLayoutImpl;
struct ShaderModuleImpl;
struct RenderPipelineImpl;
struct ComputePipelineImpl;
struct CommandList;
struct SurfaceImpl;
} // namespace detail

class Adapter;
class Device;
class Queue;
class Surface;

class Instance {
public:
  Instance() = default;
  explicit Instance(const InstanceDescriptor& descriptor);
  explicit operator bool() const { return m_impl != nullptr; }

  Backends backends() const;
  // Blocks until the answer is there. Empty when none of the instance's backends exists here
  // (only GL does) or no context of OpenGL 4.5 core can be made on the instance's display.
  std::optional<Adapter> request_adapter(const RequestAdapterOptions& options) const;
  // A surface for an SDL window (instance made with an SDL display) or a raw X11 window
  // (instance made with that X11 display). The error is a readable text.
  [[nodiscard]] std::expected<Surface, std::string>
  create_surface(const WindowHandle& window) const;

  std::shared_ptr<detail::InstanceImpl> m_impl;
};

class Adapter {
public:
  Adapter() = default;
  explicit operator bool() const { return m_impl != nullptr; }
  AdapterInfo get_info() const;
  Limits limits() const;
  // Blocks until the device exists. The error is the description of why it could not be made
  // (for example limits beyond the adapter's).
  [[nodiscard]] std::expected<std::pair<Device, Queue>, std::string>
  request_device(const DeviceDescriptor& descriptor) const;

  std::shared_ptr<detail::AdapterImpl> m_impl;
};

class Buffer {
public:
  Buffer() = default;
  explicit operator bool() const { return m_impl != nullptr; }
  std::uint64_t size() const;
  std::uint32_t usage() const;
  // The contents of a MapRead buffer after all submitted work (and pending queue writes).
  // Blocks. An error text for a buffer without MapRead or a range outside it.
  [[nodiscard]] std::expected<std::vector<std::byte>, std::string> read(std::uint64_t offset,
                                                                        std::uint64_t size) const;
  std::shared_ptr<detail::BufferImpl> m_impl;
};

class Texture;

class TextureView {
public:
  TextureView() = default;
  explicit operator bool() const { return m_impl != nullptr; }
  // The texture it views; none for a default-made view.
  Texture texture() const;
  // Whether it views the whole of its texture (every level and layer) in the texture's format.
  bool whole() const;
  std::shared_ptr<detail::TextureViewImpl> m_impl;
};

class Texture {
public:
  Texture() = default;
  explicit operator bool() const { return m_impl != nullptr; }
  TextureView create_view(const TextureViewDescriptor& descriptor = {}) const;
  std::uint32_t width() const;
  std::uint32_t height() const;
  std::uint32_t depth_or_array_layers() const;
  std::uint32_t mip_level_count() const;
  std::uint32_t sample_count() const;
  TextureFormat format() const;
  TextureDimension dimension() const;
  std::uint32_t usage() const;
  std::shared_ptr<detail::TextureImpl> m_impl;
};

// A texture being made on the device's compile thread (Device::create_texture_ahead). Lives
// and is taken on the device's thread; dropped untaken, it releases what was made.
class PendingTexture {
public:
  PendingTexture() = default;
  PendingTexture(PendingTexture&&) noexcept = default;
  PendingTexture& operator=(PendingTexture&& other) noexcept;
  ~PendingTexture();
  explicit operator bool() const { return m_impl != nullptr; }
  // The texture: waits for the compile thread if it is making it, and makes it here, as
  // create_texture does, if that thread has not begun it or could not. Empty afterwards.
  Texture take();
  std::shared_ptr<detail::PendingTextureImpl> m_impl;
  std::shared_ptr<detail::DeviceImpl> m_device;
};

class Sampler {
public:
  Sampler() = default;
  explicit operator bool() const { return m_impl != nullptr; }
  std::shared_ptr<detail::SamplerImpl> m_impl;
};

class BindGroupLayout {
public:
  BindGroupLayout() = default;
  explicit operator bool() const { return m_impl != nullptr; }
  std::shared_ptr<detail::BindGroupLayoutImpl> m_impl;
};

class BindGroup {
public:
  BindGroup() = default;
  explicit operator bool() const { return m_impl != nullptr; }
  std::shared_ptr<detail::BindGroupImpl> m_impl;
};

class PipelineLayout {
public:
  PipelineLayout() = default;
  explicit operator bool() const { return m_impl != nullptr; }
  std::shared_ptr<detail::PipelineLayoutImpl> m_impl;
};

class ShaderModule {
public:
  ShaderModule() = default;
  explicit operator bool() const { return m_impl != nullptr; }
  std::shared_ptr<detail::ShaderModuleImpl> m_impl;
};

class RenderPipeline {
public:
  RenderPipeline() = default;
  explicit operator bool() const { return m_impl != nullptr; }
  // False while the compile thread still works on a pipeline made ahead (never blocks).
  bool is_ready() const;
  // Blocks the thread that calls it (any thread) until the compile thread is done with the
  // pipeline; returns at once for one not made ahead. It holds no GL object, so it may run
  // and end on a worker.
  std::function<void()> completion_wait() const;
  std::shared_ptr<detail::RenderPipelineImpl> m_impl;
};

class ComputePipeline {
public:
  ComputePipeline() = default;
  explicit operator bool() const { return m_impl != nullptr; }
  std::shared_ptr<detail::ComputePipelineImpl> m_impl;
};

class CommandBuffer {
public:
  CommandBuffer() = default;
  explicit operator bool() const { return m_list != nullptr; }
  std::shared_ptr<detail::CommandList> m_list;
};

// Records a render pass into its encoder. end() closes it (the destructor does too); the
// encoder accepts no other command while a pass is open.
class RenderPass {
public:
  RenderPass(RenderPass&&) noexcept;
  RenderPass& operator=(RenderPass&&) noexcept;
  ~RenderPass();

  void set_pipeline(const RenderPipeline& pipeline);
  void set_bind_group(std::uint32_t index, const BindGroup& group,
                      std::span<const std::uint32_t> dynamic_offsets = {});
  void set_vertex_buffer(std::uint32_t slot, const Buffer& buffer, std::uint64_t offset = 0);
  void set_index_buffer(const Buffer& buffer, IndexFormat format, std::uint64_t offset = 0);
  // Pixels from the top-left corner of the attachments.
  void set_viewport(float x, float y, float width, float height, float min_depth, float max_depth);
  void set_scissor_rect(std::uint32_t x, std::uint32_t y, std::uint32_t width,
                        std::uint32_t height);
  void set_blend_constant(const Color& color);
  void draw(std::uint32_t vertex_count, std::uint32_t instance_count = 1,
            std::uint32_t first_vertex = 0, std::uint32_t first_instance = 0);
  void draw_indexed(std::uint32_t index_count, std::uint32_t instance_count = 1,
                    std::uint32_t first_index = 0, std::int32_t base_vertex = 0,
                    std::uint32_t first_instance = 0);
  void end();

private:
  friend class CommandEncoder;
  struct State;
  explicit RenderPass(std::unique_ptr<State> state);
  std::unique_ptr<State> m_state;
};

class ComputePass {
public:
  ComputePass(ComputePass&&) noexcept;
  ComputePass& operator=(ComputePass&&) noexcept;
  ~ComputePass();

  void set_pipeline(const ComputePipeline& pipeline);
  void set_bind_group(std::uint32_t index, const BindGroup& group,
                      std::span<const std::uint32_t> dynamic_offsets = {});
  void dispatch_workgroups(std::uint32_t x, std::uint32_t y = 1, std::uint32_t z = 1);
  void end();

private:
  friend class CommandEncoder;
  struct State;
  explicit ComputePass(std::unique_ptr<State> state);
  std::unique_ptr<State> m_state;
};

class CommandEncoder {
public:
  CommandEncoder() = default;
  explicit operator bool() const { return m_list != nullptr; }

  RenderPass begin_render_pass(const RenderPassDescriptor& descriptor);
  ComputePass begin_compute_pass(const ComputePassDescriptor& descriptor = {});
  void copy_buffer_to_buffer(const Buffer& source, std::uint64_t source_offset,
                             const Buffer& destination, std::uint64_t destination_offset,
                             std::uint64_t size);
  // bytes_per_row must be a multiple of 256, as in WebGPU.
  void copy_texture_to_buffer(const TexelCopyTextureInfo& source, const Buffer& destination,
                              const TexelCopyBufferLayout& layout, const Extent3d& size);
  void copy_buffer_to_texture(const Buffer& source, const TexelCopyBufferLayout& layout,
                              const TexelCopyTextureInfo& destination, const Extent3d& size);
  void copy_texture_to_texture(const TexelCopyTextureInfo& source,
                               const TexelCopyTextureInfo& destination, const Extent3d& size);
  void clear_buffer(const Buffer& buffer, std::uint64_t offset = 0,
                    std::optional<std::uint64_t> size = std::nullopt);
  CommandBuffer finish();

  std::shared_ptr<detail::CommandList> m_list;
};

class Queue {
public:
  Queue() = default;
  explicit operator bool() const { return m_device != nullptr; }

  // Both copy the data at once and apply it at the next submit, before its commands.
  void write_buffer(const Buffer& buffer, std::uint64_t offset,
                    std::span<const std::byte> data) const;
  void write_texture(const TexelCopyTextureInfo& destination, std::span<const std::byte> data,
                     const TexelCopyBufferLayout& layout, const Extent3d& size) const;
  void submit(std::span<const CommandBuffer> command_buffers) const;
  void submit(const CommandBuffer& command_buffer) const { submit(std::span(&command_buffer, 1)); }
  // Submits so far. A resource used by commands recorded while this read n may be written
  // again for new commands once it reads more than n: writes land after earlier submits.
  [[nodiscard]] std::uint64_t submissions() const;

  std::shared_ptr<detail::DeviceImpl> m_device;
};

using UncapturedErrorCallback = std::function<void(const Error&)>;
using DeviceLostCallback = std::function<void(DeviceLostReason, const std::string&)>;

class Device {
public:
  Device() = default;
  explicit operator bool() const { return m_impl != nullptr; }

  const Limits& limits() const;
  MemoryHints memory_hints() const;
  const std::string& label() const;
  // True once the device is lost or destroyed; its objects stay valid handles but draw nothing.
  bool is_lost() const;

  Buffer create_buffer(const BufferDescriptor& descriptor) const;
  // New textures read as zero in every texel.
  Texture create_texture(const TextureDescriptor& descriptor) const;
  // The same texture with its storage allocated and zeroed on the device's compile thread (a
  // GL context of its own sharing this one's objects), ahead of its first use: a software
  // driver writes every byte of a new texture, and first touching fresh memory costs
  // milliseconds a megabyte on a virtual machine. That thread makes textures before the
  // pipelines it has yet to link. Made at once, as create_texture makes it (and reports an
  // invalid descriptor), where no shared context can be had.
  PendingTexture create_texture_ahead(const TextureDescriptor& descriptor) const;
  Sampler create_sampler(const SamplerDescriptor& descriptor = {}) const;
  BindGroupLayout create_bind_group_layout(const BindGroupLayoutDescriptor& descriptor) const;
  BindGroup create_bind_group(const BindGroupDescriptor& descriptor) const;
  PipelineLayout create_pipeline_layout(const PipelineLayoutDescriptor& descriptor) const;
  ShaderModule create_shader_module(const ShaderModuleDescriptor& descriptor) const;
  // A stage that does not compile or link is a validation error carrying the GL info log;
  // the pipeline is then invalid and passes that use it draw nothing.
  RenderPipeline create_render_pipeline(const RenderPipelineDescriptor& descriptor) const;
  // The same pipeline, made ahead of its first use on the device's compile thread (a GL
  // context of its own that shares this one's objects), so this call returns at once. That
  // thread links the program and draws it once into 1×1 attachments of the descriptor's
  // formats with `warm_groups` bound at their indices: a driver that builds a program's code
  // for the state of its first draw (a software rasteriser does, for the bound textures'
  // formats too) builds it there, not in a frame. The pipeline is usable at once; the first
  // pass that sets it waits for the thread if it has not finished, and a failure is reported
  // then as create_render_pipeline reports it. Made as create_render_pipeline does where no
  // shared context can be had.
  RenderPipeline create_render_pipeline_async(const RenderPipelineDescriptor& descriptor,
                                              std::span<const BindGroup> warm_groups = {}) const;
  ComputePipeline create_compute_pipeline(const ComputePipelineDescriptor& descriptor) const;
  CommandEncoder create_command_encoder(const CommandEncoderDescriptor& descriptor = {}) const;

  // Errors go to the innermost scope whose filter matches, else to the uncaptured-error
  // callback. pop_error_scope answers at once (GL errors are synchronous here).
  void push_error_scope(ErrorFilter filter) const;
  std::optional<Error> pop_error_scope() const;
  void set_uncaptured_error_callback(UncapturedErrorCallback callback) const;
  // Called once, from whichever thread notices the loss.
  void set_device_lost_callback(DeviceLostCallback callback) const;
  // Loses the device on purpose (reason Destroyed).
  void destroy() const;
  // Waits until the GPU has finished all submitted work.
  void poll_wait() const;

  std::shared_ptr<detail::DeviceImpl> m_impl;
};

// A group to bind for create_render_pipeline_async's warm-up draw, for a layout that samples a
// texture at binding 0 with a sampler at 1 and reads a uniform buffer at 2: a 1×1 RGBA
// texture, `sampler` and a zeroed buffer of `uniform_bytes`.
BindGroup sampling_warm_group(const Device& device, const BindGroupLayout& layout,
                              const Sampler& sampler, std::uint64_t uniform_bytes);

struct SurfaceTexture {
  Texture texture; // empty unless the status is Good or Suboptimal
  SurfaceStatus status = SurfaceStatus::Good;
};

class Surface {
public:
  Surface() = default;
  explicit operator bool() const { return m_impl != nullptr; }

  SurfaceCapabilities get_capabilities(const Adapter& adapter) const;
  // A rejected configuration is a validation error on the device (catch it with an error
  // scope); the surface then has no configuration.
  void configure(const Device& device, const SurfaceConfiguration& config) const;
  // The frame's texture: render attachment only, of the configured size and format. Size
  // changes of the window make the answer Suboptimal until the surface is configured again;
  // a minimised window answers Occluded.
  SurfaceTexture get_current_texture() const;
  void present() const;

  std::shared_ptr<detail::SurfaceImpl> m_impl;
};

} // namespace platform::gpu
