/*
 * Tests the lab's building blocks: the history and band rings, the ensemble replicas and their
 * sampling count, the channel that feeds the ensemble actor, the actor's thread lifetime, and the
 * phase lab's bounds, axes and sweep errors. The actor tests reach it through Velmorin::update
 * with a recording handle, or through EnsembleActor::spawn with a callback. Waits on other threads
 * are capped at 20 seconds, so a stuck actor fails the test instead of hanging it.
 */
#include <gtest/gtest.h>

#include <future>
#include <thread>
#include <utility>

#include "fixture.h"
#include "velmorin_app_tavok/ensemble.h"
#include "velmorin_app_tavok/lab.h"
#include "velmorin_app_tavok/phasediag.h"

namespace velmorin_app_tavok {
namespace {

using testing::feed;
using testing::small_model;

// Only n is set, so a series over n shows the ring's order directly.
lab::LabSample numbered(std::uint32_t n) {
  lab::LabSample s;
  s.n = n;
  return s;
}

// The ring keeps 200 samples. After 201 pushes the first one is gone, so the front is 2 and the
// back is 201. After 450 pushes the series is 251..450 in order, even though the write position
// has wrapped.
TEST(LabRings, KeepTheNewest200InOrderAcrossTheWrap) {
  lab::LabHistory ring;
  EXPECT_TRUE(ring.series([](const lab::LabSample& s) { return float(s.n); }).empty());
  for (std::uint32_t i = 1; i <= 201; ++i)
    ring.push(numbered(i));
  auto series = ring.series([](const lab::LabSample& s) { return float(s.n); });
  ASSERT_EQ(series.size(), 200u);
  EXPECT_EQ(series.front(), 2.0f);
  EXPECT_EQ(series.back(), 201.0f);
  for (std::uint32_t i = 202; i <= 450; ++i) // well past the storage's end
    ring.push(numbered(i));
  series = ring.series([](const lab::LabSample& s) { return float(s.n); });
  ASSERT_EQ(series.size(), 200u);
  for (std::size_t i = 0; i < series.size(); ++i)
    ASSERT_EQ(series[i], float(251 + i));
  // After clear, one push leaves that sample alone in the series.
  ring.clear();
  ring.push(numbered(7));
  EXPECT_EQ(ring.series([](const lab::LabSample& s) { return float(s.n); }),
            std::vector<float>{7.0f});

  // An empty band gives empty mean and sd lists, not lists of zeros.
  lab::LabBand band;
  const auto [mean, sd] = band.series_meansd([](const BandSample& b) { return b.polar_mean[0]; },
                                             [](const BandSample& b) { return b.polar_sd[0]; });
  EXPECT_TRUE(mean.empty());
  EXPECT_TRUE(sd.empty());
}

TEST(LabHistory, FewAgentsHaveNoTribesAndPsiComesFromTheLastJob) {
  // Worlds of 0, 1, 2 and 120 agents. With default psi metrics, polar and moran stay all zero.
  // Below 3 agents no tribes are counted; from 3 up the three tribe counts add up to the agent
  // count, with at least one component (b0).
  for (std::size_t agents : {0u, 1u, 2u, 120u}) {
    const auto world = velmorin_core::worldgen::seed(3, 40, agents, {});
    lab::LabHistory h;
    h.sample(world, velmorin_core::PsiMetrics{}, velmorin_core::WorldStats::from_world(world));
    ASSERT_EQ(h.size(), 1u);
    const auto& s = h[0];
    EXPECT_EQ(s.n, agents);
    EXPECT_EQ(s.polar, (std::array<float, 4>{}));
    EXPECT_EQ(s.moran, (std::array<float, 4>{}));
    const auto tribes = s.tribes[0] + s.tribes[1] + s.tribes[2];
    EXPECT_EQ(tribes, agents < 3 ? 0u : agents) << agents;
    if (agents >= 3) {
      EXPECT_GE(s.b0, 1u);
    }
  }
}

TEST(EnsembleReplicas, SamplesEveryThirdStepAndReseedRestartsTheCount) {
  // Seed 11 makes six worlds. The nested loop checks every pair of them for different agent x
  // positions.
  auto replicas = ensemble::Replicas::make(11, {});
  ASSERT_EQ(replicas.worlds().size(), 6u);
  // Distinct seeds make distinct worlds.
  for (std::size_t a = 0; a < 6; ++a)
    for (std::size_t b = a + 1; b < 6; ++b)
      EXPECT_NE(replicas.worlds()[a].lemmings.x, replicas.worlds()[b].lemmings.x);
  const auto params = start_params();
  std::vector<std::uint64_t> sampled_at;
  // Over six steps a sample is returned only at steps 3 and 6, and step 7 returns none. Each
  // sample reports alive as 6, matching the six worlds.
  for (int i = 1; i <= 6; ++i)
    if (auto s = replicas.step(params)) {
      sampled_at.push_back(replicas.steps());
      EXPECT_EQ(s->alive, 6u);
    }
  EXPECT_EQ(sampled_at, (std::vector<std::uint64_t>{3, 6}));
  EXPECT_FALSE(replicas.step(params)); // 7
  // A reseed resets the step count to 0, so the next sample comes on the third step after it.
  replicas.reseed(12, {});
  EXPECT_EQ(replicas.steps(), 0u);
  EXPECT_FALSE(replicas.step(params));
  EXPECT_FALSE(replicas.step(params));
  EXPECT_TRUE(replicas.step(params));
}

TEST(EnsembleReplicas, AnEmptiedReplicaIsRebuiltInTheSameStep) {
  auto replicas = ensemble::Replicas::make(5, {});
  auto params = start_params();
  // With this cost and max_edad of 1, every world would empty at once. The test checks that after
  // each step no world has an empty agent list, and any sample still reports 6.
  params.metabolic_cost = 1000.0f; // every agent starves at once
  params.max_edad = 1;
  for (int i = 0; i < 3; ++i) {
    const auto s = replicas.step(params);
    for (const auto& w : replicas.worlds())
      EXPECT_FALSE(w.lemmings.empty());
    if (s) {
      EXPECT_EQ(s->alive, 6u);
    }
  }
}

TEST(EnsembleChannel, StepsAreDroppedWhenFullButAReseedAlwaysGetsIn) {
  using namespace ensemble;
  // The channel holds two steps. A third send is refused, and so is a Reseed sent through
  // try_send. send_reseed instead replaces everything waiting, so only the reseed remains, a step
  // fits again, and the reseed comes out first.
  Channel channel;
  EXPECT_TRUE(channel.try_send(Step{}));
  EXPECT_TRUE(channel.try_send(Step{}));
  EXPECT_FALSE(channel.try_send(Step{}));
  EXPECT_FALSE(channel.try_send(Reseed{}));
  // The reseed takes the place of everything waiting: those steps belonged to the old world.
  EXPECT_TRUE(channel.send_reseed(Reseed{42, {}}));
  EXPECT_EQ(channel.waiting(), 1u);
  EXPECT_TRUE(channel.try_send(Step{}));
  auto first = channel.receive();
  ASSERT_TRUE(first);
  ASSERT_TRUE(std::holds_alternative<Reseed>(*first));
  EXPECT_EQ(std::get<Reseed>(*first).seed, 42u);
  EXPECT_TRUE(std::holds_alternative<Step>(*channel.receive()));
  // Once the receiver is gone nothing is taken, and the blocking stop does not wait.
  channel.close_receiver();
  EXPECT_FALSE(channel.send_reseed(Reseed{}));
  channel.send_blocking(Stop{});
  EXPECT_EQ(channel.waiting(), 0u);
  channel.close_sender();
  EXPECT_FALSE(channel.receive());
}

TEST(EnsembleActor, BandsArriveThroughTheHandleAndStopAfterTheSwitch) {
  // The recording handle puts every posted message into the inbox. The wait predicate rescans all
  // of them under the inbox mutex each time it wakes.
  auto inbox = std::make_shared<testing::Inbox>();
  const auto handle = testing::recording_handle(inbox);
  auto m = Velmorin::update(small_model(), Msg::ToggleEnsemble{}, handle);
  ASSERT_TRUE(m.ensemble);
  // Steps are offered without waiting, so some may be dropped while the replicas are busy;
  // tick until they have had three (the limit only stops a broken actor from hanging).
  std::optional<Msg::BandReady> band;
  const auto give_up = std::chrono::steady_clock::now() + std::chrono::seconds(20);
  while (!band && std::chrono::steady_clock::now() < give_up) {
    m = Velmorin::update(std::move(m), Msg::Tick{}, handle);
    std::unique_lock lock(inbox->mutex);
    inbox->arrived.wait_for(lock, std::chrono::milliseconds(5), [&] {
      for (const auto& msg : inbox->messages)
        if (auto* b = std::get_if<Msg::BandReady>(&msg.v)) {
          band = *b;
          return true;
        }
      return false;
    });
  }
  ASSERT_TRUE(band);
  EXPECT_EQ(band->sample.alive, 6u);
  // Feeding the band adds one entry, Reseed clears the band, and a second toggle removes the
  // ensemble.
  m = Velmorin::update(std::move(m), *band, handle);
  EXPECT_EQ(m.band.size(), 1u);
  m = Velmorin::update(std::move(m), Msg::Reseed{}, handle);
  EXPECT_EQ(m.band.size(), 0u);
  m = Velmorin::update(std::move(m), Msg::ToggleEnsemble{}, handle);
  EXPECT_FALSE(m.ensemble);
}

TEST(EnsembleActor, DroppingItJoinsItsThread) {
  using namespace ensemble;
  // The post outlives the drop unless the drop waits for the thread: it is still sleeping
  // in its first delivery when the actor goes.
  auto token = std::make_shared<int>(0);
  const std::weak_ptr<int> watch = token;
  auto posting = std::make_shared<std::promise<void>>();
  auto posted = posting->get_future();
  std::optional<EnsembleActor> actor = EnsembleActor::spawn(
      7, {},
      [token = std::move(token), posting, first = std::make_shared<bool>(true)](BandSample) {
        // exchange lets set_value run only on the first delivery; a second set_value on the same
        // promise would throw.
        if (std::exchange(*first, false))
          posting->set_value();
        std::this_thread::sleep_for(std::chrono::milliseconds(200));
      });
  const auto params = start_params();
  const auto give_up = std::chrono::steady_clock::now() + std::chrono::seconds(20);
  // Steps are offered every 2 ms until the first delivery has begun.
  while (posted.wait_for(std::chrono::milliseconds(2)) != std::future_status::ready &&
         std::chrono::steady_clock::now() < give_up)
    actor->step(params);
  ASSERT_EQ(posted.wait_for(std::chrono::seconds(0)), std::future_status::ready);
  actor.reset();
  EXPECT_TRUE(watch.expired());
}

TEST(PhaseLab, BoundsOrderAndAxes) {
  // A bump past the end leaves the value unchanged: steps stays at 4 going down and at 24 going
  // up, ticks stays at 600, and reps does not go below 1.
  phasediag::PhaseLab lab;
  lab.steps = 4;
  lab.bump_steps(-2);
  EXPECT_EQ(lab.steps, 4u);
  lab.steps = 24;
  lab.bump_steps(2);
  EXPECT_EQ(lab.steps, 24u);
  lab.ticks = 600;
  lab.bump_ticks(40);
  EXPECT_EQ(lab.ticks, 600u);
  lab.bump_reps(-1);
  EXPECT_EQ(lab.reps, 1u);
  // Six cycles reach tribu_max, and a seventh gives polar[ORDEN].
  for (int i = 0; i < 6; ++i)
    lab.cycle_order();
  EXPECT_EQ(lab.order.label(), "tribu_max");
  lab.cycle_order();
  EXPECT_EQ(lab.order.label(), "polar[ORDEN]");
  EXPECT_EQ(phasediag::PhaseLab::next_axis(10, 0), 1u);
  EXPECT_EQ(phasediag::PhaseLab::next_axis(1, 2), 3u);
  // A name that is not known gets a range of 1.0, the same as season_amplitude.
  EXPECT_EQ(phasediag::param_range("season_amplitude"), 1.0f);
  EXPECT_EQ(phasediag::param_range("carrying_capacity"), 100.0f);
  EXPECT_EQ(phasediag::param_range("nope"), 1.0f);

  // The spec carries the lab's default axes and their maxima, and the argument becomes base_seed.
  const auto spec = lab.spec(99);
  EXPECT_EQ(spec.x_param, "contagion_rate");
  EXPECT_EQ(spec.y_param, "homophily_threshold");
  EXPECT_EQ(spec.x_max, 0.5f);
  EXPECT_EQ(spec.y_max, 2.0f);
  EXPECT_EQ(spec.base_seed, 99u);
}

TEST(PhaseLab, ABaselineFromOtherAxesIsNotComparable) {
  phasediag::PhaseLab lab;
  velmorin_sim::phase::PhaseMatrix m;
  m.x_steps = m.y_steps = 4;
  m.x_param = "contagion_rate";
  lab.current = m;
  // freeze_baseline copies current, so the two are compatible until current's x_param is changed.
  lab.freeze_baseline();
  EXPECT_TRUE(lab.has_compatible_baseline());
  lab.current->x_param = "move_cost";
  EXPECT_FALSE(lab.has_compatible_baseline());
}

TEST(PhaseLab, AFailedSweepIsAnErrorAndKeepsTheLastResult) {
  velmorin_sim::phase::PhaseSpec bad;
  bad.x_param = "contagion_rate";
  bad.y_param = "homophily_threshold";
  // One x step fails the sweep's check. run_sweep returns an error value, and the error text names
  // both step counts.
  bad.x_steps = 1;
  const auto failed = phasediag::run_sweep(bad, start_params(), std::nullopt, nullptr);
  ASSERT_FALSE(failed);
  EXPECT_NE(failed.error().find("x_steps e y_steps"), std::string::npos);

  auto m = small_model();
  velmorin_sim::phase::PhaseMatrix good;
  good.x_steps = good.y_steps = 4;
  m.phase.current = good;
  m.phase.progress = std::pair<std::size_t, std::size_t>{0, 16};
  // A failed result clears progress and sets the error, but the earlier 4 × 4 result stays
  // current.
  m = feed(std::move(m), {Msg::PhaseResult{{}, failed.error()}});
  EXPECT_FALSE(m.phase.progress);
  ASSERT_TRUE(m.phase.error);
  EXPECT_EQ(*m.phase.error, failed.error());
  ASSERT_TRUE(m.phase.current);
  EXPECT_EQ(m.phase.current->x_steps, 4u);
  // The next run starts afresh.
  m = feed(std::move(m), {Msg::PhaseRun{}});
  EXPECT_FALSE(m.phase.error);
  EXPECT_TRUE(m.phase.progress);
  m = feed(std::move(m), {Msg::PhaseRun{}, Msg::PhaseProgress{4, 16}});
  EXPECT_EQ(m.phase.progress->first, 4u);
}

} // namespace
} // namespace velmorin_app_tavok
