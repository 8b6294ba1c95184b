/*
 * Reads and writes concept packs as JSON. Constant record tables map each struct field to a key
 * and a codec, nesting LayerMods, a BehaviorHack and a Persuasion inside each Concepto, and a list
 * of those inside Conceptos; read_record and write_record walk these tables. Trigger is the one
 * type coded by hand: write_trigger emits Always as a bare string and the other variants as
 * one-key objects, and read_trigger accepts those forms back.
 */
#include "velmorin_core/conceptos_json.h"

#include <platform/json/record.h>

namespace velmorin_core {

namespace json = platform::json;

namespace {

// Variant names in index order; read_trigger's switch relies on index 0 for Always, 1 for
// EnergiaBajo and 2 for EdadSobre.
constexpr std::array<std::string_view, 3> kTriggers = {"Always", "EnergiaBajo", "EdadSobre"};

// Example: EnergiaBajo{2.5} is written as {"EnergiaBajo": 2.5}, and Always as "Always".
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

// Only sprite_id, hack and persuasion are marked Optional; every other key uses the default
// presence.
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

// A string must name Always; the known name of a variant that carries a value is rejected as a
// unit where a newtype was expected. An object names the variant by its key: Always then needs a
// null value, EnergiaBajo a float and EdadSobre an unsigned 32-bit integer. Any other JSON kind
// fails as an invalid enum Trigger.
json::Result<Trigger> read_trigger(json::Reader& r) {
  auto kind = r.peek();
  if (!kind)
    return std::unexpected(kind.error());
  if (*kind == json::Kind::String) {
    auto name = r.read_string();
    if (!name)
      return std::unexpected(name.error());
    auto index = json::variant_index(r, *name, kTriggers);
    if (!index)
      return std::unexpected(index.error());
    if (*index != 0) {
      return std::unexpected(
          r.error(json::messages::invalid_type("unit variant", "newtype variant")));
    }
    return trigger::Always{};
  }
  if (*kind == json::Kind::Object) {
    auto index = json::begin_variant(r, kTriggers);
    if (!index)
      return std::unexpected(index.error());
    // Placeholder only: cases 1 and 2 replace it, and case 0 keeps it as the Always it already is.
    Trigger t = trigger::Always{};
    switch (*index) {
    case 0:
      if (auto ok = r.read_null(); !ok)
        return std::unexpected(ok.error());
      break;
    case 1: {
      float v = 0;
      if (auto ok = json::F32::read(r, v, kTriggers[1]); !ok)
        return std::unexpected(ok.error());
      t = trigger::EnergiaBajo{v};
      break;
    }
    // kTriggers has three names, so the index that reaches this branch is 2, EdadSobre.
    default: {
      auto v = r.read_u32();
      if (!v)
        return std::unexpected(v.error());
      t = trigger::EdadSobre{*v};
      break;
    }
    }
    // The object has to close after its single key for the trigger to be accepted.
    if (auto ok = r.end_variant_object(); !ok)
      return std::unexpected(ok.error());
    return t;
  }
  return std::unexpected(r.invalid_type("enum Trigger"));
}

// Reading starts from a value-initialized Concepto and fills it through the kConcepto table.
json::Result<Concepto> read_concepto(json::Reader& r) {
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
