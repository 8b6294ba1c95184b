#include "band_plan.h"

#include <algorithm>
#include <bit>

#include "step_reach.h"

namespace platform::vector::detail {
namespace {

using geom::Affine;

float word_f(std::uint32_t w) {
  return std::bit_cast<float>(w);
}

// Bands of fewer rows cost more in set-up than they save.
constexpr std::uint32_t kLeastBandRows = 96;

bool is_translation(const Affine& m) {
  return m.a == 1 && m.b == 0 && m.c == 0 && m.d == 1;
}

// Whether a layer that holds nothing leaves what is beneath as it was: a clip, or a group put
// down over it (with any mix). A luminance mask or another compose clears or replaces.
bool empty_layer_changes_nothing(std::uint32_t blend) {
  return blend != kLuminanceMaskBlend && Compose(blend & 0xff) == Compose::SrcOver;
}

} // namespace

std::vector<BandRows> bands_of(std::uint32_t height, std::size_t most_bands) {
  const std::size_t count = std::clamp<std::size_t>(height / kLeastBandRows, 1, most_bands);
  std::vector<BandRows> bands(count);
  for (std::size_t i = 0; i < count; ++i)
    bands[i] = {std::uint32_t(std::uint64_t(height) * i / count),
                std::uint32_t(std::uint64_t(height) * (i + 1) / count)};
  return bands;
}

bool band_meets(BandRows rows, std::span<const geom::PixelBox> boxes) {
  if (boxes.empty())
    return true;
  return std::ranges::any_of(boxes, [&](const geom::PixelBox& b) {
    return b.height > 0 && b.width > 0 && b.y < rows.bottom && b.y + b.height > rows.top;
  });
}

// Cairo hands pixman a gradient's or an image's mapping rounded to fixed point about the
// centre of the area it composites, which a band cuts short; a mapping that only translates is
// rounded alike wherever that centre is.
bool band_sensitive(const DrawStep& step, const Encoding& enc) {
  const std::uint32_t* dd = enc.draw_data.data() + step.draw_data;
  const Affine t =
      step.transform >= 0 ? enc.transforms[std::size_t(step.transform)].to_affine() : Affine{};
  switch (step.tag) {
  case DrawTag::LinearGradient:
  case DrawTag::RadialGradient:
  case DrawTag::Image: {
    const std::uint32_t bt = *brush_transform_offset(step.tag);
    const Affine brush{word_f(dd[bt]),     word_f(dd[bt + 1]), word_f(dd[bt + 2]),
                       word_f(dd[bt + 3]), word_f(dd[bt + 4]), word_f(dd[bt + 5])};
    return brush.determinant() != 0 && !is_translation(brush.inverse() * t);
  }
  case DrawTag::SweepGradient: // an image painted in device pixels, under the object's mapping
    return !is_translation(t);
  case DrawTag::BlurredRoundedRect: {
    const double sd = word_f(dd[9]);
    const geom::Rect r{word_f(dd[4]), word_f(dd[5]), word_f(dd[6]), word_f(dd[7])};
    return !is_translation(t) || shadow_mask_scale(t, r.inflate(3 * sd + 1, 3 * sd + 1)) != 1;
  }
  case DrawTag::Color:
  case DrawTag::BeginClip:
  case DrawTag::EndClip:
    return false;
  }
  return true;
}

std::vector<geom::Rect> layers_reach(const Encoding& enc, std::span<const std::uint8_t> redraw) {
  std::vector<geom::Rect> reach(enc.draw_tags.size());
  struct Open {
    std::size_t begin;   // the BeginClip's draw-tag index
    std::uint32_t blend; // its blend word
    geom::Rect held;     // the union of what the layer's steps reach
  };
  std::vector<Open> open;
  auto hold = [&](const geom::Rect& box) {
    if (!open.empty() && !box.is_empty())
      open.back().held = open.back().held.is_empty() ? box : open.back().held.union_with(box);
  };
  auto close = [&] {
    const Open layer = open.back();
    open.pop_back();
    geom::Rect& box = reach[layer.begin];
    if (empty_layer_changes_nothing(layer.blend))
      box = box.intersect(layer.held);
    hold(box);
  };
  std::size_t gi = 0;
  walk_draw_steps(enc, [&](const DrawStep& step) {
    const bool drawn = is_redrawn(step, redraw);
    if (step.tag == DrawTag::EndClip) {
      if (!open.empty())
        close();
      return;
    }
    const geom::Rect box = drawn ? step_reach(enc, step, gi) : geom::Rect{};
    if (step.glyphs)
      ++gi;
    else if (step.tag == DrawTag::BeginClip) {
      reach[step.draw_index] = box;
      open.push_back({step.draw_index, enc.draw_data[step.draw_data], {}});
      return;
    }
    reach[step.draw_index] = box;
    hold(box);
  });
  return reach;
}

double shadow_mask_scale(const Affine& t, const geom::Rect& bounds) {
  return std::min({t.scale_factor(), 4096.0 / bounds.width(), 4096.0 / bounds.height()});
}

} // namespace platform::vector::detail
