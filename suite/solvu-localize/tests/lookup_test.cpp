#include "solvu_localize/localize.h"
#include "solvu_localize/state.h"

#include <platform/log/log.h>

#include <gtest/gtest.h>

#include <atomic>
#include <thread>

namespace solvu_localize {
namespace {

namespace fluent = platform::fluent;

fluent::Args strings(std::initializer_list<std::pair<const char*, const char*>> pairs) {
  fluent::Args args;
  for (const auto& [name, value] : pairs)
    args.set(name, std::string(value));
  return args;
}

TEST(Lookup, FirstUseBuildsSpanish) {
  State state;
  EXPECT_EQ(state.resolve("velmorin-select-all", nullptr), "Seleccionar todo");
  EXPECT_EQ(state.current_locale(), "es-PE");
}

TEST(Lookup, FirstUseResetsTheLocaleAfterOverridesDiscardBundles) {
  State state;
  ASSERT_TRUE(state.set_locale("en-US"));
  EXPECT_EQ(state.resolve("velmorin-simulation", nullptr), "Simulation");
  ASSERT_TRUE(state.register_override("en-US", "extra = Extra\n"));
  EXPECT_EQ(state.resolve("velmorin-simulation", nullptr), "Simulación");
  EXPECT_EQ(state.current_locale(), "es-PE");
}

TEST(Lookup, MissingKeysShowTheKeyWithoutFallback) {
  State state;
  ASSERT_TRUE(state.register_override("es-PE", "solo-es = Solo aquí\n"));
  EXPECT_EQ(state.resolve("solo-es", nullptr), "Solo aquí");
  for (const char* locale : {"es-PE", "qu-PE", "en-US"}) {
    ASSERT_TRUE(state.set_locale(locale));
    EXPECT_EQ(state.resolve("no-such-key", nullptr), "no-such-key") << locale;
  }
  EXPECT_EQ(state.resolve("solo-es", nullptr), "solo-es");
}

TEST(Lookup, MessageWithoutValueShowsTheKey) {
  State state;
  ASSERT_TRUE(state.register_override("es-PE", "attrs-only =\n    .title = T\n"));
  EXPECT_EQ(state.resolve("attrs-only", nullptr), "attrs-only");
}

TEST(Lookup, StringArgumentsHaveNoIsolationMarks) {
  State state;
  const fluent::Args args = strings({{"count", "12"}});
  EXPECT_EQ(state.resolve("velmorin-active-count", &args), "12 activos");
}

TEST(Lookup, MissingVariableIsRenderedAndWarned) {
  platform::log::Recorder recorder;
  State state;
  EXPECT_EQ(state.resolve("velmorin-active-count", nullptr), "{$count} activos");
  const auto events = recorder.events_of("solvu-localize");
  ASSERT_EQ(events.size(), 1u);
  EXPECT_EQ(events[0].level, platform::log::Level::Warning);
  EXPECT_EQ(events[0].message, "errores formateando 'velmorin-active-count' en locale 'es-PE'");
  EXPECT_EQ(events[0].field("errors"), "Unknown variable: $count");
}

TEST(Lookup, UncataloguedLocalesAreRefused) {
  State state;
  ASSERT_TRUE(state.set_locale("qu-PE"));
  for (const char* id : {"fr-FR", "en-us", "en", "EN-US"}) {
    const auto result = state.set_locale(id);
    ASSERT_FALSE(result) << id;
    EXPECT_EQ(result.error().kind, LocalizeError::Kind::NotCatalogued);
    EXPECT_EQ(result.error().display(), "locale '" + std::string(id) + "' no está catalogado");
    EXPECT_EQ(state.current_locale(), "qu-PE");
  }
}

TEST(Lookup, SwitchingLocalesReusesBundles) {
  State state;
  ASSERT_TRUE(state.set_locale("qu-PE"));
  EXPECT_EQ(state.resolve("velmorin-btn-pause", nullptr), "‖  Samay");
  ASSERT_TRUE(state.set_locale("en-US"));
  ASSERT_TRUE(state.set_locale("en-US"));
  EXPECT_EQ(state.resolve("velmorin-btn-pause", nullptr), "‖  Pause");
  ASSERT_TRUE(state.set_locale("es-PE"));
  EXPECT_EQ(state.resolve("velmorin-btn-pause", nullptr), "‖  Pausar");
}

TEST(Lookup, ErrorDisplayTexts) {
  EXPECT_EQ((LocalizeError{LocalizeError::Kind::Parse, "es-PE", "E0002: x; E0003: y"}).display(),
            "parseando catálogo de 'es-PE': E0002: x; E0003: y");
  EXPECT_EQ((LocalizeError{LocalizeError::Kind::InvalidLocale, "xx--", "empty subtag"}).display(),
            "identificador de locale inválido 'xx--': empty subtag");
}

TEST(Lookup, ConcurrentLookupsWhileSwitching) {
  State state;
  std::atomic<bool> stop = false;
  std::atomic<int> bad = 0;
  std::vector<std::jthread> readers;
  for (int i = 0; i < 4; ++i) {
    readers.emplace_back([&] {
      while (!stop) {
        const std::string text = state.resolve("velmorin-simulation", nullptr);
        if (text != "Simulación" && text != "Simulation" && text != "Yachapay")
          ++bad;
      }
    });
  }
  for (int i = 0; i < 300; ++i) {
    ASSERT_TRUE(state.set_locale(i % 3 == 0 ? "es-PE" : i % 3 == 1 ? "qu-PE" : "en-US"));
  }
  stop = true;
  readers.clear();
  EXPECT_EQ(bad, 0);
}

// The free functions share the process-wide state; each test sets the locale it needs.
TEST(ProcessWide, FreeFunctionsReachTheOneState) {
  ASSERT_TRUE(set_locale("en-US"));
  EXPECT_EQ(current_locale(), "en-US");
  EXPECT_EQ(t("velmorin-select-all"), "Select all");
  EXPECT_EQ(t_args("velmorin-active-count", {{"count", "7"}}), "7 active");
  const std::vector<Arg> none;
  EXPECT_EQ(t_args("velmorin-active-count", none), "{$count} active");
  EXPECT_FALSE(set_locale("fr-FR"));
  EXPECT_EQ(current_locale(), "en-US");
  ASSERT_TRUE(set_locale("es-PE"));
  EXPECT_EQ(t("velmorin-select-all"), "Seleccionar todo");
  EXPECT_EQ(&state(), &state());
}

} // namespace
} // namespace solvu_localize
