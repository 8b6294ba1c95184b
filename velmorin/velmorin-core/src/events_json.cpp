#include "velmorin_core/events_json.h"

#include "velmorin_core/json_record.h"

namespace velmorin_core::events {

namespace json = platform::json;
using json_record::Field;
using json_record::into;

namespace {

constexpr std::array<std::string_view, 5> kLayers = {"Materia", "Psique", "Poder", "Oro",
                                                     "Degradacion"};
constexpr std::array<std::string_view, 4> kKinds = {"Shock", "PsiNudge", "Spawn", "Kill"};

constexpr std::array<Field, 1> kEventFields = {{{"kind"}}};
constexpr std::array<Field, 5> kShockFields = {{{"layer"}, {"x"}, {"y"}, {"radius"}, {"amount"}}};
constexpr std::array<Field, 4> kNudgeFields = {{{"x"}, {"y"}, {"radius"}, {"delta"}}};
constexpr std::array<Field, 7> kSpawnFields = {
    {{"x"}, {"y"}, {"count"}, {"spread"}, {"energy"}, {"psi"}, {"action"}}};
constexpr std::array<Field, 3> kKillFields = {{{"x"}, {"y"}, {"radius"}}};

json::Result<void> f32_into(json::Reader& r, float& field, std::string_view key) {
  return into(field, [&] { return json_record::read_finite_f32(r, key); });
}

json::Result<EventKind> read_shock(json::Reader& r) {
  return json_record::read_record(
      r, "struct variant EventKind::Shock", "struct variant EventKind::Shock with 5 elements",
      kShockFields, Shock{}, [](json::Reader& rd, Shock& e, std::size_t i) -> json::Result<void> {
        switch (i) {
        case 0:
          return into(e.layer, [&] { return read_layer_id(rd); });
        case 1:
          return f32_into(rd, e.x, "x");
        case 2:
          return f32_into(rd, e.y, "y");
        case 3:
          return f32_into(rd, e.radius, "radius");
        default:
          return f32_into(rd, e.amount, "amount");
        }
      });
}

json::Result<EventKind> read_nudge(json::Reader& r) {
  return json_record::read_record(
      r, "struct variant EventKind::PsiNudge", "struct variant EventKind::PsiNudge with 4 elements",
      kNudgeFields, PsiNudge{},
      [](json::Reader& rd, PsiNudge& e, std::size_t i) -> json::Result<void> {
        switch (i) {
        case 0:
          return f32_into(rd, e.x, "x");
        case 1:
          return f32_into(rd, e.y, "y");
        case 2:
          return f32_into(rd, e.radius, "radius");
        default:
          return json_record::read_f32_array(rd, "delta", e.delta);
        }
      });
}

json::Result<EventKind> read_spawn(json::Reader& r) {
  return json_record::read_record(
      r, "struct variant EventKind::Spawn", "struct variant EventKind::Spawn with 7 elements",
      kSpawnFields, Spawn{}, [](json::Reader& rd, Spawn& e, std::size_t i) -> json::Result<void> {
        switch (i) {
        case 0:
          return f32_into(rd, e.x, "x");
        case 1:
          return f32_into(rd, e.y, "y");
        case 2:
          return into(e.count, [&] { return rd.read_u32(); });
        case 3:
          return f32_into(rd, e.spread, "spread");
        case 4:
          return f32_into(rd, e.energy, "energy");
        case 5:
          return json_record::read_f32_array(rd, "psi", e.psi);
        default:
          return into(e.action, [&] { return rd.read_u8(); });
        }
      });
}

json::Result<EventKind> read_kill(json::Reader& r) {
  return json_record::read_record(
      r, "struct variant EventKind::Kill", "struct variant EventKind::Kill with 3 elements",
      kKillFields, Kill{}, [](json::Reader& rd, Kill& e, std::size_t i) -> json::Result<void> {
        switch (i) {
        case 0:
          return f32_into(rd, e.x, "x");
        case 1:
          return f32_into(rd, e.y, "y");
        default:
          return f32_into(rd, e.radius, "radius");
        }
      });
}

} // namespace

json::Result<LayerId> read_layer_id(json::Reader& r) {
  auto index = json_record::read_unit_enum(r, "enum LayerId", kLayers);
  if (!index)
    return std::unexpected(index.error());
  return static_cast<LayerId>(*index);
}

json::Result<EventKind> read_event_kind(json::Reader& r) {
  auto kind = r.peek();
  if (!kind)
    return std::unexpected(kind.error());
  if (*kind == json::Kind::String) {
    // Every variant carries fields, so a bare name is never enough.
    auto name = r.read_string();
    if (!name)
      return std::unexpected(name.error());
    if (auto index = json_record::variant_index(r, *name, kKinds); !index) {
      return std::unexpected(index.error());
    }
    return std::unexpected(r.error(json::messages::invalid_type("unit variant", "struct variant")));
  }
  if (*kind != json::Kind::Object)
    return std::unexpected(r.invalid_type("enum EventKind"));
  auto index = json_record::begin_variant(r, kKinds);
  if (!index)
    return std::unexpected(index.error());
  json::Result<EventKind> event = std::unexpected(json::Error{});
  switch (*index) {
  case 0:
    event = read_shock(r);
    break;
  case 1:
    event = read_nudge(r);
    break;
  case 2:
    event = read_spawn(r);
    break;
  default:
    event = read_kill(r);
    break;
  }
  if (!event)
    return event;
  if (auto ok = r.end_variant_object(); !ok)
    return std::unexpected(ok.error());
  return event;
}

json::Result<Event> read_event(json::Reader& r) {
  return json_record::read_record(r, "struct Event", "struct Event with 1 element", kEventFields,
                                  Event{.kind = Kill{}},
                                  [](json::Reader& rd, Event& e, std::size_t) {
                                    return into(e.kind, [&] { return read_event_kind(rd); });
                                  });
}

} // namespace velmorin_core::events
