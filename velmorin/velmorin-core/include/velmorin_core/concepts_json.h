#pragma once

// JSON form of the concept pack: {"items": [concept...]}. Each record reads from an object
// (unknown keys skipped, duplicates refused) or from an array of its fields in writer
// order; "hack" and "persuasion" take null for none. A failure anywhere fails the pack.

#include <string_view>

#include "platform/json/json.h"
#include "velmorin_core/conceptos.h"

namespace velmorin_core {

[[nodiscard]] platform::json::Result<Conceptos> read_conceptos(platform::json::Reader& r);
[[nodiscard]] platform::json::Result<Concepto> read_concept(platform::json::Reader& r);
[[nodiscard]] platform::json::Result<Trigger> read_trigger(platform::json::Reader& r);

// A whole text holding one concept pack and nothing after it but whitespace.
[[nodiscard]] platform::json::Result<Conceptos> parse_conceptos(std::string_view text);

// The pack as a pretty JSON value, every key of every concept in writer order.
void write_conceptos(platform::json::PrettyWriter& w, const Conceptos& pack);
// One entry `"key": pack` of the object being written.
void write_conceptos_entry(platform::json::PrettyWriter& w, std::string_view key,
                           const Conceptos& pack);

} // namespace velmorin_core
