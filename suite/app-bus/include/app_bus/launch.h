#pragma once
// Starting application entries, opening targets with them, and opening URLs in a browser.

#include <expected>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "app_bus/entry.h"
#include "app_bus/process.h"

namespace app_bus {

// The started process; none when the entry's kind starts no process (an `Action`).
using SpawnResult = std::expected<std::optional<Process>, StartError>;

// Exec: the command with its arguments, read as `expand_target` reads them but with nothing
// placed, and a data-folder search path; Wasm: the module
// runner "tavok-wasm-open" with "--hash", "--grant" and "--name" as given; Action: nothing.
[[nodiscard]] SpawnResult spawn(const AppEntry& entry);

// Runs an `Exec` entry on `target` (see `expand_target`); other kinds start nothing. A
// target beginning with "-" is passed as "./-…" so the program cannot read it as an option.
// A misplaced code is a start error naming the entry, and nothing runs.
[[nodiscard]] SpawnResult open(const AppEntry& entry, std::string_view target);

// An argument holding a placeholder where the target or URL could change what runs.
struct MisplacedCode {
  std::string argument;
  friend bool operator==(const MisplacedCode&, const MisplacedCode&) = default;
};

// "%f" or "%u" becomes the target where it is a whole argument or ends an option after "="
// ("--open=%u"); one anywhere else is refused. "%%f" and "%%u" are the literal "%f" and "%u";
// everything else, any other "%%" included, is passed as written. One pass, so a target
// holding codes is not rewritten itself; without any placeholder the target is appended.
[[nodiscard]] std::expected<std::vector<std::string>, MisplacedCode>
expand_target(const std::vector<std::string>& args, std::string_view target);

// Starts an entry and lets it run on its own.
class Launcher {
public:
  virtual ~Launcher() = default;
  // Failure carries the start error's text, or no text when the kind starts no process.
  [[nodiscard]] virtual std::expected<void, std::optional<std::string>>
  launch(const AppEntry& entry) = 0;
};

class ProcessLauncher final : public Launcher {
public:
  [[nodiscard]] std::expected<void, std::optional<std::string>>
  launch(const AppEntry& entry) override;
};

// The commands that may open `url`, in order: each piece of the BROWSER list (":"-separated,
// "%s" standing for the URL where `expand_target` lets a placeholder stand, else the URL
// appended), then xdg-open, then gio open. A piece with a misplaced "%s" is skipped, with a
// line on standard error naming it (not the URL).
[[nodiscard]] std::vector<std::vector<std::string>>
resolve_open_command(std::string_view url, const std::optional<std::string>& browser_list);

// Starts the first candidate that can be started. A URL beginning with "-" is refused: no
// candidate could tell it from an option.
[[nodiscard]] std::expected<Process, StartError> open_url(std::string_view url);
[[nodiscard]] std::expected<Process, StartError>
open_url(std::string_view url, const std::optional<std::string>& browser_list);

// The desktop-file ID of the default https handler as xdg-mime reports it; none on failure.
[[nodiscard]] std::optional<std::string> default_browser();

// Whether the entry takes https, http or HTML.
[[nodiscard]] bool es_navegador(const AppEntry& entry);

// The discovered desktop entries that are browsers, in discovery order.
[[nodiscard]] std::vector<AppEntry> installed_browsers();

} // namespace app_bus
