#include "velmorin_iso/zweights_json.h"

#include "velmorin_core/json_record.h"

namespace velmorin_iso {

namespace json = platform::json;
namespace json_record = velmorin_core::json_record;

namespace {

constexpr std::array<json_record::Field, 5> kFields = {
    {{"materia"}, {"psique"}, {"poder"}, {"oro"}, {"degradacion"}}};

} // namespace

json::Result<ZWeights> read_zweights(json::Reader& r) {
  return json_record::read_record(
      r, "struct ZWeights", "struct ZWeights with 5 elements", kFields, ZWeights{},
      [](json::Reader& rd, ZWeights& z, std::size_t i) -> json::Result<void> {
        float* const fields[5] = {&z.materia, &z.psique, &z.poder, &z.oro, &z.degradacion};
        return json_record::into(*fields[i],
                                 [&] { return json_record::read_finite_f32(rd, kFields[i].key); });
      });
}

json::Result<std::optional<ZWeights>> read_optional_zweights(json::Reader& r) {
  return json_record::read_optional<ZWeights>(r, read_zweights);
}

void write_zweights(json::PrettyWriter& w, const ZWeights& z) {
  w.begin_object();
  w.key("materia");
  w.f32(z.materia);
  w.key("psique");
  w.f32(z.psique);
  w.key("poder");
  w.f32(z.poder);
  w.key("oro");
  w.f32(z.oro);
  w.key("degradacion");
  w.f32(z.degradacion);
  w.end_object();
}

void write_zweights_entry(json::PrettyWriter& w, std::string_view key,
                          const std::optional<ZWeights>& weights) {
  w.key(key);
  if (weights) {
    write_zweights(w, *weights);
  } else {
    w.null();
  }
}

} // namespace velmorin_iso
