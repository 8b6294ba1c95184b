#pragma once
// Message lookup in the current locale, locale choice and user overrides, over the
// process-wide localization state. Every function is safe from any thread. Lookups never
// fail: a missing message shows its key.

#include "solvu_localize/error.h"

#include <platform/dirs/dirs.h>
#include <platform/fluent/value.h>

#include <cstdint>
#include <expected>
#include <filesystem>
#include <initializer_list>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

namespace solvu_localize {

// A named string argument; the name is the variable's without the dollar sign ("count").
struct Arg {
  std::string_view name;
  std::string_view value;
};

// ---- lookup and locale state -----------------------------------------------------------------

[[nodiscard]] std::string t(std::string_view key);
// Every value is passed as a string: numbers arrive formatted and never select a plural
// variant.
[[nodiscard]] std::string t_args(std::string_view key, std::span<const Arg> args);
[[nodiscard]] std::string t_args(std::string_view key, std::initializer_list<Arg> args);
// `args` may be null (no argument set).
[[nodiscard]] std::string resolve(std::string_view key, const platform::fluent::Args* args);
[[nodiscard]] std::expected<void, LocalizeError> set_locale(std::string_view locale);
[[nodiscard]] std::string current_locale();
// The language of the user's settings: set_locale unless it is current already. A failure
// keeps the current locale and is told on standard error once per cause.
void set_configured_locale(std::string_view locale);

// ---- numbers and named locales -----------------------------------------------------------

// One argument passed as a number, so select expressions can match its plural category.
[[nodiscard]] std::string t_n(std::string_view key, std::string_view name, std::int64_t n);
[[nodiscard]] std::string resolver_en(std::string_view locale, std::string_view key,
                                      const platform::fluent::Args* args);
[[nodiscard]] std::string t_en(std::string_view locale, std::string_view key);
[[nodiscard]] std::string t_args_en(std::string_view locale, std::string_view key,
                                    std::span<const Arg> args);
[[nodiscard]] std::string t_args_en(std::string_view locale, std::string_view key,
                                    std::initializer_list<Arg> args);

// ---- locale choice -----------------------------------------------------------------------

[[nodiscard]] std::optional<std::string> best_match(std::string_view requested);
// best_match, or "es-PE".
[[nodiscard]] std::string elegir(std::string_view requested);
[[nodiscard]] std::vector<std::string> available_locales();

// The locale variables as the C library reads them for messages.
struct LocaleEnvironment {
  std::optional<std::string> lc_all;
  std::optional<std::string> lc_messages;
  std::optional<std::string> lang;

  static LocaleEnvironment from_process();
};

// "es_PE.UTF-8@euro" → "es-PE"; none for an empty value, "C" or "POSIX".
[[nodiscard]] std::optional<std::string> language_tag_from_posix(std::string_view value);
// The first set, non-empty one of LC_ALL, LC_MESSAGES, LANG, as a language tag.
[[nodiscard]] std::optional<std::string> user_locale(const LocaleEnvironment& env);

// Loads the user overrides, then makes the best match for the user's locale current.
void init();
// The same with the override folder (none: no overrides) and the environment given.
void init(const std::optional<std::filesystem::path>& overrides_dir, const LocaleEnvironment& env);

// ---- user overrides ----------------------------------------------------------------------

[[nodiscard]] std::expected<void, LocalizeError> register_override(std::string_view locale,
                                                                   std::string_view text);
std::size_t load_overrides_from_dir(const std::filesystem::path& folder);
// load_overrides_from_dir on user_locales_dir(); 0 when there is none.
std::size_t load_system_overrides();
// "locales" in the suite's per-user configuration folder; not created.
[[nodiscard]] std::optional<std::filesystem::path> user_locales_dir();
[[nodiscard]] std::optional<std::filesystem::path>
user_locales_dir(const platform::dirs::Environment& env);

} // namespace solvu_localize
