#pragma once
// The localization state: current locale, the bundles built so far and the registered
// overrides, behind one read-write lock. The program uses the one process-wide instance
// through the free functions of localize.h; tests may build their own.

#include "solvu_localize/error.h"

#include <platform/fluent/bundle.h>

#include <expected>
#include <filesystem>
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <shared_mutex>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

namespace solvu_localize {

class State {
public:
  State() = default;
  State(const State&) = delete;
  State& operator=(const State&) = delete;

  // The message for `key` in the current locale, or the key itself when the current locale
  // has no bundle, no such message, or a message without value. `args` may be null. Builds
  // and selects es-PE on first use.
  [[nodiscard]] std::string resolve(std::string_view key, const platform::fluent::Args* args);
  [[nodiscard]] std::expected<void, LocalizeError> set_locale(std::string_view locale);
  [[nodiscard]] std::string current_locale() const;
  // The language the user's settings ask for, made current unless it already is. A failure
  // keeps the current locale and gives the line to tell the user, once per cause: none when
  // that line was the last one given, with no success or match in between.
  [[nodiscard]] std::optional<std::string> set_configured_locale(std::string_view locale);

  [[nodiscard]] std::vector<std::string> available_locales() const;
  // The known locale that serves a requested tag: the exact id, else the first known id with
  // the same primary subtag (case-sensitive).
  [[nodiscard]] std::optional<std::string> best_match(std::string_view requested) const;
  // Adds a Fluent text over a locale's catalog (or as a locale of its own) and discards every
  // built bundle, so the next lookup rebuilds with it.
  [[nodiscard]] std::expected<void, LocalizeError> register_override(std::string_view locale,
                                                                     std::string_view text);
  // Registers every "*.ftl" file of the folder under its file name; returns how many.
  std::size_t load_overrides_from_dir(const std::filesystem::path& folder);
  // The message in a named locale (mapped through best_match, else es-PE), leaving the
  // current locale alone.
  [[nodiscard]] std::string resolver_en(std::string_view locale, std::string_view key,
                                        const platform::fluent::Args* args);

private:
  struct StringHash {
    using is_transparent = void;
    std::size_t operator()(std::string_view s) const { return std::hash<std::string_view>{}(s); }
  };

  // Builds and stores the bundle of `locale` unless stored. Write lock held.
  std::expected<void, LocalizeError> ensure_bundle(std::string_view locale);
  // Catalog ids in table order, then override-only ids. Lock held.
  std::vector<std::string> known_locales() const;
  // Formats the message in the bundle of `locale`. Read lock held.
  std::string lookup(std::string_view locale, std::string_view key,
                     const platform::fluent::Args* args) const;

  mutable std::shared_mutex m_lock;
  std::string m_locale = "es-PE";
  std::unordered_map<std::string, std::unique_ptr<platform::fluent::Bundle>, StringHash,
                     std::equal_to<>>
      m_bundles;
  std::map<std::string, std::vector<std::string>, std::less<>> m_overrides;
  std::string m_told_failure; // the last line set_configured_locale gave
};

// STATE: the process-wide instance, created on first use and kept until the process ends.
[[nodiscard]] State& state();

} // namespace solvu_localize
