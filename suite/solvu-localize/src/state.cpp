// Bundle building and lookup in the current locale.

#include "solvu_localize/state.h"

#include "report.h"
#include "solvu_localize/catalogs.h"

#include <platform/fluent/parser.h>

#include <mutex>

namespace solvu_localize {
namespace {

constexpr std::string_view kDefaultLocale = "es-PE";

// An exact, case-sensitive match against the table: "en-us" finds nothing, and the result is
// nullptr.
const Catalog* embedded_catalog(std::string_view locale) {
  for (const Catalog& catalog : CATALOGS) {
    if (catalog.locale == locale)
      return &catalog;
  }
  return nullptr;
}

} // namespace

// Each message starts with the locale id. The final return is reached only for a kind outside the
// three handled ones, and then yields the bare locale.
std::string LocalizeError::display() const {
  switch (kind) {
  case Kind::NotCatalogued:
    return "locale '" + locale + "' no está catalogado";
  case Kind::Parse:
    return "parseando catálogo de '" + locale + "': " + detail;
  case Kind::InvalidLocale:
    return "identificador de locale inválido '" + locale + "': " + detail;
  }
  return locale;
}

// A function-local static, built once on the first call, thread-safely by the language rules, and
// destroyed at process exit.
State& state() {
  static State instance;
  return instance;
}

// The caller holds the write lock. The catalog and override check comes before the id is parsed,
// so "EN-US" or "xx" report NotCatalogued rather than InvalidLocale.
std::expected<void, LocalizeError> State::ensure_bundle(std::string_view locale) {
  namespace fluent = platform::fluent;
  if (m_bundles.contains(locale))
    return {};
  const Catalog* catalog = embedded_catalog(locale);
  const auto overrides = m_overrides.find(locale);
  const bool has_overrides = overrides != m_overrides.end() && !overrides->second.empty();
  if (!catalog && !has_overrides) {
    return std::unexpected(
        LocalizeError{LocalizeError::Kind::NotCatalogued, std::string(locale), {}});
  }
  auto language = fluent::LanguageIdentifier::parse(locale);
  if (!language) {
    return std::unexpected(LocalizeError{LocalizeError::Kind::InvalidLocale, std::string(locale),
                                         language.error().description});
  }
  auto bundle = std::make_unique<fluent::Bundle>(std::move(*language));
  // Arguments are inserted without bidi isolation marks; the tests compare exact strings such as
  // "12 activos".
  bundle->set_use_isolating(false);

  if (catalog) {
    // Catalog parse errors store nothing and fail the build. Errors from add_resource only log a
    // warning, and the bundle is still kept.
    fluent::ParseResult parsed = fluent::parse(catalog->text);
    if (!parsed.errors.empty()) {
      // Nothing is stored: the next attempt parses again and reports again.
      return std::unexpected(LocalizeError{LocalizeError::Kind::Parse, std::string(locale),
                                           detail::join_errors(parsed.errors)});
    }
    const auto errors =
        bundle->add_resource(std::make_shared<const fluent::Resource>(std::move(parsed.resource)));
    if (!errors.empty()) {
      detail::warn("errores al añadir recurso embebido a bundle '" + std::string(locale) + "'",
                   "errs", detail::join_errors(errors));
    }
  }
  // Overrides are added after the catalog in registration order, through the overriding add, so a
  // message id defined again takes the later text. An override that does not parse is skipped with
  // a warning, and the bundle is still built.
  if (has_overrides) {
    for (const std::string& text : overrides->second) {
      fluent::ParseResult parsed = fluent::parse(text);
      if (!parsed.errors.empty()) {
        detail::warn("override de '" + std::string(locale) + "' no parsea — se omite", "errs",
                     detail::join_errors(parsed.errors));
        continue;
      }
      bundle->add_resource_overriding(
          std::make_shared<const fluent::Resource>(std::move(parsed.resource)));
    }
  }
  m_bundles.emplace(std::string(locale), std::move(bundle));
  return {};
}

// The caller holds at least the read lock. A missing bundle, a missing message or a message
// without value yields the key. Formatting errors still return the formatted text, such as
// "{$count} activos", and log one warning.
std::string State::lookup(std::string_view locale, std::string_view key,
                          const platform::fluent::Args* args) const {
  const auto it = m_bundles.find(locale);
  if (it == m_bundles.end())
    return std::string(key);
  const platform::fluent::Message* message = it->second->get_message(key);
  if (!message || !message->value)
    return std::string(key);
  std::vector<platform::fluent::ResolverError> errors;
  std::string text = it->second->format_pattern(*message->value, args, errors);
  if (!errors.empty()) {
    detail::warn("errores formateando '" + std::string(key) + "' en locale '" +
                     std::string(locale) + "'",
                 "errors", detail::join_errors(errors));
  }
  return text;
}

// An empty bundle map means either first use or bundles discarded by register_override. Either way
// the locale goes back to es-PE, which the lookup test for overrides depends on.
std::string State::resolve(std::string_view key, const platform::fluent::Args* args) {
  bool first_use = false;
  {
    std::shared_lock read(m_lock);
    first_use = m_bundles.empty();
  }
  if (first_use) {
    // A shared hold is never upgraded: take the exclusive lock and look again.
    std::unique_lock write(m_lock);
    // Another thread may have built a bundle between releasing the read lock and taking the write
    // lock, so the check is repeated.
    if (m_bundles.empty()) {
      (void)ensure_bundle(kDefaultLocale);
      m_locale = kDefaultLocale;
    }
  }
  // This is a fresh shared hold: a set_locale may run in the gap, and the lookup uses whatever
  // locale is current at this point.
  std::shared_lock read(m_lock);
  return lookup(m_locale, key, args);
}

std::expected<void, LocalizeError> State::set_locale(std::string_view locale) {
  std::unique_lock write(m_lock);
  // On failure the current locale is left as it was.
  if (auto built = ensure_bundle(locale); !built)
    return built;
  m_locale = std::string(locale);
  return {};
}

// Each success or already-current request clears m_told_failure. Trace: "xx" fails, and its line
// is stored and returned. A second "xx" builds an identical line and returns nullopt. Because the
// line names the current locale, the same failing id after a locale change gives a new line and is
// told again.
std::optional<std::string> State::set_configured_locale(std::string_view locale) {
  std::unique_lock write(m_lock);
  if (locale == m_locale) {
    m_told_failure.clear();
    return std::nullopt;
  }
  auto built = ensure_bundle(locale);
  if (built) {
    m_locale = std::string(locale);
    m_told_failure.clear();
    return std::nullopt;
  }
  std::string line = "solvu-localize: lang \"" + std::string(locale) +
                     "\" no aplicado: " + built.error().display() + "; la interfaz sigue en " +
                     m_locale + "\n";
  if (line == m_told_failure)
    return std::nullopt;
  m_told_failure = line;
  return line;
}

std::string State::current_locale() const {
  std::shared_lock read(m_lock);
  return m_locale;
}

} // namespace solvu_localize
