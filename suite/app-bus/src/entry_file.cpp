/*
 * Reads and writes an application's TOML entry file. read_entry_file parses the text with toml++,
 * and read_document and read_launch then pull out the listed keys. string_at and strings_at throw
 * WrongType for a key of the wrong kind, so one bad key refuses the whole file, and kind_of picks
 * the launch kind. entry_to_toml writes the reverse, laying out keys in a fixed order and using
 * toml++ only to format each value.
 */
#include <toml++/toml.h>

#include <sstream>

#include "app_bus/entry.h"
#include "entry_file.h"
#include "text.h"

namespace app_bus {
namespace {

// A listed key held a value of another type: the whole file is invalid.
struct WrongType {};

// A missing key gives nothing; a present key that is not a string throws.
std::optional<std::string> string_at(const toml::table& table, std::string_view key) {
  const toml::node* node = table.get(key);
  if (node == nullptr)
    return std::nullopt;
  const auto* value = node->as_string();
  if (value == nullptr)
    throw WrongType{};
  return value->get();
}

// A missing key gives an empty list. A value that is not an array, or any element that is not a
// string, throws.
std::vector<std::string> strings_at(const toml::table& table, std::string_view key) {
  const toml::node* node = table.get(key);
  if (node == nullptr)
    return {};
  const toml::array* array = node->as_array();
  if (array == nullptr)
    throw WrongType{};
  std::vector<std::string> out;
  out.reserve(array->size());
  for (const toml::node& element : *array) {
    const auto* value = element.as_string();
    if (value == nullptr)
      throw WrongType{};
    out.push_back(value->get());
  }
  return out;
}

// The launch table's fields, each read (and type-checked) whatever kind wins.
struct LaunchFile {
  std::optional<std::string> exec;
  std::vector<std::string> args;
  std::optional<std::string> action;
  std::optional<std::string> wasm;
  std::optional<std::string> grant;
};

LaunchFile read_launch(const toml::table& table) {
  return LaunchFile{
      .exec = string_at(table, "exec"),
      .args = strings_at(table, "args"),
      .action = string_at(table, "action"),
      .wasm = string_at(table, "wasm"),
      .grant = string_at(table, "grant"),
  };
}

// The priority is exec, then action, then wasm, so a table with both exec and wasm launches by
// exec. args only go with exec and grant only with wasm; with none of the three keys there is no
// entry.
std::optional<Launch> kind_of(LaunchFile file) {
  if (file.exec)
    return Exec{.exec = std::move(*file.exec), .args = std::move(file.args)};
  if (file.action)
    return Action{.action = std::move(*file.action)};
  if (file.wasm)
    return Wasm{.hash = std::move(*file.wasm), .grant = std::move(file.grant)};
  return std::nullopt;
}

std::optional<AppEntry> read_document(const toml::table& doc) {
  std::optional<std::string> id = string_at(doc, "id");
  std::optional<std::string> label = string_at(doc, "label");
  std::optional<std::string> icon = string_at(doc, "icon");
  std::optional<std::string> category = string_at(doc, "category");
  std::vector<std::string> handles = strings_at(doc, "handles");
  // All top-level keys are read before the required ones are checked, so a wrongly typed icon
  // refuses the file even when id is missing.
  const toml::node* launch_node = doc.get("launch");
  if (launch_node != nullptr && !launch_node->is_table())
    throw WrongType{};
  // A missing id, label or launch table is valid TOML but gives no entry.
  if (!id || !label || launch_node == nullptr)
    return std::nullopt;
  std::optional<Launch> launch = kind_of(read_launch(*launch_node->as_table()));
  if (!launch)
    return std::nullopt;
  return AppEntry{
      .id = std::move(*id),
      .label = std::move(*label),
      .icon = std::move(icon),
      .category = std::move(category),
      .handles = std::move(handles),
      .launch = std::move(*launch),
  };
}

// Basic strings only, so every value reads the same in any TOML reader.
constexpr auto string_format = toml::format_flags::allow_unicode_strings;

// Formats one string as a TOML value, quotes and escapes included.
std::string toml_string(const std::string& value) {
  std::ostringstream out;
  out << toml::toml_formatter{toml::value<std::string>(value), string_format};
  return out.str();
}

std::string toml_strings(const std::vector<std::string>& values) {
  // Example: {"a", "b"} gives ["a", "b"], and an empty list gives [].
  std::string out = "[";
  for (std::size_t i = 0; i < values.size(); ++i) {
    if (i > 0)
      out += ", ";
    out += toml_string(values[i]);
  }
  return out + "]";
}

bool all_utf8(const AppEntry& entry) {
  auto ok = [](const std::string& s) { return text::valid_utf8(s); };
  auto ok_all = [&](const std::vector<std::string>& v) {
    for (const auto& s : v) {
      if (!ok(s))
        return false;
    }
    return true;
  };
  auto ok_opt = [&](const std::optional<std::string>& s) { return !s || ok(*s); };
  // Checks the text of whichever launch kind the entry holds.
  const bool launch_ok = std::visit(
      [&](const auto& kind) {
        using Kind = std::decay_t<decltype(kind)>;
        if constexpr (std::is_same_v<Kind, Exec>)
          return ok(kind.exec) && ok_all(kind.args);
        if constexpr (std::is_same_v<Kind, Action>)
          return ok(kind.action);
        if constexpr (std::is_same_v<Kind, Wasm>)
          return ok(kind.hash) && ok_opt(kind.grant);
      },
      entry.launch);
  return ok(entry.id) && ok(entry.label) && ok_opt(entry.icon) && ok_opt(entry.category) &&
         ok_all(entry.handles) && launch_ok;
}

} // namespace

std::expected<AppEntry, std::string> read_entry_file(std::string_view source) {
  try {
    const toml::table doc = toml::parse(source);
    if (auto entry = read_document(doc))
      return std::move(*entry);
    // Valid TOML that declares no entry and a wrongly typed key both give an empty reason.
    return std::unexpected(std::string());
  } catch (const toml::parse_error& e) {
    std::ostringstream where;
    where << e.description() << " at line " << e.source().begin.line << " column "
          << e.source().begin.column;
    return std::unexpected(where.str());
  } catch (const WrongType&) {
    return std::unexpected(std::string());
  }
}

std::optional<AppEntry> parse_entry(std::string_view source) {
  auto entry = read_entry_file(source);
  if (!entry)
    return std::nullopt;
  return std::move(*entry);
}

std::expected<std::string, TomlWriteError> entry_to_toml(const AppEntry& entry) {
  // Checked before anything is written, so invalid UTF-8 is the only failure and no partial text
  // is returned.
  if (!all_utf8(entry))
    return std::unexpected(TomlWriteError{"text is not valid UTF-8"});
  // toml++ writes table keys sorted; the file form has its own order, so lines are laid out
  // here and only the values go through the library.
  std::string out;
  auto line = [&](std::string_view key, const std::string& value) {
    out.append(key).append(" = ").append(value).append("\n");
  };
  line("id", toml_string(entry.id));
  line("label", toml_string(entry.label));
  if (entry.icon)
    line("icon", toml_string(*entry.icon));
  if (entry.category)
    line("category", toml_string(*entry.category));
  // handles is written every time, as [] when empty; icon and category only when present.
  line("handles", toml_strings(entry.handles));
  out += "\n[launch]\n";
  if (const auto* exec = std::get_if<Exec>(&entry.launch)) {
    line("exec", toml_string(exec->exec));
    line("args", toml_strings(exec->args));
  } else if (const auto* action = std::get_if<Action>(&entry.launch)) {
    // Action and wasm entries also get an empty args. Reading the file back ignores it, since
    // kind_of uses args only with exec.
    line("args", toml_strings({}));
    line("action", toml_string(action->action));
  } else if (const auto* wasm = std::get_if<Wasm>(&entry.launch)) {
    line("args", toml_strings({}));
    line("wasm", toml_string(wasm->hash));
    if (wasm->grant)
      line("grant", toml_string(*wasm->grant));
  }
  return out;
}

} // namespace app_bus
