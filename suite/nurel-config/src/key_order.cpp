/*
 * Sorts the keys of every object in a JSON tree, at every depth, so written trees and parsed files
 * share one byte-ordered key order.
 */
#include "key_order.h"

#include <algorithm>

namespace nurel_config::detail {

namespace json = platform::json;

void sort_keys(json::Value& v) {
  if (json::Object* o = v.as_object()) {
    std::stable_sort(o->begin(), o->end(), [](const json::Member& a, const json::Member& b) {
      return a.first < b.first;
    });
    for (auto& m : *o)
      sort_keys(m.second);
  } else if (json::Array* a = v.as_array()) {
    for (auto& item : *a)
      sort_keys(item);
  }
}

} // namespace nurel_config::detail
