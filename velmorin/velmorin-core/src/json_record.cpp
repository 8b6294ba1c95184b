/*
 * Reads typed values from a platform json::Reader and turns each failure into the reader's own
 * error: finite floats, fixed-length float arrays, and enum variants. A variant may be a bare name
 * string or a one-key object whose value is null. Each reader peeks at the kind first, so a wrong
 * kind gives an invalid-type error before anything is consumed. The variant readers share
 * variant_index, which maps a name to its position in the caller's list of names.
 */
#include "velmorin_core/json_record.h"

#include <cmath>

namespace velmorin_core::json_record {

json::Result<float> read_finite_f32(json::Reader& r, std::string_view key) {
  auto kind = r.peek();
  if (!kind)
    return std::unexpected(kind.error());
  if (*kind != json::Kind::Number)
    return std::unexpected(r.invalid_type("f32"));
  auto n = r.read_number();
  if (!n)
    return std::unexpected(n.error());
  float v = 0;
  // Integers are accepted too and converted to float, so a large integer may round; it is rejected
  // only if the result is not finite.
  switch (n->kind) {
  case json::Number::Kind::PosInt:
    v = static_cast<float>(n->u);
    break;
  case json::Number::Kind::NegInt:
    v = static_cast<float>(n->i);
    break;
  case json::Number::Kind::Float:
    v = static_cast<float>(n->f);
    break;
  }
  // A number such as 1e39 narrows to infinity here and is rejected, with the key named in the
  // message.
  if (!std::isfinite(v)) {
    return std::unexpected(r.error(json::messages::invalid_value(
        json::messages::describe(*n), "a finite f32 for `" + std::string(key) + "`")));
  }
  return v;
}

json::Result<void> read_f32_array(json::Reader& r, std::string_view key, std::span<float> out) {
  auto kind = r.peek();
  if (!kind)
    return std::unexpected(kind.error());
  if (*kind != json::Kind::Array) {
    return std::unexpected(r.invalid_type("an array of length " + std::to_string(out.size())));
  }
  if (auto ok = r.begin_array(); !ok)
    return ok;
  // Reads exactly out.size() elements. A shorter array reports the index at which it ran out, and
  // anything after the last expected element is left to end_array.
  for (std::size_t i = 0; i < out.size(); ++i) {
    auto more = r.has_next();
    if (!more)
      return std::unexpected(more.error());
    if (!*more) {
      return std::unexpected(r.error(
          json::messages::invalid_length(i, "an array of length " + std::to_string(out.size()))));
    }
    auto v = read_finite_f32(r, key);
    if (!v)
      return std::unexpected(v.error());
    out[i] = *v;
  }
  return r.end_array();
}

json::Result<std::size_t> variant_index(json::Reader& r, std::string_view name,
                                        std::span<const std::string_view> names) {
  for (std::size_t i = 0; i < names.size(); ++i) {
    if (names[i] == name)
      return i;
  }
  return std::unexpected(r.error(json::messages::unknown_variant(name, names)));
}

json::Result<std::size_t> begin_variant(json::Reader& r, std::span<const std::string_view> names) {
  if (auto ok = r.begin_object(); !ok)
    return std::unexpected(ok.error());
  auto key = r.next_key();
  if (!key)
    return std::unexpected(key.error());
  // An empty key optional means the object has no key, so an empty object is rejected rather than
  // mapped to a variant.
  if (!*key)
    return std::unexpected(r.error("expected value"));
  return variant_index(r, **key, names);
}

json::Result<std::size_t> read_unit_enum(json::Reader& r, std::string_view expecting,
                                         std::span<const std::string_view> names) {
  auto kind = r.peek();
  if (!kind)
    return std::unexpected(kind.error());
  if (*kind == json::Kind::String) {
    auto name = r.read_string();
    if (!name)
      return std::unexpected(name.error());
    return variant_index(r, *name, names);
  }
  if (*kind == json::Kind::Object) {
    auto index = begin_variant(r, names);
    if (!index)
      return index;
    // In the object form the variant's value must be null, as in {"Nearest": null}, and the object
    // must close after that one key.
    if (auto ok = r.read_null(); !ok)
      return std::unexpected(ok.error());
    if (auto ok = r.end_variant_object(); !ok)
      return std::unexpected(ok.error());
    return index;
  }
  return std::unexpected(r.invalid_type(expecting));
}

} // namespace velmorin_core::json_record
