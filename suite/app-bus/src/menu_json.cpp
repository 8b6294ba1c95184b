#include <nlohmann/json.hpp>

#include "app_bus/menu.h"

namespace app_bus {
namespace {

using nlohmann::json;

// Thrown inside this file only; every public reader catches it.
struct ShapeError {
  std::string message;
};

std::string kind_of(const json& value) {
  switch (value.type()) {
  case json::value_t::null:
    return "null";
  case json::value_t::boolean:
    return "boolean";
  case json::value_t::string:
    return "string";
  case json::value_t::array:
    return "sequence";
  case json::value_t::object:
    return "map";
  case json::value_t::number_integer:
  case json::value_t::number_unsigned:
    return "integer";
  case json::value_t::number_float:
    return "floating point";
  case json::value_t::binary:
  case json::value_t::discarded:
    return "value";
  }
  return "value";
}

[[noreturn]] void wrong_type(const json& value, std::string_view expected) {
  throw ShapeError{"invalid type: " + kind_of(value) + ", expected " + std::string(expected)};
}

const json& field(const json& object, const char* key) {
  auto found = object.find(key);
  if (found == object.end())
    throw ShapeError{std::string("missing field `") + key + "`"};
  return *found;
}

std::string text(const json& value) {
  if (!value.is_string())
    wrong_type(value, "a string");
  return value.get<std::string>();
}

std::optional<std::string> optional_text(const json& object, const char* key) {
  auto found = object.find(key);
  if (found == object.end() || found->is_null())
    return std::nullopt;
  return text(*found);
}

bool flag(const json& object, const char* key, bool absent) {
  auto found = object.find(key);
  if (found == object.end())
    return absent;
  if (!found->is_boolean())
    wrong_type(*found, "a boolean");
  return found->get<bool>();
}

const json& list(const json& value) {
  if (!value.is_array())
    wrong_type(value, "a sequence");
  return value;
}

MenuItem read_item(const json& value) {
  if (!value.is_object())
    wrong_type(value, "struct MenuItem");
  return MenuItem{
      .label = text(field(value, "label")),
      .action = text(field(value, "action")),
      .shortcut = optional_text(value, "shortcut"),
      .icon = optional_text(value, "icon"),
      .enabled = flag(value, "enabled", true),
      .separator_before = flag(value, "separator_before", false),
  };
}

Menu read_menu(const json& value) {
  if (!value.is_object())
    wrong_type(value, "struct Menu");
  Menu menu{.title = text(field(value, "title"))};
  for (const json& item : list(field(value, "items")))
    menu.items.push_back(read_item(item));
  return menu;
}

AppMenu read_app_menu(const json& value) {
  if (!value.is_object())
    wrong_type(value, "struct AppMenu");
  AppMenu bar;
  for (const json& menu : list(field(value, "menus")))
    bar.menus.push_back(read_menu(menu));
  return bar;
}

template <class Record, class Read>
std::expected<Record, MenuReadError> read(std::string_view source, Read read_record) {
  try {
    return read_record(json::parse(source));
  } catch (const ShapeError& error) {
    return std::unexpected(MenuReadError{error.message});
  } catch (const json::exception& error) {
    return std::unexpected(MenuReadError{error.what()});
  }
}

} // namespace

std::expected<MenuItem, MenuReadError> menu_item_from_json(std::string_view text) {
  return read<MenuItem>(text, read_item);
}

std::expected<Menu, MenuReadError> menu_from_json(std::string_view text) {
  return read<Menu>(text, read_menu);
}

std::expected<AppMenu, MenuReadError> app_menu_from_json(std::string_view text) {
  return read<AppMenu>(text, read_app_menu);
}

} // namespace app_bus
