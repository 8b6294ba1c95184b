// Shader stages from GLSL text, render and compute pipelines, and binding resources to GL.
#include "internal.h"

#include <map>

namespace platform::gpu {
namespace detail {
namespace {

// Gives the macro name put into a stage's source and into its error messages. Any stage other than
// vertex or fragment is named as compute.
const char* stage_define(GLenum stage) {
  switch (stage) {
  case GL_VERTEX_SHADER:
    return "GPU_STAGE_VERTEX";
  case GL_FRAGMENT_SHADER:
    return "GPU_STAGE_FRAGMENT";
  default:
    return "GPU_STAGE_COMPUTE";
  }
}

// Returns the compiled shader object, or the driver's info log prefixed with the module label,
// entry point and stage macro. A failed shader is deleted here, so the caller only ever owns
// shaders that compiled.
std::expected<GLuint, std::string> compile_stage(GLenum stage, const ShaderModuleImpl& module,
                                                 const std::string& entry) {
  const std::string source = std::string("#version 450 core\n#define ") + stage_define(stage) +
                             " 1\n#define GPU_ENTRY_" + entry + " 1\n#line 1\n" + module.glsl +
                             "\nvoid main() { " + entry + "(); }\n";
  const GLuint shader = glCreateShader(stage);
  const char* text = source.c_str();
  glShaderSource(shader, 1, &text, nullptr);
  glCompileShader(shader);
  GLint ok = 0;
  glGetShaderiv(shader, GL_COMPILE_STATUS, &ok);
  if (ok == GL_TRUE)
    return shader;
  GLint length = 0;
  glGetShaderiv(shader, GL_INFO_LOG_LENGTH, &length);
  // The buffer holds at least one byte even when the reported length is zero, so log.data() always
  // points to writable memory.
  std::string log(static_cast<std::size_t>(std::max(length, 1)), '\0');
  glGetShaderInfoLog(shader, length, nullptr, log.data());
  glDeleteShader(shader);
  // The reported length counts the terminator. Trimming NULs and newlines leaves just the message
  // text, or an empty string if the driver wrote nothing.
  while (!log.empty() && (log.back() == '\0' || log.back() == '\n'))
    log.pop_back();
  return std::unexpected("shader \"" + module.label + "\" entry " + entry + " (" +
                         stage_define(stage) + "): " + log);
}

// Constant and OneMinusConstant refer to the colour set through glBlendColor by
// set_blend_constant. The return after the switch is reached only for values outside the enum.
GLenum gl_factor(BlendFactor f) {
  switch (f) {
  case BlendFactor::Zero:
    return GL_ZERO;
  case BlendFactor::One:
    return GL_ONE;
  case BlendFactor::Src:
    return GL_SRC_COLOR;
  case BlendFactor::OneMinusSrc:
    return GL_ONE_MINUS_SRC_COLOR;
  case BlendFactor::SrcAlpha:
    return GL_SRC_ALPHA;
  case BlendFactor::OneMinusSrcAlpha:
    return GL_ONE_MINUS_SRC_ALPHA;
  case BlendFactor::Dst:
    return GL_DST_COLOR;
  case BlendFactor::OneMinusDst:
    return GL_ONE_MINUS_DST_COLOR;
  case BlendFactor::DstAlpha:
    return GL_DST_ALPHA;
  case BlendFactor::OneMinusDstAlpha:
    return GL_ONE_MINUS_DST_ALPHA;
  case BlendFactor::SrcAlphaSaturated:
    return GL_SRC_ALPHA_SATURATE;
  case BlendFactor::Constant:
    return GL_CONSTANT_COLOR;
  case BlendFactor::OneMinusConstant:
    return GL_ONE_MINUS_CONSTANT_COLOR;
  }
  return GL_ONE;
}

GLenum gl_blend_op(BlendOperation op) {
  switch (op) {
  case BlendOperation::Add:
    return GL_FUNC_ADD;
  case BlendOperation::Subtract:
    return GL_FUNC_SUBTRACT;
  case BlendOperation::ReverseSubtract:
    return GL_FUNC_REVERSE_SUBTRACT;
  case BlendOperation::Min:
    return GL_MIN;
  case BlendOperation::Max:
    return GL_MAX;
  }
  return GL_FUNC_ADD;
}

// Component count and type for one attribute. `integer` selects the integer attribute path, where
// values reach the shader unconverted. `normalized` maps unsigned bytes to [0,1] on the float
// path.
struct AttributeFormat {
  GLint size;
  GLenum type;
  bool integer;
  bool normalized;
};
// Unorm8x4 and Uint8x4 share the same four unsigned bytes. The first reaches the shader as floats
// in [0,1], the second as integers. A value outside the enum falls back to four floats.
AttributeFormat attribute_format(VertexFormat f) {
  switch (f) {
  case VertexFormat::Float32:
    return {1, GL_FLOAT, false, false};
  case VertexFormat::Float32x2:
    return {2, GL_FLOAT, false, false};
  case VertexFormat::Float32x3:
    return {3, GL_FLOAT, false, false};
  case VertexFormat::Float32x4:
    return {4, GL_FLOAT, false, false};
  case VertexFormat::Uint32:
    return {1, GL_UNSIGNED_INT, true, false};
  case VertexFormat::Uint32x2:
    return {2, GL_UNSIGNED_INT, true, false};
  case VertexFormat::Uint32x3:
    return {3, GL_UNSIGNED_INT, true, false};
  case VertexFormat::Uint32x4:
    return {4, GL_UNSIGNED_INT, true, false};
  case VertexFormat::Sint32:
    return {1, GL_INT, true, false};
  case VertexFormat::Sint32x2:
    return {2, GL_INT, true, false};
  case VertexFormat::Sint32x3:
    return {3, GL_INT, true, false};
  case VertexFormat::Sint32x4:
    return {4, GL_INT, true, false};
  case VertexFormat::Unorm8x4:
    return {4, GL_UNSIGNED_BYTE, false, true};
  case VertexFormat::Uint8x4:
    return {4, GL_UNSIGNED_BYTE, true, false};
  }
  return {4, GL_FLOAT, false, false};
}

} // namespace

// Unlike the helpers above, this has external linkage. A value outside the enum maps to GL_ALWAYS.
unsigned gl_compare(CompareFunction f) {
  switch (f) {
  case CompareFunction::Never:
    return GL_NEVER;
  case CompareFunction::Less:
    return GL_LESS;
  case CompareFunction::Equal:
    return GL_EQUAL;
  case CompareFunction::LessEqual:
    return GL_LEQUAL;
  case CompareFunction::Greater:
    return GL_GREATER;
  case CompareFunction::NotEqual:
    return GL_NOTEQUAL;
  case CompareFunction::GreaterEqual:
    return GL_GEQUAL;
  case CompareFunction::Always:
    return GL_ALWAYS;
  }
  return GL_ALWAYS;
}

// Compiles stages[i] with entries[i], so entries must have at least as many elements as stages.
// Then it links everything into one program and returns the first error met. Compiled shaders are
// released on every path: on a compile failure, only those compiled so far; after linking, all of
// them.
std::expected<unsigned, std::string>
link_program(const std::vector<std::pair<unsigned, const ShaderModuleImpl*>>& stages,
             const std::vector<std::string>& entries) {
  std::vector<GLuint> shaders;
  auto release = [&] {
    for (GLuint s : shaders)
      glDeleteShader(s);
  };
  for (std::size_t i = 0; i < stages.size(); ++i) {
    auto shader = compile_stage(stages[i].first, *stages[i].second, entries[i]);
    if (!shader) {
      release();
      return std::unexpected(shader.error());
    }
    shaders.push_back(*shader);
  }
  const GLuint program = glCreateProgram();
  // Every compiled stage is attached before the single link call.
  for (GLuint s : shaders)
    glAttachShader(program, s);
  glLinkProgram(program);
  // Detaching before release() lets GL free the shader objects now, rather than keep them while
  // the program holds them attached.
  for (GLuint s : shaders)
    glDetachShader(program, s);
  release();
  GLint ok = 0;
  glGetProgramiv(program, GL_LINK_STATUS, &ok);
  if (ok == GL_TRUE)
    return program;
  GLint length = 0;
  glGetProgramiv(program, GL_INFO_LOG_LENGTH, &length);
  std::string log(static_cast<std::size_t>(std::max(length, 1)), '\0');
  glGetProgramInfoLog(program, length, nullptr, log.data());
  glDeleteProgram(program);
  while (!log.empty() && (log.back() == '\0' || log.back() == '\n'))
    log.pop_back();
  // The link log carries only a "link:" prefix. Callers add the pipeline label when they report
  // it.
  return std::unexpected("link: " + log);
}

RenderPipelineImpl::~RenderPipelineImpl() {
  // Only a pipeline queued for an ahead link is unsettled. Its job may be waiting, running or
  // done.
  if (!settled) {
    // The compile thread may be drawing with the warm groups: wait for it, or have it skip.
    std::unique_lock lock(pending->mutex);
    // Setting cancelled under the mutex lets a job that has not yet started skip its work. The
    // wait returns at once in that case; a started job is waited for until it reports done.
    pending->cancelled = true;
    pending->finished.wait(lock, [&] { return pending->done || !pending->started; });
    // A program the started job linked is taken over here, so the deletion below covers it.
    if (pending->started && pending->program)
      program = *pending->program;
  }
  // Deletion needs the device context current. If there is nothing to delete, or make_current
  // fails, no GL call is made.
  if ((program == 0 && vao == 0) || !device->make_current())
    return;
  if (program != 0)
    glDeleteProgram(program);
  if (vao != 0)
    glDeleteVertexArrays(1, &vao);
}

ComputePipelineImpl::~ComputePipelineImpl() {
  // The compute pipeline follows the same rule: no program, or no current context, means nothing
  // is deleted.
  if (program == 0 || !device->make_current())
    return;
  glDeleteProgram(program);
}

void apply_pipeline_state(const RenderPipelineImpl& p) {
  apply_pipeline_state(p.descriptor, p.program, p.vao);
}

// Every piece of GL state the descriptor governs is set explicitly, so nothing is inherited from
// the pipeline used before it in the pass. That covers program, vertex array, per-target blend and
// colour mask, depth test and write, culling, winding and multisampling.
void apply_pipeline_state(const RenderPipelineDescriptor& d, unsigned program, unsigned vao) {
  const std::span<const ColorTargetState> targets =
      d.fragment ? std::span<const ColorTargetState>(d.fragment->targets)
                 : std::span<const ColorTargetState>();
  glUseProgram(program);
  glBindVertexArray(vao);
  // Slots past the pipeline's targets get blending disabled, so an earlier pipeline's blend cannot
  // apply to them. Their colour masks are left as they were.
  for (std::size_t i = 0; i < 8; ++i) {
    const auto index = static_cast<GLuint>(i);
    if (i >= targets.size()) {
      glDisablei(GL_BLEND, index);
      continue;
    }
    const auto& target = targets[i];
    if (target.blend) {
      glEnablei(GL_BLEND, index);
      const auto& b = *target.blend;
      glBlendFuncSeparatei(index, gl_factor(b.color.src_factor), gl_factor(b.color.dst_factor),
                           gl_factor(b.alpha.src_factor), gl_factor(b.alpha.dst_factor));
      glBlendEquationSeparatei(index, gl_blend_op(b.color.operation),
                               gl_blend_op(b.alpha.operation));
    } else {
      glDisablei(GL_BLEND, index);
    }
    // Each channel is written only if its bit is in the mask. For example, Red|Alpha writes red
    // and alpha and leaves green and blue unchanged.
    const auto m = target.write_mask;
    glColorMaski(index, (m & ColorWrites::Red) != 0, (m & ColorWrites::Green) != 0,
                 (m & ColorWrites::Blue) != 0, (m & ColorWrites::Alpha) != 0);
  }
  // Without a depth-stencil state, depth testing is off and depth writes are masked, so the depth
  // buffer keeps its contents.
  if (d.depth_stencil) {
    glEnable(GL_DEPTH_TEST);
    glDepthFunc(gl_compare(d.depth_stencil->depth_compare));
    glDepthMask(d.depth_stencil->depth_write_enabled ? GL_TRUE : GL_FALSE);
  } else {
    glDisable(GL_DEPTH_TEST);
    glDepthMask(GL_FALSE);
  }
  // Any cull mode other than None and Front culls back faces.
  if (d.primitive.cull_mode == CullMode::None) {
    glDisable(GL_CULL_FACE);
  } else {
    glEnable(GL_CULL_FACE);
    glCullFace(d.primitive.cull_mode == CullMode::Front ? GL_FRONT : GL_BACK);
  }
  glFrontFace(d.primitive.front_face == FrontFace::Ccw ? GL_CCW : GL_CW);
  // Above one sample, sample mask word 0 and alpha-to-coverage follow the descriptor. Otherwise
  // both are turned off.
  if (d.multisample.count > 1) {
    glEnable(GL_MULTISAMPLE);
    glEnable(GL_SAMPLE_MASK);
    glSampleMaski(0, d.multisample.mask);
    if (d.multisample.alpha_to_coverage_enabled) {
      glEnable(GL_SAMPLE_ALPHA_TO_COVERAGE);
    } else {
      glDisable(GL_SAMPLE_ALPHA_TO_COVERAGE);
    }
  } else {
    glDisable(GL_SAMPLE_MASK);
    glDisable(GL_SAMPLE_ALPHA_TO_COVERAGE);
  }
}

// True if any resource lets shaders write memory. Render passes use it to decide on a memory
// barrier after they run.
bool group_has_storage(const BindGroupImpl& group) {
  for (const auto& r : group.resources) {
    if (r.kind == BoundResource::Kind::StorageBuffer ||
        r.kind == BoundResource::Kind::StorageTexture)
      return true;
  }
  return false;
}

// Each resource goes to unit index * kGlBindingsPerGroup + binding, so the four groups use
// disjoint ranges of units. For example, binding 2 of group 1 lands on unit kGlBindingsPerGroup +
// 2.
void bind_group_resources(const BindGroupImpl& group, std::uint32_t index,
                          std::span<const std::uint32_t> dynamic_offsets) {
  const auto& device = *group.device;
  // Dynamic offsets are taken in the order dynamic resources appear in group.resources. Extra
  // offsets are ignored, and a dynamic resource with no offset left keeps its static offset.
  std::size_t next_dynamic = 0;
  for (const auto& r : group.resources) {
    const GLuint unit = index * kGlBindingsPerGroup + r.binding;
    switch (r.kind) {
    case BoundResource::Kind::UniformBuffer:
    case BoundResource::Kind::StorageBuffer: {
      std::uint64_t offset = r.offset;
      if (r.dynamic && next_dynamic < dynamic_offsets.size())
        offset += dynamic_offsets[next_dynamic++];
      const GLenum target = r.kind == BoundResource::Kind::UniformBuffer ? GL_UNIFORM_BUFFER
                                                                         : GL_SHADER_STORAGE_BUFFER;
      glBindBufferRange(target, unit, r.buffer->id, static_cast<GLintptr>(offset),
                        static_cast<GLsizeiptr>(std::max<std::uint64_t>(r.size, 1)));
      break;
    }
    case BoundResource::Kind::SampledTexture:
      // Texture and sampler share the unit. The device's default sampler is used when the entry
      // names none.
      glBindTextureUnit(unit, r.view->sample_id());
      glBindSampler(unit, r.sampler != nullptr ? r.sampler->id : device.default_sampler);
      break;
    case BoundResource::Kind::StorageTexture: {
      const auto& view = *r.view;
      // 3D and 2D-array views bind every layer (layered = GL_TRUE), and GL then ignores
      // base_layer. Other views bind just base_layer.
      const bool layered = view.dimension == TextureViewDimension::D3 ||
                           view.dimension == TextureViewDimension::D2Array;
      // Any access other than write-only or read-only binds read-write.
      const GLenum access = r.access == StorageTextureAccess::WriteOnly  ? GL_WRITE_ONLY
                            : r.access == StorageTextureAccess::ReadOnly ? GL_READ_ONLY
                                                                         : GL_READ_WRITE;
      glBindImageTexture(unit, view.texture->id, static_cast<GLint>(view.base_mip),
                         layered ? GL_TRUE : GL_FALSE, static_cast<GLint>(view.base_layer), access,
                         gl_format(view.format).internal);
      break;
    }
    // Samplers are bound alongside their sampled texture, so a sampler entry on its own needs no
    // GL call.
    case BoundResource::Kind::Sampler:
      break;
    }
  }
}

namespace {

// Describes the vertex buffers of `descriptor` in a vertex array of the current context.
void set_vertex_layout(unsigned vao, const RenderPipelineDescriptor& descriptor) {
  // Buffer slot N becomes GL binding point N. Instance-stepped buffers advance once per instance
  // (divisor 1), the others once per vertex. The buffers themselves, and their strides, are
  // attached at draw time by prepare_draw.
  for (std::size_t slot = 0; slot < descriptor.vertex.buffers.size(); ++slot) {
    const auto& layout = descriptor.vertex.buffers[slot];
    const auto binding = static_cast<GLuint>(slot);
    glVertexArrayBindingDivisor(vao, binding,
                                layout.step_mode == VertexStepMode::Instance ? 1 : 0);
    for (const auto& attribute : layout.attributes) {
      const auto f = attribute_format(attribute.format);
      const GLuint location = attribute.shader_location;
      glEnableVertexArrayAttrib(vao, location);
      if (f.integer) {
        glVertexArrayAttribIFormat(vao, location, f.size, f.type,
                                   static_cast<GLuint>(attribute.offset));
      } else {
        glVertexArrayAttribFormat(vao, location, f.size, f.type,
                                  f.normalized ? GL_TRUE : GL_FALSE,
                                  static_cast<GLuint>(attribute.offset));
      }
      glVertexArrayAttribBinding(vao, location, binding);
    }
  }
}

// The program is linked: the vertex array (never shared between contexts) and the label.
void finish_pipeline(RenderPipelineImpl& pipeline, unsigned program) {
  pipeline.program = program;
  glCreateVertexArrays(1, &pipeline.vao);
  set_vertex_layout(pipeline.vao, pipeline.descriptor);
  if (!pipeline.descriptor.label.empty())
    glObjectLabel(GL_PROGRAM, pipeline.program, -1, pipeline.descriptor.label.c_str());
  // valid is set last, only once both the program and the vertex array exist.
  pipeline.valid = true;
}

} // namespace

// Turns the outcome of an ahead link into a usable pipeline on the calling thread. It blocks until
// the job is done and does its work only once, guarded by settled. The job's results are copied
// under the mutex, and all GL work happens after the lock is released.
void settle(RenderPipelineImpl& pipeline) {
  if (pipeline.settled)
    return;
  // Starts as an error so there is a value before the job's result is copied in.
  std::expected<unsigned, std::string> program = std::unexpected(std::string());
  bool no_context = false;
  {
    std::unique_lock lock(pipeline.pending->mutex);
    pipeline.pending->finished.wait(lock, [&] { return pipeline.pending->done; });
    program = pipeline.pending->program;
    no_context = pipeline.pending->no_context;
  }
  pipeline.settled = true;
  // The job is finished, so the bind groups held to keep its raw pointers alive can be released.
  pipeline.warm_groups.clear();
  auto& device = *pipeline.device;
  if (no_context) {
    // Linked here instead, as a pipeline not made ahead is.
    device.make_current();
    std::vector<std::pair<unsigned, const ShaderModuleImpl*>> stages;
    // The job holds its own copies of each module's label and text, so relinking does not need the
    // caller's module objects.
    for (const auto& [stage, module] : pipeline.pending->stages)
      stages.push_back({stage, &module});
    program = link_program(stages, pipeline.pending->entries);
    if (program)
      device.program_links.fetch_add(1);
  }
  if (!program) {
    device.report(ErrorType::Validation,
                  "render pipeline \"" + pipeline.descriptor.label + "\": " + program.error());
    return;
  }
  // The program may come from the compile thread. The vertex array and label are made in the
  // device's own context.
  device.make_current();
  finish_pipeline(pipeline, *program);
}

} // namespace detail

// Returns a callable that blocks until the ahead link is done. It captures the shared job rather
// than the pipeline, so it still works after the pipeline is gone. With no pipeline or no job, it
// returns at once.
std::function<void()> RenderPipeline::completion_wait() const {
  if (m_impl == nullptr || m_impl->pending == nullptr)
    return [] {};
  return [pending = m_impl->pending] {
    std::unique_lock lock(pending->mutex);
    pending->finished.wait(lock, [&] { return pending->done; });
  };
}

// Never blocks: while the job runs, this returns false. Once the job is done, it settles the
// pipeline. True means settled, not valid: a failed link also ends in true.
bool RenderPipeline::is_ready() const {
  if (m_impl == nullptr)
    return false;
  if (!m_impl->settled) {
    {
      std::lock_guard lock(m_impl->pending->mutex);
      if (!m_impl->pending->done)
        return false;
    }
    detail::settle(*m_impl);
  }
  return true;
}

namespace {

enum class Ahead : bool { No, Yes };

// The descriptor is copied with its layout and module pointers cleared, so the pipeline keeps no
// pointers into the caller's objects. Every failure still returns an object, with valid left
// false. Only when ahead is Yes and the device has a compile thread is the link queued; otherwise
// it is done here.
RenderPipeline make_render_pipeline(const std::shared_ptr<detail::DeviceImpl>& owner,
                                    const RenderPipelineDescriptor& descriptor,
                                    std::span<const BindGroup> warm_groups, Ahead ahead) {
  auto& device = *owner;
  auto pipeline = std::make_shared<detail::RenderPipelineImpl>();
  pipeline->device = owner;
  pipeline->descriptor = descriptor;
  pipeline->descriptor.layout = nullptr;
  pipeline->descriptor.vertex.module = nullptr;
  if (pipeline->descriptor.fragment)
    pipeline->descriptor.fragment->module = nullptr;
  pipeline->buffers = descriptor.vertex.buffers;
  RenderPipeline result;
  result.m_impl = pipeline;
  // Reports a validation error and returns result, which already shares the impl, so the caller
  // gets the same invalid pipeline.
  auto fail = [&](const std::string& why) {
    device.report(ErrorType::Validation, "render pipeline \"" + descriptor.label + "\": " + why);
    return result;
  };
  // A null pointer or an empty module both count as missing.
  if (descriptor.vertex.module == nullptr || !*descriptor.vertex.module)
    return fail("no vertex module");
  if (descriptor.fragment &&
      (descriptor.fragment->module == nullptr || !*descriptor.fragment->module))
    return fail("no fragment module");
  // Only sample counts of 1 and 4 are accepted.
  if (descriptor.multisample.count != 1 && descriptor.multisample.count != 4)
    return fail("sample count must be 1 or 4");
  std::vector<std::pair<unsigned, const detail::ShaderModuleImpl*>> stages = {
      {GL_VERTEX_SHADER, descriptor.vertex.module->m_impl.get()}};
  std::vector<std::string> entries = {descriptor.vertex.entry_point};
  if (descriptor.fragment) {
    stages.push_back({GL_FRAGMENT_SHADER, descriptor.fragment->module->m_impl.get()});
    entries.push_back(descriptor.fragment->entry_point);
  }
  // Every module must belong to this device. A mismatch ends creation with an invalid pipeline.
  for (const auto& [stage, module] : stages) {
    if (!detail::check_owner(device, module->device.get(), "shader module"))
      return result;
  }
  if (ahead == Ahead::Yes) {
    // If the device has no compile thread, control falls through to the synchronous link below.
    if (auto* compiler = detail::compile_thread_of(device)) {
      auto job = std::make_shared<detail::PendingLink>();
      for (const auto& [stage, module] : stages)
        job->stages.push_back({stage, detail::ShaderModuleImpl{nullptr, module->label, module->glsl}});
      job->entries = entries;
      job->descriptor = pipeline->descriptor;
      // Warm groups keep their slot index. Empty, invalid or foreign groups are skipped silently;
      // for example {valid, empty, valid} queues slots 0 and 2. Each queued group is also held by
      // the pipeline, so the raw pointer the job keeps stays alive until settle or the destructor.
      for (std::size_t i = 0; i < warm_groups.size(); ++i) {
        const auto& group = warm_groups[i];
        if (!group || !group.m_impl->valid ||
            !detail::check_owner(device, group.m_impl->device.get(), "bind group"))
          continue;
        job->groups.push_back({static_cast<std::uint32_t>(i), group.m_impl.get()});
        pipeline->warm_groups.push_back(group);
      }
      pipeline->pending = job;
      // A pipeline is unsettled only when a job exists, which is what the destructor, settle and
      // is_ready rely on.
      pipeline->settled = false;
      compiler->push(std::move(job));
      return result;
    }
  }
  device.make_current();
  auto program = detail::link_program(stages, entries);
  if (!program)
    return fail(program.error());
  device.program_links.fetch_add(1);
  detail::finish_pipeline(*pipeline, *program);
  return result;
}

} // namespace

RenderPipeline Device::create_render_pipeline(const RenderPipelineDescriptor& descriptor) const {
  return make_render_pipeline(m_impl, descriptor, {}, Ahead::No);
}

// Builds a group matching a layout with a sampled texture at binding 0, the sampler at 1 and a
// uniform buffer at 2. The 1x1 Rgba8Unorm texture and the buffer of uniform_bytes are placeholders
// whose contents are never written here.
BindGroup sampling_warm_group(const Device& device, const BindGroupLayout& layout,
                              const Sampler& sampler, std::uint64_t uniform_bytes) {
  const auto texture = device.create_texture({"platform-gpu-warm-texture",
                                              {1, 1, 1},
                                              1,
                                              1,
                                              TextureDimension::D2,
                                              TextureFormat::Rgba8Unorm,
                                              TextureUsage::TextureBinding});
  const auto view = texture.create_view();
  const auto buffer =
      device.create_buffer({"platform-gpu-warm-uniform", uniform_bytes, BufferUsage::Uniform});
  return device.create_bind_group(
      {"platform-gpu-warm-group", &layout, {{0, &view}, {1, &sampler}, {2, BufferBinding{&buffer}}}});
}

RenderPipeline Device::create_render_pipeline_async(const RenderPipelineDescriptor& descriptor,
                                                    std::span<const BindGroup> warm_groups) const {
  return make_render_pipeline(m_impl, descriptor, warm_groups, Ahead::Yes);
}

// Compute pipelines always link synchronously. Any failure is reported, and the returned object
// keeps valid false.
ComputePipeline Device::create_compute_pipeline(const ComputePipelineDescriptor& descriptor) const {
  auto& device = *m_impl;
  auto pipeline = std::make_shared<detail::ComputePipelineImpl>();
  pipeline->device = m_impl;
  pipeline->label = descriptor.label;
  ComputePipeline result;
  result.m_impl = pipeline;
  if (descriptor.module == nullptr || !*descriptor.module) {
    device.report(ErrorType::Validation,
                  "compute pipeline \"" + descriptor.label + "\": no module");
    return result;
  }
  if (!detail::check_owner(device, descriptor.module->m_impl->device.get(), "shader module"))
    return result;
  device.make_current();
  auto program = detail::link_program({{GL_COMPUTE_SHADER, descriptor.module->m_impl.get()}},
                                      {descriptor.entry_point});
  if (!program) {
    device.report(ErrorType::Validation,
                  "compute pipeline \"" + descriptor.label + "\": " + program.error());
    return result;
  }
  device.program_links.fetch_add(1);
  pipeline->program = *program;
  pipeline->valid = true;
  return result;
}

} // namespace platform::gpu
