/*
 * Tests the localization State and the free functions around it. It checks how a requested id is
 * matched to the es-PE, qu-PE and en-US catalogs, and how override texts add a locale or replace
 * messages. It covers loading override files from a folder, with one log message per refused file,
 * plural choice by number, and turning POSIX environment values into language tags. The free
 * functions (elegir, register_override, set_locale, t_n, init) share one state across tests, so
 * those tests use test-only message ids and end by setting es-PE again.
 */
#include "solvu_localize/localize.h"
#include "solvu_localize/state.h"

#include <platform/log/log.h>

#include <gtest/gtest.h>

#include <fstream>
#include <sys/stat.h>
#include <unistd.h>

namespace solvu_localize {
namespace {

namespace fs = std::filesystem;

// A scratch folder of override files, removed at the end.
class OverrideFolder {
public:
  OverrideFolder() {
    // The process id plus a per-process counter keeps folders from two instances, or two
    // concurrent test runs, apart.
    m_path = fs::temp_directory_path() / ("solvu-localize-test-" + std::to_string(::getpid()) +
                                          "-" + std::to_string(s_count++));
    fs::create_directories(m_path);
  }
  // remove_all also takes the subfolder and FIFO that FolderLoading creates inside.
  ~OverrideFolder() { fs::remove_all(m_path); }
  void write(const std::string& name, const std::string& text) const {
    // Binary mode writes the bytes unchanged, so the invalid UTF-8 of en.ftl reaches disk as
    // given.
    std::ofstream(m_path / name, std::ios::binary) << text;
  }
  const fs::path& path() const { return m_path; }

private:
  static inline int s_count = 0;
  fs::path m_path;
};

TEST(BestMatch, ByExactIdThenPrimarySubtag) {
  State state;
  // Exact id first, then the primary subtag: "es-AR" and "es_MX" give es-PE and "en-GB" gives
  // en-US. "ES-pe" gives none, so matching is case-sensitive; an unknown language or an empty id
  // also gives none.
  const std::pair<const char*, std::optional<std::string>> cases[] = {
      {"es-PE", "es-PE"},      {"es", "es-PE"},    {"es-AR", "es-PE"}, {"es_MX", "es-PE"},
      {"qu", "qu-PE"},         {"qu-BO", "qu-PE"}, {"en-GB", "en-US"}, {"ES-pe", std::nullopt},
      {"de-DE", std::nullopt}, {"", std::nullopt},
  };
  for (const auto& [requested, expected] : cases) {
    EXPECT_EQ(state.best_match(requested), expected) << requested;
  }
  // Unlike best_match, elegir falls back to es-PE when nothing matches.
  EXPECT_EQ(elegir("es-PE"), "es-PE");
  EXPECT_EQ(elegir("de-DE"), "es-PE");
}

TEST(Overrides, LocaleOfItsOwn) {
  State state;
  // An id outside the catalog becomes a locale of its own, appended after the built-in ones.
  ASSERT_TRUE(state.register_override("fr-FR", "velmorin-simulation = Simulation (fr)\n"));
  EXPECT_EQ(state.available_locales(),
            (std::vector<std::string>{"es-PE", "qu-PE", "en-US", "fr-FR"}));
  ASSERT_TRUE(state.set_locale("fr-FR"));
  EXPECT_EQ(state.resolve("velmorin-simulation", nullptr), "Simulation (fr)");
  // A message the override lacks resolves to its own id, not to another locale's text.
  EXPECT_EQ(state.resolve("velmorin-select-all", nullptr), "velmorin-select-all");
  EXPECT_EQ(state.best_match("fr"), "fr-FR");
}

TEST(Overrides, RegionalOverrideExtendsTheCatalogAndLaterWins) {
  State state;
  // en-GB adds no locale (the count stays 3) and lands on en-US. The later en-US registration wins
  // for the same message, and untouched messages keep the catalog text.
  ASSERT_TRUE(state.register_override("en-GB", "velmorin-simulation = Simulation (GB)\n"));
  ASSERT_TRUE(state.register_override("en-US", "velmorin-simulation = Simulation (last)\n"));
  EXPECT_EQ(state.available_locales().size(), 3u);
  ASSERT_TRUE(state.set_locale("en-US"));
  EXPECT_EQ(state.resolve("velmorin-simulation", nullptr), "Simulation (last)");
  EXPECT_EQ(state.resolve("velmorin-select-all", nullptr), "Select all");
}

TEST(Overrides, InvalidIdIsRefused) {
  State state;
  const auto result = state.register_override("xx--", "a = b\n");
  ASSERT_FALSE(result);
  EXPECT_EQ(result.error().kind, LocalizeError::Kind::InvalidLocale);
  // The displayed error carries the offending id and the reason.
  EXPECT_EQ(result.error().display(), "identificador de locale inválido 'xx--': empty subtag");
}

TEST(Overrides, FolderLoading) {
  platform::log::Recorder recorder;
  OverrideFolder folder;
  folder.write("es.ftl", "velmorin-select-all = Todo, todito\n");
  // README.md and notes.FTL are skipped without a log message, since only the lowercase ".ftl"
  // suffix is read.
  folder.write("README.md", "velmorin-simulation = no\n");
  folder.write("notes.FTL", "velmorin-simulation = no\n");
  folder.write("xx--.ftl", "a = b\n");
  folder.write("qu.ftl", "bad { line\n");
  folder.write("en.ftl", "bad = \xff\xfe\n");
  fs::create_directory(folder.path() / "dir.ftl");
  // A FIFO is refused, not waited on: nothing will ever write to it.
  ASSERT_EQ(mkfifo((folder.path() / "pt.ftl").c_str(), 0600), 0);

  State state;
  // qu counts as loaded although it does not parse: parsing happens only when the bundle is built.
  EXPECT_EQ(state.load_overrides_from_dir(folder.path()), 2u); // es and qu
  EXPECT_EQ(state.resolve("velmorin-select-all", nullptr), "Todo, todito");
  // Nothing overrides velmorin-simulation in es-PE, so the catalog's Spanish text stays.
  EXPECT_EQ(state.resolve("velmorin-simulation", nullptr), "Simulación");
  // The broken Quechua override is skipped when the bundle is built; the catalog stays.
  ASSERT_TRUE(state.set_locale("qu-PE"));
  EXPECT_EQ(state.resolve("velmorin-simulation", nullptr), "Yachapay");

  std::vector<std::string> messages;
  for (const auto& e : recorder.events_of("solvu-localize"))
    messages.push_back(e.message);
  const auto has = [&](const std::string& m) {
    return std::find(messages.begin(), messages.end(), m) != messages.end();
  };
  EXPECT_TRUE(has("override '" + (folder.path() / "xx--.ftl").string() + "' inválido"));
  EXPECT_TRUE(has("no se pudo leer override '" + (folder.path() / "en.ftl").string() + "'"));
  EXPECT_TRUE(has("no se pudo leer override '" + (folder.path() / "dir.ftl").string() + "'"));
  EXPECT_TRUE(has("no se pudo leer override '" + (folder.path() / "pt.ftl").string() + "'"));
  EXPECT_TRUE(has("override de 'qu-PE' no parsea — se omite"));
  // Exactly five messages: one each for xx--, en, dir, pt and qu, none for the silently skipped
  // files.
  EXPECT_EQ(messages.size(), 5u);
}

TEST(Overrides, MissingFolderLoadsNothingAndAnUnlistableOneIsReported) {
  platform::log::Recorder recorder;
  State state;
  // A folder that does not exist is not an error: nothing loads and nothing is logged.
  EXPECT_EQ(state.load_overrides_from_dir("/nonexistent/solvu-localize"), 0u);
  EXPECT_TRUE(recorder.events_of("solvu-localize").empty());

  OverrideFolder folder;
  folder.write("file", "not a folder");
  // A path that is a file cannot be listed; this is logged once, with the error in field "e".
  EXPECT_EQ(state.load_overrides_from_dir(folder.path() / "file"), 0u);
  const auto events = recorder.events_of("solvu-localize");
  ASSERT_EQ(events.size(), 1u);
  EXPECT_EQ(events[0].message,
            "no se pudo listar overrides '" + (folder.path() / "file").string() + "'");
  EXPECT_FALSE(events[0].field("e").empty());
}

TEST(NamedLocale, LooksUpWithoutChangingTheCurrentOne) {
  State state;
  ASSERT_TRUE(state.set_locale("es-PE"));
  EXPECT_EQ(state.resolver_en("en-US", "velmorin-simulation", nullptr), "Simulation");
  EXPECT_EQ(state.resolver_en("qu", "velmorin-simulation", nullptr), "Yachapay");
  // de-DE matches nothing, so the Spanish text comes back, and the current locale stays es-PE.
  EXPECT_EQ(state.resolver_en("de-DE", "velmorin-simulation", nullptr), "Simulación");
  EXPECT_EQ(state.resolver_en("en-US", "nope", nullptr), "nope");
  EXPECT_EQ(state.current_locale(), "es-PE");
  EXPECT_EQ(t_en("en-US", "velmorin-simulation"), "Simulation");
  EXPECT_EQ(t_args_en("en-US", "velmorin-active-count", {{"count", "3"}}), "3 active");
}

TEST(Plurals, NumbersSelectByCategoryOfTheCurrentLocale) {
  // Registered under ids no other test of the process uses.
  ASSERT_TRUE(register_override("es-PE",
                                "test-cosas = { $n ->\n    [0] ninguna\n    [one] una cosa\n"
                                "    [many] { $n } de cosas\n   *[other] { $n } cosas\n}\n"));
  ASSERT_TRUE(register_override("en-US", "test-cosas = { $n ->\n    [one] one thing\n"
                                         "   *[other] { $n } things\n}\n"));
  ASSERT_TRUE(set_locale("es-PE"));
  // es-PE: the exact [0] key beats the categories. 1 picks one, 5 picks other, and 2000000 picks
  // many, the Spanish category for millions.
  EXPECT_EQ(t_n("test-cosas", "n", 0), "ninguna");
  EXPECT_EQ(t_n("test-cosas", "n", 1), "una cosa");
  EXPECT_EQ(t_n("test-cosas", "n", 5), "5 cosas");
  EXPECT_EQ(t_n("test-cosas", "n", 2000000), "2000000 de cosas");
  // A string argument never selects a plural category, so the default variant is used.
  EXPECT_EQ(t_args("test-cosas", {{"n", "1"}}), "1 cosas"); // strings never pick a plural
  ASSERT_TRUE(set_locale("en-US"));
  EXPECT_EQ(t_n("test-cosas", "n", 1), "one thing");
  // A negative number in en-US falls into other.
  EXPECT_EQ(t_n("test-cosas", "n", -3), "-3 things");
  // Later tests expect es-PE as the current locale.
  ASSERT_TRUE(set_locale("es-PE"));
}

TEST(UserLocale, PosixValuesBecomeLanguageTags) {
  // The encoding after '.' and the modifier after '@' are dropped, and '_' becomes '-'. C, POSIX
  // and C.UTF-8 name no language.
  const std::pair<const char*, std::optional<std::string>> cases[] = {
      {"es_PE.UTF-8", "es-PE"},
      {"en_US", "en-US"},
      {"qu_PE@latin", "qu-PE"},
      {"de_DE.ISO-8859-1@euro", "de-DE"},
      {"fr", "fr"},
      {"C", std::nullopt},
      {"POSIX", std::nullopt},
      {"C.UTF-8", std::nullopt},
      {"", std::nullopt},
  };
  for (const auto& [value, tag] : cases)
    EXPECT_EQ(language_tag_from_posix(value), tag) << value;
}

TEST(UserLocale, FirstSetVariableDecides) {
  // LC_ALL, then LC_MESSAGES, then LANG. An empty value counts as unset, but a set "C" decides on
  // no locale rather than falling through to LANG.
  EXPECT_EQ(user_locale({.lc_all = "en_GB.UTF-8", .lc_messages = "qu_PE", .lang = "es_PE"}),
            "en-GB");
  EXPECT_EQ(user_locale({.lc_all = "", .lc_messages = "qu_PE", .lang = "es_PE"}), "qu-PE");
  EXPECT_EQ(user_locale({.lang = "es_AR.UTF-8"}), "es-AR");
  EXPECT_EQ(user_locale({.lc_all = "C", .lang = "en_US.UTF-8"}), std::nullopt);
  EXPECT_EQ(user_locale({}), std::nullopt);
}

TEST(UserLocale, OverrideFolderOfTheSuite) {
  platform::dirs::Environment env{.home = "/home/ana", .xdg_config_home = "/cfg"};
  // XDG_CONFIG_HOME wins; without it HOME/.config is used; with neither there is no folder.
  EXPECT_EQ(user_locales_dir(env), fs::path("/cfg/nurel/locales"));
  env.xdg_config_home.reset();
  EXPECT_EQ(user_locales_dir(env), fs::path("/home/ana/.config/nurel/locales"));
  EXPECT_EQ(user_locales_dir(platform::dirs::Environment{}), std::nullopt);
}

TEST(Init, LoadsOverridesThenChoosesTheUsersLocale) {
  OverrideFolder folder;
  folder.write("qu.ftl", "test-init = Qallariy\n");
  // init loads the overrides first, so qu-PE is chosen and the overridden text already shows.
  init(folder.path(), {.lang = "qu_PE.UTF-8"});
  EXPECT_EQ(current_locale(), "qu-PE");
  EXPECT_EQ(t("test-init"), "Qallariy");
  // An unmatched de_DE leaves es-PE, while en_AU reaches en-US by its primary subtag.
  init(std::nullopt, {.lc_all = "de_DE.UTF-8"});
  EXPECT_EQ(current_locale(), "es-PE");
  init(std::nullopt, {.lang = "en_AU.UTF-8"});
  EXPECT_EQ(current_locale(), "en-US");
  ASSERT_TRUE(set_locale("es-PE"));
}

} // namespace
} // namespace solvu_localize
