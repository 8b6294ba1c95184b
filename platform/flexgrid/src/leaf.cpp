// A node without children: its content size comes from the measure function, and the
// style (sizes, min and max, padding, border, aspect ratio) is applied around it.

#include <algorithm>

#include "resolve.h"
#include "storage.h"

namespace platform::flexgrid::detail {

LayoutOutput compute_leaf(Ctx& ctx, std::uint32_t node, const LayoutInput& in) {
  const Style& st = ctx.node(node).style;
  BoxModel scratch;
  const BoxModel& b = box_ref(ctx.node(node), in.parent_size, scratch);
  const bool inherent = in.sizing_mode == SizingMode::InherentSize;
  const Size<OptF> known = own_known_size(b, in.known, inherent, st.aspect_ratio);
  if (known.width && known.height) {
    const Size<float> sz{*known.width, *known.height};
    return {sz, {sz.width - b.padding_border.width, sz.height - b.padding_border.height}, {}};
  }

  // The content box's space: a known size, else the margin box's space less margins and
  // insets, clamped by min and max.
  auto content_space = [&](OptF k, AvailableSpace a, float margins, OptF min, OptF max,
                           float inset) {
    if (k)
      return AvailableSpace::definite(std::max(*k - inset, 0.0f));
    if (!a.is_definite())
      return a;
    return AvailableSpace::definite(std::max(clamp_opt(a.value - margins, min, max) - inset, 0.0f));
  };
  const Size<AvailableSpace> available{
      content_space(known.width, in.available.width, horizontal(b.margin), b.min_size.width,
                    b.max_size.width, b.padding_border.width),
      content_space(known.height, in.available.height, vertical(b.margin), b.min_size.height,
                    b.max_size.height, b.padding_border.height)};
  const Size<OptF> known_content{opt_sub(known.width, b.padding_border.width),
                                 opt_sub(known.height, b.padding_border.height)};

  Size<float> content{0, 0};
  if (ctx.measure.is_set()) {
    ++ctx.s.stats.measure_calls;
    content = ctx.measure(ctx.id_of(node), known_content, available);
  }
  Size<float> size{known.width.value_or(clamp_opt(content.width + b.padding_border.width,
                                                  b.min_size.width, b.max_size.width)),
                   known.height.value_or(clamp_opt(content.height + b.padding_border.height,
                                                   b.min_size.height, b.max_size.height))};
  // Content that wraps in a definite space fills it, as a fit-content width does: the
  // measured width is that of its longest line.
  if (!known.width && available.width.is_definite() && ctx.measure.is_set()) {
    const float space = available.width.value + b.padding_border.width;
    if (size.width < space) {
      const float widest =
          measure_size(ctx, node, in.known, in.parent_size,
                       {AvailableSpace::max_content(), in.available.height}, in.sizing_mode)
              .width;
      if (widest > size.width)
        size.width = std::min(widest, space);
    }
  }
  if (st.aspect_ratio && *st.aspect_ratio > 0 && !known.height) {
    size.height = clamp_opt(std::max(size.height, size.width / *st.aspect_ratio), b.min_size.height,
                            b.max_size.height);
    // A height its minimum raised widens a width taken from content.
    if (!known.width) {
      size.width = clamp_opt(std::max(size.width, size.height * *st.aspect_ratio), b.min_size.width,
                             b.max_size.width);
    }
  }
  size.width = std::max(size.width, b.padding_border.width);
  size.height = std::max(size.height, b.padding_border.height);
  return {size, content, {}};
}

} // namespace platform::flexgrid::detail
