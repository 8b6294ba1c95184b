#include "velmorin_app_tavok/ensemble.h"

#include <array>
#include <cmath>
#include <condition_variable>
#include <deque>
#include <mutex>
#include <optional>
#include <thread>
#include <variant>
#include <vector>

#include "velmorin_app_tavok/phasediag.h"
#include "velmorin_core/psi_metrics.h"
#include "velmorin_core/worldgen.h"
#include "velmorin_physics/tick.h"

namespace velmorin_app_tavok::ensemble {

namespace {

constexpr std::uint64_t C1 = 0x9e3779b97f4a7c15ull;
constexpr std::uint64_t C2 = 0xd1b54a32d192ed03ull;
constexpr std::uint64_t C3 = 0x2545f4914f6cdd1dull;
constexpr std::size_t kReplicas = 6;
constexpr std::size_t kSide = 40;
constexpr std::size_t kAgents = 120;
constexpr std::size_t kCapacity = 2;

struct Step {
  velmorin_core::SimParams params;
};
struct Reseed {
  std::uint64_t seed = 0;
  velmorin_core::Conceptos concepts;
};
struct Stop {};
using Command = std::variant<Step, Reseed, Stop>;

std::uint64_t replica_seed(std::uint64_t base, std::size_t m) {
  return base * C1 + ((static_cast<std::uint64_t>(m) * C2) | 1u);
}

} // namespace

struct Channel {
  std::mutex mutex;
  std::condition_variable changed;
  std::deque<Command> queue;
  bool receiver_gone = false;
  bool sender_gone = false;

  bool try_send(Command c) {
    std::lock_guard lock(mutex);
    if (receiver_gone || queue.size() >= kCapacity)
      return false;
    queue.push_back(std::move(c));
    changed.notify_all();
    return true;
  }
  void send_blocking(Command c) {
    std::unique_lock lock(mutex);
    changed.wait(lock, [&] { return receiver_gone || queue.size() < kCapacity; });
    if (receiver_gone)
      return;
    queue.push_back(std::move(c));
    changed.notify_all();
  }
  // None once every sender is gone and the queue is empty.
  std::optional<Command> receive() {
    std::unique_lock lock(mutex);
    changed.wait(lock, [&] { return !queue.empty() || sender_gone; });
    if (queue.empty())
      return std::nullopt;
    Command c = std::move(queue.front());
    queue.pop_front();
    changed.notify_all();
    return c;
  }
};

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

namespace {

void run_replicas(std::shared_ptr<Channel> channel, std::uint64_t seed,
                  velmorin_core::Conceptos concepts, EnsembleActor::Post post) {
  auto scaled = phasediag::scaled_conceptos(concepts);
  std::vector<velmorin_core::World> replicas;
  const auto build = [&](std::uint64_t base) {
    replicas.clear();
    for (std::size_t m = 0; m < kReplicas; ++m)
      replicas.push_back(
          velmorin_core::worldgen::seed(replica_seed(base, m), kSide, kAgents, scaled));
  };
  build(seed);
  std::uint64_t e = 0;
  while (auto command = channel->receive()) {
    if (auto* step = std::get_if<Step>(&*command)) {
      for (std::size_t m = 0; m < kReplicas; ++m) {
        velmorin_physics::tick::tick(replicas[m], step->params);
        if (replicas[m].lemmings.empty())
          replicas[m] = velmorin_core::worldgen::seed(replica_seed(seed ^ (e * C3), m), kSide,
                                                      kAgents, scaled);
      }
      ++e;
      if (e % 3 == 0)
        post(sample(replicas));
    } else if (auto* reseed = std::get_if<Reseed>(&*command)) {
      scaled = phasediag::scaled_conceptos(reseed->concepts);
      build(reseed->seed);
      e = 0;
    } else {
      break;
    }
  }
  std::lock_guard lock(channel->mutex);
  channel->receiver_gone = true;
  channel->changed.notify_all();
}

} // namespace

EnsembleActor EnsembleActor::spawn(std::uint64_t seed, velmorin_core::Conceptos concepts,
                                   Post post) {
  auto channel = std::make_shared<Channel>();
  std::thread(run_replicas, channel, seed, std::move(concepts), std::move(post)).detach();
  return EnsembleActor(std::move(channel));
}

void EnsembleActor::step(const velmorin_core::SimParams& params) {
  if (m_channel)
    (void)m_channel->try_send(Step{params});
}

void EnsembleActor::reseed(std::uint64_t seed, const velmorin_core::Conceptos& concepts) {
  if (m_channel)
    (void)m_channel->try_send(Reseed{seed, concepts});
}

void EnsembleActor::stop() {
  if (!m_channel)
    return;
  m_channel->send_blocking(Stop{});
  {
    std::lock_guard lock(m_channel->mutex);
    m_channel->sender_gone = true;
    m_channel->changed.notify_all();
  }
  m_channel.reset();
}

EnsembleActor& EnsembleActor::operator=(EnsembleActor&& other) noexcept {
  if (this != &other) {
    stop();
    m_channel = std::move(other.m_channel);
  }
  return *this;
}

EnsembleActor::~EnsembleActor() { stop(); }

} // namespace velmorin_app_tavok::ensemble
