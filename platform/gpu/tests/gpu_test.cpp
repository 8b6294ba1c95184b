// The GPU layer on real GL with no display (EGL surfaceless), checked by reading pixels back.
#include <platform/gpu/blit.h>
#include <platform/gpu/gpu.h>
#include <platform/gpu/readback.h>
#include <platform/gpu/testing.h>

#include <gtest/gtest.h>

#include <array>
#include <cstring>
#include <thread>

namespace platform::gpu {
namespace {

// Each test gets one GL device made with default descriptors. If no adapter or device is found,
// device stays empty and the test stops at ASSERT_TRUE(gpu.device). Errors that no scope catches
// collect in uncaptured; the callback captures this, so a Headless must stay where it was made.
struct Headless {
  Instance instance{InstanceDescriptor{Backends::gl(), {}}};
  Adapter adapter;
  Device device;
  Queue queue;
  std::vector<Error> uncaptured;

  Headless() {
    auto found = instance.request_adapter({});
    if (!found)
      return;
    adapter = *found;
    auto made = adapter.request_device({"test-device"});
    if (!made)
      return;
    device = made->first;
    queue = made->second;
    device.set_uncaptured_error_callback([this](const Error& e) { uncaptured.push_back(e); });
  }
};

// Views an array's storage as bytes for write_buffer and write_texture; the span refers to the
// array, which must outlive its use.
template <typename T> std::span<const std::byte> bytes_of(const T& values) {
  return std::as_bytes(std::span(values));
}

// An Rgba8Unorm 2D target with one mip and one sample that can be drawn into, copied from and
// sampled; extra_usage adds more bits.
Texture rgba_target(const Device& device, std::uint32_t w, std::uint32_t h,
                    std::uint32_t extra_usage = 0) {
  return device.create_texture({"target",
                                {w, h, 1},
                                1,
                                1,
                                TextureDimension::D2,
                                TextureFormat::Rgba8Unorm,
                                TextureUsage::RenderAttachment | TextureUsage::CopySrc |
                                    TextureUsage::TextureBinding | extra_usage});
}

// Fills the target's scissor rectangle with one colour: a full-screen triangle.
constexpr const char* kSolidShader = R"(
layout(std140, binding = 0) uniform U { vec4 color; };
#ifdef GPU_STAGE_VERTEX
void vs() {
  vec2 p = vec2(gl_VertexID == 1 ? 3.0 : -1.0, gl_VertexID == 2 ? 3.0 : -1.0);
  gl_Position = vec4(p, 0.0, 1.0);
}
#endif
#ifdef GPU_STAGE_FRAGMENT
layout(location = 0) out vec4 o;
void fs() { o = color; }
#endif
)";

// kSolidShader's pipeline for an Rgba8Unorm target, with a green uniform in group 0.
struct SolidGreen {
  BindGroupLayout layout;
  PipelineLayout pipeline_layout;
  ShaderModule module;
  Buffer uniform;
  BindGroup group;
  RenderPipelineDescriptor descriptor;

