#include "tavok_raster/damage.h"

#include <algorithm>
#include <cmath>
#include <optional>

#include "key_matching.h"

namespace tavok_raster {
namespace {

namespace pv = platform::vector;

constexpr std::size_t kMaxLooseBoxes = 256;

std::uint64_t area_of(const PixelBox& b) {
  return std::uint64_t{b.width} * b.height;
}

PixelBox union_of(const PixelBox& a, const PixelBox& b) {
  const std::uint32_t x0 = std::min(a.x, b.x), y0 = std::min(a.y, b.y);
  const std::uint32_t x1 = std::max(a.x + a.width, b.x + b.width);
  const std::uint32_t y1 = std::max(a.y + a.height, b.y + b.height);
  return {x0, y0, x1 - x0, y1 - y0};
}

// Overlapping or sharing an edge: one box then costs no more than the two.
bool touch(const PixelBox& a, const PixelBox& b) {
  return a.x <= b.x + b.width && b.x <= a.x + a.width && a.y <= b.y + b.height &&
         b.y <= a.y + a.height;
}

// The whole pixels of a device box inside the frame; none when it has no area there.
std::optional<PixelBox> pixels_of(const platform::geom::Rect& r, std::uint32_t width,
                                  std::uint32_t height) {
  if (r.is_empty())
    return std::nullopt;
  const double x0 = std::clamp(std::floor(r.x0), 0.0, double(width));
  const double y0 = std::clamp(std::floor(r.y0), 0.0, double(height));
  const double x1 = std::clamp(std::ceil(r.x1), 0.0, double(width));
  const double y1 = std::clamp(std::ceil(r.y1), 0.0, double(height));
  if (!(x1 > x0 && y1 > y0))
    return std::nullopt;
  return PixelBox{std::uint32_t(x0), std::uint32_t(y0), std::uint32_t(x1 - x0),
                  std::uint32_t(y1 - y0)};
}

void collect(pv::ObjectBounds& bounds, const std::vector<std::uint8_t>& unmatched,
             std::uint32_t width, std::uint32_t height, std::vector<PixelBox>& out) {
  for (std::size_t i = 0; i < unmatched.size(); ++i)
    if (unmatched[i])
      if (auto b = pixels_of(bounds(i), width, height))
        out.push_back(*b);
}

bool meets(const platform::geom::Rect& r, const PixelBox& b) {
  return !r.is_empty() && r.x0 < double(b.x) + b.width && r.x1 > double(b.x) &&
         r.y0 < double(b.y) + b.height && r.y1 > double(b.y);
}

} // namespace

std::uint64_t Damage::area() const {
  std::uint64_t a = 0;
  for (const auto& b : boxes)
    a += area_of(b);
  return a;
}

std::vector<PixelBox> merge_boxes(std::vector<PixelBox> boxes, std::size_t max_boxes) {
  max_boxes = std::max<std::size_t>(max_boxes, 1);
  // Touching boxes first, until none touch.
  for (bool merged = true; merged;) {
    merged = false;
    for (std::size_t i = 0; i < boxes.size(); ++i)
      for (std::size_t j = i + 1; j < boxes.size(); ++j)
        if (touch(boxes[i], boxes[j])) {
          boxes[i] = union_of(boxes[i], boxes[j]);
          boxes.erase(boxes.begin() + std::ptrdiff_t(j));
          merged = true;
          j = i; // boxes[i] grew: look at every other box again
        }
  }
  // Then the cheapest pairs; a union may come to overlap a third box, which it then takes.
  while (boxes.size() > max_boxes) {
    std::size_t bi = 0, bj = 1;
    std::uint64_t best = UINT64_MAX;
    for (std::size_t i = 0; i < boxes.size(); ++i)
      for (std::size_t j = i + 1; j < boxes.size(); ++j) {
        const std::uint64_t added =
            area_of(union_of(boxes[i], boxes[j])) - area_of(boxes[i]) - area_of(boxes[j]);
        if (added < best) {
          best = added;
          bi = i;
          bj = j;
        }
      }
    boxes[bi] = union_of(boxes[bi], boxes[bj]);
    boxes.erase(boxes.begin() + std::ptrdiff_t(bj));
    for (std::size_t j = 0; j < boxes.size(); ++j)
      if (j != bi && touch(boxes[bi], boxes[j])) {
        boxes[bi] = union_of(boxes[bi], boxes[j]);
        boxes.erase(boxes.begin() + std::ptrdiff_t(j));
        if (j < bi)
          --bi;
        j = std::size_t(-1);
      }
  }
  return boxes;
}

Damage damage_between(SceneObjects before, SceneObjects after, std::uint32_t width,
                      std::uint32_t height, const DamageLimits& limits) {
  std::vector<std::uint64_t> keys_before(before.objects.size()), keys_after(after.objects.size());
  for (std::size_t i = 0; i < before.objects.size(); ++i)
    keys_before[i] = before.objects[i].key;
  for (std::size_t i = 0; i < after.objects.size(); ++i)
    keys_after[i] = after.objects[i].key;
  detail::Unmatched unmatched;
  if (!detail::match_keys(keys_before, keys_after, limits.max_edits, unmatched))
    return {.everything = true};
  pv::ObjectBounds old_bounds(before.encoding, before.objects, before.bounds);
  pv::ObjectBounds new_bounds(after.encoding, after.objects, after.bounds);
  // An object equal to one of the old scene covers what that one covered.
  for (std::size_t i = 0; i < unmatched.partner.size(); ++i)
    if (const auto p = unmatched.partner[i]; p >= 0 && before.bounds.known[std::size_t(p)])
      new_bounds.seed(i, before.bounds.boxes[std::size_t(p)]);
  std::vector<PixelBox> boxes;
  collect(old_bounds, unmatched.before, width, height, boxes);
  collect(new_bounds, unmatched.after, width, height, boxes);
  // Merging is quadratic in the boxes; this many changes are spread over the frame anyway.
  if (boxes.size() > kMaxLooseBoxes)
    return {.everything = true};
  Damage d{.boxes = merge_boxes(std::move(boxes), limits.max_boxes)};
  if (double(d.area()) > limits.max_share * double(width) * double(height))
    return {.everything = true};
  if (d.boxes.empty())
    return d;
  d.redraw.assign(after.objects.size(), 0);
  for (std::size_t i = 0; i < after.objects.size(); ++i) {
    const auto& o = after.objects[i];
    const auto r = new_bounds(i);
    d.redraw[i] =
        std::any_of(d.boxes.begin(), d.boxes.end(), [&](const PixelBox& b) { return meets(r, b); });
    // Every glyph run whose layers are drawn is drawn too: Cairo's glyph caches make the
    // pixels of a run depend, by a level at some pixels, on which runs were drawn before it.
    // Seen in the running program (a whole render compared with the kept one after each
    // redraw); drawing every run costs a few tenths of a millisecond.
    if (o.glyph_run >= 0 && (o.layer < 0 || d.redraw[std::size_t(o.layer)]))
      d.redraw[i] = 1;
  }
  return d;
}

} // namespace tavok_raster
