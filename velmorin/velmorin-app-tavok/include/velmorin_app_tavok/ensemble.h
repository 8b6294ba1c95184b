#pragma once
// The ensemble: six small replica worlds on their own thread that follow the main world's
// parameters and concepts and report the spread of polarisation and Moran's I over them.
#include <condition_variable>
#include <cstdint>
#include <deque>
#include <functional>
#include <memory>
#include <mutex>
#include <optional>
#include <span>
#include <thread>
#include <variant>
#include <vector>

#include "velmorin_app_tavok/lab.h"
#include "velmorin_core/conceptos.h"
#include "velmorin_core/params.h"
#include "velmorin_core/world.h"

namespace velmorin_app_tavok::ensemble {

inline constexpr std::size_t kReplicas = 6;

// Mean and population deviation over the worlds that still hold agents.
[[nodiscard]] BandSample sample(std::span<const velmorin_core::World> worlds);

// The replicas and their step counter, as the actor's thread holds them.
class Replicas {
public:
  // Six 40 × 40 worlds of 120 agents from `seed`, carrying the concepts scaled to that grid.
  [[nodiscard]] static Replicas make(std::uint64_t seed, const velmorin_core::Conceptos& concepts);
  // One tick of every replica, an emptied one rebuilt at once; every third step's sample.
  [[nodiscard]] std::optional<BandSample> step(const velmorin_core::SimParams& params);
  // Every replica rebuilt from `seed` with the new concepts; the step counter restarts.
  void reseed(std::uint64_t seed, const velmorin_core::Conceptos& concepts);

  [[nodiscard]] std::span<const velmorin_core::World> worlds() const { return m_worlds; }
  [[nodiscard]] std::uint64_t steps() const { return m_steps; }

private:
  std::uint64_t m_spawn_seed = 0; // rebuilt replicas derive from it even after a reseed
  velmorin_core::Conceptos m_scaled;
  std::vector<velmorin_core::World> m_worlds;
  std::uint64_t m_steps = 0;
};

struct Step {
  velmorin_core::SimParams params;
};
struct Reseed {
  std::uint64_t seed = 0;
  velmorin_core::Conceptos concepts;
};
struct Stop {};
using Command = std::variant<Step, Reseed, Stop>;

// The bounded command channel between the UI thread and the actor's thread.
class Channel {
public:
  static constexpr std::size_t kCapacity = 2;

  // False, and the command dropped, when the channel is full or the receiver is gone.
  bool try_send(Command command);
  // A reseed supersedes every step and reseed still waiting, so it takes their place and is
  // never turned away for want of room.
  bool send_reseed(Reseed reseed);
  // Waits for room; does nothing once the receiver is gone.
  void send_blocking(Command command);
  // The next command; none once every sender is gone and nothing waits.
  [[nodiscard]] std::optional<Command> receive();
  void close_sender();
  void close_receiver();
  [[nodiscard]] std::size_t waiting();

private:
  std::mutex m_mutex;
  std::condition_variable m_changed;
  std::deque<Command> m_queue;
  bool m_receiver_gone = false;
  bool m_sender_gone = false;
};

// The UI side of the replicas' thread, which it owns. Steps are dropped while the channel is
// full; a reseed replaces whatever still waits, so it always arrives; destruction hands over
// the stop and joins the thread, which first finishes the commands still waiting (two at
// most), so no replica work outlives the actor.
class EnsembleActor {
public:
  using Post = std::function<void(BandSample)>;

  // Starts the thread; `post` delivers every third step's band sample (from that thread).
  [[nodiscard]] static EnsembleActor spawn(std::uint64_t seed, velmorin_core::Conceptos concepts,
                                           Post post);
  void step(const velmorin_core::SimParams& params);
  void reseed(std::uint64_t seed, const velmorin_core::Conceptos& concepts);

  EnsembleActor(EnsembleActor&&) noexcept = default;
  EnsembleActor& operator=(EnsembleActor&&) noexcept;
  ~EnsembleActor();

private:
  EnsembleActor(std::shared_ptr<Channel> channel, std::jthread thread)
      : m_channel(std::move(channel)), m_thread(std::move(thread)) {}
  void stop();
  std::shared_ptr<Channel> m_channel;
  std::jthread m_thread;
};

} // namespace velmorin_app_tavok::ensemble
