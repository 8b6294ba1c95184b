#pragma once

// Building blocks of the strict record readers: a record is read from an object (unknown
// keys skipped, duplicates refused, absent keys settled in key order) or from an array of
// its fields in writer order; enums from their variant name. Errors carry the reader's
// position and the shared message vocabulary.

#include <array>
#include <bitset>
#include <cstddef>
#include <optional>
#include <span>
#include <string>
#include <string_view>

#include "platform/json/json.h"

namespace velmorin_core::json_record {

namespace json = platform::json;

// One field of a record: its key and whether an absent key fails the read.
struct Field {
  std::string_view key;
  bool required = true;
};

// The number of a field of a `float` type: any JSON number, stored as the nearest
// single-precision value. A value that is not finite in single precision (1e39, say) is
// refused naming the key, so no record read from a text ever holds one.
[[nodiscard]] json::Result<float> read_finite_f32(json::Reader& r, std::string_view key);

// Fills `out` from an array of exactly out.size() numbers.
[[nodiscard]] json::Result<void> read_f32_array(json::Reader& r, std::string_view key,
                                                std::span<float> out);

// Stores what `read()` gives in `field`, or passes its error on.
template <class T, class Read> [[nodiscard]] json::Result<void> into(T& field, Read&& read) {
  auto v = read();
  if (!v)
    return std::unexpected(v.error());
  field = std::move(*v);
  return {};
}

// A record that may be null: null reads as absent, anything else through `read(reader)`.
template <class T, class Read>
[[nodiscard]] json::Result<std::optional<T>> read_optional(json::Reader& r, Read&& read) {
  if (r.peek_null()) {
    if (auto ok = r.read_null(); !ok)
      return std::unexpected(ok.error());
    return std::optional<T>();
  }
  auto v = read(r);
  if (!v)
    return std::unexpected(v.error());
  return std::optional<T>(std::move(*v));
}

// Reads one value with `read(reader)` from `text`, which it must take whole.
template <class Read> [[nodiscard]] auto read_whole(std::string_view text, Read&& read) {
  json::Reader r(text);
  auto v = read(r);
  if (!v)
    return v;
  if (auto end = r.expect_end(); !end)
    return decltype(v)(std::unexpected(end.error()));
  return v;
}

// Reads a record whose fields are listed in writer order. `record` arrives holding the
// absent value of every optional field; `read_field(reader, record, index)` reads the value
// of field `index` into it. `expecting` names the record ("struct SimParams") and
// `length_text` its array length ("struct SimParams with 37 elements").
template <class Record, std::size_t N, class ReadField>
[[nodiscard]] json::Result<Record>
read_record(json::Reader& r, std::string_view expecting, std::string_view length_text,
            const std::array<Field, N>& fields, Record record, ReadField&& read_field) {
  auto kind = r.peek();
  if (!kind)
    return std::unexpected(kind.error());

  if (*kind == json::Kind::Object) {
    if (auto ok = r.begin_object(); !ok)
      return std::unexpected(ok.error());
    std::bitset<N> seen;
    while (true) {
      auto key = r.next_key();
      if (!key)
        return std::unexpected(key.error());
      if (!*key)
        break;
      std::size_t index = N;
      for (std::size_t i = 0; i < N; ++i) {
        if (fields[i].key == **key) {
          index = i;
          break;
        }
      }
      if (index == N) {
        if (auto ok = r.skip_value(); !ok)
          return std::unexpected(ok.error());
        continue;
      }
      if (seen[index]) {
        return std::unexpected(r.error(json::messages::duplicate_field(fields[index].key)));
      }
      seen[index] = true;
      if (auto ok = read_field(r, record, index); !ok)
        return std::unexpected(ok.error());
    }
    for (std::size_t i = 0; i < N; ++i) {
      if (!seen[i] && fields[i].required) {
        return std::unexpected(r.error(json::messages::missing_field(fields[i].key)));
      }
    }
    return record;
  }

  if (*kind == json::Kind::Array) {
    if (auto ok = r.begin_array(); !ok)
      return std::unexpected(ok.error());
    bool ended = false;
    for (std::size_t i = 0; i < N; ++i) {
      if (!ended) {
        auto more = r.has_next();
        if (!more)
          return std::unexpected(more.error());
        ended = !*more;
      }
      if (ended) {
        if (fields[i].required) {
          return std::unexpected(r.error(json::messages::invalid_length(i, length_text)));
        }
        continue;
      }
      if (auto ok = read_field(r, record, i); !ok)
        return std::unexpected(ok.error());
    }
    if (!ended) {
      if (auto ok = r.end_array(); !ok)
        return std::unexpected(ok.error());
    }
    return record;
  }

  return std::unexpected(r.invalid_type(expecting));
}

// Reads an enum without data: its variant name as a string, or {"Name": null}. Gives the
// variant's index in `names`.
[[nodiscard]] json::Result<std::size_t> read_unit_enum(json::Reader& r, std::string_view expecting,
                                                       std::span<const std::string_view> names);

// The index of `name` in `names`, or the unknown-variant error at the reader's position.
[[nodiscard]] json::Result<std::size_t> variant_index(json::Reader& r, std::string_view name,
                                                      std::span<const std::string_view> names);

// Opens a variant written as {"Name": value} and gives the index of its name in `names`,
// leaving the reader at the value; the caller closes it with end_variant_object().
[[nodiscard]] json::Result<std::size_t> begin_variant(json::Reader& r,
                                                      std::span<const std::string_view> names);

} // namespace velmorin_core::json_record
