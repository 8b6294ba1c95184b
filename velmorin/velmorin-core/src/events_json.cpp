/*
 * Reads events from JSON; nothing here writes them, so each writer slot is an empty function. An
 * Event holds one kind, a tagged variant whose four alternatives are all struct-shaped. The tag
 * selects the record table for Shock, PsiNudge, Spawn or Kill, and read_kind wraps the record into
 * EventKind. Layers are read as unit enum names.
 */
#include "velmorin_core/events_json.h"

#include <platform/json/record.h>

namespace velmorin_core::events {

namespace json = platform::json;

namespace {

// Name order gives the LayerId value: Materia is 0 and Degradacion is 4.
constexpr std::array<std::string_view, 5> kLayers = {"Materia", "Psique", "Poder", "Oro",
                                                     "Degradacion"};
constexpr std::array<std::string_view, 4> kKinds = {"Shock", "PsiNudge", "Spawn", "Kill"};

// Events are read, never written.
template <class T> void unwritten(json::PrettyWriter&, const T&) {}

using F32 = json::F32;
using Layer = json::Via<read_layer_id, unwritten<LayerId>>;

constexpr auto kShock = json::record<Shock>(
    "variant EventKind::Shock",
    {json::field<&Shock::layer, Layer>("layer"), json::field<&Shock::x, F32>("x"),
     json::field<&Shock::y, F32>("y"), json::field<&Shock::radius, F32>("radius"),
     json::field<&Shock::amount, F32>("amount")});

constexpr auto kNudge = json::record<PsiNudge>(
    "variant EventKind::PsiNudge",
    {json::field<&PsiNudge::x, F32>("x"), json::field<&PsiNudge::y, F32>("y"),
     json::field<&PsiNudge::radius, F32>("radius"),
     json::field<&PsiNudge::delta, json::F32Array>("delta")});

constexpr auto kSpawn = json::record<Spawn>(
    "variant EventKind::Spawn",
    {json::field<&Spawn::x, F32>("x"), json::field<&Spawn::y, F32>("y"),
     json::field<&Spawn::count, json::U32>("count"), json::field<&Spawn::spread, F32>("spread"),
     json::field<&Spawn::energy, F32>("energy"), json::field<&Spawn::psi, json::F32Array>("psi"),
     json::field<&Spawn::action, json::U8>("action")});

constexpr auto kKill = json::record<Kill>(
    "variant EventKind::Kill", {json::field<&Kill::x, F32>("x"), json::field<&Kill::y, F32>("y"),
                                json::field<&Kill::radius, F32>("radius")});

// Reads one record through Table into a Kind and wraps it as that EventKind alternative; record
// errors pass through unchanged.
template <const auto& Table, class Kind> json::Result<EventKind> read_kind(json::Reader& r) {
  auto v = json::read_record(r, Table, Kind{});
  if (!v)
    return std::unexpected(std::move(v.error()));
  return EventKind(std::move(*v));
}

constexpr std::array<json::TaggedAlternative<EventKind>, 4> kKindAlternatives = {{
    {kKinds[0], json::VariantShape::Struct, read_kind<kShock, Shock>},
    {kKinds[1], json::VariantShape::Struct, read_kind<kNudge, PsiNudge>},
    {kKinds[2], json::VariantShape::Struct, read_kind<kSpawn, Spawn>},
    {kKinds[3], json::VariantShape::Struct, read_kind<kKill, Kill>},
}};

constexpr auto kEvent = json::record<Event>(
    "Event", {json::field<&Event::kind, json::Via<read_event_kind, unwritten<EventKind>>>("kind")});

} // namespace

// Only the five names are accepted. The index is cast straight to LayerId, so kLayers must stay in
// enum order.
json::Result<LayerId> read_layer_id(json::Reader& r) {
  auto index = json::read_unit_enum(r, "enum LayerId", kLayers);
  if (!index)
    return std::unexpected(index.error());
  return static_cast<LayerId>(*index);
}

json::Result<EventKind> read_event_kind(json::Reader& r) {
  // Every alternative carries fields, so a bare name is never enough.
  return json::read_tagged_variant(r, "enum EventKind", kKindAlternatives);
}

json::Result<Event> read_event(json::Reader& r) {
  // Reading starts from an Event whose kind is Kill; the kind key, which is not marked Optional,
  // supplies the real kind.
  return json::read_record(r, kEvent, Event{.kind = Kill{}});
}

} // namespace velmorin_core::events
