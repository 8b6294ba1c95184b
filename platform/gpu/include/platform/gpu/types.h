// Plain values of the GPU layer: enums, flags, limits and descriptors. They follow WebGPU's
// names and meanings so that code written against this layer reads like WebGPU code.
#pragma once

#include <array>
#include <cstdint>
#include <optional>
#include <string>
#include <variant>
#include <vector>

struct SDL_Window;

namespace platform::gpu {

class Buffer;
class Sampler;
class TextureView;
class BindGroupLayout;
class PipelineLayout;
class ShaderModule;

// ---------------------------------------------------------------------------------------------
// Backends, adapters, limits

enum class Backend : std::uint8_t { Empty, Vulkan, Metal, Dx12, Gl, BrowserWebGpu };

// A set of backends. OpenGL is the only one this layer implements; the others are known by
// name so that a request for them is understood and answered with "no adapter".
struct Backends {
  std::uint32_t bits = 0;

  static constexpr Backends none() { return {}; }
  static constexpr Backends of(Backend b) { return {1u << static_cast<unsigned>(b)}; }
  static constexpr Backends vulkan() { return of(Backend::Vulkan); }
  static constexpr Backends metal() { return of(Backend::Metal); }
  static constexpr Backends dx12() { return of(Backend::Dx12); }
  static constexpr Backends gl() { return of(Backend::Gl); }
  static constexpr Backends browser_webgpu() { return of(Backend::BrowserWebGpu); }
  // Vulkan, Metal, Direct3D 12 and browser WebGPU.
  static constexpr Backends primary() {
    return {vulkan().bits | metal().bits | dx12().bits | browser_webgpu().bits};
  }
  // Every backend.
  static constexpr Backends all() { return {primary().bits | gl().bits}; }

