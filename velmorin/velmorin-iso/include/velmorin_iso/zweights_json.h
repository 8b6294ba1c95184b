#pragma once

// JSON form of the height weights: {"materia", "psique", "poder", "oro", "degradacion"},
// all five required (or an array of the five values).

#include <optional>
#include <string_view>

#include "platform/json/json.h"
#include "velmorin_iso/iso.h"

namespace velmorin_iso {

[[nodiscard]] platform::json::Result<ZWeights> read_zweights(platform::json::Reader& r);
// null gives none.
[[nodiscard]] platform::json::Result<std::optional<ZWeights>>
read_optional_zweights(platform::json::Reader& r);

void write_zweights(platform::json::PrettyWriter& w, const ZWeights& weights);
// One entry `"key": weights` of the object being written; null for none.
void write_zweights_entry(platform::json::PrettyWriter& w, std::string_view key,
                          const std::optional<ZWeights>& weights);

} // namespace velmorin_iso
