// Locale choice, user overrides and lookups in a named locale.

#include "report.h"
#include "solvu_localize/catalogs.h"
#include "solvu_localize/state.h"

#include <platform/dirs/read_file.h>
#include <platform/fluent/langid.h>
#include <platform/unicode/utf8.h>

#include <algorithm>
#include <mutex>
#include <system_error>

namespace solvu_localize {
namespace {

// Text up to the first "-" or "_".
std::string_view primary_subtag(std::string_view id) {
  return id.substr(0, id.find_first_of("-_"));
}

// Far above any catalog: a file this large is not one, and reading it would only hold the
// program up.
constexpr std::size_t kMaxOverrideBytes = 4u << 20;

// One descriptor, opened without blocking: a FIFO or device in a catalog's place is refused
// rather than waited on or read without end.
std::expected<std::string, std::string> read_text(const std::filesystem::path& path) {
  auto text = platform::dirs::read_regular_file(path, kMaxOverrideBytes);
  if (!text)
    return std::unexpected(std::generic_category().message(text.error()));
  if (!platform::unicode::valid_utf8(*text))
    return std::unexpected(std::string("stream did not contain valid UTF-8"));
  return std::move(*text);
}

} // namespace

std::vector<std::string> State::known_locales() const {
  std::vector<std::string> ids;
  for (const Catalog& catalog : CATALOGS)
    ids.emplace_back(catalog.locale);
  for (const auto& [id, texts] : m_overrides) {
    if (std::find(ids.begin(), ids.end(), id) == ids.end())
      ids.push_back(id);
  }
  return ids;
}

std::vector<std::string> State::available_locales() const {
  std::shared_lock read(m_lock);
  return known_locales();
}

std::optional<std::string> State::best_match(std::string_view requested) const {
  const std::vector<std::string> known = available_locales();
  if (std::find(known.begin(), known.end(), requested) != known.end()) {
    return std::string(requested);
  }
  const std::string_view primary = primary_subtag(requested);
  for (const std::string& id : known) {
    if (std::string_view(id).substr(0, id.find('-')) == primary)
      return id;
  }
  return std::nullopt;
}

std::expected<void, LocalizeError> State::register_override(std::string_view locale,
                                                            std::string_view text) {
  if (auto language = platform::fluent::LanguageIdentifier::parse(locale); !language) {
    return std::unexpected(LocalizeError{LocalizeError::Kind::InvalidLocale, std::string(locale),
                                         language.error().description});
  }
  // An override for a regional variant (es-AR) extends the catalogued locale of its language.
  std::string storage(locale);
  const bool catalogued = std::any_of(CATALOGS.begin(), CATALOGS.end(),
                                      [&](const Catalog& c) { return c.locale == locale; });
  if (!catalogued) {
    for (const Catalog& catalog : CATALOGS) {
      if (primary_subtag(catalog.locale) == primary_subtag(locale)) {
        storage = std::string(catalog.locale);
        break;
      }
    }
  }
  std::unique_lock write(m_lock);
  m_overrides[storage].emplace_back(text);
  m_bundles.clear();
  return {};
}

std::size_t State::load_overrides_from_dir(const std::filesystem::path& folder) {
  // A folder that is not there holds no overrides; one that cannot be listed is reported.
  const auto unlisted = [&](const std::error_code& ec) {
    detail::warn("no se pudo listar overrides '" + folder.string() + "'", "e", ec.message());
  };
  std::error_code ec;
  std::filesystem::directory_iterator it(folder, ec);
  if (ec) {
    if (ec != std::errc::no_such_file_or_directory)
      unlisted(ec);
    return 0;
  }
  std::size_t count = 0;
  for (; it != std::filesystem::directory_iterator(); it.increment(ec)) {
    if (ec) {
      unlisted(ec);
      break;
    }
    const std::filesystem::path& path = it->path();
    if (path.extension() != ".ftl")
      continue;
    const std::string locale = path.stem().string();
    if (!platform::unicode::valid_utf8(locale))
      continue;
    auto text = read_text(path);
    if (!text) {
      detail::warn("no se pudo leer override '" + path.string() + "'", "e", text.error());
      continue;
    }
    if (auto registered = register_override(locale, *text); registered) {
      ++count;
    } else {
      detail::warn("override '" + path.string() + "' inválido", "e", registered.error().display());
    }
  }
  return count;
}

std::string State::resolver_en(std::string_view locale, std::string_view key,
                               const platform::fluent::Args* args) {
  const std::string target = best_match(locale).value_or("es-PE");
  bool built = false;
  {
    std::shared_lock read(m_lock);
    built = m_bundles.contains(target);
  }
  if (!built) {
    std::unique_lock write(m_lock);
    if (!ensure_bundle(target))
      return std::string(key);
  }
  std::shared_lock read(m_lock);
  return lookup(target, key, args);
}

} // namespace solvu_localize
