/*
 * Maps palette key text, after trimming surrounding white space, to a Theme colour member through
 * tavok_theme::slot_names(); slot reads that member and set_slot writes it.
 */
#include "nurel_config_tavok/nurel_config_tavok.h"

#include <platform/unicode/utf8.h>

namespace nurel_config_tavok {
namespace {

Color Theme::*member_of(std::string_view key) {
  const std::string_view k = platform::unicode::trim_white_space(key);
  for (const auto& slot : tavok_theme::slot_names()) {
    if (slot.key == k)
      return slot.member;
  }
  // nullptr means no slot matches, and both callers test it before using the member.
  return nullptr;
}

} // namespace

std::optional<Color> slot(const Theme& theme, std::string_view key) {
  if (auto member = member_of(key))
    return theme.*member;
  return std::nullopt;
}

bool set_slot(Theme& theme, std::string_view key, const Color& color) {
  auto member = member_of(key);
  if (!member)
    return false;
  theme.*member = color;
  return true;
}

} // namespace nurel_config_tavok
