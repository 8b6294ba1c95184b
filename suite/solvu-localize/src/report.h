#pragma once
// Warning events of this library and the joining of error lists into one field value.

#include <platform/log/log.h>

#include <string>
#include <string_view>
#include <vector>

namespace solvu_localize::detail {

inline constexpr std::string_view kLogTarget = "solvu-localize";

// The display texts of an error list, joined by "; ".
template <typename Error> std::string join_errors(const std::vector<Error>& errors) {
  std::string out;
  for (const Error& e : errors) {
    if (!out.empty())
      out += "; ";
    out += e.display();
  }
  return out;
}

inline void warn(const std::string& message, std::string field, std::string value) {
  platform::log::warn(kLogTarget, message, {{std::move(field), std::move(value)}});
}

} // namespace solvu_localize::detail