  constexpr bool contains(Backend b) const { return (bits & of(b).bits) != 0; }
  constexpr bool empty() const { return bits == 0; }
  friend constexpr bool operator==(Backends, Backends) = default;
};

// "VULKAN | GL", "PRIMARY", "all" style names.
std::string to_string(Backends backends);
std::string to_string(Backend backend);

enum class PowerPreference : std::uint8_t { None, LowPower, HighPerformance };
enum class MemoryHints : std::uint8_t { Performance, MemoryUsage };
enum class DeviceType : std::uint8_t { Other, IntegratedGpu, DiscreteGpu, VirtualGpu, Cpu };
std::string to_string(DeviceType type); // "Cpu", "IntegratedGpu", ...

struct AdapterInfo {
  std::string name;        // GL_RENDERER
  std::string vendor;      // GL_VENDOR
  std::string driver;      // GL_VERSION
  std::string driver_info; // GL_SHADING_LANGUAGE_VERSION
  DeviceType device_type = DeviceType::Other;
  Backend backend = Backend::Gl;
};

// WebGPU's default limits; an adapter reports what it can do, a device enforces what it asked.
struct Limits {
  std::uint32_t max_texture_dimension_1d = 8192;
  std::uint32_t max_texture_dimension_2d = 8192;
  std::uint32_t max_texture_dimension_3d = 2048;
  std::uint32_t max_texture_array_layers = 256;
  std::uint32_t max_bind_groups = 4;
  std::uint32_t max_bindings_per_bind_group = 8; // fixed by how groups map onto GL bindings
  std::uint32_t max_uniform_buffer_binding_size = 65536;
  std::uint32_t max_storage_buffer_binding_size = 134217728;
  std::uint64_t max_buffer_size = 268435456;
  std::uint32_t max_vertex_buffers = 8;
  std::uint32_t max_vertex_attributes = 16;
  std::uint32_t max_vertex_buffer_array_stride = 2048;
  std::uint32_t max_color_attachments = 8;
  std::uint32_t min_uniform_buffer_offset_alignment = 256;
  std::uint32_t min_storage_buffer_offset_alignment = 256;
  std::uint32_t max_compute_workgroup_storage_size = 16384;
  std::uint32_t max_compute_invocations_per_workgroup = 256;
  std::uint32_t max_compute_workgroup_size_x = 256;
  std::uint32_t max_compute_workgroup_size_y = 256;
  std::uint32_t max_compute_workgroup_size_z = 64;
  std::uint32_t max_compute_workgroups_per_dimension = 65535;
};

// ---------------------------------------------------------------------------------------------
// Native handles

// An SDL window made with SDL_WINDOW_OPENGL; contexts come from SDL.
struct SdlWindowHandle {
  SDL_Window* window = nullptr;
};
// A raw X11 connection (Display*) and window id; contexts come from EGL on that display.
struct X11DisplayHandle {
  void* display = nullptr;
};
struct X11WindowHandle {
  unsigned long window = 0;
};
// No display: an instance without one runs on an EGL surfaceless context.
using DisplayHandle = std::variant<std::monostate, SdlWindowHandle, X11DisplayHandle>;
using WindowHandle = std::variant<SdlWindowHandle, X11WindowHandle>;

struct InstanceDescriptor {
  Backends backends = Backends::all();
  DisplayHandle display;
};

struct RequestAdapterOptions {
  PowerPreference power_preference = PowerPreference::None;
  bool force_fallback_adapter = false;
  const class Surface* compatible_surface = nullptr;
};

struct DeviceDescriptor {
  std::string label;
  Limits required_limits;
  MemoryHints memory_hints = MemoryHints::Performance;
};

// ---------------------------------------------------------------------------------------------
// Errors

enum class ErrorType : std::uint8_t { Validation, OutOfMemory, Internal };
enum class ErrorFilter : std::uint8_t { Validation, OutOfMemory, Internal };
struct Error {
  ErrorType type = ErrorType::Validation;
  std::string message;
};
enum class DeviceLostReason : std::uint8_t { Unknown, Destroyed };
std::string to_string(DeviceLostReason reason); // "Unknown", "Destroyed"

// ---------------------------------------------------------------------------------------------
// Textures, samplers, buffers

enum class TextureFormat : std::uint8_t {
  Undefined,
  R8Unorm,
  Rg8Unorm,
  Rgba8Unorm,
  Rgba8UnormSrgb,
  Bgra8Unorm,
  Bgra8UnormSrgb,
  Rgb10a2Unorm,
  R16Float,
  Rg16Float,
  Rgba16Float,
  R32Float,
  Rg32Float,
  Rgba32Float,
  R32Uint,
  R32Sint,
  Rgba8Uint,
  Rg8Uint,
  Depth16Unorm,
  Depth24Plus,
  Depth24PlusStencil8,
  Depth32Float,
};
// WebGPU's name in upper camel case: "Bgra8Unorm", "Rgba8UnormSrgb".
std::string to_string(TextureFormat format);
// Bytes of one texel of a colour format; 0 for depth formats without a copyable layout.
std::uint32_t bytes_per_texel(TextureFormat format);
bool is_depth_format(TextureFormat format);

namespace TextureUsage {
inline constexpr std::uint32_t CopySrc = 1;
inline constexpr std::uint32_t CopyDst = 2;
inline constexpr std::uint32_t TextureBinding = 4;
inline constexpr std::uint32_t StorageBinding = 8;
inline constexpr std::uint32_t RenderAttachment = 16;
} // namespace TextureUsage

enum class TextureDimension : std::uint8_t { D1, D2, D3 };
enum class TextureViewDimension : std::uint8_t { Undefined, D1, D2, D2Array, Cube, CubeArray, D3 };
enum class TextureAspect : std::uint8_t { All, DepthOnly, StencilOnly };

struct Extent3d {
  std::uint32_t width = 1;
  std::uint32_t height = 1;
  std::uint32_t depth_or_array_layers = 1;
  friend bool operator==(const Extent3d&, const Extent3d&) = default;
};
struct Origin3d {
  std::uint32_t x = 0, y = 0, z = 0;
};

struct TextureDescriptor {
  std::string label;
  Extent3d size;
  std::uint32_t mip_level_count = 1;
  std::uint32_t sample_count = 1; // 1 or 4
  TextureDimension dimension = TextureDimension::D2;
  TextureFormat format = TextureFormat::Rgba8Unorm;
  std::uint32_t usage = 0; // TextureUsage bits
};

struct TextureViewDescriptor {
  std::string label;
  TextureFormat format = TextureFormat::Undefined; // Undefined: the texture's
  TextureViewDimension dimension = TextureViewDimension::Undefined;
  TextureAspect aspect = TextureAspect::All;
  std::uint32_t base_mip_level = 0;
  std::optional<std::uint32_t> mip_level_count; // absent: the rest of the levels
  std::uint32_t base_array_layer = 0;
  std::optional<std::uint32_t> array_layer_count;
};

enum class AddressMode : std::uint8_t { ClampToEdge, Repeat, MirrorRepeat };
enum class FilterMode : std::uint8_t { Nearest, Linear };
enum class CompareFunction : std::uint8_t {
  Never,
  Less,
  Equal,
  LessEqual,
  Greater,
  NotEqual,
  GreaterEqual,
  Always
};

struct SamplerDescriptor {
  std::string label;
  AddressMode address_mode_u = AddressMode::ClampToEdge;
  AddressMode address_mode_v = AddressMode::ClampToEdge;
  AddressMode address_mode_w = AddressMode::ClampToEdge;
  FilterMode mag_filter = FilterMode::Nearest;
  FilterMode min_filter = FilterMode::Nearest;
  FilterMode mipmap_filter = FilterMode::Nearest;
  float lod_min_clamp = 0.0f;
  float lod_max_clamp = 32.0f;
  std::optional<CompareFunction> compare;
  std::uint16_t anisotropy_clamp = 1;
};

namespace BufferUsage {
inline constexpr std::uint32_t MapRead = 1;
inline constexpr std::uint32_t MapWrite = 2;
inline constexpr std::uint32_t CopySrc = 4;
inline constexpr std::uint32_t CopyDst = 8;
inline constexpr std::uint32_t Index = 16;
inline constexpr std::uint32_t Vertex = 32;
inline constexpr std::uint32_t Uniform = 64;
inline constexpr std::uint32_t Storage = 128;
inline constexpr std::uint32_t Indirect = 256;
} // namespace BufferUsage

struct BufferDescriptor {
  std::string label;
  std::uint64_t size = 0;
  std::uint32_t usage = 0; // BufferUsage bits
};

// Where queue.write_texture and the buffer copies find texel rows in linear memory.
struct TexelCopyBufferLayout {
  std::uint64_t offset = 0;
  std::optional<std::uint32_t> bytes_per_row;  // absent: tightly packed (one row only)
  std::optional<std::uint32_t> rows_per_image; // absent: the copy's height
};

struct TexelCopyTextureInfo {
  const class Texture* texture = nullptr;
  std::uint32_t mip_level = 0;
  Origin3d origin;
  TextureAspect aspect = TextureAspect::All;
};

// ---------------------------------------------------------------------------------------------
// Binding model
//
// A shader written for this layer is GLSL 4.50. Resource (group g, binding b) is declared in
// GLSL with `layout(binding = g * 8 + b)`: uniform blocks (std140), storage blocks (std430),
// `sampler*` uniforms for sampled textures and `image*` uniforms for storage textures. GLSL
// has no separate sampler objects, so a sampled texture is read with the sampler of its layout
// entry's `sampler_binding` (else the group's first sampler, else nearest clamp-to-edge).

inline constexpr std::uint32_t kGlBindingsPerGroup = 8;

namespace ShaderStage {
inline constexpr std::uint32_t Vertex = 1;
inline constexpr std::uint32_t Fragment = 2;
inline constexpr std::uint32_t Compute = 4;
} // namespace ShaderStage

enum class BufferBindingType : std::uint8_t { Uniform, Storage, ReadOnlyStorage };
enum class SamplerBindingType : std::uint8_t { Filtering, NonFiltering, Comparison };
enum class TextureSampleType : std::uint8_t { Float, UnfilterableFloat, Depth, Sint, Uint };
enum class StorageTextureAccess : std::uint8_t { WriteOnly, ReadOnly, ReadWrite };

struct BufferBindingLayout {
  BufferBindingType type = BufferBindingType::Uniform;
  bool has_dynamic_offset = false;
  std::uint64_t min_binding_size = 0;
};
struct SamplerBindingLayout {
  SamplerBindingType type = SamplerBindingType::Filtering;
};
struct TextureBindingLayout {
  TextureSampleType sample_type = TextureSampleType::Float;
  TextureViewDimension view_dimension = TextureViewDimension::D2;
  bool multisampled = false;
  std::optional<std::uint32_t> sampler_binding; // see the binding model above
};
struct StorageTextureBindingLayout {
  StorageTextureAccess access = StorageTextureAccess::WriteOnly;
  TextureFormat format = TextureFormat::Rgba8Unorm;
  TextureViewDimension view_dimension = TextureViewDimension::D2;
};

struct BindGroupLayoutEntry {
  std::uint32_t binding = 0;
  std::uint32_t visibility = 0; // ShaderStage bits
  std::variant<BufferBindingLayout, SamplerBindingLayout, TextureBindingLayout,
               StorageTextureBindingLayout>
      type;
};
struct BindGroupLayoutDescriptor {
  std::string label;
  std::vector<BindGroupLayoutEntry> entries;
};

struct BufferBinding {
  const Buffer* buffer = nullptr;
  std::uint64_t offset = 0;
  std::optional<std::uint64_t> size; // absent: to the end of the buffer
};
struct BindGroupEntry {
  std::uint32_t binding = 0;
  std::variant<BufferBinding, const Sampler*, const TextureView*> resource;
};
struct BindGroupDescriptor {
  std::string label;
  const BindGroupLayout* layout = nullptr;
  std::vector<BindGroupEntry> entries;
};

struct PipelineLayoutDescriptor {
  std::string label;
  std::vector<const BindGroupLayout*> bind_group_layouts;
};

// ---------------------------------------------------------------------------------------------
// Shaders and pipelines
//
// A shader module is GLSL 4.50 text without its #version line. It may hold several entry
// points as functions `void name()`. When a pipeline stage is compiled, the text is preceded by
// `#define GPU_STAGE_VERTEX` (or _FRAGMENT, _COMPUTE) and `#define GPU_ENTRY_<name>` and
// followed by `void main() { <name>(); }`, so stage- and entry-specific declarations sit
// inside #ifdef blocks. The origin is top-left everywhere: clip-space y = +1 is the top row of
// a texture (row 0 of write_texture), texture coordinate (0, 0) is its first texel, and
// viewport and scissor rectangles are measured from the top-left corner.

struct ShaderModuleDescriptor {
  std::string label;
  std::string glsl;
};

enum class VertexFormat : std::uint8_t {
  Float32,
  Float32x2,
  Float32x3,
  Float32x4,
  Uint32,
  Uint32x2,
  Uint32x3,
  Uint32x4,
  Sint32,
  Sint32x2,
  Sint32x3,
  Sint32x4,
  Unorm8x4,
  Uint8x4,
};
enum class VertexStepMode : std::uint8_t { Vertex, Instance };
struct VertexAttribute {
  VertexFormat format = VertexFormat::Float32x2;
  std::uint64_t offset = 0;
  std::uint32_t shader_location = 0;
};
struct VertexBufferLayout {
  std::uint64_t array_stride = 0;
  VertexStepMode step_mode = VertexStepMode::Vertex;
  std::vector<VertexAttribute> attributes;
};

enum class BlendFactor : std::uint8_t {
  Zero,
  One,
  Src,
  OneMinusSrc,
  SrcAlpha,
  OneMinusSrcAlpha,
  Dst,
  OneMinusDst,
  DstAlpha,
  OneMinusDstAlpha,
  SrcAlphaSaturated,
  Constant,
  OneMinusConstant,
};
enum class BlendOperation : std::uint8_t { Add, Subtract, ReverseSubtract, Min, Max };
struct BlendComponent {
  BlendFactor src_factor = BlendFactor::One;
  BlendFactor dst_factor = BlendFactor::Zero;
  BlendOperation operation = BlendOperation::Add;
};
struct BlendState {
  BlendComponent color;
  BlendComponent alpha;
  static constexpr BlendState replace() { return {}; }
  static constexpr BlendState alpha_blending() {
    return {{BlendFactor::SrcAlpha, BlendFactor::OneMinusSrcAlpha, BlendOperation::Add},
            {BlendFactor::One, BlendFactor::OneMinusSrcAlpha, BlendOperation::Add}};
  }
  static constexpr BlendState premultiplied_alpha_blending() {
    return {{BlendFactor::One, BlendFactor::OneMinusSrcAlpha, BlendOperation::Add},
            {BlendFactor::One, BlendFactor::OneMinusSrcAlpha, BlendOperation::Add}};
  }
};
namespace ColorWrites {
inline constexpr std::uint32_t Red = 1, Green = 2, Blue = 4, Alpha = 8, All = 15;
}

struct ColorTargetState {
  TextureFormat format = TextureFormat::Rgba8Unorm;
  std::optional<BlendState> blend;
  std::uint32_t write_mask = ColorWrites::All;
};

enum class PrimitiveTopology : std::uint8_t {
  PointList,
  LineList,
  LineStrip,
  TriangleList,
  TriangleStrip
};
enum class FrontFace : std::uint8_t { Ccw, Cw };
enum class CullMode : std::uint8_t { None, Front, Back };
struct PrimitiveState {
  PrimitiveTopology topology = PrimitiveTopology::TriangleList;
  FrontFace front_face = FrontFace::Ccw;
  CullMode cull_mode = CullMode::None;
};
struct DepthStencilState {
  TextureFormat format = TextureFormat::Depth32Float;
  bool depth_write_enabled = true;
  CompareFunction depth_compare = CompareFunction::Less;
};
struct MultisampleState {
  std::uint32_t count = 1;
  std::uint32_t mask = ~0u;
  bool alpha_to_coverage_enabled = false;
};

struct VertexState {
  const ShaderModule* module = nullptr;
  std::string entry_point;
  std::vector<VertexBufferLayout> buffers;
};
struct FragmentState {
  const ShaderModule* module = nullptr;
  std::string entry_point;
  std::vector<ColorTargetState> targets;
};

struct RenderPipelineDescriptor {
  std::string label;
  const PipelineLayout* layout = nullptr;
  VertexState vertex;
  PrimitiveState primitive;
  std::optional<DepthStencilState> depth_stencil;
  MultisampleState multisample;
  std::optional<FragmentState> fragment;
};

struct ComputePipelineDescriptor {
  std::string label;
  const PipelineLayout* layout = nullptr;
  const ShaderModule* module = nullptr;
  std::string entry_point;
};

// ---------------------------------------------------------------------------------------------
// Passes

enum class LoadOp : std::uint8_t { Load, Clear };
enum class StoreOp : std::uint8_t { Store, Discard };
enum class IndexFormat : std::uint8_t { Uint16, Uint32 };

struct Color {
  double r = 0, g = 0, b = 0, a = 0;
};

struct RenderPassColorAttachment {
  const TextureView* view = nullptr;
  const TextureView* resolve_target = nullptr;
  LoadOp load_op = LoadOp::Clear;
  StoreOp store_op = StoreOp::Store;
  Color clear_value;
};
struct RenderPassDepthStencilAttachment {
  const TextureView* view = nullptr;
  LoadOp depth_load_op = LoadOp::Clear;
  StoreOp depth_store_op = StoreOp::Store;
  float depth_clear_value = 1.0f;
  bool depth_read_only = false;
};
struct RenderPassDescriptor {
  std::string label;
  std::vector<RenderPassColorAttachment> color_attachments;
  std::optional<RenderPassDepthStencilAttachment> depth_stencil_attachment;
};
struct ComputePassDescriptor {
  std::string label;
};
struct CommandEncoderDescriptor {
  std::string label;
};

// ---------------------------------------------------------------------------------------------
// Surfaces

enum class PresentMode : std::uint8_t {
  AutoVsync,
  AutoNoVsync,
  Fifo,
  FifoRelaxed,
  Immediate,
  Mailbox
};
enum class CompositeAlphaMode : std::uint8_t {
  Auto,
  Opaque,
  PreMultiplied,
  PostMultiplied,
  Inherit
};
std::string to_string(PresentMode mode);
std::string to_string(CompositeAlphaMode mode);

struct SurfaceCapabilities {
  std::vector<TextureFormat> formats;
  std::vector<PresentMode> present_modes;
  std::vector<CompositeAlphaMode> alpha_modes;
  std::uint32_t usages = TextureUsage::RenderAttachment;
};

struct SurfaceConfiguration {
  std::uint32_t usage = TextureUsage::RenderAttachment;
  TextureFormat format = TextureFormat::Bgra8Unorm;
  std::uint32_t width = 1;
  std::uint32_t height = 1;
  PresentMode present_mode = PresentMode::Fifo;
  std::uint32_t desired_maximum_frame_latency = 2;
  CompositeAlphaMode alpha_mode = CompositeAlphaMode::Auto;
  std::vector<TextureFormat> view_formats;
};

enum class SurfaceStatus : std::uint8_t {
  Good,
  Suboptimal,
  Timeout,
  Occluded,
  Outdated,
  Lost,
  Validation
};
std::string to_string(SurfaceStatus status); // "Good", "Outdated", "Validation", ...

} // namespace platform::gpu
