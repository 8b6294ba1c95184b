#include "app_bus/launch.h"

#include <cstdlib>

#include "app_bus/discovery.h"
#include "text.h"

namespace app_bus {
namespace {

constexpr const char* module_runner = "tavok-wasm-open";

SpawnResult started(std::expected<Process, StartError> result) {
  if (!result)
    return std::unexpected(std::move(result.error()));
  return std::optional<Process>(std::move(*result));
}

// `args` with every "%<code>" for a code in `codes` replaced by `value` in one pass; when no
// argument held one, `value` is appended as an argument of its own.
std::vector<std::string> substitute(const std::vector<std::string>& args, std::string_view codes,
                                    std::string_view value) {
  std::vector<std::string> out;
  out.reserve(args.size() + 1);
  bool substituted = false;
  for (const std::string& arg : args) {
    std::string expanded;
    for (std::size_t i = 0; i < arg.size(); ++i) {
      if (arg[i] == '%' && i + 1 < arg.size() && codes.find(arg[i + 1]) != std::string_view::npos) {
        expanded.append(value);
        substituted = true;
        ++i;
      } else {
        expanded += arg[i];
      }
    }
    out.push_back(std::move(expanded));
  }
  if (!substituted)
    out.emplace_back(value);
  return out;
}

std::vector<std::string> browser_candidate(std::string_view piece, std::string_view url) {
  return substitute(text::split_whitespace(piece), "s", url);
}

} // namespace

SpawnResult spawn(const AppEntry& entry) {
  if (const auto* exec = std::get_if<Exec>(&entry.launch)) {
    Command command{.program = exec->exec, .args = exec->args};
    asegurar_xdg_data_dirs(command);
    return started(start(command));
  }
  if (const auto* wasm = std::get_if<Wasm>(&entry.launch)) {
    Command command{.program = module_runner, .args = {"--hash", wasm->hash}};
    if (wasm->grant) {
      command.args.emplace_back("--grant");
      command.args.push_back(*wasm->grant);
    }
    if (!entry.label.empty()) {
      command.args.emplace_back("--name");
      command.args.push_back(entry.label);
    }
    return started(start(command));
  }
  return std::optional<Process>();
}

SpawnResult open(const AppEntry& entry, std::string_view target) {
  const auto* exec = std::get_if<Exec>(&entry.launch);
  if (exec == nullptr)
    return std::optional<Process>();
  const std::string safe_target =
      target.starts_with('-') ? "./" + std::string(target) : std::string(target);
  Command command{.program = exec->exec, .args = expand_target(exec->args, safe_target)};
  asegurar_xdg_data_dirs(command);
  return started(start(command));
}

std::vector<std::string> expand_target(const std::vector<std::string>& args,
                                       std::string_view target) {
  return substitute(args, "fu", target);
}

std::expected<void, std::optional<std::string>> ProcessLauncher::launch(const AppEntry& entry) {
  SpawnResult result = spawn(entry);
  if (!result)
    return std::unexpected(std::optional<std::string>(result.error().message));
  if (!result->has_value())
    return std::unexpected(std::optional<std::string>());
  (*result)->release();
  return {};
}

std::vector<std::vector<std::string>>
resolve_open_command(std::string_view url, const std::optional<std::string>& browser_list) {
  std::vector<std::vector<std::string>> candidates;
  if (browser_list) {
    for (std::string_view piece : text::split(*browser_list, ':')) {
      const std::string_view trimmed = text::trim(piece);
      if (trimmed.empty())
        continue;
      candidates.push_back(browser_candidate(trimmed, url));
    }
  }
  candidates.push_back({"xdg-open", std::string(url)});
  candidates.push_back({"gio", "open", std::string(url)});
  return candidates;
}

std::expected<Process, StartError> open_url(std::string_view url) {
  std::optional<std::string> browser;
  if (const char* value = std::getenv("BROWSER");
      value != nullptr && *value != '\0' && text::valid_utf8(value)) {
    browser = value;
  }
  return open_url(url, browser);
}

std::expected<Process, StartError> open_url(std::string_view url,
                                            const std::optional<std::string>& browser_list) {
  if (url.starts_with('-')) {
    return std::unexpected(StartError{
        .os_error = 0, .message = "URL rechazada: empieza por \"-\" y se leería como opción"});
  }
  StartError last;
  const std::optional<std::string> list =
      browser_list && !browser_list->empty() ? browser_list : std::nullopt;
  for (const std::vector<std::string>& candidate : resolve_open_command(url, list)) {
    Command command{.program = candidate.front(),
                    .args = std::vector<std::string>(candidate.begin() + 1, candidate.end())};
    auto process = start(command);
    if (process)
      return process;
    last = std::move(process.error());
  }
  return std::unexpected(std::move(last));
}

std::optional<std::string> default_browser() {
  auto output = run_for_output(
      Command{.program = "xdg-mime", .args = {"query", "default", "x-scheme-handler/https"}});
  if (!output)
    return std::nullopt;
  const std::string decoded = text::utf8_lossy(*output);
  const std::string_view trimmed = text::trim(decoded);
  if (trimmed.empty())
    return std::nullopt;
  return std::string(trimmed);
}

bool es_navegador(const AppEntry& entry) {
  return handles_mime(entry, "x-scheme-handler/https") ||
         handles_mime(entry, "x-scheme-handler/http") || handles_mime(entry, "text/html");
}

std::vector<AppEntry> installed_browsers() {
  std::vector<AppEntry> browsers;
  for (AppEntry& entry : discover_desktop_entries()) {
    if (es_navegador(entry))
      browsers.push_back(std::move(entry));
  }
  return browsers;
}

} // namespace app_bus
