/*
 * Parses JSON text into MenuItem, Menu and AppMenu values. Each record descriptor maps struct
 * members to named JSON keys, and the outer descriptors nest the inner ones: an AppMenu's menus
 * are read with kMenu, and each menu's items with kMenuItem. The three public functions pass their
 * per-record reader to one shared template. It runs that reader over the whole text and turns any
 * reader error into a MenuReadError that carries the error's message.
 */
#include <platform/json/record.h>

#include "app_bus/menu.h"

namespace app_bus {
namespace {

namespace json = platform::json;

constexpr json::Presence kOptional = json::Presence::Optional;
using Text = json::String;
using MaybeText = json::Nullable<json::String>;

// Only the object form: a menu travels with one named key per field.
constexpr auto kMenuItem = json::record<MenuItem>(
    "MenuItem",
    {json::field<&MenuItem::label, Text>("label"), json::field<&MenuItem::action, Text>("action"),
     json::field<&MenuItem::shortcut, MaybeText>("shortcut", kOptional),
     json::field<&MenuItem::icon, MaybeText>("icon", kOptional),
     json::field<&MenuItem::enabled, json::Bool>("enabled", kOptional),
     json::field<&MenuItem::separator_before, json::Bool>("separator_before", kOptional)},
    json::ArrayForm::Refused);

json::Result<MenuItem> read_item(json::Reader& r) {
  return json::read_record(r, kMenuItem, MenuItem{});
}

// Unlike four of the item fields, neither key here is marked optional; each element of items is
// read with the full kMenuItem descriptor.
constexpr auto kMenu =
    json::record<Menu>("Menu",
                       {json::field<&Menu::title, Text>("title"),
                        json::field<&Menu::items, json::List<json::Nested<kMenuItem>>>("items")},
                       json::ArrayForm::Refused);

json::Result<Menu> read_menu(json::Reader& r) {
  return json::read_record(r, kMenu, Menu{});
}

constexpr auto kAppMenu = json::record<AppMenu>(
    "AppMenu", {json::field<&AppMenu::menus, json::List<json::Nested<kMenu>>>("menus")},
    json::ArrayForm::Refused);

json::Result<AppMenu> read_app_menu(json::Reader& r) {
  return json::read_record(r, kAppMenu, AppMenu{});
}

// Record is the value type of the reader's Result, for example MenuItem for read_item, so this one
// template serves all three public readers. The json error is turned into its text here, so
// callers only ever see MenuReadError.
template <class Read> auto read(std::string_view text, Read read_record) {
  using Record = typename decltype(read_record(std::declval<json::Reader&>()))::value_type;
  auto record = json::read_whole(text, read_record);
  if (!record)
    return std::expected<Record, MenuReadError>(
        std::unexpected(MenuReadError{record.error().to_string()}));
  return std::expected<Record, MenuReadError>(std::move(*record));
}

} // namespace

std::expected<MenuItem, MenuReadError> menu_item_from_json(std::string_view text) {
  return read(text, read_item);
}

std::expected<Menu, MenuReadError> menu_from_json(std::string_view text) {
  return read(text, read_menu);
}

std::expected<AppMenu, MenuReadError> app_menu_from_json(std::string_view text) {
  return read(text, read_app_menu);
}

} // namespace app_bus
