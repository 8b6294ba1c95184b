// The compile thread: programs linked, and drawn once, on a context sharing the device's.
#include "internal.h"

namespace platform::gpu::detail {
namespace {

struct WarmTarget {
  GLuint framebuffer = 0;
  std::vector<GLuint> textures;
};

GLuint attachment_texture(TextureFormat format, std::uint32_t samples) {
  GLuint texture = 0;
  if (samples > 1) {
    glCreateTextures(GL_TEXTURE_2D_MULTISAMPLE, 1, &texture);
    glTextureStorage2DMultisample(texture, static_cast<GLsizei>(samples),
                                  gl_format(format).internal, 1, 1, GL_TRUE);
  } else {
    glCreateTextures(GL_TEXTURE_2D, 1, &texture);
    glTextureStorage2D(texture, 1, gl_format(format).internal, 1, 1);
  }
  return texture;
}

// 1×1 attachments of the pipeline's colour and depth formats and sample count.
WarmTarget warm_target(const RenderPipelineDescriptor& d) {
  WarmTarget target;
  glCreateFramebuffers(1, &target.framebuffer);
  std::vector<GLenum> buffers;
  if (d.fragment) {
    for (std::size_t i = 0; i < d.fragment->targets.size(); ++i) {
      const GLuint texture = attachment_texture(d.fragment->targets[i].format, d.multisample.count);
      target.textures.push_back(texture);
      const auto attachment = static_cast<GLenum>(GL_COLOR_ATTACHMENT0 + i);
      glNamedFramebufferTexture(target.framebuffer, attachment, texture, 0);
      buffers.push_back(attachment);
    }
  }
  glNamedFramebufferDrawBuffers(target.framebuffer, static_cast<GLsizei>(buffers.size()),
                                buffers.empty() ? nullptr : buffers.data());
  if (d.depth_stencil) {
    const GLuint texture = attachment_texture(d.depth_stencil->format, d.multisample.count);
    target.textures.push_back(texture);
    glNamedFramebufferTexture(target.framebuffer, GL_DEPTH_ATTACHMENT, texture, 0);
  }
  return target;
}

// One triangle with the pipeline's state and groups. Pipelines that read vertex buffers or
// draw other primitives are only linked: their code is built at their first real draw.
void warm_draw(const PendingLink& job, GLuint program) {
  const auto& d = job.descriptor;
  if (!d.vertex.buffers.empty() || d.primitive.topology != PrimitiveTopology::TriangleList)
    return;
  const WarmTarget target = warm_target(d);
  GLuint vao = 0;
  glCreateVertexArrays(1, &vao);
  glBindFramebuffer(GL_FRAMEBUFFER, target.framebuffer);
  glViewport(0, 0, 1, 1);
  glDisable(GL_SCISSOR_TEST);
  apply_pipeline_state(d, program, vao);
  for (const auto& [index, group] : job.groups)
    bind_group_resources(*group, index, {});
  glDrawArrays(GL_TRIANGLES, 0, 3);
  glBindFramebuffer(GL_FRAMEBUFFER, 0);
  glDeleteVertexArrays(1, &vao);
  glDeleteFramebuffers(1, &target.framebuffer);
  glDeleteTextures(static_cast<GLsizei>(target.textures.size()), target.textures.data());
}

std::expected<unsigned, std::string> build(const PendingLink& job,
                                           std::atomic<std::uint64_t>& links) {
  std::vector<std::pair<unsigned, const ShaderModuleImpl*>> stages;
  for (const auto& [stage, module] : job.stages)
    stages.push_back({stage, &module});
  auto program = link_program(stages, job.entries);
  if (!program)
    return program;
  links.fetch_add(1);
  warm_draw(job, *program);
  // The other context sees the program (and the driver's code for it) once this returns.
  glFinish();
  return program;
}

void make_storage(PendingTextureImpl& job) {
  const auto [id, target] = make_texture_storage(job.descriptor);
  // The device's context sees the storage once this returns.
  glFinish();
  job.id = id;
  job.target = target;
}

// Marks a job as begun unless it was cancelled (then it is finished, undone); false then.
bool begin(PendingWork& job) {
  std::lock_guard lock(job.mutex);
  if (job.cancelled) {
    job.done = true;
    job.finished.notify_all();
    return false;
  }
  job.started = true;
  return true;
}

void finish(PendingWork& job) {
  std::lock_guard lock(job.mutex);
  job.done = true;
  job.finished.notify_all();
}

} // namespace

CompileThread::~CompileThread() {
  thread.request_stop();
  {
    std::lock_guard lock(mutex);
    wake.notify_all();
  }
  if (thread.joinable())
    thread.join();
  // Jobs never started end as failures: their pipelines settle, and nothing waits forever.
  for (auto& job : queue) {
    job->program = std::unexpected(std::string("the device is gone"));
    finish(*job);
  }
  for (auto& job : textures)
    finish(*job);
}

void CompileThread::start() {
  thread = std::jthread([this](std::stop_token stop) {
    const bool current = context->make_current_on_worker();
    if (current)
      apply_context_defaults();
    else
      usable.store(false);
    for (;;) {
      std::shared_ptr<PendingLink> job;
      std::shared_ptr<PendingTextureImpl> texture;
      {
        std::unique_lock lock(mutex);
        wake.wait(lock, [&] {
          return stop.stop_requested() || !queue.empty() || !textures.empty();
        });
        if (stop.stop_requested())
          break;
        if (!textures.empty()) {
          texture = std::move(textures.front());
          textures.erase(textures.begin());
        } else {
          job = std::move(queue.front());
          queue.erase(queue.begin());
        }
      }
      if (texture) {
        if (begin(*texture)) {
          if (current) {
            make_storage(*texture);
            device->textures_ahead.fetch_add(1);
          } // else left unmade: take() makes it on the device's thread
          finish(*texture);
        }
        continue;
      }
      if (!begin(*job))
        continue;
      auto program = current ? build(*job, device->program_links)
                             : std::unexpected(std::string("the compile thread has no context"));
      job->no_context = !current;
      job->program = std::move(program);
      finish(*job);
    }
    // Also after a failed make-current, which may have left an error text behind.
    context->release_from_worker();
  });
}

void CompileThread::push(std::shared_ptr<PendingLink> job) {
  std::lock_guard lock(mutex);
  queue.push_back(std::move(job));
  wake.notify_all();
}

void CompileThread::push(std::shared_ptr<PendingTextureImpl> job) {
  std::lock_guard lock(mutex);
  textures.push_back(std::move(job));
  wake.notify_all();
}

CompileThread* compile_thread_of(DeviceImpl& device) {
  if (device.compiler)
    return device.compiler->usable.load() ? device.compiler.get() : nullptr;
  if (device.compiler_unavailable || device.lost.load())
    return nullptr;
  auto context = create_shared_context(*device.context);
  if (!context) {
    device.compiler_unavailable = true;
    return nullptr;
  }
  device.compiler = std::make_unique<CompileThread>();
  device.compiler->context = std::move(*context);
  device.compiler->device = &device;
  device.compiler->start();
  return device.compiler.get();
}

} // namespace platform::gpu::detail
