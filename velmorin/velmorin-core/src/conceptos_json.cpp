#include "velmorin_core/conceptos_json.h"

#include "velmorin_core/json_record.h"

namespace velmorin_core {

namespace json = platform::json;
using json_record::Field;
using json_record::into;

namespace {

constexpr std::array<std::string_view, 3> kTriggers = {"Always", "EnergiaBajo", "EdadSobre"};

constexpr std::array<Field, 4> kLayerModsFields = {{{"materia"}, {"psique"}, {"poder"}, {"oro"}}};
constexpr std::array<Field, 3> kHackFields = {{{"trigger"}, {"forced_action"}, {"duration"}}};
constexpr std::array<Field, 2> kPersuasionFields = {{{"target_psi"}, {"rate"}}};
constexpr std::array<Field, 8> kConceptoFields = {{
    {"id"},
    {"sprite_id", false},
    {"pos_x"},
    {"pos_y"},
    {"radius"},
    {"mods"},
    {"hack", false},
    {"persuasion", false},
}};
constexpr std::array<Field, 1> kConceptosFields = {{{"items"}}};

json::Result<void> read_items(json::Reader& r, std::vector<Concepto>& items) {
  auto kind = r.peek();
  if (!kind)
    return std::unexpected(kind.error());
  if (*kind != json::Kind::Array)
    return std::unexpected(r.invalid_type("a sequence"));
  if (auto ok = r.begin_array(); !ok)
    return ok;
  while (true) {
    auto more = r.has_next();
    if (!more)
      return std::unexpected(more.error());
    if (!*more)
      return {};
    auto c = read_concepto(r);
    if (!c)
      return std::unexpected(c.error());
    items.push_back(std::move(*c));
  }
}

void write_layer_mods(json::PrettyWriter& w, const LayerMods& m) {
  w.begin_object();
  w.key("materia");
  w.f32(m.materia);
  w.key("psique");
  w.f32(m.psique);
  w.key("poder");
  w.f32(m.poder);
  w.key("oro");
  w.f32(m.oro);
  w.end_object();
}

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

void write_concepto(json::PrettyWriter& w, const Concepto& c) {
  w.begin_object();
  w.key("id");
  w.string(c.id);
  w.key("sprite_id");
  w.u64(c.sprite_id);
  w.key("pos_x");
  w.f32(c.pos_x);
  w.key("pos_y");
  w.f32(c.pos_y);
  w.key("radius");
  w.f32(c.radius);
  w.key("mods");
  write_layer_mods(w, c.mods);
  w.key("hack");
  if (c.hack) {
    w.begin_object();
    w.key("trigger");
    write_trigger(w, c.hack->trigger);
    w.key("forced_action");
    w.u64(c.hack->forced_action);
    w.key("duration");
    w.u64(c.hack->duration);
    w.end_object();
  } else {
    w.null();
  }
  w.key("persuasion");
  if (c.persuasion) {
    w.begin_object();
    w.key("target_psi");
    w.begin_array();
    for (const float v : c.persuasion->target_psi)
      w.f32(v);
    w.end_array();
    w.key("rate");
    w.f32(c.persuasion->rate);
    w.end_object();
  } else {
    w.null();
  }
  w.end_object();
}

} // namespace

json::Result<LayerMods> read_layer_mods(json::Reader& r) {
  return json_record::read_record(
      r, "struct LayerMods", "struct LayerMods with 4 elements", kLayerModsFields, LayerMods{},
      [](json::Reader& rd, LayerMods& m, std::size_t i) -> json::Result<void> {
        float* const fields[4] = {&m.materia, &m.psique, &m.poder, &m.oro};
        return into(*fields[i],
                    [&] { return json_record::read_finite_f32(rd, kLayerModsFields[i].key); });
      });
}

json::Result<Trigger> read_trigger(json::Reader& r) {
  auto kind = r.peek();
  if (!kind)
    return std::unexpected(kind.error());
  if (*kind == json::Kind::String) {
    auto name = r.read_string();
    if (!name)
      return std::unexpected(name.error());
    auto index = json_record::variant_index(r, *name, kTriggers);
    if (!index)
      return std::unexpected(index.error());
    if (*index != 0) {
      return std::unexpected(
          r.error(json::messages::invalid_type("unit variant", "newtype variant")));
    }
    return trigger::Always{};
  }
  if (*kind == json::Kind::Object) {
    auto index = json_record::begin_variant(r, kTriggers);
    if (!index)
      return std::unexpected(index.error());
    Trigger t = trigger::Always{};
    switch (*index) {
    case 0:
      if (auto ok = r.read_null(); !ok)
        return std::unexpected(ok.error());
      break;
    case 1: {
      auto v = json_record::read_finite_f32(r, kTriggers[1]);
      if (!v)
        return std::unexpected(v.error());
      t = trigger::EnergiaBajo{*v};
      break;
    }
    default: {
      auto v = r.read_u32();
      if (!v)
        return std::unexpected(v.error());
      t = trigger::EdadSobre{*v};
      break;
    }
    }
    if (auto ok = r.end_variant_object(); !ok)
      return std::unexpected(ok.error());
    return t;
  }
  return std::unexpected(r.invalid_type("enum Trigger"));
}

json::Result<BehaviorHack> read_behavior_hack(json::Reader& r) {
  return json_record::read_record(
      r, "struct BehaviorHack", "struct BehaviorHack with 3 elements", kHackFields, BehaviorHack{},
      [](json::Reader& rd, BehaviorHack& h, std::size_t i) -> json::Result<void> {
        switch (i) {
        case 0:
          return into(h.trigger, [&] { return read_trigger(rd); });
        case 1:
          return into(h.forced_action, [&] { return rd.read_u8(); });
        default:
          return into(h.duration, [&] { return rd.read_u32(); });
        }
      });
}

json::Result<Persuasion> read_persuasion(json::Reader& r) {
  return json_record::read_record(
      r, "struct Persuasion", "struct Persuasion with 2 elements", kPersuasionFields, Persuasion{},
      [](json::Reader& rd, Persuasion& p, std::size_t i) -> json::Result<void> {
        if (i == 0)
          return json_record::read_f32_array(rd, "target_psi", p.target_psi);
        return into(p.rate, [&] { return json_record::read_finite_f32(rd, "rate"); });
      });
}

json::Result<std::optional<BehaviorHack>> read_optional_behavior_hack(json::Reader& r) {
  return json_record::read_optional<BehaviorHack>(r, read_behavior_hack);
}

json::Result<std::optional<Persuasion>> read_optional_persuasion(json::Reader& r) {
  return json_record::read_optional<Persuasion>(r, read_persuasion);
}

json::Result<Concepto> read_concepto(json::Reader& r) {
  return json_record::read_record(
      r, "struct Concepto", "struct Concepto with 8 elements", kConceptoFields, Concepto{},
      [](json::Reader& rd, Concepto& c, std::size_t i) -> json::Result<void> {
        const std::string_view key = kConceptoFields[i].key;
        switch (i) {
        case 0:
          return into(c.id, [&] { return rd.read_string(); });
        case 1:
          return into(c.sprite_id, [&] { return rd.read_u32(); });
        case 2:
          return into(c.pos_x, [&] { return json_record::read_finite_f32(rd, key); });
        case 3:
          return into(c.pos_y, [&] { return json_record::read_finite_f32(rd, key); });
        case 4:
          return into(c.radius, [&] { return json_record::read_finite_f32(rd, key); });
        case 5:
          return into(c.mods, [&] { return read_layer_mods(rd); });
        case 6:
          return into(c.hack, [&] { return read_optional_behavior_hack(rd); });
        default:
          return into(c.persuasion, [&] { return read_optional_persuasion(rd); });
        }
      });
}

json::Result<Conceptos> read_conceptos(json::Reader& r) {
  return json_record::read_record(
      r, "struct Conceptos", "struct Conceptos with 1 element", kConceptosFields, Conceptos{},
      [](json::Reader& rd, Conceptos& pack, std::size_t) { return read_items(rd, pack.items); });
}

json::Result<Conceptos> parse_conceptos(std::string_view text) {
  return json_record::read_whole(text, read_conceptos);
}

void write_conceptos(json::PrettyWriter& w, const Conceptos& pack) {
  w.begin_object();
  w.key("items");
  w.begin_array();
  for (const Concepto& c : pack.items)
    write_concepto(w, c);
  w.end_array();
  w.end_object();
}

void write_conceptos_entry(json::PrettyWriter& w, std::string_view key, const Conceptos& pack) {
  w.key(key);
  write_conceptos(w, pack);
}

} // namespace velmorin_core
