// The free functions over the process-wide state, and the user's locale from the environment.

#include "solvu_localize/localize.h"

#include "solvu_localize/state.h"

#include <cstdio>
#include <cstdlib>

namespace solvu_localize {
namespace {

// Every value is passed to Fluent as a string, never as a number; t_n is the entry point that
// passes a Fluent number.
platform::fluent::Args string_args(std::span<const Arg> args) {
  platform::fluent::Args out;
  for (const Arg& arg : args)
    out.set(std::string(arg.name), std::string(arg.value));
  return out;
}

// An unset variable gives nullopt, while one set to an empty value gives an empty string, which
// user_locale then treats as unset.
std::optional<std::string> env_var(const char* name) {
  const char* value = std::getenv(name);
  if (value == nullptr)
    return std::nullopt;
  return std::string(value);
}

} // namespace

std::string t(std::string_view key) {
  return state().resolve(key, nullptr);
}

// The Args object lives in this frame, and resolve only borrows its address for the one call.
std::string t_args(std::string_view key, std::span<const Arg> args) {
  const platform::fluent::Args set = string_args(args);
  return state().resolve(key, &set);
}

std::string t_args(std::string_view key, std::initializer_list<Arg> args) {
  return t_args(key, std::span<const Arg>(args.begin(), args.size()));
}

std::string resolve(std::string_view key, const platform::fluent::Args* args) {
  return state().resolve(key, args);
}

std::expected<void, LocalizeError> set_locale(std::string_view locale) {
  return state().set_locale(locale);
}

// Only a returned line is printed. A failure repeated with the same cause yields no line, so
// reloads do not repeat it, and the line already ends in a newline.
void set_configured_locale(std::string_view locale) {
  if (const auto line = state().set_configured_locale(locale))
    std::fputs(line->c_str(), stderr);
}

std::string current_locale() {
  return state().current_locale();
}

// The count becomes a Fluent number through a double, so number formatting and plural selection
// apply; magnitudes beyond 2^53 lose precision in that conversion.
std::string t_n(std::string_view key, std::string_view name, std::int64_t n) {
  platform::fluent::Args args;
  args.set(std::string(name), platform::fluent::Number{.value = static_cast<double>(n)});
  return state().resolve(key, &args);
}

std::string resolver_en(std::string_view locale, std::string_view key,
                        const platform::fluent::Args* args) {
  return state().resolver_en(locale, key, args);
}

std::string t_en(std::string_view locale, std::string_view key) {
  return state().resolver_en(locale, key, nullptr);
}

std::string t_args_en(std::string_view locale, std::string_view key, std::span<const Arg> args) {
  const platform::fluent::Args set = string_args(args);
  return state().resolver_en(locale, key, &set);
}

std::string t_args_en(std::string_view locale, std::string_view key,
                      std::initializer_list<Arg> args) {
  return t_args_en(locale, key, std::span<const Arg>(args.begin(), args.size()));
}

std::optional<std::string> best_match(std::string_view requested) {
  return state().best_match(requested);
}

// When no known id matches the tag or its primary subtag, the result is es-PE; for example "en-GB"
// gives en-US through the shared "en", and "fr-FR" gives es-PE.
std::string elegir(std::string_view requested) {
  return best_match(requested).value_or("es-PE");
}

std::vector<std::string> available_locales() {
  return state().available_locales();
}

LocaleEnvironment LocaleEnvironment::from_process() {
  return {
      .lc_all = env_var("LC_ALL"), .lc_messages = env_var("LC_MESSAGES"), .lang = env_var("LANG")};
}

// For example, "es_PE.UTF-8" cuts to "es_PE" and becomes "es-PE", and "C.UTF-8" cuts to "C" and
// gives nullopt. "@euro" cuts to an empty tag and also gives nullopt.
std::optional<std::string> language_tag_from_posix(std::string_view value) {
  // language[_territory][.codeset][@modifier]
  std::string_view tag = value.substr(0, value.find_first_of(".@"));
  if (tag.empty() || tag == "C" || tag == "POSIX")
    return std::nullopt;
  std::string out(tag);
  for (char& c : out) {
    if (c == '_')
      c = '-';
  }
  return out;
}

// For example, with LC_ALL unset, LC_MESSAGES empty and LANG=qu_PE.UTF-8, the result is "qu-PE".
std::optional<std::string> user_locale(const LocaleEnvironment& env) {
  // The first variable that is set decides, as for the C library: LC_ALL=C means no language
  // even when LANG names one.
  for (const auto* var : {&env.lc_all, &env.lc_messages, &env.lang}) {
    if (*var && !(*var)->empty())
      return language_tag_from_posix(**var);
  }
  return std::nullopt;
}

// Overrides load first for two reasons: elegir then sees override-only locales, and
// register_override's clearing of bundles happens before set_locale builds one. The set_locale
// result is dropped, so a failed build keeps the previous locale.
void init(const std::optional<std::filesystem::path>& overrides_dir, const LocaleEnvironment& env) {
  if (overrides_dir)
    state().load_overrides_from_dir(*overrides_dir);
  const std::string requested = user_locale(env).value_or("es-PE");
  (void)state().set_locale(elegir(requested));
}

void init() {
  init(user_locales_dir(), LocaleEnvironment::from_process());
}

std::expected<void, LocalizeError> register_override(std::string_view locale,
                                                     std::string_view text) {
  return state().register_override(locale, text);
}

std::size_t load_overrides_from_dir(const std::filesystem::path& folder) {
  return state().load_overrides_from_dir(folder);
}

// Gives 0 without touching the state when no configuration folder can be determined.
std::size_t load_system_overrides() {
  const auto folder = user_locales_dir();
  return folder ? load_overrides_from_dir(*folder) : 0;
}

// The "locales" folder under the configuration directory of the "nurel" application; nullopt when
// platform::dirs yields no folders for this environment.
std::optional<std::filesystem::path> user_locales_dir(const platform::dirs::Environment& env) {
  const auto folders = platform::dirs::for_application("nurel", env);
  if (!folders)
    return std::nullopt;
  return folders->config / "locales";
}

std::optional<std::filesystem::path> user_locales_dir() {
  return user_locales_dir(platform::dirs::Environment::from_process());
}

} // namespace solvu_localize
