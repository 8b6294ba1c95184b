/*
 * Tests cover three things: which XDG_CURRENT_DESKTOP values make la_sesion_ya_aplica_la_rueda
 * true, how de_config maps the mouse and touchpad strings to a PoliticaRueda, and how
 * sembrar_politica_rueda seeds the process-wide policy. Seeding happens once per process, so the
 * test that follows a configuration file runs in a child process with its own config home.
 */
#include <tavok_ui/rueda.h>

#include <nurel_config/record.h>

#include "child_home.h"

#include <gtest/gtest.h>

#include <chrono>
#include <cstdio>
#include <filesystem>
#include <thread>

namespace tavok_ui::rueda {
namespace {

using tavok_entrada::PoliticaRueda;
using tavok_entrada::SentidoRueda;

// The value is split at colons, and each segment is trimmed and compared without regard to case: "
// DASTEL \t:KDE" matches, while "dastelx:gnome" and "das tel" do not.
TEST(WheelSession, DastelInAnySegmentAnyCase) {
  struct Case {
    const char* value;
    bool applies;
  };
  const Case cases[] = {
      {nullptr, false},         {"", false},
      {"dastel", true},         {"GNOME:Dastel", true},
      {" DASTEL \t:KDE", true}, {"kde: dastel ", true},
      {"dastel2", false},       {"dastelx:gnome", false},
      {"gnome", false},         {"das tel", false},
      // Unicode white space is trimmed too; a value that is not UTF-8 names no session.
      {"\u00a0dastel\u3000", true}, {"gnome:\u2003DASTEL\u0085", true},
      {"\xff:dastel", false},       {"dastel:\xc3", false},
  };
  for (const auto& c : cases) {
    if (c.value)
      setenv("XDG_CURRENT_DESKTOP", c.value, 1);
    else
      unsetenv("XDG_CURRENT_DESKTOP");
    EXPECT_EQ(la_sesion_ya_aplica_la_rueda(), c.applies) << (c.value ? c.value : "(unset)");
  }
  // The variable is unset so that later tests don't inherit the last case's value.
  unsetenv("XDG_CURRENT_DESKTOP");
}

TEST(WheelSession, PolicyFromTheConfiguration) {
  struct Case {
    const char* raton;
    const char* touchpad;
    PoliticaRueda expected;
  };
  // The fields are mouse then touchpad. Only a trimmed, lowercase "natural" gives Natural:
  // "Natural" stays Clasico, and "reverso" or empty gives the default.
  const Case cases[] = {
      {"", "", {}},
      {"  natural ", "", {SentidoRueda::Natural, SentidoRueda::Clasico}},
      {"Natural", "natural", {SentidoRueda::Clasico, SentidoRueda::Natural}},
      {"reverso", "clasico", {}},
  };
  for (const auto& c : cases) {
    nurel_config::NurelConfig config;
    config.entrada.rueda_raton = c.raton;
    config.entrada.rueda_touchpad = c.touchpad;
    EXPECT_EQ(de_config(config), c.expected) << c.raton << " / " << c.touchpad;
  }
}

TEST(WheelSession, SeedingInADastelSessionStoresClassic) {
  setenv("XDG_CURRENT_DESKTOP", "Dastel", 1);
  // The policy is preset to Natural first, to show that seeding in a Dastel session overwrites it
  // with the default, classic policy.
  tavok_entrada::fijar_politica_rueda({SentidoRueda::Natural, SentidoRueda::Natural});
  sembrar_politica_rueda();
  EXPECT_EQ(tavok_entrada::politica_rueda(), PoliticaRueda{});
  // Seeding happens once per process: a second call changes nothing.
  tavok_entrada::fijar_politica_rueda({SentidoRueda::Natural, SentidoRueda::Natural});
  sembrar_politica_rueda();
  EXPECT_EQ(tavok_entrada::politica_rueda(),
            (PoliticaRueda{SentidoRueda::Natural, SentidoRueda::Natural}));
  // The default policy is restored and the variable cleared so that other tests start clean.
  tavok_entrada::fijar_politica_rueda({});
  unsetenv("XDG_CURRENT_DESKTOP");
}

// Seeding from a configuration file and following its changes (in a child process: seeding
// happens once per process).
int seed_and_continue(const fakes::ChildHome& home) {
  namespace fs = std::filesystem;
  // Each nonzero code names the failing step (10 no home, 11 bad seed, 12 timeout), so the
  // parent's check on code 0 shows which step went wrong.
  if (home.path().empty())
    return 10;
  const char* dir = home.path().c_str();
  setenv("XDG_CONFIG_HOME", dir, 1);
  setenv("HOME", dir, 1);
  unsetenv("XDG_CURRENT_DESKTOP");
  const fs::path config_file = fs::path(dir) / "nurel" / "config.json";
  fs::create_directories(config_file.parent_path());
  // Renaming a finished temporary file replaces the configuration in one step, so a reader never
  // sees it half written.
  auto write_config = [&](const char* text) {
    const fs::path tmp = config_file.string() + ".tmp";
    std::FILE* f = std::fopen(tmp.c_str(), "w");
    std::fputs(text, f);
    std::fclose(f);
    fs::rename(tmp, config_file);
  };
  write_config(R"({"entrada": {"rueda_raton": " natural "}})");
  sembrar_politica_rueda();
  if (tavok_entrada::politica_rueda() != PoliticaRueda{SentidoRueda::Natural})
    return 11;
  write_config(R"({"entrada": {"rueda_touchpad": "natural"}})");
  // The change arrives asynchronously, so the loop polls every 5 ms for up to 10 s. The new file
  // has no mouse entry, so the mouse setting falls back to Clasico.
  const auto limit = std::chrono::steady_clock::now() + std::chrono::seconds(10);
  while (tavok_entrada::politica_rueda() !=
         PoliticaRueda{SentidoRueda::Clasico, SentidoRueda::Natural}) {
    if (std::chrono::steady_clock::now() > limit)
      return 12;
    std::this_thread::sleep_for(std::chrono::milliseconds(5));
  }
  return 0;
}

TEST(WheelSession, SeedsFromTheFileAndFollowsItsChanges) {
  // The threadsafe style re-runs the test binary for the child instead of forking the current
  // process.
  GTEST_FLAG_SET(death_test_style, "threadsafe");
  const fakes::ChildHome home("tavok-ui-rueda");
  EXPECT_EXIT(std::exit(seed_and_continue(home)), ::testing::ExitedWithCode(0), "");
}

} // namespace
} // namespace tavok_ui::rueda
