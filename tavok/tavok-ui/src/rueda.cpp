/*
 * Sets the scroll-wheel direction policy once per process. If the desktop named in
 * XDG_CURRENT_DESKTOP already applies it, the policy is left at its default and nothing is
 * watched. Otherwise the policy is taken from the loaded configuration, and a watcher, if one can
 * be spawned, reapplies it on every configuration change for the rest of the process.
 */
#include "tavok_ui/rueda.h"

#include <nurel_config/record.h>
#include <nurel_config/watcher.h>
#include <platform/unicode/utf8.h>

#include <cstdlib>
#include <mutex>
#include <optional>
#include <string_view>

namespace tavok_ui::rueda {
namespace {

std::once_flag UNA_VEZ;
// Filled once and never stopped while the process runs. Made on first use, after the
// configuration library's own state, so that at exit it is released (and its debounce thread
// joined) before what that thread touches.
std::optional<nurel_config::ConfigWatcher>& watcher_cell() {
  static std::optional<nurel_config::ConfigWatcher> WATCHER;
  return WATCHER;
}

bool equal_ignoring_case(std::string_view a, std::string_view b) {
  if (a.size() != b.size())
    return false;
  for (std::size_t i = 0; i < a.size(); ++i) {
    // Lowers ASCII letters only, so any other byte must match exactly.
    auto under = [](char c) { return (c >= 'A' && c <= 'Z') ? static_cast<char>(c + 32) : c; };
    if (under(a[i]) != under(b[i]))
      return false;
  }
  return true;
}

} // namespace

bool la_sesion_ya_aplica_la_rueda() {
  const char* xdg_current_desktop = std::getenv("XDG_CURRENT_DESKTOP");
  // Unset or non-UTF-8 values mean the session is not recognised.
  if (xdg_current_desktop == nullptr || !platform::unicode::valid_utf8(xdg_current_desktop))
    return false;
  std::string_view rest(xdg_current_desktop);
  // Walks the colon-separated entries and compares each one trimmed and case-insensitively.
  // Example: a value of "a : <name>" fails on "a", then matches on the trimmed second entry.
  for (;;) {
    const auto colon = rest.find(':');
    if (equal_ignoring_case(platform::unicode::trim_white_space(rest.substr(0, colon)), "dastel"))
      return true;
    if (colon == std::string_view::npos)
      return false;
    rest.remove_prefix(colon + 1);
  }
}

tavok_entrada::PoliticaRueda de_config(const nurel_config::NurelConfig& config) {
  using tavok_entrada::SentidoRueda;
  // Mouse and touchpad each map independently, from a true natural setting to Natural and
  // otherwise to Clasico.
  return {config.entrada.raton_natural() ? SentidoRueda::Natural : SentidoRueda::Clasico,
          config.entrada.touchpad_natural() ? SentidoRueda::Natural : SentidoRueda::Clasico};
}

void sembrar_politica_rueda() {
  std::call_once(UNA_VEZ, [] {
    if (la_sesion_ya_aplica_la_rueda()) {
      // A value-initialised policy, so the runtime adds no direction handling of its own.
      tavok_entrada::fijar_politica_rueda({});
      return;
    }
    tavok_entrada::fijar_politica_rueda(de_config(nurel_config::NurelConfig::load()));
    auto watcher = nurel_config::ConfigWatcher::spawn([](nurel_config::NurelConfig config) {
      tavok_entrada::fijar_politica_rueda(de_config(config));
    });
    // A failed spawn leaves the initial policy in place with no updates.
    if (watcher && !watcher_cell())
      watcher_cell().emplace(std::move(*watcher));
  });
}

} // namespace tavok_ui::rueda
