/*
 * Reads and writes ZWeights through one shared record description, so reader and writer always
 * agree on the five keys and their order. The optional forms add null for none on top of the plain
 * record.
 */
#include "velmorin_iso/zweights_json.h"

#include <platform/json/record.h>

namespace velmorin_iso {

namespace json = platform::json;

namespace {

// The field order here sets the key order of the written object and, as the tests show, the order
// in which the five-number array form is read.
constexpr auto kZWeights = json::record<ZWeights>(
    "ZWeights", {json::field<&ZWeights::materia, json::F32>("materia"),
                 json::field<&ZWeights::psique, json::F32>("psique"),
                 json::field<&ZWeights::poder, json::F32>("poder"),
                 json::field<&ZWeights::oro, json::F32>("oro"),
                 json::field<&ZWeights::degradacion, json::F32>("degradacion")});

} // namespace

json::Result<ZWeights> read_zweights(json::Reader& r) {
  return json::read_record(r, kZWeights, ZWeights{});
}

// A null value yields an empty optional; any other value goes to `read_zweights`.
json::Result<std::optional<ZWeights>> read_optional_zweights(json::Reader& r) {
  return json::read_optional<ZWeights>(r, read_zweights);
}

void write_zweights(json::PrettyWriter& w, const ZWeights& z) {
  json::write_record(w, kZWeights, z);
}

void write_zweights_entry(json::PrettyWriter& w, std::string_view key,
                          const std::optional<ZWeights>& weights) {
  w.key(key);
  if (weights) {
    write_zweights(w, *weights);
  } else {
    // Absent weights are written as a literal null, which `read_optional_zweights` reads back as
    // none.
    w.null();
  }
}

} // namespace velmorin_iso
