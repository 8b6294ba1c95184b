/*
 * Runs a small ensemble of replica worlds on a worker thread and reports their spread.
 * `EnsembleActor::spawn` starts a thread that builds `Replicas` and then loops on a shared,
 * bounded `Channel`. On `Step` it ticks every replica and posts a `BandSample` every third step;
 * on `Reseed` it rebuilds the replicas; any other command ends the loop. The caller's steps never
 * block and are dropped when the queue is full, while `stop` blocks until its command fits and
 * then joins the thread.
 */
#include "velmorin_app_tavok/ensemble.h"

#include <algorithm>
#include <cmath>
#include <thread>

#include "velmorin_app_tavok/phasediag.h"
#include "velmorin_core/psi_metrics.h"
#include "velmorin_core/worldgen.h"
#include "velmorin_physics/tick.h"

namespace velmorin_app_tavok::ensemble {

namespace {

constexpr std::uint64_t C1 = 0x9e3779b97f4a7c15ull;
constexpr std::uint64_t C2 = 0xd1b54a32d192ed03ull;
constexpr std::uint64_t C3 = 0x2545f4914f6cdd1dull;
constexpr std::size_t kSide = 40;
constexpr std::size_t kAgents = 120;

// The low bit of `m * C2` is forced on, so each replica index adds a nonzero offset to the scaled
// base seed; every replica is a 40-cell world with 120 agents.
velmorin_core::World replica(std::uint64_t base, std::size_t m,
                             const velmorin_core::Conceptos& scaled) {
  const std::uint64_t seed = base * C1 + ((static_cast<std::uint64_t>(m) * C2) | 1u);
  return velmorin_core::worldgen::seed(seed, kSide, kAgents, scaled);
}

} // namespace

// Only worlds that still have agents are measured, and `alive` counts them. With none alive, the
// sample keeps its default means and deviations.
BandSample sample(std::span<const velmorin_core::World> worlds) {
  std::vector<velmorin_core::PsiMetrics> taken;
  for (const auto& w : worlds)
    if (!w.lemmings.empty())
      taken.push_back(velmorin_core::PsiMetrics::from_world(w));
  BandSample s;
  s.alive = static_cast<std::uint32_t>(taken.size());
  if (taken.empty())
    return s;
  const float count = static_cast<float>(taken.size());
  // Population deviation, dividing by the count. For polar values 0.2 and 0.4 in two worlds: mean
  // 0.3, squares 0.01 + 0.01, so sd = sqrt(0.02 / 2) = 0.1.
  const auto mean_sd = [&](auto field, std::size_t k) {
    float sum = 0;
    for (const auto& m : taken)
      sum += (m.*field)[k];
    const float mean = sum / count;
    float sq = 0;
    for (const auto& m : taken) {
      const float d = (m.*field)[k] - mean;
      sq += d * d;
    }
    return std::pair{mean, std::sqrt(std::max(sq / count, 0.0f))};
  };
  for (std::size_t k = 0; k < 4; ++k) {
    std::tie(s.polar_mean[k], s.polar_sd[k]) = mean_sd(&velmorin_core::PsiMetrics::polar, k);
    std::tie(s.moran_mean[k], s.moran_sd[k]) = mean_sd(&velmorin_core::PsiMetrics::moran, k);
  }
  return s;
}

// The replicas.

Replicas Replicas::make(std::uint64_t seed, const velmorin_core::Conceptos& concepts) {
  Replicas r;
  r.m_spawn_seed = seed;
  r.reseed(seed, concepts);
  return r;
}

// A replica left with no agents is replaced at once, keeping the ensemble at full size. The
// replacement seed mixes the seed given to `make` with the step count.
std::optional<BandSample> Replicas::step(const velmorin_core::SimParams& params) {
  for (std::size_t m = 0; m < m_worlds.size(); ++m) {
    velmorin_physics::tick::tick(m_worlds[m], params);
    if (m_worlds[m].lemmings.empty())
      m_worlds[m] = replica(m_spawn_seed ^ (m_steps * C3), m, m_scaled);
  }
  ++m_steps;
  // The count is raised before the test, so samples come on the 3rd, 6th, 9th… call.
  if (m_steps % 3 != 0)
    return std::nullopt;
  return sample(m_worlds);
}

void Replicas::reseed(std::uint64_t seed, const velmorin_core::Conceptos& concepts) {
  m_scaled = phasediag::scaled_conceptos(concepts);
  m_worlds.clear();
  for (std::size_t m = 0; m < kReplicas; ++m)
    m_worlds.push_back(replica(seed, m, m_scaled));
  // Restarting the count also restarts the every-third-step sampling.
  m_steps = 0;
}

// The channel.

bool Channel::try_send(Command command) {
  std::lock_guard lock(m_mutex);
  if (m_receiver_gone || m_queue.size() >= kCapacity)
    return false;
  m_queue.push_back(std::move(command));
  m_changed.notify_all();
  return true;
}

bool Channel::send_reseed(Reseed reseed) {
  std::lock_guard lock(m_mutex);
  if (m_receiver_gone)
    return false;
  // Queued steps and reseeds are meant for the old worlds and are discarded, but a queued `Stop`
  // survives. Capacity is not checked here, so a reseed is never refused for a full queue.
  std::erase_if(m_queue, [](const Command& c) { return !std::holds_alternative<Stop>(c); });
  m_queue.push_back(std::move(reseed));
  m_changed.notify_all();
  return true;
}

void Channel::send_blocking(Command command) {
  std::unique_lock lock(m_mutex);
  // Waits for room. If the receiver has gone meanwhile, the command is dropped.
  m_changed.wait(lock, [&] { return m_receiver_gone || m_queue.size() < kCapacity; });
  if (m_receiver_gone)
    return;
  m_queue.push_back(std::move(command));
  m_changed.notify_all();
}

std::optional<Command> Channel::receive() {
  std::unique_lock lock(m_mutex);
  // Returns none only once the queue is empty and the sender is closed. The notify below wakes
  // senders waiting for room.
  m_changed.wait(lock, [&] { return !m_queue.empty() || m_sender_gone; });
  if (m_queue.empty())
    return std::nullopt;
  Command c = std::move(m_queue.front());
  m_queue.pop_front();
  m_changed.notify_all();
  return c;
}

void Channel::close_sender() {
  std::lock_guard lock(m_mutex);
  m_sender_gone = true;
  m_changed.notify_all();
}

void Channel::close_receiver() {
  std::lock_guard lock(m_mutex);
  m_receiver_gone = true;
  m_changed.notify_all();
}

std::size_t Channel::waiting() {
  std::lock_guard lock(m_mutex);
  return m_queue.size();
}

// The actor.

namespace {

void run_replicas(std::shared_ptr<Channel> channel, std::uint64_t seed,
                  velmorin_core::Conceptos concepts, EnsembleActor::Post post) {
  auto replicas = Replicas::make(seed, concepts);
  // `Replicas` keeps its own scaled copy, so the thread's copy of the concepts is released here.
  concepts = {};
  while (auto command = channel->receive()) {
    if (auto* step = std::get_if<Step>(&*command)) {
      if (auto band = replicas.step(step->params))
        post(*band);
    } else if (auto* reseed = std::get_if<Reseed>(&*command)) {
      replicas.reseed(reseed->seed, reseed->concepts);
    } else {
      break;
    }
  }
  // After this, `send_blocking` callers wake and return, and later sends fail.
  channel->close_receiver();
}

} // namespace

EnsembleActor EnsembleActor::spawn(std::uint64_t seed, velmorin_core::Conceptos concepts,
                                   Post post) {
  auto channel = std::make_shared<Channel>();
  std::jthread thread(run_replicas, channel, seed, std::move(concepts), std::move(post));
  return EnsembleActor(std::move(channel), std::move(thread));
}

void EnsembleActor::step(const velmorin_core::SimParams& params) {
  if (m_channel)
    (void)m_channel->try_send(Step{params});
}

void EnsembleActor::reseed(std::uint64_t seed, const velmorin_core::Conceptos& concepts) {
  if (m_channel)
    (void)m_channel->send_reseed(Reseed{seed, concepts});
}

// Queues `Stop`, closes the sender, then joins. A null channel (already stopped or moved from)
// makes repeated calls do nothing.
void EnsembleActor::stop() {
  if (!m_channel)
    return;
  m_channel->send_blocking(Stop{});
  m_channel->close_sender();
  m_channel.reset();
  m_thread.join();
}

EnsembleActor& EnsembleActor::operator=(EnsembleActor&& other) noexcept {
  if (this != &other) {
    // The current worker is stopped and joined before this actor takes the other's channel and
    // thread.
    stop();
    m_channel = std::move(other.m_channel);
    m_thread = std::move(other.m_thread);
  }
  return *this;
}

EnsembleActor::~EnsembleActor() {
  stop();
}

} // namespace velmorin_app_tavok::ensemble
