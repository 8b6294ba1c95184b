/*
 * Reads and writes records through a table of FieldKey entries and a callback that handles field i
 * of the record behind untyped pointers. read_fields accepts a record as an object, with keys in
 * any order, unknown keys skipped, duplicates refused and required fields checked at the end.
 * Unless the array form is Refused, it also accepts an array that holds the values in field order.
 * Codecs for scalars, fixed-length float arrays and single characters are built on Reader. Enums
 * and variants are opened either from a bare name string or from a single-key object whose key is
 * the variant name.
 */
#include "platform/json/record.h"

#include <cmath>
#include <vector>

#include <platform/unicode/utf8.h>

namespace platform::json {

namespace {

std::string length_text(std::string_view name, std::size_t count) {
  // For example ("Point", 2) gives "struct Point with 2 elements".
  return "struct " + std::string(name) + " with " + std::to_string(count) +
         (count == 1 ? " element" : " elements");
}

Result<void> read_object(Reader& r, std::span<const FieldKey> keys, detail::ReadOne read_one,
                         const void* fields, void* record) {
  if (auto ok = r.begin_object(); !ok)
    return ok;
  // One flag per table entry, used both to refuse a repeated key and to find required fields that
  // never appeared.
  std::vector<bool> seen(keys.size(), false);
  while (true) {
    auto key = r.next_key();
    if (!key)
      return std::unexpected(key.error());
    if (!*key)
      break;
    std::size_t index = keys.size();
    // Linear search; if the table holds the same key twice, the first entry wins.
    for (std::size_t i = 0; i < keys.size(); ++i) {
      if (keys[i].key == **key) {
        index = i;
        break;
      }
    }
    // An unknown key is no error: its value is skipped.
    if (index == keys.size()) {
      if (auto ok = r.skip_value(); !ok)
        return ok;
      continue;
    }
    if (seen[index])
      return std::unexpected(r.error(messages::duplicate_field(keys[index].key)));
    seen[index] = true;
    if (auto ok = read_one(fields, index, r, record); !ok)
      return ok;
  }
  for (std::size_t i = 0; i < keys.size(); ++i) {
    // Optional fields that are absent keep whatever the record already held.
    if (!seen[i] && keys[i].presence == Presence::Required)
      return std::unexpected(r.error(messages::missing_field(keys[i].key)));
  }
  return {};
}

// The values in field order; optional fields may be left out at the end.
// Past the last field: the surplus elements are counted and reported at the first of them.
Result<void> refuse_surplus(Reader& r, std::size_t fields) {
  auto more = r.has_next();
  if (!more)
    return std::unexpected(more.error());
  if (!*more)
    return {};
  // The error is created before anything is skipped, so it points at the first surplus element;
  // only its message is filled in afterwards.
  Error e = r.error("");
  std::size_t total = fields;
  do {
    if (auto ok = r.skip_value(); !ok)
      return ok;
    // With 2 fields and "[1,2,3,4]" the count reaches 4, and the message reports length 4.
    ++total;
    more = r.has_next();
    if (!more)
      return std::unexpected(more.error());
  } while (*more);
  e.message = messages::invalid_length(total, "fewer elements in array");
  return std::unexpected(std::move(e));
}

Result<void> read_array(Reader& r, std::string_view name, std::span<const FieldKey> keys,
                        ArrayForm array_form, detail::ReadOne read_one, const void* fields,
                        void* record) {
  if (auto ok = r.begin_array(); !ok)
    return ok;
  bool ended = false;
  // Once the array has ended, the remaining fields are only checked for whether they are required.
  for (std::size_t i = 0; i < keys.size(); ++i) {
    if (!ended) {
      auto more = r.has_next();
      if (!more)
        return std::unexpected(more.error());
      ended = !*more;
    }
    if (ended) {
      if (keys[i].presence == Presence::Required) {
        // i is the number of elements read, so "[1]" for three required fields reports length 1.
        return std::unexpected(
            r.error(messages::invalid_length(i, length_text(name, keys.size()))));
      }
      continue;
    }
    if (auto ok = read_one(fields, i, r, record); !ok)
      return ok;
  }
  // has_next has already closed the array.
  if (ended)
    return {};
  if (array_form == ArrayForm::CountingSurplus)
    return refuse_surplus(r, keys.size());
  // Without counting, end_array reports an extra element as trailing characters or a trailing
  // comma.
  return r.end_array();
}

} // namespace

namespace detail {

Result<void> read_fields(Reader& r, std::string_view name, std::span<const FieldKey> keys,
                         ArrayForm array_form, ReadOne read_one, const void* fields, void* record) {
  auto kind = r.peek();
  if (!kind)
    return std::unexpected(kind.error());
  if (*kind == Kind::Object)
    return read_object(r, keys, read_one, fields, record);
  // With Refused, an array falls through to the invalid-type error below.
  if (*kind == Kind::Array && array_form != ArrayForm::Refused)
    return read_array(r, name, keys, array_form, read_one, fields, record);
  return std::unexpected(r.invalid_type("struct " + std::string(name)));
}

Result<void> begin_sequence(Reader& r) {
  auto kind = r.peek();
  if (!kind)
    return std::unexpected(kind.error());
  if (*kind != Kind::Array)
    return std::unexpected(r.invalid_type("a sequence"));
  return r.begin_array();
}

void write_fields(PrettyWriter& w, std::span<const FieldKey> keys, WriteOne write_one,
                  const void* fields, const void* record) {
  w.begin_object();
  // Every table entry is handed to write_one in table order; what it writes for each field is up
  // to the callback.
  for (std::size_t i = 0; i < keys.size(); ++i)
    write_one(fields, i, w, record);
  w.end_object();
}

Result<void> begin_map(Reader& r) {
  auto kind = r.peek();
  if (!kind)
    return std::unexpected(kind.error());
  if (*kind != Kind::Object)
    return std::unexpected(r.invalid_type("a map"));
  return r.begin_object();
}

} // namespace detail

// ---------------------------------------------------------------------------------------
// Codecs

Result<void> F32::read(Reader& r, float& out, std::string_view key) {
  auto kind = r.peek();
  if (!kind)
    return std::unexpected(kind.error());
  if (*kind != Kind::Number)
    return std::unexpected(r.invalid_type("f32"));
  auto n = r.read_number();
  if (!n)
    return std::unexpected(n.error());
  float v = 0;
  switch (n->kind) {
  case Number::Kind::PosInt:
    v = static_cast<float>(n->u);
    break;
  case Number::Kind::NegInt:
    v = static_cast<float>(n->i);
    break;
  case Number::Kind::Float:
    v = static_cast<float>(n->f);
    break;
  }
  // The float conversion is checked after it is made; a result that is not finite is refused, with
  // the key named in the message.
  if (!std::isfinite(v)) {
    return std::unexpected(r.error(messages::invalid_value(
        messages::describe(*n), "a finite f32 for `" + std::string(key) + "`")));
  }
  out = v;
  return {};
}

namespace {
template <class T> Result<void> store(Result<T> v, T& out) {
  if (!v)
    return std::unexpected(std::move(v.error()));
  out = std::move(*v);
  return {};
}
} // namespace

Result<void> F64::read(Reader& r, double& out, std::string_view) {
  return store(r.read_f64(), out);
}
Result<void> U8::read(Reader& r, std::uint8_t& out, std::string_view) {
  return store(r.read_u8(), out);
}
Result<void> U32::read(Reader& r, std::uint32_t& out, std::string_view) {
  return store(r.read_u32(), out);
}
Result<void> U64::read(Reader& r, std::uint64_t& out, std::string_view) {
  return store(r.read_u64(), out);
}
Result<void> Bool::read(Reader& r, bool& out, std::string_view) {
  return store(r.read_bool(), out);
}
Result<void> String::read(Reader& r, std::string& out, std::string_view) {
  return store(r.read_string(), out);
}

Result<void> read_f32s(Reader& r, std::span<float> out, std::string_view key) {
  // The same text describes both a wrong type and a wrong length.
  const std::string expected = "an array of length " + std::to_string(out.size());
  auto kind = r.peek();
  if (!kind)
    return std::unexpected(kind.error());
  if (*kind != Kind::Array)
    return std::unexpected(r.invalid_type(expected));
  if (auto ok = r.begin_array(); !ok)
    return ok;
  for (std::size_t i = 0; i < out.size(); ++i) {
    auto more = r.has_next();
    if (!more)
      return std::unexpected(more.error());
    // Too few elements: length 3 against "[1,2]" reports length 2.
    if (!*more)
      return std::unexpected(r.error(messages::invalid_length(i, expected)));
    if (auto ok = F32::read(r, out[i], key); !ok)
      return ok;
  }
  // Too many elements are left for end_array to refuse.
  return r.end_array();
}

void write_f32s(PrettyWriter& w, std::span<const float> values) {
  w.begin_array();
  for (const float v : values)
    w.f32(v);
  w.end_array();
}

Result<void> Char::read(Reader& r, char32_t& out, std::string_view) {
  auto kind = r.peek();
  if (!kind)
    return std::unexpected(kind.error());
  if (*kind != Kind::String)
    return std::unexpected(r.invalid_type("a character"));
  auto s = r.read_string();
  if (!s)
    return std::unexpected(s.error());
  // The empty string is not passed to decode.
  const unicode::Decoded d = s->empty() ? unicode::Decoded{} : unicode::decode(*s, 0);
  // The string must be exactly one character: "ab" decodes with length 1 against size 2 and is
  // refused.
  if (d.length == 0 || d.length != s->size()) {
    return std::unexpected(
        r.error(messages::invalid_value(messages::describe_string(*s), "a character")));
  }
  out = d.code_point;
  return {};
}

void Char::write(PrettyWriter& w, char32_t v) {
  std::string s;
  unicode::append_utf8(s, v);
  w.string(s);
}

// ---------------------------------------------------------------------------------------
// Enums and variants

Result<std::size_t> variant_index(Reader& r, std::string_view name,
                                  std::span<const std::string_view> names) {
  for (std::size_t i = 0; i < names.size(); ++i) {
    if (names[i] == name)
      return i;
  }
  return std::unexpected(r.error(messages::unknown_variant(name, names)));
}

Result<std::size_t> begin_variant(Reader& r, std::span<const std::string_view> names) {
  if (auto ok = r.begin_object(); !ok)
    return std::unexpected(ok.error());
  auto key = r.next_key();
  if (!key)
    return std::unexpected(key.error());
  // An empty object such as {} names no variant.
  if (!*key)
    return std::unexpected(r.error("expected value"));
  return variant_index(r, **key, names);
}

namespace detail {

// Only unit variants may appear as a bare string. In object form the reader is left inside the
// object at the variant's value, and a unit variant's null is read here, so the caller reads any
// other payload and then closes the object.
Result<TaggedOpening> open_tagged_variant(Reader& r, std::string_view expecting,
                                          std::span<const std::string_view> names,
                                          std::span<const VariantShape> shapes) {
  auto kind = r.peek();
  if (!kind)
    return std::unexpected(kind.error());
  if (*kind == Kind::String) {
    auto name = r.read_string();
    if (!name)
      return std::unexpected(name.error());
    auto index = variant_index(r, *name, names);
    if (!index)
      return std::unexpected(index.error());
    // shapes is indexed with the position of the name in names.
    switch (shapes[*index]) {
    case VariantShape::Unit:
      return TaggedOpening{*index, TaggedForm::Name};
    case VariantShape::Newtype:
      return std::unexpected(r.error(messages::invalid_type("unit variant", "newtype variant")));
    case VariantShape::Struct:
      return std::unexpected(r.error(messages::invalid_type("unit variant", "struct variant")));
    }
  }
  if (*kind != Kind::Object)
    return std::unexpected(r.invalid_type(expecting));
  auto index = begin_variant(r, names);
  if (!index)
    return std::unexpected(index.error());
  if (shapes[*index] == VariantShape::Unit) {
    // A unit variant in object form must carry null, as in {"A":null}.
    if (auto ok = r.read_null(); !ok)
      return std::unexpected(ok.error());
  }
  return TaggedOpening{*index, TaggedForm::Object};
}

} // namespace detail

Result<std::size_t> read_unit_enum(Reader& r, std::string_view expecting,
                                   std::span<const std::string_view> names) {
  // Every variant is marked as a unit, so both {"A":null} and "A" are accepted.
  const std::vector<VariantShape> units(names.size(), VariantShape::Unit);
  auto opening = detail::open_tagged_variant(r, expecting, names, units);
  if (!opening)
    return std::unexpected(opening.error());
  // Object form leaves the object open after the null; it is closed here.
  if (opening->form == detail::TaggedForm::Object)
    if (auto ok = r.end_variant_object(); !ok)
      return std::unexpected(ok.error());
  return opening->index;
}

} // namespace platform::json
