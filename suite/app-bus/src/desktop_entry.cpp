/*
 * Turns the text of a freedesktop .desktop file into an AppEntry, or refuses it. read_main_group
 * collects the keys of the [Desktop Entry] group only. parse_desktop_entry then drops hidden,
 * non-application or incomplete entries, and clean_exec splits Exec into a program and its
 * arguments with the standalone field codes removed. categoria_primaria maps the Categories list
 * onto one suite category name, and handles_mime tells whether an entry declares a MIME type,
 * either exactly or through a prefix ending in '/'.
 */
#include <array>
#include <utility>

#include "app_bus/discovery.h"
#include "text.h"

namespace app_bus {
namespace {

// Row order is the priority: the first row that matches any piece decides.
constexpr std::array<std::pair<std::string_view, std::string_view>, 13> category_table{{
    {"AudioVideo", "Multimedia"},
    {"Audio", "Multimedia"},
    {"Video", "Multimedia"},
    {"Development", "Desarrollo"},
    {"Education", "Educación"},
    {"Game", "Juegos"},
    {"Graphics", "Gráficos"},
    {"Network", "Internet"},
    {"Office", "Oficina"},
    {"Science", "Ciencia"},
    {"Settings", "Configuración"},
    {"System", "Sistema"},
    {"Utility", "Accesorios"},
}};

// Splits on the separator and drops empty pieces, so a trailing ';' as in "Audio;Video;" adds
// nothing.
std::vector<std::string> non_empty_pieces(std::string_view value, char separator) {
  std::vector<std::string> out;
  for (std::string_view piece : text::split(value, separator)) {
    if (!piece.empty())
      out.emplace_back(piece);
  }
  return out;
}

// "%%" as "%", except where a "%f" or "%u" would then appear: there it stays escaped, so
// the launcher reads a literal percent sign and not a place for the target.
std::string unescape_percent(std::string_view token) {
  std::string out;
  for (std::size_t i = 0; i < token.size(); ++i) {
    out += token[i];
    if (token.substr(i, 2) != "%%")
      continue;
    // Skips the second '%' of the pair. Example: "%%x" gives "%x", but "%%f" gives "%%f", which
    // the launcher then reads as a literal "%f".
    ++i;
    const char after = i + 1 < token.size() ? token[i + 1] : '\0';
    if (after == 'f' || after == 'u')
      out += '%';
  }
  return out;
}

// Drops the standalone field codes (%f, %U, …) and unescapes "%%"; codes inside longer
// tokens stay for the launcher to fill.
std::vector<std::string> clean_exec(std::string_view exec) {
  std::vector<std::string> tokens;
  for (std::string& token : text::split_whitespace(exec)) {
    // Any two-character token starting with '%' is dropped, such as "%U", "%i" or "%k"; "%%" alone
    // is kept and becomes "%".
    const bool field_code = token != "%%" && token.starts_with('%') && text::char_count(token) == 2;
    if (!field_code)
      tokens.push_back(unescape_percent(token));
  }
  return tokens;
}

struct MainGroup {
  std::optional<std::string> name;
  std::optional<std::string> exec;
  std::optional<std::string> type;
  std::optional<std::string> icon;
  std::optional<std::string> categories;
  std::vector<std::string> mime_types;
  bool hidden = false;
  bool no_display = false;
};

MainGroup read_main_group(std::string_view content) {
  MainGroup group;
  bool in_main = false;
  for (std::string_view raw : text::split(content, '\n')) {
    // Lines are split on '\n' only; the trailing '\r' is stripped so that CRLF files read the
    // same.
    if (raw.ends_with('\r'))
      raw.remove_suffix(1);
    const std::string_view line = text::trim(raw);
    if (line.empty())
      continue;
    if (line.starts_with('[')) {
      // Any other header ends the main group; a later [Desktop Entry] header starts it again and
      // keeps adding keys.
      in_main = line == "[Desktop Entry]";
      continue;
    }
    if (!in_main || line.starts_with('#'))
      continue;
    const std::size_t eq = line.find('=');
    if (eq == std::string_view::npos)
      continue;
    const std::string_view key = text::trim(line.substr(0, eq));
    const std::string value(text::trim(line.substr(eq + 1)));
    // Only the first Name counts, while every other key takes its last value. Localised keys such
    // as Name[es] are different keys and are ignored.
    if (key == "Name") {
      if (!group.name)
        group.name = value;
    } else if (key == "Exec") {
      group.exec = value;
    } else if (key == "Type") {
      group.type = value;
    } else if (key == "Icon") {
      group.icon = value;
    } else if (key == "Categories") {
      group.categories = value;
    } else if (key == "MimeType") {
      group.mime_types = non_empty_pieces(value, ';');
    } else if (key == "Hidden") {
      // Only the exact text "true" sets the flag; "True" or "1" leave it false.
      group.hidden = value == "true";
    } else if (key == "NoDisplay") {
      group.no_display = value == "true";
    }
  }
  return group;
}

} // namespace

std::optional<AppEntry> parse_desktop_entry(std::string_view id, std::string_view content) {
  MainGroup group = read_main_group(content);
  if (group.no_display || group.hidden)
    return std::nullopt;
  // An absent Type compares unequal to "Application", so the entry is refused.
  if (group.type != "Application" || !group.name || !group.exec)
    return std::nullopt;
  std::vector<std::string> tokens = clean_exec(*group.exec);
  // An Exec made only of field codes, such as "%U", leaves no program to run.
  if (tokens.empty() || group.name->empty())
    return std::nullopt;
  Exec launch{.exec = std::move(tokens.front())};
  launch.args.assign(std::make_move_iterator(tokens.begin() + 1),
                     std::make_move_iterator(tokens.end()));
  return AppEntry{
      .id = std::string(id),
      .label = std::move(*group.name),
      .icon = std::move(group.icon),
      .category = categoria_primaria(group.categories.value_or("")),
      .handles = std::move(group.mime_types),
      .launch = std::move(launch),
  };
}

std::string categoria_primaria(std::string_view categories) {
  const std::vector<std::string> pieces = non_empty_pieces(categories, ';');
  // The outer loop runs over the table, so table order beats the file's order:
  // "Utility;Development" gives "Desarrollo". Matching ignores ASCII case, and no match or an
  // empty list gives "Otros".
  for (const auto& [freedesktop, suite] : category_table) {
    for (const std::string& piece : pieces) {
      if (text::equals_ascii_nocase(piece, freedesktop))
        return std::string(suite);
    }
  }
  return "Otros";
}

bool handles_mime(const AppEntry& entry, std::string_view mime) {
  for (const std::string& handle : entry.handles) {
    if (handle == mime)
      return true;
    // A handle ending in '/' covers a whole family: "image/" matches "image/png".
    if (!handle.empty() && handle.ends_with('/') && mime.starts_with(handle))
      return true;
  }
  return false;
}

} // namespace app_bus
