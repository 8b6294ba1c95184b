#pragma once

// JSON form of scripted events: {"kind": {"Shock": {"layer": "Oro", "x": 1, ...}}}. Each
// variant's fields are all required and read from an object or from an array in field
// order; the layer is its name ("Materia" ... "Degradacion").

#include "platform/json/json.h"
#include "velmorin_core/events.h"

namespace velmorin_core::events {

[[nodiscard]] platform::json::Result<Event> read_event(platform::json::Reader& r);
[[nodiscard]] platform::json::Result<EventKind> read_event_kind(platform::json::Reader& r);
[[nodiscard]] platform::json::Result<LayerId> read_layer_id(platform::json::Reader& r);

} // namespace velmorin_core::events
