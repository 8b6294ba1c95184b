/*
 * Reads and writes concept packs as JSON through constant record tables for LayerMods,
 * BehaviorHack, Persuasion, Concepto and Conceptos. Trigger is read through read_tagged_variant
 * with one alternative per variant, each giving its name, its shape and a reader for its value. On
 * output, write_trigger emits Always as a bare string and the other variants as one-key objects.
 */
#include "velmorin_core/concepts_json.h"

#include <platform/json/record.h>

namespace velmorin_core {

namespace json = platform::json;

namespace {

// Names in variant order; the alternatives table and write_trigger index them the same way.
constexpr std::array<std::string_view, 3> kTriggers = {"Always", "EnergiaBajo", "EdadSobre"};

void write_trigger(json::PrettyWriter& w, const Trigger& t) {
  if (std::holds_alternative<trigger::Always>(t)) {
    w.string(kTriggers[0]);
  } else if (const auto* energy = std::get_if<trigger::EnergiaBajo>(&t)) {
    w.begin_object();
    w.key(kTriggers[1]);
    w.f32(energy->value);
    w.end_object();
  } else if (const auto* age = std::get_if<trigger::EdadSobre>(&t)) {
    w.begin_object();
    w.key(kTriggers[2]);
    w.u64(age->value);
    w.end_object();
  }
}

// Always carries no value, so nothing is read from the reader.
json::Result<Trigger> read_always(json::Reader&) {
  return trigger::Always{};
}
json::Result<Trigger> read_energy_below(json::Reader& r) {
  float v = 0;
  if (auto ok = json::F32::read(r, v, kTriggers[1]); !ok)
    return std::unexpected(ok.error());
  return trigger::EnergiaBajo{v};
}
// EdadSobre is read as an unsigned 32-bit value.
json::Result<Trigger> read_age_above(json::Reader& r) {
  auto v = r.read_u32();
  if (!v)
    return std::unexpected(v.error());
  return trigger::EdadSobre{*v};
}

// One entry per Trigger alternative, in variant order. The shape tells read_tagged_variant whether
// the name stands alone (Unit) or carries a single value read by the given function (Newtype).
constexpr std::array<json::TaggedAlternative<Trigger>, 3> kTriggerAlternatives = {{
    {kTriggers[0], json::VariantShape::Unit, read_always},
    {kTriggers[1], json::VariantShape::Newtype, read_energy_below},
    {kTriggers[2], json::VariantShape::Newtype, read_age_above},
}};

constexpr auto kLayerMods =
    json::record<LayerMods>("LayerMods", {json::field<&LayerMods::materia, json::F32>("materia"),
                                          json::field<&LayerMods::psique, json::F32>("psique"),
                                          json::field<&LayerMods::poder, json::F32>("poder"),
                                          json::field<&LayerMods::oro, json::F32>("oro")});

constexpr auto kBehaviorHack = json::record<BehaviorHack>(
    "BehaviorHack",
    {json::field<&BehaviorHack::trigger, json::Via<read_trigger, write_trigger>>("trigger"),
     json::field<&BehaviorHack::forced_action, json::U8>("forced_action"),
     json::field<&BehaviorHack::duration, json::U32>("duration")});

constexpr auto kPersuasion = json::record<Persuasion>(
    "Persuasion", {json::field<&Persuasion::target_psi, json::F32Array>("target_psi"),
                   json::field<&Persuasion::rate, json::F32>("rate")});

using Mods = json::Nested<kLayerMods>;
using Hack = json::Nullable<json::Nested<kBehaviorHack>>;
using Persuades = json::Nullable<json::Nested<kPersuasion>>;

// Only sprite_id, hack and persuasion are marked Optional.
constexpr auto kConcepto = json::record<Concepto>(
    "Concepto",
    {json::field<&Concepto::id, json::String>("id"),
     json::field<&Concepto::sprite_id, json::U32>("sprite_id", json::Presence::Optional),
     json::field<&Concepto::pos_x, json::F32>("pos_x"),
     json::field<&Concepto::pos_y, json::F32>("pos_y"),
     json::field<&Concepto::radius, json::F32>("radius"),
     json::field<&Concepto::mods, Mods>("mods"),
     json::field<&Concepto::hack, Hack>("hack", json::Presence::Optional),
     json::field<&Concepto::persuasion, Persuades>("persuasion", json::Presence::Optional)});

using Items = json::List<json::Nested<kConcepto>>;

constexpr auto kConceptos =
    json::record<Conceptos>("Conceptos", {json::field<&Conceptos::items, Items>("items")});

} // namespace

// Errors from the tagged read are reported under the name enum Trigger.
json::Result<Trigger> read_trigger(json::Reader& r) {
  return json::read_tagged_variant(r, "enum Trigger", kTriggerAlternatives);
}

// Reading starts from a value-initialized Concepto and fills it through the kConcepto table.
json::Result<Concepto> read_concept(json::Reader& r) {
  return json::read_record(r, kConcepto, Concepto{});
}

json::Result<Conceptos> read_conceptos(json::Reader& r) {
  return json::read_record(r, kConceptos, Conceptos{});
}

json::Result<Conceptos> parse_conceptos(std::string_view text) {
  return json::read_whole(text, read_conceptos);
}

void write_conceptos(json::PrettyWriter& w, const Conceptos& pack) {
  json::write_record(w, kConceptos, pack);
}

// Writes the key and then the pack as its value, so the writer must already be inside an open
// object.
void write_conceptos_entry(json::PrettyWriter& w, std::string_view key, const Conceptos& pack) {
  w.key(key);
  write_conceptos(w, pack);
}

} // namespace velmorin_core
