// Bring-up, overrides, limits, handlers and device loss of the GPU context, on real GL.
#include <tavok_hal/hal.h>
#include <tavok_hal/aviso.h>

#include <platform/gpu/testing.h>

#include "../src/steps.h"
#include "common.h"

namespace tavok_hal {
namespace {

using test_support::Environment;
using test_support::OutputCapture;

// The value is trimmed and matched without case; vk, OpenGL and gles are accepted as synonyms. A
// recognised value prints one notice. An unrecognised one, empty included, quotes the raw value in
// «» and yields nullopt, meaning the default. A value that is not UTF-8 counts as unset and prints
// nothing.
TEST(BackendOverride, SetsAndNotices) {
  struct Case {
    const char* value;
    std::optional<gpu::Backends> expected;
    const char* notice;
  };
  const Case cases[] = {
      {nullptr, std::nullopt, ""},
      {" VULKAN ", gpu::Backends::vulkan(),
       "tavok-hal: backend VULKAN pedido por TAVOK_GPU_BACKEND\n"},
      {"vk", gpu::Backends::vulkan(), "tavok-hal: backend VULKAN pedido por TAVOK_GPU_BACKEND\n"},
      {"OpenGL", gpu::Backends::gl(), "tavok-hal: backend GL pedido por TAVOK_GPU_BACKEND\n"},
      {"gles", gpu::Backends::gl(), "tavok-hal: backend GL pedido por TAVOK_GPU_BACKEND\n"},
      {"\tprimary", gpu::Backends::primary(),
       "tavok-hal: backend PRIMARY pedido por TAVOK_GPU_BACKEND\n"},
      {"ALL", gpu::Backends::all(), "tavok-hal: backend all pedido por TAVOK_GPU_BACKEND\n"},
      {"", std::nullopt,
       "tavok-hal: backend «» (TAVOK_GPU_BACKEND) no reconocido; uso el default (PRIMARY)\n"},
      {" Metal ", std::nullopt,
       "tavok-hal: backend « Metal » (TAVOK_GPU_BACKEND) no reconocido; uso el default "
       "(PRIMARY)\n"},
      {"\xff", std::nullopt, ""}, // not UTF-8: unset
  };
  for (const auto& test_case : cases) {
    // Each iteration sets its own value and restores the previous one when it ends, so cases do
    // not leak into each other.
    Environment env("TAVOK_GPU_BACKEND", test_case.value);
    OutputCapture output;
    EXPECT_EQ(backend_override(), test_case.expected)
        << (test_case.value ? test_case.value : "(unset)");
    EXPECT_EQ(output.text(), test_case.notice);
  }
}

// Unset or blank means HighPerformance with no notice. Unknown words also fall back to
// HighPerformance, but print a notice quoting the trimmed, lower-cased value.
TEST(PowerAndMemory, SynonymsDefaultsAndNotices) {
  struct Case {
    const char* value;
    gpu::PowerPreference expected;
    const char* notice;
  };
  const Case cases[] = {
      {nullptr, gpu::PowerPreference::HighPerformance, ""},
      {"  ", gpu::PowerPreference::HighPerformance, ""},
      {"Integrada", gpu::PowerPreference::LowPower, ""},
      {"ahorro", gpu::PowerPreference::LowPower, ""},
      {"discreta", gpu::PowerPreference::HighPerformance, ""},
      {" Turbo ", gpu::PowerPreference::HighPerformance,
       "tavok-hal: TAVOK_GPU_POWER=«turbo» no reconocido; uso HighPerformance\n"},
  };
  for (const auto& test_case : cases) {
    Environment env("TAVOK_GPU_POWER", test_case.value);
    OutputCapture output;
    EXPECT_EQ(power_preference_override(), test_case.expected);
    EXPECT_EQ(output.text(), test_case.notice);
  }

  {
    // With TAVOK_GPU_MEM unset the hint follows the device type: a CPU adapter saves memory and
    // real GPUs favour speed.
    Environment env("TAVOK_GPU_MEM", nullptr);
    EXPECT_EQ(resolver_memory_hint(gpu::DeviceType::Cpu), gpu::MemoryHints::MemoryUsage);
    EXPECT_EQ(resolver_memory_hint(gpu::DeviceType::DiscreteGpu), gpu::MemoryHints::Performance);
    EXPECT_EQ(resolver_memory_hint(gpu::DeviceType::IntegratedGpu), gpu::MemoryHints::Performance);
  }
  {
    // An explicit value wins over the device type, both ways; the trailing space in "velocidad "
    // is trimmed.
    Environment env("TAVOK_GPU_MEM", "Memoria");
    EXPECT_EQ(resolver_memory_hint(gpu::DeviceType::DiscreteGpu), gpu::MemoryHints::MemoryUsage);
  }
  {
    Environment env("TAVOK_GPU_MEM", "velocidad ");
    EXPECT_EQ(resolver_memory_hint(gpu::DeviceType::Cpu), gpu::MemoryHints::Performance);
  }
  {
    // An unrecognised value prints a notice and falls back to the same detection as unset: Cpu →
    // MemoryUsage.
    Environment env("TAVOK_GPU_MEM", "mucha");
    OutputCapture output;
    EXPECT_EQ(resolver_memory_hint(gpu::DeviceType::Cpu), gpu::MemoryHints::MemoryUsage);
    EXPECT_EQ(output.text(), "tavok-hal: TAVOK_GPU_MEM=«mucha» no reconocido; autodetecto\n");
  }
}

// Only the 2-D maximum is rounded down to a power of two (12000 → 8192, while 0 and 1 stay). 1-D
// and 3-D pass through as reported, and max_bind_groups comes from the defaults, not the adapter's
// 8.
TEST(Limits, TexturesFromTheAdapterTwoDimensionalRoundedDown) {
  for (auto [reported, expected] :
       {std::pair{16384u, 16384u}, {12000u, 8192u}, {0u, 0u}, {1u, 1u}}) {
    gpu::Limits adapter;
    adapter.max_texture_dimension_2d = reported;
    adapter.max_texture_dimension_1d = 12000;
    adapter.max_texture_dimension_3d = 999;
    adapter.max_bind_groups = 8;
    const auto device_limits = limits_from(adapter);
    EXPECT_EQ(device_limits.max_texture_dimension_2d, expected);
    EXPECT_EQ(device_limits.max_texture_dimension_1d, 12000u);
    EXPECT_EQ(device_limits.max_texture_dimension_3d, 999u);
    EXPECT_EQ(device_limits.max_bind_groups, gpu::Limits{}.max_bind_groups);
  }
}

// The period is a positive decimal with at most one leading '+', up to UINT64_MAX. Zero, minus
// signs, trailing characters, fractions, a bare '+' and one past UINT64_MAX are all rejected, as
// is an unset variable.
TEST(SimulatedLoss, PeriodParsing) {
  EXPECT_EQ(device_loss_period("+2"), 2u);
  EXPECT_EQ(device_loss_period("3"), 3u);
  EXPECT_EQ(device_loss_period("18446744073709551615"), UINT64_MAX);
  for (const char* bad : {"0", "-1", "2x", "", "+", "++2", "18446744073709551616", "1.5"}) {
    EXPECT_EQ(device_loss_period(std::string(bad)), std::nullopt) << bad;
  }
  EXPECT_EQ(device_loss_period(std::nullopt), std::nullopt);
}

// Runs only in the child process started with TAVOK_SIMULATE_DEVICE_LOSS=+2. Every second call
// must trip, starting with the second, and the pattern must go on after the variable is removed.
TEST(SimulatedLossChild, EverySecondTrip) {
  if (!test_support::is_child())
    GTEST_SKIP() << "runs inside SimulatedLoss.ReadOnceEveryNth";
  std::string pattern;
  for (int i = 0; i < 6; ++i)
    pattern += simulate_device_loss_trip() ? '1' : '0';
  unsetenv("TAVOK_SIMULATE_DEVICE_LOSS"); // read once: a change no longer matters
  for (int i = 0; i < 2; ++i)
    pattern += simulate_device_loss_trip() ? '1' : '0';
  // The verdict travels in the exit code. _Exit skips destructors and gtest's own shutdown, so
  // only this code reaches the parent.
  std::_Exit(pattern == "01010101" ? 0 : 1);
}

// With a rejected period, no call in five may trip.
TEST(SimulatedLossChild, Off) {
  if (!test_support::is_child())
    GTEST_SKIP() << "runs inside SimulatedLoss.ReadOnceEveryNth";
  for (int i = 0; i < 5; ++i) {
    if (simulate_device_loss_trip())
      std::_Exit(1);
  }
  std::_Exit(0);
}

// The period is read once per process, so each value needs a fresh child. run_separately also
// fails this test if the child's name stops matching.
TEST(SimulatedLoss, ReadOnceEveryNth) {
  EXPECT_EQ(test_support::run_separately("SimulatedLossChild.EverySecondTrip",
                                         {"TAVOK_SIMULATE_DEVICE_LOSS=+2"}),
            0);
  for (const char* switched_off : {"0", "-1", "2x", ""}) {
    EXPECT_EQ(
        test_support::run_separately("SimulatedLossChild.Off",
                                     {std::string("TAVOK_SIMULATE_DEVICE_LOSS=") + switched_off}),
        0)
        << switched_off;
  }
}

// display() is a readable sentence; debug() is the kind name, with any text in quotes and
// parentheses. NoAdapter carries no text.
TEST(HalErrorText, DisplayAndDebug) {
  const HalError no{HalError::Kind::NoAdapter, {}};
  const HalError req{HalError::Kind::RequestDevice, "límites"};
  const HalError south{HalError::Kind::CreateSurface, "x"};
  EXPECT_EQ(no.display(), "no GPU adapter available");
  EXPECT_EQ(req.display(), "request_device failed: límites");
  EXPECT_EQ(south.display(), "create_surface failed: x");
  EXPECT_EQ(no.debug(), "NoAdapter");
  EXPECT_EQ(req.debug(), "RequestDevice(\"límites\")");
  EXPECT_EQ(south.debug(), "CreateSurface(\"x\")");
}

// Without an override the test expects exactly two attempts here: primary first, then all.
TEST(BringUp, WithoutOverrideRetriesWithEveryBackend) {
  Environment env("TAVOK_GPU_BACKEND", nullptr);
  std::vector<gpu::Backends> requested;
  auto hal = Hal::new_generico([&](gpu::Backends b) {
    requested.push_back(b);
    return instancia(b);
  });
  ASSERT_TRUE(hal) << hal.error().display();
  ASSERT_EQ(requested.size(), 2u);
  EXPECT_EQ(requested[0], gpu::Backends::primary());
  EXPECT_EQ(requested[1], gpu::Backends::all());
  EXPECT_EQ(hal->device.label(), "tavok-hal-device");
  // The device's 2-D limit must be the adapter's rounded down to a power of two, as limits_from
  // does.
  EXPECT_EQ(hal->device.limits().max_texture_dimension_2d,
            std::bit_floor(hal->adapter.limits().max_texture_dimension_2d));
  // llvmpipe is a software adapter: the automatic memory hint saves memory.
  if (hal->adapter.get_info().device_type == gpu::DeviceType::Cpu) {
    EXPECT_EQ(hal->device.memory_hints(), gpu::MemoryHints::MemoryUsage);
  }
}

// An override is tried alone: one attempt, whether it succeeds (gl) or finds no adapter (vulkan).
TEST(BringUp, OverrideIsTheOnlyTry) {
  {
    Environment env("TAVOK_GPU_BACKEND", "gl");
    int attempts = 0;
    OutputCapture output;
    auto hal = Hal::new_generico([&](gpu::Backends b) {
      ++attempts;
      return instancia(b);
    });
    EXPECT_TRUE(hal);
    EXPECT_EQ(attempts, 1);
    EXPECT_EQ(output.text(), "tavok-hal: backend GL pedido por TAVOK_GPU_BACKEND\n");
  }
  {
    // Vulkan does not exist here: no adapter, and no second try.
    Environment env("TAVOK_GPU_BACKEND", "vulkan");
    int attempts = 0;
    OutputCapture output;
    auto hal = Hal::new_generico([&](gpu::Backends b) {
      ++attempts;
      return instancia(b);
    });
    ASSERT_FALSE(hal);
    EXPECT_EQ(hal.error().kind, HalError::Kind::NoAdapter);
    EXPECT_EQ(attempts, 1);
  }
}

// A zero-sized texture raises a validation error through the uncaptured handler. It must print
// exactly one line with the fixed prefix, and the device must still serve a valid texture
// afterwards.
TEST(Handlers, UncapturedErrorsAreNoticedAndWorkGoesOn) {
  auto hal = test_support::hal_without_window();
  ASSERT_TRUE(hal);
  OutputCapture output;
  auto t = hal->device.create_texture({"mala",
                                       {0, 0, 1},
                                       1,
                                       1,
                                       gpu::TextureDimension::D2,
                                       gpu::TextureFormat::Rgba8Unorm,
                                       gpu::TextureUsage::TextureBinding});
  auto good = hal->device.create_texture({"buena",
                                          {2, 2, 1},
                                          1,
                                          1,
                                          gpu::TextureDimension::D2,
                                          gpu::TextureFormat::Rgba8Unorm,
                                          gpu::TextureUsage::CopySrc});
  const auto text = output.text();
  // rfind starting at 0 returns 0 only when the text begins with the prefix.
  EXPECT_EQ(text.rfind("tavok-hal: error GPU no capturado (no fatal, ignorado): ", 0), 0u) << text;
  EXPECT_EQ(std::count(text.begin(), text.end(), '\n'), 1);
  EXPECT_TRUE(gpu::read_texture(hal->device, hal->queue, good).has_value());
}

TEST(Handlers, DeviceLossSetsTheFlagOnceAndNotices) {
  auto hal = test_support::hal_without_window();
  ASSERT_TRUE(hal);
  (void)take_device_lost();
  OutputCapture output;
  gpu::testing::lose_device(hal->device, "reinicio de la GPU");
  EXPECT_EQ(output.text(), "tavok-hal: DEVICE PERDIDO (Unknown): reinicio de la GPU\n");
  // device_lost() only reads the flag; take_device_lost() clears it, so it reports true once and
  // then false.
  EXPECT_TRUE(device_lost());
  EXPECT_TRUE(take_device_lost());
  EXPECT_FALSE(take_device_lost());
  // A robust context reports resets; after the loss the status check agrees.
  EXPECT_TRUE(gpu::testing::check_reset_status(hal->device));
}

} // namespace
} // namespace tavok_hal
