#pragma once
// The record mapper: each field of a record declared once, in writer order, with its key,
// whether it must be present, and how its value is read and written. One table serves the
// reader (an object with unknown keys skipped, repeated keys refused and absent required
// keys reported; or an array of the values in field order), the writer (every key, in
// order) and, for records merged and compared as trees, their tree form (`record_tree`).
//
//   constexpr auto kWeights = json::record<Weights>(
//       "Weights", {json::field<&Weights::mass, json::F32>("mass"),
//                   json::field<&Weights::count, json::U32>("count", json::Presence::Optional)});
//   auto weights = json::read_record(reader, kWeights, Weights{}); // Weights{}: absent values
//   json::write_record(writer, kWeights, *weights);
//
// Errors carry the reader's position and the shared vocabulary: "missing field `mass`",
// "duplicate field `mass`", "invalid length 1, expected struct Weights with 2 elements",
// "invalid type: string \"x\", expected struct Weights".

#include <array>
#include <cstddef>
#include <cstdint>
#include <map>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "platform/json/json.h"

namespace platform::json {

enum class Presence { Required, Optional };

struct FieldKey {
  std::string_view key;
  Presence presence = Presence::Required;
};

template <class R> struct Field {
  FieldKey name;
  // Reads the field's value into the record; `key` is the field's key, for messages.
  Result<void> (*read)(Reader&, R&, std::string_view key) = nullptr;
  void (*write)(PrettyWriter&, const R&) = nullptr;
  // When set, the writer leaves the field out where this gives false (an empty list, say).
  bool (*written)(const R&) = nullptr;
  // The value as a tree, for records that are merged and compared as trees; null when the
  // codec has no tree form.
  Value (*tree)(const R&) = nullptr;
};

// Whether an array of the values in field order is read as the record too, and how
// elements past the last field are refused: "trailing characters" at the first of them, or
// (CountingSurplus) "invalid length N, expected fewer elements in array" with N the count.
enum class ArrayForm { Accepted, CountingSurplus, Refused };

template <class R, std::size_t N> struct Record {
  std::string_view name; // "Weights": the record is "struct Weights" in messages
  std::array<Field<R>, N> fields;
  std::array<FieldKey, N> keys; // the fields' names, for the shared reader
  ArrayForm array_form = ArrayForm::Accepted;
};

template <class R, std::size_t N>
constexpr Record<R, N> record(std::string_view name, const std::array<Field<R>, N>& fields,
                              ArrayForm array_form = ArrayForm::Accepted) {
  Record<R, N> out{name, fields, {}, array_form};
  for (std::size_t i = 0; i < N; ++i)
    out.keys[i] = fields[i].name;
  return out;
}

template <class R, std::size_t N>
constexpr Record<R, N> record(std::string_view name, const Field<R> (&fields)[N],
                              ArrayForm array_form = ArrayForm::Accepted) {
  std::array<Field<R>, N> all{};
  for (std::size_t i = 0; i < N; ++i)
    all[i] = fields[i];
  return record(name, all, array_form);
}

namespace detail {
template <class M> struct MemberOf;
template <class C, class T> struct MemberOf<T C::*> {
  using Class = C;
  using Type = T;
};

using ReadOne = Result<void> (*)(const void* fields, std::size_t index, Reader& r, void* record);

// The shared body of read_record: the object and array forms over a type-erased table.
[[nodiscard]] Result<void> read_fields(Reader& r, std::string_view name,
                                       std::span<const FieldKey> keys, ArrayForm array_form,
                                       ReadOne read_one, const void* fields, void* record);
// Opens a sequence, or the invalid-type error expecting "a sequence".
[[nodiscard]] Result<void> begin_sequence(Reader& r);
// Opens an object, or the invalid-type error expecting "a map".
[[nodiscard]] Result<void> begin_map(Reader& r);
// Writes field `index` and gives true, or gives false when the field is left out.
using WriteOne = bool (*)(const void* fields, std::size_t index, PrettyWriter& w,
                          const void* record);
void write_fields(PrettyWriter& w, std::span<const FieldKey> keys, WriteOne write_one,
                  const void* fields, const void* record);
} // namespace detail

template <auto Member> using RecordOf = typename detail::MemberOf<decltype(Member)>::Class;

// A field stored in `Member`, read and written by `Codec` (a type with
// `static Result<void> read(Reader&, T&, std::string_view key)` and
// `static void write(PrettyWriter&, const T&)`).
template <auto Member, class Codec>
constexpr Field<RecordOf<Member>> field(std::string_view key,
                                        Presence presence = Presence::Required) {
  using R = RecordOf<Member>;
  Field<R> f{
      {key, presence},
      [](Reader& r, R& record, std::string_view k) { return Codec::read(r, record.*Member, k); },
      [](PrettyWriter& w, const R& record) { Codec::write(w, record.*Member); }};
  if constexpr (requires(const R& record) { Codec::tree(record.*Member); })
    f.tree = [](const R& record) { return Value(Codec::tree(record.*Member)); };
  return f;
}

// A field written only when it holds something: a non-empty container, an engaged optional.
template <auto Member, class Codec>
constexpr Field<RecordOf<Member>> field_when_set(std::string_view key,
                                                 Presence presence = Presence::Optional) {
  using R = RecordOf<Member>;
  Field<R> f = field<Member, Codec>(key, presence);
  f.written = [](const R& record) {
    const auto& value = record.*Member;
    if constexpr (requires { value.empty(); }) {
      return !value.empty();
    } else {
      return value.has_value();
    }
  };
  return f;
}

// Reads a record starting from `absent`, which holds the value of every optional field that
// the text leaves out.
template <class R, std::size_t N>
[[nodiscard]] Result<R> read_record(Reader& r, const Record<R, N>& table, R absent) {
  const auto read_one = [](const void* fields, std::size_t i, Reader& reader,
                           void* out) -> Result<void> {
    const Field<R>& f = (*static_cast<const std::array<Field<R>, N>*>(fields))[i];
    return f.read(reader, *static_cast<R*>(out), f.name.key);
  };
  if (auto ok = detail::read_fields(r, table.name, table.keys, table.array_form, read_one,
                                    &table.fields, &absent);
      !ok) {
    return std::unexpected(std::move(ok.error()));
  }
  return absent;
}

// Writes the fields in table order as one object (each, unless its `written` says no).
template <class R, std::size_t N>
void write_record(PrettyWriter& w, const Record<R, N>& table, const R& value) {
  const auto write_one = [](const void* fields, std::size_t i, PrettyWriter& writer,
                            const void* record) {
    const Field<R>& f = (*static_cast<const std::array<Field<R>, N>*>(fields))[i];
    const R& value = *static_cast<const R*>(record);
    if (f.written != nullptr && !f.written(value))
      return false;
    writer.key(f.name.key);
    f.write(writer, value);
    return true;
  };
  detail::write_fields(w, table.keys, write_one, &table.fields, &value);
}

// The record as a tree: an object of the fields in table order (each, unless its `written`
// says no). Every field's codec must have a tree form.
template <class R, std::size_t N>
[[nodiscard]] Value record_tree(const Record<R, N>& table, const R& value) {
  Object members;
  for (const Field<R>& f : table.fields) {
    if (f.written == nullptr || f.written(value))
      members.emplace_back(std::string(f.name.key), f.tree(value));
  }
  return Value(std::move(members));
}

// ---------------------------------------------------------------------------------------
// Codecs for field values. A codec may also have `static Value tree(const T&)`, the value's
// tree form.

// A float: any JSON number, stored as the nearest single-precision value. A value that is
// not finite in single precision (1e39, say) is refused naming the key, so no record read
// from a text ever holds one. Written in its shortest form.
struct F32 {
  [[nodiscard]] static Result<void> read(Reader& r, float& out, std::string_view key);
  static void write(PrettyWriter& w, float v) { w.f32(v); }
};
struct U8 {
  [[nodiscard]] static Result<void> read(Reader& r, std::uint8_t& out, std::string_view key);
  static void write(PrettyWriter& w, std::uint8_t v) { w.u64(v); }
  static Value tree(std::uint8_t v) { return Number::from_u64(v); }
};
struct U32 {
  [[nodiscard]] static Result<void> read(Reader& r, std::uint32_t& out, std::string_view key);
  static void write(PrettyWriter& w, std::uint32_t v) { w.u64(v); }
  static Value tree(std::uint32_t v) { return Number::from_u64(v); }
};
struct U64 {
  [[nodiscard]] static Result<void> read(Reader& r, std::uint64_t& out, std::string_view key);
  static void write(PrettyWriter& w, std::uint64_t v) { w.u64(v); }
  static Value tree(std::uint64_t v) { return Number::from_u64(v); }
};
struct F64 {
  [[nodiscard]] static Result<void> read(Reader& r, double& out, std::string_view key);
  static void write(PrettyWriter& w, double v) { w.f64(v); }
  static Value tree(double v) { return Number::from_f64(v); }
};
struct Bool {
  [[nodiscard]] static Result<void> read(Reader& r, bool& out, std::string_view key);
  static void write(PrettyWriter& w, bool v) { w.boolean(v); }
  static Value tree(bool v) { return v; }
};
struct String {
  [[nodiscard]] static Result<void> read(Reader& r, std::string& out, std::string_view key);
  static void write(PrettyWriter& w, const std::string& v) { w.string(v); }
  static Value tree(const std::string& v) { return v; }
};

// Exactly out.size() floats (F32 each); "an array of length N" is the expectation text.
[[nodiscard]] Result<void> read_f32s(Reader& r, std::span<float> out, std::string_view key);
void write_f32s(PrettyWriter& w, std::span<const float> values);

struct F32Array {
  template <std::size_t N>
  [[nodiscard]] static Result<void> read(Reader& r, std::array<float, N>& out,
                                         std::string_view key) {
    return read_f32s(r, out, key);
  }
  template <std::size_t N> static void write(PrettyWriter& w, const std::array<float, N>& v) {
    write_f32s(w, v);
  }
};

// A record of floats written as an array of them in the order of `Members` ([r, g, b, a]),
// read as exactly that many (F32 each).
template <auto... Members> struct F32Tuple {
  template <class T>
  [[nodiscard]] static Result<void> read(Reader& r, T& out, std::string_view key) {
    std::array<float, sizeof...(Members)> v{};
    if (auto ok = read_f32s(r, v, key); !ok)
      return ok;
    std::size_t i = 0;
    ((out.*Members = v[i++]), ...);
    return {};
  }
  template <class T> static void write(PrettyWriter& w, const T& value) {
    const std::array<float, sizeof...(Members)> v{value.*Members...};
    write_f32s(w, v);
  }
};

// One character: a string of exactly one UTF-8 sequence; "a character" is the expectation
// text.
struct Char {
  [[nodiscard]] static Result<void> read(Reader& r, char32_t& out, std::string_view key);
  static void write(PrettyWriter& w, char32_t v);
};

// A sequence of values, each read and written by `Codec`; a read replaces the whole list.
template <class Codec> struct List {
  template <class T>
  [[nodiscard]] static Result<void> read(Reader& r, std::vector<T>& out, std::string_view key) {
    if (auto ok = detail::begin_sequence(r); !ok)
      return ok;
    std::vector<T> items;
    while (true) {
      auto more = r.has_next();
      if (!more)
        return std::unexpected(std::move(more.error()));
      if (!*more)
        break;
      T item{};
      if (auto ok = Codec::read(r, item, key); !ok)
        return ok;
      items.push_back(std::move(item));
    }
    out = std::move(items);
    return {};
  }
  template <class T> static void write(PrettyWriter& w, const std::vector<T>& items) {
    w.begin_array();
    for (const T& item : items)
      Codec::write(w, item);
    w.end_array();
  }
  template <class T>
  static Value tree(const std::vector<T>& items) requires requires(const T& item) {
    Codec::tree(item);
  }
  {
    Array out;
    for (const T& item : items)
      out.emplace_back(Codec::tree(item));
    return out;
  }
};

// An object of any keys, each value read and written by `Codec`; a key repeated in the text
// keeps its last value.
template <class Codec> struct Map {
  template <class T>
  [[nodiscard]] static Result<void> read(Reader& r, std::map<std::string, T>& out,
                                         std::string_view key) {
    if (auto ok = detail::begin_map(r); !ok)
      return ok;
    std::map<std::string, T> items;
    while (true) {
      auto name = r.next_key();
      if (!name)
        return std::unexpected(std::move(name.error()));
      if (!*name)
        break;
      T item{};
      if (auto ok = Codec::read(r, item, key); !ok)
        return ok;
      items.insert_or_assign(std::move(**name), std::move(item));
    }
    out = std::move(items);
    return {};
  }
  template <class T> static void write(PrettyWriter& w, const std::map<std::string, T>& items) {
    w.begin_object();
    for (const auto& [name, item] : items) {
      w.key(name);
      Codec::write(w, item);
    }
    w.end_object();
  }
  template <class T>
  static Value tree(const std::map<std::string, T>& items) requires requires(const T& item) {
    Codec::tree(item);
  }
  {
    Object out;
    for (const auto& [name, item] : items)
      out.emplace_back(name, Codec::tree(item));
    return out;
  }
};

// A record nested in another, read over the value it already holds (its fields that the
// text leaves out keep their values) and written with its table.
template <const auto& Table> struct Nested {
  template <class T> [[nodiscard]] static Result<void> read(Reader& r, T& out, std::string_view) {
    auto v = read_record(r, Table, out);
    if (!v)
      return std::unexpected(std::move(v.error()));
    out = std::move(*v);
    return {};
  }
  template <class T> static void write(PrettyWriter& w, const T& v) { write_record(w, Table, v); }
  template <class T> static Value tree(const T& v) { return record_tree(Table, v); }
};

// A value read and written by free functions `Result<T> read(Reader&)` and
// `void write(PrettyWriter&, const T&)`: enums, nested records, variants.
template <auto ReadFn, auto WriteFn> struct Via {
  template <class T> [[nodiscard]] static Result<void> read(Reader& r, T& out, std::string_view) {
    auto v = ReadFn(r);
    if (!v)
      return std::unexpected(std::move(v.error()));
    out = std::move(*v);
    return {};
  }
  template <class T> static void write(PrettyWriter& w, const T& v) { WriteFn(w, v); }
};

// An optional value: null reads as none and none is written as null.
template <class Codec> struct Nullable {
  template <class T>
  [[nodiscard]] static Result<void> read(Reader& r, std::optional<T>& out, std::string_view key) {
    if (r.peek_null()) {
      out.reset();
      return r.read_null();
    }
    T value{};
    if (auto ok = Codec::read(r, value, key); !ok)
      return ok;
    out = std::move(value);
    return {};
  }
  template <class T> static void write(PrettyWriter& w, const std::optional<T>& v) {
    if (v) {
      Codec::write(w, *v);
    } else {
      w.null();
    }
  }
  template <class T> static Value tree(const std::optional<T>& v) requires requires(const T& item) {
    Codec::tree(item);
  }
  { return v ? Value(Codec::tree(*v)) : Value(nullptr); }
};

// ---------------------------------------------------------------------------------------
// Building blocks of hand-written readers.

// A record that may be null: null reads as none, anything else through `read(reader)`.
template <class T, class Read>
[[nodiscard]] Result<std::optional<T>> read_optional(Reader& r, Read&& read) {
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
  Reader r(text);
  auto v = read(r);
  if (!v)
    return v;
  if (auto end = r.expect_end(); !end)
    return decltype(v)(std::unexpected(end.error()));
  return v;
}

// An enum without data: its variant name as a string, or {"Name": null}. Gives the
// variant's index in `names`; `expecting` names the enum ("enum TradeTarget").
[[nodiscard]] Result<std::size_t> read_unit_enum(Reader& r, std::string_view expecting,
                                                 std::span<const std::string_view> names);

// The index of `name` in `names`, or the unknown-variant error at the reader's position.
[[nodiscard]] Result<std::size_t> variant_index(Reader& r, std::string_view name,
                                                std::span<const std::string_view> names);

// Opens a variant written as {"Name": value} and gives the index of its name in `names`,
// leaving the reader at the value; the caller closes it with end_variant_object().
[[nodiscard]] Result<std::size_t> begin_variant(Reader& r, std::span<const std::string_view> names);

// What an alternative of an externally tagged enum carries: nothing (a unit alternative),
// one value (a newtype) or named fields (a struct).
enum class VariantShape { Unit, Newtype, Struct };

// One alternative of an externally tagged enum. `read` reads the content of
// {"Name": content}; a unit alternative's reads nothing and gives its value.
template <class T> struct TaggedAlternative {
  std::string_view name;
  VariantShape shape = VariantShape::Unit;
  Result<T> (*read)(Reader&) = nullptr;
};

namespace detail {
enum class TaggedForm { Name, Object };
struct TaggedOpening {
  std::size_t index = 0;
  TaggedForm form = TaggedForm::Name;
};
// Reads up to an alternative's content: a bare name (only a unit alternative may be one), or
// the key of {"Name": content}, past a unit alternative's null.
[[nodiscard]] Result<TaggedOpening> open_tagged_variant(Reader& r, std::string_view expecting,
                                                        std::span<const std::string_view> names,
                                                        std::span<const VariantShape> shapes);
} // namespace detail

// An externally tagged enum: "Name" for a unit alternative, {"Name": null} for it too, and
// {"Name": content} for every alternative, the content read by the alternative's `read`.
// `expecting` names the enum for other values ("enum Trigger"). A bare name of an alternative
// that carries data is "invalid type: unit variant, expected newtype variant" (or struct).
template <class T, std::size_t N>
[[nodiscard]] Result<T> read_tagged_variant(Reader& r, std::string_view expecting,
                                            const std::array<TaggedAlternative<T>, N>& alternatives) {
  std::array<std::string_view, N> names{};
  std::array<VariantShape, N> shapes{};
  for (std::size_t i = 0; i < N; ++i) {
    names[i] = alternatives[i].name;
    shapes[i] = alternatives[i].shape;
  }
  auto opening = detail::open_tagged_variant(r, expecting, names, shapes);
  if (!opening)
    return std::unexpected(std::move(opening.error()));
  Result<T> value = alternatives[opening->index].read(r);
  if (!value || opening->form == detail::TaggedForm::Name)
    return value;
  if (auto ok = r.end_variant_object(); !ok)
    return std::unexpected(std::move(ok.error()));
  return value;
}

} // namespace platform::json