  // Members are built in dependency order: the layout before the pipeline layout that points to
  // it, and the 16-byte uniform (one std140 vec4) written before the group binds it. Only the
  // descriptor is filled, so each test makes its own pipeline, either at once or ahead.
  SolidGreen(Headless& gpu, const std::string& label) {
    layout = gpu.device.create_bind_group_layout(
        {"l", {{0, ShaderStage::Fragment, BufferBindingLayout{}}}});
    pipeline_layout = gpu.device.create_pipeline_layout({"pl", {&layout}});
    module = gpu.device.create_shader_module({"solid", kSolidShader});
    uniform = gpu.device.create_buffer({"u", 16, BufferUsage::Uniform | BufferUsage::CopyDst});
    const std::array<float, 4> green = {0, 1, 0, 1};
    gpu.queue.write_buffer(uniform, 0, bytes_of(green));
    group = gpu.device.create_bind_group({"g", &layout, {{0, BufferBinding{&uniform}}}});
    descriptor.label = label;
    descriptor.layout = &pipeline_layout;
    // No vertex buffers are needed: gl_VertexID 0, 1 and 2 give (-1,-1), (3,-1) and (-1,3), a
    // triangle that covers the whole clip square.
    descriptor.vertex = {&module, "vs", {}};
    descriptor.fragment = FragmentState{&module, "fs", {{TextureFormat::Rgba8Unorm}}};
  }
  SolidGreen(const SolidGreen&) = delete; // the descriptor points into it
  SolidGreen& operator=(const SolidGreen&) = delete;
};

TEST(GpuLayer, AdapterDescribesTheGlDeviceAndOtherBackendsHaveNone) {
  Headless gpu;
  ASSERT_TRUE(gpu.device);
  const auto info = gpu.adapter.get_info();
  EXPECT_EQ(info.backend, Backend::Gl);
  EXPECT_FALSE(info.name.empty());
  EXPECT_GE(gpu.adapter.limits().max_texture_dimension_2d, 8192u);

  // Only the GL backend is expected to give an adapter, so Vulkan, the primary set and no backends
  // all find none.
  for (Backends b : {Backends::vulkan(), Backends::primary(), Backends::none()}) {
    Instance other(InstanceDescriptor{b, {}});
    EXPECT_FALSE(other.request_adapter({}).has_value()) << to_string(b);
  }
  EXPECT_EQ(to_string(Backends::vulkan()), "VULKAN");
  EXPECT_EQ(to_string(Backends::primary()), "PRIMARY");

  Limits too_much = gpu.adapter.limits();
  // Asking for one more than the adapter offers must refuse the device.
  too_much.max_texture_dimension_2d += 1;
  EXPECT_FALSE(gpu.adapter.request_device({"x", too_much}).has_value());
}

TEST(GpuLayer, NewTexturesAndBuffersReadAsZero) {
  Headless gpu;
  ASSERT_TRUE(gpu.device);
  auto texture = rgba_target(gpu.device, 7, 5);
  auto image = read_texture(gpu.device, gpu.queue, texture);
  ASSERT_TRUE(image) << image.error();
  for (auto byte : image->bytes)
    ASSERT_EQ(byte, 0);

  auto volume = gpu.device.create_texture({"volume",
                                           {4, 4, 4},
                                           1,
                                           1,
                                           TextureDimension::D3,
                                           TextureFormat::R32Float,
                                           TextureUsage::CopySrc | TextureUsage::StorageBinding});
  // Reads slice 3, the last depth slice of the 4×4×4 storage volume.
  auto slice = read_texture(gpu.device, gpu.queue, volume, 0, 3);
  ASSERT_TRUE(slice) << slice.error();
  for (auto byte : slice->bytes)
    ASSERT_EQ(byte, 0);

  // Read directly through MapRead, with no copy in between.
  auto buffer = gpu.device.create_buffer({"b", 64, BufferUsage::MapRead | BufferUsage::CopyDst});
  auto bytes = buffer.read(0, 64);
  ASSERT_TRUE(bytes);
  for (auto b : *bytes)
    ASSERT_EQ(b, std::byte{0});
  EXPECT_TRUE(gpu.uncaptured.empty());
}

TEST(GpuLayer, WriteTextureRowZeroIsTheTopRowAndSamplingKeepsIt) {
  Headless gpu;
  ASSERT_TRUE(gpu.device);
  // A 2×2 source in B, G, R, A bytes: top row red, green; bottom row blue, white. Held by a
  // BGRA texture, or by an RGBA one that the blitter swizzles back.
  const std::array<std::uint8_t, 16> bgra = {0,   0, 255, 255, 0,   255, 0,   255,
                                             255, 0, 0,   255, 255, 255, 255, 255};
  const struct {
    TextureFormat format;
    ChannelOrder order;
  } cases[] = {{TextureFormat::Bgra8Unorm, ChannelOrder::Rgba},
               {TextureFormat::Rgba8Unorm, ChannelOrder::Bgra}};
  for (const auto& c : cases) {
    SCOPED_TRACE(static_cast<int>(c.format));
    auto source = gpu.device.create_texture(
        {"src",
         {2, 2, 1},
         1,
         1,
         TextureDimension::D2,
         c.format,
         TextureUsage::TextureBinding | TextureUsage::CopyDst | TextureUsage::CopySrc});
    // Layout {0, 8, 2}: offset 0, 8 bytes per row (two texels of 4 bytes) and 2 rows; the first
    // row of the data is red, green.
    gpu.queue.write_texture({&source}, bytes_of(bgra), {0, 8, 2}, {2, 2, 1});
    auto target = rgba_target(gpu.device, 4, 4);
    // The blitter writes Rgba8Unorm and reorders channels when told the source holds BGRA order,
    // so both cases must end with the same colours.
    TextureBlitter blitter(gpu.device, TextureFormat::Rgba8Unorm, c.order);
    auto encoder = gpu.device.create_command_encoder();
    auto source_view = source.create_view();
    auto target_view = target.create_view();
    blitter.copy(gpu.device, encoder, source_view, target_view);
    gpu.queue.submit(encoder.finish());
    auto image = read_texture(gpu.device, gpu.queue, target);
    ASSERT_TRUE(image) << image.error();
    auto expect = [&](std::uint32_t x, std::uint32_t y, std::array<int, 3> rgb) {
      const auto* p = image->at(x, y);
      EXPECT_EQ((std::array<int, 3>{p[0], p[1], p[2]}), rgb) << x << "," << y;
    };
    // The 2×2 source is stretched onto 4×4, so each corner pixel lies in one source texel. The
    // corners show red, green, blue and white only if row zero stays on top.
    expect(0, 0, {255, 0, 0});
    expect(3, 0, {0, 255, 0});
    expect(0, 3, {0, 0, 255});
    expect(3, 3, {255, 255, 255});
  }
  EXPECT_TRUE(gpu.uncaptured.empty());
}

TEST(GpuLayer, ScissorAndViewportCountFromTheTopLeft) {
  Headless gpu;
  ASSERT_TRUE(gpu.device);
  const SolidGreen solid(gpu, "solid");
  auto pipeline = gpu.device.create_render_pipeline(solid.descriptor);
  auto target = rgba_target(gpu.device, 8, 8);
  auto view = target.create_view();
  auto encoder = gpu.device.create_command_encoder();
  {
    RenderPassDescriptor pass_d{"p",
                                {{&view, nullptr, LoadOp::Clear, StoreOp::Store, {0, 0, 0, 1}}}};
    auto pass = encoder.begin_render_pass(pass_d);
    pass.set_pipeline(pipeline);
    pass.set_bind_group(0, solid.group);
    pass.set_scissor_rect(1, 0, 2, 3); // columns 1–2, rows 0–2
    pass.draw(3);
  }
  gpu.queue.submit(encoder.finish());
  auto image = read_texture(gpu.device, gpu.queue, target);
  ASSERT_TRUE(image);
  for (std::uint32_t y = 0; y < 8; ++y) {
    for (std::uint32_t x = 0; x < 8; ++x) {
      // Scissor (1, 0, 2, 3) is x, y, width, height counted from the top-left. Only the green
      // channel is checked, since pixels outside it keep the black clear.
      const bool inside = x >= 1 && x < 3 && y < 3;
      EXPECT_EQ(image->at(x, y)[1], inside ? 255 : 0) << x << "," << y;
    }
  }
  EXPECT_TRUE(gpu.uncaptured.empty());
}

// Pipelines made ahead on the compile thread: linked there (not at first use), drawn like any
// other, a failure reported when the pipeline is first looked at, and one dropped before the
// thread is done with it is simply gone.
TEST(GpuLayer, PipelinesMadeAheadDrawLikeTheOthers) {
  Headless gpu;
  ASSERT_TRUE(gpu.device);
  const SolidGreen solid(gpu, "solid-ahead");
  const auto warm = std::span(&solid.group, 1);

  (void)gpu.device.create_render_pipeline_async(solid.descriptor, warm); // dropped at once
  // Taken after the dropped request, which may link before or after this point, so the count is
  // checked with >= links + 1.
  const auto links = testing::program_links(gpu.device);
  auto pipeline = gpu.device.create_render_pipeline_async(solid.descriptor, warm);
  // completion_wait returns a callable that blocks until the pipeline is made; here it runs on
  // another thread.
  std::jthread([wait = pipeline.completion_wait()] { wait(); }).join(); // from any thread
  EXPECT_TRUE(pipeline.is_ready());
  EXPECT_GE(testing::program_links(gpu.device), links + 1);
  // Kept so the draw below can be shown not to link again.
  const auto linked = testing::program_links(gpu.device);

  auto target = rgba_target(gpu.device, 4, 4);
  auto view = target.create_view();
  auto encoder = gpu.device.create_command_encoder();
  {
    auto pass = encoder.begin_render_pass(
        {"p", {{&view, nullptr, LoadOp::Clear, StoreOp::Store, {0, 0, 0, 1}}}});
    pass.set_pipeline(pipeline);
    pass.set_bind_group(0, solid.group);
    pass.draw(3);
  }
  gpu.queue.submit(encoder.finish());
  auto image = read_texture(gpu.device, gpu.queue, target);
  ASSERT_TRUE(image);
  EXPECT_EQ(image->at(2, 2)[1], 255);
  EXPECT_EQ(testing::program_links(gpu.device), linked);
  EXPECT_TRUE(gpu.uncaptured.empty());

  auto bad = gpu.device.create_shader_module({"bad", "void vs() { undefined_thing(); }"});
  RenderPipelineDescriptor bad_d;
  bad_d.label = "bad-ahead";
  bad_d.vertex = {&bad, "vs", {}};
  // No fragment stage and no layout, only a vertex shader that does not compile.
  auto failed = gpu.device.create_render_pipeline_async(bad_d);
  failed.completion_wait()();
  EXPECT_TRUE(failed.is_ready());
  // The failure reaches the uncaptured handler exactly once, with the pipeline's label in the
  // message.
  ASSERT_EQ(gpu.uncaptured.size(), 1u);
  EXPECT_NE(gpu.uncaptured[0].message.find("bad-ahead"), std::string::npos);
}

// Made on the compile thread, taken in any order, read as zero and take writes; an invalid
// descriptor is reported at once, as create_texture reports it; one dropped untaken is released.
TEST(GpuLayer, TexturesMadeAheadWorkLikeTheOthers) {
  Headless gpu;
  ASSERT_TRUE(gpu.device);
  const auto descriptor = [](std::uint32_t w, std::uint32_t h) {
    return TextureDescriptor{"ahead",
                             {w, h, 1},
                             1,
                             1,
                             TextureDimension::D2,
                             TextureFormat::Bgra8Unorm,
                             TextureUsage::TextureBinding | TextureUsage::CopySrc |
                                 TextureUsage::CopyDst | TextureUsage::RenderAttachment};
  };
  const auto made = testing::textures_made_ahead(gpu.device);
  // Two are kept and one is dropped; the kept ones are taken below in the opposite order to the
  // requests.
  auto first = gpu.device.create_texture_ahead(descriptor(64, 48));
  auto second = gpu.device.create_texture_ahead(descriptor(3, 2));
  (void)gpu.device.create_texture_ahead(descriptor(32, 32)); // dropped untaken
  // The thread makes textures before links: once a pipeline asked for later is linked, both
  // are made there.
  const SolidGreen solid(gpu, "after-the-textures");
  gpu.device.create_render_pipeline_async(solid.descriptor).completion_wait()();
  auto small = second.take();
  auto large = first.take();
  // take leaves the handle empty, and taking again yields an empty texture.
  EXPECT_FALSE(first);
  EXPECT_FALSE(first.take());
  // Checked with >= because the dropped texture may also have been made.
  EXPECT_GE(testing::textures_made_ahead(gpu.device), made + 2);
  ASSERT_TRUE(large);
  EXPECT_EQ(large.width(), 64u);
  EXPECT_EQ(large.format(), TextureFormat::Bgra8Unorm);
  auto zero = read_texture(gpu.device, gpu.queue, large);
  ASSERT_TRUE(zero) << zero.error();
  for (auto byte : zero->bytes)
    ASSERT_EQ(byte, 0);

  // Three by two BGRA texels with only the first byte, blue, set to 200.
  std::array<std::uint8_t, 3 * 2 * 4> bgra{};
  for (std::size_t i = 0; i < bgra.size(); i += 4)
    bgra[i] = 200; // blue
  gpu.queue.write_texture({&small}, bytes_of(bgra), {0, 3 * 4, 2}, {3, 2, 1});
  auto written = read_texture(gpu.device, gpu.queue, small);
  ASSERT_TRUE(written) << written.error();
  EXPECT_EQ(written->at(2, 1)[2], 200); // read back as RGBA
  EXPECT_TRUE(gpu.uncaptured.empty());

  // A zero width is reported at creation, not on take, and the message carries the label "ahead".
  auto invalid = gpu.device.create_texture_ahead(descriptor(0, 4));
  ASSERT_EQ(gpu.uncaptured.size(), 1u);
  EXPECT_NE(gpu.uncaptured[0].message.find("ahead"), std::string::npos);
  (void)invalid.take();
}

TEST(GpuLayer, TheSamplingWarmGroupFitsItsLayout) {
  Headless gpu;
  ASSERT_TRUE(gpu.device);
  const auto layout = gpu.device.create_bind_group_layout(
      {"warm-layout",
       {{0, ShaderStage::Fragment, TextureBindingLayout{}},
        {1, ShaderStage::Fragment, SamplerBindingLayout{SamplerBindingType::Filtering}},
        {2, ShaderStage::Vertex, BufferBindingLayout{}}}});
  const auto sampler = gpu.device.create_sampler({.label = "warm-sampler"});
  // The layout holds a texture, a filtering sampler and a vertex-stage buffer; the warm group for
  // it must be made without errors.
  EXPECT_TRUE(sampling_warm_group(gpu.device, layout, sampler, 32));
  EXPECT_TRUE(gpu.uncaptured.empty());
}

TEST(GpuLayer, QueueWritesApplyAtSubmitBeforeItsCommands) {
  Headless gpu;
  ASSERT_TRUE(gpu.device);
  auto src = gpu.device.create_buffer({"src", 8, BufferUsage::CopySrc | BufferUsage::CopyDst});
  auto dst = gpu.device.create_buffer({"dst", 8, BufferUsage::MapRead | BufferUsage::CopyDst});
  auto encoder = gpu.device.create_command_encoder();
  encoder.copy_buffer_to_buffer(src, 0, dst, 0, 8); // recorded before the write below
  const std::array<std::uint32_t, 2> values = {7, 9};
  // Written after the copy was recorded but before submit; the copy must still see 7 and 9.
  gpu.queue.write_buffer(src, 0, bytes_of(values));
  gpu.queue.submit(encoder.finish());
  auto bytes = dst.read(0, 8);
  ASSERT_TRUE(bytes);
  std::array<std::uint32_t, 2> got{};
  std::memcpy(got.data(), bytes->data(), 8);
  EXPECT_EQ(got, values);
}

// Several writes before one submit: each lands in its own buffer and range, a later write
// over an earlier one wins, and a buffer nobody wrote reads as zeros.
TEST(GpuLayer, WritesOfOneSubmitLandWhereTheyWereAimed) {
  Headless gpu;
  ASSERT_TRUE(gpu.device);
  const auto usage = BufferUsage::MapRead | BufferUsage::CopyDst;
  auto a = gpu.device.create_buffer({"a", 16, usage});
  auto b = gpu.device.create_buffer({"b", 16, usage});
  auto untouched = gpu.device.create_buffer({"z", 16, usage});
  const std::array<std::uint32_t, 4> first = {1, 2, 3, 4}, second = {5, 6, 7, 8};
  const std::array<std::uint32_t, 2> over = {9, 10};
  // A single submit, even of an empty command buffer, counts once and applies all three writes.
  const auto before = gpu.queue.submissions();
  gpu.queue.write_buffer(a, 0, bytes_of(first));
  gpu.queue.write_buffer(b, 0, bytes_of(second));
  // Byte offset 8 is the third uint, so a becomes 1, 2, 9, 10.
  gpu.queue.write_buffer(a, 8, bytes_of(over));
  gpu.queue.submit(gpu.device.create_command_encoder().finish());
  EXPECT_EQ(gpu.queue.submissions(), before + 1);
  // Returns zeros if the read fails.
  const auto read = [](const Buffer& buffer) {
    std::array<std::uint32_t, 4> got{};
    auto bytes = buffer.read(0, 16);
    if (bytes)
      std::memcpy(got.data(), bytes->data(), 16);
    return got;
  };
  EXPECT_EQ(read(a), (std::array<std::uint32_t, 4>{1, 2, 9, 10}));
  EXPECT_EQ(read(b), second);
  EXPECT_EQ(read(untouched), (std::array<std::uint32_t, 4>{}));
  // And again for the next submit.
  gpu.queue.write_buffer(b, 4, bytes_of(over));
  gpu.queue.submit(gpu.device.create_command_encoder().finish());
  EXPECT_EQ(read(b), (std::array<std::uint32_t, 4>{5, 9, 10, 8}));
  EXPECT_TRUE(gpu.uncaptured.empty());
}

TEST(GpuLayer, MultisampledPassResolvesIntoItsTarget) {
  Headless gpu;
  ASSERT_TRUE(gpu.device);
  // 16×16 with one mip and 4 samples, usable only as a render attachment; it is resolved into the
  // single-sampled target.
  auto msaa = gpu.device.create_texture({"msaa",
                                         {16, 16, 1},
                                         1,
                                         4,
                                         TextureDimension::D2,
                                         TextureFormat::Rgba8Unorm,
                                         TextureUsage::RenderAttachment});
  auto resolve = rgba_target(gpu.device, 16, 16);
  auto layout = gpu.device.create_bind_group_layout(
      {"l", {{0, ShaderStage::Fragment, BufferBindingLayout{}}}});
  auto pipeline_layout = gpu.device.create_pipeline_layout({"pl", {&layout}});
  // A triangle with its hypotenuse on the diagonal: edge pixels come out partly covered.
  auto module = gpu.device.create_shader_module({"tri", R"(
layout(std140, binding = 0) uniform U { vec4 color; };
#ifdef GPU_STAGE_VERTEX
void vs() {
  vec2 p[3] = vec2[3](vec2(-1.0, 1.0), vec2(1.0, 1.0), vec2(-1.0, -1.0));
  gl_Position = vec4(p[gl_VertexID], 0.0, 1.0);
}
#endif
#ifdef GPU_STAGE_FRAGMENT
layout(location = 0) out vec4 o;
void fs() { o = color; }
#endif
)"});
  RenderPipelineDescriptor d;
  d.layout = &pipeline_layout;
  d.vertex = {&module, "vs", {}};
  d.fragment = FragmentState{&module, "fs", {{TextureFormat::Rgba8Unorm}}};
  // Must match the attachment's sample count of 4.
  d.multisample.count = 4;
  auto pipeline = gpu.device.create_render_pipeline(d);
  auto uniform = gpu.device.create_buffer({"u", 16, BufferUsage::Uniform | BufferUsage::CopyDst});
  const std::array<float, 4> white = {1, 1, 1, 1};
  gpu.queue.write_buffer(uniform, 0, bytes_of(white));
  auto group = gpu.device.create_bind_group({"g", &layout, {{0, BufferBinding{&uniform}}}});
  auto msaa_view = msaa.create_view();
  auto resolve_view = resolve.create_view();
  auto encoder = gpu.device.create_command_encoder();
  {
    auto pass = encoder.begin_render_pass(
        {"p", {{&msaa_view, &resolve_view, LoadOp::Clear, StoreOp::Store, {0, 0, 0, 1}}}});
    pass.set_pipeline(pipeline);
    pass.set_bind_group(0, group);
    pass.draw(3);
  }
  gpu.queue.submit(encoder.finish());
  auto image = read_texture(gpu.device, gpu.queue, resolve);
  ASSERT_TRUE(image);
  EXPECT_EQ(image->at(0, 0)[0], 255); // top-left: inside
  EXPECT_EQ(image->at(15, 15)[0], 0); // bottom-right: outside
  int partial = 0;
  // The pixels (15 - i, i) run along the hypotenuse from top-right to bottom-left. A resolved
  // value strictly between 20 and 235 means partly covered, and more than half of the 16 must be.
  for (std::uint32_t i = 0; i < 16; ++i) {
    const int v = image->at(15 - i, i)[0];
    if (v > 20 && v < 235)
      ++partial;
  }
  EXPECT_GT(partial, 8) << "the diagonal should be antialiased";
  EXPECT_TRUE(gpu.uncaptured.empty());
}

TEST(GpuLayer, ComputeWritesStorageBufferAndTexture) {
  Headless gpu;
  ASSERT_TRUE(gpu.device);
  auto layout = gpu.device.create_bind_group_layout(
      {"l",
       {{0, ShaderStage::Compute, BufferBindingLayout{BufferBindingType::Storage}},
        {1, ShaderStage::Compute,
         StorageTextureBindingLayout{StorageTextureAccess::WriteOnly, TextureFormat::R32Float,
                                     TextureViewDimension::D3}}}});
  // Group 0 is left empty and the layout sits at group 1; the shader's bindings 8 and 9 are where
  // the test expects group 1's bindings 0 and 1 to land in GL.
  auto pipeline_layout = gpu.device.create_pipeline_layout({"pl", {nullptr, &layout}});
  // One 4×4×4 workgroup: i = x + 4y + 16z runs over 0..63 and fills the 256-byte buffer with 3i +
  // 1, and each voxel gets its z.
  auto module = gpu.device.create_shader_module({"c", R"(
layout(local_size_x = 4, local_size_y = 4, local_size_z = 4) in;
layout(std430, binding = 8) buffer Data { uint v[]; };
layout(r32f, binding = 9) writeonly uniform image3D volume;
void main_cs() {
  uvec3 id = gl_GlobalInvocationID;
  uint i = id.x + id.y * 4u + id.z * 16u;
  v[i] = i * 3u + 1u;
  imageStore(volume, ivec3(id), vec4(float(id.z)));
}
)"});
  auto pipeline = gpu.device.create_compute_pipeline({"c", &pipeline_layout, &module, "main_cs"});
  auto storage = gpu.device.create_buffer({"s", 256, BufferUsage::Storage | BufferUsage::CopySrc});
  auto readback = gpu.device.create_buffer({"r", 256, BufferUsage::MapRead | BufferUsage::CopyDst});
  auto volume = gpu.device.create_texture({"v",
                                           {4, 4, 4},
                                           1,
                                           1,
                                           TextureDimension::D3,
                                           TextureFormat::R32Float,
                                           TextureUsage::StorageBinding | TextureUsage::CopySrc});
  auto volume_view = volume.create_view();
  auto group = gpu.device.create_bind_group(
      {"g", &layout, {{0, BufferBinding{&storage}}, {1, &volume_view}}});
  auto encoder = gpu.device.create_command_encoder();
  {
    auto pass = encoder.begin_compute_pass();
    pass.set_pipeline(pipeline);
    pass.set_bind_group(1, group);
    pass.dispatch_workgroups(1, 1, 1);
  }
  encoder.copy_buffer_to_buffer(storage, 0, readback, 0, 256);
  gpu.queue.submit(encoder.finish());
  auto bytes = readback.read(0, 256);
  ASSERT_TRUE(bytes);
  std::array<std::uint32_t, 64> values{};
  std::memcpy(values.data(), bytes->data(), 256);
  for (std::uint32_t i = 0; i < 64; ++i)
    ASSERT_EQ(values[i], i * 3 + 1) << i;
  // Slice 2 holds z = 2, so any texel in it reads 2.0.
  auto slice = read_texture(gpu.device, gpu.queue, volume, 0, 2);
  ASSERT_TRUE(slice) << slice.error();
  float value = 0;
  std::memcpy(&value, slice->at(1, 1), 4);
  EXPECT_EQ(value, 2.0f);
  EXPECT_TRUE(gpu.uncaptured.empty());
}

TEST(GpuLayer, ErrorsGoToScopesOrTheUncapturedHandler) {
  Headless gpu;
  ASSERT_TRUE(gpu.device);
  gpu.device.push_error_scope(ErrorFilter::Validation);
  // 100000 texels wide, which exceeds the 2D limit; it is made inside a validation scope, so the
  // error goes to the scope and not to the handler.
  auto huge = gpu.device.create_texture({"huge",
                                         {100000, 4, 1},
                                         1,
                                         1,
                                         TextureDimension::D2,
                                         TextureFormat::Rgba8Unorm,
                                         TextureUsage::TextureBinding});
  auto error = gpu.device.pop_error_scope();
  ASSERT_TRUE(error.has_value());
  EXPECT_EQ(error->type, ErrorType::Validation);
  EXPECT_NE(error->message.find("huge"), std::string::npos);
  EXPECT_TRUE(gpu.uncaptured.empty());

  gpu.device.push_error_scope(ErrorFilter::Validation);
  // An empty scope pops no error.
  EXPECT_FALSE(gpu.device.pop_error_scope().has_value());

  // A shader that does not compile: the info log reaches the handler, the pipeline is inert.
  auto bad = gpu.device.create_shader_module({"bad", "void vs() { undefined_thing(); }"});
  RenderPipelineDescriptor d;
  d.label = "bad-pipe";
  d.vertex = {&bad, "vs", {}};
  // No scope is open now, so the compile error reaches the uncaptured handler.
  auto pipeline = gpu.device.create_render_pipeline(d);
  ASSERT_EQ(gpu.uncaptured.size(), 1u);
  EXPECT_NE(gpu.uncaptured[0].message.find("bad-pipe"), std::string::npos);
}

TEST(GpuLayer, ResourcesOfAnotherDeviceAreRefused) {
  Headless a, b;
  ASSERT_TRUE(a.device && b.device);
  auto texture = rgba_target(b.device, 4, 4);
  auto view = texture.create_view();
  auto encoder = a.device.create_command_encoder();
  { auto pass = encoder.begin_render_pass({"p", {{&view}}}); }
  a.queue.submit(encoder.finish());
  ASSERT_FALSE(a.uncaptured.empty());
  EXPECT_NE(a.uncaptured[0].message.find("another device"), std::string::npos);
}

// Work that never runs lets go of what it names: a command buffer dropped unsubmitted, and
// one submitted to a lost device.
TEST(GpuLayer, UnrunCommandBuffersReleaseTheirTextures) {
  Headless gpu;
  ASSERT_TRUE(gpu.device);
  // The texture and view are local to the lambda, so afterwards only the finished command buffer
  // keeps the texture alive, which the weak_ptr shows.
  const auto record = [&](std::weak_ptr<void>& watched) {
    auto target = rgba_target(gpu.device, 4, 4);
    watched = target.m_impl;
    auto view = target.create_view();
    auto encoder = gpu.device.create_command_encoder();
    { auto pass = encoder.begin_render_pass({"p", {{&view}}}); }
    return encoder.finish();
  };
  std::weak_ptr<void> dropped, lost;
  { auto buffer = record(dropped); }
  EXPECT_TRUE(dropped.expired());
  {
    auto buffer = record(lost);
    testing::lose_device(gpu.device, "reset by test");
    // Nothing runs on the lost device, and the texture must still be released once the buffer
    // leaves this scope.
    gpu.queue.submit(buffer);
  }
  EXPECT_TRUE(lost.expired());
}

TEST(GpuLayer, DeviceLossRunsTheCallbackOnceAndStopsWork) {
  Headless gpu;
  ASSERT_TRUE(gpu.device);
  int calls = 0;
  DeviceLostReason reason = DeviceLostReason::Destroyed;
  std::string message;
  gpu.device.set_device_lost_callback([&](DeviceLostReason r, const std::string& m) {
    ++calls;
    reason = r;
    message = m;
  });
  // A healthy device reports not lost.
  EXPECT_FALSE(testing::check_reset_status(gpu.device));
  testing::lose_device(gpu.device, "reset by test");
  // A second loss calls nothing and keeps the first reason and message.
  testing::lose_device(gpu.device, "again");
  EXPECT_EQ(calls, 1);
  EXPECT_EQ(reason, DeviceLostReason::Unknown);
  EXPECT_EQ(message, "reset by test");
  EXPECT_TRUE(gpu.device.is_lost());
  // Returns the lost flag, which is true now whether or not the context is robust.
  EXPECT_TRUE(testing::check_reset_status(gpu.device));

  Headless other;
  ASSERT_TRUE(other.device);
  int destroyed = 0;
  other.device.set_device_lost_callback([&](DeviceLostReason r, const std::string&) {
    destroyed += r == DeviceLostReason::Destroyed;
  });
  // destroy reports reason Destroyed exactly once.
  other.device.destroy();
  EXPECT_EQ(destroyed, 1);
}

} // namespace
} // namespace platform::gpu

namespace platform::gpu {
namespace {
TEST(GpuLayer, ClearValueFillsTheAttachment) {
  Headless gpu;
  ASSERT_TRUE(gpu.device);
  auto target = rgba_target(gpu.device, 8, 8);
  auto view = target.create_view();
  auto encoder = gpu.device.create_command_encoder();
  {
    // There are no draws: the Clear load alone fills the attachment with blue {0, 0, 1, 1}.
    auto pass = encoder.begin_render_pass(
        {"p", {{&view, nullptr, LoadOp::Clear, StoreOp::Store, {0, 0, 1, 1}}}});
  }
  gpu.queue.submit(encoder.finish());
  auto image = read_texture(gpu.device, gpu.queue, target);
  ASSERT_TRUE(image);
  // Channel 2 is blue in the RGBA readback.
  EXPECT_EQ(image->at(3, 3)[2], 255);
  EXPECT_EQ(image->at(3, 3)[3], 255);
}
} // namespace
} // namespace platform::gpu

namespace platform::gpu {
namespace {

// Instanced rectangles from a vertex buffer stepped per instance, an indexed triangle with
// per-vertex colours, and a depth test deciding which of two overlapping quads shows.
TEST(GpuLayer, VertexLayoutsInstancingIndicesAndDepth) {
  Headless gpu;
  ASSERT_TRUE(gpu.device);
  // Each vertex entry's inputs sit under its own GPU_ENTRY_ macro, so they are declared only when
  // that macro is defined. clip maps pixel coordinates to clip space with y pointing down: with a
  // size of 40, pixel (10, 30) becomes (-0.5, -0.5).
  auto module = gpu.device.create_shader_module({"geo", R"(
layout(std140, binding = 0) uniform U { vec2 size; vec2 pad; };
#ifdef GPU_STAGE_VERTEX
#ifdef GPU_ENTRY_vs_rects
layout(location = 0) in vec4 rect;   // x, y, w, h in pixels
layout(location = 1) in vec4 color;
layout(location = 2) in float depth;
#endif
#ifdef GPU_ENTRY_vs_tris
layout(location = 0) in vec2 position;
layout(location = 1) in vec4 color;
#endif
layout(location = 0) out vec4 v_color;
vec4 clip(vec2 p, float z) { return vec4(p.x / size.x * 2.0 - 1.0, 1.0 - p.y / size.y * 2.0, z, 1.0); }
#ifdef GPU_ENTRY_vs_rects
void vs_rects() {
  const vec2 corners[6] = vec2[6](vec2(0, 0), vec2(1, 0), vec2(1, 1), vec2(0, 0), vec2(1, 1), vec2(0, 1));
  gl_Position = clip(rect.xy + corners[gl_VertexID] * rect.zw, depth);
  v_color = color;
}
#endif
#ifdef GPU_ENTRY_vs_tris
void vs_tris() { gl_Position = clip(position, 0.5); v_color = color; }
#endif
#endif
#ifdef GPU_STAGE_FRAGMENT
layout(location = 0) in vec4 v_color;
layout(location = 0) out vec4 o;
void fs() { o = v_color; }
#endif
)"});
  auto layout = gpu.device.create_bind_group_layout(
      {"l", {{0, ShaderStage::Vertex, BufferBindingLayout{BufferBindingType::Uniform, true}}}});
  auto pipeline_layout = gpu.device.create_pipeline_layout({"pl", {&layout}});
  const DepthStencilState depth{TextureFormat::Depth32Float, true, CompareFunction::Less};
  RenderPipelineDescriptor rects;
  rects.layout = &pipeline_layout;
  // Stride 36 per instance: the rect vec4 at 0, the colour vec4 at 16 and the depth float at 32,
  // stepping once per instance.
  rects.vertex = {&module,
                  "vs_rects",
                  {{36,
                    VertexStepMode::Instance,
                    {{VertexFormat::Float32x4, 0, 0},
                     {VertexFormat::Float32x4, 16, 1},
                     {VertexFormat::Float32, 32, 2}}}}};
  rects.fragment = FragmentState{&module, "fs", {{TextureFormat::Rgba8Unorm}}};
  rects.depth_stencil = depth;
  RenderPipelineDescriptor tris = rects;
  // Stride 24 per vertex: the position vec2 at 0 and the colour vec4 at 8.
  tris.vertex = {&module,
                 "vs_tris",
                 {{24,
                   VertexStepMode::Vertex,
                   {{VertexFormat::Float32x2, 0, 0}, {VertexFormat::Float32x4, 8, 1}}}}};
  auto rect_pipeline = gpu.device.create_render_pipeline(rects);
  auto tri_pipeline = gpu.device.create_render_pipeline(tris);
  // gtest evaluates the streamed message only on failure, when element 0 exists.
  ASSERT_TRUE(gpu.uncaptured.empty()) << gpu.uncaptured[0].message;

  // Red quad in front (depth 0.2) drawn after a green one behind it (0.8), overlapping.
  const std::array<float, 18> instances = {0,  0,  20, 20, 0, 1, 0, 1, 0.8f,
                                           10, 10, 20, 20, 1, 0, 0, 1, 0.2f};
  // Vertices (32,0), (40,0) and (32,8), each blue (0, 0, 1, 1).
  const std::array<float, 18> vertices = {32, 0, 0, 0, 1, 1, 40, 0, 0, 0, 1, 1, 32, 8, 0, 0, 1, 1};
  // draw_indexed(3) uses only the first three indices.
  const std::array<std::uint16_t, 4> indices = {0, 1, 2, 0};
  // The uniform block at a dynamic offset of 256.
  std::array<float, 68> uniforms{};
  // Float 64 is byte 256, where the dynamic offset points, so size becomes (40, 40).
  uniforms[64] = 40;
  uniforms[65] = 40;
  auto make = [&](auto& data, std::uint32_t usage) {
    auto b = gpu.device.create_buffer({"b", sizeof(data), usage | BufferUsage::CopyDst});
    gpu.queue.write_buffer(b, 0, std::as_bytes(std::span(data)));
    return b;
  };
  auto instance_buffer = make(instances, BufferUsage::Vertex);
  auto vertex_buffer = make(vertices, BufferUsage::Vertex);
  auto index_buffer = make(indices, BufferUsage::Index);
  auto uniform_buffer = make(uniforms, BufferUsage::Uniform);
  // Binds 16 bytes, the vec2 size and its pad; the offset given to set_bind_group decides where
  // they are read from.
  auto group =
      gpu.device.create_bind_group({"g", &layout, {{0, BufferBinding{&uniform_buffer, 0, 16}}}});
  auto color = rgba_target(gpu.device, 40, 40);
  auto depth_texture = gpu.device.create_texture({"d",
                                                  {40, 40, 1},
                                                  1,
                                                  1,
                                                  TextureDimension::D2,
                                                  TextureFormat::Depth32Float,
                                                  TextureUsage::RenderAttachment});
  auto color_view = color.create_view();
  auto depth_view = depth_texture.create_view();
  auto encoder = gpu.device.create_command_encoder();
  {
    RenderPassDescriptor d{"p",
                           {{&color_view, nullptr, LoadOp::Clear, StoreOp::Store, {0, 0, 0, 1}}},
                           RenderPassDepthStencilAttachment{&depth_view}};
    auto pass = encoder.begin_render_pass(d);
    const std::array<std::uint32_t, 1> offset = {256};
    // The group is set before any pipeline and stays bound across the pipeline switch.
    pass.set_bind_group(0, group, offset);
    pass.set_pipeline(rect_pipeline);
    pass.set_vertex_buffer(0, instance_buffer);
    // Six vertices and two instances draw two quads of two triangles each.
    pass.draw(6, 2);
    pass.set_pipeline(tri_pipeline);
    pass.set_vertex_buffer(0, vertex_buffer);
    pass.set_index_buffer(index_buffer, IndexFormat::Uint16);
    pass.draw_indexed(3);
  }
  gpu.queue.submit(encoder.finish());
  auto image = read_texture(gpu.device, gpu.queue, color);
  ASSERT_TRUE(image);
  auto rgb = [&](std::uint32_t x, std::uint32_t y) {
    const auto* p = image->at(x, y);
    return std::array<int, 3>{p[0], p[1], p[2]};
  };
  // (5,5) lies only in the green quad, (25,25) only in the red one, and (33,1) in the triangle
  // since 1 < 8 - (33 - 32); (39,39) lies in nothing and keeps the black clear.
  EXPECT_EQ(rgb(5, 5), (std::array<int, 3>{0, 255, 0}));
  EXPECT_EQ(rgb(15, 15), (std::array<int, 3>{255, 0, 0})); // the nearer quad wins
  EXPECT_EQ(rgb(25, 25), (std::array<int, 3>{255, 0, 0}));
  EXPECT_EQ(rgb(33, 1), (std::array<int, 3>{0, 0, 255})); // the indexed triangle
  EXPECT_EQ(rgb(39, 39), (std::array<int, 3>{0, 0, 0}));
  EXPECT_TRUE(gpu.uncaptured.empty());
}

} // namespace
} // namespace platform::gpu
