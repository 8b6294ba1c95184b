// Compute passes: dispatches with a full memory barrier after each, so that storage writes
// are seen by whatever reads them next.
#include "internal.h"

namespace platform::gpu {

using detail::DeviceImpl;

// ---------------------------------------------------------------------------------------------
// Compute pass

struct ComputePass::State {
  // The encoder's shared command list: `end()` appends this pass's recorded work to
  // `list->commands`, and `pass_open` on it keeps the encoder's own copies and `finish()` from
  // running while the pass is open.
  std::shared_ptr<detail::CommandList> list;
  std::string label;
  // Once false, `end()` discards everything recorded, so a single bad call drops the whole pass.
  bool valid = true;
  // Set by the first `end()`, which the destructor and move assignment also call, so the pass is
  // committed at most once and later calls do nothing.
  bool ended = false;
  // Set when recording, so `dispatch_workgroups` can refuse before any pipeline has been set.
  std::shared_ptr<detail::ComputePipelineImpl> pipeline;
  // Closures run in recorded order inside the single list command that `end()` appends, so they
  // execute only at submit.
  std::vector<std::function<void()>> commands;

  void invalid(const std::string& why) {
    valid = false;
    list->device->report(ErrorType::Validation, "compute pass \"" + label + "\": " + why);
  }
};

ComputePass::ComputePass(std::unique_ptr<State> state) : m_state(std::move(state)) {}
ComputePass::ComputePass(ComputePass&&) noexcept = default;
// This pass is ended before it takes the other's state, so its recorded work is committed (or
// dropped) and the encoder's open pass is closed; the moved-from pass then has no state and
// ignores every call.
ComputePass& ComputePass::operator=(ComputePass&& other) noexcept {
  if (this != &other) {
    end();
    m_state = std::move(other.m_state);
  }
  return *this;
}
ComputePass::~ComputePass() {
  end();
}

ComputePass CommandEncoder::begin_compute_pass(const ComputePassDescriptor& descriptor) {
  auto state = std::make_unique<ComputePass::State>();
  state->list = m_list;
  state->label = descriptor.label;
  // The pass is still returned, but marked invalid so that whatever it records is dropped at
  // `end()`.
  if (m_list->pass_open || m_list->finished)
    state->invalid("the encoder is not open for a pass");
  m_list->pass_open = true;
  return ComputePass(std::move(state));
}

void ComputePass::set_pipeline(const ComputePipeline& pipeline) {
  if (!m_state || m_state->ended)
    return;
  // The closure holds its own reference, so the pipeline lives until the command runs at submit.
  auto impl = pipeline.m_impl;
  if (impl == nullptr ||
      !detail::check_owner(*m_state->list->device, impl->device.get(), "compute pipeline")) {
    m_state->valid = false;
    return;
  }
  // Validity is checked again when the command runs, so a pipeline that is invalid then skips
  // `glUseProgram`.
  m_state->commands.push_back([impl] {
    if (impl->valid)
      glUseProgram(impl->program);
  });
  m_state->pipeline = impl;
}

void ComputePass::set_bind_group(std::uint32_t index, const BindGroup& group,
                                 std::span<const std::uint32_t> dynamic_offsets) {
  if (!m_state || m_state->ended)
    return;
  auto impl = group.m_impl;
  // Only slots 0 to 3 are accepted.
  if (impl == nullptr || index >= 4 || !impl->valid)
    return m_state->invalid("invalid bind group");
  if (!detail::check_owner(*m_state->list->device, impl->device.get(), "bind group")) {
    m_state->valid = false;
    return;
  }
  // The offsets are copied because the span may not outlive this call, while the command runs at
  // submit.
  std::vector<std::uint32_t> offsets(dynamic_offsets.begin(), dynamic_offsets.end());
  m_state->commands.push_back([impl, index, offsets = std::move(offsets)] {
    detail::bind_group_resources(*impl, index, offsets);
  });
}

void ComputePass::dispatch_workgroups(std::uint32_t x, std::uint32_t y, std::uint32_t z) {
  if (!m_state || m_state->ended)
    return;
  if (m_state->pipeline == nullptr)
    return m_state->invalid("dispatch without a pipeline");
  const auto limit = m_state->list->device->limits.max_compute_workgroups_per_dimension;
  if (x > limit || y > limit || z > limit)
    return m_state->invalid("workgroup count beyond the limit");
  auto pipeline = m_state->pipeline;
  // A zero count passes recording but issues nothing; for example, `(8, 0, 1)` records a command
  // that returns before `glDispatchCompute`.
  m_state->commands.push_back([pipeline, x, y, z] {
    if (!pipeline->valid || x == 0 || y == 0 || z == 0)
      return;
    glDispatchCompute(x, y, z);
    // Storage writes become visible to whatever reads them next, as WebGPU's passes promise.
    glMemoryBarrier(GL_ALL_BARRIER_BITS);
  });
}

void ComputePass::end() {
  if (!m_state || m_state->ended)
    return;
  m_state->ended = true;
  // The encoder is reopened even for an invalid pass, before its commands are dropped.
  m_state->list->pass_open = false;
  if (!m_state->valid)
    return;
  auto commands = std::move(m_state->commands);
  // The device argument is unused; the inner closures carry everything they need.
  m_state->list->commands.push_back([commands = std::move(commands)](DeviceImpl&) {
    for (const auto& command : commands)
      command();
  });
}

} // namespace platform::gpu
