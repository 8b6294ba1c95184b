// Measuring leaves for the layout engine: text leaves through the typesetter, leaves of
// intrinsic size by their size.

#include <algorithm>

#include "tavok_compositor/render/montaje.h"
#include "tavok_text/measure.h"
#include "tavok_text/typesetter.h"

namespace tavok_compositor::render::montaje {

std::pair<float, float> measure_text_node(tavok_text::Typesetter& ts, const TextMeasure& m,
                                          std::optional<float> known_width,
                                          AvailableSpace available_width) {
  // 1. Maximum width.
  std::optional<float> max_width;
  if (!m.no_wrap) {
    if (known_width) {
      // One pixel of slack: a width measured at max-content and handed back as the known
      // width must not wrap the text it was measured from.
      max_width = *known_width + 1.0f;
    } else {
      switch (available_width.kind) {
      case AvailableSpace::Kind::Definite: max_width = available_width.value; break;
      case AvailableSpace::Kind::MinContent: max_width = 0.0f; break;
      case AvailableSpace::Kind::MaxContent: break;
      }
    }
  }

  // 2-3. Rich text, or the clamped plain layout.
  const std::span<const TextSpan> spans =
      m.spans ? std::span<const TextSpan>(*m.spans) : std::span<const TextSpan>();
  const tavok_text::Layout layout =
      tavok_text::measure_layout(ts, m.text, m, spans, m.max_lines, max_width);
  // 4.
  return {max_width ? layout.width : layout.full_width, layout.height};
}

ContentSize measure_intrinsic(IntrinsicSize size, KnownSize known, AvailableSize available) {
  const float iw = std::max(size.width, 0.0f);
  const float ih = std::max(size.height, 0.0f);
  float width = 0;
  if (known.width) {
    width = *known.width;
  } else {
    switch (available.width.kind) {
    case AvailableSpace::Kind::MaxContent: width = iw; break;
    case AvailableSpace::Kind::MinContent: width = 0; break;
    case AvailableSpace::Kind::Definite:
      width = std::max(std::min(available.width.value, iw), 0.0f);
      break;
    }
  }
  float height = 0;
  if (known.height) {
    height = *known.height;
  } else if (iw > 0) {
    height = ih > 0 ? ih / iw * width : 0.0f;
  } else {
    height = ih;
  }
  return {width, height};
}

ContentSize LeafMeasure::operator()(NodeId node, KnownSize known, AvailableSize available) const {
  if (const TextMeasure* m = mounted.text_measures.find(node)) {
    const auto [w, h] = measure_text_node(ts, *m, known.width, available.width);
    return {w, h};
  }
  if (intrinsic == ConsultIntrinsic::Yes) {
    if (const IntrinsicSize* s = mounted.intrinsic_sizes.find(node)) {
      return measure_intrinsic(*s, known, available);
    }
  }
  return {0, 0};
}

}  // namespace tavok_compositor::render::montaje
