#pragma once
// Measuring a text request of the scene-wire protocol.

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "tavok_text/measure.h"
#include "tavok_text/typesetter.h"

namespace tavok_text::medir {

// A styled range of a wire request.
struct RangoWire {
  std::optional<std::string> family;
  std::optional<float> size;
  std::optional<float> weight;
  std::optional<bool> italic;
  std::optional<bool> underline;
  std::optional<bool> strikethrough;
  std::uint32_t start = 0;
  std::uint32_t end = 0;
};

// The text-measure request; the text itself comes beside it.
struct TextRequest : MeasureStyle {
  std::vector<RangoWire> spans;
  std::optional<std::uint32_t> max_lines;
};

struct Measurements {
  float width = 0;
  float full_width = 0;
  float height = 0;
};

[[nodiscard]] Measurements medir_peticion(Typesetter& ts, std::string_view text,
                                          const TextRequest& request,
                                          std::optional<float> max_width);

} // namespace tavok_text::medir
