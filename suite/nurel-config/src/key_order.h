#pragma once
// The order of keys in the configuration's file form.

#include <platform/json/json.h>

namespace nurel_config::detail {

// Sorts the keys of every object in `v`, at every level, in byte order; a repeated key keeps
// its place among its namesakes.
void sort_keys(platform::json::Value& v);

} // namespace nurel_config::detail
