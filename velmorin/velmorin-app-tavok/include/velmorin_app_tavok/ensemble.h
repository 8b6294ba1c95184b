#pragma once
// The ensemble: six small replica worlds on their own thread that follow the main world's
// parameters and concepts and report the spread of polarisation and Moran's I over them.
#include <cstdint>
#include <functional>
#include <memory>
#include <span>

#include "velmorin_app_tavok/lab.h"
#include "velmorin_core/conceptos.h"
#include "velmorin_core/params.h"
#include "velmorin_core/world.h"

namespace velmorin_app_tavok::ensemble {

// Mean and population deviation over the worlds that still hold agents.
[[nodiscard]] BandSample sample(std::span<const velmorin_core::World> worlds);

struct Channel;

// The UI side of the replicas' thread: a bounded command channel of capacity 2. Steps and
// reseeds are dropped while it is full; destruction waits to hand over the stop.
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
  explicit EnsembleActor(std::shared_ptr<Channel> channel) : m_channel(std::move(channel)) {}
  void stop();
  std::shared_ptr<Channel> m_channel;
};

} // namespace velmorin_app_tavok::ensemble
