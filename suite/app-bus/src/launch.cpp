#include "app_bus/launch.h"

#include <cstdio>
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

// How an argument reads. "%%" right before a code is that code's literal text ("%%f" is
// "%f"), so an entry can name a literal "%f"; a code ("%f") is a placeholder; every other
// character, any other "%%" included, is passed as written. spawn and open read arguments
// through this one function, so an argument without a placeholder runs the same way in both.
struct Reading {
  std::string text;
  std::size_t placeholders = 0;
  bool ends_option = false; // the last placeholder ends the argument, right after "="
};

// `value` stands in for each placeholder; without a value, placeholders stay as written.
Reading read_argument(std::string_view arg, std::string_view codes,
                      std::optional<std::string_view> value) {
  const auto code_at = [&](std::size_t i) {
    return i < arg.size() && codes.find(arg[i]) != std::string_view::npos;
  };
  Reading out;
  for (std::size_t i = 0; i < arg.size(); ++i) {
    if (arg[i] != '%') {
      out.text += arg[i];
    } else if (i + 1 < arg.size() && arg[i + 1] == '%') {
      // Read as a pair, so "%%%u" is a "%%" and then a placeholder.
      out.text += '%';
      if (!code_at(i + 2))
        out.text += '%';
      ++i;
    } else if (code_at(i + 1)) {
      ++out.placeholders;
      out.ends_option = i + 2 == arg.size() && i > 0 && arg[i - 1] == '=';
      out.text.append(value ? *value : arg.substr(i, 2));
      ++i;
    } else {
      out.text += '%';
    }
  }
  return out;
}

// A placeholder may be the whole argument, or end an option after "=" ("--open=%u"); anywhere
// else a file name or URL could change what runs ("sh -c x%u"), so the argument is refused.
std::expected<Reading, MisplacedCode> expand_token(const std::string& token, std::string_view codes,
                                                   std::string_view value) {
  Reading read = read_argument(token, codes, value);
  if (read.placeholders == 0)
    return read;
  const bool whole = token.size() == 2;
  const bool option_value = token.starts_with('-') && read.ends_option;
  if (read.placeholders > 1 || !(whole || option_value))
    return std::unexpected(MisplacedCode{token});
  return read;
}

// `args` with their placeholders (one of `codes`) replaced by `value` in one pass, so a value
// holding codes is not rewritten itself; when no argument held one, `value` is appended.
std::expected<std::vector<std::string>, MisplacedCode>
substitute(const std::vector<std::string>& args, std::string_view codes, std::string_view value) {
  std::vector<std::string> out;
  out.reserve(args.size() + 1);
  bool substituted = false;
  for (const std::string& arg : args) {
    auto expanded = expand_token(arg, codes, value);
    if (!expanded)
      return std::unexpected(std::move(expanded.error()));
    substituted = substituted || expanded->placeholders > 0;
    out.push_back(std::move(expanded->text));
  }
  if (!substituted)
    out.emplace_back(value);
  return out;
}

std::string misplaced_reason(const MisplacedCode& code) {
  return "el argumento \"" + code.argument +
         "\" lleva un código de campo que no está solo ni al final de una opción tras \"=\"";
}

StartError misplaced(std::string_view what, const MisplacedCode& code) {
  return StartError{.os_error = 0,
                    .message = std::string(what) + " rechazada: " + misplaced_reason(code)};
}

// Names the piece and never the URL, which may carry a token.
void report_skipped_piece(std::string_view piece, const MisplacedCode& code) {
  const std::string line = "app-bus: se omite la orden de BROWSER \"" + std::string(piece) +
                           "\": " + misplaced_reason(code) + "\n";
  std::fwrite(line.data(), 1, line.size(), stderr);
  std::fflush(stderr);
}

} // namespace

SpawnResult spawn(const AppEntry& entry) {
  if (const auto* exec = std::get_if<Exec>(&entry.launch)) {
    Command command{.program = exec->exec, .args = {}};
    for (const std::string& arg : exec->args)
      command.args.push_back(read_argument(arg, "fu", std::nullopt).text);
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
  auto args = expand_target(exec->args, safe_target);
  if (!args)
    return std::unexpected(misplaced("orden de la entrada \"" + entry.id + "\"", args.error()));
  Command command{.program = exec->exec, .args = std::move(*args)};
  asegurar_xdg_data_dirs(command);
  return started(start(command));
}

std::expected<std::vector<std::string>, MisplacedCode>
expand_target(const std::vector<std::string>& args, std::string_view target) {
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
      auto candidate = substitute(text::split_whitespace(trimmed), "s", url);
      if (!candidate) {
        // One unusable piece must not cost the rest of the list and the fixed openers.
        report_skipped_piece(trimmed, candidate.error());
        continue;
      }
      candidates.push_back(std::move(*candidate));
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
