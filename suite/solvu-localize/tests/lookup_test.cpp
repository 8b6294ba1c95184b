/*
 * Exercises State directly: first use building es-PE, fallback to the key for missing messages or
 * values, formatting without isolation marks, refusal of uncatalogued or differently cased ids,
 * bundle reuse across switches, and lookups racing locale changes. It also checks that
 * set_configured_locale reports a failure once per cause. The last test goes through the free
 * functions and the one process-wide state, and restores es-PE at its end for any test that runs
 * later.
 */
#include "solvu_localize/localize.h"
#include "solvu_localize/state.h"

#include <platform/log/log.h>

#include <gtest/gtest.h>

#include <atomic>
#include <optional>
#include <string>
#include <thread>

namespace solvu_localize {
namespace {

namespace fluent = platform::fluent;

// Builds Fluent arguments whose values are all strings.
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

// register_override empties the bundle map, so the next resolve counts as first use and sets the
// locale back to es-PE; the override's own locale plays no part in that.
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
  // The locale is en-US after the loop, and lookups never fall back to another locale, so the
  // es-PE-only message shows its key.
  EXPECT_EQ(state.resolve("solo-es", nullptr), "solo-es");
}

TEST(Lookup, MessageWithoutValueShowsTheKey) {
  State state;
  // The message has only an attribute and no value, so the lookup yields the key.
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
  // Without arguments, the variable is rendered as "{$count}" and exactly one warning records the
  // resolver error.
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
  // set_locale matches exactly and case-sensitively, so neither "en" nor a different casing maps
  // to en-US; each attempt must leave qu-PE current.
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
  // Setting the current locale again succeeds, because ensure_bundle finds the stored bundle and
  // returns at once.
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

// Four readers resolve in a loop while the main thread switches locales 300 times. Any text other
// than the three translations counts as bad. Clearing the jthread vector joins the readers after
// stop is set.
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

// The language of the user's settings arrives at start and with every reload (as often as
// every drift tick): a language that cannot be used keeps the locale and is told once per
// cause, again after a usable one in between.
TEST(Lookup, AConfiguredLanguageThatCannotBeUsedIsToldOncePerCause) {
  State state;
  const auto not_applied = [](const char* id, const char* stays) {
    return "solvu-localize: lang \"" + std::string(id) + "\" no aplicado: locale '" + id +
           "' no está catalogado; la interfaz sigue en " + stays + "\n";
  };
  const struct {
    const char* lang;
    std::optional<std::string> told;
    const char* current;
  } steps[] = {
      {"xx", not_applied("xx", "es-PE"), "es-PE"},
      {"xx", std::nullopt, "es-PE"},
      {"fr-FR", not_applied("fr-FR", "es-PE"), "es-PE"},
      {"es-PE", std::nullopt, "es-PE"}, // already current: nothing to do, the cause is gone
      {"fr-FR", not_applied("fr-FR", "es-PE"), "es-PE"},
      {"en-US", std::nullopt, "en-US"},
      {"fr-FR", not_applied("fr-FR", "en-US"), "en-US"},
  };
  // Each step checks both the returned line and the locale left current after the call.
  for (const auto& s : steps) {
    SCOPED_TRACE(s.lang);
    EXPECT_EQ(state.set_configured_locale(s.lang), s.told);
    EXPECT_EQ(state.current_locale(), s.current);
  }
}

// The free functions share the process-wide state; each test sets the locale it needs.
TEST(ProcessWide, FreeFunctionsReachTheOneState) {
  // This changes the process-wide locale, and the final set_locale puts es-PE back.
  ASSERT_TRUE(set_locale("en-US"));
  EXPECT_EQ(current_locale(), "en-US");
  EXPECT_EQ(t("velmorin-select-all"), "Select all");
  EXPECT_EQ(t_args("velmorin-active-count", {{"count", "7"}}), "7 active");
  const std::vector<Arg> none;
  // An empty argument list behaves like no arguments, so the variable is rendered as written.
  EXPECT_EQ(t_args("velmorin-active-count", none), "{$count} active");
  EXPECT_FALSE(set_locale("fr-FR"));
  EXPECT_EQ(current_locale(), "en-US");
  ASSERT_TRUE(set_locale("es-PE"));
  EXPECT_EQ(t("velmorin-select-all"), "Seleccionar todo");
  EXPECT_EQ(&state(), &state());

  ::testing::internal::CaptureStderr();
  // Three reloads asking for "xx" print the line once, and the successful "qu-PE" that follows
  // prints nothing, so stderr holds exactly one line.
  for (int reload = 0; reload < 3; ++reload)
    set_configured_locale("xx");
  set_configured_locale("qu-PE");
  EXPECT_EQ(::testing::internal::GetCapturedStderr(),
            "solvu-localize: lang \"xx\" no aplicado: locale 'xx' no está catalogado; la "
            "interfaz sigue en es-PE\n");
  EXPECT_EQ(current_locale(), "qu-PE");
  ASSERT_TRUE(set_locale("es-PE"));
}

} // namespace
} // namespace solvu_localize
